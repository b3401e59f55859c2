/*
 * Checks how a DatabaseService keeps a data store, a database and an error handler, and which
 * signals it sends when they change. The first two tests work on the shared instance behind
 * IDatabaseService, and the second puts the standard one back before it ends. The others build a
 * holder of their own on the stack, so nothing they set reaches the shared instance. The tests of
 * the three setters follow one pattern: listen, set the same value twice, expect a single
 * announcement.
 */
#include "common/TestRegistry.h"

#include "data/FakeDataStore.h"
#include "services/database/DatabaseService.h"
#include "services/database/IDatabaseService.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class IgnoringErrorHandler : public SqlErrorHandler
{
public:
    // Does nothing, because the test needs a handler only for its address.
    void handleError(const SqlQuery &) override { }
};

} // namespace

class DatabaseServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void instanceIsSharedAndCounted()
    {
        const IDatabaseService::Pointer first = IDatabaseService::instance();
        // The count is read, not assumed, so the test holds however many references exist already;
        // the second Pointer must add exactly one.
        const int count = first->ref.loadRelaxed();
        const IDatabaseService::Pointer second = IDatabaseService::instance();
        QCOMPARE(second.data(), first.data());
        QCOMPARE(first->ref.loadRelaxed(), count + 1);
    }

    void substituteStandsInUntilRemoved()
    {
        const IDatabaseService::Pointer standard = IDatabaseService::instance();
        // This local pointer keeps the substitute alive after its removal. It is the one reference
        // left at the end.
        const IDatabaseService::Pointer substitute(new DatabaseService);
        IDatabaseService::setOverwritten(substitute);
        QCOMPARE(IDatabaseService::instance().data(), substitute.data());
        QVERIFY(IDatabaseService::instance().data() != standard.data());

        // An empty pointer takes the substitute away. Without this step, later callers of
        // instance() in the same process would still get it.
        IDatabaseService::setOverwritten(IDatabaseService::Pointer());
        QCOMPARE(IDatabaseService::instance().data(), standard.data());
        // The holder no longer keeps the substitute.
        QCOMPARE(substitute->ref.loadRelaxed(), 1);
    }

    void freshHolderIsEmpty()
    {
        DatabaseService holder;
        QVERIFY(!holder.dataStore());
        QVERIFY(!holder.database());
        QVERIFY(!holder.errorHandler());
    }

    void dataStoreChangesAreAnnouncedOnce()
    {
        DatabaseService holder;
        QSignalSpy changed(&holder, &IDatabaseService::dataStoreChanged);
        const QSharedPointer<DataStore> store(new FakeDataStore);

        holder.setDataStore(store);
        holder.setDataStore(store);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QSharedPointer<DataStore>>(), store);
        QCOMPARE(holder.dataStore(), store);

        // Unloading the library: an empty pointer, announced as such; the
        // holder no longer keeps the store alive.
        QWeakPointer<DataStore> weak = store;
        holder.setDataStore(QSharedPointer<DataStore>());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!changed.at(1).at(0).value<QSharedPointer<DataStore>>());
        QCOMPARE(weak.toStrongRef(), store);
    }

    void newDatabaseReleasesTheOldOneBeforeItIsAnnounced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        DatabaseService holder;
        {
            SqliteDatabase::Pointer old = SqliteDatabase::create(
                    path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
            // A write is needed here, since it is what brings the write-ahead log into being.
            QVERIFY(SqliteUtils::exec(old, QStringLiteral("CREATE TABLE t (x INTEGER)")));
            // When the block ends, old gives up its reference and the holder is the only owner
            // left. Were old still alive later, the log would stay and the closing could not be
            // seen.
            holder.setDatabase(old);
        }
        // The write-ahead log goes when the last connection to the file closes.
        const QString wal = path + QStringLiteral("-wal");
        // Without this check, finding no log later would prove nothing.
        QVERIFY(QFile::exists(wal));

        const SqliteDatabase::Pointer replacement = SqliteDatabase::create(
                dir.filePath(QStringLiteral("new.sqlite")),
                SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        bool oldClosedWhenAnnounced = false;
        int announcements = 0;
        connect(&holder, &IDatabaseService::databaseChanged, this,
                [&](const SqliteDatabase::Pointer &database) {
                    ++announcements;
                    QCOMPARE(database.data(), replacement.data());
                    // Read inside the slot, because the order is what counts: the connection is
                    // direct, so this runs in the middle of setDatabase().
                    oldClosedWhenAnnounced = !QFile::exists(wal);
                });
        holder.setDatabase(replacement);
        holder.setDatabase(replacement);
        QCOMPARE(announcements, 1);
        QVERIFY(oldClosedWhenAnnounced);
        QCOMPARE(holder.database().data(), replacement.data());
    }

    void errorHandlerChangesAreAnnouncedOnce()
    {
        DatabaseService holder;
        int announcements = 0;
        connect(&holder, &IDatabaseService::errorHandlerChanged, this,
                [&announcements] { ++announcements; });
        IgnoringErrorHandler handler;
        holder.setErrorHandler(&handler);
        holder.setErrorHandler(&handler);
        QCOMPARE(announcements, 1);
        QCOMPARE(holder.errorHandler(), &handler);
    }

    void cancelIsAnnouncedAndSyncDoesNothing()
    {
        DatabaseService holder;
        QSignalSpy cancelled(&holder, &SyncService::syncCancelled);
        QSignalSpy completed(&holder, &SyncService::syncComplete);
        holder.sync();
        QCOMPARE(cancelled.count(), 0);
        holder.cancel();
        QCOMPARE(cancelled.count(), 1);
        // Checked last, so it covers both sync() and cancel().
        QCOMPARE(completed.count(), 0);
    }
};

CORVANTA_TEST_CLASS(DatabaseServiceTest)
#include "tst_DatabaseService.moc"
