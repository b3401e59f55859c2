/*
 * Runs the reply wrapper against HTTP servers inside the test process and checks what a caller
 * sees: status, error text, body, redirect count and log. Most cases go one way: a server gets a
 * handler, NetworkAccess sends the request, NetworkReply::create() wraps the answer, and a spy on
 * finished() keeps the event loop turning until the end. The spy, setMaxRedirects() and
 * writeBodyTo() are all set up before the loop runs again, so no part of the answer can come
 * before them. The response delay and the log level belong to global objects, so the cases that
 * change them set them back before their checks of the outcome.
 */
#include "common/LogCapture.h"
#include "common/ShortDownloadLimits.h"
#include "common/StreamingHttpServer.h"
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/NetworkAccess.h"
#include "network/NetworkReply.h"
#include "shared/settings/Settings.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots as cases. A slot whose name ends in _data fills the table for the
// case of the same name, which then runs once for each row and reads its values with QFETCH.
class NetworkReplyTest : public QObject
{
    Q_OBJECT

private:
    // Waits for the wrapper's finished(); returns how often it came.
    static int waitForFinished(const NetworkReply::Pointer &reply, QSignalSpy &spy)
    {
        // QSignalSpy::wait() waits for a new signal and ignores those already recorded. Without
        // this check, a reply that had finished early would cost the full ten seconds.
        if (spy.isEmpty())
            spy.wait(TestTime::scaled(10000));
        QTest::qWait(50); // a second finished() would come within a turn or two
        Q_UNUSED(reply)
        return spy.count();
    }

private slots:
    // Qt Test calls this before each case and each data row, so that cookies from one case, such
    // as the one logsHideCredentials() has its server set, do not carry into the next.
    void init() { NetworkAccess::clearAllCookies(); }

    void followsRelativeRedirectWithoutCredentials()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &request) {
            // The target has no leading slash, so it is resolved against the folder of the current
            // address: "/start/here" and "next?page=2" give "/start/next?page=2".
            if (request.path() == "/start/here")
                return TestHttpServer::redirect(302, "next?page=2");
            return TestHttpServer::text(200, "arrived");
        });
        NetworkAccess access;
        QNetworkRequest request(server.url(QStringLiteral("/start/here")));
        // Both credentials have to go at the redirect even though it stays on the same server,
        // while an ordinary header such as X-Client goes along to the next hop.
        request.setRawHeader("Authorization", "Bearer abc");
        request.setRawHeader("Cookie", "session=1");
        request.setRawHeader("X-Client", "tests");
        NetworkReply::Pointer reply = NetworkReply::create(access.get(request));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);

        QCOMPARE(reply->httpStatus(), 200);
        QVERIFY(!reply->hadError());
        QCOMPARE(reply->redirectCount(), 1);
        // After a redirect the two addresses differ: originalRequest() keeps what the caller asked
        // for, and internalReply() is the reply of the last hop.
        QCOMPARE(reply->originalRequest().url(), server.url(QStringLiteral("/start/here")));
        QCOMPARE(reply->internalReply()->url(), server.url(QStringLiteral("/start/next?page=2")));
        QCOMPARE(reply->content()->readAll(), QByteArray("arrived"));

        const QList<TestHttpServer::Request> requests = server.requests();
        QCOMPARE(requests.count(), 2);
        // The first request must have carried the header, or its absence from the second would
        // prove nothing.
        QCOMPARE(requests.at(0).header("Authorization"), QByteArray("Bearer abc"));
        QCOMPARE(requests.at(1).target, QByteArray("/start/next?page=2"));
        QVERIFY(!requests.at(1).headers.contains("authorization"));
        QVERIFY(!requests.at(1).headers.contains("cookie"));
        QCOMPARE(requests.at(1).header("X-Client"), QByteArray("tests"));
    }

    void redirectLimit_data()
    {
        QTest::addColumn<int>("maxRedirects");
        QTest::addColumn<int>("expectedRequests");
        // With -1 the case leaves the limit alone. The first request and five followed redirects
        // make six requests; the sixth answer is a redirect too and ends the chain. With 0 the
        // first answer already does, after one request.
        QTest::newRow("default of five: the sixth redirect fails") << -1 << 6;
        QTest::newRow("none allowed: the first fails") << 0 << 1;
    }

    void redirectLimit()
    {
        QFETCH(int, maxRedirects);
        QFETCH(int, expectedRequests);
        TestHttpServer server;
        int hop = 0;
        // Each answer leads to a new path, /hop1, /hop2 and so on. The chain has no end and no
        // address comes twice, so only the count of redirects can stop it.
        server.setHandler([&hop](const TestHttpServer::Request &) {
            return TestHttpServer::redirect(301, "/hop" + QByteArray::number(++hop));
        });
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        // This still comes in time after create(), because the first answer cannot be handled
        // before the event loop runs.
        if (maxRedirects >= 0)
            reply->setMaxRedirects(maxRedirects);
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        QVERIFY(reply->hadError());
        // The error can be read from the inner reply as well, although the exchange itself went
        // well, and the status stays that of the redirect which was one too many.
        QCOMPARE(reply->internalReply()->error(), QNetworkReply::UnknownContentError);
        QCOMPARE(reply->errorString(), QStringLiteral("Too many redirects"));
        QCOMPARE(server.requestCount(), expectedRequests);
        QCOMPARE(reply->httpStatus(), 301);
    }

    void permanentRedirect308IsNotFollowed()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::redirect(308, "/elsewhere");
        });
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        // A 308 is handed on as an ordinary answer without an error. A caller that looks only at
        // hadError() would take the redirect's own body for the content, so it has to look at the
        // status too.
        QCOMPARE(reply->httpStatus(), 308);
        QVERIFY(!reply->hadError());
        QCOMPARE(reply->redirectCount(), 0);
        QCOMPARE(server.requestCount(), 1);
    }

    void postRedirectIsNotFollowed()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            // A 303 asks the client to fetch the result with a GET. The wrapper does not turn the
            // POST into one: it ends with an error, and /result is never requested.
            return TestHttpServer::redirect(303, "/result");
        });
        NetworkAccess access;
        NetworkReply::Pointer reply = NetworkReply::create(
                access.post(QNetworkRequest(server.url()), QByteArray("x=1")));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        QCOMPARE(reply->errorString(),
                 QStringLiteral("Redirects not supported for this type of operation"));
        QCOMPARE(server.requestCount(), 1);
    }

    void responseDelaySettingHoldsFinished()
    {
        TestHttpServer server;
        // The delay has to be in the settings before the request is made, and it holds back only
        // the wrapper's finished(), not the network reply below it.
        Settings::global()->setValue(Settings::Debug_NetworkResponseDelay, 500,
                                     Settings::RunOnlyStorage);
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        QElapsedTimer sinceUnderlyingFinished;
        // The clock starts when the inner reply ends. Read after the wrapper's own signal, it
        // shows how long that signal was held back, whatever time the network took.
        connect(reply->internalReply(), &QNetworkReply::finished, this,
                [&sinceUnderlyingFinished] { sinceUnderlyingFinished.start(); });
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        // The result is kept and checked only after the setting is removed. A failed QVERIFY
        // returns at once, and the delay of 500 ms would then slow every later request in the
        // process.
        const bool arrived = finished.wait(TestTime::scaled(10000));
        Settings::global()->remove(Settings::Debug_NetworkResponseDelay);
        QVERIFY(arrived);
        // The timer is valid only once started, so this fails if the inner reply's finish was
        // never seen.
        QVERIFY(sinceUnderlyingFinished.isValid());
        QVERIFY2(sinceUnderlyingFinished.elapsed() >= 500,
                 qPrintable(QString::number(sinceUnderlyingFinished.elapsed())));
        QCOMPARE(finished.count(), 1);
    }

    void bodyToFileEndsWhenTheServerStalls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        const QString tooSlow = QStringLiteral("127.0.0.1 sent the answer too slowly");
        // Which text is expected depends on how far the answer got. Before the headers it names
        // the 400 ms limit as 0.4 seconds; once they have arrived, the answer counts as too slow.
        QTest::newRow("silent before the headers")
                << int(StreamingHttpServer::SilentBeforeHeaders)
                << QStringLiteral("No answer from 127.0.0.1 within 0.4 seconds");
        QTest::newRow("silent after the headers")
                << int(StreamingHttpServer::SilentAfterHeaders) << tooSlow;
        // At this pace about 8 bytes come in 400 ms, well below the 64 the case asks for, so a
        // connection that is never quite silent is ended as well.
        QTest::newRow("a byte every 50 ms") << int(StreamingHttpServer::Trickle) << tooSlow;
    }

    // A body written to a file ends with an error soon after the server
    // stops sending or slows to a trickle, and nothing of it is kept.
    void bodyToFileEndsWhenTheServerStalls()
    {
        QFETCH(int, mode);
        QFETCH(QString, reason);
        // Declared ahead of the server and the reply, the limits are in place when the request
        // starts and, as locals are destroyed in reverse order, outlast both.
        const ShortDownloadLimits limits(1024 * 1024, 400, 64);
        StreamingHttpServer server {StreamingHttpServer::Mode(mode)};
        QVERIFY(server.isListening());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("body"));
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        // The file is named before the event loop runs, so the body goes there from its first
        // byte.
        QVERIFY(reply->writeBodyTo(path, 1024 * 1024));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        // The limit is 400 ms, so an end within four seconds shows that the stall was noticed and
        // that the reply did not run until some longer timeout.
        QVERIFY2(clock.elapsed() < TestTime::scaled(4000),
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(reply->hadError());
        QVERIFY(reply->hitLimit());
        QVERIFY2(reply->bodyRefusal().contains(reason), qPrintable(reply->bodyRefusal()));
        // The reply's own error says the same, for callers that read only it.
        QCOMPARE(reply->errorString(), reply->bodyRefusal());
        // QFileInfo gives size 0 for a missing file too, so this holds whether the partial file
        // was removed or emptied.
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        // The server may see the connection close a little after finished(), so this is polled. A
        // reply that ended but left its connection open would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionsEnded(), 1, TestTime::scaled(5000));
    }

    // Limits short enough for a case to take about a second; the stall
    // watch lets a byte every 20 ms pass.
    static NetworkReply::RequestLimits shortLimits()
    {
        // Qt Test takes only slots that return void for cases, so this helper can stand among them
        // without being run as one.
        NetworkReply::RequestLimits limits;
        limits.firstByteMs = 400;
        limits.stallMs = 400;
        // A byte every 20 ms makes about 20 in 400 ms, so asking for a single one lets the trickle
        // through and catches only silence.
        limits.stallMinBytes = 1;
        limits.overallMs = 700;
        // At this rate the full 1 MiB takes 0.125 s, so even an answer of the largest size gets no
        // more than about 825 ms in all.
        limits.minBytesPerSecond = qint64(8) * 1024 * 1024;
        limits.memoryBytes = qint64(1024) * 1024;
        limits.fileBytes = qint64(1024) * 1024;
        return limits;
    }

    void anAnswerThatNeverEndsMeetsTheOverallDeadline_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("read into memory") << false;
        QTest::newRow("written to a file") << true;
    }

    // A byte every 20 ms keeps the stall watch content; the whole request's
    // deadline (its time plus what the answer's bytes take at the least
    // rate) ends it all the same, with an error that names it.
    void anAnswerThatNeverEndsMeetsTheOverallDeadline()
    {
        QFETCH(bool, toFile);
        const ShortDownloadLimits limits(shortLimits());
        StreamingHttpServer server(StreamingHttpServer::Trickle, 20);
        QVERIFY(server.isListening());
        QTemporaryDir dir;
        NetworkAccess access;
        // The clock starts before the request is sent, so it cannot show less time than the reply
        // counted for itself. That makes the lower bound of 700 ms exact, while the upper one
        // leaves room for a slow machine.
        QElapsedTimer clock;
        clock.start();
        NetworkReply::Pointer reply = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        if (toFile)
            QVERIFY(reply->writeBodyTo(dir.filePath(QStringLiteral("body")), -1));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QVERIFY2(finished.wait(TestTime::scaled(10000)), "the answer was never ended");
        const qint64 elapsed = clock.elapsed();
        // 0.7 s plus the few bytes sent at 8 MiB/s: an answer without a
        // length is not given the time its 1 MiB limit would take.
        QVERIFY2(elapsed >= 700 && elapsed < TestTime::scaled(4000),
                 qPrintable(QString::number(elapsed)));
        QVERIFY(reply->hadError());
        QVERIFY(reply->hitLimit());
        // hitLimit() is true for limits of time as well as of size; hitSizeLimit() tells the two
        // apart.
        QVERIFY(!reply->hitSizeLimit());
        QCOMPARE(reply->errorString(),
                 QStringLiteral("127.0.0.1 did not finish its answer within 0.7 seconds"));
        // The body had begun to arrive, so it was the deadline that ended a running answer and not
        // the wait for a first byte.
        QVERIFY(server.bodyBytesSent() > 0);
    }

    void anAnswerReadIntoMemoryEndsAtItsBound_data()
    {
        QTest::addColumn<int>("mode");
        // For an answer of a length (mode -1): its size.
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("refused");
        // This has to equal memoryBytes in shortLimits(). The rows sit on both sides of it:
        // 1048576 bytes are accepted and 1048577 refused.
        const int bound = 1024 * 1024;
        QTest::newRow("endless, without a length") << int(StreamingHttpServer::Zeros) << 0 << true;
        QTest::newRow("endless, chunked") << int(StreamingHttpServer::ChunkedZeros) << 0 << true;
        QTest::newRow("a byte over the bound") << -1 << bound + 1 << true;
        QTest::newRow("at the bound") << -1 << bound << false;
    }

    // What is read into memory never goes past the bound: an answer above
    // it ends with an error at a limit, one at it is read whole.
    void anAnswerReadIntoMemoryEndsAtItsBound()
    {
        QFETCH(int, mode);
        QFETCH(int, size);
        QFETCH(bool, refused);
        const NetworkReply::RequestLimits shortened = shortLimits();
        const ShortDownloadLimits limits(shortened);
        // The endless server is created only in the rows that need it. The other one exists in
        // each row but gets a handler only when the answer has a length.
        QScopedPointer<StreamingHttpServer> endless;
        TestHttpServer sized;
        QUrl url;
        if (mode >= 0) {
            endless.reset(new StreamingHttpServer(StreamingHttpServer::Mode(mode)));
            QVERIFY(endless->isListening());
            url = endless->url();
        } else {
            const QByteArray body(size, 'x');
            // The body is captured by value because the local one is gone at the end of this
            // block, long before the request arrives.
            sized.setHandler([body](const TestHttpServer::Request &) {
                TestHttpServer::Response response;
                response.body = body;
                return response;
            });
            url = sized.url(QStringLiteral("/page"));
        }
        NetworkAccess access;
        NetworkReply::Pointer reply = NetworkReply::create(access.get(QNetworkRequest(url)));
        // The most the answer held in memory at any time while it came.
        qint64 mostHeld = 0;
        // The amount is taken at each readyRead, before the event loop first runs. A look at the
        // end alone would miss a buffer that had grown too large and was emptied again.
        QNetworkReply *internal = reply->internalReply();
        QVERIFY(internal);
        connect(internal, &QIODevice::readyRead, this,
                [&mostHeld, internal] { mostHeld = qMax(mostHeld, internal->bytesAvailable()); });
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QVERIFY2(finished.wait(TestTime::scaled(10000)), "the answer was never ended");
        // Qt's read buffer holds at most a byte past the bound.
        QVERIFY2(mostHeld <= shortened.memoryBytes + 1, qPrintable(QString::number(mostHeld)));
        QIODevice *content = reply->content();
        // Content that is null or closed counts as nothing held, so the check also works for an
        // answer that was refused.
        const qint64 held = content && content->isOpen() ? content->bytesAvailable() : 0;
        QVERIFY2(held <= shortened.memoryBytes, qPrintable(QString::number(held)));
        // The bound itself is allowed: a body of exactly that size arrives whole and without an
        // error.
        if (!refused) {
            QVERIFY2(!reply->hadError(), qPrintable(reply->errorString()));
            QCOMPARE(held, qint64(size));
            return;
        }
        QVERIFY(reply->hadError());
        QVERIFY2(reply->hitLimit(), qPrintable(reply->errorString()));
        // An endless answer fills the read buffer the bound sets, and what
        // ends it may be the stall watch or the deadline; one of a length
        // is refused for its size.
        if (mode < 0) {
            QVERIFY2(reply->hitSizeLimit(), qPrintable(reply->errorString()));
            QCOMPARE(reply->errorString(),
                     QStringLiteral("The answer from 127.0.0.1 is larger than the limit of 1048576 "
                                    "bytes"));
        }
    }

    // A redirect's body is dropped as it comes, but counted all the same:
    // one without a length would otherwise be read for as long as the
    // server sends, whatever the file's limit.
    void aRedirectBodyWithoutALengthEndsAtTheFileLimit()
    {
        const qint64 limit = 1024 * 1024;
        // The stall time is a generous five seconds here, so that the size limit and not a slow
        // moment ends the reply.
        const ShortDownloadLimits limits(limit, 5000, 64);
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() != "/hop")
                return TestHttpServer::text(200, "the file", "application/pdf");
            TestHttpServer::Response response = TestHttpServer::redirect(302, "/file.pdf");
            // Four times the limit, and with no length announced, the size cannot be refused from
            // the headers. It shows only when the bytes are counted as they arrive.
            response.body = QByteArray(4 * 1024 * 1024, 'r');
            response.announceLength = false;
            return response;
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("body"));
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url(QStringLiteral("/hop")))));
        QVERIFY(reply->writeBodyTo(path, limit));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        QVERIFY(reply->hadError());
        QVERIFY2(reply->hitSizeLimit(), qPrintable(reply->errorString()));
        QCOMPARE(reply->errorString(),
                 QStringLiteral("The answer from 127.0.0.1 is larger than the limit of 1048576 "
                                "bytes"));
        // The reply ended while the redirect's body was still coming, so the redirect was never
        // followed and /file.pdf never requested.
        QCOMPARE(reply->redirectCount(), 0);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(QFileInfo(path).size(), qint64(0));
    }

    void aRedirectBodyNeverPrecedesAnAnswerHeldInMemory_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with a length") << true;
        QTest::newRow("without a length") << false;
    }

    // An answer read into memory is the last hop's body alone: what the
    // redirect carried before it is gone once the redirect is followed.
    void aRedirectBodyNeverPrecedesAnAnswerHeldInMemory()
    {
        QFETCH(bool, announced);
        TestHttpServer server;
        server.setHandler([announced](const TestHttpServer::Request &request) {
            if (request.path() != "/hop")
                return TestHttpServer::text(200, "the answer", "application/json");
            // Both rows matter because a body with a length and one that ends with the connection
            // reach the client in different ways; neither may leave anything behind.
            TestHttpServer::Response response = TestHttpServer::redirect(302, "/page");
            response.body = "<html>Moved to /page</html>";
            response.announceLength = announced;
            return response;
        });
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url(QStringLiteral("/hop")))));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        QVERIFY2(!reply->hadError(), qPrintable(reply->errorString()));
        QCOMPARE(reply->redirectCount(), 1);
        QCOMPARE(reply->httpStatus(), 200);
        // Had the first body been kept, this would read "<html>Moved to /page</html>the answer",
        // which is no longer what the second address sent.
        QCOMPARE(reply->content()->readAll(), QByteArray("the answer"));
    }

    void requestIdsCountUp()
    {
        // A wrapper without a network reply gets an id as well. Nothing may create another
        // NetworkReply between these two lines, or the ids would be more than one apart.
        const NetworkReply::Pointer first = NetworkReply::create(nullptr);
        const NetworkReply::Pointer second = NetworkReply::create(nullptr);
        QCOMPARE(second->requestId(), first->requestId() + 1);
        QVERIFY(first->requestId() >= 1);
    }

    void selfSignedCertificateFailsAndIsReported()
    {
        // The argument makes the server speak TLS with a certificate no authority has signed, so
        // the handshake fails before any HTTP is exchanged.
        TestHttpServer server(true);
        LogCapture log;
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);

        QCOMPARE(reply->internalReply()->error(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(reply->hadSslErrors());
        QCOMPARE(server.requestCount(), 0); // nothing was sent over the untrusted connection
        // The first line is the general error, and each line after it is one certificate error
        // with the name from the certificate. That is why the loop starts at 1.
        const QStringList lines = reply->errorString().split(QLatin1Char('\n'));
        QVERIFY(lines.count() >= 2);
        for (int i = 1; i < lines.count(); ++i)
            QVERIFY2(lines.at(i).endsWith(QStringLiteral(" (Cert: Corvanta Test Server)")),
                     qPrintable(lines.at(i)));
        const QString logged = log.text();
        QVERIFY(logged.contains(QStringLiteral("SSL error requesting ") + server.url().toString()));
        // The log has one entry for each of those lines: three lines of error text mean two
        // entries. The search heeds case, so the heading "SSL error requesting" is not counted.
        QCOMPARE(logged.count(QStringLiteral("SSL Error ")), lines.count() - 1);
    }

    void logsHideCredentials()
    {
        TestHttpServer server;
        // One token has a space after its colon and the other has none, so the hiding must not
        // depend on how the JSON is spaced.
        const QByteArray tokenReply = R"({"access_token": "SECRET-A", "token_type": "bearer",)"
                                      R"( "refresh_token":"SECRET-R", "expires_in": 3600})";
        server.setHandler([&tokenReply](const TestHttpServer::Request &) {
            TestHttpServer::Response response
                    = TestHttpServer::text(400, tokenReply, "application/json");
            response.header("Set-Cookie", "session=SECRET-C; Path=/");
            response.header("X-Api-Key", "SECRET-K");
            response.header("X-Request-Id", "visible-42");
            return response;
        });
        LogCapture log;
        // The verbose level has to be on before the request and stay on through both log calls,
        // since writeToVerboseLog() is part of what is checked.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        NetworkAccess access;
        QUrl url = server.url(QStringLiteral("/oauth/token"));
        url.setQuery(QStringLiteral("grant=refresh&oauth_token=SECRET-Q"));
        NetworkReply::Pointer reply = NetworkReply::create(access.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        // Reading empties the device, so the body is read once and the same bytes are passed to
        // both log calls.
        const QByteArray body = reply->content()->readAll();
        reply->logResponse(body);
        reply->writeToVerboseLog(QStringLiteral("OpenAPI response"), true, body);
        applicationDebugLog()->setLogLevel(DebugLog::Standard);

        const QString logged = log.text();
        // All five secrets, in the body, the headers and the address, contain this word, so one
        // search finds whichever of them gets through.
        QVERIFY2(!logged.contains(QStringLiteral("SECRET")), qPrintable(logged));
        // An empty log would pass the check above. These pieces show that the harmless parts stay
        // readable and that each secret was replaced in its place; the spacing has to match
        // exactly.
        for (const char *kept :
             {"400 GET", "grant=refresh", "\"token_type\": \"bearer\"", "\"expires_in\": 3600",
              "X-Request-Id: visible-42", "\"access_token\": \"<hidden>\"", "Set-Cookie: <hidden>",
              "oauth_token=<hidden>", "X-Api-Key :  <hidden>", "OpenAPI response Body:"})
            QVERIFY2(logged.contains(QLatin1String(kept)), kept);
    }

    // A refused request whose address runs to many kilobytes: the log
    // says which request failed in short lines, never the whole address.
    void longAddressIsLoggedShort()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(400, "too long", "text/plain");
        });
        LogCapture log;
        NetworkAccess access;
        QUrl url = server.url(QStringLiteral("/styles/"));
        // The query alone is 20000 letters. The log must still show where the address starts, and
        // no line may reach 2400 characters, so the address cannot stand whole in one line.
        url.setQuery(QStringLiteral("filter=") + QString(20000, QLatin1Char('s')));
        NetworkReply::Pointer reply = NetworkReply::create(access.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QCOMPARE(waitForFinished(reply, finished), 1);
        reply->logResponse(reply->content()->readAll());

        const QString logged = log.text();
        QVERIFY2(logged.contains(QLatin1String("400 GET")), qPrintable(logged.left(400)));
        QVERIFY(logged.contains(QLatin1String("/styles/?filter=sss")));
        for (const QString &line : logged.split(QLatin1Char('\n')))
            QVERIFY2(line.size() < 2400, qPrintable(line.left(200)));
    }

    void parseContentDisposition_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("quoted") << "attachment; filename=\"paper.pdf\""
                                << "paper.pdf"
                                << "pdf";
        // The second item is empty for endings of two letters, here "gz" and below "sh", while the
        // three-letter ones are returned. The name itself keeps its ending.
        QTest::newRow("two-letter suffix") << "attachment; filename=archive.tar.gz"
                                           << "archive.tar.gz"
                                           << "";
        // Without quotes everything after the equals sign becomes the name, parameters included.
        // What follows the last dot is then "pdf; size=3", which is not given as an extension.
        QTest::newRow("unquoted keeps parameters") << "filename=a.pdf; size=3"
                                                   << "a.pdf; size=3"
                                                   << "";
        QTest::newRow("single quotes") << "filename='notes.txt'"
                                       << "notes.txt"
                                       << "txt";
        QTest::newRow("none") << "inline"
                              << ""
                              << "";
        // The name comes from the server, so only its last part is kept: "../../.bashrc.sh"
        // becomes ".bashrc.sh" and cannot lead out of the folder it is saved in.
        QTest::newRow("folders dropped") << "filename=\"../../.bashrc.sh\""
                                         << ".bashrc.sh"
                                         << "";
        QTest::newRow("absolute path") << "filename=\"/etc/cron.d/job.txt\""
                                       << "job.txt"
                                       << "txt";
        // After C++ unescaping the value holds two backslashes at each place. They separate
        // folders just as slashes do, whatever the platform.
        QTest::newRow("backslashes") << "filename=\"..\\\\..\\\\evil.exe\""
                                     << "evil.exe"
                                     << "exe";
        // Nothing is left here that could name a file, so the name is empty and a caller has to
        // choose one of its own.
        QTest::newRow("parent only") << "filename=\"..\""
                                     << ""
                                     << "";
    }

    void parseContentDisposition()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        // The list has two items even when no name was found, so a caller can read both without
        // checking its length.
        QCOMPARE(NetworkReply::parseContentDisposition(value), QStringList({name, extension}));
    }
};

// A class with Q_OBJECT inside a .cpp file needs its moc file included after it; without that the
// meta-object is missing when linking.
CORVANTA_TEST_CLASS(NetworkReplyTest)
#include "tst_NetworkReply.moc"
