/*
 * Checks the values that describe a network call and the way a failed reply is turned into an
 * error with classes, text and advice. The call tests work on plain values, while the error tests
 * start from a reply filled in by hand, from a status and code pair, or from a real failed TLS
 * connection to a local server. HttpStatus derives class bits from the status alone; the rows with
 * status 0 show the connection and proxy kinds coming from the error code and text.
 */
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/CallDetails.h"
#include "network/HttpStatus.h"
#include "network/NetworkAccess.h"
#include "network/NetworkError.h"
#include "network/NetworkReplyBase.h"

#include <QSignalSpy>
#include <QtTest>

class CallDetailsTest : public QObject
{
    Q_OBJECT

private slots:
    void createdEmpty()
    {
        const CallDetails::Pointer call = CallDetails::create();
        // isNull() is stricter than isEmpty(): a member set to an empty string would fail here.
        QVERIFY(call->method.isNull());
        QVERIFY(call->path.isNull());
        QVERIFY(call->attributes.expectedStatuses.isEmpty());
        QVERIFY(!call->attributes.userData.isValid());
        QVERIFY(!call->originatingObject);
        QVERIFY(!call->reply);
        // The one pointer held here accounts for the whole count. A higher number would mean a
        // reference that nobody releases, and the call would leak.
        QCOMPARE(call->ref.loadRelaxed(), 1);
    }

    void headersWrittenRawLast()
    {
        CallDetails::HttpHeaders headers;
        headers.insert(QStringLiteral("Accept"), QStringLiteral("text/plain"));
        headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
        // A second insert under the same name replaces the first value, so one entry is left and
        // "text/plain" does not reach the request.
        QCOMPARE(headers.rawHeaders.size(), 1);
        headers.insert(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml"));
        // Names the same header as the line above, once as a known header and once raw. Both are
        // kept, and the order in which writeHeadersTo() writes them decides: raw headers go last,
        // so "application/vnd.doc+json" wins.
        headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/vnd.doc+json"));

        QNetworkRequest request;
        request.setRawHeader("Accept", "*/*");
        headers.writeHeadersTo(request);
        QCOMPARE(request.rawHeader("Accept"), QByteArray("application/json"));
        QCOMPARE(request.rawHeader("Content-Type"), QByteArray("application/vnd.doc+json"));
        QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toString(),
                 QStringLiteral("application/vnd.doc+json"));
    }

    void attributesFromStatus()
    {
        // The single status becomes a list of one, and the second argument is kept as user data.
        const CallDetails::Attributes attributes(204, QVariant(7));
        QCOMPARE(attributes.expectedStatuses, QVector<unsigned int>({204}));
        QCOMPARE(attributes.userData, QVariant(7));
        QVERIFY(attributes.parameters.isEmpty());
        QVERIFY(attributes.headers.knownHeaders.isEmpty());
        QVERIFY(attributes.headers.rawHeaders.isEmpty());

        // Carried whole through a request attribute.
        const QVariant stored = QVariant::fromValue(attributes);
        // value(0) gives 0 for an empty list, so a list lost on the way through the variant fails
        // the comparison instead of an index check.
        QCOMPARE(stored.value<CallDetails::Attributes>().expectedStatuses.value(0), 204u);
    }
};

class NetworkErrorTest : public QObject
{
    Q_OBJECT

private slots:
    // The flags column has one place for each class and a dot where it is not set, so the two
    // letters c differ by place: "c.....e" is a connection error, while "..c.a.e" is a client and
    // auth error.
    void classesAndAdvice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // connection, proxy, client, server, auth, temporary, error
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("advice");
        const QString connect = QStringLiteral(
                "Unable to connect to Corvanta. Please check your network connection.");
        const QString proxy
                = QStringLiteral("Unable to reach Corvanta's services through your proxy "
                                 "server. Please check your connection settings.");
        const QString server
                = QStringLiteral("The server had a problem handling this request. Please "
                                 "try again later.");
        const QString none = QStringLiteral("No error occurred");
        QTest::newRow("host not found")
                << 0 << int(QNetworkReply::HostNotFoundError) << "Host x not found"
                << "c.....e" << connect;
        // This row and the next differ in one letter. The search for "Proxy" in the text is
        // case-sensitive, so "proxy refused" stays a plain connection error with the general
        // connection advice.
        QTest::newRow("text Proxy")
                << 0 << int(QNetworkReply::UnknownNetworkError) << "Proxy refused"
                << "cp....e" << proxy;
        QTest::newRow("text proxy")
                << 0 << int(QNetworkReply::UnknownNetworkError) << "proxy refused"
                << "c.....e" << connect;
        // The text does not mention a proxy here, so the error code alone has to be enough.
        QTest::newRow("proxy code")
                << 0 << int(QNetworkReply::ProxyAuthenticationRequiredError) << "denied"
                << "cp....e" << proxy;
        // Still classed as a connection error, but with advice of its own in place of the general
        // connection text.
        QTest::newRow("ssl") << 0 << int(QNetworkReply::SslHandshakeFailedError) << "handshake"
                             << "c.....e"
                             << "Unable to establish a secure connection to Corvanta's services.";
        // An auth error is a client error as well, so both places are filled; the advice is the
        // one for client errors.
        QTest::newRow("401") << 401 << int(QNetworkReply::AuthenticationRequiredError)
                             << "Unauthorized"
                             << "..c.a.e"
                             << "There was a problem with this request";
        QTest::newRow("503") << 503 << int(QNetworkReply::ServiceUnavailableError) << "Unavailable"
                             << "...s.te"
                             << "The server had a temporary problem handling this "
                                "request. Please try again later.";
        QTest::newRow("500") << 500 << int(QNetworkReply::InternalServerError) << "Broken"
                             << "...s..e" << server;
        // Temporary like 503, yet its advice is the general server text that 500 gets.
        QTest::newRow("504") << 504 << int(QNetworkReply::UnknownServerError) << "Gateway"
                             << "...s.te" << server;
        QTest::newRow("200") << 200 << int(QNetworkReply::NoError) << "Fine"
                             << "......." << none;
        // A redirect is no error: even the last place stays empty.
        QTest::newRow("302") << 302 << int(QNetworkReply::NoError) << "Found"
                             << "......." << none;
        // 600 belongs to no status class. No flag is set, not even the last one, although the
        // reply carries an error code; with status 0 such a code does count.
        QTest::newRow("600 with an error") << 600 << int(QNetworkReply::UnknownServerError) << "Odd"
                                           << "......." << none;
    }

    void classesAndAdvice()
    {
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(QString, flags);
        QFETCH(QString, advice);
        // Stands in for a finished reply with no request sent. Status and error are set before the
        // NetworkError is built, since its answers are to come from them.
        NetworkReplyBase reply(QNetworkAccessManager::GetOperation, QNetworkRequest());
        reply.setStatus(status);
        reply.setError(QNetworkReply::NetworkError(error), text);
        const NetworkError networkError(&reply);
        QCOMPARE(networkError.httpStatus(), status);
        QCOMPARE(networkError.errorString(), text);
        // The temporary class is taken from HttpStatus directly, while the other six places come
        // from the NetworkError.
        const int classes = HttpStatus::errorClasses(status);
        // The empty string in front makes each plus append a character. Without it the first two
        // characters would be added up as integers.
        const QString actual = QString() + (networkError.isConnectionError() ? 'c' : '.')
                + (networkError.isProxyError() ? 'p' : '.')
                + (networkError.isApiClientError() ? 'c' : '.')
                + (networkError.isApiServerError() ? 's' : '.')
                + (networkError.isAuthError() ? 'a' : '.')
                + ((classes & HttpStatus::TemporaryErrorClass) ? 't' : '.')
                + (networkError.isError() ? 'e' : '.');
        QCOMPARE(actual, flags);
        QCOMPARE(networkError.adviceMessage(), advice);
    }

    void errorClasses()
    {
        QCOMPARE(int(HttpStatus::errorClasses(204)), int(HttpStatus::SuccessClass));
        QCOMPARE(int(HttpStatus::errorClasses(304)), int(HttpStatus::RedirectClass));
        // The result is a set of bits, and 401 carries two of them: client error and auth error.
        QCOMPARE(int(HttpStatus::errorClasses(401)),
                 int(HttpStatus::ClientErrorClass | HttpStatus::AuthErrorClass));
        // 199 and 600 lie one step below the 2xx and one step above the 5xx statuses, so they mark
        // the edges where no bit is set.
        QCOMPARE(int(HttpStatus::errorClasses(199)), 0);
        QCOMPARE(int(HttpStatus::errorClasses(600)), 0);
    }

    void fromStatusAndCode()
    {
        // With no reply there is no message to take over, so the name of the error code serves as
        // the text and the headers are empty. The class still follows from the status 404.
        const NetworkError error(404, QNetworkReply::ContentNotFoundError);
        QCOMPARE(error.errorString(), QStringLiteral("ContentNotFoundError"));
        QVERIFY(error.headers().isEmpty());
        QVERIFY(error.isApiClientError());
    }

    void fromFailedTlsReply()
    {
        // With true the server speaks TLS, using a certificate the client does not trust. The
        // handshake fails, and the reply finishes with an error.
        TestHttpServer server(true);
        NetworkAccess access;
        NetworkReply::Pointer reply
                = NetworkReply::create(access.get(QNetworkRequest(server.url())));
        // Connected before the event loop runs again, so the signal cannot slip by between the
        // request and the wait.
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        const NetworkError error(reply);
        QVERIFY(error.isSslError());
        QVERIFY(error.isConnectionError());
        // The name on the server's certificate is part of the error text, so the text shows which
        // certificate was presented.
        QVERIFY(error.errorString().contains(QStringLiteral("(Cert: Corvanta Test Server)")));
        QCOMPARE(error.adviceMessage(),
                 QStringLiteral("Unable to establish a secure connection to Corvanta's services."));
    }

    // Query values become three dots while their names stay, and scheme, host and fragment are
    // dropped. In the first row "view=all&limit=20#top" turns into "view=...&limit=...".
    void abbreviatedPathAndQuery_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("values hidden") << "https://api.example/documents?view=all&limit=20#top"
                                       << "/documents?view=...&limit=...";
        // An item with no equals sign has no value to hide and is kept as it is.
        QTest::newRow("item without value") << "https://api.example/a?flag&b=1"
                                            << "/a?flag&b=...";
        // The path is shown decoded, so "%20" becomes a space, and no question mark is added when
        // there is no query.
        QTest::newRow("no query") << "https://api.example/folders/x%20y"
                                  << "/folders/x y";
    }

    void abbreviatedPathAndQuery()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(NetworkError::abbreviatedPathAndQuery(QUrl(url)), expected);
    }
};

CORVANTA_TEST_CLASS(CallDetailsTest)
CORVANTA_TEST_CLASS(NetworkErrorTest)
#include "tst_CallDetailsAndErrors.moc"
