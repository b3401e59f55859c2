/*
 * Asks the proxy for the files added to each group since its token, one group at a time. start()
 * prepares the id table, then processGroup() takes one group per call and is called again by the
 * proxy's success signal or by the failure handler, until no group is left. A file of an unsynced
 * document restarts the sync once; the flag for this sits on the job, and while it is set the
 * proxy is told to skip such files.
 */
#include "data/sync/GetAddedFilesSinceSyncAction.h"

#include "data/DocumentFileDatabaseOperations.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/log/ApplicationLog.h"

namespace {
// A dynamic property of the job: until it is set, property() gives an invalid value that reads as
// false.
const char restartedProperty[] = "filesOfUnsyncedDocumentsRestarted";
}

GetAddedFilesSinceSyncAction::GetAddedFilesSinceSyncAction(
        RemoteFilesProxy *proxy, DocumentFileDatabaseOperations *documentFileDatabaseOperations,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        GroupsSyncProcessor *groupsSyncProcessor, SyncTokenMapper::Pointer syncTokenMapper,
        SyncDriver *driver, const QString &groupUuid)
    : GetFilesSinceAction(documentFileDatabaseOperations, filesSyncProcessor, syncTokenMapper,
                          driver, groupUuid, SynchronizeJob::GetFilesAddedSince)
    , m_groupsSyncProcessor(groupsSyncProcessor)
{
    m_proxy = proxy;
    connect(m_proxy, &RemoteFilesProxy::fileMetadataReceived, this,
            [this](int processed, int total) {
                if (inProgress())
                    this->driver()->progress(processed, total);
            });
    connect(m_proxy, &RemoteFilesProxy::getFilesAddedSinceSuccess, this,
            &GetAddedFilesSinceSyncAction::processGroup);
    connect(m_proxy, &RemoteFilesProxy::getFilesAddedSinceFailed, this,
            &GetAddedFilesSinceSyncAction::getFilesAddedSinceFailed);
}

void GetAddedFilesSinceSyncAction::start()
{
    setupGroup();
    // The table has to be complete before processGroup(), which passes it to the proxy.
    buildDocumentIdConvertTable();
    processGroup();
}

void GetAddedFilesSinceSyncAction::buildDocumentIdConvertTable()
{
    // Cleared first so that documents gone since an earlier start leave no stale ids behind.
    m_idConvertToLocalId.clear();
    const QVector<DocumentMapper::SyncData> rows
            = m_documentFileDatabaseOperations->fetchSyncInfo();
    for (const DocumentMapper::SyncData &row : rows)
        m_idConvertToLocalId.insert(row.remoteUuid, row.documentId);
}

void GetAddedFilesSinceSyncAction::processGroup()
{
    // The proxy outlives the actions of earlier runs, which stay connected.
    if (!inProgress())
        return;
    if (m_remoteGroups.isEmpty()) {
        driver()->actionDone(this);
        return;
    }
    // Taken off before the request, so a failed group is not tried again in this run. Two groups
    // make three calls: two requests, then the end of the action.
    const RemoteGroup group = m_remoteGroups.takeFirst();
    // Set before every request, since the proxy may still hold the value of an earlier run.
    m_proxy->setSkipFilesOfUnsyncedDocuments(restartedForUnsyncedDocument());
    m_proxy->getFilesAddedSince(group, m_idConvertToLocalId, m_documentFileDatabaseOperations,
                                m_filesSyncProcessor, m_groupsSyncProcessor, m_syncTokenMapper);
}

void GetAddedFilesSinceSyncAction::getFilesAddedSinceFailed(const ApiError &apiError)
{
    if (!inProgress())
        return;
    if (apiError.errorType() == ApiError::ReferencedResourceNotFound
        && !restartedForUnsyncedDocument()) {
        // Once per sync: were it to repeat, every later sync would fail here
        // and the steps after it would never run.
        if (const SynchronizeJob::Pointer job = driver()->syncJob())
            job->setProperty(restartedProperty, true);
        // The flag is already on the job at this point, so it is in place however soon the restart
        // begins. The remaining groups are not continued here.
        driver()->restartSync(this, SyncError(SynchronizeJob::GetFilesAddedSince, apiError));
        return;
    }
    // Skipped: the token stays, so the next sync lists the same files again.
    LOG << "GetFilesAdded: " << apiError.toString();
    processGroup();
}

bool GetAddedFilesSinceSyncAction::restartedForUnsyncedDocument() const
{
    const SynchronizeJob::Pointer job = driver()->syncJob();
    return job && job->property(restartedProperty).toBool();
}

#include "moc_GetAddedFilesSinceSyncAction.cpp"
