#include "data/sync/GetDeletedFilesSinceSyncAction.h"

#include "data/sync/SyncDriver.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/log/ApplicationLog.h"

GetDeletedFilesSinceSyncAction::GetDeletedFilesSinceSyncAction(
        RemoteFilesProxy *proxy, DocumentFileDatabaseOperations *documentFileDatabaseOperations,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        SyncTokenMapper::Pointer syncTokenMapper, SyncDriver *driver, const QString &groupUuid)
    : GetFilesSinceAction(documentFileDatabaseOperations, filesSyncProcessor, syncTokenMapper,
                          driver, groupUuid, SynchronizeJob::GetFilesDeletedSince)
{
    m_proxy = proxy;
    connect(m_proxy, &RemoteFilesProxy::fileDeletionsReceived, this,
            [this](int processed, int total) {
                if (inProgress())
                    this->driver()->progress(processed, total);
            });
    connect(m_proxy, &RemoteFilesProxy::getFilesDeletedSinceSuccess, this,
            &GetDeletedFilesSinceSyncAction::processGroup);
    connect(m_proxy, &RemoteFilesProxy::getFilesDeletedSinceFailed, this,
            &GetDeletedFilesSinceSyncAction::getFilesDeletedSinceFailed);
}

void GetDeletedFilesSinceSyncAction::start()
{
    setupGroup();
    processGroup();
}

void GetDeletedFilesSinceSyncAction::processGroup()
{
    // The proxy outlives the actions of earlier runs, which stay connected.
    if (!inProgress())
        return;
    if (m_remoteGroups.isEmpty()) {
        driver()->actionDone(this);
        return;
    }
    m_proxy->getFilesDeletedSince(m_remoteGroups.takeFirst(), m_documentFileDatabaseOperations,
                                  m_filesSyncProcessor, m_syncTokenMapper);
}

void GetDeletedFilesSinceSyncAction::getFilesDeletedSinceFailed(const ApiError &apiError)
{
    if (!inProgress())
        return;
    LOG << "GetFilesDeleted: " << apiError.toString();
    processGroup();
}

#include "moc_GetDeletedFilesSinceSyncAction.cpp"
