#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "network/NetworkAccess.h"
#include "remote/ApiRequest.h"

#include <QSignalSpy>
#include <QtTest>

class ApiRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void callsLeaveInOrderOnTheNextPass()
    {
        ApiTestEnvironment api;
        RecordingApiRequest request;
        QStringList requested;
        const QObject scope; // cuts the connection when the test ends
        connect(NetworkAccess::sharedNetworkAccess(), &NetworkAccess::urlRequested, &scope,
                [&](const QUrl &url) { requested.append(url.path()); });
        QSignalSpy callSignals(&request, &ApiRequest::callSignal);

        request.send(QStringLiteral("get"), QStringLiteral("first"));
        request.send(QStringLiteral("get"), QStringLiteral("second"));
        // Handed out at once, but sent only in a later pass of the event loop.
        QCOMPARE(callSignals.count(), 2);
        QVERIFY(requested.isEmpty());
        QVERIFY(!request.isRunning());
        QCOMPARE(request.originalCallDetails()->path, QStringLiteral("/documents/first/"));

        QVERIFY(request.waitForOutcomes(2));
        QCOMPARE(requested,
                 QStringList({QStringLiteral("/documents/first/"),
                              QStringLiteral("/documents/second/")}));
        QCOMPARE(request.originalCallDetails()->path, QStringLiteral("/documents/first/"));
    }

    void emptyParametersDropped_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("kept");
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << true;
        QTest::newRow("number") << QVariant(0) << true;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("invalid") << QVariant() << false;
        QTest::newRow("list") << QVariant(QVariantList {1, 2}) << false;
        QTest::newRow("map") << QVariant(QVariantMap {{QStringLiteral("a"), 1}}) << false;
    }

    void emptyParametersDropped()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, kept);
        const QHash<QString, QVariant> filtered = ApiRequest::filterOutEmptyParameters(
                {{QStringLiteral("name"), value}, {QString(), QString()}});
        QCOMPARE(filtered.contains(QStringLiteral("name")), kept);
        // The raw body stays even when it is empty.
        QVERIFY(filtered.contains(QString()));
    }

    // What reaches the server for each verb and set of parameters.
    void bodiesAndQueries_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantHash>("parameters");
        QTest::addColumn<QByteArray>("callerContentType");
        QTest::addColumn<QByteArray>("sentMethod");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");

        const QByteArray raw("{\"title\":\"A\"}\x00\x01\xff", 16);
        const QByteArray form = "application/x-www-form-urlencoded";
        QTest::newRow("get puts named values into the query")
                << "get"
                << QVariantHash {{"q", "C++ & more"}, {"empty", ""}, {"list", QVariantList {1}}}
                << QByteArray() << QByteArray("GET")
                << QByteArray("/documents/abc/?q=C%2B%2B%20%26%20more") << QByteArray()
                << QByteArray();
        QTest::newRow("raw body byte for byte")
                << "post" << QVariantHash {{"", raw}} << QByteArray() << QByteArray("POST")
                << QByteArray("/documents/abc/") << raw << form;
        QTest::newRow("raw body keeps the caller's type")
                << "patch" << QVariantHash {{"", raw}}
                << QByteArray("application/vnd.corvanta-document.1+json") << QByteArray("PATCH")
                << QByteArray("/documents/abc/") << raw
                << QByteArray("application/vnd.corvanta-document.1+json");
        QTest::newRow("text body as UTF-8")
                << "put" << QVariantHash {{"", QStringLiteral("\u00e4+b")}} << QByteArray()
                << QByteArray("PUT") << QByteArray("/documents/abc/") << QByteArray("\xc3\xa4+b")
                << form;
        QTest::newRow("form keeps delimiters inside a value")
                << "post" << QVariantHash {{"note", "a+b & c=d"}} << QByteArray()
                << QByteArray("POST") << QByteArray("/documents/abc/")
                << QByteArray("note=a%2Bb%20%26%20c%3Dd") << form;
        QTest::newRow("delete sends no body")
                << "delete" << QVariantHash {{"", raw}, {"x", "1"}} << QByteArray()
                << QByteArray("DELETE") << QByteArray("/documents/abc/") << QByteArray()
                << QByteArray();
    }

    void bodiesAndQueries()
    {
        QFETCH(QString, method);
        QFETCH(QVariantHash, parameters);
        QFETCH(QByteArray, callerContentType);
        QFETCH(QByteArray, sentMethod);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);

        ApiTestEnvironment api;
        RecordingApiRequest request;
        CallDetails::Attributes attributes;
        attributes.parameters = parameters;
        if (!callerContentType.isEmpty())
            attributes.headers.insert(QStringLiteral("Content-Type"),
                                      QString::fromLatin1(callerContentType));
        request.send(method, QStringLiteral("abc"), attributes);
        QVERIFY(request.waitForOutcomes(1));

        QCOMPARE(api.server.requestCount(), 1);
        const TestHttpServer::Request sent = api.server.requests().first();
        QCOMPARE(sent.method, sentMethod);
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), contentType);
        QCOMPARE(sent.header("User-Agent"), NetworkAccess::userAgent().toLatin1());
    }

    // How a reply without transport error turns into a result or a failure.
    void repliesToResults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<unsigned int>>("expected");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("errorType");
        QTest::addColumn<QVariant>("result");

        const QList<unsigned int> none;
        const QByteArray json = "application/json";
        QTest::newRow("204 unless expected") << 204 << none << QByteArray() << QByteArray() << true
                                             << int(ApiError::UnknownError) << QVariant();
        QTest::newRow("204 expected") << 204 << QList<unsigned int> {204} << QByteArray()
                                      << QByteArray() << false << 0 << QVariant(QByteArray());
        QTest::newRow("200 unexpected when 201 is named")
                << 200 << QList<unsigned int> {201} << json << QByteArray("{}") << true
                << int(ApiError::UnknownError) << QVariant();
        QTest::newRow("JSON parsed") << 200 << none << json << QByteArray("{\"a\":1}") << false << 0
                                     << QVariant(QVariantMap {{QStringLiteral("a"), 1}});
        QTest::newRow("vendor JSON type parsed")
                << 201 << QList<unsigned int> {201}
                << QByteArray("application/vnd.corvanta-folder.1+json") << QByteArray("[\"x\"]")
                << false << 0 << QVariant(QVariantList {QStringLiteral("x")});
        QTest::newRow("charset parameter gives raw bytes")
                << 200 << none << QByteArray("application/json; charset=utf-8")
                << QByteArray("{\"a\":1}") << false << 0 << QVariant(QByteArray("{\"a\":1}"));
        QTest::newRow("empty JSON body is a result")
                << 200 << none << json << QByteArray() << false << 0 << QVariant();
        QTest::newRow("malformed JSON") << 200 << none << json << QByteArray("{\"a\":") << true
                                        << int(ApiError::CLIENTPARSEFAILED) << QVariant();
        QTest::newRow("plain text")
                << 200 << none << QByteArray("text/plain") << QByteArray("hello") << false << 0
                << QVariant(QByteArray("hello"));
    }

    void repliesToResults()
    {
        QFETCH(int, status);
        QFETCH(QList<unsigned int>, expected);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        QFETCH(int, errorType);
        QFETCH(QVariant, result);

        ApiTestEnvironment api;
        TestHttpServer::Response answer;
        answer.status = status;
        answer.body = body;
        answer.header("Date", "Sun, 13 Dec 2026 10:00:00 GMT");
        if (!contentType.isEmpty())
            answer.header("Content-Type", contentType);
        api.server.script("/documents/abc/", {answer});

        RecordingApiRequest request;
        CallDetails::Attributes attributes;
        attributes.expectedStatuses = expected.toVector();
        attributes.userData = QStringLiteral("call-type");
        request.send(QStringLiteral("get"), QStringLiteral("abc"), attributes);
        QVERIFY(request.waitForOutcomes(1));
        QTest::qWait(50); // nothing more arrives
        QCOMPARE(request.outcomes.size(), 1);

        const RecordingApiRequest::Outcome outcome = request.outcomes.first();
        QCOMPARE(outcome.failed, failed);
        QCOMPARE(outcome.userData, QVariant(QStringLiteral("call-type")));
        QCOMPARE(outcome.url, api.server.url(QStringLiteral("/documents/abc/")));
        if (failed) {
            QCOMPARE(int(outcome.error.errorType()), errorType);
            QCOMPARE(outcome.error.httpStatus().valueOr(0), status);
            QCOMPARE(request.events,
                     QStringList({QStringLiteral("callFailed"), QStringLiteral("processCallFailed"),
                                  QStringLiteral("finished")}));
        } else {
            QCOMPARE(outcome.result, result);
            // Header names are looked up without regard to case.
            QCOMPARE(outcome.headers.value(Corvanta::CaseInsensitiveString("dAtE")).toByteArray(),
                     QByteArray("Sun, 13 Dec 2026 10:00:00 GMT"));
            QCOMPARE(request.events,
                     QStringList({QStringLiteral("callResult"), QStringLiteral("processCallResult"),
                                  QStringLiteral("finished")}));
        }
    }

    // A body that is no JSON says what the parser found and where, so the
    // log and the user can tell a cut-off answer from a page of HTML.
    void unreadableJsonSaysWhereItStopped()
    {
        ApiTestEnvironment api;
        api.server.script("/documents/abc/",
                          {TestHttpServer::text(200, "{\"id\": \"abc\", \"title\": ",
                                                "application/json")});
        RecordingApiRequest request;
        request.send(QStringLiteral("get"), QStringLiteral("abc"), CallDetails::Attributes());
        QVERIFY(request.waitForOutcomes(1));
        const RecordingApiRequest::Outcome outcome = request.outcomes.first();
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.error.errorType(), ApiError::CLIENTPARSEFAILED);
        QCOMPARE(outcome.error.errorMessage(), QStringLiteral("unterminated object at offset 23"));
        QCOMPARE(outcome.error.toString(), outcome.error.errorMessage());
    }

    void anonymizeIdsInPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("anonymized");
        QTest::newRow("uuid") << "/oapi/documents/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0/"
                              << "/oapi/documents/{uuid}/";
        QTest::newRow("braced uuid") << "/d/{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"
                                     << "/d/{uuid}";
        QTest::newRow("null uuid stays") << "/d/00000000-0000-0000-0000-000000000000/"
                                         << "/d/00000000-0000-0000-0000-000000000000/";
        QTest::newRow("sha1") << "/files/0123456789abcdefABCDEF0123456789abcdef01/content"
                              << "/files/{sha1}/content";
        QTest::newRow("number") << "/groups/12345/"
                                << "/groups/{id}/";
        QTest::newRow("zero and empty parts stay") << "//0//"
                                                   << "//0//";
        QTest::newRow("text stays") << "documents/abc"
                                    << "documents/abc";
        QTest::newRow("negative stays") << "/x/-5"
                                        << "/x/-5";
    }

    void anonymizeIdsInPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, anonymized);
        QCOMPARE(ApiRequest::anonymizeIdsInPath(path), anonymized);
    }

    void extractNextFromLinkHeader_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QUrl>("next");
        QTest::newRow("next after last")
                << "<https://api.example.org/d?page=9>; rel=\"last\", "
                   "<https://api.example.org/d?page=2>; rel=\"next\""
                << QUrl(QStringLiteral("https://api.example.org/d?page=2"));
        QTest::newRow("plain http is not followed")
                << "<http://api.example.org/d?page=2>; rel=\"next\"" << QUrl();
        QTest::newRow("no next") << "<https://api.example.org/d?page=1>; rel=\"prev\"" << QUrl();
        QTest::newRow("empty") << QString() << QUrl();
    }

    void extractNextFromLinkHeader()
    {
        QFETCH(QString, header);
        QFETCH(QUrl, next);
        QCOMPARE(ApiRequest::extractNextFromLinkHeader(header), next);
    }

    void isJson_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("json");
        QTest::newRow("plain") << "application/json" << true;
        QTest::newRow("vendor") << "application/vnd.corvanta-folder.1+json" << true;
        QTest::newRow("charset") << "application/json; charset=utf-8" << false;
        QTest::newRow("upper case") << "application/JSON" << false;
        QTest::newRow("text") << "text/plain" << false;
    }

    void isJson()
    {
        QFETCH(QString, contentType);
        QFETCH(bool, json);
        QCOMPARE(ApiRequest::isJson(contentType), json);
    }
};

CORVANTA_TEST_CLASS(ApiRequestTest)

#include "tst_ApiRequest.moc"
