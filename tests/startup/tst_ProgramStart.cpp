#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"
#include "common/TestHttpServer.h"
#include "startup/VncKeyboard.h"

#include "libCorvanta/InstanceChallenge.h"
#include "libCorvanta/JsonUtils.h"
#include "ui/SingleInstanceLock.h"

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

// The program binary in a home and XDG folders of its own. Its message boxes
// are answered over the VNC platform, the way a remote user would.
class ProgramStartHome
{
public:
    ProgramStartHome()
    {
        for (const char *folder : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(path(folder));
        ::chmod(QFile::encodeName(path("runtime")).constData(), 0700);
    }

    QString path(const char *folder) const { return m_root.path() + '/' + folder; }

    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/corvanta-dorazer");
    }

    // Makes this process see the same folders, for the lock it takes itself.
    void enter(ScopedEnvironment &environment) const
    {
        environment.set("HOME", QFile::encodeName(path("home")));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        environment.set("XDG_DATA_HOME", QFile::encodeName(path("data")));
        environment.set("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(path("runtime")));
    }

    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        m_vncPort = TestHttpServer::closedPort();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("vnc:size=800x600:port=%1").arg(m_vncPort));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path("home"));
        process.start(program(), arguments);
    }

    // Makes run() answer from the start on.
    static constexpr const char *answerAtOnce = "*";

    // Runs to its end, pressing Return on its screen every so often once the
    // log holds the line (empty: never); the exit code, -1 on a timeout.
    int run(const QStringList &arguments, const QString &answerAfterLogLine = QString(),
            int *answers = nullptr)
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForStarted(10000))
            return -1;
        VncKeyboard keyboard;
        bool connected = false;
        int pressed = 0;
        const bool ended = QTest::qWaitFor(
                [&] {
                    if (process.state() == QProcess::NotRunning)
                        return true;
                    if (answerAfterLogLine == QLatin1String(answerAtOnce)
                        || (!answerAfterLogLine.isEmpty() && log().contains(answerAfterLogLine))) {
                        if (!connected)
                            connected = keyboard.connectTo(m_vncPort);
                        if (connected && keyboard.type(0xff0d))
                            ++pressed;
                        QTest::qWait(300);
                    }
                    return false;
                },
                60000);
        if (answers)
            *answers = pressed;
        m_standardOutput = process.readAllStandardOutput();
        m_standardError = process.readAllStandardError();
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Starts and waits until the log or standard error holds the text (the
    // log that many times, counting earlier runs); the process is left running.
    bool startUntil(QProcess &process, const QStringList &arguments, const QString &text,
                    int occurrences = 1)
    {
        start(process, arguments);
        m_standardError.clear();
        return QTest::qWaitFor(
                [&] {
                    m_standardError += process.readAllStandardError();
                    return log().count(text) >= occurrences || m_standardError.contains(text.toUtf8())
                            || process.state() == QProcess::NotRunning;
                },
                60000)
                && process.state() == QProcess::Running;
    }

    // Presses the key on the program's screen until it ends; its exit code,
    // -1 when it does not end.
    int typeUntilEnd(QProcess &process, quint32 keySymbol)
    {
        VncKeyboard keyboard;
        bool connected = false;
        const bool ended = QTest::qWaitFor(
                [&] {
                    if (process.state() == QProcess::NotRunning)
                        return true;
                    if (!connected)
                        connected = keyboard.connectTo(m_vncPort);
                    if (connected)
                        keyboard.type(keySymbol);
                    QTest::qWait(300);
                    return false;
                },
                60000);
        m_standardError += process.readAllStandardError();
        if (!ended) {
            killHard(process);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    void killHard(QProcess &process)
    {
        process.kill();
        process.waitForFinished(10000);
        m_standardError += process.readAllStandardError();
    }

    // The files of that name pattern anywhere under the folder, sorted.
    QStringList filesUnder(const char *folder, const QString &pattern) const
    {
        QStringList files;
        QDirIterator it(path(folder), {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    // Every dated log file under the data folder, oldest first by name.
    QStringList logFiles() const { return filesUnder("data", QStringLiteral("log-*.txt")); }
    QStringList crashReports() const { return filesUnder("data", QStringLiteral("*.zip")); }

    QString log() const
    {
        QString text;
        for (const QString &file : logFiles()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

    // The global settings file the program wrote, empty when none.
    QString settingsFile() const
    {
        return filesUnder("config", QStringLiteral("*.conf")).value(0);
    }

    QVariant setting(const QString &key) const
    {
        const QString file = settingsFile();
        return file.isEmpty() ? QVariant() : QSettings(file, QSettings::IniFormat).value(key);
    }

    QStringList settingKeys() const
    {
        const QString file = settingsFile();
        return file.isEmpty() ? QStringList() : QSettings(file, QSettings::IniFormat).allKeys();
    }

    QByteArray standardOutput() const { return m_standardOutput; }
    QByteArray standardError() const { return m_standardError; }

private:
    QTemporaryDir m_root;
    quint16 m_vncPort = 0;
    QByteArray m_standardOutput;
    QByteArray m_standardError;
};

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
