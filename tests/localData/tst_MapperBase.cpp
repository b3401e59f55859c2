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
        QCOMPARE(first.cachedQuery(QStringLiteral("SELECT 1")), query);
        QVERIFY(first.cachedQuery(QStringLiteral("SELECT  1")) != query);
        QVERIFY(second.cachedQuery(QStringLiteral("SELECT 1")) != query);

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
        SqliteDatabase *raw = db.data();
        {
            MapperBase mapper(db, nullptr);
            QVERIFY(mapper.cachedQuery(QStringLiteral("SELECT 1"))->exec());
            QCOMPARE(raw->activeQueriesCount(), 1);
        }
        QVERIFY(raw->isReallyOpen());
        QCOMPARE(raw->activeQueriesCount(), 0);

        // The mapper as the last holder: its statements go first, then the
        // connection closes cleanly. Only a clean close of the last
        // connection removes the write-ahead log.
        LogCapture log;
        const QString wal = dir.filePath(QStringLiteral("db.sqlite-wal"));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE t (v INTEGER)")));
        db->commitAutoTransaction();
        auto *mapper = new MapperBase(db, nullptr);
        QVERIFY(mapper->cachedQuery(QStringLiteral("SELECT 2"))->exec());
        db.reset();
        QVERIFY(raw->isReallyOpen());
        QVERIFY(QFile::exists(wal));
        delete mapper;
        const QString logged = log.text();
        QVERIFY2(!logged.contains(QStringLiteral("unable to close")), qPrintable(logged));
        QVERIFY2(!logged.contains(QStringLiteral("Active database query")), qPrintable(logged));
        QVERIFY(!QFile::exists(wal));
    }
};

CORVANTA_TEST_CLASS(MapperBaseTest)
#include "tst_MapperBase.moc"
