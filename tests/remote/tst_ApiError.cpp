#include "common/TestRegistry.h"

#include "remote/ApiError.h"

#include <QtTest>

using HeaderPairs = QList<QPair<QByteArray, QByteArray>>;

namespace {

NetworkError networkErrorWithHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // NetworkError takes headers only from a reply: carry them on a stand-in
    // made the way the reply constructor reads one.
    class HeaderReply : public QNetworkReply
    {
    public:
        explicit HeaderReply(const QList<QPair<QByteArray, QByteArray>> &pairs)
        {
            for (const auto &pair : pairs)
                setRawHeader(pair.first, pair.second);
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 500);
            setError(QNetworkReply::InternalServerError, QStringLiteral("Internal"));
        }
        void abort() override { }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
    };
    HeaderReply reply(headers);
    return NetworkError(&reply);
}

} // namespace

class ApiErrorTest : public QObject
{
    Q_OBJECT

private slots:
    void toStringAndStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("replyError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("httpStatus"); // -1: unset

        QTest::newRow("empty") << 0 << int(QNetworkReply::NoError) << QString() << QString() << -1;
        QTest::newRow("message wins over the network error")
                << 404 << int(QNetworkReply::ContentNotFoundError) << QStringLiteral("Gone away")
                << QStringLiteral("Gone away") << 404;
        QTest::newRow("404 without message")
                << 404 << int(QNetworkReply::ContentNotFoundError) << QString()
                << QStringLiteral("ContentNotFoundError (status 404)") << 404;
        QTest::newRow("connection error has no status")
                << 0 << int(QNetworkReply::ConnectionRefusedError) << QString()
                << QStringLiteral("ConnectionRefusedError") << -1;
        QTest::newRow("status 200 is set but no error")
                << 200 << int(QNetworkReply::NoError) << QString() << QString() << 200;
    }

    void toStringAndStatus()
    {
        QFETCH(int, status);
        QFETCH(int, replyError);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(int, httpStatus);

        const ApiError error(NetworkError(status, QNetworkReply::NetworkError(replyError)),
                             ApiError::CommandFailed, message);
        QCOMPARE(error.toString(), text);
        QCOMPARE(error.httpStatus().hasValue(), httpStatus >= 0);
        if (httpStatus >= 0)
            QCOMPARE(error.httpStatus().value(), httpStatus);
    }

    void defaults()
    {
        const ApiError error;
        QCOMPARE(error.errorType(), ApiError::UnknownError);
        QCOMPARE(int(error.errorType()), -1);
        QCOMPARE(error.requestId(), 0);
        QVERIFY(error.errorMessage().isEmpty());
        QVERIFY(error.friendlyMessage().isEmpty());
        QVERIFY(error.traceId().isEmpty());

        const ApiError typed(ApiError::CLIENTPARSEFAILED, QStringLiteral("bad"));
        QCOMPARE(int(typed.errorType()), 7);
        QCOMPARE(ApiError::errorTypeName(ApiError::ReferencedResourceNotFound),
                 QStringLiteral("ReferencedResourceNotFound"));
        QCOMPARE(int(ApiError::ReferencedResourceNotFound), 11);
    }

    void traceIdFromHeaders_data()
    {
        QTest::addColumn<HeaderPairs>("headers");
        QTest::addColumn<QString>("traceId");

        using Headers = HeaderPairs;
        QTest::newRow("lower case") << Headers {{"x-corvanta-traceid", "abc"}} << "abc";
        QTest::newRow("other case") << Headers {{"X-Corvanta-TraceId", "abc"}} << "abc";
        QTest::newRow("hyphenated name is not taken")
                << Headers {{"X-Corvanta-Trace-Id", "abc"}} << "kept";
        QTest::newRow("none keeps the old one")
                << Headers {{"Content-Type", "text/plain"}} << "kept";
        QTest::newRow("UTF-8 value")
                << Headers {{"x-corvanta-traceid", "tr\xc3\xa4"}} << QStringLiteral("tr\u00e4");
    }

    void traceIdFromHeaders()
    {
        QFETCH(HeaderPairs, headers);
        QFETCH(QString, traceId);

        const NetworkError networkError = networkErrorWithHeaders(headers);
        // The constructors never read the trace id.
        ApiError error(networkError, ApiError::CommandFailed, QString());
        QVERIFY(error.traceId().isEmpty());

        error.setTraceId(QStringLiteral("kept"));
        error.setNetworkError(networkError);
        QCOMPARE(error.traceId(), traceId);
        QCOMPARE(error.networkError().httpStatus(), 500);
        QCOMPARE(error.toString(), QStringLiteral("Internal (status 500)"));
    }

    void variantConvertsToText()
    {
        const ApiError error(ApiError::AuthFailed, QStringLiteral("Signed out"));
        const QVariant variant = QVariant::fromValue(error);
        QVERIFY(variant.canConvert<QString>());
        QCOMPARE(variant.toString(), QStringLiteral("Signed out"));
        QCOMPARE(variant.value<ApiError>().errorType(), ApiError::AuthFailed);
    }
};

CORVANTA_TEST_CLASS(ApiErrorTest)

#include "tst_ApiError.moc"
