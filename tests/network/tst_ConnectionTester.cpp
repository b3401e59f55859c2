/*
 * Runs the connection tester against local servers and checks its result for each address, its log
 * and which of two runs reports. setTestUrls() replaces a list of addresses shared by the process,
 * startTest() begins a run in the background, and testFinished delivers the TestResult. The
 * addresses therefore have to be set before a run starts, and they are put back after each test.
 * The time limit given to startTest() belongs to the tester, while the longer waits on the signal
 * bound the test itself.
 */
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/ConnectionTester.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// If no signal comes in time the result is default-constructed, so a caller notices it by the
// count of cases and has to check that before it indexes the list.
ConnectionTester::TestResult runAndWait(ConnectionTester &tester,
                                        const Option<ConnectionTester::ProxySettings> &proxy,
                                        int timeoutMs)
{
    // Made before the run starts, so that the signal of a very quick run is recorded too.
    QSignalSpy finished(&tester, &ConnectionTester::testFinished);
    tester.startTest(proxy, timeoutMs);
    finished.wait(TestTime::scaled(20000));
    return finished.isEmpty() ? ConnectionTester::TestResult()
                              : finished.at(0).at(0).value<ConnectionTester::TestResult>();
}

// Default settings mean no proxy: the log shows type NoProxy, an empty server and port 0. A user
// name has no proxy to go to here and serves as a mark by which a run can be found in its log.
ConnectionTester::ProxySettings noProxy(const QString &user = QString())
{
    ConnectionTester::ProxySettings proxy;
    proxy.user = user;
    return proxy;
}

} // namespace

class ConnectionTesterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The application makes its network access on the GUI thread at
        // start, which sets up Qt's process-wide network state there; a
        // tester's run on a pool thread must not be the first to.
        const NetworkAccess access;
    }

    // The list is static, so the addresses of one test would otherwise carry over into the next,
    // whose servers are different.
    void cleanup() { ConnectionTester::setTestUrls(ConnectionTester::defaultTestUrls()); }

    void reportsEachCase()
    {
        // One address for each outcome: a TLS server with an untrusted certificate, a plain server
        // that answers 404, and a port that refuses the connection. The results keep the order in
        // which the addresses are listed.
        TestHttpServer secure(true);
        TestHttpServer plain;
        plain.setHandler(
                [](const TestHttpServer::Request &) { return TestHttpServer::text(404, "no"); });
        const quint16 refused = TestHttpServer::closedPort();
        ConnectionTester::setTestUrls({secure.url(QString()), plain.url(QString()),
                                       QUrl(QStringLiteral("https://127.0.0.1:%1").arg(refused))});
        ConnectionTester tester;
        const ConnectionTester::TestResult result = runAndWait(tester, noProxy(), 10000);

        QCOMPARE(result.results.count(), 3);
        QCOMPARE(result.results.at(0).secure, true);
        QCOMPARE(result.results.at(1).secure, false);
        QCOMPARE(result.results.at(2).host, QStringLiteral("127.0.0.1"));
        QVERIFY(result.results.at(0).error.contains(QStringLiteral(",0"))); // untrusted certificate
        // The 404 leaves no error. What counts is that the server was reached and answered, not
        // the status it gave.
        QVERIFY(result.results.at(1).error.isEmpty());
        QVERIFY(result.results.at(2).error.endsWith(QStringLiteral(",0")));
        // The log below shows that all three cases used the Qt backend, and two of them failed.
        // The platform backend has no failed case and so counts as OK.
        QVERIFY(!result.isBackendOk(NetworkAccess::QtBackend));
        QVERIFY(result.isBackendOk(NetworkAccess::PlatformBackend));

        // Six lines come before the cases. The platform line depends on the machine, so just its
        // beginning is compared, while the five proxy lines are compared whole.
        const QStringList head = result.log.mid(0, 6);
        QVERIFY(head.at(0).startsWith(QStringLiteral("Platform: ")));
        QCOMPARE(head.mid(1),
                 QStringList({QStringLiteral("Proxy Type: NoProxy"),
                              QStringLiteral("Proxy Server: "), QStringLiteral("Proxy Port: 0"),
                              QStringLiteral("Proxy User: "),
                              QStringLiteral("Proxy Has Password: false")}));
        // Each case: its certificate lines, then its "Connecting to" line.
        QStringList caseLines;
        for (const QString &line : result.log.mid(6)) {
            if (line.startsWith(QStringLiteral("Connecting to ")))
                caseLines.append(line);
            else
                QVERIFY2(line == QLatin1String("No SSL config")
                                 || line.startsWith(QStringLiteral("verify "))
                                 || line.startsWith(QStringLiteral("cert ")),
                         qPrintable(line));
        }
        // The log has to end with a case line, with no empty line after it.
        QVERIFY(!result.log.last().isEmpty()
                && result.log.last().startsWith(QStringLiteral("Connecting to ")));
        QCOMPARE(caseLines.count(), 3);
        // Compared up to the opening bracket, because the wording of the certificate error that
        // follows is not fixed here.
        QVERIFY(caseLines.at(0).startsWith(
                QStringLiteral("Connecting to 127.0.0.1:%1 (secure: 1, backend: Qt) - Failed (")
                        .arg(secure.serverPort())));
        QCOMPARE(caseLines.at(1),
                 QStringLiteral("Connecting to 127.0.0.1:%1 (secure: 0, backend: "
                                "Qt) - OK  Done (404)")
                         .arg(plain.serverPort()));
        // The error is the message, a comma and the status. Sections 0 to -2 drop the last field,
        // so "some text,0" gives "some text", even when the message has commas of its own. The log
        // writes the same pair with " : " between.
        const QString refusedError = result.results.at(2).error.section(QLatin1Char(','), 0, -2);
        QCOMPARE(caseLines.at(2),
                 QStringLiteral("Connecting to 127.0.0.1:%1 (secure: 1, backend: "
                                "Qt) - Failed (%2 : 0)")
                         .arg(refused)
                         .arg(refusedError));

        const QString path = tester.testLogPath();
        // Opened without the text flag, so line ends are compared as they stand in the file: one
        // line feed between lines and none after the last.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), result.log.join(QLatin1Char('\n')));
    }

    void timeOut()
    {
        TestHttpServer silent;
        silent.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response;
            // The server takes the request and does not answer, so the case can end only by the
            // time limit.
            response.hang = true;
            return response;
        });
        ConnectionTester::setTestUrls({silent.url(QString()), silent.url(QString())});
        ConnectionTester tester;
        ConnectionTester::ProxySettings proxy = noProxy(QStringLiteral("ann"));
        proxy.type = NetworkAccess::HttpProxy;
        proxy.host = QStringLiteral("127.0.0.1");
        // The same silent server is test address and proxy at once, so a request meets a server
        // that hangs whichever way it goes.
        proxy.port = silent.serverPort();
        proxy.password = QStringLiteral("pw");
        // A limit of 1 ms runs out long before a hanging request could end. Both cases then have
        // to be filled in as timed out, so the result still holds one entry for each address.
        const ConnectionTester::TestResult result = runAndWait(tester, proxy, 1);
        QCOMPARE(result.results.count(), 2);
        for (const auto &caseResult : result.results)
            QCOMPARE(caseResult.error, QStringLiteral("timeout"));
        QVERIFY(result.log.last().endsWith(QStringLiteral(" - Timed out")));
        QVERIFY(result.log.contains(QStringLiteral("Proxy Has Password: true")));
        QVERIFY(result.log.contains(QStringLiteral("Proxy Type: HttpProxy")));
        // The log says that there is a password but must not contain it. The whole text is
        // searched, so no other line may contain these two letters either.
        QVERIFY(!result.log.join(QLatin1Char('\n')).contains(QStringLiteral("pw")));
        QVERIFY(!result.isBackendOk(NetworkAccess::QtBackend));
    }

    void onlyTheNewestRunReports()
    {
        TestHttpServer plain;
        ConnectionTester::setTestUrls({plain.url(QString())});
        ConnectionTester tester;
        QSignalSpy finished(&tester, &ConnectionTester::testFinished);
        // The second start follows before the event loop runs again, so the first run is already
        // outdated when its result could be delivered, and that result has to be dropped.
        tester.startTest(noProxy(QStringLiteral("first")), 5000);
        tester.startTest(noProxy(QStringLiteral("second")), 5000);
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        // One signal has arrived, but a late one from the first run could still follow. The pause,
        // the wait for the pool and the event processing give it the chance to show up before the
        // count is checked.
        QTest::qWait(300);
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        const auto result = finished.at(0).at(0).value<ConnectionTester::TestResult>();
        // The user name tells the two runs apart, so this shows that the one signal came from the
        // newer run.
        QVERIFY(result.log.contains(QStringLiteral("Proxy User: second")));
    }
};

CORVANTA_TEST_CLASS(ConnectionTesterTest)
#include "tst_ConnectionTester.moc"
