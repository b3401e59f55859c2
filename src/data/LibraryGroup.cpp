/*
 * Builds the personal library and the standard entries below it. The constructor creates the
 * entries, adds them as children, reads the settings and then subscribes to the user's own
 * profile, whose updates arrive in setOwnerWebProfile. The entries are given this group as parent
 * object.
 */
#include "data/LibraryGroup.h"

#include "data/FavouritesFilter.h"
#include "data/ImporterFilter.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RecentlyAddedFilter.h"
#include "data/TemplateFilter.h"
#include "data/UnconfirmedFilter.h"
#include "data/UngroupedFilter.h"
#include "services/profile/IProfileService.h"
#include "shared/settings/Settings.h"

// The group starts with a freshly created profile, so ownerWebProfile has an object to return
// before the profile service reports one.
LibraryGroup::LibraryGroup(QObject *parent, DataStore *store)
    : Group(QStringLiteral("LibraryGroup"), parent, store, false)
    , m_ownerWebProfile(CorvantaWebProfile::create())
{
    setLabel(tr("My Library"));

    m_myPublicationsFilter = new MyPublicationsFilter(this, store);
    m_recentlyAddedFilter = new RecentlyAddedFilter(this);
    m_favouritesFilter = new FavouritesFilter(this);
    m_unconfirmedFilter = new UnconfirmedFilter(this);
    m_citeULikeFilter = new ImporterFilter(
            tr("CiteULike"), tr("Documents imported from your CiteULike account"),
            QIcon(QStringLiteral(":/icons/16x16/actions/folder-citeulike.png")),
            DocumentEnums::CiteULikeImporter, this);
    // These two hang themselves under the library as they are built.
    m_allDocumentsFilter = new NoOpFilter(tr("All Documents"), this);
    m_ungroupedFilter = new UngroupedFilter(this);
    m_createFolderEntry = new TemplateFilter(tr("Create Folder..."), this);
    m_createFolderEntry->setDefaultName(tr("Untitled Folder"));

    addChildFilter(m_myPublicationsFilter);
    addChildFilter(m_recentlyAddedFilter);
    addChildFilter(m_favouritesFilter);
    addChildFilter(m_citeULikeFilter);
    addChildFilter(m_allDocumentsFilter);
    addChildFilter(m_unconfirmedFilter);
    addChildFilter(m_ungroupedFilter);
    addChildFilter(m_createFolderEntry);

    // Comes after the entries are added, because Filter::readSettings goes on to them. Called from
    // a constructor, it runs this class's version even in a derived object.
    readSettings();

    IProfileService::connectSelfProfile(this, &LibraryGroup::setOwnerWebProfile);
}

int LibraryGroup::count() const
{
    return -1;
}

void LibraryGroup::readSettings()
{
    setRecentlyAddedDuration(
            Settings::global()->value(Settings::General_RecentlyAddedDays).toInt());
    Filter::readSettings();
}

void LibraryGroup::setOwnerWebProfile(const CorvantaWebProfile::Pointer &ownerWebProfile)
{
    // Compares the pointers, not the contents of the profiles.
    if (ownerWebProfile != m_ownerWebProfile)
        m_ownerWebProfile = ownerWebProfile;
}

#include "moc_LibraryGroup.cpp"
