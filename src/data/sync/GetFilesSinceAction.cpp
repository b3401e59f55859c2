#include "data/sync/GetFilesSinceAction.h"

#include "data/DocumentFileDatabaseOperations.h"
#include "data/Group.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/SyncDriver.h"

GetFilesSinceAction::GetFilesSinceAction(
        DocumentFileDatabaseOperations *documentFileDatabaseOperations,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        SyncTokenMapper::Pointer syncTokenMapper, SyncDriver *driver, const QString &groupUuid,
        SynchronizeJob::Action action)
    : SyncAction(driver, driver, action)
    , m_documentFileDatabaseOperations(documentFileDatabaseOperations)
    , m_filesSyncProcessor(filesSyncProcessor)
    , m_syncTokenMapper(syncTokenMapper)
    , m_groupUuid(groupUuid)
{ }

void GetFilesSinceAction::setupGroup()
{
    const QList<RemoteGroup> all = m_documentFileDatabaseOperations->fetchAllGroups();
    m_remoteGroups.clear();
    const SynchronizeJob::Pointer job = driver()->syncJob();
    for (const RemoteGroup &group : all) {
        if (group.remoteUuid != m_groupUuid)
            continue;
        const QString text
                = tr("in group %1").arg(group.group ? group.group->shortName(20) : QString());
        if (job)
            job->setSuffixTextProgress(text);
        RemoteGroup found = group;
        found.group = nullptr;
        m_remoteGroups.append(found);
        break;
    }
    // The rows come with group objects of their own, needed only for the name.
    for (const RemoteGroup &group : all)
        delete group.group;
}

#include "moc_GetFilesSinceAction.cpp"
