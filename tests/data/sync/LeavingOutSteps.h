/*
 * Filters the creation of sync actions by a set of steps fixed at construction. A step in the set
 * gets a null action, and the others go on to the default factory with their arguments unchanged.
 * The static sets name the steps of one kind, ready to pass to the constructor.
 */
#pragma once

#include "data/sync/DefaultSyncActionFactory.h"

#include <QSet>

// The program's sync actions, less the steps named: a library without
// attached files runs no file steps against a service that serves none.
class LeavingOutSteps : public DefaultSyncActionFactory
{
public:
    explicit LeavingOutSteps(const QSet<SynchronizeJob::Action> &leftOut)
        : m_leftOut(leftOut)
    { }

    // The three sets share no step; unite them with | to leave out more than one kind.
    static QSet<SynchronizeJob::Action> fileSteps()
    {
        return {SynchronizeJob::GetFilesAddedSince, SynchronizeJob::GetFilesDeletedSince,
                SynchronizeJob::PrepareFiles,       SynchronizeJob::DownloadFiles,
                SynchronizeJob::UploadFiles,        SynchronizeJob::UnlinkFiles};
    }
    static QSet<SynchronizeJob::Action> annotationSteps()
    {
        return {SynchronizeJob::GetAnnotations, SynchronizeJob::UnlinkAnnotations,
                SynchronizeJob::CreateAnnotations, SynchronizeJob::UpdateAnnotations,
                SynchronizeJob::GetRemovedAnnotations};
    }

    static QSet<SynchronizeJob::Action> folderSteps()
    {
        return {SynchronizeJob::GetFolders, SynchronizeJob::CreateRemoveAndModifyFolders,
                SynchronizeJob::RemoveDocumentsFromFolders, SynchronizeJob::PutDocumentsIntoFolders,
                SynchronizeJob::GetDocumentsInFolders};
    }

    SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                 const QString &groupUuid) const override
    {
        // The group plays no part: with fileSteps(), DownloadFiles gives null for whatever
        // groupUuid, while GetFolders reaches the base class.
        if (m_leftOut.contains(action))
            return nullptr;
        return DefaultSyncActionFactory::createSyncAction(action, driver, groupUuid);
    }

private:
    // A copy, so later changes to the caller's set have no effect here.
    QSet<SynchronizeJob::Action> m_leftOut;
};
