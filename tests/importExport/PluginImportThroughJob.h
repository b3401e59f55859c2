#pragma once

#include "common/Watchdog.h"
#include "importExport/ImportJobFixture.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

// Imports a file with the plug-in through a real job on a task thread, as
// the import manager runs it; also gives the job's warnings when asked.
inline QList<Document::Pointer> importFileThroughJob(ImportPlugin *plugin, const QString &path,
                                                     QStringList *warnings = nullptr)
{
    const ImportJob::Pointer job
            = ImportJob::create(plugin, new QFile(path), QUrl::fromLocalFile(path));
    ImportJobSignalLog log(job);
    {
        Watchdog watchdog("import through a job");
        runImportJobsOnTaskThread({job});
    }
    if (warnings)
        *warnings = job->warnings();
    return log.completedDocuments();
}
