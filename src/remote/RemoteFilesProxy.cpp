#include "remote/RemoteFilesProxy.h"

#include "remote/ApiAddedFilesSinceTasklet.h"
#include "remote/ApiDeleteFileTasklet.h"
#include "remote/ApiDeletedFilesSinceTasklet.h"
#include "remote/ApiDownloadFileFromCatalogTasklet.h"
#include "remote/ApiUploadFileTasklet.h"
#include "remote/ApiWorkQueue.h"
#include "shared/log/ApplicationLog.h"

namespace {
// Tasklets are released in a later pass of the event loop, never inside a
// signal of their own.
template<typename Tasklet>
QSharedPointer<Tasklet> newTasklet()
{
    return QSharedPointer<Tasklet>(new Tasklet(nullptr), &QObject::deleteLater);
}
} // namespace

RemoteFilesProxy::RemoteFilesProxy(QObject *parent)
    : QObject(parent)
    , m_downloadSizeLimit(ApiFilesTasklet::FileSizeLimit)
    , m_workQueue(new ApiWorkQueue(nullptr))
{
    qRegisterMetaType<RemoteFile>("RemoteFile");
}

RemoteFilesProxy::~RemoteFilesProxy()
{
    delete m_workQueue;
}

void RemoteFilesProxy::cancel()
{
    m_workQueue->clearQueue();
}

void RemoteFilesProxy::setOrganizer(Organizer *organizer)
{
    m_organizer = organizer;
}

void RemoteFilesProxy::get(const RemoteFile &file, const QDir &destination)
{
    LOG << "fileUuid: " << file.remoteFileUuid() << " sha1: " << file.hash;
    const auto tasklet = newTasklet<ApiDownloadFileFromCatalogTasklet>();
    ApiDownloadFileFromCatalogTasklet *task = tasklet.data();
    connect(task, &ApiDownloadFileTasklet::got, this, &RemoteFilesProxy::got);
    connect(task, &ApiDownloadFileTasklet::getFailed, this,
            qOverload<ApiError>(&RemoteFilesProxy::getFailed));
    connect(task, &ApiDownloadFileTasklet::downloadProgress, this, &RemoteFilesProxy::dataFetched);
    task->setParameters(file, destination, m_organizer);
    task->setSizeLimit(m_downloadSizeLimit);
    m_workQueue->addTask(tasklet);
}

void RemoteFilesProxy::upload(const RemoteFile &file)
{
    LOG << "uuid: " << file.remoteDocumentUuid() << " sha1: " << file.hash;
    const auto tasklet = newTasklet<ApiUploadFileTasklet>();
    ApiUploadFileTasklet *task = tasklet.data();
    connect(task, &ApiUploadFileTasklet::uploaded, this, &RemoteFilesProxy::uploaded);
    connect(task, &ApiUploadFileTasklet::uploadFailed, this,
            qOverload<ApiError>(&RemoteFilesProxy::uploadFailed));
    connect(task, &ApiUploadFileTasklet::uploadProgress, this, &RemoteFilesProxy::dataSent);
    task->setRemoteFile(file);
    m_workQueue->addTask(tasklet);
}

void RemoteFilesProxy::unlink(const RemoteFile &file)
{
    LOG << "fileUuid: " << file.remoteFileUuid() << " sha1: " << file.hash;
    const auto tasklet = newTasklet<ApiDeleteFileTasklet>();
    ApiDeleteFileTasklet *task = tasklet.data();
    connect(task, &ApiDeleteFileTasklet::unlinked, this, &RemoteFilesProxy::unlinked);
    connect(task, &ApiDeleteFileTasklet::unlinkFailed, this,
            qOverload<ApiError>(&RemoteFilesProxy::unlinkFailed));
    task->setRemoteFile(file);
    m_workQueue->addTask(tasklet);
}

void RemoteFilesProxy::getFilesAddedSince(
        const RemoteGroup &group, const QHash<QString, int> &idConvertToLocalId,
        DocumentFileDatabaseOperations *localDataStore,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        GroupsSyncProcessor *remoteGroupsList, SyncTokenMapper::Pointer syncTokenMapper)
{
    const auto tasklet = newTasklet<ApiAddedFilesSinceTasklet>();
    ApiAddedFilesSinceTasklet *task = tasklet.data();
    connect(task, &ApiAddedFilesSinceTasklet::getFilesAddedSinceSuccess, this,
            &RemoteFilesProxy::getFilesAddedSinceSuccess);
    connect(task, &ApiAddedFilesSinceTasklet::getFilesAddedSinceFailed, this,
            &RemoteFilesProxy::getFilesAddedSinceFailed);
    connect(task, &ApiAddedFilesSinceTasklet::progressChanged, this,
            &RemoteFilesProxy::fileMetadataReceived);
    task->setParameters(group, idConvertToLocalId, localDataStore, filesSyncProcessor,
                        remoteGroupsList, syncTokenMapper);
    task->setSkipFilesOfUnsyncedDocuments(m_skipFilesOfUnsyncedDocuments);
    m_workQueue->addTask(tasklet);
}

void RemoteFilesProxy::getFilesDeletedSince(
        const RemoteGroup &group, DocumentFileDatabaseOperations *localDataStore,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        SyncTokenMapper::Pointer syncTokenMapper)
{
    const auto tasklet = newTasklet<ApiDeletedFilesSinceTasklet>();
    ApiDeletedFilesSinceTasklet *task = tasklet.data();
    connect(task, &ApiDeletedFilesSinceTasklet::getFilesDeletedSinceSuccess, this,
            &RemoteFilesProxy::getFilesDeletedSinceSuccess);
    connect(task, &ApiDeletedFilesSinceTasklet::getFilesDeletedSinceFailed, this,
            &RemoteFilesProxy::getFilesDeletedSinceFailed);
    connect(task, &ApiDeletedFilesSinceTasklet::progressChanged, this,
            &RemoteFilesProxy::fileDeletionsReceived);
    task->setParameters(group, localDataStore, filesSyncProcessor, syncTokenMapper);
    m_workQueue->addTask(tasklet);
}

RemoteFile RemoteFilesProxy::senderFile() const
{
    const auto *task = qobject_cast<const ApiFilesTasklet *>(sender());
    return task ? task->remoteFile() : RemoteFile();
}

void RemoteFilesProxy::getFailed(ApiError error)
{
    emit getFailed(senderFile(), error);
}

void RemoteFilesProxy::uploadFailed(ApiError error)
{
    emit uploadFailed(senderFile(), error);
}

void RemoteFilesProxy::unlinkFailed(ApiError error)
{
    emit unlinkFailed(senderFile(), error);
}

#include "moc_RemoteFilesProxy.cpp"
