#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include "network/FakeResourceFetcher.h"
#include "network/NetworkAccess.h"
#include "network/NetworkReply.h"
#include "network/NetworkReplyBase.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// A fetcher that holds every read until the test opens its gate.
class GatedFetcher : public ResourceFetcher
{
public:
    // Runs on a pool thread and blocks there until the gate opens. ended is opened as the last
    // step before returning, so a test that finds it open knows the read no longer waits on
    // anything.
    Result read(const QUrl &) override
    {
        started.open();
        gate.wait();
        Result result;
        result.status = 200;
        result.data = "late";
        ended.open();
        return result;
    }

    // The read opens started and ended; the test opens gate.
    ThreadGate started;
    ThreadGate gate;
    ThreadGate ended;
};

} // namespace

class LocalNetworkReplyTest : public QObject
{
    Q_OBJECT

private slots:
    // 399 shows that a status just below 400 is still no error, and 500 and 599 are the two ends
    // of their range. 403 and 405 share one error, so the error alone does not tell them apart.
    void statusMapsToReplyError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::newRow("200") << 200 << int(QNetworkReply::NoError);
        QTest::newRow("399") << 399 << int(QNetworkReply::NoError);
        QTest::newRow("401") << 401 << int(QNetworkReply::AuthenticationRequiredError);
        QTest::newRow("402") << 402 << int(QNetworkReply::UnknownContentError);
        QTest::newRow("403") << 403 << int(QNetworkReply::ContentOperationNotPermittedError);
        QTest::newRow("404") << 404 << int(QNetworkReply::ContentNotFoundError);
        QTest::newRow("405") << 405 << int(QNetworkReply::ContentOperationNotPermittedError);
        QTest::newRow("407") << 407 << int(QNetworkReply::ProxyAuthenticationRequiredError);
        QTest::newRow("418") << 418 << int(QNetworkReply::ProtocolInvalidOperationError);
        QTest::newRow("500") << 500 << int(QNetworkReply::ProtocolUnknownError);
        QTest::newRow("599") << 599 << int(QNetworkReply::ProtocolUnknownError);
    }

    void statusMapsToReplyError()
    {
        QFETCH(int, status);
        QFETCH(int, error);
        QCOMPARE(int(networkErrorFromHttpStatus(status)), error);
    }

    void fetcherStatusBecomesReplyError()
    {
        FakeResourceFetcher fetcher;
        NetworkAccess access;
        access.mount(QStringLiteral("app"), &fetcher);
        NetworkReply::Pointer reply = NetworkReply::create(
                access.get(QNetworkRequest(QUrl(QStringLiteral("chrome://app/missing.txt")))));
        // The spy is attached after get(), so this relies on the reply finishing from the event
        // loop and not within the call.
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QCOMPARE(reply->httpStatus(), 404);
        QCOMPARE(reply->internalReply()->error(), QNetworkReply::ContentNotFoundError);
    }

    void abortBeforeFetchFinishesOnce()
    {
        GatedFetcher fetcher;
        NetworkAccess access;
        access.mount(QStringLiteral("app"), &fetcher);
        QNetworkReply *raw
                = access.get(QNetworkRequest(QUrl(QStringLiteral("chrome://app/slow.txt"))));
        QSignalSpy rawFinished(raw, &QNetworkReply::finished);
        NetworkReply::Pointer reply = NetworkReply::create(raw);
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        // Makes sure the cancel meets a read in progress, not one still queued.
        QVERIFY(fetcher.started.wait());
        reply->cancel();
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        // Opened only now, so the reply has finished while its read was still blocked. Waiting for
        // the pool and then running the event loop for 50 ms gives a late result the chance to
        // arrive before the counts are taken.
        fetcher.gate.open();
        QThreadPool::globalInstance()->waitForDone(10000);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rawFinished.count(), 1);
        QCOMPARE(raw->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(raw->bytesAvailable(), qint64(0)); // the late result is dropped
    }

    // Whoever takes a fetcher away may free it next: a read still going on
    // a pool thread must have ended first.
    void fetcherIsReleasedOnlyAfterItsReadEnds_data()
    {
        QTest::addColumn<bool>("deleteReply");
        QTest::newRow("unmounted") << false;
        QTest::newRow("reply deleted") << true;
    }

    void fetcherIsReleasedOnlyAfterItsReadEnds()
    {
        QFETCH(bool, deleteReply);
        GatedFetcher fetcher;
        NetworkAccess access;
        access.mount(QStringLiteral("app"), &fetcher);
        QPointer<QNetworkReply> raw
                = access.get(QNetworkRequest(QUrl(QStringLiteral("chrome://app/slow.txt"))));
        QVERIFY(fetcher.started.wait());
        // Deleting the reply or unmounting blocks this thread until the read ends, so another
        // thread has to open the gate. The 200 ms leave a call that did not wait time to return
        // while ended is still closed.
        std::thread opener([&fetcher] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            fetcher.gate.open();
        });
        if (deleteReply)
            delete raw;
        else
            access.unmount(QStringLiteral("app"));
        // Taken before the join, since afterwards the read could have ended by itself. The check
        // comes after it because a failing QVERIFY returns, and destroying an unjoined std::thread
        // terminates the process.
        const bool readEnded = fetcher.ended.isOpen();
        opener.join();
        QVERIFY(readEnded);
        // Unmounting leaves the reply alive but cancelled and without data.
        if (!deleteReply) {
            QVERIFY(raw);
            QCOMPARE(raw->error(), QNetworkReply::OperationCanceledError);
            QCOMPARE(raw->bytesAvailable(), qint64(0));
        }
    }

    void fakeFetcherIgnoresQueryAndTrailingSlash()
    {
        FakeResourceFetcher fetcher;
        fetcher.addResponse(QUrl(QStringLiteral("chrome://app/styles/list")), 200, "styles",
                            "text/plain");
        QSignalSpy requested(&fetcher, &FakeResourceFetcher::resourceRequested);
        const ResourceFetcher::Result hit
                = fetcher.read(QUrl(QStringLiteral("chrome://app/styles/list//?page=2&x=1")));
        QCOMPARE(hit.status, 200);
        QCOMPARE(hit.data, QByteArray("styles"));
        QCOMPARE(hit.contentType, QByteArray("text/plain"));
        const ResourceFetcher::Result miss
                = fetcher.read(QUrl(QStringLiteral("chrome://app/other")));
        QCOMPARE(miss.status, 404);
        QVERIFY(miss.data.isEmpty());
        // The miss is announced as well as the hit.
        QCOMPARE(requested.count(), 2);
    }

    void baseReplyReadsInOrder()
    {
        NetworkReplyBase reply(QNetworkAccessManager::GetOperation,
                               QNetworkRequest(QUrl(QStringLiteral("https://host/x"))));
        // The URL names no port, so 443 follows from https.
        QCOMPARE(reply.port(), 443);
        QSignalSpy readyRead(&reply, &QIODevice::readyRead);
        reply.addData(QByteArray());
        QCOMPARE(readyRead.count(), 0);
        reply.addData("abcdef");
        char half[3];
        QCOMPARE(reply.read(half, 3), qint64(3));
        QCOMPARE(QByteArray(half, 3), QByteArray("abc"));
        QCOMPARE(reply.readAll(), QByteArray("def"));
        QCOMPARE(reply.bytesAvailable(), qint64(0));
        // The lower-case name is recognised, and the relative target is kept as sent, not resolved
        // against the host.
        reply.addHeader("location", "/next");
        QCOMPARE(reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(),
                 QUrl(QStringLiteral("/next")));

        QSignalSpy finished(&reply, &QNetworkReply::finished);
        reply.finish();
        // An abort after the finish changes nothing: no second signal, and the error stays
        // NoError.
        reply.abort();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply.error(), QNetworkReply::NoError);
    }
};

CORVANTA_TEST_CLASS(LocalNetworkReplyTest)
#include "tst_LocalNetworkReply.moc"
