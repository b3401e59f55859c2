/*
 * Tests the SQLite file that MonitoredFolders and MonitoredFiles share: where it is created, how
 * an existing monitor.sqlite is taken over, what happens when the file cannot be opened, and how
 * lists are stored and replaced. Before each test init() makes a new temporary directory and sets
 * it as the global data location, so accountPath() and oldPath() point into it. Tests that need an
 * existing file write it with writeDatabase() first and then open one of the two classes on it.
 * statusesIn() reads through a new object, so its result shows what reached the file.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "shared/DatabaseLockHolder.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqliteUtils.h"
#include "importExport/watchFolders/MonitoredFiles.h"
#include "importExport/watchFolders/MonitoredFolders.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class MonitorDatabaseTest : public QObject
{
    Q_OBJECT

private:
    // Set by init() and emptied by cleanup(), which deletes the directory with the databases in
    // it. accountPath() and oldPath() dereference it, so they work only between the two.
    QScopedPointer<QTemporaryDir> m_data;
    Account m_account;

    QString accountName() const { return m_account.profileUuid() + QStringLiteral("-monitor"); }
    QString accountPath() const
    {
        return Locations::localDatabaseFilePath(m_data->path(), accountName());
    }
    QString oldPath() const { return m_data->filePath(QStringLiteral("monitor.sqlite")); }

    // A database file written behind the classes' back, as an older version
    // or another connection would.
    static bool writeDatabase(const QString &path, const QStringList &statements)
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(
                path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        // The open state has to be asked for, since create() hands back an object to query.
        // Returning false here lets the caller's QVERIFY stop the test before it relies on a file
        // that was not written.
        if (!db->isReallyOpen())
            return false;
        for (const QString &statement : statements) {
            if (!SqliteUtils::exec(db, statement))
                return false;
        }
        // The connection is closed before the class under test opens the same file, so it holds no
        // lock that could disturb the test.
        return db->close();
    }

    // Both tables with a single folder in state 2. For "/old/" the last statement ends in VALUES
    // ('/old/', 2), which statusesIn() returns as the map {"/old/": 2}. The folder is put into the
    // SQL text as it is, so it must not contain a single quote.
    static QStringList schemaWithFolder(const QString &folder)
    {
        return {QStringLiteral("CREATE TABLE MonitoredFolders (name VARCHAR PRIMARY KEY, state INTEGER NOT NULL)"),
                QStringLiteral("CREATE TABLE MonitoredFiles (name VARCHAR PRIMARY KEY, directory VARCHAR NOT NULL, "
                               "dateModified VARCHAR NOT NULL)"),
                QStringLiteral("INSERT INTO MonitoredFolders VALUES ('%1', 2)").arg(folder)};
    }

    QMap<QString, QVariant> statusesIn(const QString &name)
    {
        // The object lives only for this call, so repeated calls open the database again each
        // time.
        MonitoredFolders folders(m_data->path(), m_account, name);
        return folders.folderStatusList();
    }

private slots:
    void init()
    {
        m_data.reset(new QTemporaryDir);
        QVERIFY(m_data->isValid());
        // monitorDatabasePath() is given a name but no directory, so the global location has to
        // match the path handed to the constructors. The comparison below proves that the setting
        // took effect before a test writes anything.
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path(),
                                     Settings::RunOnlyStorage);
        QCOMPARE(Locations::dataLocation(), m_data->path());
        m_account = Account();
        m_account.setProfileUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    }

    void cleanup()
    {
        // Reset before the directory is deleted, so the setting does not name a path that is gone.
        Settings::global()->setValue(Settings::General_UserDataPath, QString(), Settings::RunOnlyStorage);
        m_data.reset();
    }

    void aFirstRunCreatesTheAccountsFile()
    {
        {
            // The inner scope destroys the object before the file is examined from outside.
            MonitoredFolders folders(m_data->path(), m_account, accountName());
            QCOMPARE(folders.openError().code, int(DatabaseLoader::OpenError::NoError));
            QVERIFY(folders.folderStatusList().isEmpty());
            QVERIFY(folders.setFolderStatusList({{QStringLiteral("/x/a/"), 2}}));
        }
        QCOMPARE(MonitoredFolders::monitorDatabasePath(accountName()), accountPath());
        QVERIFY(QFile::exists(accountPath()));
        QVERIFY(!QFile::exists(oldPath()));
        const SqliteDatabase::Pointer db = SqliteDatabase::create(accountPath(), SqliteDatabase::ReadWrite, nullptr);
        // The file holds both tables although only MonitoredFolders was opened. The list is sorted
        // because the order in which tableList() returns names does not matter here.
        QStringList tables = SqliteUtils::tableList(db);
        tables.sort();
        QCOMPARE(tables, (QStringList {QStringLiteral("MonitoredFiles"), QStringLiteral("MonitoredFolders")}));
        QCOMPARE(statusesIn(accountName()), (QMap<QString, QVariant> {{QStringLiteral("/x/a/"), 2}}));
    }

    void theOldFileIsAdoptedOnceUnderTheAccountsName()
    {
        QVERIFY(writeDatabase(oldPath(), schemaWithFolder(QStringLiteral("/old/"))));
        // The capture has to exist before the first open, because the rename is logged while the
        // database is being opened.
        LogCapture log;
        // This call does the adoption: only monitor.sqlite exists, so it is renamed to the
        // account's path, and the folder stored in it must still be readable there.
        QCOMPARE(statusesIn(accountName()), (QMap<QString, QVariant> {{QStringLiteral("/old/"), 2}}));
        QVERIFY2(log.text().contains(QStringLiteral("Monitor database renamed. Now: %1").arg(accountPath())),
                 qPrintable(log.text()));
        QVERIFY(!QFile::exists(oldPath()));
        QVERIFY(QFile::exists(accountPath()));
        // The same file at the next start, whatever the file system's case rules.
        QVERIFY(!QFile::exists(m_data->filePath(m_account.profileUuid() + QStringLiteral("-Monitor.sqlite"))));

        {
            MonitoredFolders again(m_data->path(), m_account, accountName());
            QCOMPARE(again.openError().code, int(DatabaseLoader::OpenError::NoError));
            QCOMPARE(again.folderStatusList(), (QMap<QString, QVariant> {{QStringLiteral("/old/"), 2}}));
        }
        // The capture spans both opens, so a count of 1 means that the second open found the
        // account's file and renamed nothing.
        QCOMPARE(log.text().count(QStringLiteral("Monitor database renamed")), 1);
        QCOMPARE(QDir(m_data->path()).entryList({QStringLiteral("*.sqlite")}),
                 QStringList {QFileInfo(accountPath()).fileName()});
    }

    void theAccountsFileWinsOverTheOldOne()
    {
        // The two files name different folders, so the result tells which one was read.
        QVERIFY(writeDatabase(oldPath(), schemaWithFolder(QStringLiteral("/old/"))));
        QVERIFY(writeDatabase(accountPath(), schemaWithFolder(QStringLiteral("/mine/"))));
        LogCapture log;
        QCOMPARE(statusesIn(accountName()), (QMap<QString, QVariant> {{QStringLiteral("/mine/"), 2}}));
        QVERIFY(QFile::exists(oldPath()));
        // The short prefix covers both the message for a rename and the one for a rename that
        // failed.
        QVERIFY(!log.text().contains(QStringLiteral("Monitor database")));
    }

    void aLockedFileFallsBackToMemory()
    {
        QVERIFY(writeDatabase(accountPath(), schemaWithFolder(QStringLiteral("/kept/"))));
        DatabaseLockHolder holder;
        // The holder keeps an exclusive transaction open on the file, so other connections find it
        // locked until release().
        QVERIFY(holder.start(accountPath(), SqliteDatabase::ReadWrite, DatabaseLockHolder::NoKey,
                             {QStringLiteral("BEGIN EXCLUSIVE")}));
        LogCapture log;
        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        // A short timeout keeps the test from waiting the full default for a lock that will not go
        // away.
        SqliteDatabase::setDefaultBusyTimeout(100);
        {
            MonitoredFolders folders(m_data->path(), m_account, accountName());
            // Restored right after the constructor has made its attempt, because a failing
            // QCOMPARE returns from the function and would leave the short timeout to later tests.
            SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
            QCOMPARE(folders.openError().code, int(DatabaseLoader::OpenError::LockedError));
            QCOMPARE(folders.openError().message,
                     QStringLiteral("Unable to open %1, database is locked").arg(accountName()));
            // Writing and reading still work after the failed open, but only on the database in
            // memory.
            QVERIFY(folders.setFolderStatusList({{QStringLiteral("/new/"), 2}}));
            QCOMPARE(folders.folderStatusList(), (QMap<QString, QVariant> {{QStringLiteral("/new/"), 2}}));
        }
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        const QString text = log.text();
        QVERIFY2(text.contains(QStringLiteral("Opening database failed Unable to open %1, database is locked")
                                       .arg(accountName())),
                 qPrintable(text));
        // The fallback in memory has no file to move.
        QVERIFY2(text.contains(QStringLiteral("Monitor database could not be renamed. Filename is: :memory:")),
                 qPrintable(text));
        // The lock has to go before the file can be read again. Finding "/kept/" there shows that
        // "/new/" stayed in memory.
        QVERIFY(holder.release());
        QCOMPARE(statusesIn(accountName()), (QMap<QString, QVariant> {{QStringLiteral("/kept/"), 2}}));
    }

    void anUnopenableFileFallsBackToMemory()
    {
        QFile file(accountPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' lack the SQLite header, so the file exists but is not a database. That
        // must give OpenFailedError, not LockedError.
        file.write(QByteArray(4096, 'x'));
        file.close();
        MonitoredFiles files(m_data->path(), m_account, accountName());
        QCOMPARE(files.openError().code, int(DatabaseLoader::OpenError::OpenFailedError));
        QCOMPARE(files.openError().message, QStringLiteral("Unable to open %1").arg(accountName()));
        const QDateTime time(QDate(2024, 3, 1), QTime(10, 0, 0));
        QVERIFY(files.setFileList({{QStringLiteral("/w/a.pdf"), time}}, QStringLiteral("/w")));
        QCOMPARE(files.fileList(QStringLiteral("/w")).value(QStringLiteral("/w/a.pdf")), time);
    }

    void fileListsAreKeptPerFolder()
    {
        MonitoredFiles files(m_data->path(), m_account, accountName());
        // The 250 milliseconds make the comparison fail if times are stored in whole seconds.
        const QDateTime first(QDate(2024, 3, 1), QTime(10, 0, 0, 250));
        const QDateTime second(QDate(2024, 3, 2), QTime(11, 30, 5));
        QVERIFY(files.setFileList({{QStringLiteral("/a/one.pdf"), first}, {QStringLiteral("/a/two.pdf"), second}},
                                  QStringLiteral("/a")));
        QVERIFY(files.setFileList({{QStringLiteral("/b/three.pdf"), second}}, QStringLiteral("/b")));
        // Times come back as they went in, fractions of a second included.
        QCOMPARE(files.fileList(QStringLiteral("/a")),
                 (QMap<QString, QDateTime> {{QStringLiteral("/a/one.pdf"), first},
                                            {QStringLiteral("/a/two.pdf"), second}}));

        // A file written under another folder moves there.
        QVERIFY(files.setFileList({{QStringLiteral("/b/three.pdf"), second}, {QStringLiteral("/a/one.pdf"), first}},
                                  QStringLiteral("/b")));
        // A file name is stored once, so writing "/a/one.pdf" under "/b" takes it out of the list
        // of "/a", where only "/a/two.pdf" remains.
        QCOMPARE(files.fileList(QStringLiteral("/a")).keys(), QStringList {QStringLiteral("/a/two.pdf")});
        QCOMPARE(files.fileList(QStringLiteral("/b")).keys(),
                 (QStringList {QStringLiteral("/a/one.pdf"), QStringLiteral("/b/three.pdf")}));

        // An empty map empties only that folder's list.
        QVERIFY(files.setFileList({}, QStringLiteral("/a")));
        QVERIFY(files.fileList(QStringLiteral("/a")).isEmpty());
        QCOMPARE(files.fileList(QStringLiteral("/b")).size(), 2);

        // No folder name: nothing is stored, and other lists stay.
        QVERIFY(files.setFileList({{QStringLiteral("/c/x.pdf"), first}}, QString()));
        QVERIFY(files.fileList(QString()).isEmpty());
        QCOMPARE(files.fileList(QStringLiteral("/b")).size(), 2);

        // Lists outlive the object.
        MonitoredFiles again(m_data->path(), m_account, accountName());
        // The first object is still open, so this also shows that its writes are visible to a
        // second one.
        QCOMPARE(again.fileList(QStringLiteral("/b")).size(), 2);
    }

    void storedTimesOfOtherFormsAreRead()
    {
        // Whole seconds only, because Qt::TextDate carries no milliseconds and the comparison
        // would fail with them.
        const QDateTime textTime(QDate(2023, 5, 6), QTime(7, 8, 9));
        QVERIFY(writeDatabase(accountPath(),
                              {QStringLiteral("CREATE TABLE MonitoredFolders (name VARCHAR PRIMARY KEY, state INTEGER NOT NULL)"),
                               QStringLiteral("CREATE TABLE MonitoredFiles (name VARCHAR PRIMARY KEY, directory VARCHAR NOT NULL, "
                                              "dateModified VARCHAR NOT NULL)"),
                               QStringLiteral("INSERT INTO MonitoredFiles VALUES ('/w/iso.pdf', '/w', '2024-01-02T03:04:05')"),
                               QStringLiteral("INSERT INTO MonitoredFiles VALUES ('/w/text.pdf', '/w', '%1')")
                                       .arg(textTime.toString(Qt::TextDate)),
                               QStringLiteral("INSERT INTO MonitoredFiles VALUES ('/w/bad.pdf', '/w', 'yesterday')")}));
        MonitoredFiles files(m_data->path(), m_account, accountName());
        const QMap<QString, QDateTime> list = files.fileList(QStringLiteral("/w"));
        // The row with 'yesterday' counts too: a time that cannot be read gives an invalid
        // QDateTime and does not drop the file.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.value(QStringLiteral("/w/iso.pdf")), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(list.value(QStringLiteral("/w/text.pdf")), textTime);
        // Checked apart from the value, since value() returns an invalid QDateTime for a missing
        // key as well.
        QVERIFY(list.contains(QStringLiteral("/w/bad.pdf")));
        QVERIFY(!list.value(QStringLiteral("/w/bad.pdf")).isValid());
    }

    void folderStatusesAreReplacedWhole()
    {
        MonitoredFolders folders(m_data->path(), m_account, accountName());
        QVERIFY(folders.setFolderStatusList({{QStringLiteral("/x/a/"), 2}, {QStringLiteral("/x/a/b/"), 0}}));
        // An empty key is left out; the others are stored as integers.
        QVERIFY(folders.setFolderStatusList(
                {{QString(), 2}, {QStringLiteral("/y/"), QStringLiteral("2")}, {QStringLiteral("/y/z/"), 0}}));
        const QMap<QString, QVariant> stored = statusesIn(accountName());
        // Neither "/x/a/" nor "/x/a/b/" is left, so the second call replaced the first map and did
        // not merge into it.
        QCOMPARE(stored.keys(), (QStringList {QStringLiteral("/y/"), QStringLiteral("/y/z/")}));
        QCOMPARE(stored.value(QStringLiteral("/y/")).toInt(), 2);
        QCOMPARE(stored.value(QStringLiteral("/y/z/")).toInt(), 0);
    }

    void aFailedStatusWriteKeepsTheOldStatuses()
    {
        MonitoredFolders folders(m_data->path(), m_account, accountName());
        QVERIFY(folders.setFolderStatusList({{QStringLiteral("/kept/"), 2}}));
        // Another connection makes one of the inserts fail.
        const SqliteDatabase::Pointer other = SqliteDatabase::create(accountPath(), SqliteDatabase::ReadWrite, nullptr);
        // The trigger refuses only "/m/". In key order "/a/" comes before it and "/z/" after, so
        // the write fails halfway, when the old rows may already be deleted and "/a/" inserted.
        QVERIFY(SqliteUtils::exec(other, QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON MonitoredFolders WHEN NEW.name = '/m/' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(other->close());

        QVERIFY(!folders.setFolderStatusList(
                {{QStringLiteral("/a/"), 2}, {QStringLiteral("/m/"), 2}, {QStringLiteral("/z/"), 2}}));
        // The whole replacement has to be undone, not just the refused row. Both the object that
        // failed and a new one reading the file must still see "/kept/".
        QCOMPARE(folders.folderStatusList(), (QMap<QString, QVariant> {{QStringLiteral("/kept/"), 2}}));
        QCOMPARE(statusesIn(accountName()), (QMap<QString, QVariant> {{QStringLiteral("/kept/"), 2}}));
    }
};

CORVANTA_TEST_CLASS(MonitorDatabaseTest)

#include "tst_MonitorDatabase.moc"
