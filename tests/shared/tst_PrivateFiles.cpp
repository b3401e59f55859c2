/*
 * Creates databases, a settings file, a log and plain files with the umask cleared, then reads
 * their modes back from disk. Files must come out as 0600 and folders as 0700. Because the umask
 * removes no bits, a private mode has to come from the code that made the file and not from the
 * environment. Each test holds an OpenUmask for its whole body and compares through modeOf().
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "libCorvanta/FileSystemUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The permission bits as they are on disk.
int modeOf(const QString &path)
{
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat status
    {
    };
    // -1 equals no mode, so a file that is missing fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100600
    // becomes 0600.
    return int(status.st_mode & 07777);
}

// The most permissive umask there is, for the life of the object.
class OpenUmask
{
public:
    // umask() returns the mask it replaces, so one call both clears and saves it. The mask belongs
    // to the whole process, other threads included.
    OpenUmask()
        : m_saved(::umask(0))
    { }
    // Runs also when a failed check returns early from a test, so later tests get the old mask
    // back.
    ~OpenUmask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

} // namespace

// Files that hold the library or secrets, and their folders, are the user's
// alone whatever the umask.
class PrivateFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void databasesAndTheirJournals()
    {
        const OpenUmask umask;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = SqliteDatabase::create(
                path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key);
        QVERIFY(db->isReallyOpen());
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE t (x)")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO t VALUES (1)")));
        // SQLite removes the -wal and -shm files when the last connection closes cleanly, so their
        // modes are read while db is still open.
        for (const char *suffix : {"", "-wal", "-shm"})
            QCOMPARE(modeOf(path + QLatin1String(suffix)), 0600);

        // A re-keyed file is a new file: private as well.
        const SqlDatabaseKey newKey(Corvanta::Uuid::createUuid());
        QVERIFY(db->ensureEncrypted(&newKey));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO t VALUES (2)")));
        for (const char *suffix : {"", "-wal", "-shm"})
            QCOMPARE(modeOf(path + QLatin1String(suffix)), 0600);
        // Lets go of the database, so that the create() below opens an existing file anew after
        // chmod has widened its mode.
        db.reset();

        // A file an earlier version left readable by others is tightened.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        db = SqliteDatabase::create(path, SqliteDatabase::ReadWrite | SqliteDatabase::Create,
                                    &newKey);
        QVERIFY(db->isReallyOpen());
        QCOMPARE(modeOf(path), 0600);
    }

    void credentialStoreSettingsFileAndLogs()
    {
        const OpenUmask umask;
        {
            DatabaseSettingStoreEncrypted credentials;
            credentials.writeRefreshToken(QStringLiteral("token"));
        }
        const QString credentialsPath = DatabaseSettingStoreEncrypted::databasePath();
        QCOMPARE(modeOf(credentialsPath), 0600);
        QCOMPARE(modeOf(QFileInfo(credentialsPath).absolutePath()), 0700);
        // A folder that does not exist gives -1, so these two checks also require that both have
        // been created by now.
        QCOMPARE(modeOf(Locations::dataLocation()), 0700);
        QCOMPARE(modeOf(Locations::cacheLocation()), 0700);

        {
            GlobalSettingStore store;
            store.setValue(QStringLiteral("Tests/privateFiles"), 1);
            store.sync();
        }
        QCOMPARE(modeOf(GlobalSettingStore::fileName()), 0600);

        QTemporaryDir dir;
        FileDebugLog log;
        log.setLogFilePath(dir.filePath(QStringLiteral("log")));
        log.log(DebugLog::Standard) << "a line";
        log.close();
        const QStringList logs = FileDebugLog::findLogs(dir.filePath(QStringLiteral("log")));
        // A failed comparison returns from the test, so first() below is never called on an empty
        // list.
        QCOMPARE(logs.size(), 1);
        QCOMPARE(modeOf(logs.first()), 0600);
    }

    void privateHelpers()
    {
        const OpenUmask umask;
        QTemporaryDir dir;
        // Neither a nor b exists yet, so the parent has to be created on the way.
        const QString folder = dir.filePath(QStringLiteral("a/b"));
        QVERIFY(FileSystemUtils::mkPrivatePath(folder));
        QCOMPARE(modeOf(folder), 0700);
        const QString file = folder + QStringLiteral("/f");
        QVERIFY(FileSystemUtils::createFileWithText(file, QStringLiteral("kept")));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
        QVERIFY(FileSystemUtils::makePrivateFile(file));
        QCOMPARE(modeOf(file), 0600);
        // The mode has to change in place: a file emptied or made anew would lose this text.
        QCOMPARE(FileSystemUtils::readTextFile(file), QStringLiteral("kept"));
        // Never through a link to somewhere else.
        QVERIFY(QFile::link(file, folder + QStringLiteral("/link")));
        // chmod follows symbolic links, so accepting the link would change the mode of the file it
        // points to.
        QVERIFY(!FileSystemUtils::makePrivateFile(folder + QStringLiteral("/link")));
    }
};

CORVANTA_TEST_CLASS(PrivateFilesTest)
#include "tst_PrivateFiles.moc"
