#include "GetGroupsSyncAction.h"

#include <QHash>

#include "data/sync/AppFeatures.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "services/features/FeatureService.h"
#include "services/groups/GroupService.h"
#include "services/profile/IProfileService.h"

GetGroupsSyncAction::GetGroupsSyncAction(GroupsSyncProcessor *processor, SyncDriver *driver,
                                         AppFeatures *features)
    : SyncAction(driver, driver, SynchronizeJob::GetGroups)
    , m_processor(processor)
    , m_features(features)
{
    qRegisterMetaType<QList<RemoteGroup>>("QList<RemoteGroup>");
    qRegisterMetaType<ApiError>("ApiError");
}

GetGroupsSyncAction::~GetGroupsSyncAction()
{
    m_connections.disconnectAll();
}

void GetGroupsSyncAction::start()
{
    const FeatureService::Pointer features = FeatureService::instance();
    m_connections << connect(features.data(), &SyncService::syncComplete, this,
                             &GetGroupsSyncAction::featureSyncComplete, Qt::QueuedConnection);
    m_connections << connect(features.data(), &FeatureService::getFeaturesResult, this,
                             &GetGroupsSyncAction::gotAppFeatures, Qt::QueuedConnection);
    features->sync();
}

void GetGroupsSyncAction::gotAppFeatures(const QStringList &features)
{
    QHash<QString, bool> enabled;
    for (const QString &name : features)
        enabled.insert(name, true);
    if (m_features)
        m_features->enableFeatures(enabled);
}

void GetGroupsSyncAction::featureSyncComplete(bool isSucceeded)
{
    // The flags are a refinement: without them the sync goes on.
    Q_UNUSED(isSucceeded)
    m_connections.disconnectAll();
    const IProfileService::Pointer profiles = IProfileService::instance();
    m_connections << connect(profiles.data(), &SyncService::syncComplete, this,
                             &GetGroupsSyncAction::profileSyncComplete, Qt::QueuedConnection);
    m_connections << connect(profiles.data(), &IProfileService::gotSelfProfileFailed, this,
                             &GetGroupsSyncAction::syncActionFailed, Qt::QueuedConnection);
    profiles->sync();
}

void GetGroupsSyncAction::profileSyncComplete(bool isSucceeded)
{
    // A failed profile ends the step through gotSelfProfileFailed.
    if (!isSucceeded)
        return;
    m_connections.disconnectAll();
    const GroupService::Pointer groups = GroupService::instance();
    m_connections << connect(groups.data(), &GroupService::getGroupsSuccess, this,
                             &GetGroupsSyncAction::gotGroups, Qt::QueuedConnection);
    m_connections << connect(groups.data(), &GroupService::getGroupsFailed, this,
                             &GetGroupsSyncAction::syncActionFailed, Qt::QueuedConnection);
    groups->sync();
}

void GetGroupsSyncAction::detach()
{
    m_connections.disconnectAll();
    SyncAction::detach();
}

void GetGroupsSyncAction::gotGroups(const QList<RemoteGroup> &remoteGroups)
{
    m_connections.disconnectAll();
    m_processor->processListedRemoteGroups(remoteGroups);
    m_connections.disconnectAll();
    driver()->actionDone(this);
}

void GetGroupsSyncAction::syncActionFailed(const ApiError &error)
{
    m_connections.disconnectAll();
    driver()->actionFailed(this, error);
}

void GetGroupsSyncAction::groupsSyncComplete()
{
    m_connections.disconnectAll();
    driver()->actionDone(this);
}

#include "moc_GetGroupsSyncAction.cpp"
