#pragma once

#include "data/CorvantaWebProfile.h"
#include "data/Group.h"

class FavouritesFilter;
class ImporterFilter;
class MyPublicationsFilter;
class NoOpFilter;
class RecentlyAddedFilter;
class TemplateFilter;
class UnconfirmedFilter;
class UngroupedFilter;

// The user's personal library ("My Library"), with the standard entries
// shown under it and the web profile of its owner.
class LibraryGroup : public Group
{
    Q_OBJECT

public:
    LibraryGroup(QObject *parent, DataStore *store);

    NoOpFilter *allDocumentsFilter() const { return m_allDocumentsFilter; }
    MyPublicationsFilter *myPublicationsFilter() const { return m_myPublicationsFilter; }
    RecentlyAddedFilter *recentlyAddedFilter() const { return m_recentlyAddedFilter; }
    FavouritesFilter *favouritesFilter() const { return m_favouritesFilter; }
    UnconfirmedFilter *unconfirmedFilter() const { return m_unconfirmedFilter; }
    UngroupedFilter *ungroupedFilter() const { return m_ungroupedFilter; }

    CorvantaWebProfile::Pointer ownerWebProfile() const { return m_ownerWebProfile; }

    // The personal library shows no count.
    int count() const override;
    // The recently-added window, then every entry below.
    void readSettings() override;

public slots:
    void setOwnerWebProfile(const CorvantaWebProfile::Pointer &ownerWebProfile);

private:
    RecentlyAddedFilter *m_recentlyAddedFilter;
    UnconfirmedFilter *m_unconfirmedFilter;
    ImporterFilter *m_citeULikeFilter;
    FavouritesFilter *m_favouritesFilter;
    NoOpFilter *m_allDocumentsFilter;
    UngroupedFilter *m_ungroupedFilter;
    TemplateFilter *m_createFolderEntry;
    MyPublicationsFilter *m_myPublicationsFilter;
    CorvantaWebProfile::Pointer m_ownerWebProfile;
};
