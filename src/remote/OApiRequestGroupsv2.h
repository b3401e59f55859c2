#pragma once

#include "openapi/OApiGroup.h"
#include "openapi/OApiGroupInvitationResponseList.h"
#include "openapi/OApiGroupInvitations.h"
#include "openapi/OApiGroupList.h"
#include "openapi/OApiUserRoleList.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "groups/v2" resource: the groups of the user, their creation,
// change and removal, their members, followers and invitations.
class OApiRequestGroupsv2 : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType {
        ModifyGroup,
        CreateGroup,
        GetMembersForGroup,
        GetAllUserGroups,
        DeleteGroup,
        CreateGroupInvitations,
        GetGroupById,
        RemoveMemberOfGroup,
        RemoveFollowerOfGroup
    };
    Q_ENUM(CallType)

    explicit OApiRequestGroupsv2(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void modifyGroup(const QString &id, const OApiGroup &group);
    // A change of the name alone: the body holds nothing else, so the
    // server keeps every other attribute. Answers as modifyGroup does.
    virtual void renameGroup(const QString &id, const QString &name);
    virtual void createGroup(const OApiGroup &group);
    virtual void getMembersForGroup(const QString &groupId, const Option<QString> &profileId,
                                    Option<qint32> limit, const Option<QString> &marker);
    virtual void getMembersForGroup(const QString &groupId);
    virtual void getAllUserGroups(Option<qint32> limit, const Option<QString> &marker);
    virtual void getAllUserGroups();
    virtual void deleteGroup(const QString &id);
    virtual void createGroupInvitations(const QString &groupId, OApiGroupInvitations recipients);
    virtual void getGroupById(const QString &id);
    virtual void removeMemberOfGroup(const QString &groupId, const QString &profileId);
    virtual void removeFollowerOfGroup(const QString &groupId);

signals:
    void modifyGroupResult(const OApiGroup &result);
    void modifyGroupFailed(const ApiError &apiError);
    void createGroupResult(const OApiGroup &result);
    void createGroupFailed(const ApiError &apiError);
    void getMembersForGroupResult(const OApiUserRoleList &result);
    void getMembersForGroupFailed(const ApiError &apiError);
    void getAllUserGroupsResult(const OApiGroupList &result);
    void getAllUserGroupsFailed(const ApiError &apiError);
    void deleteGroupResult();
    void deleteGroupFailed(const ApiError &apiError);
    void createGroupInvitationsResult(const OApiGroupInvitationResponseList &result);
    void createGroupInvitationsFailed(const ApiError &apiError);
    void getGroupByIdResult(const OApiGroup &result);
    void getGroupByIdFailed(const ApiError &apiError);
    void removeMemberOfGroupResult();
    void removeMemberOfGroupFailed(const ApiError &apiError);
    void removeFollowerOfGroupResult();
    void removeFollowerOfGroupFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
