/*
 * Checks a setting store that keeps its changes in memory and writes them to an SQLite table on
 * sync, asking an optional second store for keys it does not hold itself. The tests build
 * in-memory databases with settingsDatabase(), drive the store, and compare what it answers with
 * what row() finds in the table. The gap between those two views is the point: a change shows in
 * the store at once but in the table after a sync, a change of database or destruction. Failures
 * are provoked from outside, by renaming the table or adding a trigger, to show that unwritten
 * changes stay pending and can be retried.
 */
#include "common/TestRegistry.h"

#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QHash>
#include <QThread>
#include <QtTest>

#include <thread>

namespace {

// A fallback store in memory.
class MemoryStore : public SettingStore
{
public:
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    QVariant value(const QString &key, const QVariant &defaultValue) const override { return values.value(key, defaultValue); }
    void remove(const QString &key) override { values.remove(key); }
    void clear() override { values.clear(); }
    void sync() override {}
    // The answer is false to match the plain QHash below, which has no locking.
    bool isThreadSafe() const override { return false; }
    // Public so that a test can seed the fallback directly, without a call through the interface.
    QHash<QString, QVariant> values;
};

// Every call makes a separate database, which movingBetweenDatabases() relies on when it holds two
// at once. The primary key allows one row for a key. The value column has no declared type, so
// SQLite stores what it is given without converting it to a column type.
SqliteDatabase::Pointer settingsDatabase()
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                                        SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
    SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Settings (key TEXT PRIMARY KEY, value)"));
    return db;
}

// Reads the table through the static reader and not through a store object, so neither pending
// changes nor a fallback can colour the result. A key without a row gives a null QVariant, which
// the tests use to prove absence.
QVariant row(SqliteDatabase::Pointer db, const QString &key)
{
    return DatabaseSettingStore::readValue(db, key, QStringLiteral("Settings"));
}

} // namespace

// Qt Test runs the private slots as test cases. They build their own databases and stores, so none
// depends on another having run before it.
class DatabaseSettingStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void fallbackUntilSetLocally()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        MemoryStore fallback;
        fallback.values.insert(QStringLiteral("view/citationStyle"), QStringLiteral("global"));
        DatabaseSettingStore store(db, QStringLiteral("Settings"), &fallback);
        QCOMPARE(store.value(QStringLiteral("view/citationStyle"), QVariant()), QVariant(QStringLiteral("global")));
        // Neither the table nor the fallback has this key, so the caller's default of 7 comes
        // back.
        QCOMPARE(store.value(QStringLiteral("missing"), 7), QVariant(7));

        store.setValue(QStringLiteral("view/citationStyle"), QStringLiteral("local"));
        QCOMPARE(store.value(QStringLiteral("view/citationStyle"), QVariant()), QVariant(QStringLiteral("local")));
        // The store already answers "local" while the table has no row: setValue() alone does not
        // write.
        QVERIFY(row(db, QStringLiteral("view/citationStyle")).isNull());
        store.sync();
        QCOMPARE(row(db, QStringLiteral("view/citationStyle")), QVariant(QStringLiteral("local")));
        QVERIFY(!store.isDirty());

        // Removal takes away the local value and leaves the fallback alone, so the key reads as
        // "global" again instead of becoming empty.
        store.remove(QStringLiteral("view/citationStyle"));
        store.sync();
        QVERIFY(row(db, QStringLiteral("view/citationStyle")).isNull());
        QCOMPARE(store.value(QStringLiteral("view/citationStyle"), QVariant()), QVariant(QStringLiteral("global")));
    }

    // Removes and sets one key between two syncs. The later set has to cancel the pending removal;
    // if the sync still carried it out after the write, the row with 2 would be gone.
    void removeThenSetKeepsTheRow()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
        store.setValue(QStringLiteral("a"), 1);
        store.sync();
        store.remove(QStringLiteral("a"));
        store.setValue(QStringLiteral("a"), 2);
        store.sync();
        QCOMPARE(row(db, QStringLiteral("a")), QVariant(QStringLiteral("2")));
    }

    // Once a sync has carried out the deletions the store has to forget them. If it kept the list,
    // the last sync here would delete the row for "a" that was inserted behind its back.
    void clearedKeysAreDeletedOnce()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
        store.setValue(QStringLiteral("a"), true);
        store.setValue(QStringLiteral("b"), 2.5);
        store.sync();
        store.clear();
        store.sync();
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Settings")), 0);

        // The deletions are done: a row another writer adds later survives
        // this store's next sync.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Settings VALUES ('a', 'other writer')")));
        // Gives the second sync a change of its own to write, so that it has real work to do while
        // "a" must stay untouched.
        store.setValue(QStringLiteral("c"), 3);
        store.sync();
        QCOMPARE(row(db, QStringLiteral("a")), QVariant(QStringLiteral("other writer")));
        QCOMPARE(row(db, QStringLiteral("c")), QVariant(QStringLiteral("3")));
    }

    void failedWriteStaysPending()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
        // With the table under another name, statements that refer to Settings fail, while the
        // database itself stays open and usable.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("ALTER TABLE Settings RENAME TO Elsewhere")));
        store.setValue(QStringLiteral("kept"), QStringLiteral("value"));
        // One call covers one message, and Qt Test fails the test if an announced message does not
        // come. The two calls therefore require the failing sync to log two SQL errors.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        store.sync();
        QVERIFY(store.isDirty());
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("ALTER TABLE Elsewhere RENAME TO Settings")));
        // The value is not set again: this sync can write it just because the failed one kept it
        // pending.
        store.sync();
        QVERIFY(!store.isDirty());
        QCOMPARE(row(db, QStringLiteral("kept")), QVariant(QStringLiteral("value")));
    }

    // Covers a sync that succeeds in part. The update of "kept" may go through while the deletion
    // of "gone" is refused, and the refused key has to stay on the list for the next attempt.
    void failedRemovalStaysPending()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
        store.setValue(QStringLiteral("gone"), 1);
        store.setValue(QStringLiteral("kept"), 2);
        store.sync();
        // Deletions fail; writes still work.
        QVERIFY(SqliteUtils::exec(
                db,
                QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Settings "
                               "BEGIN SELECT RAISE(ABORT, 'no deletions'); END")));
        store.remove(QStringLiteral("gone"));
        store.setValue(QStringLiteral("kept"), 3);
        // The (?s) option lets the dot match line breaks too, so the trigger's text may stand on a
        // later line of the message than the prefix.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("(?s)^SQL Error:.*no deletions")));
        store.sync();
        QVERIFY(store.isDirty());
        QCOMPARE(store.pendingRemovals(), QStringList {QStringLiteral("gone")});
        QCOMPARE(row(db, QStringLiteral("gone")), QVariant(QStringLiteral("1")));
        // The row is still in the table, as the check above shows, yet the store must not return
        // it: a pending removal hides the stored value.
        QVERIFY(!store.value(QStringLiteral("gone"), QVariant()).isValid());

        QVERIFY(SqliteUtils::exec(db, QStringLiteral("DROP TRIGGER refuse")));
        store.sync();
        QVERIFY(!store.isDirty());
        QVERIFY(store.pendingRemovals().isEmpty());
        QVERIFY(row(db, QStringLiteral("gone")).isNull());
        QCOMPARE(row(db, QStringLiteral("kept")), QVariant(QStringLiteral("3")));
    }

    void destructionWritesPendingChanges()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        {
            // The inner scope ends the store's life before the query below. No sync is called, so
            // the write can come from the destructor alone.
            DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
            store.setValue(QStringLiteral("late"), QByteArray("\x01\x02", 2));
        }
        // Queries the column directly instead of using row(), so the two bytes are compared as
        // SQLite returns them, without the store's own reader in between.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT value FROM Settings WHERE key = 'late'")),
                 QVariant(QByteArray("\x01\x02", 2)));
    }

    void movingBetweenDatabases()
    {
        SqliteDatabase::Pointer first = settingsDatabase();
        SqliteDatabase::Pointer second = settingsDatabase();
        QVERIFY(SqliteUtils::exec(second, QStringLiteral("INSERT INTO Settings VALUES ('second', 'x')")));
        MemoryStore fallback;
        fallback.values.insert(QStringLiteral("fallback"), 1);

        // A store may start with a null database. The fallback still answers, and a database can
        // be given later.
        DatabaseSettingStore store(SqliteDatabase::Pointer(), QStringLiteral("Settings"), &fallback);
        QCOMPARE(store.value(QStringLiteral("fallback"), QVariant()), QVariant(1));
        store.setValue(QStringLiteral("lost"), 1);
        store.setDatabase(first);
        // Values set with no database belong to no library.
        QVERIFY(!store.value(QStringLiteral("lost"), QVariant()).isValid());
        store.setValue(QStringLiteral("first"), 1);
        // Switching has two duties: the pending value "first" is written to the old database
        // before it is let go, and the values held in memory are dropped so that they don't appear
        // to belong to the new one.
        store.setDatabase(second);
        QCOMPARE(row(first, QStringLiteral("first")), QVariant(QStringLiteral("1")));
        QVERIFY(!store.value(QStringLiteral("first"), QVariant()).isValid());
        QCOMPARE(store.value(QStringLiteral("second"), QVariant()), QVariant(QStringLiteral("x")));
        QCOMPARE(store.database().data(), second.data());
    }

    // The store is created on the test's thread. A sync asked for by another thread is queued to
    // run there, so the change can be set from anywhere while the write waits for this thread's
    // event loop.
    void syncFromAnotherThreadRunsOnTheStoresThread()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
        QVERIFY(store.isThreadSafe());
        // std::thread: its join orders the thread's writes in a way the
        // thread sanitizer sees, unlike QThread::wait().
        std::thread thread([&store] {
            store.setValue(QStringLiteral("from thread"), 1);
            store.sync();
        });
        thread.join();
        QVERIFY(store.isDirty()); // queued, not yet run
        // The macro processes events while it waits, which lets the queued sync run. A plain check
        // would find the store dirty for as long as this thread stayed busy.
        QTRY_VERIFY(!store.isDirty());
        QCOMPARE(row(db, QStringLiteral("from thread")), QVariant(QStringLiteral("1")));
    }

    // Settings keeps the values it has read, so a change made directly in the store has to reach
    // that cache. Without notice the second comparison would still give the cached 14 instead of
    // 30, and after the removal the default of 14 has to return.
    void settingsCachesHearOfChanges()
    {
        SqliteDatabase::Pointer db = settingsDatabase();
        DatabaseSettingStore store(db, QStringLiteral("Settings"), nullptr);
        Settings settings(&store);
        const Settings::Key key = Settings::General_RecentlyAddedDays;
        QCOMPARE(settings.value(key).toInt(), 14); // now cached
        store.setValue(Settings::keyName(key), 30);
        QCOMPARE(settings.value(key).toInt(), 30);
        store.remove(Settings::keyName(key));
        QCOMPARE(settings.value(key).toInt(), 14);
    }
};

CORVANTA_TEST_CLASS(DatabaseSettingStoreTest)
#include "tst_DatabaseSettingStore.moc"
