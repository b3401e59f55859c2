#pragma once

#include "common/Watchdog.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/ImportJobFixture.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

// Imports a BibTeX file through a real job on a task thread, as the import
// manager runs it; also gives the job's signals and warnings when asked.
inline QList<Document::Pointer> importBibtexFileThroughJob(const QString &path,
                                                           QStringList *signalLog = nullptr,
                                                           QStringList *warnings = nullptr)
{
    BibtexImportPlugin plugin;
    const ImportJob::Pointer job
            = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
    ImportJobSignalLog log(job);
    {
        Watchdog watchdog("BibTeX import");
        runImportJobsOnTaskThread({job});
    }
    if (signalLog)
        *signalLog = log.entries();
    if (warnings)
        *warnings = job->warnings();
    return log.completedDocuments();
}
