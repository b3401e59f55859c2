#include "importExport/FolderManagerImport.h"

#include <QMutexLocker>

#include <algorithm>

#include "data/DataStore.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "importExport/FolderManagerImportJobCollection.h"
#include "importExport/ImportExportManager.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "importExport/watchFolders/FolderMonitor.h"
#include "importExport/watchFolders/MonitoredFiles.h"
#include "importExport/watchFolders/MonitoredFolders.h"

FolderManagerImport::FolderManagerImport(QMap<QString, QVariant> checkedFolders,
                                         ImportExportManager *manager, DataStore *store,
                                         DocumentCopyMovePolicy *policy, QObject *parent)
    : FolderManager(parent)
    , m_manager(manager)
    , m_monitoredFiles(new MonitoredFiles(Locations::dataLocation(), Account::fromSettings(),
                                          monitorDatabaseName(), this))
    , m_store(store)
    , m_policy(policy)
{
    setCheckedFolders(checkedFolders);
}

FolderManagerImport::~FolderManagerImport()
{
    removeAllDirectories();
}

QString FolderManagerImport::monitorDatabaseName()
{
    return Account::fromSettings().profileUuid() + QStringLiteral("-monitor");
}

void FolderManagerImport::setCheckedFolders(QMap<QString, QVariant> statuses)
{
    removeAllDirectories();
    // Taken before any monitor exists: a started manager scans new roots
    // at once, and the scans read the statuses.
    {
        QMutexLocker locker(&m_checkedFoldersMutex);
        m_checkedFolders = statuses;
    }
    QStringList roots;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
        if (it.value().toInt() != 2)
            continue;
        const QString &path = it.key();
        // By whole path components: /x/ab is no folder of /x/a.
        const bool covered = std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
            return isSameOrBelow(path, root);
        });
        if (covered)
            continue;
        addDirectory(path);
        roots.append(path);
    }
}

QMap<QString, QVariant> FolderManagerImport::checkedFolders() const
{
    QMutexLocker locker(&m_checkedFoldersMutex);
    return m_checkedFolders;
}

void FolderManagerImport::addCheckedFolder(const QString &path, bool recursive)
{
    QMap<QString, QVariant> statuses = checkedFolders();
    statuses.insert(path, 2);
    const QFileInfoList entries = QDir(path).entryInfoList(
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir())
            continue;
        const QString subfolder = entry.absoluteFilePath();
        if (recursive)
            statuses.remove(subfolder);
        else
            statuses.insert(subfolder, 0);
    }
    setCheckedFolders(statuses);
    MonitoredFolders folders(Locations::dataLocation(), Account::fromSettings(), monitorDatabaseName(),
                             this);
    folders.setFolderStatusList(statuses);
}

Folder *FolderManagerImport::automaticallyImportedFolder() const
{
    Group *group = m_store ? m_store->groupFromId(0) : nullptr;
    if (!group)
        return nullptr;
    const QString name = tr("Automatically Imported");
    const QList<Folder *> folders = group->topLevelFolders();
    for (Folder *folder : folders) {
        if (folder->name() == name)
            return folder;
    }
    return nullptr;
}

void FolderManagerImport::notifyAutomaticallyImported(const QList<Document::Pointer> &documents,
                                                      WorkerJob::Pointer job)
{
    if (job)
        job->setSummary(QT_TR_NOOP("%n document(s) imported from monitored folders"), documents.size());
    for (const Document::Pointer &document : documents) {
        const QList<DocumentFile> files = document->files();
        if (!files.isEmpty())
            verifyFile(files.first().localFile().toLocalFile());
    }
}

bool FolderManagerImport::isMonitoredFile(const QFileInfo &info)
{
    return info.suffix().toLower() == QLatin1String("pdf");
}

bool FolderManagerImport::isMonitoredFolder(const QDir &dir)
{
    const QString path = dir.absolutePath();
    QMutexLocker locker(&m_checkedFoldersMutex);
    for (auto it = m_checkedFolders.cbegin(); it != m_checkedFolders.cend(); ++it) {
        // A folder that is excluded, or holds an excluded one, is not walked.
        if (it.value().toInt() == 0 && isSameOrBelow(it.key(), path))
            return false;
    }
    return true;
}

QMap<QString, QDateTime> FolderManagerImport::getFileList(const QString &directory)
{
    return m_monitoredFiles->fileList(directory);
}

void FolderManagerImport::watcherUpdated(FolderMonitor *monitor)
{
    m_monitoredFiles->setFileList(monitor->getFileData(), monitor->directory());
}

void FolderManagerImport::fileAdded(const QString &path)
{
    const ImportJob::Pointer job = m_manager->importFromFile(path, true, nullptr);
    if (!job)
        return;
    connect(job.data(), &ImportJob::importExistingDocuments, this,
            &FolderManagerImport::importExistingDocuments);
    connect(job.data(), &ImportJob::importError, this, &FolderManagerImport::importError);
    connect(job.data(), &ImportJob::finished, this, &FolderManagerImport::importFinished);
    m_importJobs.append(job);
    const QList<ImportJob::Pointer> jobs {job};
    emit importJobsStarted(jobs);
    if (m_collection) {
        m_collection->addJobs(jobs);
        return;
    }
    m_collection = new FolderManagerImportJobCollection(this, jobs, m_store->groupFromId(0), m_policy,
                                                        m_store, this);
    emit importCollectionCreated(m_collection);
}

void FolderManagerImport::importExistingDocuments()
{
    auto *job = qobject_cast<ImportJob *>(sender());
    if (job)
        verifyFile(job->url(false).toLocalFile());
}

void FolderManagerImport::importError(ImportJob::Error)
{ }

void FolderManagerImport::importFinished()
{
    auto *job = qobject_cast<ImportJob *>(sender());
    if (job)
        m_importJobs.removeAll(ImportJob::Pointer(job));
}

#include "moc_FolderManagerImport.cpp"
