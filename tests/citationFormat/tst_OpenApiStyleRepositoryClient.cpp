/*
 * Drives a style repository client against a scripted HTTP server and checks both the signals it
 * emits and the requests it sends. A test first tells the server what to answer, either with fixed
 * replies for a path or with a handler that computes the reply from the request. It then creates
 * the client and its signal spies, makes the call and lets the event loop run until the signal
 * comes. Afterwards the recorded requests are read back to check their query items. The
 * environment is built before the client in every test, since the client is handed no server
 * address.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "citationFormat/OpenApiStyleRepositoryClient.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Stands for the date of the installed copy in the update checks. It is in UTC, so the ISO text
// derived from it carries its zone and the comparison does not depend on where the test runs.
const QDateTime localTime(QDate(2021, 6, 1), QTime(12, 0, 0), Qt::UTC);

// Builds one entry of the "csls" list. The other fields follow from the id, so a test can predict
// them: "zeta" gets the title "ZETA" and the description "About zeta".
QVariantMap style(const QString &id, const QString &updated = QString())
{
    QVariantMap entry {{QStringLiteral("id"), id},
                       {QStringLiteral("title"), id.toUpper()},
                       {QStringLiteral("description"), QStringLiteral("About ") + id},
                       {QStringLiteral("authors"), QStringLiteral("Ann Lee")}};
    // Without a date the key is left out entirely instead of being sent as an empty text, which
    // lets tests cover entries that carry no date.
    if (!updated.isEmpty())
        entry.insert(QStringLiteral("updated"), updated);
    return entry;
}

// Wraps the entries in a 200 answer. Search tests pass the paging fields in extra; the list is
// inserted last, so it would replace a "csls" key given there.
TestHttpServer::Response csls(const QVariantList &styles, const QVariantMap &extra = {})
{
    QVariantMap body = extra;
    body.insert(QStringLiteral("csls"), styles);
    return ApiTestEnvironment::json(200, body);
}

// Reads one query item out of a recorded request. Full decoding turns "%2C" back into a comma, so
// a filter can be compared or split whether or not the client encoded its separators.
QString queryItem(const TestHttpServer::Request &request, const QString &key)
{
    const QByteArray target = request.target;
    const int question = target.indexOf('?');
    // A target without "?" gives index -1 and therefore an empty query, so the result is an empty
    // string, the same as for a missing key.
    return QUrlQuery(QString::fromUtf8(question < 0 ? QByteArray() : target.mid(question + 1)))
            .queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

class OpenApiStyleRepositoryClientTest : public QObject
{
    Q_OBJECT

private slots:
    void updateCheckReportsNewerRemoteVersions()
    {
        ApiTestEnvironment api;
        // ISODate text has whole seconds, so one second is the smallest step that survives the
        // trip through JSON.
        const QString later = localTime.addSecs(1).toString(Qt::ISODate);
        const QString same = localTime.toString(Qt::ISODate);
        // Each entry is a case of its own: "apa" is one second newer, "ieee" has exactly the local
        // date, "unasked" is newer but not among the styles passed in, and "undated" has no date
        // to compare. Only "apa" may be reported, so the comparison has to be strict.
        api.server.script(
                "/styles/",
                {csls({style(QStringLiteral("apa"), later), style(QStringLiteral("ieee"), same),
                       style(QStringLiteral("unasked"), later),
                       style(QStringLiteral("undated"))})});
        OpenApiStyleRepositoryClient client;
        QSignalSpy success(&client, &StyleRepositoryClient::updateCheckSuccess);

        client.checkForUpdates({{QStringLiteral("apa"), localTime},
                                {QStringLiteral("ieee"), localTime},
                                {QStringLiteral("undated"), localTime}});
        // The call must return before it reports; the answer is delivered only once the event loop
        // runs in the wait below.
        QCOMPARE(success.count(), 0);
        QVERIFY(success.wait(TestTime::scaled(15000)));
        QCOMPARE(success.at(0).at(0).toStringList(), QStringList {QStringLiteral("apa")});
        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/styles/");
        QCOMPARE(sent.size(), 1);
        // The ids go out in the order they were passed, joined by commas in a single filter item.
        QCOMPARE(queryItem(sent.first(), QStringLiteral("filter")),
                 QStringLiteral("apa,ieee,undated"));
    }

    // Hundreds of installed styles: the check asks in requests whose
    // address stays short enough for any server, one after another so that
    // the check never holds more than one of the connections other requests
    // need, covers every style once, and answers once with what all of them
    // told.
    void updateCheckOfManyStylesAsksInShortRequests()
    {
        ApiTestEnvironment api;
        const QString later = localTime.addSecs(60).toString(Qt::ISODate);
        const QString same = localTime.toString(Qt::ISODate);
        const int answerDelayMs = 40;
        // The number of requests is up to the client, so the replies can't be scripted one by one.
        // The handler answers whatever ids the filter names and marks those ending in 7 as newer.
        api.server.setHandler([&](const TestHttpServer::Request &request) {
            QVariantList answer;
            const QString filter = queryItem(request, QStringLiteral("filter"));
            for (const QString &id : filter.split(QLatin1Char(','), Qt::SkipEmptyParts))
                answer.append(style(id, id.endsWith(QLatin1Char('7')) ? later : same));
            TestHttpServer::Response response = csls(answer);
            // The delay makes the order visible: if requests overlapped, their arrival times would
            // lie closer together than this.
            response.delayMs = answerDelayMs;
            return response;
        });
        QList<StyleRepositoryClient::StyleVersion> installed;
        QStringList ids;
        QStringList newer;
        for (int i = 0; i < 600; ++i) {
            // An id is 47 to 49 characters long, so 600 of them come to more than 29,000
            // characters before separators. That is far beyond the 2048 bytes allowed for one
            // request target below, which forces the client to split the list.
            const QString id = QStringLiteral("http://www.zotero.org/styles/journal-of-study-%1")
                                       .arg(i);
            ids.append(id);
            installed.append({id, localTime});
            // This is the same rule as in the handler. It picks 7, 17, 27 and so on up to 597,
            // which makes 60 expected ids spread over the whole list, so results from one request
            // alone can't satisfy the test.
            if (id.endsWith(QLatin1Char('7')))
                newer.append(id);
        }
        OpenApiStyleRepositoryClient client;
        QSignalSpy success(&client, &StyleRepositoryClient::updateCheckSuccess);
        QSignalSpy failed(&client, &StyleRepositoryClient::updateCheckFailed);
        client.checkForUpdates(installed);
        QTRY_COMPARE_WITH_TIMEOUT(success.count(), 1, TestTime::scaled(30000));
        // Leaves time for a surplus signal to show up, for instance one per request instead of one
        // for the whole check.
        QTest::qWait(50);
        QCOMPARE(success.count(), 1);
        QCOMPARE(failed.count(), 0);
        QStringList reported = success.at(0).at(0).toStringList();
        // Both sides are sorted because only the set of reported ids matters here, not the order
        // in which the answers were merged.
        reported.sort();
        newer.sort();
        QCOMPARE(reported, newer);

        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/styles/");
        QVERIFY(sent.size() > 1);
        QStringList asked;
        for (int i = 0; i < sent.size(); ++i) {
            const TestHttpServer::Request &request = sent.at(i);
            QVERIFY2(request.target.size() < 2048, request.target.left(80).constData());
            asked += queryItem(request, QStringLiteral("filter")).split(QLatin1Char(','));
            // Each request goes out once the one before it was answered.
            if (i > 0)
                QVERIFY2(request.receivedMs - sent.at(i - 1).receivedMs >= answerDelayMs,
                         qPrintable(QStringLiteral("request %1 came %2 ms after the one before")
                                            .arg(i)
                                            .arg(request.receivedMs - sent.at(i - 1).receivedMs)));
        }
        // Comparing the sorted lists catches a style that was dropped at a boundary between
        // requests as well as one that was asked for twice, since a duplicate changes the length.
        asked.sort();
        ids.sort();
        QCOMPARE(asked, ids);
    }

    // An empty list is not a shortcut: one request with an empty filter still goes out, and
    // success is reported with an empty list, so a caller waiting for the signal is not left
    // hanging.
    void updateCheckWithoutStylesIsStillSent()
    {
        ApiTestEnvironment api;
        api.server.script("/styles/", {csls({})});
        OpenApiStyleRepositoryClient client;
        QSignalSpy success(&client, &StyleRepositoryClient::updateCheckSuccess);
        client.checkForUpdates({});
        QVERIFY(success.wait(TestTime::scaled(15000)));
        QVERIFY(success.at(0).at(0).toStringList().isEmpty());
        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/styles/");
        QCOMPARE(sent.size(), 1);
        QVERIFY(queryItem(sent.first(), QStringLiteral("filter")).isEmpty());
    }

    // Overlapping checks share what is waiting to be compared. Both answers name both styles, so
    // the first one reports "apa" and "ieee" together although each call asked for one. Nothing is
    // left to compare when the second answer comes, but it still emits success, with an empty
    // list.
    void firstAnswerOfTwoChecksClearsBoth()
    {
        ApiTestEnvironment api;
        const QString later = localTime.addSecs(60).toString(Qt::ISODate);
        const TestHttpServer::Response answer
                = csls({style(QStringLiteral("apa"), later), style(QStringLiteral("ieee"), later)});
        api.server.script("/styles/", {answer, answer});
        OpenApiStyleRepositoryClient client;
        QSignalSpy success(&client, &StyleRepositoryClient::updateCheckSuccess);
        // Both calls are made before the event loop runs again, so the second style is already
        // registered when the first answer is handled.
        client.checkForUpdates({{QStringLiteral("apa"), localTime}});
        client.checkForUpdates({{QStringLiteral("ieee"), localTime}});
        QTRY_COMPARE_WITH_TIMEOUT(success.count(), 2, 15000);
        QCOMPARE(success.at(0).at(0).toStringList(),
                 QStringList({QStringLiteral("apa"), QStringLiteral("ieee")}));
        QVERIFY(success.at(1).at(0).toStringList().isEmpty());
    }

    void failedUpdateCheckSaysSo()
    {
        ApiTestEnvironment api;
        api.server.script(
                "/styles/",
                {ApiTestEnvironment::json(
                        500, QVariantMap {{QStringLiteral("message"), QStringLiteral("down")}})});
        OpenApiStyleRepositoryClient client;
        QSignalSpy failed(&client, &StyleRepositoryClient::updateCheckFailed);
        client.checkForUpdates({{QStringLiteral("apa"), localTime}});
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        // Only the fixed prefix is compared; the rest is the error text, which this test leaves
        // open.
        QVERIFY(failed.at(0).at(0).toString().startsWith(
                QStringLiteral("Checking for style updates failed: ")));
    }

    void fetchesTheStyleTextByItsEncodedId()
    {
        ApiTestEnvironment api;
        const QString id = QStringLiteral("http://www.zotero.org/styles/apa");
        // Encoding the whole id turns its slashes into "%2F", so a URL used as an id stays one
        // path segment: "/styles/http%3A%2F%2Fwww.zotero.org%2Fstyles%2Fapa".
        const QByteArray path = "/styles/" + QUrl::toPercentEncoding(id);
        api.server.script(path,
                          {TestHttpServer::text(200, "<style>apa</style>",
                                                "application/vnd.citationstyles.style+xml")});
        OpenApiStyleRepositoryClient client;
        QSignalSpy fetched(&client, &StyleRepositoryClient::fetchedStyle);
        QSignalSpy failed(&client, &StyleRepositoryClient::fetchFailed);
        client.fetchStyle(id);
        QVERIFY(fetched.wait(TestTime::scaled(15000)));
        // The body has to arrive as the same bytes the server sent.
        QCOMPARE(fetched.at(0).at(0).toByteArray(), QByteArray("<style>apa</style>"));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(api.server.requestsTo(path).size(), 1);
    }

    void fetchFailuresSaySo()
    {
        ApiTestEnvironment api;
        OpenApiStyleRepositoryClient client;
        QSignalSpy failed(&client, &StyleRepositoryClient::fetchFailed);

        // An empty id fails before the call returns, and nothing is sent.
        client.fetchStyle(QString());
        QCOMPARE(failed.count(), 1);
        // The expected text is built through ApiError as well, so the test follows that class's
        // formatting instead of spelling it out.
        ApiError error;
        error.setErrorMessage(
                QStringLiteral("Invalid usage of API to fetch a style: styleId is mandatory"));
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Fetching style failed: %1").arg(error.toString()));
        // A request sent by mistake would need the event loop to reach the server, so the count is
        // read only after a short run of it.
        QTest::qWait(100);
        QCOMPARE(api.server.requestCount(), 0);

        api.server.script("/styles/gone", {TestHttpServer::text(404, "")});
        client.fetchStyle(QStringLiteral("gone"));
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        // Index 1, because the spy still holds the failure from the empty id at index 0.
        QVERIFY(failed.at(1).at(0).toString().startsWith(
                QStringLiteral("Fetching style failed: ")));
    }

    void searchPagesKeepTheRepositoryOrder()
    {
        ApiTestEnvironment api;
        // "zeta" comes before "alpha" so that sorting by the client would be noticed. The total of
        // 42 and the offset of 20 differ from the two entries sent, which shows that they are
        // taken from the body and not counted.
        api.server.script(
                "/styles/search/",
                {csls({style(QStringLiteral("zeta"), QStringLiteral("2020-02-03T04:05:06Z")),
                       style(QStringLiteral("alpha"))},
                      {{QStringLiteral("query"), QStringLiteral("geo")},
                       {QStringLiteral("total"), 42},
                       {QStringLiteral("offset"), 20}})});
        OpenApiStyleRepositoryClient client;
        QSignalSpy found(&client, &StyleRepositoryClient::searchSuccess);
        client.searchStyles(QStringLiteral("geo"), 20, 10);
        QVERIFY(found.wait(TestTime::scaled(15000)));

        const auto results = found.at(0).at(0).value<StyleRepositoryClient::SearchResults>();
        QCOMPARE(results.query, QStringLiteral("geo"));
        QCOMPARE(results.total, 42);
        QCOMPARE(results.offset, 20);
        QCOMPARE(results.styles.size(), 2);
        QCOMPARE(results.styles.at(0).id(), QStringLiteral("zeta"));
        QCOMPARE(results.styles.at(0).title(), QStringLiteral("ZETA"));
        QCOMPARE(results.styles.at(0).summary(), QStringLiteral("About zeta"));
        QCOMPARE(results.styles.at(0).authors(), QStringLiteral("Ann Lee"));
        QCOMPARE(results.styles.at(0).updated(),
                 QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC));
        QCOMPARE(results.styles.at(1).id(), QStringLiteral("alpha"));
        // An entry without a date yields an invalid QDateTime, not a made-up one, so code using
        // the results must check for it.
        QVERIFY(!results.styles.at(1).updated().isValid());

        const TestHttpServer::Request sent = api.server.requestsTo("/styles/search/").first();
        QCOMPARE(queryItem(sent, QStringLiteral("query")), QStringLiteral("geo"));
        QCOMPARE(queryItem(sent, QStringLiteral("offset")), QStringLiteral("20"));
        QCOMPARE(queryItem(sent, QStringLiteral("limit")), QStringLiteral("10"));
    }

    void newSearchCancelsTheOutstandingOne()
    {
        ApiTestEnvironment api;
        api.server.setHandler([](const TestHttpServer::Request &request) {
            const QString query = queryItem(request, QStringLiteral("query"));
            TestHttpServer::Response answer = csls({style(query)},
                                                   {{QStringLiteral("query"), query},
                                                    {QStringLiteral("total"), 1},
                                                    {QStringLiteral("offset"), 0}});
            // Keeps a search outstanding long enough for the next call to overtake it.
            answer.delayMs = 200;
            return answer;
        });
        OpenApiStyleRepositoryClient client;
        QSignalSpy canceled(&client, &StyleRepositoryClient::searchCanceled);
        QSignalSpy found(&client, &StyleRepositoryClient::searchSuccess);

        client.searchStyles(QStringLiteral("apa"), 0, 20);
        client.searchStyles(QStringLiteral("chicago"), 0, 20);
        // The cancellation is signalled within the second call, before the event loop runs.
        QCOMPARE(canceled.count(), 1);
        QVERIFY(found.wait(TestTime::scaled(15000)));
        // Longer than the delay of 200 ms, so a late answer to "apa" would have arrived by now and
        // raised the count to 2.
        QTest::qWait(500);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).value<StyleRepositoryClient::SearchResults>().query,
                 QStringLiteral("chicago"));

        // An empty text sends nothing; it still cancels a search under way.
        const int sent = api.server.requestCount();
        client.searchStyles(QString(), 0, 20);
        // Still 1, because the "chicago" search has finished and there was nothing to cancel.
        QCOMPARE(canceled.count(), 1);
        client.searchStyles(QStringLiteral("nature"), 0, 20);
        client.searchStyles(QString(), 0, 20);
        QCOMPARE(canceled.count(), 2);
        QTest::qWait(800);
        QCOMPARE(found.count(), 1);
        // The canceled "nature" request may or may not have reached the server before it was
        // dropped, so one more request is allowed but not required. The two empty searches must
        // add none.
        QVERIFY(api.server.requestCount() <= sent + 1);
    }

    void failedSearchSaysSo()
    {
        ApiTestEnvironment api;
        api.server.script("/styles/search/", {TestHttpServer::text(500, "")});
        OpenApiStyleRepositoryClient client;
        QSignalSpy failed(&client, &StyleRepositoryClient::searchFailed);
        QSignalSpy canceled(&client, &StyleRepositoryClient::searchCanceled);
        client.searchStyles(QStringLiteral("geo"), 0, 20);
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("Style search failed: ")));
        // The failed search is no longer outstanding.
        client.searchStyles(QStringLiteral("bio"), 0, 20);
        QCOMPARE(canceled.count(), 0);
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
CORVANTA_TEST_CLASS(OpenApiStyleRepositoryClientTest)
#include "tst_OpenApiStyleRepositoryClient.moc"
