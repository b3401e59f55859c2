#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QStringList>

#include "data/sync/SyncService.h"
#include "openapi/OApiGroup.h"
#include "openapi/OApiGroupInvitationResponseList.h"
#include "openapi/OApiUserRoleList.h"
#include "remote/ApiError.h"
#include "remote/RemoteGroup.h"
#include "services/annotations/ServiceBatch.h"

class OApiRequestGroupsv2;

// The client of the web API's groups: the user's groups (each with its
// owner's profile), one group, a group's members; creating, renaming,
// deleting or leaving groups and sending invitations. Reached through
// instance(); a test double can stand in with setOverwritten().
class GroupService : public SyncService
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<GroupService>;

    // The substitute when one is installed, else the default service.
    static Pointer instance();
    // Installs the substitute that instance() returns; null removes it.
    static void setOverwritten(Pointer substitute);

    GroupService();
    ~GroupService() override;

signals:
    void getGroupSucceeded(const RemoteGroup &result);
    void getGroupFailed(const ApiError &error);
    void getGroupsSuccess(const QList<RemoteGroup> &list);
    void getGroupsFailed(const ApiError &error);
    void createGroupSucceeded(const RemoteGroup &result);
    void createGroupFailed(const ApiError &error);
    void modifyGroupSucceeded(const RemoteGroup &result);
    void modifyGroupFailed(const ApiError &error);
    void deleteGroupSucceeded();
    void deleteGroupFailed(const ApiError &error);
    void inviteMembersSucceeded();
    void inviteMembersFailed(const ApiError &error);
    void getMembersForGroupSucceeded(const OApiUserRoleList &list);
    void getMembersForGroupFailed(const ApiError &error);

public slots:
    // The user's groups; the sync completes once the last page is in, the
    // list follows with getGroupsSuccess() once the owners are known.
    void sync() override;
    void getUserGroups();
    void getGroup(const QString &groupUuid);
    void createGroup(const RemoteGroup &group);
    // Sends the group's new name; nothing else of the group changes.
    void modifyGroup(const RemoteGroup &group);
    // Deletes a group the user owns, stops following a followed one, and
    // leaves any other.
    void deleteGroup(const RemoteGroup &group);
    void inviteMembers(const RemoteGroup &group, const QStringList &invitees);
    void getMembers(const RemoteGroup &group);
    void cancel() override;

private slots:
    void getGroupSucceededInternal(const OApiGroup &group);
    void getGroupsSucceededInternal(const QList<OApiGroup> &groups);
    void createGroupSucceededInternal(const OApiGroup &group);
    void modifyGroupSucceededInternal(const OApiGroup &group);
    void deleteGroupSucceededInternal();
    void inviteMembersSucceededInternal(const OApiGroupInvitationResponseList &responses);
    void batchFinished(const ServiceBatch::Pointer &batch);
    void notifySuccessOnSyncComplete();
    void notifyFailureOnSyncComplete();

private:
    void startPaging(bool completesSync);
    // Fetches the group's owner and reports it through the given signals.
    void reportGroup(const OApiGroup &group, void (GroupService::*succeeded)(const RemoteGroup &),
                     void (GroupService::*failed)(const ApiError &));

    OApiRequestGroupsv2 *m_request;
    QList<ServiceBatch::Pointer> m_activeBatches;
    QList<QMetaObject::Connection> m_connections;
};
