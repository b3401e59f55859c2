/*
 * Checks that encrypted SQLite libraries stay usable when their key changes, and that files no
 * known key fits are refused. The tests call prepareEncryptedDatabaseToBeOpened on a path in a
 * temporary directory and judge the outcome by reopening the file, by its stored row or bytes, or
 * by captured log text. The log phrases are matched literally, so rewording a message means
 * changing the tests too. The base key test also works on the global settings store and on the
 * credentials database at its fixed path, both of which outlive a single test.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/CorvantaSqliteDatabase.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes a library under the given key with one row, whose text "kept" later proves that the
// content survived a change of key. A failed QVERIFY returns only from this helper: the test is
// marked as failed, but its caller runs on.
void createLibrary(const QString &path, const SqlDatabaseKey &key)
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key);
    QVERIFY(db->isReallyOpen());
    QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Documents (title TEXT)")));
    QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents VALUES ('kept')")));
}

} // namespace

class CorvantaSqliteDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    // A new base key keeps the library and the sign-in: files under an
    // earlier one are re-keyed, from the built-in key to a chosen one, from
    // one chosen key to the next, and back.
    void changingTheBaseKeyKeepsLibraryAndSignIn()
    {
        SettingStore *store = Settings::global()->store();
        const QString earlierKeys = QStringLiteral("Database/earlierBaseKeys");
        // Other processes of the tests read the settings file: leave it as found.
        const auto restore = qScopeGuard([store, earlierKeys] {
            // The guard runs on every return from the test, also the early one of a failed
            // QVERIFY, and sync comes last so that it covers both removals.
            store->remove(SqlDatabaseKey::baseKeySettingName());
            store->remove(earlierKeys);
            store->sync();
        });
        store->remove(SqlDatabaseKey::baseKeySettingName());
        store->remove(earlierKeys);
        // The side files go together with the main one: a -wal or -shm file left behind would
        // belong to a database that no longer exists.
        for (const char *suffix : {"", "-wal", "-shm", "-removals"})
            QFile::remove(DatabaseSettingStoreEncrypted::databasePath() + QLatin1String(suffix));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const QString user = Corvanta::Uuid::createUuid().toString();
        // The library and the token are both written while no base key is set, so the first round
        // below has to bring both over to a chosen key.
        createLibrary(path, SqlDatabaseKey(Corvanta::Uuid::fromString(user)));
        {
            DatabaseSettingStoreEncrypted credentials;
            credentials.writeRefreshToken(QStringLiteral("token"));
        }

        // Each round starts from the files as the round before left them, so the order of the keys
        // is part of the test. A key of 32 bytes is stored as 64 hex digits; the empty array
        // removes the setting instead.
        for (const QByteArray &base :
             {QByteArray(32, '\x11'), QByteArray(32, '\x22'), QByteArray()}) {
            if (base.isEmpty())
                store->remove(SqlDatabaseKey::baseKeySettingName());
            else
                store->setValue(SqlDatabaseKey::baseKeySettingName(),
                                QString::fromLatin1(base.toHex()));
            // Only a label for failure messages: "11", "22", then an empty text in the last round.
            const QString round = QString::fromLatin1(base.toHex().left(2));
            LogCapture log;
            {
                DatabaseSettingStoreEncrypted credentials;
                QVERIFY2(credentials.readRefreshToken() == QLatin1String("token"),
                         qPrintable(round));
            }
            // The log must not announce a deletion while the credentials are reopened under the
            // changed key.
            QVERIFY(!log.text().contains(QStringLiteral("Will be deleted")));
            QVERIFY2(CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, user),
                     qPrintable(round));
            // Built anew in each round, after the setting has changed, from the same user id. The
            // file is opened without the Create flag, and the row must still be there, so a fresh
            // empty database could not pass.
            const SqlDatabaseKey current(Corvanta::Uuid::fromString(user));
            SqliteDatabase::Pointer db
                    = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &current);
            QVERIFY2(db->isReallyOpen(), qPrintable(round));
            QCOMPARE(SqliteUtils::queryResultOneData(db,
                                                     QStringLiteral("SELECT title FROM Documents"))
                             .toString(),
                     QStringLiteral("kept"));
        }
    }

    void currentKeyNeedsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const QString user = Corvanta::Uuid::createUuid().toString();
        createLibrary(path, SqlDatabaseKey(Corvanta::Uuid::fromString(user)));
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        LogCapture log;
        QVERIFY(CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, user));
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        // The return value alone would not tell the cases apart, since a library moved from a
        // revoked key gives true as well. This message shows that the current key already fitted.
        QVERIFY(log.text().contains(QStringLiteral("Database %1 already using default db key").arg(path)));
        QVERIFY(!log.text().contains(QStringLiteral("Error in")));
    }

    void revokedKeyIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const QString user = Corvanta::Uuid::createUuid().toString();
        QCOMPARE(CorvantaSqliteDatabase::revokedKeyCount(), 2);
        // Number 1 is the last of the two revoked keys, so the search has to fail with number 0
        // first, which the log check below expects. The two comparisons guard the premise: were
        // the keys equal, the library would open earlier and the step under test would not be
        // reached.
        const SqlDatabaseKey revoked = CorvantaSqliteDatabase::revokedKey(1, user);
        QVERIFY(revoked != SqlDatabaseKey(Corvanta::Uuid::fromString(user)));
        QVERIFY(revoked != CorvantaSqliteDatabase::revokedKey(0, user));
        createLibrary(path, revoked);

        LogCapture log;
        QVERIFY2(CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, user), qPrintable(log.text()));
        const QString text = log.text();
        QVERIFY(text.contains(QStringLiteral("Database %1 can't be opened with key number: 0").arg(path)));
        QVERIFY(text.contains(QStringLiteral("Database %1 : can be opened using revoked key number: 1").arg(path)));
        QVERIFY(text.contains(QStringLiteral("Database %1 : migration to new key result: 1").arg(path)));

        const SqlDatabaseKey current(Corvanta::Uuid::fromString(user));
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &current);
        QVERIFY(db->isReallyOpen());
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT title FROM Documents")).toString(), QStringLiteral("kept"));
        // Lets go of this connection before the revoked key is tried, which must no longer open
        // the file: the migration replaces the key rather than adding a second one.
        db.reset();
        QVERIFY(!SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &revoked)->isReallyOpen());
    }

    void missingOrForeignFiles()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));
        LogCapture log;
        QVERIFY(!CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(missing, QString()));
        // The failed attempt must not leave an empty file behind, as SQLite would when asked to
        // open a missing path with its create flag.
        QVERIFY(!QFile::exists(missing));
        QVERIFY(log.text().contains(QStringLiteral("can't be open with any key. isEncryptedDatabase: 0 size: 0")));

        // A file under a key outside the table is left as it is.
        const QString foreign = dir.filePath(QStringLiteral("foreign.sqlite"));
        // The key belongs to a random user id, while the call below passes an empty one, so none
        // of the keys it tries can fit.
        const SqlDatabaseKey otherUser(Corvanta::Uuid::createUuid());
        createLibrary(foreign, otherUser);
        // Reads the whole file before the attempt, to compare it byte by byte afterwards. The
        // QFile is local to the lambda and so closed again before the library is tried.
        const QByteArray before = [&] { QFile f(foreign); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QVERIFY(!CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(foreign, QString()));
        QFile after(foreign);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }
};

CORVANTA_TEST_CLASS(CorvantaSqliteDatabaseTest)
#include "tst_CorvantaSqliteDatabase.moc"
