#pragma once

#include "importExport/BibtexImportPlugin.h"
#include "importExport/ImportJobFixture.h"

#include <QStringList>

// Imports a BibTeX file through a real job on a task thread, as the import
// manager runs it; also gives the job's signals and warnings when asked.
inline QList<Document::Pointer> importBibtexFileThroughJob(const QString &path,
                                                           QStringList *signalLog = nullptr,
                                                           QStringList *warnings = nullptr)
{
    BibtexImportPlugin plugin;
    return importFileThroughJob(&plugin, path, signalLog, warnings);
}
