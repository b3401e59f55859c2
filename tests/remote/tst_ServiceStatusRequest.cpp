/*
 * Runs ServiceStatusRequest against scripted answers and checks which messages become
 * notifications, how their text is built and which signals follow. at() places times around a
 * fixed clock, entry() builds one JSON message from them, and Check performs the whole request in
 * its constructor, so a test builds a Check, verifies done and then reads what was recorded. Two
 * servers are involved: one serves the status document, while the other plays the API and is
 * expected to stay idle.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "data/sync/SyncNotification.h"
#include "remote/ServiceStatusRequest.h"
#include "shared/text/DateUtils.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A fixed moment in UTC, so the message windows do not depend on when or in which time zone the
// tests run.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);

// Negative values lie in the past: at(-60) is 11:59 and at(3600) is 13:00 on the fixed day.
QString at(qint64 secondsFromNow)
{
    return DateUtils::toISO8601(now.addSecs(secondsFromNow));
}

QVariantMap entry(const QString &start, const QString &end, const QString &text,
                  const QString &link = QString())
{
    QVariantMap message {{QStringLiteral("start_time"), start},
                         {QStringLiteral("end_time"), end},
                         {QStringLiteral("plain_text"), text},
                         {QStringLiteral("severity"), QStringLiteral("info")}};
    // Tests for null, not empty: the default argument leaves the key out of the message, while an
    // empty but non-null link would still be written.
    if (!link.isNull())
        message.insert(QStringLiteral("link"), link);
    return {{QStringLiteral("message"), message}};
}

// One status check against a plain-HTTP status host answering the list,
// with the clock at now; what it emitted, in order.
struct Check
{
    // Blocks until the request has finished or the wait runs out. The signals are connected before
    // checkStatus(), so even one emitted during that call is recorded. The lambdas hold this, so a
    // Check must stay where it was built.
    explicit Check(const TestHttpServer::Response &answer)
    {
        status.script("/downtime.json", {answer});
        auto *request = new ServiceStatusRequest(status.url(QStringLiteral("/downtime.json")));
        request->setClock([] { return now; });
        QObject::connect(request, &ServiceStatusRequest::serviceStatusUpdate,
                         [this](const QSharedPointer<SyncNotification> &notification) {
                             notifications << notification;
                             events << QStringLiteral("update");
                         });
        QObject::connect(request, &ServiceStatusRequest::statusCheckComplete,
                         [this] { events << QStringLiteral("complete"); });
        QObject::connect(request, &ServiceStatusRequest::statusCheckFailed,
                         [this] { events << QStringLiteral("failed"); });
        QObject::connect(request, &ServiceStatusRequest::finished, [this] {
            events << QStringLiteral("finished");
            done = true;
        });
        // The request is still emitting finished at this point, so it is deleted later by the
        // event loop and not on the spot.
        QObject::connect(request, &ServiceStatusRequest::finished, request, &QObject::deleteLater);
        request->checkStatus();
        // Ends up true only if finished arrived in time, which is why the tests verify done before
        // reading the lists.
        done = TestTime::waitFor([this] { return done; }, 15000);
    }

    QStringList texts() const
    {
        QStringList result;
        for (const auto &notification : notifications)
            result << notification->text();
        return result;
    }

    ApiTestEnvironment api {QStringLiteral("secret-access")};
    TestHttpServer status; // plain HTTP, another host than the API's
    // Shared pointers keep the notifications alive after the request has deleted itself.
    QList<QSharedPointer<SyncNotification>> notifications;
    // Signal names in the order they came, so one comparison covers both which signals were
    // emitted and their sequence.
    QStringList events;
    bool done = false;
};

} // namespace

class ServiceStatusRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyOpenMessagesAreShown()
    {
        // A message is shown when start < now <= end. The edges differ: one ending exactly now is
        // still shown, one starting exactly now is not yet. A start or end that cannot be read
        // hides the message.
        const QVariantList list {
                entry(at(-3600), at(3600), QStringLiteral("open")),
                entry(at(-3600), at(-60), QStringLiteral("ended a minute ago")),
                entry(at(60), at(3600), QStringLiteral("starts in a minute")),
                entry(at(-60), at(0), QStringLiteral("ends now")),
                entry(at(0), at(60), QStringLiteral("starts now")),
                entry(QStringLiteral("soon"), at(3600), QStringLiteral("unreadable start")),
                entry(at(-3600), QString(), QStringLiteral("unreadable end"))};
        Check check(ApiTestEnvironment::json(200, list));
        QVERIFY(check.done);
        QCOMPARE(check.texts(), (QStringList {QStringLiteral("open"), QStringLiteral("ends now")}));
        // One update for each of the two shown messages, then complete, then finished.
        QCOMPARE(check.events,
                 (QStringList {QStringLiteral("update"), QStringLiteral("update"),
                               QStringLiteral("complete"), QStringLiteral("finished")}));
        const auto &notification = check.notifications.first();
        QCOMPARE(notification->type(), SyncNotification::Unknown);
        // Comes from the "info" severity that entry() writes.
        QCOMPARE(notification->severity(), SyncNotification::Info);
        QCOMPARE(notification->apiProvider(), SyncNotification::CorvantaProvider);
        QVERIFY(notification->detailsText().isEmpty());
        QVERIFY(notification->actions().isEmpty());

        // The status host never sees the API's token.
        QCOMPARE(check.status.requestCount(), 1);
        QCOMPARE(check.status.requests().first().method, QByteArray("GET"));
        QVERIFY(!check.status.requests().first().headers.contains("authorization"));
        QCOMPARE(check.api.server.requestCount(), 0);
    }

    // The plain text is HTML-escaped, and an https link is appended as "Learn more". A full stop
    // is put between the two only if the text does not already end with one.
    void messageTexts_data()
    {
        QTest::addColumn<QString>("plainText");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");

        QTest::newRow("link, no full stop")
                << QStringLiteral("Maintenance tonight") << QStringLiteral("https://example.org/m")
                << QStringLiteral("Maintenance tonight.  <a href=\"https://example.org/m\">Learn "
                                  "more</a>");
        QTest::newRow("link, full stop")
                << QStringLiteral("Maintenance tonight.") << QStringLiteral("https://example.org/m")
                << QStringLiteral("Maintenance tonight.  <a href=\"https://example.org/m\">Learn "
                                  "more</a>");
        // The null link makes entry() omit the key; without a link, no full stop is added either.
        QTest::newRow("no link") << QStringLiteral("Slow syncing") << QString()
                                 << QStringLiteral("Slow syncing");
        QTest::newRow("markup escaped")
                << QStringLiteral("<img src=x onerror=alert(1)> & more") << QString()
                << QStringLiteral("&lt;img src=x onerror=alert(1)&gt; &amp; more");
        // The address is escaped too, so & becomes &amp; inside the href.
        QTest::newRow("link escaped")
                << QStringLiteral("Down") << QStringLiteral("https://example.org/?a=1&b=2")
                << QStringLiteral(
                           "Down.  <a href=\"https://example.org/?a=1&amp;b=2\">Learn more</a>");
        // In this row and the next two, the scheme is not https and the link is dropped whole: the
        // text stays "Down", with no full stop added.
        QTest::newRow("script link not linked")
                << QStringLiteral("Down") << QStringLiteral("javascript:alert(1)")
                << QStringLiteral("Down");
        QTest::newRow("plain http link not linked")
                << QStringLiteral("Down") << QStringLiteral("http://example.org/")
                << QStringLiteral("Down");
        QTest::newRow("file link not linked")
                << QStringLiteral("Down") << QStringLiteral("file:///etc/passwd")
                << QStringLiteral("Down");
    }

    void messageTexts()
    {
        QFETCH(QString, plainText);
        QFETCH(QString, link);
        QFETCH(QString, shown);

        // The window from a minute ago to a minute ahead is open at now, so only the text decides
        // the result.
        Check check(ApiTestEnvironment::json(
                200, QVariantList {entry(at(-60), at(60), plainText, link)}));
        QVERIFY(check.done);
        QCOMPARE(check.texts(), QStringList {shown});
    }

    void emptyListOnlyCompletes()
    {
        // An empty list counts as a successful check: complete is emitted with no update before
        // it.
        Check check(ApiTestEnvironment::json(200, QVariantList()));
        QVERIFY(check.done);
        QCOMPARE(check.events,
                 (QStringList {QStringLiteral("complete"), QStringLiteral("finished")}));
    }

    void failureIsReported()
    {
        Check check(TestHttpServer::text(503, "down"));
        QVERIFY(check.done);
        // failed takes the place of complete, while finished comes in both cases; Check relies on
        // that to end its wait and free the request.
        QCOMPARE(check.events,
                 (QStringList {QStringLiteral("failed"), QStringLiteral("finished")}));
    }

    void defaultStatusDocument()
    {
        // With an empty URL the request falls back to its own address. checkStatus() is not
        // called, so only the address is examined.
        ServiceStatusRequest request {QUrl()};
        QCOMPARE(request.statusUrl().scheme(), QStringLiteral("https"));
        QCOMPARE(request.statusUrl().path(), QStringLiteral("/downtime.json"));
    }
};

CORVANTA_TEST_CLASS(ServiceStatusRequestTest)
#include "tst_ServiceStatusRequest.moc"
