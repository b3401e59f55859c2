#include "common/LogCapture.h"
#include "common/ScopedEnvironment.h"
#include "common/TestFifo.h"
#include "common/TestPathSwitcher.h"
#include "common/ResidentMemoryWatch.h"
#include "common/TestRegistry.h"
#include "services/ZipTestArchive.h"

#include "data/DatabaseLoaderImpl.h"
#include "data/Document.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/RemoteDataStore.h"
#include "importExport/PdfImportPlugin.h"
#include "importExport/PendingImportJournal.h"
#include "services/database/IDatabaseService.h"
#include "shared/utils/SecureHash.h"
#include "libCorvanta/QZipWriter.h"
#include "libCorvanta/Uuid.h"
#include "services/backup/BackupService.h"
#include "services/backup/RestoreJob.h"
#include "services/backup/RestoreJobCleanupHelper.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <zlib.h>

namespace {

const qint64 gibibyte = 1024 * 1024 * 1024;
// The SHA-1 of 20 GiB of zero bytes ("head -c 20G /dev/zero | sha1sum").
const char twentyGibibytesOfZerosSha1[] = "4578a184e2170744a6a10dd8265309a3b5accfd3";

QByteArray restoreTestRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What this process has read through read() and its kin so far, every
// thread included, as the kernel counts it.
qint64 restoreTestBytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A file written out whole, every block on the disk.
void restoreTestWriteDense(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray block(1024 * 1024, fill);
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
}

void restoreTestWrite(const QString &path, const QByteArray &data)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

// A sequential source of many bytes without holding them: zeros, or a
// cheap pseudo-random stream that does not compress.
class RestoreTestStream : public QIODevice
{
public:
    RestoreTestStream(qint64 size, bool random)
        : m_left(size)
        , m_random(random)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin(max, m_left);
        if (!m_random) {
            memset(data, 0, size_t(n));
        } else {
            for (qint64 i = 0; i < n; ++i) {
                m_state ^= m_state << 13;
                m_state ^= m_state >> 7;
                m_state ^= m_state << 17;
                data[i] = char(m_state);
            }
        }
        m_left -= n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_left;
    bool m_random;
    quint64 m_state = 88172645463325252ull;
};

// Follows a restore as the restore dialog does: messages, then one outcome.
class RestoreObserverRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList messages;
    QStringList outcomes;
    QString jobThread;
    bool backupRunningDuringRestore = false;

    BackupProgressObserverInfo info()
    {
        return {this, SLOT(onMessage(QString)), SLOT(onSucceeded()), SLOT(onFailed())};
    }

public slots:
    void onMessage(const QString &text)
    {
        messages.append(text);
        // A backup's messages come from a creator gone by then.
        if (!sender())
            return;
        jobThread = sender()->thread()->objectName();
        // The restore thread waits here; the hourly backup must see it.
        backupRunningDuringRestore = BackupService::instance()->isBackupRunning();
    }
    void onSucceeded()
    {
        outcomes.append("succeeded");
        if (!sender())
            return;
        jobThread = sender()->thread()->objectName();
        backupRunningDuringRestore = BackupService::instance()->isBackupRunning();
    }
    void onFailed() { outcomes.append("failed"); }
};

// The restore children's small disk: a file system of this size, mounted
// (in a mount namespace of the child's own) where the parent says.
const char *const RestoreSpaceMountVariable = "CORVANTA_RESTORE_SPACE_MOUNT";
const char *const RestoreSpaceZipsVariable = "CORVANTA_RESTORE_SPACE_ZIPS";
const int RestoreSpaceMegabytes = 24;
const int RestoreSpaceSkipped = 77;

// In a child process: mounts a small file system as its temporary folder,
// where a restore unpacks, then prints for each zip given "unpacked" or what
// the restore told the user. Exit code 77 when no file system can be
// mounted here (no right to, or a thread already running).
int restoreOnASmallDisk(int &argc, char **argv)
{
    const QByteArray mountPoint = qgetenv(RestoreSpaceMountVariable);
    const QByteArray options = "size=" + QByteArray::number(RestoreSpaceMegabytes) + "m";
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) != 0) {
        std::fprintf(stderr, "no file system of its own: %s\n", std::strerror(errno));
        return RestoreSpaceSkipped;
    }
    qputenv("TMPDIR", mountPoint);
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    for (const QByteArray &path : qgetenv(RestoreSpaceZipsVariable).split('\n')) {
        if (RestoreJob(QString::fromLocal8Bit(path), RestoreJob::CheckOnly).unzipContent()) {
            out << "unpacked\n";
            continue;
        }
        RestoreJob job(QString::fromLocal8Bit(path), RestoreJob::CheckOnly);
        QStringList told;
        QObject::connect(&job, &RestoreJob::message,
                         [&told](const QString &text) { told.append(text); });
        job.doRestore();
        out << told.value(0) << '\n';
    }
    return 0;
}

} // namespace

CORVANTA_TEST_APPLICATION_CHILD(restoreOnASmallDisk, restoreOnASmallDisk)

class RestoreJobTest : public QObject
{
    Q_OBJECT

private:
    Account m_account;
    QTemporaryDir m_scratch;

    QString dataDir() const { return Locations::dataLocation(); }
    QString libraryPath() const
    {
        return Locations::localDatabaseFilePath(dataDir(), m_account.newDatabaseKey());
    }
    QString monitorPath() const { return QDir(dataDir()).filePath("monitor.sqlite"); }

    // The libraries made so far, by account and documents: a test writes the
    // bytes to a file of its own, so the same library need not be made twice.
    QHash<QString, QByteArray> m_madeLibraries;

    // A library of the account at the current schema (87), made by the
    // loader, with one document per uuid given.
    QByteArray makeLibrary(const QStringList &documentUuids)
    {
        const QString made = m_account.profileUuid() + QLatin1Char('/') + documentUuids.join('/');
        QByteArray &library = m_madeLibraries[made];
        if (library.isEmpty())
            library = makeNewLibrary(documentUuids);
        return library;
    }

    QByteArray makeNewLibrary(const QStringList &documentUuids)
    {
        QTemporaryDir folder;
        {
            DatabaseLoaderImpl loader {Notification::Pointer(), {}};
            QEventLoop loop;
            connect(&loader, &DatabaseLoader::finished, &loop, &QEventLoop::quit,
                    Qt::QueuedConnection);
            if (loader.load(folder.path(), m_account, m_account.newDatabaseKey()))
                loop.exec();
            SqliteDatabase::Pointer database = loader.takeDatabase();
            if (!database)
                return QByteArray();
            // Each document with the RemoteDocuments row the repair wants.
            for (const QString &uuid : documentUuids) {
                SqliteUtils::exec(
                        database,
                        QStringLiteral("INSERT INTO Documents (uuid) VALUES ('%1')").arg(uuid));
                SqliteUtils::exec(database,
                                  QStringLiteral("INSERT INTO RemoteDocuments VALUES ((SELECT id "
                                                 "FROM Documents WHERE uuid = '%1'), 7, 'r%1', "
                                                 "0, 'ObjectSynced', 0)")
                                          .arg(uuid));
            }
            database->commitAutoTransaction();
            SqliteUtils::exec(database, QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        return restoreTestRead(
                Locations::localDatabaseFilePath(folder.path(), m_account.newDatabaseKey()));
    }

    QByteArray infoJson(const QString &uuid, const QString &format = "1") const
    {
        const QJsonObject object {
                {"timestamp", "1765534500"}, {"schema", "86"}, {"documents", "1"},
                {"cd_version", "1.19.8"},    {"uuid", uuid},   {"server", m_account.server()},
                {"format", format}};
        return QJsonDocument(object).toJson();
    }

    QString makeFolder(const QList<QPair<QString, QByteArray>> &entries)
    {
        static int made = 0;
        const QString path = m_scratch.filePath(QStringLiteral("folder%1").arg(++made));
        QDir().mkpath(path);
        for (const auto &entry : entries)
            restoreTestWrite(QDir(path).filePath(entry.first), entry.second);
        return path;
    }

    QString makeZip(const QList<QPair<QString, QByteArray>> &entries)
    {
        static int made = 0;
        const QString path = m_scratch.filePath(QStringLiteral("backup%1.zip").arg(++made));
        Corvanta::QZipWriter zip(path);
        for (const auto &entry : entries)
            zip.addFile(entry.first, entry.second);
        zip.close();
        return path;
    }

    // The account's library with one document, recording each uuid given as
    // a self profile (with the flag given, or as the word for the first and 1
    // for the others) and run through the statements given; plain: decrypted
    // to a bare SQLite file, as one can make of any library one can open.
    QByteArray libraryRecording(const QStringList &selfUuids, bool plain,
                                const QStringList &statements = {},
                                const QString &selfFlag = QString())
    {
        QTemporaryDir folder;
        const QString keyed = folder.filePath(QStringLiteral("keyed.sqlite"));
        const QString bare = folder.filePath(QStringLiteral("plain.sqlite"));
        restoreTestWrite(keyed, makeLibrary({"restored"}));
        {
            const SqlDatabaseKey key(Corvanta::Uuid::fromString(m_account.profileUuid()));
            // Create: the plain file is made through this connection.
            SqliteDatabase::Pointer database
                    = SqliteDatabase::create(keyed,
                                             SqliteDatabase::ReadWrite | SqliteDatabase::Create
                                                     | SqliteDatabase::NoWriteAheadLog,
                                             &key);
            if (!database->isReallyOpen())
                return QByteArray();
            // This program writes the flag as the word, older ones as 1.
            for (int i = 0; i < selfUuids.size(); ++i) {
                SqliteUtils::exec(database,
                                  QStringLiteral("INSERT INTO Profiles (uuid, displayName, isSelf) "
                                                 "VALUES ('%1', 'Someone', %2)")
                                          .arg(selfUuids.at(i),
                                               !selfFlag.isEmpty() ? selfFlag
                                                       : i == 0    ? "'true'"
                                                                   : "1"));
            }
            for (const QString &statement : statements) {
                if (!SqliteUtils::exec(database, statement))
                    return QByteArray();
            }
            database->commitAutoTransaction();
            if (plain) {
                const int version = SqliteUtils::queryResultOneData(
                                            database, QStringLiteral("PRAGMA user_version"))
                                            .toInt();
                SqliteUtils::exec(database,
                                  QStringLiteral("ATTACH DATABASE '%1' AS bare KEY ''").arg(bare));
                SqliteUtils::exec(database, QStringLiteral("SELECT sqlcipher_export('bare')"));
                SqliteUtils::exec(database,
                                  QStringLiteral("PRAGMA bare.user_version = %1").arg(version));
                SqliteUtils::exec(database, QStringLiteral("DETACH DATABASE bare"));
            }
        }
        const QByteArray bytes = restoreTestRead(plain ? bare : keyed);
        // A plain file is what it claims to be: SQLite's own header.
        if (plain && !bytes.startsWith("SQLite format 3"))
            return QByteArray();
        return bytes;
    }

    // The first column of what the statement selects in the account's library.
    QStringList selected(const QString &path, const QString &statement)
    {
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(m_account.profileUuid()));
        SqliteDatabase::Pointer database
                = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &key);
        QStringList values;
        if (!database || !database->isReallyOpen())
            return values;
        SqliteQuery query(database);
        query.exec(statement);
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    }

    QStringList documentUuids(const QString &path)
    {
        return selected(path, QStringLiteral("SELECT uuid FROM Documents ORDER BY uuid"));
    }

    QString remoteState(const QString &path)
    {
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(m_account.profileUuid()));
        SqliteDatabase::Pointer database
                = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &key);
        return SqliteUtils::queryResultOneData(
                       database,
                       QStringLiteral("SELECT status || ' ' || remoteId || ' ' || "
                                      "ifnull(remoteUuid, 'null') FROM RemoteDocuments"))
                .toString();
    }

    RestoreObserverRecorder *restore(const QString &path)
    {
        auto *observer = new RestoreObserverRecorder;
        observer->setParent(this);
        BackupMetaData metaData(path);
        BackupService::instance()->restoreBackup(metaData, observer->info());
        return observer;
    }

    // Restores a zip of the library with metadata naming this account.
    RestoreObserverRecorder *restoreLibrary(const QByteArray &database)
    {
        return restore(
                makeZip({qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())),
                         qMakePair(QStringLiteral("database.sqlite"), database)}));
    }

private slots:
    void initTestCase()
    {
        m_account = Account::fromSettings();
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        m_account.setEmail("ada@example.org");
        Account::setEmailSession(m_account.email());
        Account::setProfileUuidSession(m_account.profileUuid());
        QCOMPARE(Account::fromSettings().newDatabaseKey(), m_account.newDatabaseKey());
    }

    void init()
    {
        // The current library and watched-folder database.
        restoreTestWrite(libraryPath(), makeLibrary({"current"}));
        restoreTestWrite(monitorPath(), "current monitor");
        QCOMPARE(documentUuids(libraryPath()), QStringList {"current"});
    }

    void cleanup()
    {
        // A library store leaves its write-ahead log beside the file.
        QFile::remove(libraryPath() + "-wal");
        QFile::remove(libraryPath() + "-shm");
        QFile::remove(libraryPath());
        QFile::remove(monitorPath());
        QDir(monitorPath()).removeRecursively();
    }

    void checkRunsTheRestoreButReplacesNothing()
    {
        const QString path = makeZip(
                {qMakePair(QStringLiteral("monitor.sqlite"), QByteArray("restored")),
                 qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())),
                 qMakePair(QStringLiteral("database.sqlite"), makeLibrary({"restored"}))});
        auto *observer = new RestoreObserverRecorder;
        observer->setParent(this);
        QVERIFY(BackupService::instance()->checkBackup(BackupMetaData(path), observer->info()));
        QCOMPARE(observer->outcomes, QStringList {"succeeded"});
        QCOMPARE(observer->jobThread, QStringLiteral("RestoreThread"));
        QCOMPARE(documentUuids(libraryPath()), QStringList {"current"});
        QCOMPARE(restoreTestRead(monitorPath()), QByteArray("current monitor"));
        QCOMPARE(QDir(dataDir()).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());

        // A backup the restore would refuse is refused by the check.
        auto *refused = new RestoreObserverRecorder;
        refused->setParent(this);
        const QString incompatible = makeZip(
                {qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid(), "2")),
                 qMakePair(QStringLiteral("database.sqlite"), makeLibrary({"restored"}))});
        BackupService::instance()->checkBackup(BackupMetaData(incompatible), refused->info());
        QCOMPARE(refused->outcomes, QStringList {"failed"});
        QCOMPARE(refused->messages, QStringList {"Failed to restore incompatible backup"});
        QCOMPARE(documentUuids(libraryPath()), QStringList {"current"});
    }

    void restoresFromEachKindOfSource_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withMonitor");
        QTest::newRow("slot folder") << "folder" << true;
        QTest::newRow("zip file") << "zip" << true;
        QTest::newRow("zip without a watched-folder database") << "zip" << false;
        QTest::newRow("zip with entries climbing out of its folder") << "escape" << true;
    }

    void restoresFromEachKindOfSource()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withMonitor);
        QList<QPair<QString, QByteArray>> entries;
        const QString escaped = QDir(QDir::tempPath()).filePath("w156-escaped.txt");
        QFile::remove(escaped);
        if (kind == "escape")
            entries.append(qMakePair(QStringLiteral("../w156-escaped.txt"), QByteArray("out")));
        if (withMonitor)
            entries.append(qMakePair(QStringLiteral("monitor.sqlite"), QByteArray("restored")));
        entries.append(qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())));
        entries.append(qMakePair(QStringLiteral("database.sqlite"), makeLibrary({"restored"})));
        if (kind == "escape")
            entries.append(qMakePair(QStringLiteral("../../w156-escaped.txt"), QByteArray("out")));
        const QString path = kind == "folder" ? makeFolder(entries) : makeZip(entries);
        // Companions left by the current library must not pair with the new.
        restoreTestWrite(libraryPath() + "-wal", "stale");
        restoreTestWrite(libraryPath() + "-shm", "stale");

        RestoreObserverRecorder *observer = restore(path);
        QCOMPARE(observer->outcomes, QStringList {"succeeded"});
        QVERIFY(restoreTestRead(libraryPath() + "-wal") != "stale");
        QVERIFY(restoreTestRead(libraryPath() + "-shm") != "stale");
        QCOMPARE(observer->jobThread, QStringLiteral("RestoreThread"));
        QVERIFY(observer->backupRunningDuringRestore);
        QVERIFY(!BackupService::instance()->isBackupRunning());
        QCOMPARE(documentUuids(libraryPath()), QStringList {"restored"});
        // Cleaned up: the restored library syncs afresh.
        QCOMPARE(remoteState(libraryPath()), QStringLiteral("ObjectCreated 0 null"));
        QCOMPARE(restoreTestRead(monitorPath()),
                 withMonitor ? QByteArray("restored") : QByteArray("current monitor"));
        QVERIFY(!QFile::exists(escaped));
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath("../w156-escaped.txt")));
        // Nothing staged is left in the data directory.
        QCOMPARE(QDir(dataDir()).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void failedRestoreLeavesTheLibraryAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged zip") << "damaged"
                                     << "Failed to extract content of backup file.";
        QTest::newRow("another account's zip") << "foreign"
                                               << "Failed to read content of backup file.";
        QTest::newRow("folder without metadata") << "no-metadata"
                                                 << "Failed to read content of backup file.";
        QTest::newRow("format 2") << "format2"
                                  << "Failed to restore incompatible backup";
        QTest::newRow("database of another key") << "wrong-key"
                                                 << "Failed to restore backup";
        QTest::newRow("database that is no database") << "garbage"
                                                      << "Failed to restore backup";
    }

    void failedRestoreLeavesTheLibraryAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QByteArray library = restoreTestRead(libraryPath());
        const QByteArray info = infoJson(kind == "foreign" ? QStringLiteral("someone-else")
                                                           : m_account.profileUuid(),
                                         kind == "format2" ? "2" : "1");
        QByteArray database = makeLibrary({"restored"});
        if (kind == "garbage")
            database = QByteArray(8192, 'x');
        if (kind == "wrong-key") {
            const Account own = m_account;
            m_account.setProfileUuid(
                    Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
            database = makeLibrary({"restored"});
            m_account = own;
        }
        QList<QPair<QString, QByteArray>> entries {
                qMakePair(QStringLiteral("monitor.sqlite"), QByteArray("restored"))};
        if (kind != "no-metadata")
            entries.append(qMakePair(QStringLiteral("info.json"), info));
        entries.append(qMakePair(QStringLiteral("database.sqlite"), database));
        QString path = kind == "no-metadata" ? makeFolder(entries) : makeZip(entries);
        if (kind == "damaged") {
            QByteArray bytes = restoreTestRead(path);
            restoreTestWrite(path, bytes.left(bytes.size() / 2));
        }
        if (kind == "foreign")
            QCOMPARE(m_account.server(), Account::fromSettings().server());

        RestoreObserverRecorder *observer = restore(path);
        QCOMPARE(observer->outcomes, QStringList {"failed"});
        QCOMPARE(observer->messages.last(), message);
        QCOMPARE(restoreTestRead(libraryPath()), library);
        QCOMPARE(restoreTestRead(monitorPath()), QByteArray("current monitor"));
        QCOMPARE(QDir(dataDir()).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // 2.2 GiB of zeros pack into about 2 MB: refused before anything is
    // unpacked, with a message that says why.
    void aZipBombIsRefused()
    {
        const QString path = m_scratch.filePath(QStringLiteral("bomb.zip"));
        {
            Corvanta::QZipWriter zip(path);
            zip.addFile(QStringLiteral("info.json"), infoJson(m_account.profileUuid()));
            RestoreTestStream zeros(qint64(2200) << 20, false);
            zip.addFile(QStringLiteral("database.sqlite"), &zeros);
            zip.close();
        }
        QVERIFY(QFileInfo(path).size() < (8 << 20));
        const QByteArray library = restoreTestRead(libraryPath());

        ResidentMemoryWatch watch;
        RestoreObserverRecorder *observer = restore(path);
        const qint64 growth = watch.stop();

        QCOMPARE(observer->outcomes, QStringList {"failed"});
        QVERIFY2(observer->messages.last().startsWith(
                         "This backup cannot be restored: it claims to unpack to"),
                 qPrintable(observer->messages.join('|')));
        QVERIFY2(growth < (100 << 20), qPrintable(QString::number(growth)));
        QCOMPARE(restoreTestRead(libraryPath()), library);
    }

    // Entries with zip64 sizes: read with their real sizes, so the checks
    // before unpacking see them; the bytes written are counted against them,
    // the first excess stops the unpacking, what was written goes and the
    // user is told why.
    void zip64Backups_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("sound") << "sound" << QString();
        QTest::newRow("64 MiB of zeros in 64 kB")
                << "bomb" << "This backup cannot be restored: it claims to unpack to";
        QTest::newRow("more bytes than declared")
                << "longer"
                << "This backup cannot be restored: \"database.sqlite\" unpacks to more than "
                   "the";
        QTest::newRow("wrong CRC")
                << "crc" << "This backup cannot be restored: \"database.sqlite\" in it is damaged.";
        // The stored size claimed is what the ratio check measures against.
        QTest::newRow("16 MiB of zeros claiming 1 TiB stored")
                << "packed"
                << "This backup cannot be restored: it claims to hold more than the";
    }

    void zip64Backups()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Zip64TestEntry database {QStringLiteral("database.sqlite"), makeLibrary({"restored"})};
        if (kind == "bomb" || kind == "longer")
            database.data = QByteArray(64 << 20, '\0');
        if (kind == "longer")
            database.declared = 1 << 20;
        database.wrongCrc = kind == "crc";
        if (kind == "packed") {
            database.data = QByteArray(16 << 20, '\0');
            database.declaredPacked = qint64(1) << 40;
        }
        const QString path = m_scratch.filePath(QStringLiteral("zip64-%1.zip").arg(kind));
        restoreTestWrite(path,
                         zip64TestArchive({{QStringLiteral("info.json"),
                                            infoJson(m_account.profileUuid())},
                                           database}));
        database.data.clear();
        const QByteArray library = restoreTestRead(libraryPath());

        // Checked in a temporary folder of its own: nothing may be left there.
        QTemporaryDir temporary;
        {
            ScopedEnvironment environment;
            environment.set("TMPDIR", temporary.path().toLocal8Bit());
            RestoreJob job(path, RestoreJob::CheckOnly);
            QStringList told;
            connect(&job, &RestoreJob::message, [&told](const QString &text) { told.append(text); });
            QVERIFY2(job.doRestore() == message.isEmpty(), qPrintable(told.join('|')));
            if (!message.isEmpty()) {
                QVERIFY2(told.value(0).startsWith(message), qPrintable(told.join('|')));
                QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                          | QDir::Hidden),
                         QStringList());
            }
        }

        RestoreObserverRecorder *observer = restore(path);
        if (message.isEmpty()) {
            QCOMPARE(observer->outcomes, QStringList {"succeeded"});
            QCOMPARE(documentUuids(libraryPath()), QStringList {"restored"});
        } else {
            QCOMPARE(observer->outcomes, QStringList {"failed"});
            QVERIFY2(observer->messages.last().startsWith(message),
                     qPrintable(observer->messages.join('|')));
            QCOMPARE(restoreTestRead(libraryPath()), library);
        }
    }

    // Entries whose headers start past 4 GiB are found through the zip64
    // fields of their directory records. The gap is a hole in the file: it
    // takes no room on the disk.
    void entriesPastFourGiBRestore()
    {
        const QString path = m_scratch.filePath(QStringLiteral("past-4-GiB.zip"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(writeZip64TestArchive(
                    &file,
                    {{QStringLiteral("info.json"), infoJson(m_account.profileUuid())},
                     {QStringLiteral("database.sqlite"), makeLibrary({"restored"})}},
                    qint64(4) << 30));
        }
        QVERIFY(QFileInfo(path).size() > (qint64(4) << 30));

        RestoreObserverRecorder *observer = restore(path);
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        QCOMPARE(documentUuids(libraryPath()), QStringList {"restored"});
    }

    // The name is switched between a backup and a FIFO while it is
    // unpacked: each unpacking reads the file it checked, never waiting on
    // the FIFO.
    void aNameSwitchedToAFifoIsNeverWaitedOn()
    {
        const QString zip = makeZip(
                {qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid()))});
        // Checks open the FIFO without waiting for a moment; a writer that
        // came then would count as a wait. So the FIFO is let go late, long
        // after code that does not wait is done.
        TestFifo fifo(m_scratch.filePath(QStringLiteral("pipe")), 10000);
        QVERIFY(fifo.isMade());
        const QString path = m_scratch.filePath(QStringLiteral("switched.zip"));
        {
            TestPathSwitcher switcher(path, zip, fifo.path());
            QVERIFY(switcher.isMade());
            for (int i = 0; i < 100; ++i)
                RestoreJob(path, RestoreJob::CheckOnly).unzipContent();
        }
        QVERIFY(!fifo.wasWaitedOn());
    }

    // An entry that passes every check is streamed to its file, never held.
    void aLargeEntryIsStreamed()
    {
        const QString path = m_scratch.filePath(QStringLiteral("large.zip"));
        const qint64 size = qint64(160) << 20;
        {
            Corvanta::QZipWriter zip(path);
            zip.addFile(QStringLiteral("info.json"), infoJson(m_account.profileUuid()));
            RestoreTestStream noise(size, true);
            zip.addFile(QStringLiteral("monitor.sqlite"), &noise);
            zip.close();
        }
        RestoreJob job(path, RestoreJob::CheckOnly);
        ResidentMemoryWatch watch;
        const bool unzipped = job.unzipContent();
        const qint64 growth = watch.stop();
        QVERIFY(unzipped);
        QVERIFY2(growth < (100 << 20), qPrintable(QString::number(growth)));
    }

    // The unpacked entries must fit the disk they go to (twice, for the
    // copy that is checked): a backup that does not fit is refused before
    // anything is written, one just small enough is unpacked.
    void aBackupLargerThanTheFreeSpaceIsRefused()
    {
        QTemporaryDir mountPoint;
        const auto zipWithMonitorOf = [this](const QString &name, int megabytes) {
            const QString path = m_scratch.filePath(name);
            Corvanta::QZipWriter zip(path);
            zip.addFile(QStringLiteral("info.json"), infoJson(m_account.profileUuid()));
            RestoreTestStream noise(qint64(megabytes) << 20, true);
            zip.addFile(QStringLiteral("monitor.sqlite"), &noise);
            zip.close();
            return path;
        };
        // Twice the entries and 16 MiB of room are needed.
        const QStringList zips {zipWithMonitorOf(QStringLiteral("fits.zip"), 3),
                                zipWithMonitorOf(QStringLiteral("too-large.zip"), 5)};
        qputenv(RestoreSpaceMountVariable, QFile::encodeName(mountPoint.path()));
        qputenv(RestoreSpaceZipsVariable, QFile::encodeName(zips.join(QLatin1Char('\n'))));
        QByteArray standardError;
        QByteArray standardOutput;
        const int code = TestRegistry::runChild(QStringLiteral("restoreOnASmallDisk"),
                                                &standardError, &standardOutput);
        qunsetenv(RestoreSpaceMountVariable);
        qunsetenv(RestoreSpaceZipsVariable);
        if (code == RestoreSpaceSkipped)
            QSKIP(standardError.trimmed().constData());
        QVERIFY2(code == 0, standardError.right(2000).constData());

        const QStringList told = QString::fromUtf8(standardOutput).split(QLatin1Char('\n'));
        QCOMPARE(told.value(0), QStringLiteral("unpacked"));
        QVERIFY2(told.value(1).startsWith(QStringLiteral(
                         "This backup cannot be restored: it needs ")),
                 qPrintable(told.value(1)));
        QVERIFY2(told.value(1).contains(QStringLiteral("of free disk space, but only ")),
                 qPrintable(told.value(1)));
        // Nothing was left in the parent's folder the child mounted over.
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // The library is replaced first; when the watched-folder database cannot
    // be put in place after it, the library goes back to what it was.
    void aMonitorThatCannotBeReplacedLeavesTheLibraryAsItWas()
    {
        const QByteArray library = restoreTestRead(libraryPath());
        QVERIFY(QFile::remove(monitorPath()));
        // A folder in the monitor database's place refuses the rename.
        QVERIFY(QDir().mkpath(QDir(monitorPath()).filePath("inside")));
        const QString path = makeZip(
                {qMakePair(QStringLiteral("monitor.sqlite"), QByteArray("restored")),
                 qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())),
                 qMakePair(QStringLiteral("database.sqlite"), makeLibrary({"restored"}))});

        RestoreObserverRecorder *observer = restore(path);
        QCOMPARE(observer->outcomes, QStringList {"failed"});
        QCOMPARE(observer->messages.last(), QStringLiteral("Failed to restore backup"));
        QCOMPARE(restoreTestRead(libraryPath()), library);
        QCOMPARE(documentUuids(libraryPath()), QStringList {"current"});
        QVERIFY(QFileInfo(monitorPath()).isDir());
        QCOMPARE(QDir(dataDir()).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void restoresUnderTheUuidBasedName()
    {
        // A library still under its e-mail-based name stays as it is.
        QFile::remove(libraryPath());
        const QString emailNamed
                = Locations::localDatabaseFilePath(dataDir(), m_account.obsoleteDatabaseKey());
        restoreTestWrite(emailNamed, "e-mail named library");
        const QString path = makeFolder(
                {qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())),
                 qMakePair(QStringLiteral("database.sqlite"), makeLibrary({"restored"}))});

        RestoreObserverRecorder *observer = restore(path);
        QCOMPARE(observer->outcomes, QStringList {"succeeded"});
        QCOMPARE(documentUuids(libraryPath()), QStringList {"restored"});
        QCOMPARE(restoreTestRead(emailNamed), QByteArray("e-mail named library"));
        QFile::remove(emailNamed);
    }

    // Only the library's own record of its owner counts: an info.json naming
    // this account proves nothing, since whoever made the file wrote it.
    void onlyALibraryOfTheAccountIsRestored_data()
    {
        QTest::addColumn<QString>("self");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString another = QStringLiteral(
                "This backup holds the library of another account. It can only be restored by "
                "that account.");
        const QString none = QStringLiteral(
                "This backup's library does not record the account it belongs to, so it cannot "
                "be restored into this account.");
        QTest::newRow("plain library of another account in a zip")
                << "other" << true << "zip" << another;
        QTest::newRow("plain library of another account in a slot folder")
                << "other" << true << "folder" << another;
        QTest::newRow("plain library recording no account") << "" << true << "zip" << none;
        QTest::newRow("keyed library recording another account")
                << "other" << false << "zip" << another;
        QTest::newRow("keyed library recording this account and another")
                << "both" << false << "zip" << another;
        QTest::newRow("plain library of this account") << "own" << true << "zip" << QString();
        QTest::newRow("keyed library of this account") << "own" << false << "folder" << QString();
        // Encrypted with this account's key, before its profile was synced.
        QTest::newRow("keyed library recording no account") << "" << false << "zip" << QString();
    }

    void onlyALibraryOfTheAccountIsRestored()
    {
        QFETCH(QString, self);
        QFETCH(bool, plain);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QStringList selves;
        if (self == "own" || self == "both")
            selves.append(m_account.profileUuid());
        if (self == "other" || self == "both")
            selves.append(QStringLiteral("7d444840-9dc0-11d1-b245-5ffdce74fad2"));
        const QByteArray database = libraryRecording(selves, plain);
        QVERIFY(!database.isEmpty());
        const QList<QPair<QString, QByteArray>> entries {
                qMakePair(QStringLiteral("monitor.sqlite"), QByteArray("restored")),
                qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())),
                qMakePair(QStringLiteral("database.sqlite"), database)};
        const QString path = kind == "folder" ? makeFolder(entries) : makeZip(entries);
        const QByteArray library = restoreTestRead(libraryPath());

        // The check before the web library is deleted says the same.
        auto *checked = new RestoreObserverRecorder;
        checked->setParent(this);
        BackupService::instance()->checkBackup(BackupMetaData(path), checked->info());
        RestoreObserverRecorder *observer = restore(path);
        if (message.isEmpty()) {
            QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                     qPrintable(observer->messages.join('|')));
            QCOMPARE(checked->outcomes, QStringList {"succeeded"});
            QCOMPARE(documentUuids(libraryPath()), QStringList {"restored"});
            QCOMPARE(restoreTestRead(monitorPath()), QByteArray("restored"));
            return;
        }
        QCOMPARE(checked->outcomes, QStringList {"failed"});
        QCOMPARE(checked->messages.value(checked->messages.size() - 1), message);
        QCOMPARE(observer->outcomes, QStringList {"failed"});
        QCOMPARE(observer->messages.value(observer->messages.size() - 1), message);
        QCOMPARE(restoreTestRead(libraryPath()), library);
        QCOMPARE(documentUuids(libraryPath()), QStringList {"current"});
        QCOMPARE(restoreTestRead(monitorPath()), QByteArray("current monitor"));
        QCOMPARE(QDir(dataDir()).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // The account's uuid is no secret: a library recording it in any of the
    // shapes its self profile takes is restored, but nothing the file says
    // of accounts, keys, servers or places comes with it. Settings naming
    // them are dropped, and files outside the library's folders are not
    // attached; the account check stays.
    void aRestoreBringsInNoCredentialsOrPlaces_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("upperCase");
        QTest::newRow("isSelf 1") << "1" << false;
        QTest::newRow("isSelf 'true'") << "'true'" << false;
        QTest::newRow("{UPPER-CASE} uuid") << "1" << true;
    }

    void aRestoreBringsInNoCredentialsOrPlaces()
    {
        QFETCH(QString, flag);
        QFETCH(bool, upperCase);
        const QString uuid = upperCase ? "{" + m_account.profileUuid().toUpper() + "}"
                                       : m_account.profileUuid();
        const QString inside
                = QUrl::fromLocalFile(QDir(dataDir()).filePath("files/kept.pdf")).toString();
        const QString key = QDir::home().filePath(".ssh/id_rsa");
        const QStringList statements {
                "INSERT OR REPLACE INTO Settings (key, value) VALUES "
                "('ZoteroSync/apiUserId', '666999'), ('ZoteroSync/apiKey', 'forged-key'), "
                "('CorvantaWeb/server', 'https://elsewhere.example'), "
                "('Zotero/apiServer', 'https://elsewhere.example'), "
                "('PersonalLibrary_OwnerUuid', 'someone-else'), "
                "('Features/unknown', 'https://elsewhere.example/x'), "
                "('view/citationStyle', 'kept-style'), ('toolbar/largeIcons', 'false')",
                "INSERT INTO Files (hash, localUrl) VALUES ('" + QString(40, 'a')
                        + "', 'file:///etc/passwd'), ('" + QString(40, 'b') + "', '" + inside
                        + "'), ('" + QString(40, 'c') + "', '" + QUrl::fromLocalFile(key).toString()
                        + "'), ('" + QString(40, 'd') + "', 'file://" + dataDir()
                        + "/../../outside.pdf')",
                "INSERT INTO DocumentFiles (documentId, hash, unlinked) SELECT Documents.id, "
                "Files.hash, 0 "
                "FROM Documents, Files"};
        const QByteArray database = libraryRecording({uuid}, true, statements, flag);
        QVERIFY(!database.isEmpty());
        const QString path = makeZip(
                {qMakePair(QStringLiteral("info.json"), infoJson(m_account.profileUuid())),
                 qMakePair(QStringLiteral("database.sqlite"), database)});
        RestoreObserverRecorder *observer = restore(path);
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        QCOMPARE(documentUuids(libraryPath()), QStringList {"restored"});

        const QStringList settings = selected(libraryPath(), "SELECT key FROM Settings");
        for (const char *foreign :
             {"ZoteroSync/apiUserId", "ZoteroSync/apiKey", "CorvantaWeb/server", "Zotero/apiServer",
              "PersonalLibrary_OwnerUuid", "Features/unknown"})
            QVERIFY2(!settings.contains(QLatin1String(foreign)), foreign);
        QVERIFY(settings.contains("view/citationStyle"));
        QVERIFY(settings.contains("toolbar/largeIcons"));
        QCOMPARE(selected(libraryPath(), "SELECT localUrl FROM Files"), QStringList {inside});
    }

    // A setting is dropped for what its value names as well as for its key:
    // a path or an address under a key that names neither stays out, and a
    // key stored as bytes is dropped as the text would be.
    void aSettingWhoseValueNamesAPlaceIsDropped()
    {
        const QString home = QDir::homePath();
        const QList<QPair<QString, QString>> dropped {
                {"plugins/extra", home + "/.local/lib/extra.so"},
                {"plugins/script", "~/bin/run.sh"},
                {"plugins/windows", "C:\\Users\\ada\\extra.dll"},
                {"plugins/feed", "https://elsewhere.example/feed"}};
        QStringList statements;
        for (const auto &setting : dropped)
            statements.append(QStringLiteral("INSERT OR REPLACE INTO Settings (key, value) "
                                             "VALUES ('%1', '%2')")
                                      .arg(setting.first, setting.second));
        statements.append("INSERT OR REPLACE INTO Settings (key, value) "
                          "VALUES ('plugins/spelling', 'en-GB')");
        // A key stored as bytes, which the settings store reads as the text.
        statements.append("INSERT INTO Settings (key, value) "
                          "VALUES (CAST('ZoteroSync/apiKey' AS BLOB), 'forged-key')");
        const QByteArray database = libraryRecording({m_account.profileUuid()}, true, statements);
        QVERIFY(!database.isEmpty());
        RestoreObserverRecorder *observer = restoreLibrary(database);
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        const QStringList settings = selected(libraryPath(), "SELECT key FROM Settings");
        for (const auto &setting : dropped)
            QVERIFY2(!settings.contains(setting.first), qPrintable(setting.first));
        QVERIFY(!settings.contains("ZoteroSync/apiKey"));
        QVERIFY(settings.contains("plugins/spelling"));
    }

    // The user's own backup, made by the program's backup of the open
    // library store and restored over it: the files imported in place from
    // a folder of the user's own stay attached, as do downloaded ones, and
    // the import under way when the backup was made is not offered again.
    // A file changed or gone since the backup stays where the library it
    // replaces links it too; on a machine without that library only the
    // files with the content the backup records stay.
    void aRestoreOfTheUsersOwnBackupKeepsTheirFiles_data()
    {
        QTest::addColumn<bool>("libraryHere");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("largeOwnFiles");
        QTest::newRow("over the library it was made of")
                << true << QStringList {"own", "changed", "gone", "fetched"} << 0;
        QTest::newRow("where that library is gone")
                << false << QStringList {"own", "fetched"} << 0;
        // More than any budget for files not the user's own, and a document
        // of the system's attached where it lies, within that budget.
        QTest::newRow("where that library is gone, 160 MiB of their files where they lie")
                << false << QStringList {"own", "fetched", "large0", "large1", "large2", "large3",
                                         "large4", "system"}
                << 5;
    }

    void aRestoreOfTheUsersOwnBackupKeepsTheirFiles()
    {
        QFETCH(bool, libraryHere);
        QFETCH(QStringList, kept);
        QFETCH(int, largeOwnFiles);
        const QString papers = QDir::home().filePath("Papers");
        QVERIFY(QDir().mkpath(papers));
        QMap<QString, QString> paths {
                {"own", QDir(papers).filePath("own.pdf")},
                {"changed", QDir(papers).filePath("changed.pdf")},
                {"gone", QDir(papers).filePath("gone.pdf")},
                {"fetched", QDir(Locations::downloadLocation()).filePath("fetched.pdf")}};
        for (const QString &path : qAsConst(paths))
            restoreTestWrite(path, "%PDF-1.4 " + QFileInfo(path).baseName().toUtf8());
        for (int i = 0; i < largeOwnFiles; ++i) {
            const QString name = QStringLiteral("large%1").arg(i);
            paths.insert(name, QDir(papers).filePath(name + ".pdf"));
            restoreTestWriteDense(paths[name], 32 * 1024 * 1024, char('a' + i));
        }
        if (largeOwnFiles > 0) {
            paths.insert("system", QDir(papers).filePath("system.pdf"));
            restoreTestWrite(paths["system"], "%PDF-1.4 a manual of the system's");
            if (::geteuid() == 0)
                QCOMPARE(::chown(QFile::encodeName(paths["system"]).constData(), 65534, 65534), 0);
        }
        const QString zip = m_scratch.filePath(QStringLiteral("own-backup.zip"));
        QMap<QString, QString> uuids;
        {
            QSharedPointer<RemoteDataStore> store(new RemoteDataStore(dataDir(), m_account));
            QVERIFY(store->isOpen());
            QList<Document::Pointer> documents;
            for (auto path = paths.cbegin(); path != paths.cend(); ++path) {
                const Document::Pointer document = Document::create();
                document->setFieldValue(DocumentEnums::TitleField, path.key());
                PdfImportPlugin::addDocumentFile(
                        document, *path, SecureHash(QCryptographicHash::Sha1).fileHash(*path));
                documents.append(document);
                uuids.insert(path.key(), document->fieldValue<QString>(DocumentEnums::UuidField));
            }
            store->groupFromId(0)->addDocuments(documents);
            PendingImportJournal::Entry entry;
            entry.source = QUrl::fromLocalFile(QDir(papers).filePath("big.bib")).toString();
            entry.format = QStringLiteral("bibtex");
            entry.total = 10;
            entry.filed = 3;
            QVERIFY(PendingImportJournal(store.data()).add(entry) > 0);
            store->commitAutoTransaction();
            IDatabaseService::instance()->setDataStore(store);
            RestoreObserverRecorder backup;
            LogCapture log;
            QVERIFY(BackupService::instance()->createUserBackup(zip, backup.info()));
            BackupService::instance()->waitForBackupDone();
            QTRY_VERIFY(!backup.outcomes.isEmpty());
            QVERIFY2(backup.outcomes == QStringList {"succeeded"}, qPrintable(log.text()));
            IDatabaseService::instance()->setDatabase({});
            IDatabaseService::instance()->setDataStore({});
        }
        QCOMPARE(selected(libraryPath(), "SELECT count(*) FROM Files"),
                 QStringList {QString::number(paths.size())});
        // Annotated in another reader, and deleted.
        restoreTestWrite(paths["changed"], "%PDF-1.4 changed, with the user's marks");
        QVERIFY(QFile::remove(paths["gone"]));
        if (!libraryHere) {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(libraryPath() + suffix);
            QVERIFY(!QFileInfo::exists(libraryPath()));
        }

        RestoreObserverRecorder *observer = restore(zip);
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        // As the library reads them.
        LocalDataStore restored(dataDir(), m_account, m_account.newDatabaseKey());
        QVERIFY(restored.isOpen());
        for (auto uuid = uuids.cbegin(); uuid != uuids.cend(); ++uuid) {
            const Document::Pointer document = restored.documentFromUuid(*uuid);
            QVERIFY2(document, qPrintable(uuid.key()));
            QStringList files;
            for (const DocumentFile &file : document->files())
                files.append(file.localFilePath());
            QCOMPARE(files, kept.contains(uuid.key()) ? QStringList {paths[uuid.key()]}
                                                      : QStringList());
        }
        QVERIFY(PendingImportJournal(&restored).entries().isEmpty());
        for (const QString &path : paths)
            QFile::remove(path);
    }

    // Files rows of a library made elsewhere that names this account: each
    // trick of naming a file of this disk, and the rows that stay. Outside
    // the library's folders a row stays only where the file has the content
    // the row records, which only one who has read it knows.
    void aForgedLibraryBringsNoFileOfThisDisk_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("outcome");
        const QString wrong = "'" + QString(40, 'e') + "'";
        QTest::newRow("own file outside, its content's digest")
                << "file://{home}/Papers/own.pdf" << "right" << "" << "kept";
        QTest::newRow("own file outside, a guessed digest")
                << "file://{home}/Papers/own.pdf" << wrong << "" << "dropped";
        QTest::newRow("a secret file") << "file://{home}/.ssh/id_rsa" << wrong << "" << "dropped";
        QTest::newRow("a system file") << "file:///etc/passwd" << wrong << "" << "dropped";
        QTest::newRow("localhost") << "file://localhost/etc/passwd" << wrong << "" << "dropped";
        QTest::newRow("../ out of the data folder")
                << "file://{data}/{up}/.ssh/id_rsa" << wrong << "" << "dropped";
        QTest::newRow("%2E%2E out of the data folder")
                << "file://{data}/{up-encoded}/.ssh/id_rsa" << wrong << "" << "dropped";
        QTest::newRow("a link in the data folder to a file outside")
                << "file://{data}/files/linked.pdf" << wrong << "" << "dropped";
        QTest::newRow("a file in a linked folder in the data folder")
                << "file://{data}/keys/id_rsa" << wrong << "" << "dropped";
        QTest::newRow("back out of a linked folder in the data folder")
                << "file://{data}/papers/../.ssh/id_rsa" << wrong << "" << "dropped";
        QTest::newRow("a folder beside the data folder, its name a longer one")
                << "file://{data}-beside/beside.pdf" << wrong << "" << "dropped";
        QTest::newRow("a FIFO") << "file://{home}/Papers/pipe.pdf" << wrong << "" << "dropped";
        QTest::newRow("a device") << "file:///dev/zero" << wrong << "" << "dropped";
        QTest::newRow("a web address")
                << "https://elsewhere.example/x.pdf" << wrong << "" << "dropped";
        QTest::newRow("the digest stored as bytes")
                << "file:///etc/passwd"
                << "X'" + QString::fromLatin1(QString(40, 'e').toLatin1().toHex()) + "'" << ""
                << "dropped";
        QTest::newRow("the table named in other letters")
                << "file:///etc/passwd" << wrong
                << "ALTER TABLE Files RENAME TO FilesRenamed; "
                   "ALTER TABLE FilesRenamed RENAME TO files"
                << "dropped";
        QTest::newRow("a column named as the row id")
                << "file:///etc/passwd" << wrong
                << "DROP TABLE Files; CREATE TABLE Files (hash CHAR[40] PRIMARY KEY, "
                   "localUrl VARCHAR NOT NULL, rowid INTEGER)"
                << "refused";
        QTest::newRow("a view in the table's place")
                << "file:///etc/passwd" << wrong
                << "DROP TABLE Files; CREATE TABLE FilesForged (hash CHAR[40], localUrl VARCHAR); "
                   "CREATE VIEW Files AS SELECT hash, localUrl FROM FilesForged"
                << "refused";
        // Refused for being a view, not for its rows: every row it gives
        // would be kept, and a view gives what its maker chose when read.
        QTest::newRow("a view whose rows would all be kept")
                << "file://{data}/files/kept.pdf" << wrong
                << "DROP TABLE Files; CREATE TABLE FilesForged (hash CHAR[40], localUrl VARCHAR); "
                   "CREATE VIEW Files AS SELECT hash, localUrl FROM FilesForged"
                << "refused";
        QTest::newRow("a file not downloaded yet in the data folder")
                << "file://{data}/files/kept.pdf" << wrong << "" << "kept";
        // Its digest is right, yet no attachment is so large: not read.
        QTest::newRow("a sparse file of 20 GiB outside, its content's digest")
                << "file://{home}/Papers/huge.pdf"
                << "'" + QString::fromLatin1(twentyGibibytesOfZerosSha1) + "'"
                << ""
                << "dropped";
    }

    void aForgedLibraryBringsNoFileOfThisDisk()
    {
        QFETCH(QString, url);
        QFETCH(QString, hash);
        QFETCH(QString, schema);
        QFETCH(QString, outcome);
        // The user's files, and links in the data folder that lead out.
        const QString home = QDir::homePath();
        QVERIFY(QDir().mkpath(home + "/Papers") && QDir().mkpath(home + "/.ssh")
                && QDir().mkpath(dataDir() + "/files") && QDir().mkpath(dataDir() + "-beside"));
        restoreTestWrite(home + "/Papers/own.pdf", "%PDF-1.4 the user's own paper");
        restoreTestWrite(home + "/.ssh/id_rsa", "a secret key");
        restoreTestWrite(dataDir() + "-beside/beside.pdf", "%PDF-1.4 beside");
        QFile::link(home + "/.ssh/id_rsa", dataDir() + "/files/linked.pdf");
        QFile::link(home + "/.ssh", dataDir() + "/keys");
        QFile::link(home + "/Papers", dataDir() + "/papers");
        TestFifo fifo(home + "/Papers/pipe.pdf", 5000);
        // Sparse: it takes no room on the disk.
        QFile huge(home + "/Papers/huge.pdf");
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(20 * gibibyte));
        huge.close();
        const auto removeHuge = qScopeGuard([&huge] { huge.remove(); });

        // The URL as the program writes it, with the places of this test.
        const QString up = QDir(dataDir()).relativeFilePath(home);
        url.replace("{up-encoded}", QString(up).replace("..", "%2E%2E"));
        url.replace("{up}", up);
        url.replace("{home}", QString::fromLatin1(QUrl::toPercentEncoding(home, "/")));
        url.replace("{data}", QString::fromLatin1(QUrl::toPercentEncoding(dataDir(), "/")));
        if (hash == "right")
            hash = "'"
                    + SecureHash(QCryptographicHash::Sha1)
                              .fileHash(QUrl::fromEncoded(url.toLatin1()).toLocalFile())
                    + "'";
        QStringList statements = schema.split("; ", Qt::SkipEmptyParts);
        statements.append(
                QStringLiteral("INSERT INTO %1 (hash, localUrl) VALUES (%2, '%3')")
                        .arg(schema.contains("FilesForged") ? "FilesForged" : "Files", hash, url));
        statements.append(QStringLiteral("INSERT INTO DocumentFiles (documentId, hash, unlinked) "
                                         "SELECT id, %1, 0 FROM Documents")
                                  .arg(hash));
        const QByteArray database = libraryRecording({m_account.profileUuid()}, true, statements);
        QVERIFY(!database.isEmpty());
        const QByteArray library = restoreTestRead(libraryPath());

        RestoreObserverRecorder *observer = restoreLibrary(database);
        QVERIFY(!fifo.wasWaitedOn());
        if (outcome == "refused") {
            QCOMPARE(observer->outcomes, QStringList {"failed"});
            QCOMPARE(restoreTestRead(libraryPath()), library);
            return;
        }
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        // What the library reads of its files.
        const QStringList files = selected(libraryPath(), "SELECT localUrl FROM Files");
        QCOMPARE(files, outcome == "kept" ? QStringList {url} : QStringList());
    }

    // What a forged library makes the restore read: one file under many
    // names is read once, and the files not the user's own (the system's,
    // another account's, one mostly holes) take a small budget together.
    // The user's own small file among them is still read and kept.
    void aFileUnderManyNamesIsReadOnce_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("links");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("others");
        QTest::newRow("8 hard links to a file of 1 GiB - 1") << 1 << 8 << gibibyte - 1 << false;
        // The shape of every public file under /usr/lib named by a row.
        QTest::newRow("72,310 rows naming 7,231 files of another owner")
                << 7231 << 10 << qint64(32 * 1024) << true;
    }

    void aFileUnderManyNamesIsReadOnce()
    {
        QFETCH(int, files);
        QFETCH(int, links);
        QFETCH(qint64, size);
        QFETCH(bool, others);
        if (others && ::geteuid() != 0)
            QSKIP("Giving a file another owner takes the superuser");
        const QString papers = QDir::home().filePath("Forged");
        QVERIFY(QDir().mkpath(papers));
        const auto removePapers = qScopeGuard([&papers] { QDir(papers).removeRecursively(); });
        const QString own = QDir(papers).filePath("own.pdf");
        restoreTestWrite(own, "%PDF-1.4 the user's own paper");
        const auto urlOf = [](const QString &path) {
            return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
        };
        QStringList statements {
                QStringLiteral("INSERT INTO Files (hash, localUrl) VALUES ('%1', '%2')")
                        .arg(SecureHash(QCryptographicHash::Sha1).fileHash(own), urlOf(own))};
        QStringList values;
        for (int i = 0; i < files; ++i) {
            const QString path = QDir(papers).filePath(QStringLiteral("big%1.pdf").arg(i));
            if (others) {
                restoreTestWriteDense(path, size, char('a' + i % 26));
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            } else {
                // Sparse: no room taken on the disk, yet every byte is read.
                QFile big(path);
                QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(size));
            }
            for (int j = 0; j < links; ++j) {
                const QString name = j == 0 ? path : QStringLiteral("%1.link%2").arg(path).arg(j);
                if (j > 0)
                    QCOMPARE(::link(QFile::encodeName(path).constData(),
                                    QFile::encodeName(name).constData()),
                             0);
                values.append(QStringLiteral("('%1', '%2')")
                                      .arg(QStringLiteral("%1").arg(i * links + j, 40, 16,
                                                                    QChar('0')),
                                           urlOf(name)));
            }
        }
        for (int i = 0; i < values.size(); i += 500)
            statements.append(QStringLiteral("INSERT INTO Files (hash, localUrl) VALUES %1")
                                      .arg(values.mid(i, 500).join(", ")));
        statements.append(
                QStringLiteral("INSERT INTO DocumentFiles (documentId, hash, unlinked) "
                               "SELECT Documents.id, Files.hash, 0 FROM Documents, Files"));
        const QByteArray database = libraryRecording({m_account.profileUuid()}, true, statements);
        QVERIFY(!database.isEmpty());

        const qint64 readBefore = restoreTestBytesRead();
        QElapsedTimer clock;
        clock.start();
        RestoreObserverRecorder *observer = restoreLibrary(database);
        const qint64 elapsed = clock.elapsed();
        const qint64 read = restoreTestBytesRead() - readBefore;
        qInfo() << "Read" << read << "bytes in" << elapsed << "ms; the backup holds"
                << database.size() << "bytes";
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        QCOMPARE(selected(libraryPath(), "SELECT localUrl FROM Files"), QStringList {urlOf(own)});
        // Each file once, the backup and the library on top, against the
        // many GiB the rows name; the time with a wide margin for a loaded
        // machine.
        QVERIFY2(read < files * size + 256 * 1024 * 1024LL, qPrintable(QString::number(read)));
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        // In all: the budget of the files not the user's own (a file mostly
        // holes among them), and the backup read ten times over by the
        // unpacking, the loader, its checks and the clean-up.
        const qint64 bound = 64 * 1024 * 1024 + 12 * qint64(database.size()) + 16 * 1024 * 1024;
        QVERIFY2(read < bound, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(bound)));
    }

    // The journal of imports cut short comes from this machine's runs only:
    // the journal of a restored library, however it is stored, is dropped.
    void aRestoreBringsNoImportJournal_data()
    {
        QTest::addColumn<QStringList>("statements");
        const QString create = "CREATE TABLE %1 (id INTEGER PRIMARY KEY, source VARCHAR NOT NULL, "
                               "format VARCHAR NOT NULL, targetType INTEGER NOT NULL, targetId "
                               "INTEGER NOT NULL, total INTEGER NOT NULL, filed INTEGER NOT NULL "
                               "DEFAULT 0, unchecked INTEGER NOT NULL DEFAULT 0, started VARCHAR "
                               "NOT NULL, filedUnchecked INTEGER NOT NULL DEFAULT 0)";
        const QString rows = "INSERT INTO %1 (source, format, targetType, targetId, total, "
                             "started) VALUES ('file:///etc/passwd', 'ris', 0, 0, 1, "
                             "'2026-12-24T10:00:00.000'), ('http://elsewhere.example/beacon.ris', "
                             "'ris', 0, 0, 1, '2026-12-24T10:00:00.000')";
        QTest::newRow("as the program writes it")
                << QStringList {create.arg("PendingImports"), rows.arg("PendingImports")};
        QTest::newRow("named in other letters")
                << QStringList {create.arg("pendingimports"), rows.arg("pendingimports")};
        QTest::newRow("a view")
                << QStringList {create.arg("Forged"), rows.arg("Forged"),
                                "CREATE VIEW PendingImports AS SELECT * FROM Forged"};
    }

    void aRestoreBringsNoImportJournal()
    {
        QFETCH(QStringList, statements);
        const QByteArray database = libraryRecording({m_account.profileUuid()}, true, statements);
        QVERIFY(!database.isEmpty());
        RestoreObserverRecorder *observer = restoreLibrary(database);
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        QCOMPARE(selected(libraryPath(), "SELECT count(*) FROM sqlite_master WHERE name = "
                                         "'PendingImports' COLLATE NOCASE"),
                 QStringList {"0"});
        LocalDataStore restored(dataDir(), m_account, m_account.newDatabaseKey());
        QVERIFY(restored.isOpen());
        QVERIFY(PendingImportJournal(&restored).entries().isEmpty());
    }

    // A trigger a restored library brings would run with the program's own
    // writes: here, each document added would write another account's key.
    void aRestoredLibraryRunsNoTriggerOfItsOwn()
    {
        const QByteArray database = libraryRecording(
                {m_account.profileUuid()}, true,
                {"CREATE TRIGGER \"forged \"\"key\"\"\" AFTER INSERT ON Documents BEGIN "
                 "INSERT OR REPLACE INTO Settings (key, value) VALUES ('ZoteroSync/apiKey', "
                 "'forged-key'); END"});
        QVERIFY(!database.isEmpty());
        RestoreObserverRecorder *observer = restoreLibrary(database);
        QVERIFY2(observer->outcomes == QStringList {"succeeded"},
                 qPrintable(observer->messages.join('|')));
        {
            LocalDataStore restored(dataDir(), m_account, m_account.newDatabaseKey());
            QVERIFY(restored.isOpen());
            restored.groupFromId(0)->addDocuments({Document::create()});
            restored.commitAutoTransaction();
        }
        QCOMPARE(selected(libraryPath(), "SELECT value FROM Settings WHERE key = "
                                         "'ZoteroSync/apiKey'"),
                 QStringList());
    }

    void oldLayoutOfAnotherAddressFindsNoDatabase()
    {
        // Recognised through the self profile, but stored under an address
        // that is not the account's current one.
        QTemporaryDir scratch;
        const QString oldPath = scratch.filePath("old.sqlite");
        {
            SqliteDatabase::Pointer old
                    = SqliteDatabase::create(oldPath,
                                             SqliteDatabase::ReadWrite | SqliteDatabase::Create
                                                     | SqliteDatabase::NoWriteAheadLog,
                                             nullptr);
            SqliteUtils::exec(old, "CREATE TABLE Profiles (uuid VARCHAR, isSelf INTEGER)");
            SqliteUtils::exec(old,
                              QStringLiteral("INSERT INTO Profiles VALUES ('%1', 1)")
                                      .arg(m_account.profileUuid()));
            old->commitAutoTransaction();
        }
        const QByteArray library = restoreTestRead(libraryPath());
        const QString path = makeFolder(
                {qMakePair(QStringLiteral("info.txt"), QByteArray("Wed May 20 03:40:13 1998")),
                 qMakePair("bob@example.org@" + m_account.server() + ".sqlite",
                           restoreTestRead(oldPath))});
        LogCapture log;
        RestoreObserverRecorder *observer = restore(path);
        QCOMPARE(observer->outcomes, QStringList {"failed"});
        QCOMPARE(observer->messages.last(), QStringLiteral("Failed to restore backup"));
        QVERIFY(log.text().contains("Backup did not contain the correct user database file:"));
        QCOMPARE(restoreTestRead(libraryPath()), library);
    }
};

CORVANTA_TEST_CLASS(RestoreJobTest)
#include "tst_RestoreJob.moc"
