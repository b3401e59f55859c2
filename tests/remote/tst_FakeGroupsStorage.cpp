/*
 * Drives a FakeGroupsStorage directly and checks which server uuids it gives out, which signals it
 * emits and what it keeps. The tests build RemoteGroup records with GroupRecords, hand them to the
 * storage, then compare the stored group, reached through serverGroup, with the copies that
 * signals and fetches deliver. Each test makes its own storage, so nothing carries over from one
 * to the next. Spies and handlers have to be connected before the call under test, because the
 * signals are emitted during the call and read right after it.
 */
#include "common/TestRegistry.h"

#include "data/Folder.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "libCorvanta/Uuid.h"
#include "remote/FakeGroupsStorage.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Records of the groups a client would send; the groups live with the test.
class GroupRecords
{
public:
    // Leaves remoteUuid at the record's default, so the storage picks the key unless a test fills
    // the field in, as is done for "kept-uuid".
    RemoteGroup personal(const QString &localUuid,
                         SyncedFilter::SyncPolicy policy = SyncedFilter::SyncAllFiles)
    {
        // The record holds a plain pointer and m_owner is the group's parent, so a record must not
        // be used after its GroupRecords is gone.
        auto *group = new SimpleGroup(&m_owner);
        group->setUuid(localUuid);
        group->setSyncPolicy(policy);
        RemoteGroup record;
        record.group = group;
        record.type = RemoteEnums::PersonalGroupType;
        return record;
    }

    // Without serverUuid the record carries UnsetGroupUuid and counts as new to the server. With
    // one, such as "server-1", it names a group that the storage may already hold.
    RemoteGroup shared(const QString &name, const QString &localUuid,
                       const QString &serverUuid = RemoteGroup::UnsetGroupUuid,
                       SyncedFilter::SyncPolicy policy = SyncedFilter::SyncAllFiles)
    {
        auto *group = new SharedGroup(name, nullptr, &m_owner, nullptr);
        group->setUuid(localUuid);
        group->setSyncPolicy(policy);
        RemoteGroup record;
        record.group = group;
        record.type = RemoteEnums::SharedGroupType;
        record.remoteUuid = serverUuid;
        return record;
    }

private:
    QObject m_owner;
};

// Tells an assigned server uuid from the braced local ones used in these tests. The brace check
// stands on its own, so a braced uuid is refused even where fromString can parse it.
bool isServerUuid(const QString &text)
{
    bool ok = false;
    Corvanta::Uuid::fromString(text, &ok);
    return ok && !text.startsWith(QLatin1Char('{'));
}

} // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data fills the table of
// rows for the slot of the same name, which then runs once per row.
class FakeGroupsStorageTest : public QObject
{
    Q_OBJECT

private slots:
    // With false as the second argument the storage files both personal groups under one key, so
    // the later one takes the place of the earlier. With true the record's own remoteUuid is the
    // key.
    void personalGroupsShareTheEmptyUuid()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        QCOMPARE(storage.addGroup(records.personal("{p-1}"), false), QString(""));
        QCOMPARE(storage.groupCount(), 1);
        QCOMPARE(storage.serverGroup(QString(""))->uuid(), QStringLiteral("{p-1}"));

        // A second personal group replaces the first.
        QCOMPARE(storage.saveNewGroup(records.personal("{p-2}"), false), QString(""));
        QCOMPARE(storage.groupCount(), 1);
        QCOMPARE(storage.serverGroup(QString(""))->uuid(), QStringLiteral("{p-2}"));

        // Unless its uuid is kept.
        RemoteGroup kept = records.personal("{p-3}");
        // This key differs from the one used so far, so the group is added instead of replacing
        // another and the count goes from 1 to 2.
        kept.remoteUuid = QStringLiteral("kept-uuid");
        QCOMPARE(storage.addGroup(kept, true), QStringLiteral("kept-uuid"));
        QCOMPARE(storage.groupCount(), 2);
    }

    // Both records are stored, but the created signal carries just the shared one: two groups go
    // in, groupCount is 2 and one record is reported.
    void createReportsSharedGroupsOnly()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        RemoteGroup shared = records.shared("Lab", "{s-1}");
        auto *sharedGroup = static_cast<SharedGroup *>(shared.group);
        // Each of these four settings is read back from the reported copy below, which shows that
        // the storage carries the shared attributes over.
        sharedGroup->setIsOwner(false);
        sharedGroup->setFrozen(true);
        sharedGroup->setSpaceWarning(true);
        sharedGroup->setPermissions(Group::ReadOnly);
        QSignalSpy invoked(&storage, &FakeGroupsStorage::callInvoked);
        QSignalSpy created(&storage, &FakeGroupsStorage::created);

        storage.create({records.personal("{p-1}"), shared});
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(created.count(), 1);
        QCOMPARE(storage.groupCount(), 2);
        // A spy keeps each emission as a list of QVariants, so the first first() picks the
        // emission and the second its first argument.
        const auto reported = created.first().first().value<QList<RemoteGroup>>();
        QCOMPARE(reported.size(), 1);
        const RemoteGroup group = reported.first();
        QCOMPARE(group.type, RemoteEnums::SharedGroupType);
        QVERIFY2(isServerUuid(group.remoteUuid), qPrintable(group.remoteUuid));
        // The stored group keeps its local uuid, so "{s-1}" leads to the server uuid that create
        // assigned.
        QCOMPARE(storage.serverGroupFromUuid("{s-1}"), group.remoteUuid);

        auto *copy = qobject_cast<SharedGroup *>(group.group);
        // QVERIFY leaves the test function when it fails, so the lines below cannot dereference a
        // null copy.
        QVERIFY(copy);
        QVERIFY(copy != sharedGroup);
        QCOMPARE(copy->name(), QStringLiteral("Lab"));
        QCOMPARE(copy->uuid(), QStringLiteral("{s-1}"));
        QVERIFY(!copy->isOwner());
        QVERIFY(copy->isFrozen());
        QVERIFY(copy->hasSpaceWarning());
        QCOMPARE(copy->permissions(), Group::ReadOnly);
        QCOMPARE(copy->ownerWebProfile(), sharedGroup->ownerWebProfile());

        // Created again, each shared group gets a uuid of its own.
        FakeGroupsStorage other;
        QSignalSpy createdAgain(&other, &FakeGroupsStorage::created);
        // Both storages receive the same group with the same name and local uuid, so a different
        // result shows that the server uuid is not computed from these.
        other.create({shared});
        QVERIFY(createdAgain.first().first().value<QList<RemoteGroup>>().first().remoteUuid
                != group.remoteUuid);
    }

    // With the updated signal switched off, update still emits callInvoked and updateRequested
    // with both records, but changes nothing: the known group keeps its policy and "New" is not
    // added.
    void updateSwitchedOff()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        // Stored with an unset policy because that is the one an applied update would replace. A
        // policy already set would stay the same either way and prove nothing.
        storage.addGroup(records.shared("Lab", "{s-1}", "server-1", SyncedFilter::SyncPolicyNotSet),
                         true);
        storage.setEmitUpdatedSignal(false);
        QSignalSpy invoked(&storage, &FakeGroupsStorage::callInvoked);
        QSignalSpy requested(&storage, &FakeGroupsStorage::updateRequested);
        QSignalSpy aboutToFinish(&storage, &FakeGroupsStorage::aboutToFinishUpdate);
        QSignalSpy updated(&storage, &FakeGroupsStorage::updated);

        // One record names the stored group and one has no server uuid, so both a change and an
        // addition would show in the checks below.
        storage.update({records.shared("Lab", "{s-1}", "server-1", SyncedFilter::SyncNoFiles),
                        records.shared("New", "{s-2}")});
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().value<QList<RemoteGroup>>().size(), 2);
        QCOMPARE(aboutToFinish.count(), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(storage.groupCount(), 1);
        QCOMPARE(storage.serverGroup("server-1")->syncPolicy(), SyncedFilter::SyncPolicyNotSet);
    }

    // Only an unset policy takes the one of the next update.
    void updateSetsAnUnsetPolicy_data()
    {
        // The update sends SyncFilesInSelectedCollections in each row. Where expected equals
        // stored, the row shows that a policy already set wins over the one sent.
        QTest::addColumn<SyncedFilter::SyncPolicy>("stored");
        QTest::addColumn<SyncedFilter::SyncPolicy>("expected");
        QTest::newRow("not set") << SyncedFilter::SyncPolicyNotSet
                                 << SyncedFilter::SyncFilesInSelectedCollections;
        QTest::newRow("no files") << SyncedFilter::SyncNoFiles << SyncedFilter::SyncNoFiles;
        QTest::newRow("all files") << SyncedFilter::SyncAllFiles << SyncedFilter::SyncAllFiles;
    }

    // The policy is checked twice, in the record that the updated signal carries and in the stored
    // group, so the two cannot drift apart unnoticed.
    void updateSetsAnUnsetPolicy()
    {
        QFETCH(SyncedFilter::SyncPolicy, stored);
        QFETCH(SyncedFilter::SyncPolicy, expected);
        FakeGroupsStorage storage;
        GroupRecords records;
        storage.addGroup(records.shared("Lab", "{s-1}", "server-1", stored), true);
        // Both handlers append here, which proves the order between the two signals. A separate
        // spy for each would give counts but not the order.
        QStringList order;
        // The handlers capture order and expected by reference. This holds because update emits
        // during the call, while both variables are still alive.
        connect(&storage, &FakeGroupsStorage::aboutToFinishUpdate, &storage,
                [&] { order.append("aboutToFinishUpdate"); });
        connect(&storage, &FakeGroupsStorage::updated, &storage,
                [&](const QList<RemoteGroup> &groups) {
                    order.append("updated");
                    // A failing QCOMPARE returns from the lambda alone. The failure is recorded,
                    // but the test function carries on with the checks after update.
                    QCOMPARE(groups.size(), 1);
                    QCOMPARE(groups.first().remoteUuid, QStringLiteral("server-1"));
                    QCOMPARE(groups.first().group->syncPolicy(), expected);
                });

        RemoteGroup update = records.shared("Lab", "{s-1}", "server-1",
                                            SyncedFilter::SyncFilesInSelectedCollections);
        // Tells an ignored update from one that kept the policy on purpose: in the "no files" row
        // the policy stays SyncNoFiles while the owner flag still turns false.
        static_cast<SharedGroup *>(update.group)->setIsOwner(false);
        storage.update({update});
        QCOMPARE(order, (QStringList {"aboutToFinishUpdate", "updated"}));
        QCOMPARE(storage.groupCount(), 1);
        auto *storedGroup = qobject_cast<SharedGroup *>(storage.serverGroup("server-1"));
        QCOMPARE(storedGroup->syncPolicy(), expected);
        // The shared attributes follow every update.
        QVERIFY(!storedGroup->isOwner());
    }

    // The three lookups differ in what they match and in what a miss returns. serverGroupUuid
    // wants the stored object itself and serverGroupFromUuid a local uuid; both answer
    // "UNSET_GROUP" on a miss. remoteSharedGroupUuid also accepts a copy, and answers QString() on
    // a miss.
    void lookups()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        storage.addGroup(records.shared("Lab", "{s-1}", "server-1"), true);
        Group *stored = storage.serverGroup("server-1");
        QVERIFY(stored);
        QVERIFY(!storage.serverGroup("server-2"));
        // No group is stored under the default argument, so the result is null.
        QVERIFY(!storage.serverGroup());
        QCOMPARE(storage.serverGroupUuid(stored), QStringLiteral("server-1"));
        QCOMPARE(storage.serverGroupFromUuid("{s-1}"), QStringLiteral("server-1"));
        QCOMPARE(storage.serverGroupFromUuid("{other}"), QStringLiteral("UNSET_GROUP"));

        // A copy is another object, even with the same uuid and path.
        const RemoteGroup copy = storage.fetchRemoteGroup("server-1");
        QCOMPARE(storage.serverGroupUuid(copy.group), QStringLiteral("UNSET_GROUP"));
        QCOMPARE(storage.remoteSharedGroupUuid(copy.group), QStringLiteral("server-1"));
        // Has the local uuid of the stored group but another name: "{s-1}" alone is not enough for
        // a match.
        const RemoteGroup elsewhere = records.shared("Elsewhere", "{s-1}");
        QCOMPARE(storage.remoteSharedGroupUuid(elsewhere.group), QString());
        QCOMPARE(storage.remoteSharedGroupUuid(nullptr), QString());
    }

    // Two calls of get give two separate objects, neither of them the stored group, so a receiver
    // may change its copy without disturbing the server or another receiver.
    void copiesAreFresh()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        storage.addGroup(records.shared("Lab", "{s-1}", "server-1"), true);
        Group *stored = storage.serverGroup("server-1");
        // Added to the stored group itself and not to a copy, so the folders are on the server
        // before the first get.
        auto *top = new Folder(QStringLiteral("Top"), stored, stored, nullptr, false);
        top->setDescription(QStringLiteral("papers"));
        top->setSyncPolicy(SyncedFilter::SyncNoFiles);
        stored->addFolder(top);
        stored->addFolder(new Folder(QStringLiteral("Below"), top, stored, nullptr, false));
        // Both folders went in through addFolder, yet one counts as top-level, since Below was
        // made with top as its parent. The checks on the copied folders rely on this.
        QCOMPARE(stored->topLevelFolders().size(), 1);

        QSignalSpy invoked(&storage, &FakeGroupsStorage::callInvoked);
        QSignalSpy got(&storage, &FakeGroupsStorage::got);
        storage.get();
        storage.get();
        QCOMPARE(invoked.count(), 2);
        QCOMPARE(got.count(), 2);
        const RemoteGroup first = got.at(0).first().value<QList<RemoteGroup>>().first();
        const RemoteGroup second = got.at(1).first().value<QList<RemoteGroup>>().first();
        QVERIFY(first.group && second.group);
        QVERIFY(first.group != second.group);
        QVERIFY(first.group != stored && second.group != stored);
        QCOMPARE(first.remoteUuid, QStringLiteral("server-1"));
        QCOMPARE(first.status, RemoteEnums::ObjectUnchanged);
        // The storage is the parent of the copies it hands out, so they are deleted with it at the
        // latest and the receiver need not delete them.
        QCOMPARE(first.group->parent(), &storage);

        // Top-level folders are copied, the folders below them are not.
        const QList<Folder *> folders = first.group->topLevelFolders();
        QCOMPARE(folders.size(), 1);
        QVERIFY(folders.first() != top);
        QCOMPARE(folders.first()->name(), QStringLiteral("Top"));
        QCOMPARE(folders.first()->description(), QStringLiteral("papers"));
        QCOMPARE(folders.first()->syncPolicy(), SyncedFilter::SyncNoFiles);
        QVERIFY(folders.first()->childFolders().isEmpty());

        // Changing a copy leaves the server's group alone.
        first.group->setName(QStringLiteral("Renamed"));
        first.group->setFrozen(true);
        QCOMPARE(stored->name(), QStringLiteral("Lab"));
        QVERIFY(!stored->isFrozen());
        // A fetch made after the change still says "Lab", so it is built from the stored group and
        // not from a copy handed out earlier.
        QCOMPARE(storage.remoteGroups().first().group->name(), QStringLiteral("Lab"));
    }

    // unlink drops the entry but leaves the object alive, so a pointer obtained from serverGroup
    // stays usable. The count falls from 3 to 2 with unlink, to 1 with removeGroup and to 0 at the
    // end.
    void removalKeepsTheObjects()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        storage.addGroup(records.shared("A", "{a}", "server-a"), true);
        storage.addGroup(records.shared("B", "{b}", "server-b"), true);
        storage.addGroup(records.shared("C", "{c}", "server-c"), true);
        // A QPointer turns null when its object is deleted, so the check after unlink can detect a
        // deletion without touching freed memory.
        const QPointer<Group> a = storage.serverGroup("server-a");

        QSignalSpy invoked(&storage, &FakeGroupsStorage::callInvoked);
        QSignalSpy unlinked(&storage, &FakeGroupsStorage::unlinked);
        // The first record holds a copy, so unlink has to find the entry by its uuid and not by
        // the pointer. The second names a group that was never stored, yet the signal reports
        // both.
        const QList<RemoteGroup> unlink {storage.fetchRemoteGroup("server-a"),
                                         records.shared("Unknown", "{u}", "server-u")};
        storage.unlink(unlink);
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(unlinked.count(), 1);
        QCOMPARE(unlinked.first().first().value<QList<RemoteGroup>>().size(), 2);
        QCOMPARE(storage.groupCount(), 2);
        QVERIFY(a);
        QCOMPARE(a->parent(), &storage);

        // The return value is the number of entries removed, so a uuid that is already gone gives
        // 0 and is no error.
        QCOMPARE(storage.removeGroup("server-b"), 1);
        QCOMPARE(storage.removeGroup("server-b"), 0);
        storage.setFrozenAllGroups(true);
        QVERIFY(storage.serverGroup("server-c")->isFrozen());
        storage.removeAllGroups();
        QCOMPARE(storage.groupCount(), 0);
        QVERIFY(storage.remoteGroups().isEmpty());
    }

    // A clone keeps the server uuid, the local uuid and the folder records, but gets a group
    // object of its own.
    void cloneOfARecord()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        RemoteGroup record = records.shared("Lab", "{s-1}", "server-1");
        // These two differ from what the clone must hold, so the checks show a reset: localId goes
        // from 7 to 0 and status from ObjectCreated to ObjectModified.
        record.localId = 7;
        record.status = RemoteEnums::ObjectCreated;
        RemoteFolder folder;
        record.folders = {folder, folder};
        const QList<RemoteGroup> clones = storage.cloneGroups({record, records.personal("{p}")});
        QCOMPARE(clones.size(), 2);
        const RemoteGroup clone = clones.first();
        QCOMPARE(clone.remoteUuid, QStringLiteral("server-1"));
        QCOMPARE(clone.localId, 0);
        QCOMPARE(clone.status, RemoteEnums::ObjectModified);
        QCOMPARE(clone.folders.size(), 2);
        QVERIFY(qobject_cast<SharedGroup *>(clone.group));
        QVERIFY(clone.group != record.group);
        QCOMPARE(clone.group->uuid(), QStringLiteral("{s-1}"));
        QCOMPARE(clones.last().type, RemoteEnums::PersonalGroupType);
        QVERIFY(!qobject_cast<SharedGroup *>(clones.last().group));
        // qobject_cast also returns null for a null pointer, so the check above would pass without
        // any group. This one rules that out.
        QVERIFY(clones.last().group);
    }

    // Records the storage's rules do not cover are stored or passed over
    // without ever reaching a missing group.
    void uncoveredRecords()
    {
        FakeGroupsStorage storage;
        GroupRecords records;

        // A personal group saved again: its record does not name "".
        const QList<RemoteGroup> first
                = storage.saveGroups({records.personal("{p}", SyncedFilter::SyncPolicyNotSet)});
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().remoteUuid, QString(""));
        const QList<RemoteGroup> again
                = storage.saveGroups({records.personal("{p}", SyncedFilter::SyncNoFiles)});
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().remoteUuid, QString(""));
        QVERIFY(again.first().group);
        QCOMPARE(storage.groupCount(), 1);
        // The second save filled in the policy that the first had left unset, on the same entry:
        // the count is still 1.
        QCOMPARE(storage.serverGroup(QString(""))->syncPolicy(), SyncedFilter::SyncNoFiles);

        // An update naming a server uuid that is not stored changes nothing.
        storage.saveUpdatedGroup(records.shared("X", "{x}", "server-x"));
        QCOMPARE(storage.groupCount(), 1);

        // Fetching an unknown uuid returns a record with the uuid that was asked for and a null
        // group, so callers have to check group before using it.
        const RemoteGroup missing = storage.fetchRemoteGroup("server-x");
        QCOMPARE(missing.remoteUuid, QStringLiteral("server-x"));
        QVERIFY(!missing.group);

        // A record without a group is not stored.
        RemoteGroup empty;
        // The two calls report a refused record differently: saveNewGroup returns "UNSET_GROUP",
        // while saveGroups leaves the record out of its result.
        QCOMPARE(storage.saveNewGroup(empty, false), QStringLiteral("UNSET_GROUP"));
        QVERIFY(storage.saveGroups({empty}).isEmpty());
        QCOMPARE(storage.groupCount(), 1);

        // An external group is kept like a personal one.
        RemoteGroup external = records.personal("{e}");
        external.type = RemoteEnums::ExternalGroupType;
        // The lookup uses the returned uuid, so the check does not depend on which key the storage
        // picks for an external group.
        const QString externalUuid = storage.saveNewGroup(external, false);
        QVERIFY(storage.serverGroup(externalUuid));
        QCOMPARE(storage.fetchRemoteGroup(externalUuid).type, RemoteEnums::PersonalGroupType);

        // A shared record whose group is not a shared one.
        RemoteGroup plain = records.personal("{plain}");
        plain.type = RemoteEnums::SharedGroupType;
        const QString plainUuid = storage.saveNewGroup(plain, false);
        QVERIFY(isServerUuid(plainUuid));
        // The record's type decides the class of the stored object: a SimpleGroup sent as a shared
        // group is stored as a SharedGroup that keeps the local uuid "{plain}".
        QVERIFY(qobject_cast<SharedGroup *>(storage.serverGroup(plainUuid)));
        QCOMPARE(storage.serverGroup(plainUuid)->uuid(), QStringLiteral("{plain}"));
    }

    // The defaults are read before anything is set. failWithError has no value until an error is
    // given, and even a default-constructed ApiError counts as one.
    void harnessSettings()
    {
        FakeGroupsStorage storage;
        QCOMPARE(storage.libraryGroupSyncPolicy(), SyncedFilter::SyncAllFiles);
        QCOMPARE(storage.myPublicationsSyncPolicy(), SyncedFilter::SyncAllFiles);
        QVERIFY(!storage.failWithError().hasValue());
        storage.setLibraryGroupSyncPolicy(SyncedFilter::SyncNoFiles);
        storage.setMyPublicationsSyncPolicy(SyncedFilter::SyncFilesInSelectedCollections);
        storage.setFailWithError(ApiError());
        QCOMPARE(storage.libraryGroupSyncPolicy(), SyncedFilter::SyncNoFiles);
        QCOMPARE(storage.myPublicationsSyncPolicy(), SyncedFilter::SyncFilesInSelectedCollections);
        QVERIFY(storage.failWithError().hasValue());
    }

    // One updated signal carries all stored groups, the personal one included. callInvoked stays
    // silent, so a test that counts client calls is not thrown off by it.
    void emitUpdatedAll()
    {
        FakeGroupsStorage storage;
        GroupRecords records;
        storage.addGroup(records.shared("A", "{a}", "server-a"), true);
        storage.addGroup(records.personal("{p}"), false);
        QSignalSpy invoked(&storage, &FakeGroupsStorage::callInvoked);
        QSignalSpy updated(&storage, &FakeGroupsStorage::updated);
        storage.emitUpdatedAll();
        QCOMPARE(invoked.count(), 0);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().value<QList<RemoteGroup>>().size(), 2);
    }
};

// The .moc include that follows brings in the meta-object code. It is needed here because the
// Q_OBJECT class is declared in a .cpp file.
CORVANTA_TEST_CLASS(FakeGroupsStorageTest)

#include "tst_FakeGroupsStorage.moc"
