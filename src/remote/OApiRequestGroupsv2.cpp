#include "remote/OApiRequestGroupsv2.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString groupMediaType = QStringLiteral("application/vnd.corvanta-group+json");
const QString groupListMediaType = QStringLiteral("application/vnd.corvanta-group-list+json");
const QString groupMemberListMediaType
        = QStringLiteral("application/vnd.corvanta-group-member-list+json");
const QString groupInvitationMediaType
        = QStringLiteral("application/vnd.corvanta-group-invitation+json");
const QString groupInvitationResponseListMediaType
        = QStringLiteral("application/vnd.corvanta-group-invitation-response-list+json");
// Removals answer without a body.
const QString groupRemovalAccept = QStringLiteral("application/none");
} // namespace

OApiRequestGroupsv2::OApiRequestGroupsv2(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("groups/v2"), 2, manager)
{ }

void OApiRequestGroupsv2::modifyGroup(const QString &id, const OApiGroup &group)
{
    OApiRequestCall request(QVariant::fromValue(ModifyGroup));
    request.contentType(groupMediaType)
            .accept(groupMediaType)
            .jsonBody(OApiGroup::toQVariant(group, true))
            .expect(200);
    call(QStringLiteral("patch"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestGroupsv2::renameGroup(const QString &id, const QString &name)
{
    OApiRequestCall request(QVariant::fromValue(ModifyGroup));
    request.contentType(groupMediaType)
            .accept(groupMediaType)
            .jsonBody(QVariantMap {{QStringLiteral("name"), name}})
            .expect(200);
    call(QStringLiteral("patch"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestGroupsv2::createGroup(const OApiGroup &group)
{
    OApiRequestCall request(QVariant::fromValue(CreateGroup));
    request.contentType(groupMediaType)
            .accept(groupMediaType)
            .jsonBody(OApiGroup::toQVariant(group, false))
            .expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestGroupsv2::getMembersForGroup(const QString &groupId,
                                             const Option<QString> &profileId, Option<qint32> limit,
                                             const Option<QString> &marker)
{
    OApiRequestCall request(QVariant::fromValue(GetMembersForGroup));
    request.accept(groupMemberListMediaType)
            .parameter(QStringLiteral("profile_id"), profileId)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker)
            .expect(200);
    call(QStringLiteral("get"),
         createQueryPath(QStringLiteral("%1/members").arg(OApiRequestCall::pathSegment(groupId))),
         request.attributes());
}

void OApiRequestGroupsv2::getMembersForGroup(const QString &groupId)
{
    getMembersForGroup(groupId, {}, {}, {});
}

void OApiRequestGroupsv2::getAllUserGroups(Option<qint32> limit, const Option<QString> &marker)
{
    OApiRequestCall request(QVariant::fromValue(GetAllUserGroups));
    request.accept(groupListMediaType)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker)
            .expect(200);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestGroupsv2::getAllUserGroups()
{
    getAllUserGroups({}, {});
}

void OApiRequestGroupsv2::deleteGroup(const QString &id)
{
    OApiRequestCall request(QVariant::fromValue(DeleteGroup));
    request.accept(groupRemovalAccept).expect(204);
    call(QStringLiteral("delete"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestGroupsv2::createGroupInvitations(const QString &groupId,
                                                 OApiGroupInvitations recipients)
{
    OApiRequestCall request(QVariant::fromValue(CreateGroupInvitations));
    request.contentType(groupInvitationMediaType)
            .accept(groupInvitationResponseListMediaType)
            .jsonBody(OApiGroupInvitations::toQVariant(recipients, false))
            .expect(201);
    call(QStringLiteral("post"),
         createQueryPath(
                 QStringLiteral("%1/invitations").arg(OApiRequestCall::pathSegment(groupId))),
         request.attributes());
}

void OApiRequestGroupsv2::getGroupById(const QString &id)
{
    OApiRequestCall request(QVariant::fromValue(GetGroupById));
    request.accept(groupMediaType).expect(200);
    call(QStringLiteral("get"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestGroupsv2::removeMemberOfGroup(const QString &groupId, const QString &profileId)
{
    OApiRequestCall request(QVariant::fromValue(RemoveMemberOfGroup));
    request.accept(groupRemovalAccept).expect(204);
    const QString path = QStringLiteral("%1/members/%2")
                                 .arg(OApiRequestCall::pathSegment(groupId),
                                      OApiRequestCall::pathSegment(profileId));
    call(QStringLiteral("delete"), createQueryPath(path), request.attributes());
}

void OApiRequestGroupsv2::removeFollowerOfGroup(const QString &groupId)
{
    OApiRequestCall request(QVariant::fromValue(RemoveFollowerOfGroup));
    request.accept(groupRemovalAccept).expect(204);
    call(QStringLiteral("delete"),
         createQueryPath(QStringLiteral("%1/followers").arg(OApiRequestCall::pathSegment(groupId))),
         request.attributes());
}

void OApiRequestGroupsv2::processCallResult(const QUrl &, const QVariant &result,
                                            const ApiRequest::ReplyHeaders &,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case ModifyGroup:
        oapiReadRecord<OApiGroup>(
                result, "OApiGroup", [this](const OApiGroup &r) { emit modifyGroupResult(r); },
                [this](const ApiError &e) { emit modifyGroupFailed(e); });
        break;
    case CreateGroup:
        oapiReadRecord<OApiGroup>(
                result, "OApiGroup", [this](const OApiGroup &r) { emit createGroupResult(r); },
                [this](const ApiError &e) { emit createGroupFailed(e); });
        break;
    case GetMembersForGroup:
        oapiReadRecord<OApiUserRoleList>(
                result, "OApiUserRoleList",
                [this](const OApiUserRoleList &r) { emit getMembersForGroupResult(r); },
                [this](const ApiError &e) { emit getMembersForGroupFailed(e); });
        break;
    case GetAllUserGroups:
        oapiReadRecord<OApiGroupList>(
                result, "OApiGroupList",
                [this](const OApiGroupList &r) { emit getAllUserGroupsResult(r); },
                [this](const ApiError &e) { emit getAllUserGroupsFailed(e); });
        break;
    case DeleteGroup:
        emit deleteGroupResult();
        break;
    case CreateGroupInvitations:
        oapiReadRecord<OApiGroupInvitationResponseList>(
                result, "OApiGroupInvitationResponseList",
                [this](const OApiGroupInvitationResponseList &r) {
                    emit createGroupInvitationsResult(r);
                },
                [this](const ApiError &e) { emit createGroupInvitationsFailed(e); });
        break;
    case GetGroupById:
        oapiReadRecord<OApiGroup>(
                result, "OApiGroup", [this](const OApiGroup &r) { emit getGroupByIdResult(r); },
                [this](const ApiError &e) { emit getGroupByIdFailed(e); });
        break;
    case RemoveMemberOfGroup:
        emit removeMemberOfGroupResult();
        break;
    case RemoveFollowerOfGroup:
        emit removeFollowerOfGroupResult();
        break;
    default:
        break;
    }
}

void OApiRequestGroupsv2::processCallFailed(const QUrl &, const ApiError &apiError,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case ModifyGroup:
        emit modifyGroupFailed(apiError);
        break;
    case CreateGroup:
        emit createGroupFailed(apiError);
        break;
    case GetMembersForGroup:
        emit getMembersForGroupFailed(apiError);
        break;
    case GetAllUserGroups:
        emit getAllUserGroupsFailed(apiError);
        break;
    case DeleteGroup:
        emit deleteGroupFailed(apiError);
        break;
    case CreateGroupInvitations:
        emit createGroupInvitationsFailed(apiError);
        break;
    case GetGroupById:
        emit getGroupByIdFailed(apiError);
        break;
    case RemoveMemberOfGroup:
        emit removeMemberOfGroupFailed(apiError);
        break;
    case RemoveFollowerOfGroup:
        emit removeFollowerOfGroupFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestGroupsv2.cpp"
