#pragma once

#include <QStringList>

#include "data/sync/SyncAction.h"
#include "remote/ApiError.h"
#include "remote/RemoteGroup.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

class AppFeatures;
class GroupsSyncProcessor;

// The first step of a sync: refreshes the feature flags and the user's own
// profile, then hands the server's list of groups to the store. Each wait
// holds only the connections of its own step, so a late answer of an
// earlier service cannot reach a later one.
class GetGroupsSyncAction : public SyncAction
{
    Q_OBJECT

public:
    GetGroupsSyncAction(GroupsSyncProcessor *processor, SyncDriver *driver, AppFeatures *features);
    ~GetGroupsSyncAction() override;

    void start() override;
    void detach() override;

private slots:
    void gotGroups(const QList<RemoteGroup> &remoteGroups);
    void syncActionFailed(const ApiError &error);
    void gotAppFeatures(const QStringList &features);
    void profileSyncComplete(bool isSucceeded);
    void featureSyncComplete(bool isSucceeded);
    void groupsSyncComplete();

private:
    GroupsSyncProcessor *m_processor;
    AppFeatures *m_features;
    MetaObjectConnectionList m_connections;
};
