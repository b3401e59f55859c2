/*
 * Checks the local store mostly by a round trip: a test fills a library through its groups and
 * folders, closes it, opens it again and compares what comes back with what was put in. Where
 * memory and disk could differ, the tables are also read directly with SQL. Rows that normal edits
 * would not produce, such as links to absent records, are written by SQL before the reopening, so
 * that loading has to deal with them. The last tests build a store on a closed library's file with
 * a loader of their own, to follow a repair and a refused file. A smaller test covers the two-way
 * hash by itself.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/DataCleaner.h"
#include "data/DocumentMapper.h"
#include "data/ExternalLibraryGroup.h"
#include "data/FilterId.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/TwoWayHash.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The document belongs to no store yet: idFromDocument() gives 0 for it until a group's
// addDocuments() has taken it in.
Document::Pointer storeTestDocument(const QString &title)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

// Ids without a document add no title, so callers may pass more ids than there are records. The
// titles are sorted, which keeps the order of the ids out of the comparison.
QStringList storeTestTitles(LocalDataStore *store, const QList<int> &ids)
{
    QStringList titles;
    for (const Document::Pointer &document : store->documentsFromIdList(ids))
        titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
    titles.sort();
    return titles;
}

// Gives each link row as "documentId/folderId/status", for example "1/2/ObjectCreated". Rows
// marked as removed are included, and the status is part of the text, so comparing two snapshots
// also reveals a row that was merely rewritten.
QStringList storeTestFolderLinks(const SqliteDatabase::Pointer &db)
{
    QStringList rows;
    SqlQuery query(db, nullptr);
    // The fixed order makes two snapshots comparable even if rows were deleted and inserted again
    // in between.
    query.prepare(QStringLiteral(
            "SELECT documentId, folderId, status FROM DocumentFolders ORDER BY 1, 2"));
    query.exec();
    while (query.next())
        rows.append(QStringLiteral("%1/%2/%3")
                            .arg(query.value(0).toInt())
                            .arg(query.value(1).toInt())
                            .arg(query.value(2).toString()));
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests, except for the init functions and the _data function
// that feeds the test of the same name. Each test that needs a store builds its own library, so
// none relies on records left by another.
class LocalDataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Runs before each test. The setting is global and the repair test turns it on without turning
    // it back, so without this reset later tests would load with a repair requested.
    void init()
    {
        Settings::global()->setValue(Settings::General_RepairDatabase, false,
                                     Settings::RunOnlyStorage);
    }

    // Inserts are "key=value" texts applied in order, and an empty removeKey means that nothing is
    // removed. The expected pairs must be listed in sorted order, because the test sorts what it
    // finds.
    void twoWayHashKeepsPairsOneToOne_data()
    {
        QTest::addColumn<QStringList>("inserts");
        QTest::addColumn<QString>("removeKey");
        QTest::addColumn<QStringList>("pairs");

        // The value 1 moves to b, and a must lose its entry altogether: a key cannot stay behind
        // without its value.
        QTest::newRow("value taken over")
                << QStringList {"a=1", "b=1"} << QString() << QStringList {"b=1"};
        // Here the key stays and its old value 1 must vanish from the reverse side.
        QTest::newRow("key re-paired")
                << QStringList {"a=1", "a=2"} << QString() << QStringList {"a=2"};
        // After the re-pairing, removing a must take 2 with it. A 1 left over from the first
        // insert would show up in the reverse list.
        QTest::newRow("key removed")
                << QStringList {"a=1", "a=2"} << QStringLiteral("a") << QStringList();
        QTest::newRow("independent pairs")
                << QStringList {"a=1", "b=2"} << QString() << QStringList {"a=1", "b=2"};
        // Dropping the old partners on insert must not end up dropping the very pair being
        // inserted.
        QTest::newRow("pair inserted again")
                << QStringList {"a=1", "a=1"} << QString() << QStringList {"a=1"};
        // The last insert collides on both sides: a was paired with 1 and 2 with b. Both old pairs
        // go, so two pairs shrink to one.
        QTest::newRow("both sides paired before")
                << QStringList {"a=1", "b=2", "a=2"} << QString() << QStringList {"a=2"};
    }

    void twoWayHashKeepsPairsOneToOne()
    {
        QFETCH(QStringList, inserts);
        QFETCH(QString, removeKey);
        QFETCH(QStringList, pairs);

        TwoWayHash<QString, int> hash;
        for (const QString &insert : inserts)
            hash.insert(insert.section('=', 0, 0), insert.section('=', 1).toInt());
        if (!removeKey.isEmpty())
            hash.removeKey(removeKey);

        // The pairs are collected once from the keys and once from the values. An entry left on
        // one side only would make just one of the two lists differ.
        QStringList forward;
        for (const QString &key : hash.keys())
            forward.append(QStringLiteral("%1=%2").arg(key).arg(hash.value(key)));
        QStringList reverse;
        for (int value : hash.values())
            reverse.append(QStringLiteral("%1=%2").arg(hash.key(value)).arg(value));
        // A hash has no defined order, so both lists are sorted before comparing.
        forward.sort();
        reverse.sort();
        QCOMPARE(forward, pairs);
        QCOMPARE(reverse, pairs);
        // The partner dropped from one side is gone from the other too.
        if (inserts == QStringList {"a=1", "b=1"}) {
            // A missing key reads as 0, which could also be a stored value, hence the separate
            // containsKey() check.
            QCOMPARE(hash.value(QStringLiteral("a")), 0);
            QVERIFY(!hash.containsKey(QStringLiteral("a")));
        }
        if (inserts == QStringList {"a=1", "a=2"})
            QVERIFY(!hash.containsValue(1));
    }

    // The library group has id 0 and the external one -1, and both exist without any record having
    // been added.
    void emptyLibraryHasTheTwoFixedGroupsAndAStableSessionId()
    {
        TestLibraryStore library;
        LocalDataStore *store = library.store.data();
        QVERIFY(store->isOpen());
        QCOMPARE(store->groups().size(), 2);
        QVERIFY(qobject_cast<LibraryGroup *>(store->groupFromId(0)));
        QVERIFY(qobject_cast<ExternalLibraryGroup *>(store->groupFromId(-1)));
        QVERIFY(!store->groupFromId(1));
        QCOMPARE(store->idFromGroup(store->groupFromId(-1)), -1);
        // No group also gives 0, the id of the library group, so a result of 0 does not prove that
        // a group was passed in.
        QCOMPARE(store->idFromGroup(nullptr), 0);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(store->filterFromId(FilterId(FilterId::Group, -1)),
                 static_cast<Filter *>(store->groupFromId(-1)));
        QVERIFY(!store->filterFromId(FilterId(FilterId::None, 0)));
        QVERIFY(!store->filterFromId(FilterId(FilterId::Folder, 1)));
        QVERIFY(store->allFolders().isEmpty());
        QCOMPARE(store->idFromFolder(nullptr), 0);
        QCOMPARE(store->idFromDocument(storeTestDocument(QStringLiteral("loose"))), 0);

        const QString sessionId = store->readSetting(Settings::DatabaseSessionId).toString();
        // A UUID in text form has 36 characters, and the two braces make 38.
        QCOMPARE(sessionId.size(), 38);
        QVERIFY(sessionId.startsWith('{') && sessionId.endsWith('}'));
        QVERIFY(!QUuid(sessionId).isNull());

        library.reopen();
        // Opening again must read the stored id and not create a new one. The query after it shows
        // that the value is in the table and not just in the store's memory.
        QCOMPARE(library->readSetting(Settings::DatabaseSessionId).toString(), sessionId);
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT value FROM Settings WHERE key = 'DatabaseSessionId'"))
                         .toString(),
                 sessionId);
    }

    // First is filed in Top and Second in its subfolder Child, while Third is put into Top and
    // taken out again, which leaves a row that must not count as a link.
    void documentsFoldersAndLinksAreReadBack()
    {
        TestLibraryStore library;
        Group *libraryGroup = library->groupFromId(0);
        auto *top = new Folder(QStringLiteral("Top"), nullptr, libraryGroup, nullptr, false);
        auto *child = new Folder(QStringLiteral("Child"), top, libraryGroup, nullptr, false);
        libraryGroup->addFolders({top, child});
        const Document::Pointer first = storeTestDocument(QStringLiteral("First"));
        const Document::Pointer second = storeTestDocument(QStringLiteral("Second"));
        const Document::Pointer third = storeTestDocument(QStringLiteral("Third"));
        libraryGroup->addDocuments({first, second, third});
        top->addDocument(first);
        child->addDocument(second);
        top->addDocument(third);
        top->removeDocument(third);
        // Reopening builds new objects, so ids and UUIDs are what identify the records and folders
        // afterwards.
        const int firstId = library->idFromDocument(first);
        const int topId = library->idFromFolder(top);
        const int childId = library->idFromFolder(child);
        QVERIFY(firstId > 0 && topId > 0 && childId > 0);

        // A link the sync already confirmed, which a write-back would turn
        // into a new one, and two links naming rows that are not there.
        SqliteDatabase::Pointer db = library.connection();
        QVERIFY(SqliteUtils::exec(db,
                                  QStringLiteral("UPDATE DocumentFolders SET status = "
                                                 "'ObjectUnchanged' WHERE folderId = %1")
                                          .arg(childId)));
        // Each of the two rows has one valid end: document 9999 does not exist but its folder
        // does, and folder 8888 does not exist but its document does. This reaches both checks
        // made while loading.
        QVERIFY(SqliteUtils::exec(
                db,
                QStringLiteral("INSERT INTO DocumentFolders (documentId, folderId, status) "
                               "VALUES (9999, %1, 'ObjectCreated'), (%2, 8888, "
                               "'ObjectCreated')")
                        .arg(topId)
                        .arg(firstId)));
        // Taken after the handmade rows are in place, so the comparison at the end covers them
        // too.
        const QStringList linksBefore = storeTestFolderLinks(db);
        // The test gives up its own connection before the library is closed.
        db.reset();
        library.close();

        // Must exist before the reopening, since the messages looked for below are logged during
        // the load.
        LogCapture log;
        library.reopen();
        LocalDataStore *store = library.store.data();
        QCOMPARE(storeTestTitles(store, {1, 2, 3, 4}), QStringList({"First", "Second", "Third"}));
        const Document::Pointer readFirst = store->documentFromId(firstId);
        // Looking up by id and by UUID must lead to the same object, not to two copies of one
        // record.
        QCOMPARE(store->documentFromUuid(first->fieldValue<QString>(DocumentEnums::UuidField)),
                 readFirst);
        Folder *readTop = store->folderFromId(topId);
        Folder *readChild = store->folderFromId(childId);
        QVERIFY(readTop && readChild);
        QCOMPARE(readTop->name(), QStringLiteral("Top"));
        QCOMPARE(readChild->parentFolder(), readTop);
        QCOMPARE(store->allFolders().size(), 2);

        // The row naming folder 8888 adds nothing, so Top is the single folder. Second likewise
        // lists just Child and not the parent Top.
        QCOMPARE(readFirst->folders(), QList<Folder *> {readTop});
        QCOMPARE(store
                         ->documentFromId(library->idFromDocument(store->documentFromUuid(
                                 second->fieldValue<QString>(DocumentEnums::UuidField))))
                         ->folders(),
                 QList<Folder *> {readChild});
        // Taken out before: its "ObjectRemoved" row is not a link.
        QVERIFY(store->documentFromUuid(third->fieldValue<QString>(DocumentEnums::UuidField))
                        ->folders()
                        .isEmpty());
        // One message for each dangling row: the missing document 9999, then the missing folder
        // 8888.
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (document)")));
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (folder)")));
        // Restoring wrote nothing back.
        QCOMPARE(storeTestFolderLinks(library.connection()), linksBefore);
    }

    // The links are restored as filing the records one link at a time
    // restored them: each record's folders in the order of the rows, each
    // folder showing what the rows put in it or below it, and a public
    // folder clearing the web-index mark of its records, on disk too.
    void restoredLinksFollowTheRowsAndThePublicFolderRule()
    {
        TestLibraryStore library;
        Group *libraryGroup = library->groupFromId(0);
        auto *privateTop = new Folder(QStringLiteral("A"), nullptr, libraryGroup, nullptr, false);
        auto *publicTop = new Folder(QStringLiteral("B"), nullptr, libraryGroup, nullptr, false);
        auto *child = new Folder(QStringLiteral("C"), privateTop, libraryGroup, nullptr, false);
        libraryGroup->addFolders({privateTop, publicTop, child});
        // Only B is public. A and its subfolder C keep the access they were created with.
        publicTop->setAccessType(SyncedFilter::PublicAccess);
        QList<Document::Pointer> documents;
        for (const QString title : {"One", "Two", "Three", "Four"})
            documents.append(storeTestDocument(title));
        libraryGroup->addDocuments(documents);
        QList<int> documentIds;
        for (const Document::Pointer &document : qAsConst(documents))
            documentIds.append(library->idFromDocument(document));
        const int a = library->idFromFolder(privateTop);
        const int b = library->idFromFolder(publicTop);
        const int c = library->idFromFolder(child);
        // Hidden records: "Two" only in private folders, "Three" in the
        // public one.
        documents.at(1)->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, true);
        // No record is in a folder at this point and the links are written by SQL below, so it is
        // the load that has to clear this mark.
        documents.at(2)->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, true);

        SqliteDatabase::Pointer db = library.connection();
        // Pairs of an index into documents and a folder id. One is linked to B, A and C, Two to A
        // and C, Three to B, and Four to nothing. The rows of different records are interleaved,
        // so collecting them by record must keep their order.
        const QList<QPair<int, int>> rows {{0, b}, {1, a}, {0, a}, {1, c}, {2, b}, {0, c}};
        QStringList values;
        for (const auto &row : rows)
            values.append(QStringLiteral("(%1, %2, 'ObjectCreated')")
                                  .arg(documentIds.at(row.first))
                                  .arg(row.second));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("DELETE FROM DocumentFolders")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO DocumentFolders (documentId, "
                                                     "folderId, status) VALUES ")
                                              + values.join(QStringLiteral(", "))));
        db.reset();
        library.close();

        library.reopen();
        LocalDataStore *store = library.store.data();
        // The public access has to survive the reopening, or the rule for hidden records would not
        // be put to the test.
        QCOMPARE(store->folderFromId(b)->accessType(), SyncedFilter::PublicAccess);
        // The rows in the order the store reads them.
        QHash<int, QList<int>> foldersOf;
        {
            SqlQuery query(library.connection(), nullptr);
            // There is no ORDER BY on purpose of the comparison: what counts is the order in which
            // the database hands out the rows.
            QVERIFY(query.exec(QStringLiteral("SELECT documentId, folderId FROM DocumentFolders "
                                              "WHERE status != 'ObjectRemoved'")));
            while (query.next())
                foldersOf[query.value(0).toInt()].append(query.value(1).toInt());
        }
        // Three and not four, as Four has no rows. Its lookup below gives an empty list, which its
        // folders must match.
        QCOMPARE(foldersOf.size(), 3);
        for (int id : qAsConst(documentIds)) {
            const Document::Pointer document = store->documentFromId(id);
            QVERIFY(document);
            QList<int> folders;
            for (Folder *folder : document->folders())
                folders.append(store->idFromFolder(folder));
            // Compares the order as well as the content of the lists.
            QCOMPARE(folders, foldersOf.value(id));
            for (int folder : {a, b, c}) {
                // A folder shows the records of the folders below it.
                const bool shown = folders.contains(folder) || (folder == a && folders.contains(c));
                QCOMPARE(store->folderFromId(folder)->accepts(document), shown);
            }
        }

        const QString hideColumn
                = DocumentMapper::scalarFields().value(DocumentEnums::HideFromCorvantaWebIndexField);
        // In the order of documents. One and Four were never marked, Two keeps its mark because
        // neither A nor C is public, and Three loses it through B.
        const QList<bool> hidden {false, true, false, false};
        for (int i = 0; i < documentIds.size(); ++i) {
            QCOMPARE(store->documentFromId(documentIds.at(i))
                             ->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField),
                     hidden.at(i));
            // The column is read from the file as well, since a mark cleared in memory alone would
            // come back with the next load.
            SqlQuery query(library.connection(), nullptr);
            QVERIFY(query.exec(QStringLiteral("SELECT %1 FROM Documents WHERE id = %2")
                                       .arg(hideColumn)
                                       .arg(documentIds.at(i))));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toBool(), hidden.at(i));
        }
    }

    // Once the store is gone no connection is left on the file: the last
    // one to close folds the write-ahead log back into the file.
    void closingTheStoreLeavesNoWriteAheadLog()
    {
        TestLibraryStore library;
        Group *libraryGroup = library->groupFromId(0);
        auto *folder = new Folder(QStringLiteral("Top"), nullptr, libraryGroup, nullptr, false);
        libraryGroup->addFolders({folder});
        const Document::Pointer document = storeTestDocument(QStringLiteral("Kept"));
        libraryGroup->addDocuments({document});
        folder->addDocument(document);
        // The commit brings the edits into the log. The size check after it makes sure there is
        // something to fold back, without which the checks after closing would prove little.
        library->commitAutoTransaction();
        QVERIFY(QFileInfo(library.path() + QStringLiteral("-wal")).size() > 0);

        library.close();
        // An empty log counts as folded back too, so both a missing file and one of size zero
        // pass.
        const QFileInfo wal(library.path() + QStringLiteral("-wal"));
        QVERIFY2(!wal.exists() || wal.size() == 0, qPrintable(QString::number(wal.size())));
        QVERIFY(!QFileInfo::exists(library.path() + QStringLiteral("-shm")));
        // What the log held is in the file.
        library.reopen();
        QCOMPARE(storeTestTitles(library.store.data(), {1, 2, 3}),
                 QStringList {QStringLiteral("Kept")});
    }

    // The constructor of the store must not return before the loader is done, even when the load
    // goes on in another thread.
    void waitsForALoaderThatFinishesLater()
    {
        TestLibraryStore library;
        library->groupFromId(0)->addDocuments({storeTestDocument(QStringLiteral("Kept"))});
        library.close();

        // A requested repair runs on the thread pool: load() returns true and
        // finished() follows later.
        Settings::global()->setValue(Settings::General_RepairDatabase, true,
                                     Settings::RunOnlyStorage);
        // Held here: the store lets go of its loader once the database is open.
        const QSharedPointer<DatabaseLoaderImpl> loader(
                new DatabaseLoaderImpl(Notification::Pointer(), {}));
        // Connected before the store is built, because the signal comes while the constructor is
        // still running.
        QSignalSpy finished(loader.data(), &DatabaseLoader::finished);
        LocalDataStore store(library.folder(), library.account(), library.name(), nullptr, loader);
        // Shows that the load really went through the task. The single finished() has been counted
        // without the test running an event loop itself, so the waiting happened inside the
        // constructor.
        QVERIFY(loader->actions() & DatabaseLoaderImpl::UpgradeTaskRan);
        QCOMPARE(finished.count(), 1);
        QVERIFY(store.isOpen());
        // The store works on the loaded file.
        const Document::Pointer added = storeTestDocument(QStringLiteral("After repair"));
        store.groupFromId(0)->addDocuments({added});
        QVERIFY(store.idFromDocument(added) > 0);
        // Without the commit, the query on the file could not see the new row.
        store.commitAutoTransaction();
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE title = "
                                            "'After repair'"))
                         .toInt(),
                 1);
    }

    // A file the loader refuses must stay as it was, while the store remains usable without it.
    void aLoaderErrorLeavesTheStoreOnAnEmptyMemoryDatabase()
    {
        TestLibraryStore library;
        library->groupFromId(0)->addDocuments({storeTestDocument(QStringLiteral("Old"))});
        library.close();
        {
            SqliteDatabase::Pointer db = library.connection();
            DataCleaner().markAsUpToDate(db);
            // Both version numbers are set to 99, and the loader then reports the schema as newer.
            // The block lets go of the connection before the store opens the file.
            DataCleaner::setSchemaVersion(db, QStringLiteral("schemaVersion"), 99);
            DataCleaner::setSchemaVersion(db, QStringLiteral("compatibleSchemaVersion"), 99);
        }

        // Held here: the store lets go of its loader once the database is open.
        const QSharedPointer<DatabaseLoaderImpl> loader(
                new DatabaseLoaderImpl(Notification::Pointer(), {}));
        QSignalSpy finished(loader.data(), &DatabaseLoader::finished);
        LocalDataStore store(library.folder(), library.account(), library.name(), nullptr, loader);
        QVERIFY(!store.isOpen());
        // The code is kept as a plain int, so the enum value is cast to match.
        QCOMPARE(store.openError().code, int(DatabaseLoader::OpenError::NewerSchemaError));
        QVERIFY(!store.openError().message.isEmpty());
        QVERIFY(finished.count() >= 1);
        // Nothing of the file shows through, not even the record Old, yet the two fixed groups are
        // there, so code that asks for group 0 still gets one.
        QVERIFY(store.allFolders().isEmpty());
        QVERIFY(store.documentsFromIdList({1, 2}).isEmpty());
        QCOMPARE(store.groups().size(), 2);

        // Edits are taken, in memory only.
        const Document::Pointer added = storeTestDocument(QStringLiteral("New"));
        store.groupFromId(0)->addDocuments({added});
        QVERIFY(store.idFromDocument(added) > 0);
        QCOMPARE(store.documentFromUuid(added->fieldValue<QString>(DocumentEnums::UuidField)),
                 added);
        store.commitAutoTransaction();
        // All titles are joined into one text, so the exact match shows two things at once: Old is
        // still in the file and New never got there. The commit comes first so that a stray write
        // would be visible here.
        QCOMPARE(
                library.one(QStringLiteral("SELECT group_concat(title) FROM Documents")).toString(),
                QStringLiteral("Old"));
    }
};

CORVANTA_TEST_CLASS(LocalDataStoreTest)
#include "tst_LocalDataStore.moc"
