#include "data/sync/DefaultSyncActionFactory.h"

#include "data/sync/AnnotationSyncEngine.h"
#include "data/sync/SyncAction.h"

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
        break;

    // Documents download
    case SynchronizeJob::GetNewAndModifiedDocuments:
    case SynchronizeJob::GetRemovedDocuments:
    case SynchronizeJob::GetTrashedDocuments:
        break;

    // Documents upload
    case SynchronizeJob::CreateDocuments:
    case SynchronizeJob::ModifyDocuments:
    case SynchronizeJob::RemoveDocuments:
    case SynchronizeJob::TrashDocuments:
    case SynchronizeJob::UntrashDocuments:
        break;

    // Files changed since a token
    case SynchronizeJob::GetFilesAddedSince:
        break;

    case SynchronizeJob::GetFilesDeletedSince:
        break;

    // File sync queue
    case SynchronizeJob::PrepareFiles:
        break;

    // File transfers
    case SynchronizeJob::DownloadFiles:
        break;

    case SynchronizeJob::UploadFiles:
        break;

    case SynchronizeJob::UnlinkFiles:
        break;

    // Annotations: the engine's own actions
    case SynchronizeJob::GetAnnotations:
    case SynchronizeJob::UnlinkAnnotations:
    case SynchronizeJob::CreateAnnotations:
    case SynchronizeJob::UpdateAnnotations:
    case SynchronizeJob::GetRemovedAnnotations:
        // Every annotation step covers all groups at once.
        if (m_annotationSyncEngine) {
            m_annotationSyncEngine->setSyncDriver(driver);
            return m_annotationSyncEngine->syncActionQueue().value(action);
        }
        break;

    // Folder download
    case SynchronizeJob::GetFolders:
        break;

    // Folder upload
    case SynchronizeJob::CreateRemoveAndModifyFolders:
        break;

    // Document-folder links
    case SynchronizeJob::RemoveDocumentsFromFolders:
    case SynchronizeJob::PutDocumentsIntoFolders:
        break;

    case SynchronizeJob::GetDocumentsInFolders:
        break;

    // No step of its own.
    case SynchronizeJob::RemoveFolders:
        break;
    }
    return nullptr;
}
