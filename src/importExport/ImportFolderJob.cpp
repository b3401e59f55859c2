/*
 * Restricts a folder scan to importable files by passing each entry's name to the manager, which
 * is held as a plain pointer and so must outlive the scan.
 */
#include "importExport/ImportFolderJob.h"

#include "importExport/ImportExportManager.h"

ImportFolderJob::ImportFolderJob(const QString &path, RecursionMode mode,
                                 ImportExportManager *manager)
    : ScanFolderJob(path, mode)
    , m_manager(manager)
{ }

ImportFolderJob::Pointer ImportFolderJob::create(const QString &path, RecursionMode mode,
                                                 ImportExportManager *manager)
{
    return Pointer(new ImportFolderJob(path, mode, manager));
}

bool ImportFolderJob::acceptFile(const QFileInfo &entry, QVariant *) const
{
    // A folder can be named like a document, so it is turned away before its name is tested.
    if (entry.isDir())
        return false;
    return m_manager->canImportFromFile(entry.fileName());
}

#include "moc_ImportFolderJob.cpp"
