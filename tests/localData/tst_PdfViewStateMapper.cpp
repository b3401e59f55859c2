/*
 * Tests the mapper that stores PDF view states in the LastReadStates table of an SQLite library.
 * Each test builds its own in-memory database, adds documents, and then saves and reads states
 * through a mapper on that database. A row is identified by document id and file hash together, so
 * saving the same pair again updates it. The tests also cover what is lost on the way through the
 * table, which documents count as recent activity, malformed hashes, and a failure in the middle
 * of a batch.
 */
#include "common/TestRegistry.h"

#include "localData/PdfViewStateMapperImpl.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QtTest>

namespace {

const QString ViewStateHashA = QStringLiteral("a94a8fe5ccb19ba61c4c0873d391e987982fbbd3");
const QString ViewStateHashB = QStringLiteral("0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33");

// The columns the library schema gives these tables, as far as the view
// states reach into them.
SqliteDatabase::Pointer libraryWithViewStates()
{
    // The database lives in memory, so no file is left behind and a test starts with empty tables.
    SqliteDatabase::Pointer db
            = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                     SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
    SqliteUtils::importSql(db,
                           QStringLiteral("CREATE TABLE Documents (id INTEGER PRIMARY KEY, "
                                          "deletionPending BOOL NOT NULL DEFAULT 'false');\n"
                                          "CREATE TABLE RemoteDocuments (documentId INTEGER NOT "
                                          "NULL PRIMARY KEY, groupId INTEGER NOT NULL);\n"
                                          "CREATE TABLE LastReadStates (documentId INTEGER NOT "
                                          "NULL, hash VARCHAR NOT NULL, page INTEGER NOT NULL, "
                                          "horizontalPosition FLOAT, verticalPosition FLOAT NOT "
                                          "NULL, zoomMode INTEGER, zoomFactor FLOAT, "
                                          "rotation INTEGER, status VARCHAR, timestamp VARCHAR, "
                                          "PRIMARY KEY (documentId, hash), "
                                          "FOREIGN KEY (documentId) REFERENCES Documents(id));\n"));
    return db;
}

// Adds the document and, for a groupId of 0 or more, the row that ties it to a group. A negative
// groupId leaves that row out, which stands for a document that was never synced; 0 is the
// personal library. The deletion flag is written as the text 'true' or 'false', matching the
// column's default.
void addDocument(const SqliteDatabase::Pointer &db, int id, int groupId,
                 bool deletionPending = false)
{
    SqliteUtils::exec(
            db,
            QStringLiteral("INSERT INTO Documents (id, deletionPending) VALUES (%1, '%2')")
                    .arg(id)
                    .arg(deletionPending ? "true" : "false"));
    if (groupId >= 0)
        SqliteUtils::exec(
                db,
                QStringLiteral("INSERT INTO RemoteDocuments VALUES (%1, %2)").arg(id).arg(groupId));
}

// Times of this century: the table keeps them as text, which sorts like the
// numbers only while they have the same count of digits.
const qint64 ViewStateTimeBase = Q_INT64_C(1700000000000);

// Sets every option, with values such as 12.5 and 1.5 that a float holds exactly, so that they
// survive storage without rounding.
PdfViewState viewState(int documentId, const QString &hash, quint16 page,
                       qint64 msecs = ViewStateTimeBase)
{
    PdfViewState state(QPointF(12.5, 700), page, PdfViewState::CustomZoom, 1.5f, 90);
    state.setFileId(DocumentFile::Id(documentId, hash));
    state.setTimestamp(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    return state;
}

int rowCount(const SqliteDatabase::Pointer &db)
{
    return SqliteUtils::countRows(db, QStringLiteral("LastReadStates"));
}

// Counts the reported errors instead of handling them, so a test can tell one failure from
// several.
class CountingErrorHandler : public SqlErrorHandler
{
public:
    void handleError(const SqlQuery &) override { ++errors; }
    int errors = 0;
};

} // namespace

class PdfViewStateMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void saveInsertsThenUpdates()
    {
        SqliteDatabase::Pointer db = libraryWithViewStates();
        addDocument(db, 1, 0);
        PdfViewStateMapperImpl mapper(db, nullptr);

        QVERIFY(!mapper.viewStateExists(DocumentFile::Id(1, ViewStateHashA)));
        QVERIFY(mapper.save(viewState(1, ViewStateHashA, 3)));
        QVERIFY(mapper.viewStateExists(DocumentFile::Id(1, ViewStateHashA)));
        // Same document and hash as before, so this has to replace page 3 by page 9 and leave a
        // single row.
        QVERIFY(mapper.save(viewState(1, ViewStateHashA, 9)));
        QCOMPARE(rowCount(db), 1);
        QCOMPARE(mapper.fetch(DocumentFile::Id(1, ViewStateHashA)).value().position().pageNumber(),
                 quint16(9));

        // Both parts of the key must match: neither the right document with another hash nor the
        // right hash with another document finds the row.
        QVERIFY(!mapper.fetch(DocumentFile::Id(1, ViewStateHashB)).hasValue());
        QVERIFY(!mapper.fetch(DocumentFile::Id(2, ViewStateHashA)).hasValue());
    }

    void roundTrip_data()
    {
        QTest::addColumn<PdfViewState>("state");
        QTest::addColumn<PdfViewState>("expected");

        PdfViewState full = viewState(1, ViewStateHashA, 4, 1234567890123);
        full.setStatus(QStringLiteral("ObjectModified"));
        QTest::newRow("every value") << full << full;

        // The position is given, but the three options are unset, to show what the table makes of
        // missing values.
        PdfViewState bare(QPointF(123.456789, 0.5), 2, Option<PdfViewState::ZoomMode>(),
                          Option<float>(), Option<int>());
        bare.setFileId(DocumentFile::Id(1, ViewStateHashA));
        bare.setTimestamp(QDateTime::fromMSecsSinceEpoch(5, Qt::UTC));
        PdfViewState bareRead = bare;
        // No zoom mode stays none; no factor and no rotation read back as 0.
        bareRead.setZoomFactor(0.0f);
        // An unset option and 0 compare as different, so without these two changes the final
        // comparison would fail.
        bareRead.setRotation(0);
        // The position comes back with float precision. 123.456789 has no exact float, so the
        // expected value takes the same rounding, while 0.5 is exact and stays as it is.
        bareRead.setPosition(PdfPoint(2, QPointF(double(123.456789f), 0.5)));
        QTest::newRow("no options") << bare << bareRead;
    }

    void roundTrip()
    {
        QFETCH(PdfViewState, state);
        QFETCH(PdfViewState, expected);
        SqliteDatabase::Pointer db = libraryWithViewStates();
        addDocument(db, 1, 0);
        PdfViewStateMapperImpl mapper(db, nullptr);
        QVERIFY(mapper.save(state));
        const Option<PdfViewState> read = mapper.fetch(state.fileId());
        QVERIFY(read.hasValue());
        QCOMPARE(read.value().zoomMode().hasValue(), expected.zoomMode().hasValue());
        QCOMPARE(read.value().zoomFactor().hasValue(), expected.zoomFactor().hasValue());
        QCOMPARE(read.value().rotation().value(), expected.rotation().value());
        QCOMPARE(read.value().position().point(), expected.position().point());
        // The table has no column for the id, so a state that was read has none.
        QVERIFY(read.value().id().isNull());
        // operator== covers timestamp and status too, which the single checks above leave out.
        // Those checks mainly show which value is wrong when a row fails.
        QVERIFY(read.value() == expected);
    }

    void newestActivitiesOfThePersonalLibrary()
    {
        SqliteDatabase::Pointer db = libraryWithViewStates();
        PdfViewStateMapperImpl mapper(db, nullptr);
        QVector<PdfViewState> states;
        for (int id = 1; id <= 25; ++id) {
            addDocument(db, id, 0);
            // Times rise with the id, one second apart, so document 25 is the newest.
            states.append(
                    viewState(id, ViewStateHashA, 1, ViewStateTimeBase + Q_INT64_C(1000) * id));
        }
        addDocument(db, 100, 7); // a shared group's document
        addDocument(db, 101, 0, true); // in the trash
        addDocument(db, 102, -1); // never synced
        // These three are newer than the other 25: their times lie more than 1000000 ms after the
        // base, against at most 25000. If one were not filtered out, it would come first in the
        // result and shift the rest.
        for (int id : {100, 101, 102})
            states.append(viewState(id, ViewStateHashB, 1, ViewStateTimeBase + 1000000 + id));
        QVERIFY(mapper.saveActivities(states));

        const QVector<PdfViewState> recent = mapper.fetchAllActivities();
        // 28 states are stored and 25 qualify, but no more than the newest 20 are returned.
        QCOMPARE(recent.size(), 20);
        for (int i = 0; i < recent.size(); ++i) {
            // Newest first: index 0 is document 25 and index 19 is document 6.
            QCOMPARE(recent.at(i).fileId().documentId, 25 - i);
            QCOMPARE(recent.at(i).timestamp().toMSecsSinceEpoch(),
                     ViewStateTimeBase + Q_INT64_C(1000) * (25 - i));
        }
    }

    void hashesFromOutsideAreBoundAndChecked_data()
    {
        QTest::addColumn<QString>("hash");

        // Pasted into the SQL text, the quote would end the literal and the rest would make the
        // condition true, so the row of document 1 would seem to match. As a bound value it is
        // just a hash that no row has.
        QTest::newRow("quote") << QStringLiteral("x' OR '1'='1");
        QTest::newRow("statement") << QStringLiteral("'); DROP TABLE LastReadStates; --");
        // One character short of a hash that is in the table, so a comparison by prefix would
        // wrongly find it.
        QTest::newRow("too short") << ViewStateHashA.left(39);
        QTest::newRow("empty") << QString();
    }

    void hashesFromOutsideAreBoundAndChecked()
    {
        QFETCH(QString, hash);
        SqliteDatabase::Pointer db = libraryWithViewStates();
        addDocument(db, 1, 0);
        PdfViewStateMapperImpl mapper(db, nullptr);
        // A proper row is stored first, so that a lookup that matches too much has something to
        // find.
        QVERIFY(mapper.save(viewState(1, ViewStateHashA, 1)));

        QVERIFY(!mapper.viewStateExists(DocumentFile::Id(1, hash)));
        QVERIFY(!mapper.fetch(DocumentFile::Id(1, hash)).hasValue());
        // Saving has to refuse such a hash, not merely fail to find it: the row count below stays
        // at 1.
        QVERIFY(!mapper.save(viewState(1, hash, 2)));
        QCOMPARE(rowCount(db), 1);
        QVERIFY(SqliteUtils::containsTable(db, QStringLiteral("LastReadStates")));
    }

    void saveActivitiesGoesOnAfterAFailure()
    {
        SqliteDatabase::Pointer db = libraryWithViewStates();
        addDocument(db, 1, 0);
        addDocument(db, 3, 0);
        // The second row is refused.
        SqliteUtils::exec(db,
                          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LastReadStates "
                                         "WHEN NEW.documentId = 2 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Declared before the mapper, which gets a pointer to it, so it is destroyed after the
        // mapper.
        CountingErrorHandler errors;
        PdfViewStateMapperImpl mapper(db, &errors);
        // The failing state stands in the middle: the result is false, yet the state before it
        // stays stored and the one after it is still saved, which leaves two rows and one reported
        // error.
        QVERIFY(!mapper.saveActivities({viewState(1, ViewStateHashA, 1),
                                        viewState(2, ViewStateHashA, 1),
                                        viewState(3, ViewStateHashA, 1)}));
        QVERIFY(mapper.viewStateExists(DocumentFile::Id(3, ViewStateHashA)));
        QCOMPARE(rowCount(db), 2);
        QCOMPARE(errors.errors, 1);
        // An empty list has nothing that can fail and counts as success.
        QVERIFY(mapper.saveActivities({}));
    }
};

CORVANTA_TEST_CLASS(PdfViewStateMapperTest)
#include "tst_PdfViewStateMapper.moc"
