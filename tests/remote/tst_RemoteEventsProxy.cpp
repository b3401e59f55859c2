/*
 * Runs RemoteEventsProxy against a test HTTP server and checks how a list of events is cut into
 * uploads, what stays pending after a refused upload, and how one Event becomes an OApiEvent. In
 * the upload tests, numberedEvents() builds events with consecutive sequence numbers, the proxy
 * sends them, and uploads() reads the numbers back from the recorded request bodies. Because the
 * numbers show order as well as batch borders, a lost, repeated or reordered event appears as a
 * list mismatch.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "remote/OAuth2Authentication.h"
#include "remote/RemoteEventsProxy.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Numbers run from first to first + count - 1, so (201, 1) gives just event 201; a count of 0
// gives an empty list.
QVector<Event> numberedEvents(int first, int count)
{
    QVector<Event> events;
    for (int n = first; n < first + count; ++n) {
        Event event(Event::StartApplication);
        event.setSequenceNumber(n);
        event.setTimestamp(1000);
        events.append(event);
    }
    return events;
}

// The sequence numbers of every upload the server received, one list each.
QList<QList<int>> uploads(const TestHttpServer &server)
{
    QList<QList<int>> result;
    for (const TestHttpServer::Request &request : server.requests()) {
        QList<int> numbers;
        // A body that is not a JSON array turns into an empty list, so the request still takes its
        // place and result indexes match request indexes.
        const QVariantList events = QJsonDocument::fromJson(request.body).toVariant().toList();
        for (const QVariant &event : events)
            numbers.append(event.toMap().value(QStringLiteral("sequence_number")).toInt());
        result.append(numbers);
    }
    return result;
}

// Both ends are included, unlike numberedEvents(), which takes a count: range(301, 320) has 20
// numbers.
QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}

} // namespace

class RemoteEventsProxyTest : public QObject
{
    Q_OBJECT

private slots:
    void batchesOfAtMost150()
    {
        ApiTestEnvironment environment;
        TestHttpServer::Response accepted = TestHttpServer::text(204, QByteArray());
        // The delay keeps the first upload unanswered while the second sendEvents() call below is
        // made.
        accepted.delayMs = 100;
        environment.server.setHandler(
                [accepted](const TestHttpServer::Request &) { return accepted; });

        RemoteEventsProxy proxy(QStringLiteral("session-1"));
        QSignalSpy succeeded(&proxy, &RemoteEventsProxy::eventsSendSucceeded);
        QSignalSpy failed(&proxy, &RemoteEventsProxy::eventsSendFailed);
        proxy.sendEvents(numberedEvents(1, 320));
        QVERIFY(TestTime::waitFor([&] { return environment.server.requestCount() == 1; }, 10000));
        // A batch is in flight: this send changes nothing.
        proxy.sendEvents(numberedEvents(1000, 5));
        // 320 events make 150 + 150 + 20, and the later batches follow without another
        // sendEvents() call.
        QVERIFY(TestTime::waitFor([&] { return succeeded.count() == 3; }, 20000));
        // Gives an unwanted fourth upload, such as 1000 to 1004, time to show up before the lists
        // are compared.
        QTest::qWait(300);

        QCOMPARE(uploads(environment.server),
                 QList<QList<int>>({range(1, 150), range(151, 300), range(301, 320)}));
        // The signal carries the last sequence number of the batch, not its size: the second batch
        // also has 150 events but reports 300.
        QCOMPARE(succeeded.at(0).first().toULongLong(), 150ull);
        QCOMPARE(succeeded.at(1).first().toULongLong(), 300ull);
        QCOMPARE(succeeded.at(2).first().toULongLong(), 320ull);
        QCOMPARE(failed.count(), 0);
        QVERIFY(environment.server.requests().first().path().startsWith("/events/"));
    }

    void aFailedBatchLeavesTheRestForTheNextSend()
    {
        ApiTestEnvironment environment;
        // The count already includes the request being answered, so only the first one gets the
        // 400.
        environment.server.setHandler([&environment](const TestHttpServer::Request &) {
            return environment.server.requestCount() == 1 ? ApiTestEnvironment::json(
                           400, QVariantMap {{QStringLiteral("message"), QStringLiteral("no")}})
                                                          : TestHttpServer::text(204, QByteArray());
        });

        RemoteEventsProxy proxy(QStringLiteral("session-1"));
        QSignalSpy succeeded(&proxy, &RemoteEventsProxy::eventsSendSucceeded);
        QSignalSpy failed(&proxy, &RemoteEventsProxy::eventsSendFailed);
        proxy.sendEvents(numberedEvents(1, 200));
        QVERIFY(failed.wait(TestTime::scaled(10000)));
        // Time for a retry, or for the remaining 50 events, to go out by themselves; the count
        // must stay at 1.
        QTest::qWait(300);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(environment.server.requestCount(), 1);

        proxy.sendEvents(numberedEvents(201, 1));
        QVERIFY(TestTime::waitFor([&] { return succeeded.count() == 1; }, 10000));
        // The 50 events left over from the first call go out ahead of the new one, and the refused
        // 1 to 150 are not sent again. value(1) gives an empty list if there was no second upload,
        // so the comparison fails instead of reading past the end.
        QCOMPARE(uploads(environment.server).value(1), range(151, 201));
        QCOMPARE(succeeded.first().first().toULongLong(), 201ull);
    }

    void eventConversion()
    {
        RemoteEventsProxy proxy(QStringLiteral("session-7"));
        Event event(Event::SettingChanged);
        event.setSequenceNumber(42);
        event.setTimestamp(86400);
        event.set(Event::SettingKey, QStringLiteral("view/citationStyle"));
        event.set(Event::SettingValue, 3);

        // Taken before the conversion and cut to whole seconds, so it cannot be later than sentAt
        // even if that has no finer precision.
        const qint64 before = QDateTime::currentSecsSinceEpoch() * 1000;
        const OApiEvent apiEvent = proxy.eventToOApiEvent(event);
        QCOMPARE(apiEvent.name(), QStringLiteral("SettingChanged"));
        // Event counts in seconds, OApiEvent in milliseconds: 86400 becomes 86400000.
        QCOMPARE(apiEvent.timestamp(), quint64(86400000));
        QCOMPARE(apiEvent.sequenceNumber(), 42u);
        QCOMPARE(apiEvent.sessionId(), QStringLiteral("session-7"));
        QVERIFY(qint64(apiEvent.sentAt()) >= before);
        QCOMPARE(apiEvent.origin().type(), QStringLiteral("DORAZER"));
        QCOMPARE(apiEvent.origin().identity(), OAuth2Authentication::clientId());
        QCOMPARE(apiEvent.properties().keys(), QStringList({"SettingKey", "SettingValue"}));
        // Values travel as text, so the int 3 arrives as "3".
        QCOMPARE(apiEvent.properties().value(QStringLiteral("SettingValue")), QStringLiteral("3"));
        // The largest 32-bit input: the product needs 64 bits, and a 32-bit multiplication would
        // wrap.
        QCOMPARE(secsToMsecs(4294967295u), quint64(4294967295000ull));
    }
};

CORVANTA_TEST_CLASS(RemoteEventsProxyTest)
#include "tst_RemoteEventsProxy.moc"
