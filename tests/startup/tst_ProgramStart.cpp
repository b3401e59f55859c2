#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"
#include "common/TestHttpServer.h"
#include "startup/ProgramStartHome.h"
#include "startup/VncKeyboard.h"

#include "libCorvanta/InstanceChallenge.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteUtils.h"
#include "ui/startup/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <sys/stat.h>

class ProgramStartTest : public QObject
{
    Q_OBJECT

private:
    static QStringList crashReportKeys(const ProgramStartHome &home)
    {
        return home.settingKeys().filter(QStringLiteral("CrashReport"));
    }

    // Every file of the folder but the logs, with its size, time and first bytes.
    static QStringList folderContents(const QString &folder)
    {
        QStringList contents;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().startsWith(QLatin1String("log-")))
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QFileInfo info(path);
            contents << QStringLiteral("%1 %2 %3 %4")
                                .arg(path)
                                .arg(info.size())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(QString::fromLatin1(file.readAll().toHex().left(64)));
        }
        contents.sort();
        return contents;
    }

private slots:
    // Options that complete the run come before the lock is taken.
    void helpWhileAnotherInstanceRuns()
    {
        ProgramStartHome home;
        ScopedEnvironment environment;
        home.enter(environment);
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());

        QCOMPARE(home.run({QStringLiteral("--help")}), 0);
        QVERIFY2(home.standardOutput().contains("--log-to-stderr"), home.standardOutput());
        QVERIFY(home.logFiles().isEmpty());
        QVERIFY(crashReportKeys(home).isEmpty());
    }

    // A second start hands its link to the running instance and ends with 1,
    // before crash handling or the database repair decision.
    void secondStartHandsOverTheLink()
    {
        ProgramStartHome home;
        ScopedEnvironment environment;
        home.enter(environment);
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        const QByteArray secret = InstanceChallenge::secret();
        QVERIFY(!secret.isEmpty());

        TestHttpServer running;
        running.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/corvantaDorazerInfo") {
                const QByteArray challenge
                        = QUrlQuery(QUrl::fromPercentEncoding(request.target.mid(request.target.indexOf('?') + 1)))
                                  .queryItemValue(QStringLiteral("challenge"))
                                  .toLatin1();
                const QVariantMap info{{"mainWindowId", 4242},
                                       {"proof", QString::fromLatin1(InstanceChallenge::proof(
                                                         secret, challenge))}};
                return TestHttpServer::text(200, JsonUtils::formatJson(info, false),
                                            "application/json");
            }
            return TestHttpServer::text(200, "{}", "application/json");
        });

        int answers = 0;
        QCOMPARE(home.run({QStringLiteral("--setting"),
                           QStringLiteral("General_HttpServerPort:%1").arg(running.serverPort()),
                           QStringLiteral("corvanta://library/document/abc")},
                          QStringLiteral("handing over"), &answers),
                 1);
        const QList<TestHttpServer::Request> posted = running.requestsTo("/open");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(JsonUtils::parseObject(posted.first().body).value("link").toString(),
                 QStringLiteral("corvanta://library/document/abc"));
        QVERIFY(crashReportKeys(home).isEmpty());
        QVERIFY(!home.settingKeys().contains(QStringLiteral("General/repairDatabase")));
    }

    // Nobody answers: the user is told and the link goes nowhere.
    void secondStartWithoutAnAnswer()
    {
        ProgramStartHome home;
        ScopedEnvironment environment;
        home.enter(environment);
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());

        int answers = 0;
        QCOMPARE(home.run({QStringLiteral("--setting"),
                           QStringLiteral("General_HttpServerPort:%1")
                                   .arg(TestHttpServer::closedPort()),
                           QStringLiteral("corvanta://library/document/abc")},
                          QStringLiteral("did not answer on port"), &answers),
                 1);
        QVERIFY(answers > 0);
        QVERIFY(crashReportKeys(home).isEmpty());
    }

    // The log of the lock and crash handler start stays in the file; what
    // comes after the data folder check goes to standard error.
    void logToStandardErrorAfterTheDataFolderCheck()
    {
        ProgramStartHome home;
        QProcess process;
        QVERIFY(home.startUntil(process, {QStringLiteral("--log-to-stderr")},
                                QStringLiteral("startup took")));
        home.killHard(process);
        const QString log = home.log();
        const QString errors = QString::fromUtf8(home.standardError());
        QVERIFY2(log.contains(QStringLiteral("starting up version")), qPrintable(log));
        QVERIFY(!errors.contains(QStringLiteral("starting up version")));
        QVERIFY2(errors.contains(QStringLiteral("startup took")), qPrintable(errors));
        QVERIFY(!log.contains(QStringLiteral("startup took")));
    }

    // A killed run of this version makes the next repair its database and
    // report; a killed run of an older version does neither.
    void crashRecoveryAfterAKilledRunOfThisVersion()
    {
        ProgramStartHome home;
        const QString started = QStringLiteral("startup took");
        const QString reporting = QStringLiteral("Not yet ready to send crash report.");
        const QString repairing = QStringLiteral("repairing the database");
        QProcess first;
        QVERIFY(home.startUntil(first, {}, started));
        home.killHard(first);
        QCOMPARE(home.setting(QStringLiteral("CrashReport/lastRunExitedCleanly")).toBool(), false);
        QVERIFY(!home.log().contains(repairing));
        QVERIFY(home.crashReports().isEmpty());

        QProcess second;
        QVERIFY(home.startUntil(second, {}, started, 2));
        home.killHard(second);
        QCOMPARE(home.log().count(repairing), 1);
        QVERIFY(home.log().contains(QStringLiteral("repairDatabase for this run: 1")));
        QCOMPARE(home.crashReports().size(), 1);
        // For this run only: never written to the settings file.
        QVERIFY(!home.settingKeys().contains(QStringLiteral("General/repairDatabase")));

        {
            QSettings settings(home.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("CrashReport/lastRunVersion"), QStringLiteral("0.9.0"));
        }
        QProcess third;
        QVERIFY(home.startUntil(third, {}, started, 3));
        home.killHard(third);
        QCOMPARE(home.log().count(repairing), 1);
        QCOMPARE(home.log().count(reporting), 1);
        QCOMPARE(home.crashReports().size(), 1);
    }

    // Leaving the sign-in wizard ends the run cleanly: the crash handler
    // hears of it and only the three newest dated logs stay.
    void cleanExitKeepsTheThreeNewestLogs()
    {
        ProgramStartHome home;
        const QString started = QStringLiteral("startup took");
        QProcess first;
        QVERIFY(home.startUntil(first, {}, started));
        home.killHard(first);
        const QStringList created = home.logFiles();
        QCOMPARE(created.size(), 1);
        const QString folder = QFileInfo(created.first()).absolutePath();
        for (const char *date : {"2020-01-01", "2020-01-03", "2020-01-02", "2019-12-31"}) {
            QFile old(folder + QStringLiteral("/log-%1.txt").arg(QLatin1String(date)));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }

        QProcess second;
        QVERIFY(home.startUntil(second, {}, started, 2));
        QCOMPARE(home.typeUntilEnd(second, 0xff1b), 0); // Escape
        QCOMPARE(home.setting(QStringLiteral("CrashReport/lastRunExitedCleanly")).toBool(), true);
        QStringList kept;
        for (const QString &file : home.logFiles())
            kept << QFileInfo(file).fileName();
        QCOMPARE(kept, QStringList({"log-2020-01-02.txt", "log-2020-01-03.txt",
                                    QFileInfo(created.first()).fileName()}));
    }

    // Two homes, or two cache folders, have single-instance locks of their
    // own; the library folder they share admits one program. The second is
    // told which library, changes nothing in it and ends; once the first is
    // gone (even killed) the second starts.
    void secondProgramOnTheSameLibrary_data()
    {
        QTest::addColumn<bool>("sameHome");
        QTest::newRow("another cache folder") << true;
        QTest::newRow("a second home whose data folder links to the first's") << false;
    }

    void secondProgramOnTheSameLibrary()
    {
        QFETCH(bool, sameHome);
        ProgramStartHome first;
        const QString started = QStringLiteral("startup took");
        QProcess running;
        QVERIFY(first.startUntil(running, {}, started));
        const QStringList logs = first.logFiles();
        QVERIFY(!logs.isEmpty());
        // The program's data folder holds its logs.
        const QString dataFolder = QFileInfo(logs.first()).absolutePath();
        {
            const SqliteDatabase::Pointer library = SqliteDatabase::create(
                    dataFolder + QStringLiteral("/library.sqlite"),
                    SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
            QVERIFY(SqliteUtils::exec(library, QStringLiteral("CREATE TABLE Documents (x)")));
            QVERIFY(SqliteUtils::exec(library, QStringLiteral("INSERT INTO Documents VALUES (1)")));
        }
        const QStringList before = folderContents(dataFolder);

        ProgramStartHome second;
        const auto linkTo = [&](const char *folder, const QString &target) {
            QVERIFY(QDir(second.path(folder)).removeRecursively());
            QVERIFY(QFile::link(target, second.path(folder)));
        };
        if (sameHome) {
            for (const char *folder : {"home", "config", "data"})
                linkTo(folder, first.path(folder));
        } else {
            // The link is the program's own data folder, a level below.
            const QString name = QFileInfo(dataFolder).fileName();
            QCOMPARE(dataFolder, first.path("data") + QLatin1Char('/') + name);
            QVERIFY(QFile::link(dataFolder, second.path("data") + QLatin1Char('/') + name));
        }

        int answers = 0;
        QCOMPARE(second.run({}, ProgramStartHome::answerAtOnce, &answers), 1);
        QVERIFY(answers > 0);
        const QString refusal = QStringLiteral("The library in %1 is open in another program")
                                        .arg(QFileInfo(dataFolder).canonicalFilePath());
        QVERIFY2(first.log().contains(refusal),
                 qPrintable(first.log().split(QLatin1Char('\n')).filter(QStringLiteral("another program")).join(QLatin1Char('\n'))));
        QCOMPARE(folderContents(dataFolder), before);
        QCOMPARE(running.state(), QProcess::Running);
        if (!sameHome)
            QVERIFY(crashReportKeys(second).isEmpty());

        // Its logs are the first's, through the link.
        first.killHard(running);
        QProcess alone;
        second.start(alone, {});
        QVERIFY(TestTime::waitFor([&] { return first.log().count(started) == 2; }, 60000));
        QCOMPARE(alone.state(), QProcess::Running);
        second.killHard(alone);
        QCOMPARE(first.log().count(refusal), 1);
    }

    // The box is the only way the user hears of it; the status is -1.
    void dataFolderThatCannotBeCreated()
    {
        ProgramStartHome home;
        int answers = 0;
        QCOMPARE(home.run({QStringLiteral("--log-to-stderr"), QStringLiteral("--setting"),
                           QStringLiteral("General_UserDataPath:/proc/corvanta-cannot-be-here")},
                          ProgramStartHome::answerAtOnce, &answers),
                 255);
        // It waited for the user, after crash handling had counted the start.
        QVERIFY(answers > 0);
        QCOMPARE(home.setting(QStringLiteral("CrashReport/lastRunExitedCleanly")).toBool(), false);
    }
};

CORVANTA_TEST_CLASS(ProgramStartTest)
#include "tst_ProgramStart.moc"
