/*
 * Drives EntityAnnotationProvider against scripted answers and checks the requests sent, the
 * signals emitted and the annotations that result. Static helpers build records and wrap them in
 * the answer shape of either resource; a typical test scripts a path, fetches, waits until
 * isFetching() turns false and compares. Results are seen through two views: allEntities() gives
 * the top-level list, annotations() the filtered collection with children included. Observers are
 * connected before the fetch they watch, because an empty hash or a cached file finishes inside
 * the fetch() call.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "pdfViewer/EntityAnnotationProvider.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "pdfViewer/EntityAnnotationCache.h"
#include "remote/OApiRequestEnrichments.h"
#include "shared/settings/Settings.h"

// Enrichments of files as the web service's "enrichments" resource gives
// them, over the tests' HTTPS server.
class EntityAnnotationProviderTest : public QObject
{
    Q_OBJECT

    static QVariantMap enrichmentPosition(int page, double minx, double miny, double maxx,
                                          double maxy)
    {
        // The min pair and the max pair become the two corner points of one PdfRect;
        // convertsRecords() compares them unchanged, with no flip of the y axis.
        return {{QStringLiteral("pageId"), page},
                {QStringLiteral("boundingBox"),
                 QVariantMap {{QStringLiteral("minx"), minx},
                              {QStringLiteral("miny"), miny},
                              {QStringLiteral("maxx"), maxx},
                              {QStringLiteral("maxy"), maxy}}}};
    }

    // A record on page 1 unless positions are given.
    static QVariantMap
    enrichmentRecord(const QString &type, const QString &label, const QVariantList &children = {},
                     const QVariantList &positions = {enrichmentPosition(1, 10, 20, 110, 40)})
    {
        // The counter runs on through the whole test program, so ids are unique but depend on what
        // ran before. Tests therefore compare with the id in the record, not with a constant.
        // Children are built before their parent and get the lower ids.
        static int nextId = 1;
        QVariantMap record {{QStringLiteral("id"), nextId++}, {QStringLiteral("type"), type}};
        // Null and empty differ here: QString() leaves the key out, while QString("") keeps a
        // label that is present but empty. The conversion treats the two cases differently.
        if (!label.isNull())
            record.insert(QStringLiteral("label"), label);
        // An empty list drops the key altogether, which is how the "Missing position list" rows
        // are made.
        if (!positions.isEmpty())
            record.insert(QStringLiteral("positions"), positions);
        if (!children.isEmpty())
            record.insert(QStringLiteral("children"), children);
        return record;
    }

    static QVariantMap namedEntityRecord(const QString &label)
    {
        QVariantMap record = enrichmentRecord(QStringLiteral(".NamedEntity"), label);
        // With a link present, the conversion neither warns about a missing URI nor builds a web
        // search instead.
        record.insert(QStringLiteral("uri"), QStringLiteral("https://example.org/") + label);
        return record;
    }

    static TestHttpServer::Response tocAnswer(const QVariantList &records)
    {
        return ApiTestEnvironment::json(200, QVariantMap {{QStringLiteral("elements"), records}});
    }

    static TestHttpServer::Response entitiesAnswer(const QVariantList &records)
    {
        // Unlike the toc answer, which lists the records directly, this one wraps each record in a
        // map under "entity".
        QVariantList entities;
        for (const QVariant &record : records)
            entities.append(QVariantMap {{QStringLiteral("entity"), record}});
        return ApiTestEnvironment::json(200, QVariantMap {{QStringLiteral("entities"), entities}});
    }

    static QByteArray tocPath(const QString &hash)
    {
        // Scripting and counting both go through this helper, so a test cannot script one spelling
        // of the path and count another.
        return "/enrichments/toc/" + hash.toUtf8() + "/";
    }

    static QByteArray entitiesPath(const QString &hash)
    {
        return "/enrichments/entities/" + hash.toUtf8() + "/system/";
    }

    static QStringList labels(const QVector<EntityAnnotation::Pointer> &annotations)
    {
        // Keeps the order given, so comparisons on allEntities() also check that the service's
        // order survives.
        QStringList result;
        for (const EntityAnnotation::Pointer &annotation : annotations)
            result.append(annotation->label());
        return result;
    }

    static QStringList collectionLabels(const EntityAnnotationProvider &provider)
    {
        QStringList result;
        // The cast is unchecked and holds only while the provider's collection contains nothing
        // but entity annotations.
        for (const Annotation::Pointer &annotation : provider.annotations()->allAnnotations())
            result.append(static_cast<EntityAnnotation *>(annotation.data())->label());
        // Sorted, so expected lists are written alphabetically and say nothing about the
        // collection's own order.
        result.sort();
        return result;
    }

    static OApiEnrichmentAnnotation readRecord(const QVariantMap &map)
    {
        bool ok = false;
        QString error;
        const OApiEnrichmentAnnotation record
                = OApiEnrichmentAnnotation::fromQVariant(map, &ok, error);
        // Aborts instead of failing the test: a rejected record is a mistake in the test data, and
        // the QtTest checks use a plain return, which a function with a result cannot compile.
        if (!ok)
            qFatal("unreadable test record: %s", qPrintable(error));
        return record;
    }

    // Waits for the end of the whole fetch.
    static bool waitForFetch(const EntityAnnotationProvider &provider)
    {
        // The limit of 15 s leaves ample room for the longest fetch here, five polling rounds with
        // four pauses of 1000 ms.
        return TestTime::waitFor([&provider] { return !provider.isFetching(); }, 15000);
    }

private slots:
    // Qt Test calls this after every test function and data row, also after a failed one, so a
    // raised poll limit does not leak into the next test.
    void cleanup() { Settings::global()->remove(Settings::Debug_EnrichmentPollLimit); }

    // Each kind asks its own path for the file and converts what comes back.
    void fetchesKindFromItsPath_data()
    {
        // The fetch types travel as int, which needs no metatype registration for the enum.
        QTest::addColumn<int>("types");
        QTest::addColumn<QByteArray>("askedPath");
        QTest::addColumn<QByteArray>("otherPath");
        QTest::addColumn<int>("finishedKind");

        QTest::newRow("contents") << int(EntityAnnotationProvider::FetchContents)
                                  << tocPath(QStringLiteral("f00d"))
                                  << entitiesPath(QStringLiteral("f00d"))
                                  << int(EntityAnnotationProvider::FetchContents);
        QTest::newRow("entities") << int(EntityAnnotationProvider::FetchEntities)
                                  << entitiesPath(QStringLiteral("f00d"))
                                  << tocPath(QStringLiteral("f00d"))
                                  << int(EntityAnnotationProvider::FetchEntities);
    }

    void fetchesKindFromItsPath()
    {
        QFETCH(int, types);
        QFETCH(QByteArray, askedPath);
        QFETCH(QByteArray, otherPath);
        QFETCH(int, finishedKind);

        ApiTestEnvironment api;
        const QVariantList records
                = {enrichmentRecord(QStringLiteral(".Section"), QStringLiteral("Introduction")),
                   namedEntityRecord(QStringLiteral("Graphene"))};
        // Both paths get an answer, so a request to the wrong one shows up in the otherPath check
        // and not merely as a fetch without a result.
        api.server.script(tocPath(QStringLiteral("f00d")), {tocAnswer(records)});
        api.server.script(entitiesPath(QStringLiteral("f00d")), {entitiesAnswer(records)});

        EntityAnnotationProvider provider;
        // One list shared by the three handlers records the order across signals, which separate
        // spies could not show.
        QStringList events;
        connect(&provider, &EntityAnnotationProvider::fetchStarted, this,
                [&events] { events << QStringLiteral("started"); });
        // The signal is overloaded: the form without arguments ends the whole fetch, the one with
        // a FetchType ends a single kind.
        connect(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished), this,
                [&events] { events << QStringLiteral("finished"); });
        connect(&provider,
                QOverload<EntityAnnotationProvider::FetchType>::of(
                        &EntityAnnotationProvider::fetchFinished),
                this, [&events](EntityAnnotationProvider::FetchType kind) {
                    events << QStringLiteral("finished %1").arg(int(kind));
                });

        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchTypes(types));
        // Still true on return, as the answer can arrive only once the event loop runs.
        QVERIFY(provider.isFetching());
        QCOMPARE(provider.fileHash(), QStringLiteral("f00d"));
        QVERIFY(waitForFetch(provider));

        const QList<TestHttpServer::Request> asked = api.server.requestsTo(askedPath);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().method, QByteArray("GET"));
        QVERIFY(api.server.requestsTo(otherPath).isEmpty());
        // The kind's own end has to come before the end of the whole fetch, so a listener to the
        // latter finds the results in place.
        QCOMPARE(events,
                 QStringList({QStringLiteral("started"),
                              QStringLiteral("finished %1").arg(finishedKind),
                              QStringLiteral("finished")}));
        // This list is in the order of the answer, the collection below in alphabetical order,
        // hence the swapped labels.
        QCOMPARE(labels(provider.allEntities({})),
                 QStringList({QStringLiteral("Introduction"), QStringLiteral("Graphene")}));
        QCOMPARE(collectionLabels(provider),
                 QStringList({QStringLiteral("Graphene"), QStringLiteral("Introduction")}));
        QVERIFY(provider.fetchErrors().isEmpty());
    }

    // An empty hash ends at once, empties what the last file left and asks
    // the service nothing.
    void emptyHashFinishesWithoutRequest()
    {
        ApiTestEnvironment api;
        api.server.script(tocPath(QStringLiteral("f00d")),
                          {tocAnswer({enrichmentRecord(QStringLiteral(".Section"),
                                                       QStringLiteral("Introduction"))})});
        EntityAnnotationProvider provider;
        // Fills the provider first, so that the empty fetch has an annotation to remove.
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));
        QCOMPARE(collectionLabels(provider).size(), 1);
        // The count taken here is the baseline: the empty fetch must leave it unchanged.
        const int requests = api.server.requestCount();

        // Connected after the first fetch has ended, so its signals do not enter the list.
        QStringList events;
        connect(&provider, &EntityAnnotationProvider::fetchStarted, this,
                [&events] { events << QStringLiteral("started"); });
        connect(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished), this,
                [&events] { events << QStringLiteral("finished"); });
        QSignalSpy removed(
                provider.annotations().data(),
                QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationRemoved));
        provider.fetch(QString(), EntityAnnotationProvider::FetchAll);

        // Compared without waiting: both signals must have been emitted before fetch() returned.
        QCOMPARE(events, QStringList({QStringLiteral("started"), QStringLiteral("finished")}));
        QVERIFY(!provider.isFetching());
        // The one annotation left by the first file has to be announced as removed, not just
        // vanish from the collection, since views follow the signal.
        QCOMPARE(removed.size(), 1);
        QVERIFY(provider.annotations()->allAnnotations().isEmpty());
        QVERIFY(provider.allEntities({}).isEmpty());
        // Gives a request sent by mistake time to reach the server before the count is compared.
        QTest::qWait(100);
        QCOMPARE(api.server.requestCount(), requests);
    }

    // A new fetch cancels the running one: the late answer for the first
    // file adds nothing.
    void secondFetchCancelsFirst()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response late
                = tocAnswer({enrichmentRecord(QStringLiteral(".Section"), QStringLiteral("Late"))});
        // Holds the first answer back long enough for the second fetch to start in between.
        late.delayMs = 400;
        api.server.script(tocPath(QStringLiteral("aaaa")), {late});
        api.server.script(tocPath(QStringLiteral("bbbb")),
                          {tocAnswer({enrichmentRecord(QStringLiteral(".Section"),
                                                       QStringLiteral("Current"))})});

        EntityAnnotationProvider provider;
        QSignalSpy started(&provider, &EntityAnnotationProvider::fetchStarted);
        QSignalSpy finished(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished));
        provider.fetch(QStringLiteral("aaaa"), EntityAnnotationProvider::FetchContents);
        // The second fetch must wait until the server has the first request. Otherwise the
        // cancelled request might never be sent, and there would be no late answer to ignore.
        QTRY_COMPARE(api.server.requestsTo(tocPath(QStringLiteral("aaaa"))).size(), 1);
        provider.fetch(QStringLiteral("bbbb"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));
        // Past the time the first file's answer is sent.
        QTest::qWait(800);

        QCOMPARE(labels(provider.allEntities({})), QStringList({QStringLiteral("Current")}));
        QCOMPARE(collectionLabels(provider), QStringList({QStringLiteral("Current")}));
        QCOMPARE(provider.fileHash(), QStringLiteral("bbbb"));
        // Two calls to fetch() share one started and one finished signal: the second takes over
        // the running fetch, and the cancelled one does not report an end of its own.
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
        // Cancelling is not a failure, so the dropped request leaves no error behind.
        QVERIFY(provider.fetchErrors().isEmpty());
    }

    // A failed kind is recorded, the other kind's annotations stay; a 404 is
    // expected (no enrichment) and not logged as an API error.
    void failedKindRecordedAndOtherKept_data()
    {
        // Both rows record the error; they differ in whether the status also reaches the log.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no enrichment") << 404 << false;
        QTest::newRow("server fault") << 500 << true;
    }

    void failedKindRecordedAndOtherKept()
    {
        QFETCH(int, status);
        QFETCH(bool, logged);

        // Created before the environment and the provider, so it captures from the start and
        // outlives them both.
        LogCapture log;
        ApiTestEnvironment api;
        api.server.script(tocPath(QStringLiteral("f00d")),
                          {tocAnswer({enrichmentRecord(QStringLiteral(".Section"),
                                                       QStringLiteral("Introduction"))})});
        api.server.script(entitiesPath(QStringLiteral("f00d")),
                          {ApiTestEnvironment::json(status, QVariantMap())});

        EntityAnnotationProvider provider;
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchAll);
        QVERIFY(waitForFetch(provider));

        // One error for two kinds: the contents succeeded and add no entry.
        QCOMPARE(provider.fetchErrors().size(), 1);
        QCOMPARE(provider.fetchErrors().first().networkError().httpStatus(), status);
        QCOMPARE(labels(provider.allEntities({})), QStringList({QStringLiteral("Introduction")}));
        QCOMPARE(collectionLabels(provider), QStringList({QStringLiteral("Introduction")}));
        // Compares two booleans, so it checks both ways: "Status 500" must appear in the log,
        // "Status 404" must not.
        QCOMPARE(log.text().contains(QStringLiteral("Status %1").arg(status)), logged);
    }

    // The Outline filter keeps a table's outline child but not the table;
    // allEntities looks at the top level only.
    void filterVisitsChildrenOfFilteredOut()
    {
        ApiTestEnvironment api;
        api.server.script(
                tocPath(QStringLiteral("f00d")),
                {tocAnswer({enrichmentRecord(QStringLiteral(".Table"), QStringLiteral("Table 1"),
                                             {enrichmentRecord(QStringLiteral(".Section"),
                                                               QStringLiteral("Table notes"))}),
                            enrichmentRecord(QStringLiteral(".Title"), QStringLiteral("Title"))})});
        EntityAnnotationProvider provider;
        // An Option holding a set restricts the types; the empty Option {} used below means no
        // restriction.
        const Option<EntityAnnotationProvider::EntityTypes> outlineOnly(
                EntityAnnotationProvider::EntityTypes({EntityAnnotation::Outline}));
        // Set before the fetch, so the collection is filtered while it is filled.
        provider.setFilter(outlineOnly);
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));

        // The child "Table notes" is present although its parent is filtered out: the filter
        // judges each annotation by its own type and goes on into the children.
        QCOMPARE(collectionLabels(provider),
                 QStringList({QStringLiteral("Table notes"), QStringLiteral("Title")}));
        // allEntities() takes its own filter and does not go down into children, so "Table notes"
        // is missing here. The call with {} returns the table even though the provider's filter
        // hides it from the collection.
        QCOMPARE(labels(provider.allEntities(outlineOnly)), QStringList({QStringLiteral("Title")}));
        QCOMPARE(labels(provider.allEntities({})),
                 QStringList({QStringLiteral("Table 1"), QStringLiteral("Title")}));

        // Attached after the fetch, so it counts what the change of filter adds.
        QSignalSpy added(provider.annotations().data(), &AnnotationCollection::annotationAdded);
        provider.setFilter({});
        // Three and not one: "Table notes" and "Title" were in the collection already and are
        // announced again together with the table. A change of filter thus refills the collection
        // instead of adding the difference.
        QCOMPARE(added.size(), 3);
        QCOMPARE(collectionLabels(provider),
                 QStringList({QStringLiteral("Table 1"), QStringLiteral("Table notes"),
                              QStringLiteral("Title")}));
    }

    // With the default poll limit a 202 ends the fetch: recorded, no retry.
    void acceptedEndsFetchWithDefaultLimit()
    {
        ApiTestEnvironment api;
        // Answers any number of requests, so an unwanted retry would be served and counted.
        api.server.setHandler([](const TestHttpServer::Request &) {
            return ApiTestEnvironment::json(202, QVariantMap());
        });
        EntityAnnotationProvider provider;
        QSignalSpy finished(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished));
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));
        // Longer than the default polling interval of 1000 ms, so a scheduled retry would have
        // arrived by now.
        QTest::qWait(1500);

        QCOMPARE(api.server.requestsTo(tocPath(QStringLiteral("f00d"))).size(), 1);
        QCOMPARE(finished.size(), 1);
        // A 202 counts as success in HTTP, yet it brings no enrichment, so the provider reports it
        // as an error of the fetch.
        QCOMPARE(provider.fetchErrors().size(), 1);
        QCOMPARE(provider.fetchErrors().first().networkError().httpStatus(), 202);
    }

    // With the limit raised, each 202 or 204 is asked again 1000 ms later,
    // at most 5 rounds in all, and the fetch ends once after the last.
    void pollsUpToLimit()
    {
        Settings::global()->setValue(Settings::Debug_EnrichmentPollLimit, 5,
                                     Settings::RunOnlyStorage);
        ApiTestEnvironment api;
        int round = 0;
        api.server.setHandler([&round](const TestHttpServer::Request &) {
            // The counter rises before the test, so odd rounds get 202 and even ones 204: 202,
            // 204, 202, 204, 202. Both codes have to keep the polling going.
            return ApiTestEnvironment::json(++round % 2 ? 202 : 204, QVariantMap());
        });
        EntityAnnotationProvider provider;
        QSignalSpy finished(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished));
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
        // Stops between rounds four and five to look at the middle of the polling: the fetch must
        // still be running, and no intermediate answer may have been announced as the end.
        QTRY_COMPARE_WITH_TIMEOUT(api.server.requestCount(), 4, 10000);
        QVERIFY(provider.isFetching());
        QCOMPARE(finished.size(), 0);
        QVERIFY(waitForFetch(provider));
        // One and a half intervals, enough for a sixth request to show itself.
        QTest::qWait(1500);

        const QList<TestHttpServer::Request> asked
                = api.server.requestsTo(tocPath(QStringLiteral("f00d")));
        QCOMPARE(asked.size(), 5);
        // Compares neighbouring arrival times at the server. The bound is 950 and not 1000 to
        // allow 50 ms of timer and transport jitter; i = 1 is the gap before round 2, hence i + 1
        // in the message.
        for (int i = 1; i < asked.size(); ++i)
            QVERIFY2(asked.at(i).receivedMs - asked.at(i - 1).receivedMs >= 950,
                     qPrintable(QStringLiteral("round %1 came early").arg(i + 1)));
        QCOMPARE(finished.size(), 1);
        // Five answers without a result leave a single error, so those of earlier rounds are not
        // piled up.
        QCOMPARE(provider.fetchErrors().size(), 1);
        const int lastStatus = provider.fetchErrors().first().networkError().httpStatus();
        QVERIFY(lastStatus == 202 || lastStatus == 204);
    }

    // A poll that meets the result ends with it, without errors; the kind
    // already answered is not asked again.
    void pollEndsWithResult()
    {
        Settings::global()->setValue(Settings::Debug_EnrichmentPollLimit, 5,
                                     Settings::RunOnlyStorage);
        ApiTestEnvironment api;
        // Answers are used up in order, so the three entries make exactly two further polls after
        // the first request.
        api.server.script(tocPath(QStringLiteral("f00d")),
                          {ApiTestEnvironment::json(202, QVariantMap()),
                           ApiTestEnvironment::json(204, QVariantMap()),
                           tocAnswer({enrichmentRecord(QStringLiteral(".Section"),
                                                       QStringLiteral("Introduction"))})});
        api.server.script(entitiesPath(QStringLiteral("f00d")),
                          {entitiesAnswer({namedEntityRecord(QStringLiteral("Graphene"))})});
        EntityAnnotationProvider provider;
        // Replaces the default interval, so the two repeats cost about 100 ms instead of two
        // seconds.
        provider.setPollingInterval(50);
        QSignalSpy finished(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished));
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchAll);
        QVERIFY(waitForFetch(provider));

        // Three requests for the contents against one for the entities: a new round covers just
        // the kinds that still lack a result.
        QCOMPARE(api.server.requestsTo(tocPath(QStringLiteral("f00d"))).size(), 3);
        QCOMPARE(api.server.requestsTo(entitiesPath(QStringLiteral("f00d"))).size(), 1);
        QCOMPARE(finished.size(), 1);
        // The 202 and 204 met on the way are forgotten once the result is there.
        QVERIFY(provider.fetchErrors().isEmpty());
        QCOMPARE(collectionLabels(provider),
                 QStringList({QStringLiteral("Graphene"), QStringLiteral("Introduction")}));
    }

    // A cached file is served without a request, to the same signals.
    void cachedFileIsNotAskedAgain()
    {
        ApiTestEnvironment api;
        api.server.setHandler([](const TestHttpServer::Request &request) {
            // The label is the request's path, so the collection itself tells which file's answer
            // it shows.
            return tocAnswer({enrichmentRecord(QStringLiteral(".Section"),
                                               QString::fromUtf8(request.path()))});
        });
        EntityAnnotationProvider provider;
        // One top-level annotation per file, so both files fit well within a cost of 100 and
        // neither pushes the other out.
        provider.setCache(QSharedPointer<EntityAnnotationCache>::create(100));
        provider.fetch(QStringLiteral("aaaa"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));
        // Fetching another file in between makes the provider let go of the first one's
        // annotations; the third fetch can then be answered from the cache alone.
        provider.fetch(QStringLiteral("bbbb"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));

        QStringList events;
        connect(&provider, &EntityAnnotationProvider::fetchStarted, this,
                [&events] { events << QStringLiteral("started"); });
        connect(&provider, QOverload<>::of(&EntityAnnotationProvider::fetchFinished), this,
                [&events] { events << QStringLiteral("finished"); });
        provider.fetch(QStringLiteral("aaaa"), EntityAnnotationProvider::FetchContents);
        // No wait here: a cached file has to deliver both signals and its annotations before
        // fetch() returns.
        QCOMPARE(events, QStringList({QStringLiteral("started"), QStringLiteral("finished")}));
        QCOMPARE(collectionLabels(provider), QStringList({QString::fromUtf8(tocPath("aaaa"))}));
        QTest::qWait(100);
        QCOMPARE(api.server.requestsTo(tocPath(QStringLiteral("aaaa"))).size(), 1);
        // One request per file, none for the repeated one.
        QCOMPARE(api.server.requestCount(), 2);
    }

    // More top-level annotations than the cache's maximum cost: never kept.
    void oversizedFileIsNotCached()
    {
        ApiTestEnvironment api;
        QVariantList records;
        // A cost of 150 against the maximum of 100 set below.
        for (int i = 0; i < 150; ++i)
            records.append(enrichmentRecord(QStringLiteral(".Section"), QString::number(i)));
        api.server.setHandler(
                [records](const TestHttpServer::Request &) { return tocAnswer(records); });
        EntityAnnotationProvider provider;
        provider.setCache(QSharedPointer<EntityAnnotationCache>::create(100));
        for (int round = 0; round < 2; ++round) {
            provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
            QVERIFY(waitForFetch(provider));
            // Being too large for the cache must not harm the fetch itself: both rounds deliver
            // the full list.
            QCOMPARE(provider.allEntities({}).size(), 150);
        }
        // The same file asked twice gives two requests, so the second round was not served from
        // the cache.
        QCOMPARE(api.server.requestCount(), 2);
    }

    // "No enrichment" holds for the file and is kept as an empty entry; a
    // failure that may pass is not, so the next fetch asks again and gets
    // the outline.
    void failuresCachedOnlyWhenLasting_data()
    {
        QTest::addColumn<int>("status"); // 0: no connection
        QTest::addColumn<bool>("cached");
        // In these rows cached means that the second fetch is answered without a request, and
        // therefore stays empty.
        QTest::newRow("no enrichment") << 404 << true;
        QTest::newRow("server fault") << 500 << false;
        QTest::newRow("unavailable") << 503 << false;
        QTest::newRow("still analysing") << 202 << false;
        QTest::newRow("offline") << 0 << false;
    }

    void failuresCachedOnlyWhenLasting()
    {
        QFETCH(int, status);
        QFETCH(bool, cached);

        ApiTestEnvironment api;
        // Kept so the offline row can point the session back at the running server for its second
        // fetch.
        const QUrl serverEndpoint = api.session().endpoint(DefaultEndpoints::Api);
        const TestHttpServer::Response outline = tocAnswer(
                {enrichmentRecord(QStringLiteral(".Section"), QStringLiteral("Introduction"))});
        if (status == 0) {
            QUrl closed = serverEndpoint;
            // Nothing listens on this port, so the first fetch fails without an HTTP status and
            // does not use up a scripted answer. The outline is therefore the only answer needed,
            // while the other rows script the failing status in front of it.
            closed.setPort(TestHttpServer::closedPort());
            api.session().setEndpoint(closed);
            api.server.script(tocPath(QStringLiteral("f00d")), {outline});
        } else {
            api.server.script(tocPath(QStringLiteral("f00d")),
                              {ApiTestEnvironment::json(status, QVariantMap()), outline});
        }

        EntityAnnotationProvider provider;
        provider.setCache(QSharedPointer<EntityAnnotationCache>::create(100));
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));
        QCOMPARE(provider.fetchErrors().size(), 1);
        // Without a connection there is no status line, and httpStatus() is expected to be 0, the
        // same value that marks the row.
        QCOMPARE(provider.fetchErrors().first().networkError().httpStatus(), status);
        QVERIFY(provider.allEntities({}).isEmpty());

        // Takes effect in the offline row; for the others the endpoint is unchanged.
        api.session().setEndpoint(serverEndpoint);
        provider.fetch(QStringLiteral("f00d"), EntityAnnotationProvider::FetchContents);
        QVERIFY(waitForFetch(provider));
        // First term for the first fetch, second for the repeat. 404 gives 1 + 0 = 1, 500 gives 1
        // + 1 = 2, and offline gives 0 + 1 = 1, as its first attempt never reached the server.
        const int expectedRequests = (status == 0 ? 0 : 1) + (cached ? 0 : 1);
        QCOMPARE(api.server.requestsTo(tocPath(QStringLiteral("f00d"))).size(), expectedRequests);
        QCOMPARE(labels(provider.allEntities({})),
                 cached ? QStringList() : QStringList({QStringLiteral("Introduction")}));
        // Holds for the cached 404 too: the empty entry is served as a plain result, not as a
        // repeated error.
        QVERIFY(provider.fetchErrors().isEmpty());
    }

    // Records become annotations, or are dropped with a warning.
    void convertsRecords_data()
    {
        // When converted is false the columns after it are mere fillers, because the test returns
        // before it compares them.
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("warning"); // a pattern; empty for none
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<PdfRect>>("region");
        QTest::addColumn<QStringList>("children");

        // Page 2 differs from the helper's default of page 1, so a region taken from the wrong
        // place would not match.
        const QVariantList onePosition = {enrichmentPosition(2, 10, 20, 110, 40)};
        const QList<PdfRect> oneRect = {PdfRect(2, QPointF(10, 20), QPointF(110, 40))};

        QTest::newRow("no positions")
                << enrichmentRecord(QStringLiteral(".Section"), QStringLiteral("Methods"), {},
                                    QVariantList())
                << QStringLiteral("^Missing position list for annotation$") << false << QString()
                << 0 << QList<PdfRect>() << QStringList();
        // Children do not rescue a parent without positions: the valid "Sampling" section goes
        // with it, and a null pointer is expected for the whole branch.
        QTest::newRow("no positions, with children") << enrichmentRecord(
                QStringLiteral(".Section"), QStringLiteral("Methods"),
                {enrichmentRecord(QStringLiteral(".Section"), QStringLiteral("Sampling"))},
                QVariantList()) << QStringLiteral("^Missing position list for annotation$")
                                                     << false << QString() << 0 << QList<PdfRect>()
                                                     << QStringList();
        // The null QString leaves the label out of the record, and that is what makes the
        // conversion give it up.
        QTest::newRow("no label") << enrichmentRecord(QStringLiteral(".Section"), QString())
                                  << QStringLiteral("^No label for entity annotation$") << false
                                  << QString() << 0 << QList<PdfRect>() << QStringList();

        // Here the label is present but empty. Such a record is kept and takes its text from
        // "normalized", in contrast to the row above.
        QVariantMap normalizedOnly
                = enrichmentRecord(QStringLiteral(".NamedEntity"), QString(""), {}, onePosition);
        normalizedOnly.insert(QStringLiteral("normalized"), QStringLiteral("Cell cycle"));
        normalizedOnly.insert(QStringLiteral("uri"), QStringLiteral("https://example.org/cc"));
        QTest::newRow("normalized text for empty label")
                << normalizedOnly << QString() << true << QStringLiteral("Cell cycle")
                << int(EntityAnnotation::SystemEntity) << oneRect << QStringList();

        // Same record with a label of its own, to show that "normalized" takes precedence and is
        // not just a fallback.
        QVariantMap normalizedWins = normalizedOnly;
        normalizedWins.insert(QStringLiteral("label"), QStringLiteral("cell-cycle"));
        QTest::newRow("normalized text replaces label")
                << normalizedWins << QString() << true << QStringLiteral("Cell cycle")
                << int(EntityAnnotation::SystemEntity) << oneRect << QStringList();

        // An unknown type is not a reason to drop the record: it is kept as an Outline, with a
        // warning. The dot is escaped because the warning is matched as a regular expression.
        QTest::newRow("unknown type") << enrichmentRecord(
                QStringLiteral(".Equation"), QStringLiteral("E = mc2"), {}, onePosition)
                                      << QStringLiteral("^Unknown annotation type \"\\.Equation\"$")
                                      << true << QStringLiteral("E = mc2")
                                      << int(EntityAnnotation::Outline) << oneRect << QStringList();
        QTest::newRow("table") << enrichmentRecord(QStringLiteral(".Table"), QStringLiteral("T1"),
                                                   {}, onePosition)
                               << QString() << true << QStringLiteral("T1")
                               << int(EntityAnnotation::Table) << oneRect << QStringList();
        QTest::newRow("figure") << enrichmentRecord(QStringLiteral(".Figure"), QStringLiteral("F1"),
                                                    {}, onePosition)
                                << QString() << true << QStringLiteral("F1")
                                << int(EntityAnnotation::Figure) << oneRect << QStringList();
        // Also becomes an Outline, but as a known type, so no warning is expected.
        QTest::newRow("paragraph") << enrichmentRecord(QStringLiteral(".Paragraph"),
                                                       QStringLiteral("P1"), {}, onePosition)
                                   << QString() << true << QStringLiteral("P1")
                                   << int(EntityAnnotation::Outline) << oneRect << QStringList();

        // A child without a label is dropped; the others keep their order.
        QTest::newRow("region per position, children in order")
                << enrichmentRecord(
                           QStringLiteral(".Section"), QStringLiteral("Results"),
                           {enrichmentRecord(QStringLiteral(".Section"), QStringLiteral("First")),
                            enrichmentRecord(QStringLiteral(".Section"), QString()),
                            enrichmentRecord(QStringLiteral(".Figure"), QStringLiteral("Second"))},
                           {enrichmentPosition(3, 50, 700, 300, 720),
                            enrichmentPosition(4, 50.5, 60, 300, 90.25)})
                << QStringLiteral("^No label for entity annotation$") << true
                << QStringLiteral("Results") << int(EntityAnnotation::Outline)
                << QList<PdfRect>({PdfRect(3, QPointF(50, 700), QPointF(300, 720)),
                                   PdfRect(4, QPointF(50.5, 60), QPointF(300, 90.25))})
                << QStringList({QStringLiteral("First"), QStringLiteral("Second")});
    }

    // Calls the static conversion directly, without a provider or server, and checks the result
    // field by field.
    void convertsRecords()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, warning);
        QFETCH(bool, converted);
        QFETCH(QString, label);
        QFETCH(int, type);
        QFETCH(QList<PdfRect>, region);
        QFETCH(QStringList, children);

        // Works both ways: the matching warning is kept out of the output, and the test fails if
        // it never comes. It has to be set up before the conversion that emits it.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        const EntityAnnotation::Pointer annotation
                = EntityAnnotationProvider::convertEnrichmentAnnotation(QStringLiteral("f00d"),
                                                                        readRecord(record));
        QCOMPARE(bool(annotation), converted);
        // A dropped record gives a null pointer, so nothing below may be reached for it.
        if (!converted)
            return;
        QCOMPARE(annotation->label(), label);
        QCOMPARE(int(annotation->entityType()), type);
        QCOMPARE(annotation->fileHash(), QStringLiteral("f00d"));
        // Read back from the record, since the helper's running counter makes the number
        // unpredictable.
        QCOMPARE(annotation->localId(), record.value(QStringLiteral("id")).toInt());
        // The value is not fixed by the record, so the test asks only that there is one.
        QVERIFY(!annotation->uuid().isEmpty());
        // QCOMPARE returns on a mismatch, which keeps at(i) in the loop within both lists.
        QCOMPARE(annotation->region().size(), region.size());
        for (int i = 0; i < region.size(); ++i) {
            QCOMPARE(annotation->region().at(i).pageNumber(), region.at(i).pageNumber());
            QCOMPARE(annotation->region().at(i).rect(), region.at(i).rect());
        }
        QStringList childLabels;
        // Labels are gathered in the annotation's order and left unsorted, so a child out of place
        // fails the comparison.
        for (const EntityAnnotation::Pointer &child : annotation->children())
            childLabels.append(child->label());
        QCOMPARE(childLabels, children);
    }

    // A named entity without a link searches the web site for its label.
    void namedEntityWithoutUriSearchesLabel()
    {
        // A made-up host, so the expected link does not depend on the configured one.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("web.example.test"), Settings::RunOnlyStorage);
        // The label holds a space, "&", "=" and "+", characters that change meaning in a query
        // string unless they are encoded.
        QVariantMap record = enrichmentRecord(QStringLiteral(".NamedEntity"),
                                              QStringLiteral("R&D = C++ cycle"));
        record.insert(QStringLiteral("description"), QStringLiteral("A process"));
        record.insert(QStringLiteral("classLabel"), QStringLiteral("Process"));
        record.insert(QStringLiteral("data"), QStringLiteral("<p/>"));
        // The plus signs are escaped because the text is a pattern; unescaped they would be
        // quantifiers.
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral(
                        "^Missing URI for system entity annotation \"R&D = C\\+\\+ cycle\"$")));
        const EntityAnnotation::Pointer annotation
                = EntityAnnotationProvider::convertEnrichmentAnnotation(QStringLiteral("f00d"),
                                                                        readRecord(record));
        // Removed right after use and before the first check. A failing check returns from the
        // test, and cleanup() resets just the poll limit, so a later removal could be skipped.
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        QVERIFY(annotation);
        QCOMPARE(annotation->entityType(), EntityAnnotation::SystemEntity);
        QCOMPARE(annotation->description(), QStringLiteral("A process"));
        QCOMPARE(annotation->classLabel(), QStringLiteral("Process"));
        QCOMPARE(annotation->contentXml(), QStringLiteral("<p/>"));

        const QUrl search(annotation->entityUri());
        QCOMPARE(search.scheme(), QStringLiteral("https"));
        QCOMPARE(search.host(), QStringLiteral("web.example.test"));
        QCOMPARE(search.path(), QStringLiteral("/research-papers/search"));
        const QUrlQuery query(search);
        // An unencoded "&" would split the label into two items, "query" with the value "R" and a
        // second one starting with "D"; a single item shows that it was encoded.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        // Full decoding turns the percent escapes back into the label. QUrlQuery does not read "+"
        // as a space, so a label encoded the form way would not compare equal.
        QCOMPARE(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
                 QStringLiteral("R&D = C++ cycle"));
    }

    void summaryCountsTypes()
    {
        QVector<EntityAnnotation::Pointer> annotations;
        // The two tables are not adjacent, so the summary has to count by type and not by runs of
        // equal neighbours.
        for (EntityAnnotation::EntityType type :
             {EntityAnnotation::Table, EntityAnnotation::Outline, EntityAnnotation::Table}) {
            // The strings and the date stay null, as the summary is expected to depend on the type
            // alone.
            EntityAnnotation::Pointer annotation = EntityAnnotation::create(
                    QString(), QString(), QString(), QDateTime(), Annotation::Linked);
            annotation->setEntityType(type);
            annotations.append(annotation);
        }
        // Split and sorted before comparing, so the order of the types in the summary is left
        // open. The plural is fixed, also for a count of one: "1 Outlines".
        QStringList parts = annotListSummary(annotations).split(QStringLiteral(", "));
        parts.sort();
        QCOMPARE(parts, QStringList({QStringLiteral("1 Outlines"), QStringLiteral("2 Tables")}));
        // An empty list gives an empty text, with no zero counts.
        QCOMPARE(annotListSummary({}), QString());
    }
};

// Keep the .moc include after the class: it holds the meta-object code for a Q_OBJECT class
// defined in this .cpp, including the table through which Qt Test finds the private slots.
CORVANTA_TEST_CLASS(EntityAnnotationProviderTest)
#include "tst_EntityAnnotationProvider.moc"
