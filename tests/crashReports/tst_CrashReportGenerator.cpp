/*
 * Runs the crash report generator against real files and reads back the zip, settings listing or
 * log tail it produces. init() builds the state the tests share: a temporary data folder, a
 * signed-in account and a CrashHandler that has already counted one start after a crash. A test
 * then adds what its case needs, such as a library, dated logs, minidumps or stored secrets, and
 * creates the generator last so that it finds them. cleanup() takes the state down again, with the
 * folder going last. QtTest calls both around each data row too, so rows share no files.
 */
#include "crashReports/CrashReportGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "crashReports/CrashHandler.h"
#include "data/DatabaseLoaderImpl.h"
#include "libCorvanta/QZipReader.h"
#include "shared/account/Account.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "importExport/watchFolders/MonitoredFolders.h"

// Secrets the settings hold while a report is written; none may leave.
static const char *const crashReportSecretValues[]
        = {"proxy-pass-5c1e", "zotero-key-77aa", "client-secret-90fd", "access-tok-31b2",
           "refresh-tok-e4c8"};

// A data folder of its own per test (the report's folder, the minidumps and
// the library are found there), a signed-in account and a crash counter.
class CrashReportGeneratorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // The handler is given this store's address. Members are destroyed in reverse order of
    // declaration, so keeping the store above m_counter lets the handler go first.
    GlobalSettingStore m_counterStore;
    std::unique_ptr<CrashHandler> m_counter;
    const QString m_user = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

    // Parent folders are created as needed and an existing file is overwritten. A failed mkpath()
    // shows up as a failed open(), and a short write also gives false, so callers wrap the call in
    // QVERIFY. The file is closed when the QFile is destroyed on return.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString minidumps() const { return m_data->filePath(QStringLiteral("minidumps")); }
    // A prefix and not a file: tests append a day to it, as in "log-2026-12-14.txt".
    // archiveHoldsItsEntriesInOrder() passes no base path to the generator, so this must also be
    // where the generator looks by default.
    QString logBase() const { return m_data->filePath(QStringLiteral("log")); }

    // The library database of the signed-in account, with these stored
    // settings.
    void createLibrary(const QMap<Settings::Key, QVariant> &values)
    {
        // Needs the account that init() signs in: it supplies the database key the library is
        // stored under.
        const Account account = Account::fromSettings();
        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::NoError;
        SqliteDatabase::Pointer library = LocalDatabaseHandler::loadDatabase(
                Locations::dataLocation(), account, account.databaseKey(),
                DatabaseLoaderImpl::schemaPaths(), &error);
        // QVERIFY in a helper returns from the helper alone; the test that called createLibrary()
        // carries on with the failure recorded.
        QVERIFY(library);
        {
            // The inner block destroys the store before the database it writes to is unloaded.
            DatabaseSettingStore store(library, LocalDatabaseHandler::settingsTableName(), nullptr);
            for (auto it = values.begin(); it != values.end(); ++it)
                store.setValue(Settings::keyName(it.key()), it.value());
        }
        LocalDatabaseHandler::unloadDatabase(library);
    }

    static QStringList entryNames(const Corvanta::QZipReader &zip)
    {
        QStringList names;
        // The names stay in the order the reader lists them, which lets the archive test compare
        // order as well as content.
        const auto entries = zip.fileInfoList();
        for (const auto &entry : entries)
            names << entry.filePath;
        return names;
    }

private slots:
    void init()
    {
        // The counters share the settings file: it is emptied first.
        m_counterStore.clear();
        m_data.reset(new QTemporaryDir);
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path());
        // Files written through m_data and files located through Locations must land in the same
        // folder. If the setting did not take effect, createLibrary() would build its database
        // elsewhere.
        QCOMPARE(Locations::dataLocation(), m_data->path());
        Account::setEmailSession(QStringLiteral("ada@example.org"));
        Account::setProfileUuidSession(m_user);
        // Seeds a previous run of version 1.9 that crashed. notifyStartup() is then expected to
        // raise the crash count from 4 to 5 and the run count from 10 to 11, which
        // archiveHoldsItsEntriesInOrder() reads from the metadata. The values have to be in place
        // before the handler is started.
        m_counterStore.setValue(QStringLiteral("CrashReport/lastRunExitedCleanly"), false);
        m_counterStore.setValue(QStringLiteral("CrashReport/crashCount"), 4);
        m_counterStore.setValue(QStringLiteral("CrashReport/runCount"), 10);
        m_counterStore.setValue(QStringLiteral("CrashReport/lastRunVersion"),
                                QStringLiteral("1.9"));
        m_counter.reset(new CrashHandler(&m_counterStore, QString(), QStringLiteral("2.0")));
        m_counter->notifyStartup();
    }

    void cleanup()
    {
        m_counter.reset();
        Account::deleteSession();
        // The secrets live in the data folder's credential store: removed
        // before the folder setting goes.
        for (Settings::Key key :
             {Settings::CorvantaWeb_ProxyPassword, Settings::Zotero_ApiKey,
              Settings::CorvantaWeb_OAuth2ClientSecret, Settings::CorvantaWeb_OAuth2AccessToken,
              Settings::CorvantaWeb_OAuth2RefreshToken, Settings::General_UserDataPath})
            Settings::global()->remove(key);
        // Destroying the QTemporaryDir deletes the folder with the logs, dumps and archives in it,
        // so whatever still needs the data path has to be done by now.
        m_data.reset();
    }

    void archiveHoldsItsEntriesInOrder_data()
    {
        QTest::addColumn<bool>("withDump");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("dump and log")
                << true
                << QStringList {"report-metadata.js", "settings.ini", "crash.dmp", "log.txt"};
        // With no minidump to pack, crash.dmp drops out of the list and report-errors.txt joins it
        // at the end.
        QTest::newRow("no dump") << false
                                 << QStringList {"report-metadata.js", "settings.ini", "log.txt",
                                                 "report-errors.txt"};
    }

    void archiveHoldsItsEntriesInOrder()
    {
        QFETCH(bool, withDump);
        QFETCH(QStringList, entries);
        // Without a library the generator records an error, as accountWithoutLibrary() shows, and
        // the exact error lists checked below would not match.
        createLibrary({{Settings::General_FirstRun, false}});
        QVERIFY(writeFile(logBase() + QStringLiteral("-2026-12-14.txt"), "the log\n"));
        const QByteArray dump("MDMP newest dump");
        if (withDump) {
            QVERIFY(writeFile(minidumps() + QStringLiteral("/older.dmp"), "MDMP older"));
            QFile older(minidumps() + QStringLiteral("/older.dmp"));
            // setFileTime() works on an open file, and Append opens it without truncating the
            // dump.
            QVERIFY(older.open(QIODevice::Append));
            // Both dumps are written within moments, so their own times could be too close to tell
            // apart. Moving this one back 60 seconds makes newest.dmp clearly the later file.
            QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                      QFileDevice::FileModificationTime));
            older.close();
            QVERIFY(writeFile(minidumps() + QStringLiteral("/newest.dmp"), dump));
        }

        CrashReportGenerator generator(m_counter.get());
        const QString path = generator.generate();
        QCOMPARE(QFileInfo(path).absolutePath(), m_data->filePath(QStringLiteral("crash-reports")));
        // Matches a lower-case UUID without braces: 8 hex digits, three groups of 4, then 12,
        // followed by ".zip".
        QVERIFY(QRegularExpression(
                        QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.zip$"))
                        .match(QFileInfo(path).fileName())
                        .hasMatch());

        Corvanta::QZipReader zip(path);
        QVERIFY(zip.isReadable());
        QCOMPARE(entryNames(zip), entries);

        // The entry has to parse as plain JSON despite its .js name. If it did not, object() would
        // be empty and the comparisons below would fail on empty values.
        const QJsonObject metadata
                = QJsonDocument::fromJson(zip.fileData("report-metadata.js")).object();
        QCOMPARE(metadata.value("platform").toString(), QStringLiteral("Linux"));
        QCOMPARE(metadata.value("arch").toString(), QStringLiteral("x64"));
        QCOMPARE(metadata.value("account").toString(), m_user);
        QCOMPARE(metadata.value("crashCount").toInt(), 5);
        QCOMPARE(metadata.value("runCount").toInt(), 11);
        QCOMPARE(metadata.value("lastRunClientVersion").toString(), QStringLiteral("1.9"));
        QCOMPARE(metadata.value("clientName").toString(), QCoreApplication::applicationName());
        QCOMPARE(metadata.value("language").toString(), QLocale::system().name());
        QCOMPARE(zip.fileData("log.txt"), QByteArray("the log\n"));

        if (withDump) {
            QCOMPARE(zip.fileData("crash.dmp"), dump);
            QVERIFY(generator.errors().isEmpty());
        } else {
            // The quoted name is empty because no dump was found. The same text is expected in
            // errors() and, without a trailing newline, as the whole report-errors.txt entry.
            const QString error
                    = QStringLiteral("Unable to read minidump '' from '%1'").arg(minidumps());
            QCOMPARE(generator.errors(), QStringList {error});
            QCOMPARE(zip.fileData("report-errors.txt"), error.toUtf8());
        }
    }

    void logTail_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("taken");
        // The first 300000 - 204800 = 95200 bytes are expected to be dropped.
        QTest::newRow("longer than the tail") << 300000 << 204800;
        QTest::newRow("shorter") << 1000 << 1000;
        // -1 stands for no file at all, which must give empty data and an error. A size of 0 would
        // still write an empty log.
        QTest::newRow("no log") << -1 << 0;
    }

    void logTail()
    {
        QFETCH(int, size);
        QFETCH(int, taken);
        QByteArray log;
        // Steps of 7 visit all 26 letters before repeating, and i / 26 shifts each block by one,
        // so the pattern repeats only after 676 bytes. Byte 1 is 'h' (7) and byte 27 is 'i' (190 %
        // 26 = 8). A tail cut a few bytes off therefore differs from the expected one.
        for (int i = 0; i < size; ++i)
            log.append(char('a' + (i * 7 + i / 26) % 26));
        if (size >= 0) {
            // An older day's log is not the one reported.
            QVERIFY(writeFile(logBase() + QStringLiteral("-2026-12-13.txt"), "old day"));
            QVERIFY(writeFile(logBase() + QStringLiteral("-2026-12-14.txt"), log));
        }
        CrashReportGenerator generator(m_counter.get());
        generator.setLogFileBasePath(logBase());
        QCOMPARE(generator.readLogFileData(), log.right(taken));
        if (size < 0)
            QCOMPARE(generator.errors(),
                     QStringList {QStringLiteral("No log files found in %1").arg(logBase())});
        else
            QVERIFY(generator.errors().isEmpty());
    }

    void settingsListEveryKeyAndTheLibrarysStoredOnes()
    {
        createLibrary({{Settings::General_FirstRun, false}, {Settings::View_SelectedView, 3}});
        CrashReportGenerator generator(m_counter.get());
        const QStringList lines
                = QString::fromUtf8(generator.readSettings()).split(QLatin1Char('\n'));

        // The global section is expected to list the enum's keys in declaration order, leaving out
        // those with negative values. A key added to Settings::Key is covered without a change
        // here.
        const QMetaEnum keys = QMetaEnum::fromType<Settings::Key>();
        QStringList expected {QStringLiteral("; Global app settings")};
        for (int index = 0; index < keys.keyCount(); ++index) {
            if (keys.value(index) < 0)
                continue;
            expected << QLatin1String(keys.key(index));
            if (keys.value(index) == Settings::FolderMonitoring_Enabled)
                expected << QStringLiteral("Number of Checked Folders: 0");
        }
        // The user section holds just the two keys stored above, yet still closes with the folder
        // count although FolderMonitoring_Enabled is not among them. The last empty string is what
        // split() yields after the final newline.
        expected << QStringLiteral("; User settings") << QStringLiteral("General_FirstRun: false")
                 << QStringLiteral("View_SelectedView: 3")
                 << QStringLiteral("Number of Checked Folders: 0") << QString();

        // QCOMPARE leaves the test on a mismatch, so the loop can index both lists with the same
        // i.
        QCOMPARE(lines.size(), expected.size());
        // Names above this index are matched with ": " appended, so a key that is merely the
        // beginning of another cannot pass for it.
        const int userPart = expected.indexOf(QStringLiteral("; User settings"));
        for (int i = 0; i < lines.size(); ++i) {
            // Global lines are "Name: value"; their values are whatever
            // the defaults are, so only the names are compared.
            if (i > 0 && i < userPart && !expected.at(i).startsWith(QLatin1String("Number")))
                QVERIFY2(lines.at(i).startsWith(expected.at(i) + QStringLiteral(": ")),
                         qPrintable(lines.at(i)));
            else
                QCOMPARE(lines.at(i), expected.at(i));
        }
        // The loop skips global values, so this checks one that is known: the path init() stored.
        QVERIFY(lines.contains(QStringLiteral("General_UserDataPath: ") + m_data->path()));
        QVERIFY(generator.errors().isEmpty());
    }

    void checkedFoldersAreCounted()
    {
        // The generator is not told this name. It has to arrive at the same one from the signed-in
        // account to find the folders.
        const QString name = m_user + QStringLiteral("-Monitor");
        {
            MonitoredFolders folders(Locations::dataLocation(), Account::fromSettings(), name);
            QVERIFY(folders.setFolderStatusList({{QStringLiteral("/a/"), 2},
                                                 {QStringLiteral("/b/"), 0},
                                                 {QStringLiteral("/c/"), 2}}));
        }
        QVERIFY(QFileInfo::exists(MonitoredFolders::monitorDatabasePath(name)));
        CrashReportGenerator generator(m_counter.get());
        // Of the statuses 2, 0 and 2, the two folders with 2 count and the one with 0 does not.
        QCOMPARE(generator.checkedFolderCount(), 2);
        const QString listing
                = generator.settingsData(Settings::global(), CrashReportGenerator::GlobalSettings);
        QVERIFY(listing.contains(QStringLiteral("\nFolderMonitoring_Enabled: ")));
        const int at = listing.indexOf(QStringLiteral("\nFolderMonitoring_Enabled: "));
        // at is the newline before the key, so the search starts one further on and finds the end
        // of that line. next + 1 is then the start of the line where the count must stand.
        const int next = listing.indexOf(QLatin1Char('\n'), at + 1);
        QVERIFY(listing.mid(next + 1).startsWith(QStringLiteral("Number of Checked Folders: 2\n")));
    }

    void accountWithoutLibrary()
    {
        QVERIFY(writeFile(logBase() + QStringLiteral("-2026-12-14.txt"), "the log\n"));
        CrashReportGenerator generator(m_counter.get());
        const QString path = generator.generate();
        Corvanta::QZipReader zip(path);
        // With no library the user section is a bare header, without even the folder count.
        QVERIFY(zip.fileData("settings.ini").endsWith("; User settings\n"));
        const QString databaseKey = Account::fromSettings().databaseKey();
        QVERIFY(!databaseKey.isEmpty());
        // No minidump exists here either, so the entry holds more than one error and is searched
        // line by line.
        const QStringList errors = QString::fromUtf8(zip.fileData("report-errors.txt")).split('\n');
        QVERIFY(errors.contains(
                QStringLiteral("No database found for account %1").arg(databaseKey)));
    }

    void secretsNeverReachTheArchive()
    {
        Settings *settings = Settings::global();
        settings->setValue(Settings::CorvantaWeb_ProxyPassword, crashReportSecretValues[0]);
        settings->setValue(Settings::Zotero_ApiKey, crashReportSecretValues[1]);
        settings->setValue(Settings::CorvantaWeb_OAuth2ClientSecret, crashReportSecretValues[2]);
        settings->setValue(Settings::CorvantaWeb_OAuth2AccessToken, crashReportSecretValues[3]);
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, crashReportSecretValues[4]);
        // Reading one secret back shows that the settings really hold it; otherwise its absence
        // from the archive would prove nothing.
        QCOMPARE(settings->value(Settings::Zotero_ApiKey).toString(),
                 QString::fromLatin1(crashReportSecretValues[1]));
        // A library that kept secrets of its own does not leak them either.
        createLibrary({{Settings::CorvantaWeb_ProxyPassword, crashReportSecretValues[0]},
                       {Settings::General_FirstRun, true}});
        QVERIFY(writeFile(logBase() + QStringLiteral("-2026-12-14.txt"), "the log\n"));

        CrashReportGenerator generator(m_counter.get());
        const QString path = generator.generate();
        Corvanta::QZipReader zip(path);
        const QString ini = QString::fromUtf8(zip.fileData("settings.ini"));
        for (const char *name :
             {"CorvantaWeb_ProxyPassword", "Zotero_ApiKey", "CorvantaWeb_OAuth2ClientSecret",
              "CorvantaWeb_OAuth2AccessToken", "CorvantaWeb_OAuth2RefreshToken"})
            QVERIFY2(ini.contains(QStringLiteral("\n%1: <hidden>\n").arg(QLatin1String(name))),
                     name);
        // One hit comes from the global section, the other from the library's own stored key.
        QCOMPARE(ini.count(QStringLiteral("CorvantaWeb_ProxyPassword: <hidden>")), 2);

        // The raw file is searched along with the unpacked entries: compressed data would not show
        // a secret as plain text, while the zip's own structures appear just in the raw bytes.
        QFile archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QByteArray everything = archive.readAll();
        const QStringList names = entryNames(zip);
        for (const QString &name : names)
            everything += zip.fileData(name);
        for (const char *secret : crashReportSecretValues)
            QVERIFY2(!everything.contains(secret), secret);
    }

    void unwritableDataLocationWritesNothing()
    {
        // A file where the report folder belongs: even root cannot make it.
        QVERIFY(writeFile(m_data->filePath(QStringLiteral("crash-reports")), "in the way"));
        // Set up before generate() runs, because the failure is looked for in the log and not in
        // errors().
        LogCapture log;
        CrashReportGenerator generator(m_counter.get());
        // An empty path is how generate() signals that no archive was written.
        QCOMPARE(generator.generate(), QString());
        QVERIFY(log.text().contains(
                QStringLiteral("Failed to create crash report dir %1")
                        .arg(m_data->filePath(QStringLiteral("crash-reports")))));
    }
};

CORVANTA_TEST_CLASS(CrashReportGeneratorTest)
#include "tst_CrashReportGenerator.moc"
