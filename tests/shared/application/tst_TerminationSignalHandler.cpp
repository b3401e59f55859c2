/*
 * Checks that a termination signal becomes a request to quit, that a second signal ends a slow
 * quit, and that the earlier signal handlers return afterwards. The signals go to child processes,
 * which report over standard output: "ready" once they can be signalled, then "requested" with the
 * signal's number. The parent waits for each line before its next step, so the order does not
 * depend on timing.
 */
#include "common/TestRegistry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include "shared/application/TerminationSignalHandler.h"

#include <cstdio>
#include <signal.h>

namespace {

// A program that quits on the handler's request: at once, or after a long
// clean-up during which the test asks again.
int runTerminationSignalChild(bool slowQuit)
{
    TerminationSignalHandler handler;
    if (!handler.isInstalled())
        return 3;
    // Only one handler can be installed at a time. The codes 3 and 4 tell the two failures apart,
    // and in both cases "ready" is never printed.
    TerminationSignalHandler second;
    if (second.isInstalled())
        return 4;
    // Connected before "ready" is printed, because the parent sends its signal as soon as it reads
    // that line.
    QObject::connect(&handler, &TerminationSignalHandler::terminationRequested,
                     [slowQuit](int number) {
                         std::printf("requested %d\n", number);
                         // Standard output is a pipe here and so is buffered; without the flush
                         // the parent would wait in vain, and a child killed by the second signal
                         // would lose the line.
                         std::fflush(stdout);
                         // 60000 ms is far beyond the parent's wait of 10000 ms, so a slow child
                         // that ends in time was ended by the second signal.
                         QTimer::singleShot(slowQuit ? 60000 : 0, qApp, &QCoreApplication::quit);
                     });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

CORVANTA_TEST_CHILD(terminationSignalQuickQuit, [] { return runTerminationSignalChild(false); })
CORVANTA_TEST_CHILD(terminationSignalSlowQuit, [] { return runTerminationSignalChild(true); })

class TerminationSignalHandlerTest : public QObject
{
    Q_OBJECT

    static bool waitForOutput(QProcess &process, const QByteArray &line, QByteArray *output)
    {
        // Waits up to 20 seconds, but stops early if the child ends. Output is gathered in the
        // caller's buffer because a line may arrive in pieces, and the last check tells a line
        // that was found from a child that ended without it.
        return QTest::qWaitFor(
                       [&] {
                           *output += process.readAllStandardOutput();
                           return output->contains(line) || process.state() == QProcess::NotRunning;
                       },
                       20000)
                && output->contains(line);
    }

private slots:
    void signalAsksForAnOrderlyQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalAsksForAnOrderlyQuit()
    {
        QFETCH(int, signalNumber);
        QProcess child;
        TestRegistry::startChild(QStringLiteral("terminationSignalQuickQuit"), &child);
        QByteArray output;
        QVERIFY2(waitForOutput(child, "ready\n", &output),
                 child.readAllStandardError().constData());
        QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The whole output is compared, so a second request for the same signal would fail the
        // test.
        QCOMPARE(output, QByteArray("ready\nrequested ") + QByteArray::number(signalNumber) + '\n');
    }

    void secondSignalEndsTheQuitAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("SIGTERM, then SIGINT") << int(SIGTERM) << int(SIGINT);
    }

    void secondSignalEndsTheQuitAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QProcess child;
        TestRegistry::startChild(QStringLiteral("terminationSignalSlowQuit"), &child);
        QByteArray output;
        QVERIFY2(waitForOutput(child, "ready\n", &output),
                 child.readAllStandardError().constData());
        QCOMPARE(::kill(pid_t(child.processId()), first), 0);
        // The first signal has to be handled before the next is sent: two pending signals of the
        // same kind can merge into one.
        QVERIFY(waitForOutput(child, "requested", &output));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(::kill(pid_t(child.processId()), second), 0);
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(timer.elapsed() < 5000);
        // QProcess reports a process that was ended by a signal as a crash, so this also rules out
        // an ordinary quit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // The handlers that were there before come back with the handler's end.
    void previousHandlersComeBack()
    {
        struct sigaction before;
        // With a null new action, sigaction() only reads the current one.
        QCOMPARE(sigaction(SIGTERM, nullptr, &before), 0);
        {
            // The inner block ends the handler's life before the signal action is read again.
            TerminationSignalHandler handler;
            QVERIFY(handler.isInstalled());
            struct sigaction during;
            QCOMPARE(sigaction(SIGTERM, nullptr, &during), 0);
            QVERIFY(during.sa_handler != before.sa_handler);
        }
        struct sigaction after;
        QCOMPARE(sigaction(SIGTERM, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
        // Unlike the second handler in the child, this one can be installed, because the first is
        // gone.
        TerminationSignalHandler again;
        QVERIFY(again.isInstalled());
    }
};

CORVANTA_TEST_CLASS(TerminationSignalHandlerTest)
#include "tst_TerminationSignalHandler.moc"
