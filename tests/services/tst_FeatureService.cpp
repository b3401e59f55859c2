/*
 * Runs the feature service against a local scripted HTTP server and checks which signals it sends
 * and in what order. Each test scripts an answer for the features path, creates the service,
 * attaches a FeatureSpies to it and then calls sync() or cancel(). The spies write all signals
 * into one list, so a single comparison covers both their number and their order. Answers must be
 * scripted before the sync that consumes them.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "services/features/FeatureService.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Scripted answers and the count of received requests both go by this path, so the two have to
// agree.
const QByteArray featuresPath = "/application_features/";

// The service's answers in the order they came.
class FeatureSpies : public QObject
{
public:
    // Using this object as the context ends the connections with it. The tests declare the spies
    // after the service, so they are destroyed first.
    explicit FeatureSpies(FeatureService *service)
    {
        connect(service, &FeatureService::getFeaturesResult, this,
                [this](const QStringList &names) {
                    events.append(QStringLiteral("result"));
                    results.append(names);
                });
        connect(service, &FeatureService::getFeaturesFailed, this, [this](const ApiError &error) {
            events.append(QStringLiteral("failed"));
            errors.append(error);
        });
        // The flag becomes part of the event's name, so a failed sync cannot pass for a successful
        // one in a list comparison.
        connect(service, &SyncService::syncComplete, this, [this](bool succeeded) {
            events.append(succeeded ? QStringLiteral("complete") : QStringLiteral("incomplete"));
        });
        connect(service, &SyncService::syncCancelled, this,
                [this] { events.append(QStringLiteral("cancelled")); });
    }

    QStringList events;
    QList<QStringList> results;
    QList<ApiError> errors;
};

} // namespace

class FeatureServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without _data once for each row.
    void namesComeInTheAnswersOrder_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("features") << QByteArray(
                R"([{"name":"corvanta.dorazer.groups_overview"},{"name":"corvanta.dorazer.colored_annotations"}])")
                                  << QStringList(
                                             {QStringLiteral("corvanta.dorazer.groups_overview"),
                                              QStringLiteral(
                                                      "corvanta.dorazer.colored_annotations")});
        QTest::newRow("none") << QByteArray("[]") << QStringList();
        // An entry without a name keeps its place as an empty string, so three entries give three
        // names and b stays third.
        QTest::newRow("without name")
                << QByteArray(R"([{"name":"a"},{},{"name":"b"}])")
                << QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")});
    }

    void namesComeInTheAnswersOrder()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, names);
        ApiTestEnvironment api;
        api.server.script(featuresPath, {TestHttpServer::text(200, answer, "application/json")});
        FeatureService service;
        FeatureSpies spies(&service);

        service.sync();
        // Two events are a whole successful sync: the names first, then the completion.
        QVERIFY(TestTime::waitFor([&] { return spies.events.size() == 2; }, 15000));
        QCOMPARE(spies.events, QStringList({QStringLiteral("result"), QStringLiteral("complete")}));
        QCOMPARE(spies.results.first(), names);

        const QList<TestHttpServer::Request> sent = api.server.requestsTo(featuresPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("GET"));
        // The version of the answer's format is asked for in the media type, so a plain
        // application/json here would fail.
        QCOMPARE(sent.first().header("Accept"),
                 QByteArray("application/vnd.corvanta-features.1+json"));
    }

    void aRunningRequestServesTheSecondSync()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response slow
                = TestHttpServer::text(200, R"([{"name":"a"}])", "application/json");
        // The delay keeps the first request open long enough for the second sync() to meet it.
        slow.delayMs = 500;
        api.server.script(featuresPath, {slow});
        FeatureService service;
        FeatureSpies spies(&service);

        service.sync();
        // Waiting until the server has the request makes sure that the second call comes while the
        // first is under way.
        QVERIFY(TestTime::waitFor([&] { return api.server.requestsTo(featuresPath).size() == 1; },
                                  15000));
        service.sync();
        QVERIFY(TestTime::waitFor([&] { return spies.events.size() == 2; }, 15000));
        // The wait above ends at the second event. This pause gives a surplus request or signal
        // time to show up before the counts are checked.
        QTest::qWait(300);
        QCOMPARE(spies.events, QStringList({QStringLiteral("result"), QStringLiteral("complete")}));
        QCOMPARE(api.server.requestsTo(featuresPath).size(), 1);
    }

    void failureComesBeforeTheIncompleteSync_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})");
        // Status 200 with an object instead of an array must fail as well, so the shape of the
        // answer counts, not just the status.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"name":"a"})");
    }

    void failureComesBeforeTheIncompleteSync()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        ApiTestEnvironment api;
        api.server.script(featuresPath, {TestHttpServer::text(status, answer, "application/json")});
        FeatureService service;
        FeatureSpies spies(&service);

        service.sync();
        QVERIFY(TestTime::waitFor([&] { return spies.events.size() == 2; }, 15000));
        QTest::qWait(100);
        QCOMPARE(spies.events,
                 QStringList({QStringLiteral("failed"), QStringLiteral("incomplete")}));
        // The row with status 200 fails on its content, so there is no HTTP error status to
        // compare.
        if (status != 200)
            QCOMPARE(spies.errors.first().httpStatus().value(), status);
    }

    void cancelIsAlwaysAnnounced()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response hanging;
        hanging.hang = true;
        api.server.script(featuresPath, {hanging});
        FeatureService service;
        FeatureSpies spies(&service);

        service.cancel();
        // No event loop runs between the call and this check: the signal is sent from within
        // cancel(), even with nothing to cancel.
        QCOMPARE(spies.events, QStringList({QStringLiteral("cancelled")}));

        service.sync();
        QVERIFY(TestTime::waitFor([&] { return api.server.requestsTo(featuresPath).size() == 1; },
                                  15000));
        service.cancel();
        // Time for a late result or completion of the cancelled request to arrive; neither may
        // follow.
        QTest::qWait(200);
        QCOMPARE(spies.events,
                 QStringList({QStringLiteral("cancelled"), QStringLiteral("cancelled")}));

        // Nothing runs any more: the next sync asks again.
        api.server.script(featuresPath, {TestHttpServer::text(200, "[]", "application/json")});
        service.sync();
        QVERIFY(TestTime::waitFor([&] { return spies.events.size() == 4; }, 15000));
        // The first two events are the cancellations from above, so the new sync is judged from
        // index 2 on.
        QCOMPARE(spies.events.mid(2),
                 QStringList({QStringLiteral("result"), QStringLiteral("complete")}));
    }

    void instanceIsSharedUnlessSubstituted()
    {
        // Holding this pointer keeps the standard instance alive, so the last comparison cannot be
        // met by a new object at the same address.
        const FeatureService::Pointer standard = FeatureService::instance();
        QCOMPARE(FeatureService::instance().data(), standard.data());
        const FeatureService::Pointer substitute(new FeatureService);
        FeatureService::setOverwritten(substitute);
        QCOMPARE(FeatureService::instance().data(), substitute.data());
        // A null pointer takes the substitute away and brings the earlier instance back, which
        // also leaves the shared state as later tests expect it.
        FeatureService::setOverwritten(FeatureService::Pointer());
        QCOMPARE(FeatureService::instance().data(), standard.data());
    }
};

CORVANTA_TEST_CLASS(FeatureServiceTest)
#include "tst_FeatureService.moc"
