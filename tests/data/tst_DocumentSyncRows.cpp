/*
 * Checks how DocumentMapper stores, reads, updates and deletes rows of the RemoteDocuments table,
 * plus one lookup in DocumentFiles. The tests build their own LibraryTestDatabase and put a mapper
 * on its connection, so no rows pass from one test to the next. Rows go in either as plain SQL,
 * which allows spellings and NULLs of the test's choosing, or through the mapper's own save
 * methods. Results are then compared both through the mapper and through direct queries, so a
 * mistake shared by its writing and reading code would still show. LogCapture is set up before a
 * read whose warnings matter.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QtTest>

#include <algorithm>

class DocumentSyncRowsTest : public QObject
{
    Q_OBJECT

private:
    // The values are pasted into the SQL unchanged, so the caller quotes strings itself and keeps
    // the column order: documentId, remoteUuid, groupId, status, inTrash. If the insert fails,
    // QVERIFY records the failure but returns from this helper only; the calling test goes on.
    static void insertRow(const LibraryTestDatabase &library, const QString &values)
    {
        QVERIFY(library.exec(QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, "
                                            "groupId, status, inTrash) VALUES (%1)")
                                     .arg(values)));
    }

private slots:
    // QtTest runs this by its name, once, before the first test function of the class.
    void initTestCase() { Document::initClass(); }

    void markAsRemovedKeepsTheRowWithoutItsDocument()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // The trash flag is written here as the text 'false' or 'true', while other tests insert 0
        // and 1. The mapper has to read both forms.
        insertRow(library, QStringLiteral("5, 'r5', 2, 'ObjectUnchanged', 'false'"));
        insertRow(library, QStringLiteral("6, 'r6', 2, 'ObjectModified', 'true'"));

        // The row survives with a NULL documentId and the status ObjectRemoved. Its remote uuid is
        // then what still identifies it.
        QVERIFY(mapper.markAsRemoved(5));
        QVERIFY(library
                        .one(QStringLiteral(
                                "SELECT documentId FROM RemoteDocuments WHERE remoteUuid = 'r5'"))
                        .isNull());
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT status FROM RemoteDocuments WHERE remoteUuid = 'r5'"))
                         .toString(),
                 QStringLiteral("ObjectRemoved"));

        // The NULL documentId comes back as 0. The indexes below rely on r5 being returned ahead
        // of r6.
        const QVector<DocumentMapper::SyncData> rows = mapper.fetchSyncInfo();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).documentId, 0);
        QCOMPARE(rows.at(0).remoteUuid, QStringLiteral("r5"));
        QCOMPARE(rows.at(0).groupId, 2);
        QCOMPARE(rows.at(0).status, RemoteEnums::ObjectRemoved);
        QCOMPARE(rows.at(1).documentId, 6);
        QCOMPARE(rows.at(1).status, RemoteEnums::ObjectModified);
        QVERIFY(rows.at(1).inTrash);

        // No row carries document id 5 any more, so this succeeds without deleting anything and
        // the count stays at 2. The removed row can be deleted only by its remote uuid, which
        // brings the count to 1.
        QVERIFY(mapper.removeSyncInfo(5));
        QCOMPARE(library.count(QStringLiteral("RemoteDocuments")), 2);
        QVERIFY(mapper.removeSyncInfoByRemoteUuid(QStringLiteral("r5")));
        QCOMPARE(library.count(QStringLiteral("RemoteDocuments")), 1);
    }

    // Each row gives a status text as stored, the status it must read as, and whether reading it
    // logs a warning. Matching ignores case; a text that matches no key falls back to
    // ObjectUnchanged and is logged.
    void statusTextsReadBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<RemoteEnums::RemoteStatusType>("expected");
        QTest::addColumn<bool>("logged");

        QTest::newRow("key") << "ObjectCreated" << RemoteEnums::ObjectCreated << false;
        QTest::newRow("lower case") << "objectmodified" << RemoteEnums::ObjectModified << false;
        QTest::newRow("upper case") << "OBJECTREMOVED" << RemoteEnums::ObjectRemoved << false;
        QTest::newRow("no key") << "ObjectVanished" << RemoteEnums::ObjectUnchanged << true;
    }

    void statusTextsReadBack()
    {
        QFETCH(QString, stored);
        QFETCH(RemoteEnums::RemoteStatusType, expected);
        QFETCH(bool, logged);

        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // The remote uuid is a real NULL here, and must come back as a null string rather than
        // just an empty one.
        insertRow(library, QStringLiteral("1, NULL, 0, '%1', 0").arg(stored));
        LogCapture log;
        const QVector<DocumentMapper::SyncData> rows = mapper.fetchSyncInfo();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().status, expected);
        QVERIFY(rows.first().remoteUuid.isNull());
        QVERIFY(!rows.first().inTrash);
        // Comparing with the flag checks both directions: ObjectVanished has to be logged, and the
        // three known texts must not be.
        QCOMPARE(log.text().contains(QStringLiteral("Unknown RemoteStatusType %1").arg(stored)),
                 logged);
    }

    // Rows whose status texts repeat and change, in every spelling, each
    // read as its own text alone reads.
    void statusesOfSuccessiveRows()
    {
        // Equal texts stand next to each other, and next to near misses, so that a status carried
        // over wrongly from the row before would show. Rows 0 to 2 change only in case, rows 6 and
        // 7 hold a non-ASCII letter, and row 9 has a zero character and an x after a valid key,
        // followed by the plain key in row 10.
        const QStringList texts = {"ObjectCreated", "ObjectCreated", "objectcreated",
                                   "ObjectVanished", "ObjectVanished", "ObjectUnchanged",
                                   "ObjectÜnchanged", "ObjectÜnchanged", "ObjectModified",
                                   "ObjectRemoved" + QString(QChar(0)) + "x", "ObjectRemoved"};
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        for (int row = 0; row < texts.size(); ++row) {
            // The values are bound instead of pasted into the statement, because SQLite reads SQL
            // text only up to the first zero character and row 9 contains one.
            SqliteQuery insert(library.db);
            QVERIFY(insert.prepare(QStringLiteral(
                    "INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, status, "
                    "inTrash) VALUES (:id, :uuid, 3, :status, :trash)")));
            insert.bindValue(":id", row + 1);
            insert.bindValue(":uuid", QStringLiteral("u-%1").arg(row));
            insert.bindValue(":status", texts.at(row));
            insert.bindValue(":trash", row % 2 == 0);
            QVERIFY(insert.exec());
        }
        LogCapture log;
        const QVector<DocumentMapper::SyncData> rows = mapper.fetchSyncInfo();
        // An unknown text is looked up, and logged, at each of its rows.
        QCOMPARE(log.text().count(QStringLiteral("Unknown RemoteStatusType ObjectVanished")), 2);
        // The log is counted before the loop below, which calls statusFromName on the same unknown
        // texts while the capture is still active and could add to the count.
        QCOMPARE(rows.size(), texts.size());
        for (int row = 0; row < rows.size(); ++row) {
            // Kept in a named variable so that the bytes outlive the constData() pointer given to
            // QVERIFY2 as the failure message.
            const QByteArray where = texts.at(row).toUtf8();
            // What the status column reads back as on its own.
            const QVariant stored = library.one(
                    QStringLiteral("SELECT status FROM RemoteDocuments WHERE documentId = %1")
                            .arg(row + 1));
            // The expected status comes from the text the database gives back, not from the text
            // that was bound, since the two may differ for the row with the zero character.
            QVERIFY2(rows.at(row).status == DocumentMapper::statusFromName(stored.toString()),
                     where.constData());
            QCOMPARE(rows.at(row).documentId, row + 1);
            QCOMPARE(rows.at(row).groupId, 3);
            QCOMPARE(rows.at(row).remoteUuid, QStringLiteral("u-%1").arg(row));
            QCOMPARE(rows.at(row).inTrash, row % 2 == 0);
        }
        // The loop compares the mapper with its own statusFromName, so two results are also fixed
        // by hand: the unknown text gives ObjectUnchanged, and the key followed by a zero
        // character gives ObjectRemoved.
        QCOMPARE(rows.at(3).status, RemoteEnums::ObjectUnchanged);
        QCOMPARE(rows.at(9).status, RemoteEnums::ObjectRemoved);
    }

    // The rows read ahead on a connection of their own are the rows the
    // mapper reads; they are given up where the mapper's connection wrote
    // since, and none are read where they could miss its rows.
    void syncRowsReadAheadAsTheMapperReadsThem()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("The rows are read ahead only beside a second core");
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // An unknown status text is logged.
        LogCapture log;
        const QStringList texts = {"ObjectCreated", "objectmodified", "ObjectVanished",
                                   "ObjectUnchanged", "ObjectRemoved", "ObjectUnchanged"};
        // The different periods mix zero ids, NULL uuids, groups, statuses and trash flags. Row
        // 10, for example, gets id 11, a NULL uuid, group 0, 'ObjectRemoved' and trash 0; row 35
        // gets both id 0 and a NULL uuid.
        for (int row = 0; row < 600; ++row)
            insertRow(library, QStringLiteral("%1, %2, %3, '%4', %5")
                                       .arg(row % 7 == 0 ? 0 : row + 1)
                                       .arg(row % 5 == 0 ? QStringLiteral("NULL")
                                                         : QStringLiteral("'u-%1'").arg(row))
                                       .arg(row / 100)
                                       .arg(texts.at(row % texts.size()))
                                       .arg(row % 2));
        // Read on the mapper's own connection before anything is read ahead. Nothing is written
        // until the first comparison is done, so both readings must agree.
        const QVector<DocumentMapper::SyncData> expected = mapper.fetchSyncInfo();
        QCOMPARE(expected.size(), 600);
        const auto same = [](const QVector<DocumentMapper::SyncData> &a,
                             const QVector<DocumentMapper::SyncData> &b) {
            // With both end iterators given, std::equal returns false for lists of different
            // length instead of reading past the shorter one.
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](const DocumentMapper::SyncData &x, const DocumentMapper::SyncData &y) {
                                  // QString's == takes a null and an empty string as equal, so
                                  // isNull() is compared as well. Otherwise a NULL uuid read as an
                                  // empty text would go unnoticed.
                                  return x.documentId == y.documentId
                                          && x.remoteUuid == y.remoteUuid
                                          && x.remoteUuid.isNull() == y.remoteUuid.isNull()
                                          && x.groupId == y.groupId && x.status == y.status
                                          && x.inTrash == y.inTrash;
                              });
        };

        {
            // The block destroys the reader before the next step begins, so each case starts with
            // a read-ahead of its own.
            std::unique_ptr<DocumentMapper::SyncInfoAhead> ahead = mapper.fetchSyncInfoAhead();
            QVERIFY(ahead);
            QVector<DocumentMapper::SyncData> rows;
            QVERIFY(ahead->take(&rows));
            QVERIFY(same(rows, expected));
        }
        // A row changed on the mapper's connection meanwhile: the rows read
        // ahead may not hold it.
        {
            std::unique_ptr<DocumentMapper::SyncInfoAhead> ahead = mapper.fetchSyncInfoAhead();
            QVERIFY(ahead);
            // Document 2 is in row 1, whose 'objectmodified' already reads as ObjectModified. The
            // rows would therefore compare equal, and take() has to refuse because of the write
            // itself. It returns false and leaves the caller's list empty.
            mapper.updateSyncStatus(2, RemoteEnums::ObjectModified);
            QVector<DocumentMapper::SyncData> rows;
            QVERIFY(!ahead->take(&rows));
            QVERIFY(rows.isEmpty());
        }
        // Inside a transaction the reader would not see its rows.
        library.db->startTransaction();
        insertRow(library, QStringLiteral("9001, 'late', 1, 'ObjectCreated', 0"));
        // A null pointer says that nothing is being read ahead, so a caller has to test it before
        // take() and fall back to fetchSyncInfo(). That call uses the connection that made the
        // insert and therefore sees the uncommitted row: 600 + 1 = 601.
        QVERIFY(!mapper.fetchSyncInfoAhead());
        QCOMPARE(mapper.fetchSyncInfo().size(), 601);
        // Once the transaction is over, reading ahead is possible again. Each pointer returned in
        // the loop below is a temporary, destroyed at the end of its statement while the reading
        // may still be under way.
        QVERIFY(library.db->endTransaction());
        // Given up unread: the reading stops and is waited for.
        for (int i = 0; i < 5; ++i)
            QVERIFY(mapper.fetchSyncInfoAhead());
    }

    void saveAndUpdateSyncInfo()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        DocumentMapper::SyncData data;
        data.documentId = 3;
        // saveSyncInfo does not store this uuid: the query below finds NULL in both rows. A uuid
        // enters the table through the updateSyncStatus overload that takes one.
        data.remoteUuid = QStringLiteral("never-written");
        data.groupId = 4;
        data.status = RemoteEnums::ObjectCreated;
        data.inTrash = true;
        mapper.saveSyncInfo(data);
        mapper.saveSyncInfo(data);
        // A NULL remote uuid never conflicts on the key.
        QCOMPARE(library.count(QStringLiteral("RemoteDocuments")), 2);
        // Queried directly to fix the stored form: the status is written as its key name and the
        // trash flag as the text 'true'.
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT COUNT(*) FROM RemoteDocuments WHERE remoteUuid IS "
                                     "NULL AND status = 'ObjectCreated' AND inTrash = 'true'"))
                         .toInt(),
                 2);

        // Clears the two rows of document 3 first, so that the next save leaves a single row to
        // receive the uuid. Two rows could not both take the same key.
        QVERIFY(mapper.removeSyncInfo(3));
        mapper.saveSyncInfo(data);
        // Finds the row by document id and writes both uuid and status. It has to come before the
        // lookups below, which search by that uuid; group 4 and the trash flag still come from the
        // save.
        mapper.updateSyncStatus(3, QStringLiteral("remote-3"), RemoteEnums::ObjectUnchanged);
        QCOMPARE(mapper.getGroupIdFromRemoteDocumentUuid(QStringLiteral("remote-3")), 4);
        QVERIFY(mapper.getSyncTrashStatus(QStringLiteral("remote-3")));
        QVERIFY(mapper.updateSyncTrashStatus(QStringLiteral("remote-3"), false));
        QVERIFY(!mapper.getSyncTrashStatus(QStringLiteral("remote-3")));
        mapper.updateSyncStatus(3, RemoteEnums::ObjectModified);
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT status FROM RemoteDocuments WHERE documentId = 3"))
                         .toString(),
                 QStringLiteral("ObjectModified"));

        // Lookups of an unknown uuid give the defaults.
        QCOMPARE(mapper.getGroupIdFromRemoteDocumentUuid(QStringLiteral("unknown")), 0);
        QVERIFY(!mapper.getSyncTrashStatus(QStringLiteral("unknown")));

        QVERIFY(mapper.removeSyncInfoByGroupId(4));
        QCOMPARE(library.count(QStringLiteral("RemoteDocuments")), 0);
    }

    void syncedRowsByServerTrash()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // Saves a document and returns its new id, which the sync rows inserted below have to
        // refer to.
        const auto addDocument = [&](bool deletionPending) {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::DeletionPendingField, deletionPending);
            return int(mapper.saveNewDocument(document));
        };
        // The four documents cover each pairing of the local deletion flag with the server's trash
        // flag. The fifth has no sync row and must appear in neither result.
        const int deletedHere = addDocument(true);
        const int deletedEverywhere = addDocument(true);
        const int restoredHere = addDocument(false);
        const int untouched = addDocument(false);
        addDocument(true); // without a sync row
        insertRow(library,
                  QStringLiteral("%1, 'a', 1, 'ObjectUnchanged', 'false'").arg(deletedHere));
        insertRow(library,
                  QStringLiteral("%1, 'b', 1, 'ObjectUnchanged', 'true'").arg(deletedEverywhere));
        insertRow(library,
                  QStringLiteral("%1, 'c', 2, 'ObjectUnchanged', 'true'").arg(restoredHere));
        insertRow(library, QStringLiteral("%1, 'd', 2, 'ObjectUnchanged', 'false'").arg(untouched));

        // By the server's side of the trash; the store compares with the
        // documents' own state.
        const auto ids = [](const QVector<DocumentMapper::SyncData> &rows) {
            QList<int> found;
            for (const DocumentMapper::SyncData &row : rows)
                found.append(row.documentId);
            // Sorted so that the check does not depend on the order of the result. The expected
            // lists name the document saved first before the later one, which relies on ids
            // growing with each save.
            std::sort(found.begin(), found.end());
            return found;
        };
        // deletedHere is included although its document is pending deletion, because the selection
        // goes by the row's inTrash column alone.
        const QVector<DocumentMapper::SyncData> outOfTrash = mapper.getSyncedByServerTrash(false);
        QCOMPARE(ids(outOfTrash), (QList<int> {deletedHere, untouched}));
        for (const DocumentMapper::SyncData &row : outOfTrash) {
            // The rows were inserted as ObjectUnchanged, but this query hands them out as
            // ObjectModified.
            QCOMPARE(row.status, RemoteEnums::ObjectModified);
            QVERIFY(!row.inTrash);
        }
        const auto deleted = std::find_if(outOfTrash.cbegin(), outOfTrash.cend(), [&](const auto &row) {
            return row.documentId == deletedHere;
        });
        // Has to pass before the iterator is dereferenced below; a failing QVERIFY leaves the test
        // here.
        QVERIFY(deleted != outOfTrash.cend());
        QCOMPARE(deleted->remoteUuid, QStringLiteral("a"));
        QCOMPARE(deleted->groupId, 1);

        const QVector<DocumentMapper::SyncData> inTrash = mapper.getSyncedByServerTrash(true);
        QCOMPARE(ids(inTrash), (QList<int> {deletedEverywhere, restoredHere}));
        for (const DocumentMapper::SyncData &row : inTrash)
            QVERIFY(row.inTrash);
    }

    void fileByRemoteUuid()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        const Corvanta::Uuid uuid = Corvanta::Uuid::createUuid();
        // The uuid is stored without curly brackets, the form in which findFileIdByRemoteId has to
        // look for it.
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO DocumentFiles (documentId, hash, unlinked, "
                               "remoteFileUuid) VALUES (9, 'abc', 'false', '%1')")
                        .arg(uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets))));
        const Option<DocumentFile::Id> found = mapper.findFileIdByRemoteId(uuid);
        QVERIFY(found.hasValue());
        // A file is identified by its document id together with its hash, so both must come from
        // the row found. A uuid that no row holds gives an empty Option.
        QCOMPARE(found.value(), DocumentFile::Id(9, QStringLiteral("abc")));
        QVERIFY(!mapper.findFileIdByRemoteId(Corvanta::Uuid::createUuid()).hasValue());
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class,
// as done below; without it the meta-object that lists the test slots is not there to link.
CORVANTA_TEST_CLASS(DocumentSyncRowsTest)
#include "tst_DocumentSyncRows.moc"
