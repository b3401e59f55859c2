/*
 * Checks the encrypted store for a signed-in user's id, e-mail and refresh token, working on the
 * real file at its fixed path. init() empties that place before each run, and inner scopes close
 * one store before the next opens the file, so that a second store shows what really reached the
 * disk. The main distinction tested is between a file that can never be read, which is moved aside
 * and replaced, and one that is out of reach for now, which must be kept. A sign-out that meets a
 * lock is recorded in a separate file of pending removals and completed by a later start. Captured
 * log text is searched both for expected messages and for the token, which must not appear.
 */
#include "common/FilePermissionsEnforced.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "shared/DatabaseLockHolder.h"

#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// A distinctive text, so that a search of the captured log cannot match it by chance.
const char secretToken[] = "refresh-6c1f0e9a-secret";

// The trailing wildcard also finds files that SQLite puts beside the database and the copies moved
// aside as "Settings.sqlite.unreadable-". The result is empty when the folder does not exist yet.
QStringList credentialFiles()
{
    const QFileInfo path(DatabaseSettingStoreEncrypted::databasePath());
    return path.dir().entryList({QStringLiteral("Settings.sqlite*")}, QDir::Files, QDir::Name);
}

void removeCredentialFiles()
{
    const QFileInfo path(DatabaseSettingStoreEncrypted::databasePath());
    // credentialFiles() returns a finished list, so deleting files inside the loop does not
    // disturb the iteration.
    for (const QString &name : credentialFiles())
        QFile::remove(path.dir().filePath(name));
}

} // namespace

class DatabaseSettingStoreEncryptedTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so the second
    // row of a table does not meet the files of the first.
    void init() { removeCredentialFiles(); }

    void firstRunAndRoundTrip()
    {
        // Lives for the whole test, so the token check on the last line covers the output of all
        // three stores.
        LogCapture log;
        {
            // No file exists at this point: the constructor has to create it, and reads give empty
            // text until something is written.
            DatabaseSettingStoreEncrypted store;
            QVERIFY(store.readRefreshToken().isEmpty());
            QVERIFY(store.readUserUuid().isEmpty());
            store.writeUserUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
            store.writeEmail(QStringLiteral("ada@example.org"));
            store.writeRefreshToken(QLatin1String(secretToken));
            QCOMPARE(store.readRefreshToken(), QLatin1String(secretToken));
        }
        // A first start has no file to bring to the current key: nothing is
        // reported about one that cannot be opened.
        QVERIFY2(!log.text().contains(QLatin1String("unable to open database file")),
                 qPrintable(log.text()));
        QVERIFY2(!log.text().contains(QLatin1String("can't be open")), qPrintable(log.text()));
        const QString path = DatabaseSettingStoreEncrypted::databasePath();
        QVERIFY(SqliteDatabase::isEncryptedDatabase(path, true));
        {
            DatabaseSettingStoreEncrypted store;
            QCOMPARE(store.readRefreshToken(), QLatin1String(secretToken));
            QCOMPARE(store.readEmail(), QStringLiteral("ada@example.org"));
            // Clears the address with a null string. The comparison below treats null and empty
            // QStrings as equal, so it shows that the old address is gone and leaves open which of
            // the two is returned.
            store.writeEmail(QString());
        }
        {
            DatabaseSettingStoreEncrypted store;
            QCOMPARE(store.readEmail(), QString(QLatin1String("")));
        }
        QVERIFY(!log.text().contains(QLatin1String(secretToken)));
    }

    void signOutDeletesTheThreeRows()
    {
        {
            DatabaseSettingStoreEncrypted store;
            store.writeUserUuid(QStringLiteral("u"));
            store.writeEmail(QStringLiteral("e"));
            store.writeRefreshToken(QStringLiteral("t"));
        }
        // A default-constructed key opens the store's file, which lets the test look at and change
        // the rows directly.
        const SqlDatabaseKey key;
        {
            SqliteDatabase::Pointer db = SqliteDatabase::create(DatabaseSettingStoreEncrypted::databasePath(), SqliteDatabase::ReadWrite, &key);
            // A row the store does not own, to show that signing out deletes its three keys and
            // does not empty the table.
            QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Settings VALUES ('other', 'stays')")));
        }
        {
            DatabaseSettingStoreEncrypted store;
            store.deleteAllFromDatabase();
            QVERIFY(store.readRefreshToken().isEmpty());
        }
        SqliteDatabase::Pointer db = SqliteDatabase::create(DatabaseSettingStoreEncrypted::databasePath(), SqliteDatabase::ReadWrite, &key);
        // group_concat joins the remaining keys with commas, so the result equals "other" just
        // when that row is the sole one left. A forgotten e-mail row, for example, would make the
        // text longer.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT group_concat(key) FROM Settings")).toString(),
                 QStringLiteral("other"));
    }

    // Two kinds of file that the store's key cannot open: a sound database under a foreign key,
    // and bytes that are no database at all.
    void unreadableFilesAreMovedAsideAndRecreated_data()
    {
        QTest::addColumn<bool>("encryptedWithAnotherKey");
        QTest::newRow("another key") << true;
        QTest::newRow("not a database") << false;
    }

    void unreadableFilesAreMovedAsideAndRecreated()
    {
        QFETCH(bool, encryptedWithAnotherKey);
        const QString path = DatabaseSettingStoreEncrypted::databasePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (encryptedWithAnotherKey) {
            // A key built from a fresh UUID, in contrast to the default-constructed one that the
            // store's file opens with.
            const SqlDatabaseKey userKey(Corvanta::Uuid::createUuid());
            SqliteDatabase::Pointer db = SqliteDatabase::create(path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &userKey);
            // Creating a table forces a write. SQLite may leave a new file empty until then, and
            // an empty file would not test the wrong key.
            QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Settings (key, value)")));
        } else {
            // The QFile is local to this branch, so it is flushed and closed before the store
            // below opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'z'));
        }

        LogCapture log;
        DatabaseSettingStoreEncrypted store;
        QVERIFY(log.text().contains(QStringLiteral("Settings.sqlite can't be opened. Will be deleted and re-created")));
        store.writeRefreshToken(QStringLiteral("new"));
        QCOMPARE(store.readRefreshToken(), QStringLiteral("new"));
        const QStringList files = credentialFiles();
        // The old content is kept under another name, in exactly one copy. The joined list is
        // printed on failure to show what was found instead.
        QVERIFY2(files.filter(QStringLiteral("Settings.sqlite.unreadable-")).size() == 1, qPrintable(files.join(QLatin1Char(' '))));
        const SqlDatabaseKey key;
        // Opens the replacement with the default key while the store is still open, to prove that
        // the file was really made anew under that key.
        QVERIFY(SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &key)->isReallyOpen());
    }

    void lockedFileIsKept()
    {
        {
            DatabaseSettingStoreEncrypted store;
            store.writeRefreshToken(QLatin1String(secretToken));
        }
        // Holds a lock on the database through a connection of its own, until release() is called.
        DatabaseLockHolder holder;
        QVERIFY(holder.start(DatabaseSettingStoreEncrypted::databasePath(), SqliteDatabase::ReadWrite,
                             DatabaseLockHolder::AccountIndependentKey,
                             {QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), QStringLiteral("BEGIN EXCLUSIVE"),
                              QStringLiteral("INSERT OR REPLACE INTO Settings VALUES ('lock', 'held')")}));

        LogCapture log;
        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        // A short wait keeps the test quick, as the lock will not go away by itself. The setting
        // is a global default, so the old value is saved and put back before the ordinary stores
        // open.
        SqliteDatabase::setDefaultBusyTimeout(100);
        {
            DatabaseSettingStoreEncrypted store;
            // The token cannot be read now and comes back empty. That must not be taken as a
            // damaged file: the checks below demand that nothing was moved aside.
            QVERIFY(store.readRefreshToken().isEmpty());
        }
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        QVERIFY(!log.text().contains(QStringLiteral("Will be deleted")));
        QCOMPARE(credentialFiles().filter(QStringLiteral("unreadable")).size(), 0);
        QVERIFY(holder.release());

        DatabaseSettingStoreEncrypted store;
        // With the lock gone the same token is readable again, so the failed start neither
        // replaced nor overwrote the file.
        QCOMPARE(store.readRefreshToken(), QLatin1String(secretToken));
        QVERIFY(!log.text().contains(QLatin1String(secretToken)));
    }

    void fileWithoutReadPermissionIsKept()
    {
        {
            DatabaseSettingStoreEncrypted store;
            store.writeRefreshToken(QLatin1String(secretToken));
        }
        const QString path = DatabaseSettingStoreEncrypted::databasePath();
        // An empty set of permissions takes away reading and writing for everyone.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        LogCapture log;
        {
            const FilePermissionsEnforced enforced;
            QFile probe(path);
            // Makes sure that the permissions really bind this process. For a user who may read
            // any file the store would open normally, and the test would prove nothing.
            QVERIFY2(!probe.open(QIODevice::ReadOnly), "the file is still readable");
            DatabaseSettingStoreEncrypted store;
            QVERIFY(store.readRefreshToken().isEmpty());
        }
        QVERIFY(!log.text().contains(QStringLiteral("Will be deleted")));
        QCOMPARE(credentialFiles().filter(QStringLiteral("unreadable")).size(), 0);
        QVERIFY(QFile::exists(path));

        // The owner gets access back before the last store opens, which then has to find the old
        // token.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        DatabaseSettingStoreEncrypted store;
        QCOMPARE(store.readRefreshToken(), QLatin1String(secretToken));
    }

    void signOutWhileLockedIsNotLost_data()
    {
        // Holds the statements the lock holder runs, so that one test body covers both strengths
        // of lock.
        QTest::addColumn<QStringList>("lock");
        // No reader gets in: the store cannot even open the file.
        QTest::newRow("exclusive") << QStringList {
                QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"),
                QStringLiteral("BEGIN EXCLUSIVE"),
                QStringLiteral("INSERT OR REPLACE INTO Settings VALUES ('lock', 'held')")};
        // Readers get in, writers wait in vain.
        QTest::newRow("writer") << QStringList {
                QStringLiteral("BEGIN IMMEDIATE"),
                QStringLiteral("INSERT OR REPLACE INTO Settings VALUES ('lock', 'held')")};
    }

    void signOutWhileLockedIsNotLost()
    {
        QFETCH(QStringList, lock);
        {
            DatabaseSettingStoreEncrypted store;
            store.writeUserUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
            store.writeRefreshToken(QLatin1String(secretToken));
        }
        DatabaseLockHolder holder;
        QVERIFY(holder.start(DatabaseSettingStoreEncrypted::databasePath(),
                             SqliteDatabase::ReadWrite, DatabaseLockHolder::AccountIndependentKey,
                             lock));

        LogCapture log;
        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        SqliteDatabase::setDefaultBusyTimeout(100);
        {
            DatabaseSettingStoreEncrypted store;
            // The rows cannot be deleted while the lock is held. The store notes the removals in
            // the pending file and from then on answers as if they had been done.
            store.deleteAllFromDatabase();
            QVERIFY(store.readRefreshToken().isEmpty());
        }
        QVERIFY(log.text().contains(QStringLiteral("stay pending")));
        QVERIFY(QFile::exists(DatabaseSettingStoreEncrypted::pendingRemovalsPath()));
        // A start while the file is still locked does not bring the token back.
        {
            // With the "writer" lock this store can read the file, and the old token is still in
            // the table. The empty answers therefore have to come from the recorded removals and
            // not from a failed read.
            DatabaseSettingStoreEncrypted store;
            QVERIFY(store.readRefreshToken().isEmpty());
            QVERIFY(store.readUserUuid().isEmpty());
        }
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        QVERIFY(holder.release());

        {
            // The first start after the lock is released carries out the removals, after which the
            // pending file has to be gone.
            DatabaseSettingStoreEncrypted store;
            QVERIFY(store.readRefreshToken().isEmpty());
        }
        QVERIFY(!QFile::exists(DatabaseSettingStoreEncrypted::pendingRemovalsPath()));
        const SqlDatabaseKey key;
        SqliteDatabase::Pointer db = SqliteDatabase::create(
                DatabaseSettingStoreEncrypted::databasePath(), SqliteDatabase::ReadWrite, &key);
        QVERIFY(db->isReallyOpen());
        // A count of 0 covers the holder's own "lock" row as well, so the test also depends on
        // that insert not being committed.
        QCOMPARE(
                SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT count(*) FROM Settings"))
                        .toInt(),
                0);
        QVERIFY(!log.text().contains(QLatin1String(secretToken)));
    }

    // A sign-in after a sign-out that is still pending keeps the new token.
    void signInAfterPendingSignOut()
    {
        // Writes the list by hand, with one key on a line, to stand for a sign-out left over from
        // an earlier run.
        QFile pending(DatabaseSettingStoreEncrypted::pendingRemovalsPath());
        QVERIFY(QDir().mkpath(QFileInfo(pending).absolutePath()));
        QVERIFY(pending.open(QIODevice::WriteOnly));
        pending.write("CorvantaWeb/oauth2RefreshToken\n");
        pending.close();
        {
            DatabaseSettingStoreEncrypted store;
            // The list is consumed by the constructor, before the new token is written. If it were
            // still there, the next start would delete the new token along with the old one.
            QVERIFY(!pending.exists());
            store.writeRefreshToken(QStringLiteral("new"));
        }
        DatabaseSettingStoreEncrypted store;
        QCOMPARE(store.readRefreshToken(), QStringLiteral("new"));
    }
};

CORVANTA_TEST_CLASS(DatabaseSettingStoreEncryptedTest)
#include "tst_DatabaseSettingStoreEncrypted.moc"
