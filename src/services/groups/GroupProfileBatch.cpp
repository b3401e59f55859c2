#include "GroupProfileBatch.h"

#include "remote/OpenApiConversionUtils.h"
#include "services/profile/IProfileService.h"

GroupProfileBatch::GroupProfileBatch(const QHash<QString, QList<OApiGroup>> &groupsByOwner,
                                     QObject *parent)
    : ServiceBatch(parent)
    , m_remaining(groupsByOwner)
{
    qRegisterMetaType<RemoteGroup>("RemoteGroup");
    qRegisterMetaType<QList<RemoteGroup>>("QList<RemoteGroup>");
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    qRegisterMetaType<ApiError>("ApiError");

    const IProfileService::Pointer profiles = IProfileService::instance();
    connect(profiles.data(), &IProfileService::gotProfile, this, &GroupProfileBatch::gotProfile,
            Qt::QueuedConnection);
    connect(profiles.data(), &IProfileService::gotProfileFailed, this,
            &GroupProfileBatch::gotProfileFailed, Qt::QueuedConnection);

    // Groups that name no owner are reported without one rather than lost
    // (a missing group would be removed locally by the next sync); from the
    // event loop, so the creator has connected first.
    if (m_remaining.contains(QString()))
        QMetaObject::invokeMethod(this, &GroupProfileBatch::completeOwnerless,
                                  Qt::QueuedConnection);
    const QList<QString> owners = m_remaining.keys();
    for (const QString &owner : owners) {
        if (!owner.isEmpty())
            profiles->getProfile(owner);
    }
}

ServiceBatch::Pointer
GroupProfileBatch::create(const QHash<QString, QList<OApiGroup>> &groupsByOwner, QObject *parent)
{
    return Pointer(new GroupProfileBatch(groupsByOwner, parent));
}

void GroupProfileBatch::gotProfile(const CorvantaWebProfile::Pointer &profile)
{
    if (!profile || profile->id().isEmpty() || !m_remaining.contains(profile->id()))
        return;
    completeGroupsOf(profile->id(), profile, nullptr);
}

void GroupProfileBatch::gotProfileFailed(const QString &profileUuid, const ApiError &error)
{
    if (profileUuid.isEmpty() || !m_remaining.contains(profileUuid))
        return;
    completeGroupsOf(profileUuid, CorvantaWebProfile::Pointer(), &error);
}

void GroupProfileBatch::completeOwnerless()
{
    if (m_remaining.contains(QString()))
        completeGroupsOf(QString(), CorvantaWebProfile::Pointer(), nullptr);
}

void GroupProfileBatch::completeGroupsOf(const QString &owner,
                                         const CorvantaWebProfile::Pointer &profile,
                                         const ApiError *error)
{
    const QList<OApiGroup> groups = m_remaining.take(owner);
    for (const OApiGroup &group : groups) {
        const RemoteGroup record
                = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(group, profile);
        emit itemCompleted(record);
        if (error)
            emit itemFailed(*error);
        m_completed.append(record);
    }
    evaluateIfDone();
}

void GroupProfileBatch::evaluateIfDone()
{
    if (!m_remaining.isEmpty())
        return;
    emit batchCompleted(m_completed);
    finish();
}

void GroupProfileBatch::cancel()
{
    m_remaining.clear();
    finish();
}

#include "moc_GroupProfileBatch.cpp"
