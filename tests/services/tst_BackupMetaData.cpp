/*
 * Checks which files and folders BackupMetaData accepts as backups of the current account, and
 * what it reads from them. makeBackup() turns short specs into a zip, a folder or a plain file, in
 * the newer layout with info.json or the older one with info.txt and a database. initTestCase()
 * sets the session account first, because recognition compares against it and the specs are filled
 * in from it. A null timestamp in the result stands for "not recognised" throughout. The later
 * tests turn to hostile or unusual input: an entry that inflates far beyond its declared size,
 * offsets past 4 GiB and a name that changes during the read.
 */
#include "common/ResidentMemoryWatch.h"
#include "common/TestFifo.h"
#include "common/TestPathSwitcher.h"
#include "common/TestRegistry.h"
#include "services/ZipTestArchive.h"

#include "libCorvanta/QZipWriter.h"
#include "libCorvanta/Uuid.h"
#include "services/backup/BackupMetaData.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class BackupMetaDataTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_user;
    QString m_server;
    QString m_otherUser;

    // Numbers are written as strings on purpose of the format: fromJson() ignores JSON numbers, as
    // readsInfoJsonValuesOnlyAsStrings shows.
    QByteArray infoJson(const QString &server, const QString &uuid) const
    {
        QJsonObject object {{"timestamp", "1765534500"},
                            {"schema", "86"},
                            {"documents", "12"},
                            {"cd_version", "1.19.8"},
                            {"uuid", uuid},
                            {"server", server},
                            {"format", "1"}};
        return QJsonDocument(object).toJson();
    }

    // An old-layout library: unkeyed, with a self profile and documents.
    QByteArray oldDatabase(const QString &selfUuid, int documents) const
    {
        QTemporaryDir scratch;
        const QString path = scratch.filePath("old.sqlite");
        {
            // Without a write-ahead log the rows end up in the main file. That file alone is read
            // back below, so rows left in a log beside it would be missing from the result.
            SqliteDatabase::Pointer database
                    = SqliteDatabase::create(path,
                                             SqliteDatabase::ReadWrite | SqliteDatabase::Create
                                                     | SqliteDatabase::NoWriteAheadLog,
                                             nullptr);
            SqliteUtils::exec(database, "CREATE TABLE Profiles (uuid VARCHAR, isSelf INTEGER)");
            SqliteUtils::exec(database, "CREATE TABLE Documents (id INTEGER PRIMARY KEY)");
            SqliteUtils::exec(
                    database,
                    QStringLiteral("INSERT INTO Profiles VALUES ('%1', 1)").arg(selfUuid));
            for (int id = 1; id <= documents; ++id)
                SqliteUtils::exec(database,
                                  QStringLiteral("INSERT INTO Documents VALUES (%1)").arg(id));
            // Has to happen before the block ends: the file is read as plain bytes right
            // afterwards, and uncommitted rows would not be in it.
            database->commitAutoTransaction();
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // The entries a row names, in order: "info.json:<server>:<uuid>" with
    // "me", "other" for either, "info.txt", "db:<e-mail>:<self profile>" or
    // "db:uuid" for a uuid-based name, "raw:<bytes>" for a plain file.
    QList<QPair<QString, QByteArray>> entries(const QStringList &specs) const
    {
        QList<QPair<QString, QByteArray>> made;
        for (const QString &spec : specs) {
            const QStringList part = spec.split(':');
            if (part[0] == "info.json") {
                made.append(qMakePair(QStringLiteral("info.json"),
                                      infoJson(part[1] == "me" ? m_server : "other.example.net",
                                               part[2] == "me" ? m_user : m_otherUser)));
            } else if (part[0] == "info.txt") {
                made.append(qMakePair(QStringLiteral("info.txt"),
                                      QByteArray("Wed May 20 03:40:13 1998")));
            } else if (part[0] == "db" && part[1] == "uuid") {
                // This branch must stay ahead of the general one for "db", which reads part[2]:
                // "db:uuid" has two parts only.
                made.append(qMakePair(m_user + "@" + m_server + ".sqlite", oldDatabase(m_user, 3)));
            } else if (part[0] == "db") {
                // The e-mail in the file name and the self profile inside the database are set
                // independently, so a row can make one match the account and the other not.
                made.append(qMakePair(part[1] + "@" + m_server + ".sqlite",
                                      oldDatabase(part[2] == "me" ? m_user : m_otherUser, 3)));
            }
        }
        return made;
    }

    QString makeBackup(const QString &container, const QStringList &specs)
    {
        // Counts across all calls and rows, because every backup is made in the same folder: the
        // first is "backup1", the next "backup2".
        static int made = 0;
        const QString path = m_dir.filePath(QStringLiteral("backup%1").arg(++made));
        if (container == "zip") {
            Corvanta::QZipWriter zip(path);
            for (const auto &entry : entries(specs))
                zip.addFile(entry.first, entry.second);
            // A zip keeps its directory at the end, so the file cannot be read as an archive until
            // this is done.
            zip.close();
        } else if (container == "folder") {
            QDir().mkpath(path);
            for (const auto &entry : entries(specs)) {
                QFile file(QDir(path).filePath(entry.first));
                file.open(QIODevice::WriteOnly);
                file.write(entry.second);
            }
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // "raw:sqlite" gives a bare database. Otherwise the number after "raw:" says how many
            // bytes of "PK" are written: "raw:1" gives the single byte "P", "raw:0" an empty file.
            if (container == "raw:sqlite")
                file.write(oldDatabase(m_user, 1));
            else
                file.write(QByteArray("PK").left(container.mid(4).toInt()));
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        m_user = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        m_otherUser = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        // Mixed letter case is used here so that the rows with "ada@", "ADA@" and "aDa@" show that
        // the comparison ignores case.
        Account::setEmailSession("Ada@Example.org");
        Account::setProfileUuidSession(m_user);
        m_server = Account::fromSettings().server();
        // The server is part of the old-layout file names and of what "me" means in a spec; if it
        // were empty, the rows would not test what they say.
        QVERIFY(!m_server.isEmpty());
    }

    void recognisesOnlyThisAccountsBackups_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<bool>("recognised");
        // Has a meaning only in recognised rows; the test returns before checking it in the
        // others.
        QTest::addColumn<bool>("newFormat");

        QTest::newRow("zip of this account")
                << "zip" << QStringList {"info.json:me:me"} << true << true;
        // A zip needs the uuid and the server of info.json to match. This row and the next get one
        // of them wrong each, and both are turned down; the folder rows further down get by with
        // either one.
        QTest::newRow("zip naming another server")
                << "zip" << QStringList {"info.json:other:me", "database.sqlite"} << false << false;
        QTest::newRow("zip of another uuid on this server")
                << "zip" << QStringList {"info.json:me:other"} << false << false;
        // A foreign info.json does not end the search in a zip: the old-layout entries after it
        // are still tried, and the e-mail in the database name matches.
        QTest::newRow("zip: a foreign info.json, then the old layout")
                << "zip"
                << QStringList {"info.json:other:other", "info.txt", "db:ada@example.org:other"}
                << true << false;
        QTest::newRow("folder matching by uuid alone")
                << "folder" << QStringList {"info.json:other:me"} << true << true;
        QTest::newRow("folder matching by server alone")
                << "folder" << QStringList {"info.json:me:other"} << true << true;
        QTest::newRow("folder of another account")
                << "folder" << QStringList {"info.json:other:other"} << false << false;
        // info.txt takes precedence in a folder. The info.json here would match as well, yet the
        // result is the old format.
        QTest::newRow("folder with info.txt beside info.json")
                << "folder"
                << QStringList {"info.json:me:me", "info.txt", "db:ADA@example.ORG:other"} << true
                << false;
        QTest::newRow("old layout, e-mail in other letter case")
                << "folder" << QStringList {"info.txt", "db:aDa@EXAMPLE.org:other"} << true
                << false;
        // The e-mail in the name is not ours, so the self profile inside the database decides; the
        // following row changes that too and is refused.
        QTest::newRow("old layout, another e-mail whose self profile is ours")
                << "folder" << QStringList {"info.txt", "db:bob@example.org:me"} << true << false;
        QTest::newRow("old layout, another e-mail and another self profile")
                << "folder" << QStringList {"info.txt", "db:bob@example.org:other"} << false
                << false;
        // The database inside does have our self profile, but a name with a uuid in place of the
        // e-mail is not accepted.
        QTest::newRow("old layout, uuid-based name")
                << "folder" << QStringList {"info.txt", "db:uuid"} << false << false;
        QTest::newRow("zip, old layout")
                << "zip" << QStringList {"info.txt", "db:bob@example.org:me"} << true << false;
        // Files shorter than the signature of a zip must be turned down without reading past their
        // end.
        QTest::newRow("empty file") << "raw:0" << QStringList() << false << false;
        QTest::newRow("one byte") << "raw:1" << QStringList() << false << false;
        QTest::newRow("bare SQLite file") << "raw:sqlite" << QStringList() << false << false;
        QTest::newRow("empty folder") << "folder" << QStringList() << false << false;
    }

    void recognisesOnlyThisAccountsBackups()
    {
        QFETCH(QString, container);
        QFETCH(QStringList, specs);
        QFETCH(bool, recognised);
        QFETCH(bool, newFormat);
        const QString path = makeBackup(container, specs);

        const BackupMetaData metaData = BackupMetaData::forFileOrPath(path);
        QCOMPARE(!metaData.timestamp.isNull(), recognised);
        if (!recognised)
            return;
        QCOMPARE(metaData.path, path);
        QCOMPARE(metaData.newFormat, newFormat);
        if (newFormat) {
            QCOMPARE(metaData.documentCount, 12);
            QCOMPARE(metaData.timestamp, QDateTime::fromSecsSinceEpoch(1765534500, Qt::UTC));
        } else {
            // Worked out from the database file itself.
            QCOMPARE(metaData.documentCount, 3);
            QCOMPARE(metaData.uuid, m_user);
            QCOMPARE(metaData.server, m_server);
            // info.txt names no time zone and is read as local time. The expected value is built
            // in local time too and then converted, so the test holds in any zone.
            QCOMPARE(metaData.timestamp,
                     QDateTime(QDate(1998, 5, 20), QTime(3, 40, 13), Qt::LocalTime).toUTC());
        }
    }

    void readsInfoJsonValuesOnlyAsStrings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("timestamp");
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("format");

        const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        // 86400 seconds is exactly one day, hence epoch.addDays(1).
        QTest::newRow("all strings")
                << QByteArray(R"({"timestamp": "86400", "documents": "7", "format": "2"})")
                << epoch.addDays(1) << 7 << 2;
        // A string that is no number counts as 0, which gives the epoch and not a null timestamp.
        // A missing format falls back to 1.
        QTest::newRow("timestamp that is no number")
                << QByteArray(R"({"timestamp": "abc"})") << epoch << 0 << 1;
        QTest::newRow("documents that is no number")
                << QByteArray(R"({"timestamp": "0", "documents": "abc"})") << epoch << 0 << 1;
        // The same values as in the first row but without quotes: each is treated as absent, so
        // the timestamp stays null and the defaults apply.
        QTest::newRow("JSON numbers are ignored")
                << QByteArray(R"({"timestamp": 86400, "documents": 7, "format": 2})") << QDateTime()
                << 0 << 1;
        QTest::newRow("not JSON") << QByteArray("{timestamp") << QDateTime() << 0 << 1;
    }

    void readsInfoJsonValuesOnlyAsStrings()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, timestamp);
        QFETCH(int, documents);
        QFETCH(int, format);
        const BackupMetaData metaData = BackupMetaData::fromJson("/x", json);
        QCOMPARE(metaData.timestamp, timestamp);
        // The epoch is a valid time while null means "not recognised", so nullness is compared
        // separately from the value.
        QCOMPARE(metaData.timestamp.isNull(), timestamp.isNull());
        QCOMPARE(metaData.documentCount, documents);
        QCOMPARE(metaData.format, format);
        // Holds in all rows, even for text that is not JSON, so newFormat says nothing about
        // whether the reading succeeded.
        QVERIFY(metaData.newFormat);
    }

    void jsonTextReadsBackWhole()
    {
        BackupMetaData written;
        written.timestamp = QDateTime::fromSecsSinceEpoch(1765534500, Qt::UTC);
        written.schema = "86";
        written.creatorVersion = "1.19.8";
        written.uuid = m_user;
        written.server = m_server;
        written.documentCount = 1234;
        // Since fromJson() takes strings only, this also fails if toJson() ever writes the
        // document count as a JSON number.
        const BackupMetaData read = BackupMetaData::fromJson("/x", written.toJson());
        QCOMPARE(read.timestamp, written.timestamp);
        QCOMPARE(read.schema, written.schema);
        QCOMPARE(read.creatorVersion, written.creatorVersion);
        QCOMPARE(read.uuid, written.uuid);
        QCOMPARE(read.server, written.server);
        QCOMPARE(read.documentCount, 1234);
        // The format was never set on the written side, so this is the default value.
        QCOMPARE(read.format, 1);

        QVERIFY(BackupMetaData().toDisplayString().isNull());
        QVERIFY(read.toDisplayString().endsWith(", (v86) - Documents: 1234"));
        // Only the year is looked for, in local time, so the rest of the date may be laid out
        // differently without failing the test.
        QVERIFY(read.toDisplayString().contains(written.timestamp.toLocalTime().toString("yyyy")));
    }

    // The list reads info.json through the zip reader alone, so the reader
    // must stop at the size an entry declares: this one declares its few
    // hundred bytes but inflates to 512 MiB of zeros.
    void anEntryLongerThanItDeclaresIsNotHeld()
    {
        const QString path = m_dir.filePath(QStringLiteral("lying.zip"));
        Zip64TestEntry info {QStringLiteral("info.json"), infoJson(m_server, m_user)};
        // Swaps the compressed bytes for 512 MiB of deflated zeros, while the declared size still
        // comes from the short JSON text.
        info.packed = zipTestZerosDeflated(512);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(writeZip64TestArchive(&file, {info}));
        }
        // Zeros deflate at roughly 1000 to 1, so 512 MiB take about half a MiB. The limit of 4 MiB
        // makes sure that memory growth seen below comes from inflating, not from the file itself.
        QVERIFY(QFileInfo(path).size() < (4 << 20));

        // Started right before the read, so that building the archive does not count towards the
        // growth.
        ResidentMemoryWatch watch;
        const BackupMetaData metaData = BackupMetaData::forFile(path);
        const qint64 growth = watch.stop();
        QVERIFY(metaData.timestamp.isNull());
        // The limit is 64 MiB, far above what a few hundred bytes need and far below the 512 MiB
        // that holding the whole entry would take.
        QVERIFY2(growth < (64 << 20), qPrintable(QString::number(growth)));
    }

    // An info.json whose header starts past 4 GiB is found through the zip64
    // field of its directory record. The gap is a hole in the file.
    void readsAnEntryPastFourGiB()
    {
        const QString path = m_dir.filePath(QStringLiteral("past-4-GiB.zip"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The cast matters: 4 << 30 does not fit an int. The result, 4294967296, is one more
            // than the largest 32-bit offset, so the ordinary header field cannot hold the
            // position.
            QVERIFY(writeZip64TestArchive(
                    &file,
                    {{QStringLiteral("monitor.sqlite"), QByteArray("monitor")},
                     {QStringLiteral("info.json"), infoJson(m_server, m_user)}},
                    qint64(4) << 30));
        }
        const BackupMetaData metaData = BackupMetaData::forFile(path);
        QVERIFY(!metaData.timestamp.isNull());
        QCOMPARE(metaData.uuid, m_user);
        QCOMPARE(metaData.documentCount, 12);
    }

    // The name is switched between a backup and a FIFO while the list reads
    // it: each read is of the file checked, never a wait on the FIFO.
    void aNameSwitchedToAFifoIsNeverWaitedOn()
    {
        const QString zip = makeBackup("zip", {"info.json:me:me"});
        // Checks open the FIFO without waiting for a moment; a writer that
        // came then would count as a wait. So the FIFO is let go late, long
        // after code that does not wait is done.
        TestFifo fifo(m_dir.filePath(QStringLiteral("pipe")), 10000);
        QVERIFY(fifo.isMade());
        const QString path = m_dir.filePath(QStringLiteral("switched.zip"));
        {
            // Lives in a block of its own, so the switching has ended before the FIFO is asked
            // whether anyone waited on it.
            TestPathSwitcher switcher(path, zip, fifo.path());
            QVERIFY(switcher.isMade());
            for (int i = 0; i < 200; ++i) {
                const BackupMetaData metaData = BackupMetaData::forFile(path);
                // Either outcome is fine, since the name may stand for the FIFO or for the backup
                // at that moment. What must not appear is a recognised result with a uuid other
                // than ours.
                QVERIFY(metaData.timestamp.isNull() || metaData.uuid == m_user);
            }
        }
        QVERIFY(!fifo.wasWaitedOn());
    }

    void scansAFolderForThisAccountsBackups()
    {
        QTemporaryDir folder;
        const QString mine = folder.filePath("mine.zip");
        QVERIFY(QFile::copy(makeBackup("zip", {"info.json:me:me"}), mine));
        QVERIFY(QFile::copy(makeBackup("zip", {"info.json:other:other"}),
                            folder.filePath("foreign.zip")));
        // Moved rather than copied, because QFile::copy() does not copy folders.
        QVERIFY(QDir().rename(makeBackup("folder", {"info.txt", "db:ada@example.org:me"}),
                              folder.filePath("old")));
        QVERIFY(QFile::copy(makeBackup("raw:1", {}), folder.filePath("stray")));

        const BackupMetaDatas all = BackupMetaData::scanForBackups(folder.path());
        QStringList paths;
        for (const BackupMetaData &metaData : all)
            paths.append(QFileInfo(metaData.path).fileName());
        // Sorted so that the test does not depend on the order in which the folder is listed.
        paths.sort();
        QCOMPARE(paths, (QStringList {"mine.zip", "old"}));

        // The filter keeps the entries for which it returns true: "old" has newFormat false and
        // drops out, which leaves "mine.zip".
        const BackupMetaDatas filtered = BackupMetaData::scanForBackups(
                folder.path(), [](const BackupMetaData &metaData) { return metaData.newFormat; });
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered.first().path, mine);

        // A folder that does not exist gives an empty list, the same as one without backups.
        QVERIFY(BackupMetaData::scanForBackups(folder.filePath("missing")).isEmpty());
    }
};

CORVANTA_TEST_CLASS(BackupMetaDataTest)
#include "tst_BackupMetaData.moc"
