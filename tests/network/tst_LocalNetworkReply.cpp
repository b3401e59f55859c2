#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include "network/FakeResourceFetcher.h"
#include "network/NetworkAccess.h"
#include "network/NetworkReply.h"
#include "network/NetworkReplyBase.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A fetcher that holds every read until the test opens its gate.
class GatedFetcher : public ResourceFetcher
{
public:
    Result read(const QUrl &) override
    {
        started.open();
        gate.wait();
        Result result;
        result.status = 200;
        result.data = "late";
        return result;
    }

    ThreadGate started;
    ThreadGate gate;
};

} // namespace

class LocalNetworkReplyTest : public QObject
{
    Q_OBJECT

private slots:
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
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QVERIFY(finished.wait(10000));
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
        QVERIFY(fetcher.started.wait());
        reply->cancel();
        QVERIFY(finished.wait(10000));
        fetcher.gate.open();
        QThreadPool::globalInstance()->waitForDone(10000);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rawFinished.count(), 1);
        QCOMPARE(raw->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(raw->bytesAvailable(), qint64(0)); // the late result is dropped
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
        QCOMPARE(requested.count(), 2);
    }

    void baseReplyReadsInOrder()
    {
        NetworkReplyBase reply(QNetworkAccessManager::GetOperation,
                               QNetworkRequest(QUrl(QStringLiteral("https://host/x"))));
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
        reply.addHeader("location", "/next");
        QCOMPARE(reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(),
                 QUrl(QStringLiteral("/next")));

        QSignalSpy finished(&reply, &QNetworkReply::finished);
        reply.finish();
        reply.abort();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply.error(), QNetworkReply::NoError);
    }
};

CORVANTA_TEST_CLASS(LocalNetworkReplyTest)
#include "tst_LocalNetworkReply.moc"
