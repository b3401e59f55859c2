/*
 * Tests GroupFolderMapper, which moves folders, groups and their sync data between objects and SQL
 * tables, against a new test database in each case. Some cases save objects, look at the raw
 * columns through SQL and read them back; others insert rows by hand to reach states such as odd
 * key texts or a given row order. The mapper works on the database of the LibraryTestDatabase, so
 * that object is declared first and outlives it. One case also sets the data store of the shared
 * IDatabaseService instance and has to put it back to null before it checks anything.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/ExternalLibraryGroup.h"
#include "data/FakeDataStore.h"
#include "data/Folder.h"
#include "data/GroupFolderMapper.h"
#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"
#include "data/ZoteroApiMapper.h"
#include "services/database/IDatabaseService.h"

#include <QtTest>

namespace {

// A store that answers the external library group by its id.
class ExternalGroupStore : public FakeDataStore
{
public:
    // Only id -1 is answered here; other ids go to the base class. Until a test sets the pointer,
    // id -1 gives null.
    Group *groupFromId(int id) const override
    {
        return id == -1 ? external : FakeDataStore::groupFromId(id);
    }

    // A plain pointer that does not delete the group; the test that sets it passes the store to
    // the group's constructor.
    ExternalLibraryGroup *external = nullptr;
};

// Expects eight values in the order of the columns named. They are put into the statement as they
// are, so text values bring their own single quotes.
QString folderRow(const QString &values)
{
    return QStringLiteral("INSERT INTO Folders (id, name, parentId, access, syncPolicy, "
                          "syncPolicyExtended, downloadFilesPolicy, uploadFilesPolicy) VALUES (%1)")
            .arg(values);
}

} // namespace

class GroupFolderMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void folderRoundTrip()
    {
        LibraryTestDatabase library;
        GroupFolderMapper mapper(library.db, nullptr);
        // Declared before the folders that name it as their parent, so that they are destroyed
        // first.
        QObject owner;
        Folder folder(QStringLiteral("Selected"), nullptr, &owner, nullptr, false);
        folder.setSyncPolicy(SyncedFilter::SyncFilesInSelectedCollections);
        folder.setAccessType(SyncedFilter::PublicAccess);
        folder.setPublicUrl(QUrl(QStringLiteral("https://example.org/f")));
        folder.setDescription(QStringLiteral("about"));
        folder.setCreatorName(QStringLiteral("Ann"));
        // Set to true on purpose: the column checked below still says false, which shows that this
        // flag is not what gets stored for a folder.
        folder.setSyncDownloadFiles(true);
        // A parent id of -1 stands for no parent folder. The returned id is that of the new row
        // and is above 0 on success.
        const int id = mapper.saveNewFolder(&folder, -1);
        QVERIFY(id > 0);

        const QString where = QStringLiteral(" FROM Folders WHERE id = %1").arg(id);
        // The policy is spread over two columns. The plain one gets the broader SyncAllFiles and
        // the extended one the exact value, so reading the plain column alone would lose the
        // choice of selected collections.
        QCOMPARE(library.one(QStringLiteral("SELECT syncPolicy") + where).toString(),
                 QStringLiteral("SyncAllFiles"));
        QCOMPARE(library.one(QStringLiteral("SELECT syncPolicyExtended") + where).toString(),
                 QStringLiteral("SyncFilesInSelectedCollections"));
        QCOMPARE(library.one(QStringLiteral("SELECT uploadFilesPolicy") + where).toString(),
                 QStringLiteral("false"));
        // The download flag follows the policy for folders.
        QCOMPARE(library.one(QStringLiteral("SELECT downloadFilesPolicy") + where).toString(),
                 QStringLiteral("false"));
        QCOMPARE(library.one(QStringLiteral("SELECT access") + where).toString(),
                 QStringLiteral("PublicAccess"));
        // The folder was given no uuid, and the column then stays NULL.
        QVERIFY(library.one(QStringLiteral("SELECT uuid") + where).isNull());

        // Filled by the fetch and usable both ways: value() gives the id of a folder and key() the
        // folder of an id.
        TwoWayHash<Folder *, int> folders;
        const QList<Folder *> loaded = mapper.fetchAllFolders(&folders, &owner);
        QCOMPARE(loaded.size(), 1);
        Folder *read = loaded.first();
        QCOMPARE(folders.value(read), id);
        QCOMPARE(read->name(), QStringLiteral("Selected"));
        // The exact policy comes back, so the fetch takes it from the extended column.
        QCOMPARE(read->syncPolicy(), SyncedFilter::SyncFilesInSelectedCollections);
        QCOMPARE(read->accessType(), SyncedFilter::PublicAccess);
        QCOMPARE(read->publicUrl(), QUrl(QStringLiteral("https://example.org/f")));
        QCOMPARE(read->description(), QStringLiteral("about"));
        QCOMPARE(read->creatorName(), QStringLiteral("Ann"));
        // The object passed to the fetch becomes the parent of the loaded folders, so it must live
        // as long as they are used.
        QVERIFY(read->parent() == &owner);
    }

    void parentsAreLinkedAfterAllRows()
    {
        LibraryTestDatabase library;
        // The child row comes first; a parent of 0, a negative one and an
        // unknown one all give top-level folders. Key texts in lower case.
        for (const char *values :
             {"1, 'child', 4, 'privateaccess', 'SyncAllFiles', 'syncnofiles', 'false', 'false'",
              "2, 'top zero', 0, 'PrivateAccess', 'SyncAllFiles', 'SyncAllFiles', 'true', 'true'",
              "3, 'top negative', -1, 'PrivateAccess', 'SyncAllFiles', 'SyncAllFiles', 'true', "
              "'true'",
              "4, 'parent', 99, 'PublicAccess', 'SyncAllFiles', 'SyncAllFiles', 'true', 'true'"})
            QVERIFY(library.exec(folderRow(QString::fromLatin1(values))));
        GroupFolderMapper mapper(library.db, nullptr);
        QObject owner;
        TwoWayHash<Folder *, int> folders;
        mapper.fetchAllFolders(&folders, &owner);
        QCOMPARE(folders.size(), 4);
        // Row 1 names row 4 as its parent, which is read later. Linking while reading would find
        // no folder for id 4, so the links are made once the rows are all known.
        QCOMPARE(folders.key(1)->parentFolder(), folders.key(4));
        QCOMPARE(folders.key(1)->accessType(), SyncedFilter::PrivateAccess);
        // The plain column says SyncAllFiles and the extended one syncnofiles; the extended one
        // decides, and its letter case does not matter.
        QCOMPARE(folders.key(1)->syncPolicy(), SyncedFilter::SyncNoFiles);
        // The three rows have the parents 0, -1 and 99. No row has id 99, and such a folder is
        // kept at the top instead of being dropped.
        for (int top : {2, 3, 4})
            QVERIFY(!folders.key(top)->parentFolder());
    }

    void unknownKeyTextIsReadAsTheFirstValue()
    {
        LibraryTestDatabase library;
        // SecretAccess is not a key of the access type. The row must still load, with a fallback
        // value and a log line that names the text.
        QVERIFY(library.exec(folderRow(QStringLiteral(
                "1, 'odd', 0, 'SecretAccess', 'SyncAllFiles', 'SyncNoFiles', 'false', 'false'"))));
        GroupFolderMapper mapper(library.db, nullptr);
        QObject owner;
        TwoWayHash<Folder *, int> folders;
        // Started just before the fetch, so that the message checked below falls within what it
        // captures.
        LogCapture log;
        mapper.fetchAllFolders(&folders, &owner);
        QCOMPARE(folders.key(1)->accessType(), SyncedFilter::PrivateAccess);
        QVERIFY(log.text().contains(QStringLiteral("Unknown AccessType SecretAccess")));
    }

    void removeFolderAlsoRemovesItsZoteroLink()
    {
        LibraryTestDatabase library;
        GroupFolderMapper mapper(library.db, nullptr);
        QObject owner;
        Folder folder(QStringLiteral("F"), nullptr, &owner, nullptr, false);
        const int id = mapper.saveNewFolder(&folder, -1);
        ZoteroApiMapper zotero(library.db, nullptr);
        // Adds a row in a second table under the same folder id. Removing the folder has to clear
        // both, or the link would point to a folder that is gone.
        zotero.insertOrUpdateFolderInformation(id, QStringLiteral("COLL"), 1);
        mapper.removeFolder(id);
        QCOMPARE(library.count(QStringLiteral("Folders")), 0);
        QCOMPARE(library.count(QStringLiteral("ZoteroFoldersApi")), 0);
    }

    void failedInsertsNameNoRow()
    {
        LibraryTestDatabase library;
        GroupFolderMapper mapper(library.db, nullptr);
        QObject owner;
        Folder first(QStringLiteral("first"), nullptr, &owner, nullptr, false);
        // This insert must work first: the connection then remembers a last inserted id, and the
        // failing insert that follows must return 0 and not that older id.
        QVERIFY(mapper.saveNewFolder(&first, -1) > 0);
        // Makes SQLite refuse each further insert into Folders, which gives a real database error
        // without harming the table.
        QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Folders BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END")));
        // Has to come before the call that warns. It also makes the test fail if the expected
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        Folder second(QStringLiteral("second"), nullptr, &owner, nullptr, false);
        QCOMPARE(mapper.saveNewFolder(&second, -1), 0);

        LibraryGroup libraryGroup(nullptr, nullptr);
        // The trigger covers Folders only, so this save succeeds, and its result is 0. For groups
        // 0 is therefore a real id and cannot also mean failure.
        QCOMPARE(mapper.saveNewGroup(&libraryGroup, RemoteGroup(), RemoteEnums::ObjectUnchanged,
                                     RemoteEnums::PersonalGroupType),
                 0);
        SharedGroup shared(QStringLiteral("S"), &libraryGroup, nullptr, nullptr);
        // Created only now, as the library group above still had to be saved.
        QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuseGroups BEFORE INSERT ON Groups "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        // A failed group insert is told by its own constant, unlike a failed folder insert, which
        // gives 0.
        QCOMPARE(mapper.saveNewGroup(&shared, RemoteGroup(), RemoteEnums::ObjectCreated,
                                     RemoteEnums::SharedGroupType),
                 GroupFolderMapper::NoGroupId);
    }

    void groupsHaveFixedRows()
    {
        LibraryTestDatabase library;
        GroupFolderMapper mapper(library.db, nullptr);
        LibraryGroup libraryGroup(nullptr, nullptr);
        ExternalLibraryGroup external(nullptr, nullptr);
        SharedGroup shared(QStringLiteral("Lab"), &libraryGroup, nullptr, nullptr);
        shared.setIsOwner(false);
        RemoteGroup remote;
        remote.remoteUuid = QStringLiteral("g-1");

        // The library group gets row 0 and the external group row -1, whatever else is stored.
        // Only shared groups take an id from the database, which is above 0.
        QCOMPARE(mapper.saveNewGroup(&libraryGroup, RemoteGroup(), RemoteEnums::ObjectUnchanged,
                                     RemoteEnums::PersonalGroupType),
                 0);
        QCOMPARE(mapper.saveNewGroup(&external, RemoteGroup(), RemoteEnums::ObjectUnchanged,
                                     RemoteEnums::ExternalGroupType),
                 -1);
        const int sharedId = mapper.saveNewGroup(&shared, remote, RemoteEnums::ObjectCreated,
                                                 RemoteEnums::SharedGroupType);
        QVERIFY(sharedId > 0);

        // In SQL, joining with NULL gives NULL, so this one comparison also shows that none of the
        // three columns is NULL.
        QCOMPARE(library.one(QStringLiteral("SELECT name || '|' || isOwner || '|' || groupType "
                                            "FROM Groups WHERE id = 0"))
                         .toString(),
                 QStringLiteral("|true|PersonalGroupType"));
        // The remote data passed in had no uuid set, yet the row has -1: the mapper supplies the
        // fixed value for the external group itself.
        QCOMPARE(library
                         .one(QStringLiteral(
                                 "SELECT remoteUuid || '|' || isOwner FROM Groups WHERE id = -1"))
                         .toString(),
                 QStringLiteral("-1|true"));
        QCOMPARE(library.one(QStringLiteral("SELECT name || '|' || isOwner || '|' || status FROM "
                                            "Groups WHERE id = %1")
                                     .arg(sharedId))
                         .toString(),
                 QStringLiteral("Lab|false|ObjectCreated"));

        // An update of a group that is not shared empties its name.
        QVERIFY(library.exec(QStringLiteral("UPDATE Groups SET name = 'was named' WHERE id = -1")));
        RemoteGroup externalRemote;
        externalRemote.remoteUuid = QStringLiteral("-1");
        mapper.saveUpdatedGroup(&external, externalRemote, RemoteEnums::ObjectModified, -1);
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT name || '|' || status FROM Groups WHERE id = -1"))
                         .toString(),
                 QStringLiteral("|ObjectModified"));

        FakeDataStore store;
        // Builds the group objects anew from the rows; the groups saved above are not reused.
        const QList<RemoteGroup> groups = mapper.fetchAllGroups(&store);
        QCOMPARE(groups.size(), 3);
        // Sorted by local id, so that the checks do not depend on the order of the rows.
        QMap<int, RemoteGroup> byId;
        for (const RemoteGroup &group : groups)
            byId.insert(group.localId, group);
        // The stored group type decides which class is built, and the casts check that for each of
        // the three rows.
        QVERIFY(qobject_cast<LibraryGroup *>(byId.value(0).group));
        QVERIFY(qobject_cast<ExternalLibraryGroup *>(byId.value(-1).group));
        auto *readShared = qobject_cast<SharedGroup *>(byId.value(sharedId).group);
        QVERIFY(readShared);
        QCOMPARE(readShared->name(), QStringLiteral("Lab"));
        QVERIFY(!readShared->isOwner());
        QCOMPARE(byId.value(sharedId).remoteUuid, QStringLiteral("g-1"));
        QCOMPARE(byId.value(sharedId).status, RemoteEnums::ObjectCreated);
        QCOMPARE(byId.value(sharedId).type, RemoteEnums::SharedGroupType);
        // There is one entry for each of the three groups, the library group among them.
        QCOMPARE(mapper.fetchAllGroupRemoteUuids().size(), 3);
    }

    void sharedGroupBeforeLibraryGroupHasNoParentGroup()
    {
        LibraryTestDatabase library;
        // The id -5 puts the shared group ahead of the library group at 0. Its type and status are
        // in lower case, which must be read just the same.
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Groups (id, remoteUuid, name, groupType, status, access, syncPolicy, "
                "downloadFilesPolicy, uploadFilesPolicy, isOwner, isReadOnly, isPrivate) VALUES "
                "(-5, 's', 'Early', 'sharedgrouptype', 'objectunchanged', 'PrivateAccess', "
                "'SyncAllFiles', 'true', 'true', 'true', 'true', 'false'), "
                "(0, NULL, '', 'PersonalGroupType', 'ObjectUnchanged', 'PrivateAccess', "
                "'SyncAllFiles', 'true', 'true', 'true', 'false', 'true')")));
        GroupFolderMapper mapper(library.db, nullptr);
        FakeDataStore store;
        const QList<RemoteGroup> groups = mapper.fetchAllGroups(&store);
        QCOMPARE(groups.size(), 2);
        auto *shared = qobject_cast<SharedGroup *>(groups.first().group);
        QVERIFY(shared);
        // The library group had not been read when this group was built, so the link stays null.
        // Unlike folder parents, it is not filled in afterwards, and callers must expect null
        // here.
        QVERIFY(!shared->libraryGroup());
        QVERIFY(shared->isReadOnly());
        QVERIFY(!shared->isPrivate());
        // The library row has NULL as its remote uuid and is listed all the same, not skipped.
        QVERIFY(mapper.fetchAllGroupRemoteUuids().contains(QString()));
    }

    void externalGroupOfTheCurrentStore()
    {
        LibraryTestDatabase library;
        GroupFolderMapper mapper(library.db, nullptr);
        // With no row in the table the result is a default one with a local id of 0, and not an
        // error. A found external group has -1.
        QCOMPARE(mapper.fetchExternalLibraryGroup().localId, 0);

        QSharedPointer<ExternalGroupStore> store(new ExternalGroupStore);
        store->external = new ExternalLibraryGroup(store.data(), store.data());
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Groups (id, remoteUuid, name, groupType, status, access, syncPolicy, "
                "downloadFilesPolicy, uploadFilesPolicy, isOwner, isReadOnly, isPrivate, iconName) "
                "VALUES "
                "(-1, '-1', 'Zotero', 'ExternalGroupType', 'ObjectModified', 'PublicAccess', "
                "'SyncAllFiles', 'true', 'true', 'true', 'true', 'false', 'zotero')")));
        // The fetch takes no store as argument and reaches the group through the current one, so
        // this must be set before the call.
        IDatabaseService::instance()->setDataStore(store);
        const RemoteGroup remote = mapper.fetchExternalLibraryGroup();
        // Reset before the checks: a failing QVERIFY leaves the function at once, and the store
        // would then stay set for later tests. The local pointer still keeps the store alive for
        // the lines below.
        IDatabaseService::instance()->setDataStore(QSharedPointer<DataStore>());
        // The group already in the store is filled in place, so other holders of that pointer see
        // the loaded values.
        QVERIFY(remote.group == store->external);
        QCOMPARE(store->external->iconName(), QStringLiteral("zotero"));
        QCOMPARE(store->external->accessType(), SyncedFilter::PublicAccess);
        QVERIFY(store->external->isReadOnly());
        QCOMPARE(remote.localId, -1);
        QCOMPARE(remote.status, RemoteEnums::ObjectModified);
        QCOMPARE(remote.type, RemoteEnums::ExternalGroupType);
        QCOMPARE(remote.remoteUuid, QStringLiteral("-1"));
    }

    void folderSyncRows()
    {
        LibraryTestDatabase library;
        GroupFolderMapper mapper(library.db, nullptr);
        // The remote uuid is left unset here, as for a folder the server does not know yet.
        FolderSyncData created;
        created.groupId = 2;
        created.status = RemoteEnums::ObjectCreated;
        mapper.saveFolderSyncData(1, created);
        FolderSyncData synced;
        synced.remoteUuid = QStringLiteral("");
        synced.groupId = 3;
        mapper.saveFolderSyncData(2, synced);
        QVERIFY(library.one(QStringLiteral(
                                    "SELECT remoteUuid FROM RemoteFolders WHERE folderId = 1"))
                        .isNull());
        // Uses typeof because reading the value as a string would not tell NULL from text. An
        // unset uuid is stored as NULL, and one that was set is stored as text.
        QCOMPARE(library
                         .one(QStringLiteral(
                                 "SELECT typeof(remoteUuid) FROM RemoteFolders WHERE folderId = 2"))
                         .toString(),
                 QStringLiteral("text"));

        created.remoteUuid = QStringLiteral("r-1");
        // Larger than 32 bits can hold (4294967295 at most), so the check below fails if the
        // version is narrowed on its way in or out.
        created.version = Q_UINT64_C(1700000000123);
        created.groupId = 99; // not written by the update
        mapper.updateFolderSyncData(1, created);
        // Changes the status of folder 2 alone; its group stays 3, which the last removal depends
        // on.
        mapper.updateFolderSyncStatus(2, RemoteEnums::ObjectRemoved);
        const QVector<RemoteFolder> rows = mapper.fetchFolderSyncData();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).remoteUuid, QStringLiteral("r-1"));
        // Still the group from the first save, 2 and not 99: an update does not move a folder to
        // another group.
        QCOMPARE(rows.at(0).localGroupId, 2);
        QCOMPARE(rows.at(0).version, Q_UINT64_C(1700000000123));
        QCOMPARE(rows.at(1).status, RemoteEnums::ObjectRemoved);

        // The two removals use different keys. The first finds folder 1 by the uuid that the
        // update gave it, and the second finds folder 2 by its group, which leaves the table
        // empty.
        mapper.removeFolderSyncData(QStringLiteral("r-1"));
        mapper.removeFolderSyncDataForGroup(3);
        QCOMPARE(library.count(QStringLiteral("RemoteFolders")), 0);
    }
};

CORVANTA_TEST_CLASS(GroupFolderMapperTest)
#include "tst_GroupFolderMapper.moc"
