/*
 * Checks the library entry at the top of the filter tree: its standard children, the window for
 * recently added documents, the name offered for a new folder and the owner's web profile. Each
 * test builds a LibraryGroup on a new fake store. The constructor makes the children and connects
 * to the profile service; later changes come through setters, the global settings or the service's
 * signal.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "data/FakeDataStore.h"
#include "data/FavouritesFilter.h"
#include "data/Folder.h"
#include "data/ImporterFilter.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RecentlyAddedFilter.h"
#include "data/TemplateFilter.h"
#include "data/UnconfirmedFilter.h"
#include "data/UngroupedFilter.h"
#include "services/profile/IProfileService.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QtTest>

class LibraryGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }
    // The settings are shared by the whole process. Without this, a value stored by one test would
    // replace the default of 14 days in the next, even when the test failed halfway.
    void cleanup() { Settings::global()->remove(Settings::General_RecentlyAddedDays); }

    void buildsTheStandardEntries()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        QCOMPARE(library.objectName(), QStringLiteral("LibraryGroup"));
        QCOMPARE(library.label(), QStringLiteral("My Library"));
        // The entry has no counts of its own and reports -1 for both, not 0.
        QCOMPARE(library.count(), -1);
        QCOMPARE(library.unreadCount(), -1);

        const QList<Filter *> children = library.childFilters();
        QStringList names;
        for (Filter *child : children) {
            names.append(child->objectName());
            // The library is both the QObject parent, which deletes the child, and the parent in
            // the filter tree; the two are separate links and both must be set.
            QCOMPARE(child->parent(), &library);
            QCOMPARE(child->parentFilter(), &library);
        }
        // The order is part of what is checked: the lookups below, and the folder name test, find
        // entries by their position.
        QCOMPARE(names,
                 QStringList(
                         {QStringLiteral("NoOpFilter:All Documents"),
                          QStringLiteral("TemplateFilter"), QStringLiteral("MyPublicationsFilter"),
                          QStringLiteral("RecentlyAddedFilter"), QStringLiteral("FavouritesFilter"),
                          QStringLiteral("ImporterFilter"), QStringLiteral("UnconfirmedFilter"),
                          QStringLiteral("UngroupedFilter")}));
        QCOMPARE(children.at(0), library.allDocumentsFilter());
        QCOMPARE(children.at(2), library.myPublicationsFilter());
        QCOMPARE(children.at(3), library.recentlyAddedFilter());
        QCOMPARE(children.at(4), library.favouritesFilter());
        QCOMPARE(children.at(6), library.unconfirmedFilter());
        QCOMPARE(children.at(7), library.ungroupedFilter());

        // This entry is looked up by position, so the cast tells whether the expected class stands
        // there; it gives null otherwise and must be checked before use.
        auto *citeULike = qobject_cast<ImporterFilter *>(children.at(5));
        QVERIFY(citeULike);
        QCOMPARE(citeULike->label(), QStringLiteral("CiteULike"));
        QCOMPARE(citeULike->toolTip(),
                 QStringLiteral("Documents imported from your CiteULike account"));
        auto *createFolder = qobject_cast<TemplateFilter *>(children.at(1));
        QVERIFY(createFolder);
        QCOMPARE(createFolder->data(Qt::DisplayRole).toString(),
                 QStringLiteral("Create Folder..."));
        // A profile is there from the start, before one has been set or sent by the service.
        QVERIFY(library.ownerWebProfile());
    }

    void recentlyAddedDays()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        // With no setting stored the window is 14 days, and the library, its filter and the tool
        // tip must agree on it.
        QCOMPARE(library.recentlyAddedDuration(), 14);
        QCOMPARE(library.recentlyAddedFilter()->days(), 14);
        QCOMPARE(library.recentlyAddedFilter()->data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Shows all documents which have been added in the last 14 days"));

        Settings::global()->setValue(Settings::General_RecentlyAddedDays, 30);
        library.readSettings();
        QCOMPARE(library.recentlyAddedFilter()->maximumAge(), 30);
        // -1 means not set: the window stays.
        Settings::global()->setValue(Settings::General_RecentlyAddedDays, -1);
        library.readSettings();
        // The 30 read before is kept; -1 does not bring back the default of 14.
        QCOMPARE(library.recentlyAddedDuration(), 30);

        library.recentlyAddedFilter()->setMaximumAge(7);
        // The value set on the filter is the one the library reports, so the two cannot drift
        // apart.
        QCOMPARE(library.recentlyAddedDuration(), 7);
    }

    void newFolderTakesTheFirstFreeName()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        auto *entry = qobject_cast<TemplateFilter *>(library.childFilters().at(1));
        QVERIFY(entry);
        // The display role holds the caption of the entry, the edit role the name proposed for the
        // folder to be created.
        QCOMPARE(entry->data(Qt::EditRole).toString(), QStringLiteral("Untitled Folder"));

        // Adding a folder to the library is enough to move the proposal on. The first name has no
        // number and counting starts at 2, so "Untitled Folder" is followed by "Untitled Folder 2"
        // and then 3.
        new Folder(QStringLiteral("Untitled Folder"), &library, &library, &store, false);
        QCOMPARE(entry->data(Qt::EditRole).toString(), QStringLiteral("Untitled Folder 2"));
        new Folder(QStringLiteral("Untitled Folder 2"), &library, &library, &store, false);
        QCOMPARE(entry->data(Qt::EditRole).toString(), QStringLiteral("Untitled Folder 3"));
    }

    void ownerProfileIsReplacedOnlyByAnotherObject()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        const CorvantaWebProfile::Pointer first = library.ownerWebProfile();
        // Setting the profile already held changes nothing. The checks compare pointers, so the
        // new profile below counts as another one whatever it contains.
        library.setOwnerWebProfile(first);
        QCOMPARE(library.ownerWebProfile(), first);
        const CorvantaWebProfile::Pointer second = CorvantaWebProfile::create();
        library.setOwnerWebProfile(second);
        QCOMPARE(library.ownerWebProfile(), second);
    }

    void takesTheOwnProfileFromTheProfileService()
    {
        IProfileService::Pointer profiles(new ProfileServiceSubstitute);
        // The substitute must be in place before the library is built, since the constructor
        // connects to the service it finds at that moment.
        IProfileService::setOverwritten(profiles);
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        // The connection exists by now, so the override can go. Taking it back before the first
        // check keeps a failure below from leaving the substitute to later tests.
        IProfileService::setOverwritten(IProfileService::Pointer());

        const CorvantaWebProfile::Pointer own = CorvantaWebProfile::create();
        // The local pointer keeps the service alive without the override, so its signal still
        // reaches the library.
        emit profiles->gotSelfProfile(own);
        QVERIFY(library.ownerWebProfile() != own); // queued
        // The wait runs the event loop, which delivers the queued call.
        QTRY_COMPARE(library.ownerWebProfile(), own);
    }
};

CORVANTA_TEST_CLASS(LibraryGroupTest)
#include "tst_LibraryGroup.moc"
