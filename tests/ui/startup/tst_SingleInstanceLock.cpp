#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "libCorvanta/InstanceChallenge.h"
#include "httpServer/Monitor.h"
#include "httpServer/RootCommand.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "ui/startup/SingleInstanceLock.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace {

// A second start as the program makes it: take the lock or hand over and end
// with 1. Message boxes are written to standard error and closed.
int singleInstanceSecondStart()
{
    SingleInstanceLock lock;
    if (lock.tryLock()) {
        std::fputs("took the lock\n", stderr);
        return 0;
    }
    // A message box opened by activateExistingInstance() blocks in its own event loop. The timer
    // must therefore run before that call; it keeps firing inside the nested loop, and without it
    // the child would hang until the parent kills it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        // The cast gives null while no message box is up, so ticks before and after the box do
        // nothing.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(box->windowTitle()),
                         qPrintable(box->text()));
            box->accept();
        }
    });
    closer.start(20);
    // An empty variable means the program's own reply timeout; hungFirstInstance() passes 500 to
    // shorten it.
    const QByteArray timeout = qgetenv("CORVANTA_LOCK_TEST_TIMEOUT");
    lock.activateExistingInstance(QString::fromUtf8(qgetenv("CORVANTA_LOCK_TEST_LINK")),
                                  timeout.isEmpty() ? SingleInstanceLock::ReplyTimeoutMsecs
                                                    : timeout.toInt());
    // The code is 1 whether or not the running instance answered; the tests tell the two apart by
    // the text on standard error.
    return 1;
}

// Dies while holding the lock. SIGKILL cannot be caught, so no destructor runs and the lock file
// stays behind. Exit code 2 means that the lock was not free to begin with, which the caller can
// tell from the kill.
int singleInstanceCrashWithLock()
{
    SingleInstanceLock lock;
    if (!lock.tryLock())
        return 2;
    std::raise(SIGKILL);
    return 0;
}

// Writes down the requests that reach the first instance's server, in order, so that a test can
// check what a second start asked for and also what it did not send.
class SingleInstanceTestMonitor : public Monitor
{
public:
    QStringList requests;
    void requestReceived(HttpRequest *request) override
    {
        // One entry reads like "GET /corvantaDorazerInfo", the form the expected lists are written
        // in.
        requests << request->method() + QLatin1Char(' ') + request->path();
    }
    void responseSent(HttpResponseData *) override { }
};

} // namespace

// The quoted names used with startChild() and runChild() have to match the names registered here.
CORVANTA_TEST_CHILD(singleInstanceSecondStart, singleInstanceSecondStart)
CORVANTA_TEST_CHILD(singleInstanceCrashWithLock, singleInstanceCrashWithLock)

class SingleInstanceLockTest : public QObject
{
    Q_OBJECT

private:
    // Runs a second start while this process keeps serving; its exit code,
    // and what it wrote to standard error.
    int secondStart(const QByteArray &link, QByteArray *messages, int timeoutMsecs = 0)
    {
        // The child inherits this process's environment. Both variables are written on every call,
        // so a link or timeout from an earlier call cannot leak into this one.
        qputenv("CORVANTA_LOCK_TEST_LINK", link);
        qputenv("CORVANTA_LOCK_TEST_TIMEOUT",
                timeoutMsecs > 0 ? QByteArray::number(timeoutMsecs) : QByteArray());
        QProcess process;
        TestRegistry::startChild("singleInstanceSecondStart", &process);
        // The first instance's server runs in this same process, so the wait has to keep events
        // going; blocking here would leave the child's requests unanswered.
        if (!TestTime::waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            // The results are 0 for lock taken, 1 for handed over, -1 for a child that had to be
            // killed after the time limit and -2 for one that crashed.
            process.kill();
            process.waitForFinished();
            return -1;
        }
        *messages = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // The child is a separate process and learns the port from the stored settings, so the value
    // must be persistent and written out at once, before the child starts.
    static void usePort(quint16 port)
    {
        Settings::global()->setValue(Settings::General_HttpServerPort, port,
                                     Settings::PersistentStorage, Settings::SyncNow);
    }

    // The private folder in the user's cache, for when the shared one cannot be used.
    static QString ownFallback() { return Locations::cacheLocation() + "/runtime"; }

    // Title and text joined by a colon, just as the child's timer prints a message box.
    static const char *notResponding()
    {
        return "Corvanta Dorazer Running: Corvanta Dorazer is already running but may not be "
               "responding. Click the Corvanta icon in the taskbar or dock to activate it.";
    }

private slots:
    // The lock lives in the user's private runtime folder, or in a private
    // folder of the user's own when that is missing or open to others.
    void lockFilePath()
    {
        // Walks the choices in order of preference: the runtime folder with mode 0700, then the
        // folder in the temporary directory, then the user's cache.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        QCOMPARE(SingleInstanceLock::lockFilePath(), runtime.path() + "/corvanta-desktop.lock");

        const QString fallback
                = QDir::tempPath() + "/corvanta-desktop-" + QString::number(::getuid());
        // An empty variable and a path that does not exist must lead to the same fallback.
        for (const QByteArray &value : {QByteArray(), QByteArray("/nowhere/at/all")}) {
            environment.set("XDG_RUNTIME_DIR", value);
            QCOMPARE(SingleInstanceLock::lockFilePath(), fallback + "/corvanta-desktop.lock");
        }
        // With 0755 other users can list and enter the folder, which is enough to rule it out
        // although they cannot write to it.
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0755) == 0);
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(SingleInstanceLock::lockFilePath(), fallback + "/corvanta-desktop.lock");
        struct stat status
        {
        };
        QVERIFY(::lstat(QFile::encodeName(fallback).constData(), &status) == 0);
        // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly 0700
        // with nothing extra.
        QCOMPARE(int(status.st_mode & 07777), 0700);

        // A folder that others may enter is not used at all: the lock goes to
        // the user's own cache instead.
        QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0777) == 0);
        QCOMPARE(SingleInstanceLock::lockFilePath(), ownFallback() + "/corvanta-desktop.lock");
        // The folder outlives this test, so it is made private again for whatever asks for the
        // lock path next.
        QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0700) == 0);
    }

    // Another account made the shared fallback folder first (anyone may make
    // folders in /tmp): this start keeps its lock in a private folder of its
    // own and is the first instance, and a second start agrees on the folder.
    void foreignFallbackFolder()
    {
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", QByteArray());
        const QString fallback
                = QDir::tempPath() + "/corvanta-desktop-" + QString::number(::getuid());
        // An earlier test may have left this folder behind, and mkdir() fails on one that exists.
        QDir(fallback).removeRecursively();
        QVERIFY(QDir().mkdir(fallback));
        const QByteArray native = QFile::encodeName(fallback);
        // The mode is right on purpose, so that the owner is the one thing wrong with the folder.
        // Giving it away takes privileges, hence the skip for ordinary users.
        QVERIFY(::chmod(native.constData(), 0700) == 0);
        if (::chown(native.constData(), 65534, 65534) != 0)
            QSKIP("Folders cannot be given to another user here");
        auto restore = qScopeGuard([&] { QDir(fallback).removeRecursively(); });

        QCOMPARE(SingleInstanceLock::lockFilePath(), ownFallback() + "/corvanta-desktop.lock");
        QVERIFY(ownFallback().startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + '/'));
        struct stat status
        {
        };
        QVERIFY(::lstat(QFile::encodeName(ownFallback()).constData(), &status) == 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, ::getuid());
        QCOMPARE(int(status.st_mode & 07777), 0700);

        {
            SingleInstanceLock lock;
            QVERIFY(lock.tryLock());
            QVERIFY(QFile::exists(ownFallback() + "/corvanta-desktop.secret"));
            // Nothing of ours went into the other account's folder.
            QVERIFY(QDir(fallback).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

            // Port 0 lets the system pick a free port. Closing the probe again leaves a port
            // number on which nothing listens, so the child's connection fails.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            usePort(probe.serverPort());
            probe.close();
            QByteArray messages;
            QCOMPARE(secondStart("", &messages), 1);
            QVERIFY2(messages.contains(notResponding()), messages);
        }
        // Once it is let go, the next start takes it from the same folder.
        QByteArray messages;
        // The lock went with the block above, so this child gets 0 where the one before got 1.
        QCOMPARE(secondStart("", &messages), 0);
        QVERIFY2(messages.endsWith("took the lock\n"), messages);
    }

    // A lock file owned by another user must not count as ours. The file is created first and then
    // given away, which needs the same privileges as the folder test.
    void foreignLockFileIsRefused()
    {
        const QString path = SingleInstanceLock::lockFilePath();
        QFile::remove(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("Files cannot be given to another user here");
        {
            SingleInstanceLock lock;
            QVERIFY(!lock.tryLock());
        }
        // Deleting depends on the folder's permissions and not on the file's owner, so this works;
        // the next lock then starts from no file at all.
        QVERIFY(QFile::remove(path));
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        struct stat status
        {
        };
        QVERIFY(::lstat(QFile::encodeName(SingleInstanceLock::secretFilePath()).constData(),
                        &status)
                == 0);
        QCOMPARE(int(status.st_mode & 07777), 0600);
    }

    // Something else listening on the port (another account's program) can
    // answer, but cannot prove it holds this run's secret: it gets no link.
    void impostorGetsNoLink()
    {
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        // Comes after tryLock(), so the server answers with a different secret from the one that
        // belongs to the lock. The child gets an answer, but one that proves nothing.
        InstanceChallenge::setSecret(InstanceChallenge::createRandom());
        QWidget window;
        HttpServer server;
        auto *root = new RootCommand(&server, &window);
        server.addCommand(root);
        SingleInstanceTestMonitor monitor;
        server.setMonitor(&monitor);
        QVERIFY(server.setup(HttpServer::AvailableListeningPort));
        usePort(server.listeningPort());
        QSignalSpy links(root, &RootCommand::handleLink);

        QByteArray messages;
        QCOMPARE(secondStart("corvanta://library/documents/x", &messages), 1);
        QVERIFY2(messages.contains(notResponding()), messages);
        QCOMPARE(links.count(), 0);
        // The child asked for the information and stopped there: no "POST /open" followed, so the
        // link stayed with it.
        QCOMPARE(monitor.requests, QStringList {"GET /corvantaDorazerInfo"});
    }

    void firstStartTakesTheLock()
    {
        QByteArray messages;
        QCOMPARE(secondStart("", &messages), 0);
        // Compared in full, so the child may not print any warning or message box on this path.
        QCOMPARE(messages, QByteArray("took the lock\n"));
        QVERIFY(QFile::exists(SingleInstanceLock::lockFilePath()));
    }

    // With a link the child first checks the instance and then posts the link; without one the
    // check alone is made.
    void handOver_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("with a link") << QByteArray("corvanta://library/documents/x")
                                     << QStringList {"GET /corvantaDorazerInfo", "POST /open"};
        QTest::newRow("without a link") << QByteArray() << QStringList {"GET /corvantaDorazerInfo"};
    }

    void handOver()
    {
        QFETCH(QByteArray, link);
        QFETCH(QStringList, requests);

        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        QWidget window;
        HttpServer server;
        auto *root = new RootCommand(&server, &window);
        server.addCommand(root);
        SingleInstanceTestMonitor monitor;
        server.setMonitor(&monitor);
        QVERIFY(server.setup(HttpServer::AvailableListeningPort));
        usePort(server.listeningPort());
        QSignalSpy links(root, &RootCommand::handleLink);

        QByteArray messages;
        QCOMPARE(secondStart(link, &messages), 1);
        QCOMPARE(monitor.requests, requests);
        QCOMPARE(links.count(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty())
            QCOMPARE(links.at(0).at(0).toByteArray(), link);
        // The headless platform cannot raise another process's window.
        QVERIFY2(messages.contains(
                         "Corvanta Dorazer Running: Corvanta Dorazer is already running - "
                         "click the Corvanta icon in the taskbar or dock to activate it\n"),
                 messages);
    }

    void firstInstanceWithoutWindow()
    {
        // Onboarding: no main window yet, so no usable answer; the link is not sent.
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        HttpServer server;
        // The null window is the difference from handOver(): the server listens, but there is no
        // window to speak for.
        auto *root = new RootCommand(&server, nullptr);
        server.addCommand(root);
        QVERIFY(server.setup(HttpServer::AvailableListeningPort));
        usePort(server.listeningPort());
        QSignalSpy links(root, &RootCommand::handleLink);

        QByteArray messages;
        QCOMPARE(secondStart("corvanta://x", &messages), 1);
        QVERIFY2(messages.contains(notResponding()), messages);
        QCOMPARE(links.count(), 0);
    }

    void firstInstanceWithoutServer()
    {
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        usePort(probe.serverPort());
        probe.close();

        QByteArray messages;
        QCOMPARE(secondStart("corvanta://x", &messages), 1);
        QVERIFY2(messages.contains(notResponding()), messages);
    }

    void hungFirstInstance()
    {
        // Accepts the connection and never answers: the second start gives up.
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
        // The system completes the connection for a listening socket even though nothing here
        // accepts or reads it, so the child connects and then waits in vain.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        usePort(silent.serverPort());

        QElapsedTimer timer;
        timer.start();
        QByteArray messages;
        QCOMPARE(secondStart("corvanta://x", &messages, 500), 1);
        QVERIFY2(messages.contains(notResponding()), messages);
        // It did reach the silent instance.
        QVERIFY(silent.hasPendingConnections());
        // The measured time includes starting the child, so only the lower limit says anything
        // about the 500 ms timeout.
        QVERIFY(timer.elapsed() >= 500);
    }

    void killedFirstInstanceDoesNotBlock()
    {
        // The result -2 stands for a child that ended by a signal. The lock file must still be
        // there afterwards, or the test would not show that a stale file is taken over.
        QCOMPARE(TestRegistry::runChild("singleInstanceCrashWithLock"), -2);
        QVERIFY(QFile::exists(SingleInstanceLock::lockFilePath()));
        SingleInstanceLock lock;
        QVERIFY(lock.tryLock());
    }
};

CORVANTA_TEST_CLASS(SingleInstanceLockTest)
#include "tst_SingleInstanceLock.moc"
