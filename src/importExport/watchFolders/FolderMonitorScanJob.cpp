#include "importExport/watchFolders/FolderMonitorScanJob.h"

#include "importExport/watchFolders/FolderManager.h"

FolderMonitorScanJob::FolderMonitorScanJob(const QString &directory, RecursionMode mode,
                                           FolderManager *manager)
    : ScanFolderJob(directory, mode)
    , m_manager(manager)
{ }

ScanFolderJob::FileList FolderMonitorScanJob::importableContents(const QString &path, bool recursive)
{
    if (path == directory() || m_manager->isMonitoredFolder(QDir(path)))
        return ScanFolderJob::importableContents(path, recursive);
    return {};
}

bool FolderMonitorScanJob::acceptFile(const QFileInfo &entry, QVariant *) const
{
    if (entry.isDir())
        return true;
    return m_manager->isMonitoredFile(entry);
}

#include "moc_FolderMonitorScanJob.cpp"
