/*
 * Runs EventMapper against a real SQLite file and checks what it writes, reads back, marks as sent
 * and prunes. init() builds a fresh database with four tables before each run, data rows included,
 * and cleanup() lets go of it afterwards. Tests either save through the mapper and look at the
 * tables with plain SQL, or change the tables with SQL and read through the mapper, so a mistake
 * made alike in writing and reading does not cancel out. A small helper hooks into SQLite to count
 * how many INSERT statements are compiled.
 */
#include "common/TestRegistry.h"

#include "localData/EventMapper.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The tables as the library schema creates them.
const char *const eventMapperTestSchema[] = {
        "CREATE TABLE EventLog (id INTEGER PRIMARY KEY AUTOINCREMENT,type VARCHAR NOT "
        "NULL,timestamp INTEGER NOT "
        "NULL,sent BOOLEAN NOT NULL)",
        "CREATE TABLE EventAttributes (eventId INTEGER,attribute VARCHAR NOT NULL,value VARCHAR "
        "NOT NULL,PRIMARY KEY "
        "(eventId, attribute),FOREIGN KEY(eventId) REFERENCES EventLog(id))",
        "CREATE TABLE Documents (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid VARCHAR NOT NULL "
        "UNIQUE)",
        "CREATE TABLE RemoteDocuments (documentId INTEGER, remoteId INTEGER, remoteUuid VARCHAR, "
        "groupId INTEGER, "
        "status VARCHAR, inTrash BOOLEAN)",
};

// The braced, lower-case form is 38 characters long. The remoteUuids rows derive their upper-case
// and brace-less variants from it.
const QString eventMapperTestUuid = QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}");

// Counts the INSERT statements SQLite compiles, per table: the authorizer
// is asked once for every statement prepared.
class PreparedInsertCounter
{
public:
    // Hands SQLite a raw pointer to this object as the callback context, so the counter must stay
    // at its address until the destructor has taken the callback off again.
    explicit PreparedInsertCounter(const SqliteDatabase::Pointer &database)
        : m_database(database)
    {
        sqlite3_set_authorizer(database->sqliteDatabaseHandle(), &PreparedInsertCounter::authorize,
                               this);
    }
    // The connection lives on in the test's m_db after the counter has gone. Left registered, the
    // callback would write through a dangling pointer at the next INSERT that is prepared.
    ~PreparedInsertCounter()
    {
        sqlite3_set_authorizer(m_database->sqliteDatabaseHandle(), nullptr, nullptr);
    }

    // Keyed by table name. A table that no INSERT was prepared for has no entry, and value() then
    // gives 0.
    QHash<QString, int> insertsPrepared;

private:
    // Must be static to fit SQLite's C callback, hence the cast of the context back to the
    // counter. For SQLITE_INSERT the first string argument is the table name.
    static int authorize(void *context, int action, const char *table, const char *, const char *,
                         const char *)
    {
        if (action == SQLITE_INSERT)
            ++static_cast<PreparedInsertCounter *>(context)
                      ->insertsPrepared[QString::fromUtf8(table)];
        // SQLITE_OK lets the statement through. Any other answer would deny the action or make
        // SQLite ignore it, and so change the behaviour being measured.
        return SQLITE_OK;
    }

    // Kept so that the destructor can reach the same connection's handle.
    SqliteDatabase::Pointer m_database;
};

} // namespace

class EventMapperTest : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object and shared by all runs, which is why init() has to remove
    // the file left by the run before.
    QTemporaryDir m_dir;
    SqliteDatabase::Pointer m_db;

    // The timestamp is set off from the id by 1000, so event 5 has the timestamp 1005 and mixed-up
    // columns show at once.
    Event numbered(int id, Event::Type type = Event::Import)
    {
        Event event(type);
        event.setSequenceNumber(id);
        event.setTimestamp(1000 + id);
        return event;
    }

    // Both ends are included, so 1 to 15 gives 15 events. Each event has exactly one attribute,
    // Count, which lets the pruning test expect as many attribute rows as event rows.
    QVector<Event> numberedRange(int first, int last)
    {
        QVector<Event> events;
        for (int id = first; id <= last; ++id)
            events.append(numbered(id).set(Event::Count, id));
        return events;
    }

    bool exec(const QString &sql) { return SqliteUtils::exec(m_db, sql); }

    QVariant one(const QString &sql) { return SqliteUtils::queryResultOneData(m_db, sql); }

    // Frees the tests from the order in which getUnsentEvents() returns events. Two events with
    // the same number would collapse into the later one and show up as a smaller size.
    static QHash<int, Event> byId(const QVector<Event> &events)
    {
        QHash<int, Event> result;
        for (const Event &event : events)
            result.insert(event.sequenceNumber(), event);
        return result;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The result is ignored on purpose: before the first run there is no file to remove.
        QFile::remove(m_dir.filePath(QStringLiteral("library.sqlite")));
        m_db = SqliteDatabase::create(m_dir.filePath(QStringLiteral("library.sqlite")),
                                      SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        QVERIFY(m_db->isReallyOpen());
        for (const char *sql : eventMapperTestSchema)
            QVERIFY(exec(QString::fromLatin1(sql)));
    }

    // Runs after each test, failed ones included, so the handle is dropped before init() deletes
    // the file.
    void cleanup() { m_db.reset(); }

    void saveWritesRows()
    {
        EventMapper mapper(m_db, nullptr);
        Event event = numbered(5);
        event.set(Event::Importer, QStringLiteral("BibTeX")).set(Event::DocumentsCount, 12);
        mapper.save(event);

        SqliteQuery row(m_db);
        QVERIFY(row.exec(QStringLiteral("SELECT id, type, timestamp, sent FROM EventLog")));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 5);
        QCOMPARE(row.value(1).toString(), QStringLiteral("Import"));
        QCOMPARE(row.value(2).toUInt(), 1005u);
        // The flag is stored as a word. A BOOLEAN column has numeric affinity in SQLite, which
        // leaves text that is not a number as it is, so a query comparing sent with 0 would not
        // find this row.
        QCOMPARE(row.value(3).toString(), QStringLiteral("false"));
        QVERIFY(!row.next());

        SqliteQuery attributes(m_db);
        // The table's primary key is made of two columns, so rowid is separate from it and follows
        // insertion. The rows must come in the order in which the attributes were set.
        QVERIFY(attributes.exec(QStringLiteral(
                "SELECT eventId, attribute, value FROM EventAttributes ORDER BY rowid")));
        QStringList rows;
        while (attributes.next())
            rows << QStringLiteral("%1 %2 %3")
                            .arg(attributes.value(0).toString(), attributes.value(1).toString(),
                                 attributes.value(2).toString());
        QCOMPARE(rows,
                 QStringList({QStringLiteral("5 Importer BibTeX"),
                              QStringLiteral("5 DocumentsCount 12")}));

        // Saved again before and after every send: nothing doubles.
        mapper.save(QVector<Event> {event});
        // The event id and the pair of event id and attribute are primary keys, so a second save
        // may neither add rows nor fail: still one event row and two attribute rows.
        QCOMPARE(SqliteUtils::countRows(m_db, QStringLiteral("EventLog")), 1);
        QCOMPARE(SqliteUtils::countRows(m_db, QStringLiteral("EventAttributes")), 2);
        QCOMPARE(mapper.lastEventId(), 5);
    }

    void unsentEventsReadBack()
    {
        EventMapper mapper(m_db, nullptr);
        Event first = numbered(1, Event::CopyCitations);
        // One text, one integer and one boolean, to show the text each type turns into: "apa", "3"
        // and "true".
        first.set(Event::StyleId, QStringLiteral("apa"))
                .set(Event::Count, 3)
                .set(Event::ManualMerge, true);
        Event second = numbered(2, Event::SyncFailed);
        second.set(Event::ErrorMessage, QStringLiteral("timeout"));
        mapper.save(QVector<Event> {first, second});

        const QHash<int, Event> read = byId(mapper.getUnsentEvents());
        QCOMPARE(read.size(), 2);
        const Event back = read.value(1);
        QCOMPARE(back.type(), Event::CopyCitations);
        QCOMPARE(back.timestamp(), 1001u);
        QVERIFY(!back.sent());
        // Values come back as their texts, in the stored order.
        Event expected(Event::CopyCitations);
        expected.set(Event::StyleId, QStringLiteral("apa"))
                .set(Event::Count, QStringLiteral("3"))
                .set(Event::ManualMerge, QStringLiteral("true"));
        QCOMPARE(back.attributes().size(), 3);
        for (const Event::AttributeValue &pair : expected.attributes())
            QCOMPARE(back.get(pair.first).toString(), pair.second.toString());
        QCOMPARE(read.value(2).get(Event::ErrorMessage).toString(), QStringLiteral("timeout"));
    }

    void unknownNamesAreDropped()
    {
        EventMapper mapper(m_db, nullptr);
        mapper.save(QVector<Event> {numbered(1).set(Event::Importer, QStringLiteral("RIS")),
                                    numbered(2).set(Event::Importer, QStringLiteral("BibTeX")),
                                    numbered(3).set(Event::Importer, QStringLiteral("EndNote"))});
        // Type names are matched without regard to case, so event 1 still reads as Import.
        QVERIFY(exec(QStringLiteral("UPDATE EventLog SET type='import' WHERE id=1")));
        // An unknown type drops the whole event, leaving two of the three.
        QVERIFY(exec(QStringLiteral("UPDATE EventLog SET type='RenamedLongAgo' WHERE id=2")));
        // An unknown attribute costs only itself: event 3 comes back with its Importer.
        QVERIFY(exec(
                QStringLiteral("INSERT INTO EventAttributes VALUES (3, 'RetiredAttribute', 'x')")));

        const QHash<int, Event> read = byId(mapper.getUnsentEvents());
        QCOMPARE(read.keys().size(), 2);
        QCOMPARE(read.value(1).type(), Event::Import);
        QVERIFY(!read.contains(2));
        QCOMPARE(read.value(3).attributes().size(), 1);
        QCOMPARE(read.value(3).get(Event::Importer).toString(), QStringLiteral("EndNote"));
    }

    // A value is replaced only if it is a braced, lower-case uuid of a document that has a remote
    // row. Just the first data row meets all of this; the other four expect the value back
    // unchanged.
    void remoteUuids_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasRemoteRow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known remotely") << eventMapperTestUuid << true << "remote-7";
        QTest::newRow("no remote row") << eventMapperTestUuid << false << eventMapperTestUuid;
        // The upper-case uuid does exist as document 8 with "remote-8", so getting the value back
        // unchanged shows that this form is not mapped, not that the lookup found nothing.
        QTest::newRow("upper case")
                << eventMapperTestUuid.toUpper() << true << eventMapperTestUuid.toUpper();
        // Skips the opening brace and takes 36 characters, which leaves the closing brace out.
        const QString bare = eventMapperTestUuid.mid(1, 36);
        QTest::newRow("without braces") << bare << true << bare;
        QTest::newRow("plain text") << "Nature" << true << "Nature";
    }

    void remoteUuids()
    {
        QFETCH(QString, value);
        QFETCH(bool, hasRemoteRow);
        QFETCH(QString, expected);
        QVERIFY(exec(QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (7, '%1')")
                             .arg(eventMapperTestUuid)));
        // SQLite compares text by case unless told otherwise, so the UNIQUE constraint accepts
        // both spellings as two documents.
        QVERIFY(exec(QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (8, '%1')")
                             .arg(eventMapperTestUuid.toUpper())));
        if (hasRemoteRow) {
            QVERIFY(exec(QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid) "
                                        "VALUES (7, 'remote-7')")));
            QVERIFY(exec(QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid) "
                                        "VALUES (8, 'remote-8')")));
        }

        EventMapper mapper(m_db, nullptr);
        // Any attribute holding a braced uuid is mapped, not only DocumentId.
        mapper.save(numbered(1, Event::ViewCatalog)
                            .set(Event::DocumentId, value)
                            .set(Event::Id, value));
        const QVector<Event> read = mapper.getUnsentEvents();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).get(Event::DocumentId).toString(), expected);
        QCOMPARE(read.at(0).get(Event::Id).toString(), expected);
    }

    void markAsSent()
    {
        EventMapper mapper(m_db, nullptr);
        mapper.save(numberedRange(1, 15));
        // The limit is inclusive: of 1 to 15, the events 1 to 10 become sent and 11 to 15 stay
        // unsent.
        mapper.markAsSent(10);
        QCOMPARE(mapper.sentEventCount(), 10);
        QVector<int> ids;
        for (const Event &event : mapper.getUnsentEvents())
            ids.append(event.sequenceNumber());
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QVector<int>({11, 12, 13, 14, 15}));

        // An event saved as sent ("true") counts as sent too.
        mapper.save(numbered(16).set(Event::Count, 1));
        Event sent = numbered(17);
        sent.setSent(true);
        mapper.save(sent);
        QCOMPARE(mapper.sentEventCount(), 11);
        QCOMPARE(mapper.getUnsentEvents().size(), 6);
    }

    // Pruning takes the oldest events first. Of 2500 unsent events the first 500 go and 2000 stay;
    // of 300 sent and 100 unsent the first 100 sent go, leaving 200 sent and all the unsent; 100
    // sent and 50 unsent stay untouched.
    void pruning_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("firstLeft");
        QTest::newRow("2500 unsent") << 2500 << 0 << 501;
        QTest::newRow("300 sent, 100 unsent") << 400 << 300 << 101;
        QTest::newRow("few events") << 150 << 100 << 1;
    }

    void pruning()
    {
        QFETCH(int, total);
        QFETCH(int, sent);
        QFETCH(int, firstLeft);
        EventMapper mapper(m_db, nullptr);
        mapper.save(numberedRange(1, total));
        // Skipped for 0, so the first data row prunes a table in which nothing was ever marked.
        if (sent > 0)
            mapper.markAsSent(sent);
        mapper.deleteOldEvents();

        QCOMPARE(mapper.firstEventId(), firstLeft);
        QCOMPARE(mapper.lastEventId(), total);
        // The ids left form one run without gaps, both ends included: 2500 - 501 + 1 = 2000.
        QCOMPARE(mapper.totalNumberEvents(), total - firstLeft + 1);
        // No attribute is left without its event.
        QCOMPARE(one(QStringLiteral("SELECT MIN(eventId) FROM EventAttributes")).toInt(),
                 firstLeft);
        // With one attribute per event the two tables must shrink alike: 400 - 101 + 1 = 300 rows
        // here as well.
        QCOMPARE(SqliteUtils::countRows(m_db, QStringLiteral("EventAttributes")),
                 total - firstLeft + 1);
    }

    void emptyTables()
    {
        EventMapper mapper(m_db, nullptr);
        // With no rows there is no smallest or largest id, and the mapper reports 0, a number
        // AUTOINCREMENT does not hand out by itself.
        QCOMPARE(mapper.firstEventId(), 0);
        QCOMPARE(mapper.lastEventId(), 0);
        QCOMPARE(mapper.sentEventCount(), 0);
        mapper.deleteOldEvents();
        QVERIFY(mapper.getUnsentEvents().isEmpty());
    }

    void statementsArePreparedOncePerBatch()
    {
        EventMapper mapper(m_db, nullptr);
        QVector<Event> events;
        for (int id = 1; id <= 50; ++id)
            events.append(numbered(id).set(Event::Count, id).set(Event::Name, QStringLiteral("n")));
        // Created after init() has made the tables and just before the save, so only statements
        // prepared by save() are counted.
        PreparedInsertCounter counter(m_db);
        mapper.save(events);
        // One compiled statement per table serves the whole batch. Preparing anew for each row
        // would give 50 here and 100 for the attributes.
        QCOMPARE(counter.insertsPrepared.value(QStringLiteral("EventLog")), 1);
        QCOMPARE(counter.insertsPrepared.value(QStringLiteral("EventAttributes")), 1);
        QCOMPARE(SqliteUtils::countRows(m_db, QStringLiteral("EventAttributes")), 100);
    }

    void attributesOfAFailedEventRowAreNotWritten()
    {
        EventMapper mapper(m_db, nullptr);
        // Saved before the trigger exists, so its Count attribute is the single row expected at
        // the end.
        mapper.save(numbered(1).set(Event::Count, 1));
        // A trigger refuses the row of event 2.
        QVERIFY(exec(
                QStringLiteral("CREATE TRIGGER refuseTwo BEFORE INSERT ON EventLog WHEN NEW.id = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // Has to be installed before the save that causes the warning. It also makes the test fail
        // if no warning containing "refused" appears, so the error must be reported and not
        // swallowed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
        mapper.save(QVector<Event> {numbered(2).set(Event::Name, QStringLiteral("lost"))});
        QCOMPARE(SqliteUtils::countRows(m_db, QStringLiteral("EventAttributes")), 1);
        // Event 2 was the only one with a Name, so a count of 0 shows that its attribute was held
        // back along with its row.
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM EventAttributes WHERE attribute='Name'"))
                         .toInt(),
                 0);
    }
};

CORVANTA_TEST_CLASS(EventMapperTest)
#include "tst_EventMapper.moc"
