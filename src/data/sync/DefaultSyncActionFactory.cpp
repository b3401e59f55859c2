/*
 * Turns one step of a sync run into the action object that carries it out. The step picks the
 * action class, and the processors, mappers and engine the factory holds are passed into the
 * action's constructor. A step whose required collaborator is not set yields null. File steps also
 * share a lookup that finds or creates the remote proxy of the group's file processor, while
 * annotation steps are taken from the annotation engine instead of being built here.
 */
#include "data/sync/DefaultSyncActionFactory.h"

#include "data/sync/AnnotationSyncEngine.h"
#include "data/sync/DocumentsBatchSyncAction.h"
#include "data/sync/DocumentsPagedSyncAction.h"
#include "data/sync/DownloadFilesSyncAction.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"
#include "data/sync/GetAddedFilesSinceSyncAction.h"
#include "data/sync/GetDocumentsInFoldersSyncActionImpl.h"
#include "data/sync/GetFoldersSyncActionImpl.h"
#include "data/sync/GetDeletedFilesSinceSyncAction.h"
#include "data/sync/GetGroupsSyncAction.h"
#include "data/sync/ModifyFoldersSyncActionImpl.h"
#include "data/sync/PrepareFileSyncQueueSyncAction.h"
#include "data/sync/SyncAction.h"
#include "data/sync/UnlinkFilesSyncAction.h"
#include "data/sync/UpdateDocumentFolderLinksSyncAction.h"
#include "data/sync/UploadFilesSyncAction.h"
#include "remote/RemoteFilesProxy.h"

// The result may be null, so callers have to test it before use. Ownership differs by step: most
// cases allocate a new action on each call, but the annotation cases hand out an action that
// belongs to the engine and must not be treated as a fresh object.
SyncAction *DefaultSyncActionFactory::createSyncAction(SynchronizeJob::Action action,
                                                       SyncDriver *driver,
                                                       const QString &groupUuid) const
{
    Q_UNUSED(driver)
    Q_UNUSED(groupUuid)

    // A step whose action class is not built here is left out of the run.
    switch (action) {
    // Groups
    case SynchronizeJob::GetGroups:
        if (m_groupsProcessor)
            return new GetGroupsSyncAction(m_groupsProcessor, driver, m_appFeatures);
        break;

    // Documents download
    case SynchronizeJob::GetNewAndModifiedDocuments:
    case SynchronizeJob::GetRemovedDocuments:
    case SynchronizeJob::GetTrashedDocuments:
        // The token mapper is required here, whereas the groups processor is passed on untested
        // and may be null.
        if (m_documentsProcessor && m_syncTokenMapper)
            return new DocumentsPagedSyncAction(action, groupUuid, m_documentsProcessor,
                                                m_syncTokenMapper, driver, m_groupsProcessor);
        break;

    // Documents upload
    case SynchronizeJob::CreateDocuments:
    case SynchronizeJob::ModifyDocuments:
    case SynchronizeJob::RemoveDocuments:
    case SynchronizeJob::TrashDocuments:
    case SynchronizeJob::UntrashDocuments:
        // The five upload steps share one class, and the action value tells it which change to
        // send. No token mapper is passed, so these steps are built even when none is set.
        if (m_documentsProcessor)
            return new DocumentsBatchSyncAction(action, groupUuid, m_documentsProcessor, driver);
        break;

    // Files changed since a token
    case SynchronizeJob::GetFilesAddedSince:
        // Leaving the switch here ends in the null return. The test covers the set of processors,
        // not the entry for this group: that lookup can still give null, and the proxy is then
        // null as well.
        if (!m_filesSyncProcessors)
            break;
        return new GetAddedFilesSinceSyncAction(
                remoteFilesProxy(groupUuid), m_fileDatabaseOperations,
                filesSyncProcessorForGroup(groupUuid), m_groupsProcessor, m_syncTokenMapper, driver,
                groupUuid);

    case SynchronizeJob::GetFilesDeletedSince:
        if (!m_filesSyncProcessors)
            break;
        return new GetDeletedFilesSinceSyncAction(
                remoteFilesProxy(groupUuid), m_fileDatabaseOperations,
                filesSyncProcessorForGroup(groupUuid), m_syncTokenMapper, driver, groupUuid);

    // File sync queue
    case SynchronizeJob::PrepareFiles:
        if (!m_filesSyncProcessors)
            break;
        return new PrepareFileSyncQueueSyncAction(
                filesSyncProcessorForGroup(groupUuid), m_documentRemoteIdMapper,
                m_fileDatabaseOperations, m_groupsProcessor, driver, groupUuid);

    // File transfers
    case SynchronizeJob::DownloadFiles:
        if (!m_filesSyncProcessors)
            break;
        return new DownloadFilesSyncAction(remoteFilesProxy(groupUuid),
                                           filesSyncProcessorForGroup(groupUuid), m_errorHandler,
                                           driver);

    case SynchronizeJob::UploadFiles:
        if (!m_filesSyncProcessors)
            break;
        return new UploadFilesSyncAction(remoteFilesProxy(groupUuid),
                                         filesSyncProcessorForGroup(groupUuid),
                                         m_documentRemoteIdMapper, m_groupsProcessor, driver);

    case SynchronizeJob::UnlinkFiles:
        if (!m_filesSyncProcessors)
            break;
        return new UnlinkFilesSyncAction(remoteFilesProxy(groupUuid),
                                         filesSyncProcessorForGroup(groupUuid),
                                         m_documentRemoteIdMapper, driver);

    // Annotations: the engine's own actions
    case SynchronizeJob::GetAnnotations:
    case SynchronizeJob::UnlinkAnnotations:
    case SynchronizeJob::CreateAnnotations:
    case SynchronizeJob::UpdateAnnotations:
    case SynchronizeJob::GetRemovedAnnotations:
        // Every annotation step covers all groups at once.
        if (m_annotationSyncEngine) {
            // The engine is shared by these five steps, so it must know the driver of the current
            // run before its action is handed out. The latest call decides which driver it holds.
            m_annotationSyncEngine->setSyncDriver(driver);
            // value() gives null when the engine's queue has no entry for the step, which the
            // caller sees as a step left out.
            return m_annotationSyncEngine->syncActionQueue().value(action);
        }
        break;

    // Folder download
    case SynchronizeJob::GetFolders:
        if (m_foldersProcessor)
            return new GetFoldersSyncActionImpl(groupUuid, m_groupsProcessor, m_foldersProcessor,
                                                driver);
        break;

    // Folder upload
    case SynchronizeJob::CreateRemoveAndModifyFolders:
        // Sending folder changes needs both processors, while fetching folders above is built with
        // the folders processor alone.
        if (m_foldersProcessor && m_groupsProcessor)
            return new ModifyFoldersSyncActionImpl(groupUuid, m_groupsProcessor, m_foldersProcessor,
                                                   driver);
        break;

    // Document-folder links
    case SynchronizeJob::RemoveDocumentsFromFolders:
    case SynchronizeJob::PutDocumentsIntoFolders:
        // Both directions use the same class, so the action passed last is what separates removing
        // links from adding them.
        if (m_foldersProcessor)
            return new UpdateDocumentFolderLinksSyncAction(m_groupsProcessor, groupUuid,
                                                           m_foldersProcessor, driver, action);
        break;

    case SynchronizeJob::GetDocumentsInFolders:
        if (m_foldersProcessor)
            return new GetDocumentsInFoldersSyncActionImpl(m_groupsProcessor, groupUuid,
                                                           m_foldersProcessor, driver);
        break;

    // No step of its own.
    case SynchronizeJob::RemoveFolders:
        break;
    }
    // Reached by each case that breaks. The switch has no default label, which lets compilers that
    // check enum switches report a newly added step without a case.
    return nullptr;
}

// Returns a bare pointer that does not keep the proxy alive, and null when the group has no
// processor. The first call for a processor without a proxy creates one; a later call, say for
// uploads after downloads, returns the one the processor then reports.
RemoteFilesProxy *DefaultSyncActionFactory::remoteFilesProxy(const QString &groupUuid) const
{
    const QSharedPointer<FilesSyncProcessor> processor = filesSyncProcessorForGroup(groupUuid);
    if (!processor)
        return nullptr;
    if (const QSharedPointer<RemoteFilesProxy> proxy = processor->remoteFilesProxy())
        return proxy.data();
    // With deleteLater as the deleter, dropping the last reference leaves destruction to the event
    // loop, so the proxy is not destroyed in the middle of a call still running on it.
    const QSharedPointer<RemoteFilesProxy> proxy(new RemoteFilesProxy, &QObject::deleteLater);
    // Set only at creation: a proxy found on the processor above is returned without being given
    // the organizer again.
    proxy->setOrganizer(m_organizer.data());
    // Must happen before returning, because the local shared pointer ends with this function and
    // would otherwise be the last reference, scheduling the proxy for deletion while the caller
    // holds its address.
    processor->setRemoteFilesProxy(proxy);
    return proxy.data();
}
