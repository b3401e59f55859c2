#include "importExport/ImportExportEventUtils.h"

#include <QHash>
#include <QPair>

#include "importExport/ImportPlugin.h"
#include "localData/Event.h"
#include "localData/EventLog.h"

void ImportExportEventUtils::recordImport(EventLog *log, const QString &importer,
                                          int documentsCount, const QString &referrer)
{
    Event event(Event::Import);
    event.addAttribute(Event::Importer, importer);
    event.addAttribute(Event::DocumentsCount, documentsCount);
    event.addAttribute(Event::Referrer, referrer);
    log->recordEvent(event);
}

void ImportExportEventUtils::recordImport(EventLog *log, const QList<ImportJob::Pointer> &jobs)
{
    QHash<QPair<QString, QString>, int> counts;
    for (const ImportJob::Pointer &job : jobs) {
        if (!job || job->isCanceled() || !job->plugin())
            continue;
        // A file already in the library still counts as an import, of none.
        counts[qMakePair(job->plugin()->formatName(), job->referrer())] += job->documents().size();
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        recordImport(log, it.key().first, it.value(), it.key().second);
}
