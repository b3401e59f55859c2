/*
 * Checks the state that shared, external and simple groups report about themselves: names, rights,
 * sync policies, icons, tool tips and counts. The tests build groups on the stack, change
 * properties and read the outcome through getters, model roles or signal spies. What a shared
 * group may sync follows from its privacy, permissions and frozen flag together. The profile test
 * at the end differs: it puts a substitute service in place while the group is constructed, and
 * then needs a running event loop because the profile arrives queued.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/ExternalLibraryGroup.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QtTest>

// The kinds of group beside the personal library: shared, external, simple.
class SharedGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void newSharedGroup()
    {
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        QCOMPARE(group.objectName(), QStringLiteral("SharedGroup:Lab"));
        QCOMPARE(group.name(), QStringLiteral("Lab"));
        QVERIFY(group.isOwner());
        QVERIFY(group.canRename());
        QVERIFY(group.canRemove());
        QVERIFY(group.separateUploadDownloadPolicy());
        QCOMPARE(group.syncPolicy(), SyncedFilter::SyncAllFiles);
        QVERIFY(group.ownerWebProfile());
        QCOMPARE(group.data(Qt::DisplayRole).toString(), QStringLiteral("Lab"));
        QCOMPARE(group.data(Qt::EditRole).toString(), QStringLiteral("Lab"));
        QVERIFY(!group.data(Qt::UserRole).isValid());
        // Looking up a type by name gives 0 when that name is unknown, so equal ids show that the
        // pointer type is registered under exactly this spelling.
        QCOMPARE(QMetaType::type("SharedGroup*"), qMetaTypeId<SharedGroup *>());
    }

    void renaming()
    {
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        QSignalSpy renamed(&group, &SharedGroup::renamed);
        QSignalSpy data(&group, &Filter::dataChanged);

        QVERIFY(group.rename(QStringLiteral("Lab 2")));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first().at(0).toString(), QStringLiteral("Lab 2"));
        QCOMPARE(data.count(), 1);

        // Setting the name the group already has emits nothing, so the count stays at the 1 left
        // by rename().
        group.setName(QStringLiteral("Lab 2"));
        QCOMPARE(renamed.count(), 1);
    }

    void ownership()
    {
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        QSignalSpy changed(&group, &SharedGroup::isOwnerChanged);
        group.setIsOwner(false);
        // The repeated call changes nothing and must stay silent: one signal for two calls.
        group.setIsOwner(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toBool(), false);
        QVERIFY(!group.canRename());
        QCOMPARE(group.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Group that you are a member of"));
        // The tool tip is read again after the change back, so it has to follow the current
        // ownership and not a text fixed earlier.
        group.setIsOwner(true);
        QCOMPARE(group.data(Qt::ToolTipRole).toString(), QStringLiteral("Group that you own"));
    }

    void frozenToolTipWhateverTheOwnership_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << true;
        QTest::newRow("member") << false;
    }

    void frozenToolTipWhateverTheOwnership()
    {
        QFETCH(bool, owner);
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        group.setIsOwner(owner);
        // Ownership is set first and freezing second; both rows expect the same text, so the
        // frozen state takes precedence over the two ownership texts.
        group.setFrozen(true);
        QCOMPARE(group.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("This Group is full or has too many members"));
    }

    void canSyncFiles_data()
    {
        QTest::addColumn<int>("privacy");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("canSyncDocuments");
        QTest::addColumn<bool>("canSyncFiles");

        // Files need more than documents do. A private, writable, unfrozen group syncs both;
        // freezing it or making it read-only stops both; a public writable group syncs its
        // documents but not its files.
        QTest::newRow("private") << int(Group::Private) << int(Group::ReadWrite) << false << true
                                 << true;
        QTest::newRow("private, frozen")
                << int(Group::Private) << int(Group::ReadWrite) << true << false << false;
        QTest::newRow("private, read-only")
                << int(Group::Private) << int(Group::ReadOnly) << false << false << false;
        QTest::newRow("public") << int(Group::Public) << int(Group::ReadWrite) << false << true
                                << false;
        QTest::newRow("public, followed")
                << int(Group::Public) << int(Group::ReadOnly) << false << false << false;
    }

    void canSyncFiles()
    {
        QFETCH(int, privacy);
        QFETCH(int, permissions);
        QFETCH(bool, frozen);
        QFETCH(bool, canSyncDocuments);
        QFETCH(bool, canSyncFiles);

        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        // The table carries the enum values as plain ints, which spares registering them as meta
        // types, so they are cast back here.
        group.setPrivacy(Group::Privacy(privacy));
        group.setPermissions(Group::Permissions(permissions));
        group.setFrozen(frozen);
        QCOMPARE(group.canSyncDocuments(), canSyncDocuments);
        QCOMPARE(group.canSyncFiles(), canSyncFiles);
    }

    void iconByPrivacyAndPermissions()
    {
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        // QIcon has no equality operator. Copies of an icon share its cache key, so equal keys
        // mean that the group returned that very static icon.
        auto iconKey
                = [&group] { return group.data(Qt::DecorationRole).value<QIcon>().cacheKey(); };
        QCOMPARE(iconKey(), SharedGroup::m_privateIcon.cacheKey());
        group.setPrivacy(Group::Public);
        QCOMPARE(iconKey(), SharedGroup::m_openGroupIcon.cacheKey());
        // The group is still public from the step before. Read-only on top of that turns the open
        // icon into the followed one, so the order of these calls matters.
        group.setPermissions(Group::ReadOnly);
        QCOMPARE(iconKey(), SharedGroup::m_followedGroupIcon.cacheKey());
    }

    void ownerWebProfileIsReplacedByAnotherObject()
    {
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        group.setOwnerWebProfile(profile);
        QCOMPARE(group.ownerWebProfile(), profile);
    }

    void externalLibrary()
    {
        // Set before the group is asked for its duration, which must then come out as 21. The
        // setting is shared by the whole process, so it is removed again at the end.
        Settings::global()->setValue(Settings::General_RecentlyAddedDays, 21,
                                     Settings::RunOnlyStorage);
        ExternalLibraryGroup group(nullptr, nullptr);
        QCOMPARE(group.objectName(), QStringLiteral("ExternalLibraryGroup"));
        QCOMPARE(group.data(Qt::DisplayRole).toString(), QStringLiteral("External Library"));
        QVERIFY(group.isReadOnly());
        QVERIFY(!group.canAddDocuments());
        QVERIFY(!group.canAddChildFolder());
        QCOMPARE(group.syncPolicy(), SyncedFilter::SyncNoFiles);
        QVERIFY(!group.canSyncFiles());
        QCOMPARE(group.recentlyAddedDuration(), 21);
        QVERIFY(group.ownerWebProfile());

        // Adding a document does not make this group start counting: both counts stay at -1,
        // whereas a simple group goes from 0 to 2 below.
        group.addDocument(Document::create());
        QCOMPARE(group.count(), -1);
        QCOMPARE(group.unreadCount(), -1);
        Settings::global()->remove(Settings::General_RecentlyAddedDays);
    }

    void simpleGroup()
    {
        SimpleGroup group;
        QCOMPARE(group.objectName(), QStringLiteral("SimpleGroup"));
        QCOMPARE(group.data(Qt::DisplayRole).toString(), QStringLiteral("My Fake Library"));
        QCOMPARE(group.count(), 0);
        group.addDocuments({Document::create(), Document::create()});
        QCOMPARE(group.count(), 2);
        QCOMPARE(group.myPublicationsSyncPolicy(), SyncedFilter::SyncPolicyNotSet);
        group.setMyPublicationsSyncPolicy(SyncedFilter::SyncNoFiles);
        QCOMPARE(group.myPublicationsSyncPolicy(), SyncedFilter::SyncNoFiles);

        // A name passed to the constructor becomes the object name in place of the class name.
        SimpleGroup named(QStringLiteral("CatalogSearchGroup"), nullptr);
        QCOMPARE(named.objectName(), QStringLiteral("CatalogSearchGroup"));
    }

    void externalLibraryTakesTheOwnProfileFromTheProfileService()
    {
        IProfileService::Pointer profiles(new ProfileServiceSubstitute);
        // The substitute has to be in place while the group is constructed, since that is when the
        // group picks up its profile service. It is withdrawn at once so that later tests don't
        // get it; the local pointer keeps it alive for the signal emitted below.
        IProfileService::setOverwritten(profiles);
        ExternalLibraryGroup external(nullptr, nullptr);
        IProfileService::setOverwritten(IProfileService::Pointer());

        const CorvantaWebProfile::Pointer own = CorvantaWebProfile::create();
        emit profiles->gotSelfProfile(own);
        QVERIFY(external.ownerWebProfile() != own); // queued
        // Comparing repeatedly while events are processed lets the queued call arrive; a plain
        // comparison here would still see the old profile.
        QTRY_COMPARE(external.ownerWebProfile(), own);
    }
};

CORVANTA_TEST_CLASS(SharedGroupTest)
#include "tst_SharedGroup.moc"
