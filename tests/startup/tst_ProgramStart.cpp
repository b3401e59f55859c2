#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"
#include "common/TestHttpServer.h"
#include "startup/ProgramStartHome.h"
#include "startup/VncKeyboard.h"

#include "libCorvanta/InstanceChallenge.h"
#include "libCorvanta/JsonUtils.h"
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
