/*
 * Checks how the bridge decides that a main program is running and how it starts one. The main
 * program is played either by a server inside the test process or by the test binary itself, which
 * a shell script runs again with environment variables that select fakeMainProgramRoutine and hand
 * it a port and a delay. A test picks its port first, then makes a bridge for it, because the
 * script and the bridge must agree on the number. The path to start lives in the shared settings,
 * outside the test object, so cleanup has to remove it before the next test.
 */
#include "common/TestRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <unistd.h>

#include "common/TestHttpServer.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/CorvantaDorazerSettings.h"
#include "wordPluginBridge/PluginComServer.h"

namespace {

// A main program as far as the bridge sees it: after a delay it opens the
// real local server on the given port and proves it is the user's instance
// with the secret the test left in the runtime folder.
int fakeMainProgramRoutine()
{
    // The sleep comes before the server exists, so connections are refused for that long. An unset
    // or non-numeric variable reads as 0 and means no delay.
    QThread::msleep(static_cast<unsigned long>(
            qEnvironmentVariableIntValue("CORVANTA_FAKE_MAIN_DELAY_MS")));
    // The secret is set before the server listens, so that the first request to arrive can already
    // be answered with a proof.
    InstanceChallenge::setSecret(
            InstanceChallenge::readSecretFile(PluginApiClient::instanceSecretPath()));
    HttpServer server;
    if (!server.setup(
                HttpServer::SelectedListeningPort,
                static_cast<quint16>(qEnvironmentVariableIntValue("CORVANTA_FAKE_MAIN_PORT"))))
        return 2;
    server.addCommand(new RootCommand(&server, nullptr));
    // Never outlives the test by much, also when the test cannot end it.
    QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    // Requests are served from this event loop. It blocks until the timer above quits it or a
    // signal ends the process.
    return qApp->exec();
}

// The launch scripts below put this name into CORVANTA_TEST_CHILD, so both spellings must stay the
// same.
CORVANTA_TEST_CHILD(fakeMainProgram, fakeMainProgramRoutine)

QString writeLaunchScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    // The empty result of a failed open, passed on to setRecordedExecutable, removes the recorded
    // path instead of setting one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n" + body + "\n");
    // Closing flushes the buffered text, so the script is complete on disk before anything can run
    // it.
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

void setRecordedExecutable(const QString &path)
{
    // An empty path takes the key out altogether, which differs from recording an empty value.
    if (path.isEmpty())
        corvantaDorazerSettings()->remove(QStringLiteral("ExecutablePath"));
    else
        corvantaDorazerSettings()->setValue(QStringLiteral("ExecutablePath"), path);
    corvantaDorazerSettings()->sync();
}

} // namespace

// Telling whether the main program runs, and starting it: the cached process
// id, the identity of what answers, and the launch from the recorded path.
class MainProgramLaunchTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests of the class, and the marker files stay in it. Scripts therefore
    // need distinct names, or one test would see another's marker.
    QTemporaryDir m_dir;
    std::unique_ptr<PluginComServer> m_bridge;

    // A script that leaves a file behind when something starts it.
    QString markerScript(const QString &name)
    {
        // The name "running" gives a script that touches running.started in the folder. The single
        // quotes keep a path with spaces in one piece.
        return writeLaunchScript(m_dir.filePath(name),
                                 "touch '" + QFile::encodeName(m_dir.filePath(name + ".started"))
                                         + "'");
    }
    bool started(const QString &name) const
    {
        return QFile::exists(m_dir.filePath(name + ".started"));
    }

    void useBridgeOnPort(quint16 port)
    {
        // A new object each time, so that nothing an earlier bridge remembered can decide this
        // test.
        m_bridge = std::make_unique<PluginComServer>();
        m_bridge->setPort(QString::number(port));
        // Nothing beside the test program stands for the main program.
        m_bridge->setMainProgramFolder(m_dir.filePath("no-program-here"));
    }

private slots:
    void cleanup()
    {
        m_bridge.reset();
        setRecordedExecutable(QString());
    }

    void cachedProcessIdIsTrustedWhileItLives()
    {
        auto server = std::make_unique<BridgeTestServer>();
        useBridgeOnPort(server->port());
        QVERIFY(m_bridge->isCorvantaRunning());
        // The server runs inside the test program, so the id it reports is the test's own and
        // stays alive throughout.
        QCOMPARE(m_bridge->corvantaProcessId(), int(QCoreApplication::applicationPid()));
        // The server gone, the living process still counts: no request.
        server.reset();
        QVERIFY(m_bridge->isCorvantaRunning());
        // A request to the closed port would have left an error text here. The empty text shows
        // that the answer came from the remembered id.
        QCOMPARE(m_bridge->lastError(), QString());
    }

    void endedProcessIsAskedAgain()
    {
        QProcess ended;
        qint64 endedPid = 0;
        // The id is taken when the process starts, since QProcess reports 0 once it has ended.
        connect(&ended, &QProcess::started, [&] { endedPid = ended.processId(); });
        ended.start("true", QStringList());
        // Waiting also collects the exit status, so the id no longer names even a zombie when the
        // bridge checks it.
        QVERIFY(ended.waitForFinished());
        QVERIFY(endedPid > 0);

        BridgeTestServer server(BridgeTestServer::ProvesIdentity, false);
        // The dead id is offered first and the living one after it, so the final id is right only
        // if the bridge noticed the dead one and asked again.
        server.command()->answerInfo(
                server.secret(),
                {{{"processId", endedPid}}, {{"processId", QCoreApplication::applicationPid()}}});
        useBridgeOnPort(server.port());
        QVERIFY(m_bridge->isCorvantaRunning());
        QCOMPARE(m_bridge->corvantaProcessId(), int(QCoreApplication::applicationPid()));
        // The identity check, the first answer, and the question again.
        QCOMPARE(server.command()->receivedAt("/corvantaDorazerInfo").size(), 3);
    }

    void infoWithoutProcessIdIsNotRunning_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::newRow("no process id") << QVariantMap {{"version", "1.19.8"}};
        QTest::newRow("process id 0") << QVariantMap {{"processId", 0}};
    }

    void infoWithoutProcessIdIsNotRunning()
    {
        QFETCH(QVariantMap, info);
        BridgeTestServer server(BridgeTestServer::ProvesIdentity, false);
        server.command()->answerInfo(server.secret(), {info});
        useBridgeOnPort(server.port());
        // The peer proves its identity in both rows, yet that alone does not count as running
        // without a usable process id.
        QVERIFY(!m_bridge->isCorvantaRunning());
        QCOMPARE(m_bridge->corvantaProcessId(), 0);
    }

    void runningMainProgramIsNotStartedAgain()
    {
        BridgeTestServer server;
        useBridgeOnPort(server.port());
        setRecordedExecutable(markerScript("running"));
        QVERIFY(m_bridge->launchCorvanta());
        // A script started by mistake runs in its own process and needs a moment to leave its
        // marker. Checking at once could miss it.
        QTest::qWait(300);
        QVERIFY(!started("running"));
    }

    void processIdStartsNothing()
    {
        useBridgeOnPort(TestHttpServer::closedPort());
        // The recorded script could be started, so a missing marker means the two queries did not
        // try.
        setRecordedExecutable(markerScript("absent"));
        QCOMPARE(m_bridge->corvantaProcessId(), 0);
        QVERIFY(!m_bridge->isCorvantaRunning());
        QTest::qWait(300);
        QVERIFY(!started("absent"));
    }

    void launchFindsTheStartedMainProgram()
    {
        const quint16 port = TestHttpServer::closedPort();
        // The run's secret, as the user's own instance would find it.
        BridgeTestServer secretHolder;
        // The exec replaces the shell with the test binary under the same process id, so no shell
        // is left over when the test ends the program.
        const QString script = writeLaunchScript(
                m_dir.filePath("corvanta-dorazer"),
                "export CORVANTA_TEST_CHILD=fakeMainProgram CORVANTA_FAKE_MAIN_DELAY_MS=1500 "
                "CORVANTA_FAKE_MAIN_PORT="
                        + QByteArray::number(port) + "\nexec '"
                        + QFile::encodeName(QCoreApplication::applicationFilePath()) + "'");
        useBridgeOnPort(port);
        setRecordedExecutable(script);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(m_bridge->launchCorvanta());
        // The child opens its port after 1500 ms. Returning sooner would mean that the launch
        // waited for the process to start, not for it to answer.
        QVERIFY(timer.elapsed() >= 1500);
        QVERIFY(timer.elapsed() < PluginComServer::LaunchWaitMsecs + 5000);
        const int pid = m_bridge->corvantaProcessId();
        QVERIFY(pid > 0);
        // The id has to come from the new process, not from the secretHolder server living in this
        // one.
        QVERIFY(pid != QCoreApplication::applicationPid());
        ::kill(pid, SIGTERM);
    }

    void launchFallsBackBesideTheBridge()
    {
        const quint16 port = TestHttpServer::closedPort();
        BridgeTestServer secretHolder;
        useBridgeOnPort(port);
        QVERIFY(QDir().mkpath(m_dir.filePath("beside")));
        writeLaunchScript(
                m_dir.filePath("beside/corvanta-dorazer"),
                "export CORVANTA_TEST_CHILD=fakeMainProgram CORVANTA_FAKE_MAIN_DELAY_MS=0 "
                "CORVANTA_FAKE_MAIN_PORT="
                        + QByteArray::number(port) + "\nexec '"
                        + QFile::encodeName(QCoreApplication::applicationFilePath()) + "'");
        // Replaces the empty location that useBridgeOnPort set, so that there is a program to fall
        // back to.
        m_bridge->setMainProgramFolder(m_dir.filePath("beside"));
        // This folder is never created, so the recorded path cannot start anything and the
        // fallback has to.
        setRecordedExecutable(m_dir.filePath("moved-away/corvanta-dorazer"));
        QVERIFY(m_bridge->launchCorvanta());
        const int pid = m_bridge->corvantaProcessId();
        QVERIFY(pid > 0);
        ::kill(pid, SIGTERM);
    }

    void nothingToStart()
    {
        useBridgeOnPort(TestHttpServer::closedPort());
        setRecordedExecutable(QString());
        QVERIFY(!m_bridge->launchCorvanta());
        // The pattern demands a number that does not begin with 0: a text ending in ": 2" passes,
        // one ending in ": 0" fails.
        QVERIFY2(QRegularExpression("^Unable to start Corvanta Dorazer: [1-9][0-9]*$")
                         .match(m_bridge->lastError())
                         .hasMatch(),
                 qPrintable(m_bridge->lastError()));
    }

    void startedProgramThatNeverAnswers()
    {
        useBridgeOnPort(TestHttpServer::closedPort());
        // The script starts without trouble but never opens the port, so the launch has to use up
        // its whole wait.
        setRecordedExecutable(writeLaunchScript(m_dir.filePath("silent"), "sleep 12"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!m_bridge->launchCorvanta());
        QVERIFY(timer.elapsed() >= PluginComServer::LaunchWaitMsecs);
        // The text is that of the refused connection, not the "Unable to start" text, because the
        // start itself worked.
        QCOMPARE(m_bridge->lastError(), QStringLiteral("Connection refused"));
    }
};

CORVANTA_TEST_CLASS(MainProgramLaunchTest)

#include "tst_MainProgramLaunch.moc"
