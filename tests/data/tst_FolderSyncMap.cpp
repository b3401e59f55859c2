/*
 * Takes folders through the states of synchronisation (created, committed, modified, removed) and
 * compares the map's answers with the stored rows. A mark call records a local change and the
 * matching committed call settles it, so the order of calls within a test matters. Restart tests
 * build another FolderSyncMap on the same mapper and call loadAll before asking it anything, which
 * shows that the answers come from the database and not from memory.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/FolderSyncMap.h"
#include "data/GroupFolderMapper.h"

#include <QtTest>

// The map over a real library file: what it keeps in memory and what the
// RemoteFolders rows say, also for a second map loaded from the same file
// (the next start of the program).
class FolderSyncMapTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order: the mapper takes the library's database and the map
    // takes the mapper's address. Moving a field would hand an unbuilt object to the next one;
    // destruction runs in reverse, so the map goes first.
    struct Fixture
    {
        Fixture()
            : mapper(library.db, nullptr)
            , map(&mapper)
        { }

        // Reads the row with plain SQL, past the map, so a status held only in memory would not
        // pass. The column holds the status name as text.
        QString rowStatus(int folderId) const
        {
            return library
                    .one(QStringLiteral("SELECT status FROM RemoteFolders WHERE folderId = %1")
                                 .arg(folderId))
                    .toString();
        }
        int rows() const { return library.count(QStringLiteral("RemoteFolders")); }

        LibraryTestDatabase library;
        GroupFolderMapper mapper;
        FolderSyncMap map;
    };

private slots:
    void unknownFolderReadsAsDefault()
    {
        Fixture f;
        QCOMPARE(f.map.serverUuid(9), QString());
        QCOMPARE(f.map.status(9), RemoteEnums::ObjectUnchanged);
        // An unknown folder has group -1, not 0, because 0 is used as a group id by other tests
        // here; for folder ids, 0 is the answer for "none".
        QCOMPARE(f.map.groupIdFromFolder(9), -1);
        QCOMPARE(f.map.clientVersion(9), quint64(0));
        QVERIFY(!f.map.isSynced(9));
        QCOMPARE(f.map.localId(QStringLiteral("nope")), 0);
        RemoteFolder folder;
        folder.localGroupId = 5;
        folder.parentRemoteUuid = QStringLiteral("kept");
        // Filling from an unknown folder still overwrites the group, 5 becoming -1, but leaves the
        // parent uuid as the caller set it.
        f.map.fillRemoteFolder(9, &folder);
        QCOMPARE(folder.localGroupId, -1);
        QCOMPARE(folder.parentRemoteUuid, QStringLiteral("kept"));
    }

    void lifeOfAFolder()
    {
        Fixture f;
        f.map.markAsCreated(1, 0, false);
        QVERIFY(f.map.isCreated(1));
        QVERIFY(!f.map.isSynced(1));
        QCOMPARE(f.rowStatus(1), QStringLiteral("ObjectCreated"));

        // Created folders are not marked modified, and keep their state
        // when a modification is committed.
        f.map.markAsModified(1);
        QVERIFY(f.map.isCreated(1));
        // The version moves to 55 although the status does not change: only createCommitted ends
        // the created state.
        f.map.modifyCommitted(1, 55);
        QVERIFY(f.map.isCreated(1));
        QCOMPARE(f.map.clientVersion(1), quint64(55));

        f.map.createCommitted(1, QStringLiteral("u1"), 100);
        QVERIFY(f.map.isSynced(1));
        QCOMPARE(f.map.localId(QStringLiteral("u1")), 1);
        QCOMPARE(f.rowStatus(1), QStringLiteral("ObjectUnchanged"));

        f.map.markAsModified(1);
        QVERIFY(f.map.isModified(1));
        QCOMPARE(f.rowStatus(1), QStringLiteral("ObjectModified"));
        // Marking twice is harmless; one modifyCommitted afterwards is enough to return to
        // unchanged.
        f.map.markAsModified(1);
        QVERIFY(f.map.isModified(1));
        f.map.modifyCommitted(1, 200);
        QCOMPARE(f.map.status(1), RemoteEnums::ObjectUnchanged);
        QCOMPARE(f.map.clientVersion(1), quint64(200));
        // The query needs no WHERE because folder 1 is the only row.
        QCOMPARE(f.library.one(QStringLiteral("SELECT version FROM RemoteFolders")).toULongLong(),
                 quint64(200));

        // Gone on the server: created anew, the old uuid still finds it.
        f.map.updateSyncAsCreated(1, 0);
        QVERIFY(f.map.isCreated(1));
        // The two lookups stop mirroring each other here: folder to uuid is cleared, uuid to
        // folder is kept.
        QCOMPARE(f.map.serverUuid(1), QString());
        QCOMPARE(f.map.localId(QStringLiteral("u1")), 1);
    }

    void deletingAFolderNeverSentLeavesNoTrace()
    {
        Fixture f;
        f.map.markAsCreated(1, 3, false);
        // With neither a uuid nor a sent token there is nothing to tell the server, so the row is
        // deleted outright instead of being kept as removed.
        f.map.markAsRemoved(1, false);
        QCOMPARE(f.rows(), 0);
        QVERIFY(f.map.removedFolders(3).isEmpty());
        QCOMPARE(f.map.groupIdFromFolder(1), -1);
    }

    void deletionIsSentAfterARestart()
    {
        Fixture f;
        f.map.markAsCreated(1, 3, false);
        f.map.createCommitted(1, QStringLiteral("u1"), 10);
        f.map.markAsCreated(2, 3, false);
        f.map.createCommitted(2, QStringLiteral("u2"), 10);
        // Folder 1 has a uuid, so its row stays as the reminder that a deletion is still owed.
        f.map.markAsRemoved(1, false);
        QCOMPARE(f.rowStatus(1), QStringLiteral("ObjectRemoved"));
        QVERIFY(f.map.isRemoved(QStringLiteral("u1")));
        QVERIFY(!f.map.exists(QStringLiteral("u1")));
        QCOMPARE(f.map.removedFolders(3), QStringList {QStringLiteral("u1")});

        FolderSyncMap restarted(&f.mapper);
        // Both rows are loaded, the removed folder 1 as well as the live folder 2.
        QCOMPARE(restarted.loadAll().size(), 2);
        QVERIFY(restarted.isRemoved(QStringLiteral("u1")));
        QCOMPARE(restarted.removedFolders(3), QStringList {QStringLiteral("u1")});
        QCOMPARE(restarted.localId(QStringLiteral("u2")), 2);
        QCOMPARE(restarted.clientVersion(2), quint64(10));
        QVERIFY(!restarted.isSynced(1));

        // Once the deletion is confirmed the reminder row goes, leaving only folder 2.
        restarted.removeCommitted(QStringLiteral("u1"));
        QVERIFY(!restarted.isRemoved(QStringLiteral("u1")));
        QCOMPARE(f.rows(), 1);
    }

    // A creation sent without an answer is found again by the token it went
    // out with, also after a restart and after the folder was deleted; a
    // refused one is not looked for.
    void unansweredCreations()
    {
        Fixture f;
        const quint64 sent = FolderSyncMap::newCreationToken();
        // Zero stands for "no token", so a generated one must differ from it. The upper bound also
        // keeps the value positive in a signed 64-bit integer.
        QVERIFY(sent != 0);
        QVERIFY(sent < (quint64(1) << 62));
        QVERIFY(sent != FolderSyncMap::newCreationToken());
        f.map.markAsCreated(1, 3, false);
        QVERIFY(f.map.isUnsentCreation(1));
        QCOMPARE(f.map.sentCreationToken(1), quint64(0));
        f.map.creationSent(1, sent);
        QVERIFY(!f.map.isUnsentCreation(1));
        QCOMPARE(f.map.sentCreationToken(1), sent);
        f.map.markAsCreated(2, 3, false);
        f.map.creationSent(2, 7);
        // A second call with 0 withdraws token 7, which is why looking for 7 below finds no
        // folder.
        f.map.creationSent(2, 0);
        QCOMPARE(f.map.unconfirmedCreation(3, sent), 1);
        // The token alone is not enough: the group has to match too.
        QCOMPARE(f.map.unconfirmedCreation(4, sent), 0);
        QCOMPARE(f.map.unconfirmedCreation(3, 7), 0);

        // Deleted: it waits for the server's listing, across a restart.
        f.map.markAsRemoved(1, false);
        f.map.markAsRemoved(2, false);
        // Folder 2 lost its token and disappears like a folder never sent; folder 1 may exist on
        // the server, so its row remains.
        QCOMPARE(f.rows(), 1);
        QCOMPARE(f.rowStatus(1), QStringLiteral("ObjectRemoved"));
        FolderSyncMap restarted(&f.mapper);
        restarted.loadAll();
        // It has no uuid yet, so it cannot be listed for deletion, and the search for live
        // creations passes over it as well.
        QVERIFY(restarted.removedFolders(3).isEmpty());
        QCOMPARE(restarted.unconfirmedCreation(3, sent), 0);
        QVERIFY(!restarted.takeRemovedUnconfirmedCreation(4, sent, QStringLiteral("s1")));
        // A match gives the deleted folder its uuid s1 and turns it into an ordinary pending
        // deletion. The token is used up by this, so the same call with s2 fails.
        QVERIFY(restarted.takeRemovedUnconfirmedCreation(3, sent, QStringLiteral("s1")));
        QCOMPARE(restarted.removedFolders(3), QStringList {QStringLiteral("s1")});
        QVERIFY(!restarted.takeRemovedUnconfirmedCreation(3, sent, QStringLiteral("s2")));
        FolderSyncMap again(&f.mapper);
        again.loadAll();
        QCOMPARE(again.removedFolders(3), QStringList {QStringLiteral("s1")});

        // Not in a whole listing: it never reached the server.
        again.markAsCreated(5, 3, false);
        again.creationSent(5, sent);
        again.markAsRemoved(5, false);
        // One row is folder 1, now known as s1, and the other is folder 5, still waiting under the
        // token.
        QCOMPARE(f.rows(), 2);
        again.forgetRemovedUnconfirmedCreations(3);
        QVERIFY(!again.takeRemovedUnconfirmedCreation(3, sent, QStringLiteral("s3")));
        // Only the entry without a uuid is forgotten; the pending deletion of s1 survives.
        QCOMPARE(f.rows(), 1);
        QCOMPARE(again.removedFolders(3), QStringList {QStringLiteral("s1")});
    }

    void forgottenDeletionIsNotSent()
    {
        Fixture f;
        f.map.markAsCreated(1, -1, true);
        // With the last argument true a new folder starts as unchanged, so no creation is pending
        // for it.
        QCOMPARE(f.map.status(1), RemoteEnums::ObjectUnchanged);
        f.map.createCommitted(1, QStringLiteral("ext"), 1);
        f.map.markAsRemoved(1, true);
        QCOMPARE(f.rowStatus(1), QStringLiteral("ObjectRemoved"));
        // The row says removed, yet the map still knows the uuid and does not report it as
        // removed, so no deletion is queued.
        QVERIFY(f.map.exists(QStringLiteral("ext")));
        QVERIFY(!f.map.isRemoved(QStringLiteral("ext")));
        QVERIFY(f.map.removedFolders(-1).isEmpty());
    }

    void removingAGroup()
    {
        Fixture f;
        f.map.markAsCreated(1, 3, false);
        f.map.createCommitted(1, QStringLiteral("u1"), 1);
        f.map.markAsCreated(2, 3, false);
        f.map.createCommitted(2, QStringLiteral("u2"), 1);
        f.map.markAsCreated(4, 0, false);
        f.map.markAsRemoved(2, false);
        // Both the synced folder 1 and the pending deletion of folder 2 go with group 3; folder 4
        // belongs to group 0 and keeps its row and state.
        f.map.groupRemoved(3);
        QVERIFY(!f.map.exists(QStringLiteral("u1")));
        QVERIFY(f.map.removedFolders(3).isEmpty());
        QCOMPARE(f.map.groupIdFromFolder(1), -1);
        QCOMPARE(f.rows(), 1);
        QVERIFY(f.map.isCreated(4));

        // A group without folders is accepted and changes nothing.
        f.map.groupRemoved(7);
        QCOMPARE(f.rows(), 1);
    }

    // A folder created here has no uuid yet: the empty uuid of a top-level
    // folder's parent must not name it after a restart.
    void createdFolderIsNotFoundByTheEmptyUuid()
    {
        Fixture f;
        f.map.markAsCreated(1, 0, false);
        FolderSyncMap restarted(&f.mapper);
        restarted.loadAll();
        QVERIFY(restarted.isCreated(1));
        // The loaded folder must stay out of the uuid lookup, so the answer is 0, the same as for
        // an unknown uuid.
        QCOMPARE(restarted.localId(QString()), 0);
        QVERIFY(!restarted.exists(QString()));
    }
};

CORVANTA_TEST_CLASS(FolderSyncMapTest)
#include "tst_FolderSyncMap.moc"
