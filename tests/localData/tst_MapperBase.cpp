/*
 * Checks which calls to MapperBase share a prepared statement, and how the cached statements and
 * the SQLite connection end without blocking each other. The sharing test runs on an in-memory
 * database. The two lifetime tests need a real file in a temporary directory, since they look for
 * the write-ahead log beside it. Both start capturing log output before the connection closes and
 * search it afterwards for complaints about the close.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "localData/MapperBase.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QTemporaryDir>
#include <QtTest>

class MapperBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void statementsPerMapper()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                                            SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        MapperBase first(db, nullptr);
        MapperBase second(db, nullptr);
        SqlQuery *query = first.cachedQuery(QStringLiteral("SELECT 1"));
        // The cache goes by the exact SQL text. The same text gives the same pointer, a second
        // space is enough for another statement, and another mapper on the same connection keeps
        // its own.
        QCOMPARE(first.cachedQuery(QStringLiteral("SELECT 1")), query);
        QVERIFY(first.cachedQuery(QStringLiteral("SELECT  1")) != query);
        QVERIFY(second.cachedQuery(QStringLiteral("SELECT 1")) != query);

        // newQuery() goes past the cache even for a text that is cached, and the caller owns the
        // result. Deleting it must leave the cached statement usable, which the exec() and next()
        // below show.
        SqlQuery *owned = first.newQuery(QStringLiteral("SELECT 1"));
        QVERIFY(owned != query);
        delete owned;
        QVERIFY(query->exec());
        QVERIFY(query->next());
        QCOMPARE(first.database().data(), db.data());
    }

    void connectionOutlivesItsStatements()
    {
        QTemporaryDir dir;
        SqliteDatabase::Pointer db = SqliteDatabase::create(dir.filePath(QStringLiteral("db.sqlite")),
                                                            SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        // This plain pointer does not count as a holder, so the test can watch the connection
        // without keeping it alive. It must not be used after the last Pointer is gone.
        SqliteDatabase *raw = db.data();
        {
            MapperBase mapper(db, nullptr);
            QVERIFY(mapper.cachedQuery(QStringLiteral("SELECT 1"))->exec());
            // The SELECT was executed but neither read to its end nor reset, so it counts as
            // active. Destroying the mapper brings the count back to 0, while db keeps the
            // connection open.
            QCOMPARE(raw->activeQueriesCount(), 1);
        }
        QVERIFY(raw->isReallyOpen());
        QCOMPARE(raw->activeQueriesCount(), 0);

        // The mapper as the last holder: its statements go first, then the
        // connection closes cleanly. Only a clean close of the last
        // connection removes the write-ahead log.
        LogCapture log;
        const QString wal = dir.filePath(QStringLiteral("db.sqlite-wal"));
        // The write gives the log something to hold. Checking that the file exists just before the
        // mapper is deleted gives its absence afterwards a meaning.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE t (v INTEGER)")));
        db->commitAutoTransaction();
        auto *mapper = new MapperBase(db, nullptr);
        QVERIFY(mapper->cachedQuery(QStringLiteral("SELECT 2"))->exec());
        // From here the mapper's own reference is what keeps the connection open, so deleting the
        // mapper closes it.
        db.reset();
        QVERIFY(raw->isReallyOpen());
        QVERIFY(QFile::exists(wal));
        delete mapper;
        const QString logged = log.text();
        QVERIFY2(!logged.contains(QStringLiteral("unable to close")), qPrintable(logged));
        QVERIFY2(!logged.contains(QStringLiteral("Active database query")), qPrintable(logged));
        QVERIFY(!QFile::exists(wal));
    }

    // A mapper kept past its connection's close (the sync tokens' one, held
    // by the sync steps) must not stop the close: its idle statements end
    // and are prepared again once the connection is open again.
    void closeEndsTheStatementsAMapperStillHolds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        const SqliteDatabase::OpenFlags flags = SqliteDatabase::ReadWrite | SqliteDatabase::Create;
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, flags, nullptr);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE t (v INTEGER)")));
        MapperBase mapper(db, nullptr);
        const QString insert = QStringLiteral("INSERT INTO t (v) VALUES (:v)");
        const QString select = QStringLiteral("SELECT max(v) FROM t");
        SqlQuery *written = mapper.cachedQuery(insert);
        written->bindValue(":v", 7);
        QVERIFY(written->exec());
        SqlQuery *read = mapper.cachedQuery(select);
        QVERIFY(read->exec() && read->next());
        QCOMPARE(read->value(0).toInt(), 7);
        // After next() the statement still stands on its row. The reset makes it idle before
        // close() is called.
        read->reset();

        LogCapture log;
        // This is an explicit close: db and the mapper both still refer to the connection object,
        // which is why the same object can be opened again below.
        QVERIFY(db->close());
        QVERIFY(!db->isOpen());
        const QString logged = log.text();
        QVERIFY2(!logged.contains(QStringLiteral("unable to close")), qPrintable(logged));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

        // The cached statements themselves go on, prepared again.
        QVERIFY(db->open(path, flags, nullptr));
        // Pointers taken before the close stay valid and are what the cache returns. The maximum
        // moving from 7 to 9 shows that both statements work on the reopened file.
        QCOMPARE(mapper.cachedQuery(insert), written);
        written->bindValue(":v", 9);
        QVERIFY(written->exec());
        QCOMPARE(mapper.cachedQuery(select), read);
        QVERIFY(read->exec() && read->next());
        QCOMPARE(read->value(0).toInt(), 9);
        read->reset();
    }
};

CORVANTA_TEST_CLASS(MapperBaseTest)
#include "tst_MapperBase.moc"
