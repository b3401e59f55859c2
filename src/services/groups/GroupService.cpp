#include "GroupService.h"

#include "data/Group.h"
#include "remote/OApiRequestGroupsv2.h"
#include "remote/OpenApiConversionUtils.h"
#include "services/groups/GroupPageBatch.h"
#include "services/groups/GroupProfileBatch.h"
#include "services/profile/IProfileService.h"

namespace {

GroupService::Pointer &groupServiceOverride()
{
    static GroupService::Pointer substitute;
    return substitute;
}

} // namespace

GroupService::Pointer GroupService::instance()
{
    static const Pointer defaultInstance(new GroupService);
    if (groupServiceOverride())
        return groupServiceOverride();
    return defaultInstance;
}

void GroupService::setOverwritten(Pointer substitute)
{
    // The previous substitute is released when the argument goes.
    substitute.swap(groupServiceOverride());
}

GroupService::GroupService()
    : m_request(new OApiRequestGroupsv2)
{
    qRegisterMetaType<OApiGroup>("OApiGroup");
    qRegisterMetaType<OApiGroupList>("OApiGroupList");
    qRegisterMetaType<QList<OApiGroup>>("QList<OApiGroup>");
    qRegisterMetaType<OApiGroupInvitationResponseList>("OApiGroupInvitationResponseList");
    qRegisterMetaType<OApiUserRoleList>("OApiUserRoleList");
    qRegisterMetaType<RemoteGroup>("RemoteGroup");
    qRegisterMetaType<QList<RemoteGroup>>("QList<RemoteGroup>");
    qRegisterMetaType<ServiceBatch::Pointer>("ServiceBatch::Pointer");
    qRegisterMetaType<ApiError>("ApiError");

    using R = OApiRequestGroupsv2;
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    m_connections = {
            connect(m_request, &R::getGroupByIdResult, this,
                    &GroupService::getGroupSucceededInternal, queued),
            connect(m_request, &R::getGroupByIdFailed, this, &GroupService::getGroupFailed, queued),
            connect(m_request, &R::createGroupFailed, this, &GroupService::createGroupFailed,
                    queued),
            connect(m_request, &R::createGroupResult, this,
                    &GroupService::createGroupSucceededInternal, queued),
            connect(m_request, &R::modifyGroupFailed, this, &GroupService::modifyGroupFailed,
                    queued),
            connect(m_request, &R::modifyGroupResult, this,
                    &GroupService::modifyGroupSucceededInternal, queued),
            connect(m_request, &R::removeFollowerOfGroupFailed, this,
                    &GroupService::deleteGroupFailed, queued),
            connect(m_request, &R::removeFollowerOfGroupResult, this,
                    &GroupService::deleteGroupSucceededInternal, Qt::DirectConnection),
            connect(m_request, &R::removeMemberOfGroupFailed, this,
                    &GroupService::deleteGroupFailed, queued),
            connect(m_request, &R::removeMemberOfGroupResult, this,
                    &GroupService::deleteGroupSucceededInternal, Qt::DirectConnection),
            connect(m_request, &R::createGroupInvitationsFailed, this,
                    &GroupService::inviteMembersFailed, queued),
            connect(m_request, &R::createGroupInvitationsResult, this,
                    &GroupService::inviteMembersSucceededInternal, queued),
            connect(m_request, &R::deleteGroupFailed, this, &GroupService::deleteGroupFailed,
                    queued),
            connect(m_request, &R::deleteGroupResult, this,
                    &GroupService::deleteGroupSucceededInternal, Qt::DirectConnection),
            connect(m_request, &R::getMembersForGroupResult, this,
                    &GroupService::getMembersForGroupSucceeded, queued),
            connect(m_request, &R::getMembersForGroupFailed, this,
                    &GroupService::getMembersForGroupFailed, queued),
    };
}

GroupService::~GroupService()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_activeBatches.clear();
    delete m_request;
}

void GroupService::sync()
{
    startPaging(true);
}

void GroupService::getUserGroups()
{
    startPaging(false);
}

void GroupService::startPaging(bool completesSync)
{
    const ServiceBatch::Pointer batch
            = GroupPageBatch::create(GroupPageBatch::GROUP_PAGE_BATCH_LIMIT);
    auto *pages = static_cast<GroupPageBatch *>(batch.data());
    connect(pages, &GroupPageBatch::batchCompleted, this, &GroupService::getGroupsSucceededInternal,
            Qt::QueuedConnection);
    connect(pages, &GroupPageBatch::pageFailed, this, &GroupService::getGroupsFailed,
            Qt::QueuedConnection);
    connect(pages, &ServiceBatch::finished, this, &GroupService::batchFinished,
            Qt::QueuedConnection);
    if (completesSync)
        connect(pages, &ServiceBatch::finished, this, &GroupService::notifySuccessOnSyncComplete,
                Qt::QueuedConnection);
    m_activeBatches.append(batch);
}

void GroupService::getGroupsSucceededInternal(const QList<OApiGroup> &groups)
{
    if (groups.isEmpty()) {
        emit getGroupsSuccess(QList<RemoteGroup>());
        return;
    }
    QHash<QString, QList<OApiGroup>> byOwner;
    for (const OApiGroup &group : groups)
        byOwner[group.owningProfileId()].append(group);
    const ServiceBatch::Pointer batch = GroupProfileBatch::create(byOwner);
    auto *owners = static_cast<GroupProfileBatch *>(batch.data());
    connect(owners, &GroupProfileBatch::batchCompleted, this, &GroupService::getGroupsSuccess,
            Qt::QueuedConnection);
    connect(owners, &ServiceBatch::finished, this, &GroupService::batchFinished,
            Qt::QueuedConnection);
    m_activeBatches.append(batch);
}

void GroupService::reportGroup(const OApiGroup &group,
                               void (GroupService::*succeeded)(const RemoteGroup &),
                               void (GroupService::*failed)(const ApiError &))
{
    const ServiceBatch::Pointer batch
            = GroupProfileBatch::create({{group.owningProfileId(), {group}}});
    auto *owners = static_cast<GroupProfileBatch *>(batch.data());
    connect(owners, &GroupProfileBatch::itemCompleted, this, succeeded, Qt::QueuedConnection);
    connect(owners, &GroupProfileBatch::itemFailed, this, failed, Qt::QueuedConnection);
    connect(owners, &ServiceBatch::finished, this, &GroupService::batchFinished,
            Qt::QueuedConnection);
    m_activeBatches.append(batch);
}

void GroupService::getGroup(const QString &groupUuid)
{
    m_request->getGroupById(groupUuid);
}

void GroupService::getGroupSucceededInternal(const OApiGroup &group)
{
    reportGroup(group, &GroupService::getGroupSucceeded, &GroupService::getGroupFailed);
}

void GroupService::createGroup(const RemoteGroup &group)
{
    m_request->createGroup(OpenApiConversionUtils::convertRemoteGroupToOApiGroup(group));
}

void GroupService::createGroupSucceededInternal(const OApiGroup &group)
{
    reportGroup(group, &GroupService::createGroupSucceeded, &GroupService::createGroupFailed);
}

void GroupService::modifyGroup(const RemoteGroup &group)
{
    // Only the name: a whole record would clear on the server (as nulls)
    // every attribute this program does not keep.
    if (!group.group) {
        const QString message = QStringLiteral("There is no group to rename");
        ApiError error(ApiError::UnknownError, message);
        error.setFriendlyMessage(message);
        emit modifyGroupFailed(error);
        return;
    }
    m_request->renameGroup(group.remoteUuid, group.group->name());
}

void GroupService::modifyGroupSucceededInternal(const OApiGroup &group)
{
    reportGroup(group, &GroupService::modifyGroupSucceeded, &GroupService::modifyGroupFailed);
}

void GroupService::deleteGroup(const RemoteGroup &group)
{
    const Group::Role role = group.group ? group.group->role() : Group::NoRoleSet;
    if (group.group && role == Group::Follower) {
        m_request->removeFollowerOfGroup(group.remoteUuid);
    } else if (group.group && role == Group::Owner) {
        m_request->deleteGroup(group.remoteUuid);
    } else {
        const IProfileService::Pointer profiles = IProfileService::instance();
        m_request->removeMemberOfGroup(group.remoteUuid,
                                       profiles ? profiles->selfUuid() : QString());
    }
}

void GroupService::deleteGroupSucceededInternal()
{
    emit deleteGroupSucceeded();
}

void GroupService::inviteMembers(const RemoteGroup &group, const QStringList &invitees)
{
    m_request->createGroupInvitations(
            group.remoteUuid,
            OpenApiConversionUtils::convertStringListToOApiGroupInvitations(invitees));
}

void GroupService::inviteMembersSucceededInternal(const OApiGroupInvitationResponseList &responses)
{
    QString message = tr("The following invites failed to send: \n");
    int failures = 0;
    for (const OApiGroupInvitationResponse &response : responses) {
        if (response.statusHasValue() && response.status() != QLatin1String("FAILED"))
            continue;
        if (failures > 0)
            message += QLatin1Char(',');
        message += QLatin1Char('\n') + response.email();
        ++failures;
    }
    if (failures == 0) {
        emit inviteMembersSucceeded();
        return;
    }
    ApiError error(ApiError::UnknownError, QString());
    error.setErrorMessage(message);
    error.setFriendlyMessage(message);
    emit inviteMembersFailed(error);
}

void GroupService::getMembers(const RemoteGroup &group)
{
    m_request->getMembersForGroup(group.remoteUuid);
}

void GroupService::batchFinished(const ServiceBatch::Pointer &batch)
{
    m_activeBatches.removeAll(batch);
}

void GroupService::notifySuccessOnSyncComplete()
{
    emit syncComplete(true);
}

void GroupService::notifyFailureOnSyncComplete()
{
    emit syncComplete(false);
}

void GroupService::cancel()
{
    const QList<ServiceBatch::Pointer> batches = m_activeBatches;
    for (const ServiceBatch::Pointer &batch : batches)
        batch->cancel();
    m_request->cancel();
    emit syncCancelled();
}

#include "moc_GroupService.cpp"
