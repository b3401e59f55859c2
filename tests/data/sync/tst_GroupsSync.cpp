/*
 * Tests how a sync of the account's groups changes a library on disk, against a web service
 * simulated in memory. A test sets the server's profiles and groups, runs one groups step through
 * GroupsLibrary::sync(), and compares the reports, the store's groups, its signals and the rows in
 * the library file. The step reaches the store only through StoreGroups, which passes the calls
 * on. Opening the library again replaces the store, so group pointers and signal spies taken
 * before that belong to the old one, while uuids and local ids stay usable.
 */
#include "common/StatefulWebService.h"
#include "data/sync/FreshGroupServices.h"
#include "common/TestRegistry.h"
#include "data/sync/StepReportDriver.h"
#include "data/sync/SyncedLibrary.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "data/sync/AppFeatures.h"
#include "data/sync/GetGroupsSyncAction.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "libCorvanta/Uuid.h"
#include "services/features/FeatureService.h"
#include "services/groups/GroupService.h"
#include "services/profile/ProfileService.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The store's groups side as the groups step sees it.
class StoreGroups : public GroupsSyncProcessor, public AppFeatures
{
public:
    explicit StoreGroups(RemoteDataStore *store)
        : m_store(store)
    { }
    void processListedRemoteGroups(const QList<RemoteGroup> &groups) override
    {
        m_store->processListedRemoteGroups(groups);
    }
    QList<RemoteGroup> remoteGroups(QFlags<GroupsSyncProcessor::Permission> flags) const override
    {
        return m_store->remoteGroups(flags);
    }
    RemoteGroup remoteGroupFromGroup(Group *group) const override
    {
        return m_store->remoteGroupFromGroup(group);
    }
    RemoteGroup remoteGroupFromRemoteUuid(const QString &uuid) const override
    {
        return m_store->remoteGroupFromRemoteUuid(uuid);
    }
    Group *groupFromRemoteUuid(const QString &uuid) const override
    {
        return m_store->groupFromRemoteUuid(uuid);
    }
    // Whatever features are passed here are dropped and reach neither the store nor a test.
    void enableFeatures(const QHash<QString, bool> &) override { }

private:
    // Not owned. GroupsLibrary replaces this adapter each time it replaces the store, so the
    // pointer is not used after its store is gone.
    RemoteDataStore *m_store;
};

using SyncedLibrary::LibraryFile;

// One machine's library in a temporary folder, with the account and the simulated service it syncs
// with. Every test makes its own, so no groups or rows carry over between tests.
struct GroupsLibrary
{
    GroupsLibrary()
    {
        // The uuid has to be set before open(), which hands the account to the store's
        // constructor.
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        open();
    }

    // Can be called again in the middle of a test to see what the file kept, as the folder and the
    // account stay the same.
    void open()
    {
        // The old store is destroyed first. With the single reset below, the new store would be
        // constructed on the same folder while the old one still existed.
        store.reset();
        store.reset(new RemoteDataStore(dir.path(), account));
        groups.reset(new StoreGroups(store.data()));
    }

    // Runs one groups step and returns what it reported: "done" or "failed" in the tests here, or
    // "no report" if nothing came within 30 seconds.
    QStringList sync()
    {
        StepReportDriver driver;
        // The adapter is passed twice, once as the groups processor and once as the receiver of
        // features.
        auto *step = new GetGroupsSyncAction(groups.data(), &driver, groups.data());
        step->start();
        if (!TestTime::waitFor([&] { return !driver.reports.isEmpty(); }, 30000))
            return {"no report"};
        // A little more time after the first report, so that a step reporting twice returns two
        // entries and fails the comparison with a single one.
        QTest::qWait(20);
        return driver.reports;
    }

    // Returns the first value of the query as a number; a result that is not a number reads as 0.
    int rows(const QString &sql) const
    {
        // The query looks at the database directly, so the store's pending changes are committed
        // before it.
        store->commitAutoTransaction();
        return SqliteUtils::queryResultOneData(LibraryFile::database(store.data()), sql)
                .toInt();
    }

    // Lists the shared groups as "uuid:name", for example "g1:Lab". Sorting makes the comparison
    // independent of the order in which the store returns them.
    QStringList sharedNames() const
    {
        QStringList names;
        for (const RemoteGroup &record : store->remoteGroups(GroupsSyncProcessor::AllGroups))
            if (record.type == RemoteEnums::SharedGroupType)
                names.append(record.remoteUuid + ':' + record.group->name());
        names.sort();
        return names;
    }

    // Members are destroyed in reverse order, so the adapter and the store go before the service,
    // and the folder is removed last, when no store uses it any more.
    QTemporaryDir dir;
    Account account;
    StatefulWebService service;
    QScopedPointer<RemoteDataStore> store;
    QScopedPointer<StoreGroups> groups;
};

} // namespace

class GroupsSyncTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so each run
    // gets newly installed group services.
    void init() { FreshGroupServices::install(); }
    void cleanup() { FreshGroupServices::remove(); }

    void listedGroupsAreCreatedUpdatedAndRemoved()
    {
        GroupsLibrary l;
        // The owner of g2 is someone else, so the service needs a profile for other-2; the owner
        // check below depends on it.
        l.service.profiles.insert("other-2", StatefulWebService::profileRecord("other-2", "Other"));
        l.service.groups = {StatefulWebService::groupRecord("g1", "Lab", "self-1"),
                            StatefulWebService::groupRecord("g2", "Reading", "other-2", "member")};
        QSignalSpy added(l.store.data(), &DataStore::groupsAdded);
        QSignalSpy removed(l.store.data(), &DataStore::groupsRemoved);

        QCOMPARE(l.sync(), QStringList {"done"});
        QCOMPARE(l.sharedNames(), (QStringList {"g1:Lab", "g2:Reading"}));
        QCOMPARE(added.count(), 2);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM Groups WHERE remoteUuid IN ('g1', 'g2')"), 2);
        auto *g2 = qobject_cast<SharedGroup *>(l.store->groupFromRemoteUuid("g2"));
        QVERIFY(g2 && g2->ownerWebProfile());
        QCOMPARE(g2->ownerWebProfile()->id(), QStringLiteral("other-2"));
        QCOMPARE(g2->role(), Group::Member);

        // The same list again: the groups follow the server, none come or go.
        l.service.groups[1].insert("name", "Reading list");
        QCOMPARE(l.sync(), QStringList {"done"});
        QCOMPARE(l.sharedNames(), (QStringList {"g1:Lab", "g2:Reading list"}));
        QCOMPARE(added.count(), 2);
        QCOMPARE(removed.count(), 0);

        // Kept in the file.
        l.open();
        // No sync runs between opening and reading, so these names can only come from the library
        // file.
        QCOMPARE(l.sharedNames(), (QStringList {"g1:Lab", "g2:Reading list"}));

        // A group the user left goes with its documents; the library's two
        // fixed groups stay.
        Group *g1 = l.store->groupFromRemoteUuid("g1");
        const Document::Pointer document = Document::create();
        g1->addDocuments({document});
        // The local id is taken while g1 still exists, because the rows are counted by it after
        // the group is gone.
        const int g1Id = l.store->remoteGroupFromGroup(g1).localId;
        QVERIFY(l.rows(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments WHERE groupId = %1")
                               .arg(g1Id))
                > 0);
        // A new spy is needed because open() replaced the store that the first two were watching.
        QSignalSpy reopenedRemoved(l.store.data(), &DataStore::groupsRemoved);
        // An empty list that was fetched successfully means the user is in no group, so both
        // groups go. A failed fetch must not be taken for this.
        l.service.groups.clear();
        QCOMPARE(l.sync(), QStringList {"done"});
        QVERIFY(l.sharedNames().isEmpty());
        QCOMPARE(reopenedRemoved.count(), 2);
        QCOMPARE(l.store->localIdFromDocument(document), 0);
        QCOMPARE(l.rows(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments WHERE groupId = %1")
                                .arg(g1Id)),
                 0);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM Groups WHERE remoteUuid IN ('g1', 'g2')"), 0);
        QStringList kept;
        for (const RemoteGroup &record : l.store->remoteGroups(GroupsSyncProcessor::AllGroups))
            kept.append(QStringLiteral("%1:%2").arg(record.localId).arg(int(record.type)));
        kept.sort();
        // Each entry is "local id:type". The sort is by text, and '-' comes before '0', so the
        // group with id -1 is first and the library with id 0 second.
        QCOMPARE(kept, (QStringList {"-1:2", "0:0"}));
        // The document went because its group did, so it must not be listed as a removal.
        QVERIFY(l.store->removedDocumentUuids().isEmpty());
    }

    void aFailedFetchChangesNothing_data()
    {
        // Each row names the one request that fails in the second sync; the step has to give up on
        // either.
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("own profile") << StatefulWebService::selfProfilePath();
        QTest::newRow("groups") << StatefulWebService::groupsPath();
    }

    void aFailedFetchChangesNothing()
    {
        QFETCH(QByteArray, path);
        GroupsLibrary l;
        l.service.groups = {StatefulWebService::groupRecord("g1", "Lab", "self-1")};
        QCOMPARE(l.sync(), QStringList {"done"});
        // The server's list is now empty, so a step that applied it despite the failure would
        // remove g1 and show up in the last check.
        l.service.groups.clear();
        // The fault is set by request number. If the first sync made one request to this path, the
        // second request gets the 500 answer.
        l.service.fault(path, l.service.api.server.requestsTo(path).size() + 1,
                        ApiTestEnvironment::json(500, QVariantMap()));
        QCOMPARE(l.sync(), QStringList {"failed"});
        QCOMPARE(l.sharedNames(), QStringList {"g1:Lab"});
    }

    // Only the name goes out, and only for a group the user owns.
    void renamingAGroup()
    {
        GroupsLibrary l;
        l.service.profiles.insert("other-2", StatefulWebService::profileRecord("other-2", "Other"));
        l.service.groups = {StatefulWebService::groupRecord("g1", "Lab", "self-1"),
                            StatefulWebService::groupRecord("g2", "Reading", "other-2", "member")};
        QCOMPARE(l.sync(), QStringList {"done"});
        // Groups created from the server's list must not be sent back as changes.
        QVERIFY(l.service.groupChanges.isEmpty());

        // The group of the other owner is renamed first, so a change wrongly sent for it would
        // have its chance before or along with the one for g1.
        l.store->groupFromRemoteUuid("g2")->setName("Mine now");
        l.store->groupFromRemoteUuid("g1")->setName("Lab notes");
        QVERIFY(TestTime::waitFor([&] { return !l.service.groupChanges.isEmpty(); }, 20000));
        // The wait above ends at the first change; this one leaves time for an unwanted second.
        QTest::qWait(200);
        QCOMPARE(l.service.groupChanges.size(), 1);
        QCOMPARE(l.service.groupChanges.first().first, QStringLiteral("g1"));
        // The whole map is compared, so any field sent besides the name fails the test.
        QCOMPARE(l.service.groupChanges.first().second, (QVariantMap {{"name", "Lab notes"}}));

        // The next sync sets the other owner's name back and sends nothing.
        QCOMPARE(l.sync(), QStringList {"done"});
        QCOMPARE(l.sharedNames(), (QStringList {"g1:Lab notes", "g2:Reading"}));
        // Setting g2 from "Mine now" back to "Reading" is a rename too, but one made by the sync,
        // so the count stays at 1.
        QCOMPARE(l.service.groupChanges.size(), 1);
    }

    // A test's group becomes a group of the library with a row and a server
    // uuid of its own; its row goes with deleteGroupMetaData.
    void groupsAddedForTests()
    {
        GroupsLibrary l;
        // An empty uuid finds the library's own group.
        auto *library = qobject_cast<LibraryGroup *>(l.store->groupFromRemoteUuid(QString()));
        QSignalSpy added(l.store.data(), &DataStore::groupsAdded);
        auto *group = new SharedGroup("Test group", library, nullptr, l.store.data());
        QVERIFY(l.store->addGroupForTests(group));
        QCOMPARE(group->parent(), l.store.data());
        QCOMPARE(added.count(), 1);
        const QString uuid = group->remoteUuid();
        QVERIFY(!uuid.isEmpty());
        QCOMPARE(l.store->groupFromRemoteUuid(uuid), group);
        const int id = l.store->remoteGroupFromGroup(group).localId;
        // Ids above 0 keep the group apart from the two fixed ones, which have 0 and -1.
        QVERIFY(id > 0);
        QCOMPARE(l.rows(QStringLiteral("SELECT COUNT(*) FROM Groups WHERE id = %1").arg(id)), 1);
        QCOMPARE(l.sharedNames(), QStringList {uuid + ":Test group"});

        // A group that is not a shared one is refused, and no signal is sent for it.
        SimpleGroup plain("Plain", nullptr);
        QVERIFY(!l.store->addGroupForTests(&plain));
        QCOMPARE(added.count(), 1);

        l.open();
        QCOMPARE(l.sharedNames(), QStringList {uuid + ":Test group"});
        // The group object belonged to the store that open() destroyed, so from here on only the
        // uuid and the id saved earlier are used.
        l.store->deleteGroupMetaData(id);
        QCOMPARE(l.rows(QStringLiteral("SELECT COUNT(*) FROM Groups WHERE id = %1").arg(id)), 0);
    }

    // Emptying the external library group takes its documents and the
    // Zotero web library bookkeeping; the group, its row and the other
    // groups' documents stay.
    void resettingTheExternalGroup()
    {
        GroupsLibrary l;
        Group *external = l.store->groupFromRemoteUuid(RemoteDataStore::ExternalGroupUuid);
        QVERIFY(external);
        const Document::Pointer imported = Document::create();
        imported->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Imported"));
        external->addDocuments({imported});
        const Document::Pointer own = Document::create();
        own->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Own"));
        l.store->groupFromRemoteUuid(QString())->addDocuments({own});
        // The id is needed for the bookkeeping row below, and being non-zero it shows that the
        // store knows the document before the reset.
        const int importedId = l.store->localIdFromDocument(imported);
        QVERIFY(importedId != 0);
        SqliteUtils::queryResultOneData(
                LibraryFile::database(l.store.data()),
                QStringLiteral("INSERT INTO ZoteroDocumentsApi (documentId, zoteroKey, "
                               "zoteroVersion) VALUES (%1, 'K1', 3)")
                        .arg(importedId));
        // Makes sure the row went in; otherwise the count of 0 after the reset would prove
        // nothing.
        QCOMPARE(l.rows("SELECT COUNT(*) FROM ZoteroDocumentsApi"), 1);

        l.store->resetExternalGroup();
        // The pointer was taken before the reset and is still used here: the group is emptied, not
        // replaced.
        QVERIFY(external->documents().isEmpty());
        QCOMPARE(l.store->localIdFromDocument(imported), 0);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemoteDocuments WHERE groupId = -1"), 0);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM ZoteroDocumentsApi"), 0);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM Groups WHERE id = -1"), 1);
        QVERIFY(l.store->localIdFromDocument(own) != 0);
        // Nothing to tell the server.
        QVERIFY(l.store->removedDocumentUuids().isEmpty());
    }
};

// The moc file is included after the class because Q_OBJECT is used in a source file, not in a
// header.
CORVANTA_TEST_CLASS(GroupsSyncTest)
#include "tst_GroupsSync.moc"
