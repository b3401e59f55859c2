/*
 * Sets up a read-only group whose owner profile starts as a fresh object and is then replaced
 * through the self-profile connection made in the constructor.
 */
#include "data/ExternalLibraryGroup.h"

#include "services/profile/IProfileService.h"
#include "shared/settings/Settings.h"

ExternalLibraryGroup::ExternalLibraryGroup(QObject *parent, DataStore *store)
    : Group(QStringLiteral("ExternalLibraryGroup"), parent, store, false)
    , m_ownerWebProfile(CorvantaWebProfile::create())
{
    setLabel(tr("External Library"));
    readSettings();
    setPermissions(ReadOnly);
    setSyncPolicy(SyncNoFiles);
    IProfileService::connectSelfProfile(this, &ExternalLibraryGroup::setOwnerWebProfile);
}

ExternalLibraryGroup::~ExternalLibraryGroup() = default;

int ExternalLibraryGroup::count() const
{
    // Not a real size: callers must not add it to other counts.
    return -1;
}

void ExternalLibraryGroup::readSettings()
{
    setRecentlyAddedDuration(
            Settings::global()->value(Settings::General_RecentlyAddedDays).toInt());
    Group::readSettings();
}

void ExternalLibraryGroup::setOwnerWebProfile(const CorvantaWebProfile::Pointer &ownerWebProfile)
{
    // Compares the pointers, so another profile object replaces the current one.
    if (ownerWebProfile != m_ownerWebProfile)
        m_ownerWebProfile = ownerWebProfile;
}

#include "moc_ExternalLibraryGroup.cpp"
