/*
 * Runs the paged walks over documents, trash and folders, and the collection of all document ids,
 * against the test environment's HTTP server, then checks what was handed over and which requests
 * were sent. A test builds an ApiTestEnvironment, installs a handler that answers from a
 * PagedListing, starts a walk and lets the event loop turn until the WalkLog is finished or
 * failed. A walk asks for its next page by sending the last id it received as the marker, and an
 * empty page ends it. Handlers and callbacks capture locals by reference, so listing and log have
 * to outlive the walk.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "remote/PagedListing.h"

#include "remote/ApiPagedWalk.h"
#include "remote/ApiProcessDocuments.h"
#include "remote/ApiProcessFolders.h"
#include "remote/OpenApiGetDocuments.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// What a walk handed to its callbacks, in order.
struct WalkLog
{
    // How much lands here depends on the helper: walkDocuments() logs documents, progress, errors
    // and the end, while walkFolders() logs progress alone. Folder tests therefore compare this
    // list with progress lines and check ids and the flags separately.
    QStringList events;
    QStringList ids;
    bool finished = false;
    bool failed = false;

    // A failure ends the wait just as a normal end does, so a true result doesn't mean success.
    // Tests that care check failed, finished or the last event afterwards. False means that
    // neither came in time.
    bool wait(int timeoutMs = 15000)
    {
        return TestTime::waitFor([this] { return finished || failed; }, timeoutMs);
    }
};

// Returns before any document has arrived; the callbacks run later from the event loop. That is
// why inside is copied into the lambda, while log is held by reference and must stay alive. The id
// is logged before inside runs, so a cancel made from inside on doc-5 still leaves five ids in the
// log.
void walkDocuments(ApiProcessDocuments &walker, WalkLog &log,
                   ApiProcessDocuments::DocumentType type = ApiProcessDocuments::Documents,
                   ApiProcessDocuments::ProcessType process = ApiProcessDocuments::ProcessPerPage,
                   std::function<void(const OApiUserDocument &)> inside = {})
{
    walker.withEachDocument(
            [&log, inside](const OApiUserDocument &document) {
                log.events << QStringLiteral("document ") + document.id();
                log.ids << document.id();
                // An empty std::function throws when called, and the default argument is an empty
                // one.
                if (inside)
                    inside(document);
            },
            [&log](const ApiError &) {
                log.events << QStringLiteral("error");
                log.failed = true;
            },
            [&log](quint64 processed) {
                log.events << QStringLiteral("progress %1").arg(processed);
            },
            [&log] {
                log.events << QStringLiteral("finished");
                log.finished = true;
            },
            QString(), type, process);
}

void walkFolders(ApiProcessFolders &walker, WalkLog &log,
                 ApiProcessFolders::ProcessType process = ApiProcessFolders::ProcessPerPage)
{
    walker.withEachFolder([&log](const OApiFolder &folder) { log.ids << folder.id(); },
                          [&log](const ApiError &) { log.failed = true; },
                          [&log](quint64 processed, quint64 total) {
                              // Folder progress carries a total as well, written after the slash:
                              // 20 folders handled of 30 announced gives "progress 20/30".
                              log.events
                                      << QStringLiteral("progress %1/%2").arg(processed).arg(total);
                          },
                          [&log] { log.finished = true; }, QString(), process);
}

// Gives one entry per request, in the order received. A request without a marker yields an empty
// string, the same as one with an empty marker, so a test that must tell the two apart also asks
// hasQueryItem().
QStringList markersOf(const QList<TestHttpServer::Request> &requests)
{
    QStringList markers;
    for (const TestHttpServer::Request &request : requests)
        markers << PagedListing::query(request).queryItemValue(QStringLiteral("marker"));
    return markers;
}

} // namespace

// The tests build their own environment, walkers and logs, so request counts start at zero in each
// and no walk state passes from one test to the next.
class ApiWalkersTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty first page is a normal end, not an error: progress is still reported once, with
    // zero, and then the walk finishes.
    void emptyListings()
    {
        ApiTestEnvironment api;
        const PagedListing empty;
        api.server.setHandler([&](const TestHttpServer::Request &r) { return empty.page(r); });

        ApiProcessDocuments documents;
        WalkLog documentLog;
        walkDocuments(documents, documentLog);
        QVERIFY(documentLog.wait());
        QCOMPARE(documentLog.events,
                 (QStringList {QStringLiteral("progress 0"), QStringLiteral("finished")}));

        ApiProcessFolders folders;
        WalkLog folderLog;
        walkFolders(folders, folderLog);
        QVERIFY(folderLog.wait());
        QCOMPARE(folderLog.events, QStringList {QStringLiteral("progress 0/0")});
        QVERIFY(folderLog.ids.isEmpty());
        // Both walkers used the same server, so two requests mean one for each: an empty first
        // page isn't followed by another request.
        QCOMPARE(api.server.requestCount(), 2);
    }

    // The enum travels as an int, which QTest can store without a metatype declaration for it; the
    // test casts it back.
    void pagesFollowTheLastId_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("library") << int(ApiProcessDocuments::Documents)
                                 << QByteArray("/documents/");
        QTest::newRow("trash") << int(ApiProcessDocuments::Trash) << QByteArray("/trash/");
    }

    // Uses exactly one full page. With 20 records and a limit of 20 the walk can't know that it
    // has everything, so it asks again with marker doc-20 and the empty answer ends it. The events
    // are progress 20, the 20 documents, progress 20 again and finished.
    void pagesFollowTheLastId()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, path);

        ApiTestEnvironment api;
        const PagedListing listing = PagedListing::documents(20);
        api.server.setHandler([&](const TestHttpServer::Request &r) { return listing.page(r); });

        ApiProcessDocuments walker;
        WalkLog log;
        walkDocuments(walker, log, ApiProcessDocuments::DocumentType(type));
        QVERIFY(log.wait());
        QCOMPARE(log.ids.size(), 20);
        QCOMPARE(log.ids.first(), QStringLiteral("doc-1"));
        QCOMPARE(log.events.last(), QStringLiteral("finished"));
        QCOMPARE(log.events.first(), QStringLiteral("progress 20"));
        // The empty page reports progress too, with the total unchanged, right before the end.
        QCOMPARE(log.events.at(log.events.size() - 2), QStringLiteral("progress 20"));

        const QList<TestHttpServer::Request> sent = api.server.requestsTo(path);
        QCOMPARE(sent.size(), 2);
        // Equal to the count for the expected path, so nothing was requested from any other path.
        QCOMPARE(api.server.requestCount(), 2);
        QCOMPARE(markersOf(sent), (QStringList {QString(), QStringLiteral("doc-20")}));
        const QUrlQuery first = PagedListing::query(sent.first());
        // markersOf() showed an empty string for the first request; this makes sure that the
        // parameter is absent and not sent without a value.
        QVERIFY(!first.hasQueryItem(QStringLiteral("marker")));
        QVERIFY(!first.hasQueryItem(QStringLiteral("group_id")));
        QCOMPARE(first.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
        QCOMPARE(first.queryItemValue(QStringLiteral("view")), QStringLiteral("all"));
    }

    // With 45 documents the pages hold 20, 20, 5 and 0 records. The short third page doesn't end
    // the walk, the empty fourth one does, hence four requests and 45 reported twice. With
    // ProcessAtEnd all progress lines come before the first document.
    void atEndHandsOverAfterTheEmptyPage()
    {
        ApiTestEnvironment api;
        const PagedListing listing = PagedListing::documents(45);
        api.server.setHandler([&](const TestHttpServer::Request &r) { return listing.page(r); });

        ApiProcessDocuments walker;
        WalkLog log;
        walkDocuments(walker, log, ApiProcessDocuments::Documents,
                      ApiProcessDocuments::ProcessAtEnd);
        QVERIFY(log.wait());
        QStringList expected {QStringLiteral("progress 20"), QStringLiteral("progress 40"),
                              QStringLiteral("progress 45"), QStringLiteral("progress 45")};
        for (int i = 1; i <= 45; ++i)
            expected << QStringLiteral("document doc-%1").arg(i);
        expected << QStringLiteral("finished");
        QCOMPARE(log.events, expected);
        QCOMPARE(api.server.requestCount(), 4);
    }

    // Cancels from within the walker's own document callback. The other 15 documents of the page
    // already received must not be handed over, no second page may be requested, and the finished
    // callback must stay silent.
    void cancelInsideACallbackStopsTheWalk()
    {
        ApiTestEnvironment api;
        const PagedListing listing = PagedListing::documents(45);
        api.server.setHandler([&](const TestHttpServer::Request &r) { return listing.page(r); });

        ApiProcessDocuments walker;
        QVERIFY(walker.isCanceled()); // never started
        QSignalSpy canceled(&walker, &ApiProcessDocuments::canceled);
        WalkLog log;
        walkDocuments(walker, log, ApiProcessDocuments::Documents,
                      ApiProcessDocuments::ProcessPerPage,
                      [&walker](const OApiUserDocument &document) {
                          if (document.id() == QLatin1String("doc-5"))
                              walker.cancel();
                      });
        // Starting has cleared the canceled state. The cancel on doc-5 can't have happened yet,
        // because the event loop hasn't turned since the start.
        QVERIFY(!walker.isCanceled());
        QVERIFY(TestTime::waitFor([&] { return !log.ids.isEmpty(); }, 15000));
        // The wait above ends as soon as one id is logged. This pause gives surplus documents, a
        // second request or a wrong finish the time to show up before the counts are compared.
        QTest::qWait(200);
        QCOMPARE(log.ids.size(), 5);
        QVERIFY(!log.finished);
        QVERIFY(walker.isCanceled());
        QCOMPARE(canceled.count(), 1);
        QCOMPARE(api.server.requestCount(), 1);

        // At the end too: nothing is handed over once canceled.
        WalkLog atEnd;
        // Starts the same walker again after its cancel, so this also covers reuse. Here the
        // cancel falls into the final hand-over, when the pages have already been fetched.
        walkDocuments(walker, atEnd, ApiProcessDocuments::Documents,
                      ApiProcessDocuments::ProcessAtEnd,
                      [&walker](const OApiUserDocument &document) {
                          if (document.id() == QLatin1String("doc-2"))
                              walker.cancel();
                      });
        QVERIFY(TestTime::waitFor([&] { return atEnd.ids.size() >= 2; }, 15000));
        QTest::qWait(200);
        QCOMPARE(atEnd.ids, (QStringList {QStringLiteral("doc-1"), QStringLiteral("doc-2")}));
        QVERIFY(!atEnd.finished);
    }

    // Cancels between a request and its answer. The answer must then be ignored completely: no
    // progress, no folder.
    void cancelWhileAPageIsUnderWayDropsIt()
    {
        ApiTestEnvironment api;
        PagedListing listing;
        for (int i = 1; i <= 3; ++i)
            listing.records.append(PagedListing::folder(QStringLiteral("f%1").arg(i)));
        api.server.setHandler([&](const TestHttpServer::Request &r) {
            TestHttpServer::Response response = listing.page(r);
            // Holds the answer back long enough for the cancel to come first. The 800 ms wait
            // further down has to stay longer than this delay, or the test would end before the
            // answer could do any harm.
            response.delayMs = 300;
            return response;
        });
        ApiProcessFolders walker;
        QSignalSpy canceled(&walker, &ApiProcessFolders::canceled);
        WalkLog log;
        walkFolders(walker, log);
        // Waits until the server has the request, so that the cancel really meets a page under way
        // and not a walk that has yet to send anything.
        QVERIFY(TestTime::waitFor([&] { return api.server.requestCount() == 1; }, 15000));
        walker.cancel();
        walker.cancel(); // a second cancel says nothing more
        QTest::qWait(800);
        QVERIFY(log.events.isEmpty());
        QVERIFY(log.ids.isEmpty());
        QCOMPARE(canceled.count(), 1);
    }

    // The second of two needed pages fails. The first 20 documents were handed over before that
    // and stay so; the error is the last event and replaces the finish.
    void failedPageEndsTheWalk()
    {
        ApiTestEnvironment api;
        const PagedListing listing = PagedListing::documents(25);
        int count = 0;
        api.server.setHandler([&](const TestHttpServer::Request &r) {
            // Counts requests, so the first is answered from the listing and the second with a
            // 500. A third would get a listing page again, which would let a retry go on unnoticed
            // but for the request count below.
            return ++count == 2 ? TestHttpServer::text(500, "") : listing.page(r);
        });
        ApiProcessDocuments walker;
        WalkLog log;
        walkDocuments(walker, log);
        QVERIFY(log.wait());
        QVERIFY(log.failed);
        QCOMPARE(log.events.last(), QStringLiteral("error"));
        QVERIFY(!log.finished);
        QCOMPARE(log.ids.size(), 20);
        // Leaves time for a retry, which would raise the request count to 3.
        QTest::qWait(100);
        QCOMPARE(api.server.requestCount(), 2);
        // Failing and canceling are separate ends: a failed walk doesn't count as canceled.
        QVERIFY(!walker.isCanceled());
    }

    // Shows where the total comes from: the count header if there is one, otherwise the size of
    // the first page. A header that isn't a number gives 0 and doesn't fall back to the page size.
    void folderTotals_data()
    {
        QTest::addColumn<QByteArray>("count"); // empty: no header
        QTest::addColumn<QStringList>("progress");
        QTest::newRow("announced")
                << QByteArray("30")
                << QStringList {QStringLiteral("progress 20/30"), QStringLiteral("progress 30/30"),
                                QStringLiteral("progress 30/30")};
        // The total is fixed by the first page and not raised later, so processed can pass it: 30
        // folders after a first page of 20 read 30/20.
        QTest::newRow("first page's size")
                << QByteArray()
                << QStringList {QStringLiteral("progress 20/20"), QStringLiteral("progress 30/20"),
                                QStringLiteral("progress 30/20")};
        QTest::newRow("not a number")
                << QByteArray("many")
                << QStringList {QStringLiteral("progress 20/0"), QStringLiteral("progress 30/0"),
                                QStringLiteral("progress 30/0")};
    }

    // The 30 folders arrive as pages of 20, 10 and 0, which gives three progress lines and the
    // markers none, f20 and f30. Progress comes with each page even though the folders are handed
    // over at the end.
    void folderTotals()
    {
        QFETCH(QByteArray, count);
        QFETCH(QStringList, progress);

        ApiTestEnvironment api;
        PagedListing listing;
        for (int i = 1; i <= 30; ++i)
            listing.records.append(PagedListing::folder(QStringLiteral("f%1").arg(i)));
        if (!count.isEmpty())
            listing.headers.append({"corvanta-count", count});
        api.server.setHandler([&](const TestHttpServer::Request &r) { return listing.page(r); });

        ApiProcessFolders walker;
        WalkLog log;
        walkFolders(walker, log, ApiProcessFolders::ProcessAtEnd);
        QVERIFY(log.wait());
        QCOMPARE(log.events, progress);
        QCOMPARE(log.ids.size(), 30);
        QCOMPARE(log.ids.last(), QStringLiteral("f30"));
        QCOMPARE(markersOf(api.server.requestsTo("/folders/")),
                 (QStringList {QString(), QStringLiteral("f20"), QStringLiteral("f30")}));
    }

    // A service answering its first page to every request: the walk fails
    // after the second answer, and hands over no record twice (no record at
    // all when it hands over at the end).
    void repeatedPageEndsTheWalk_data()
    {
        // The text selects the branch in the test, and its "folders" prefix also selects folder
        // records. The ids row expects 0 because that branch puts nothing into the log's ids.
        QTest::addColumn<QString>("walk");
        QTest::addColumn<int>("handedOver");
        QTest::newRow("documents, per page") << "documents" << 20;
        QTest::newRow("documents, at the end") << "documents at end" << 0;
        QTest::newRow("trash") << "trash" << 20;
        QTest::newRow("folders") << "folders" << 20;
        QTest::newRow("folders, at the end") << "folders at end" << 0;
        QTest::newRow("all document ids") << "ids" << 0;
    }

    // The first page of 20 ends with doc-20, so the second request carries that marker. The same
    // page comes back, its last id would be the next marker, and as this was already sent the walk
    // fails. Without that check it would go on asking forever.
    void repeatedPageEndsTheWalk()
    {
        QFETCH(QString, walk);
        QFETCH(int, handedOver);
        ApiTestEnvironment api;
        PagedListing listing = PagedListing::documents(45);
        if (walk.startsWith(QLatin1String("folders"))) {
            listing.records.clear();
            for (int i = 1; i <= 45; ++i)
                listing.records << PagedListing::folder(QStringLiteral("f%1").arg(i));
        }
        api.server.setHandler([&](const TestHttpServer::Request &r) {
            TestHttpServer::Request first = r;
            // Rebuilds the target without the marker, so the listing starts from the beginning
            // again. The limit is kept, because the walks use different page sizes.
            first.target = first.path() + "?limit="
                    + PagedListing::query(r).queryItemValue(QStringLiteral("limit")).toUtf8();
            return listing.page(first);
        });

        WalkLog log;
        ApiProcessDocuments documents;
        ApiProcessFolders folders;
        OpenApiGetDocuments ids;
        QSignalSpy idsFailed(&ids, &OpenApiGetDocuments::gotDocumentsFailed);
        QString error;
        if (walk == "documents" || walk == "trash" || walk == "documents at end") {
            // Calls the walker directly, as walkDocuments() drops the error whose text is compared
            // below.
            documents.withEachDocument(
                    [&log](const OApiUserDocument &document) { log.ids << document.id(); },
                    [&](const ApiError &e) {
                        error = e.errorMessage();
                        log.failed = true;
                    },
                    [](quint64) {}, [&log] { log.finished = true; }, QString(),
                    walk == "trash" ? ApiProcessDocuments::Trash : ApiProcessDocuments::Documents,
                    walk == "documents at end" ? ApiProcessDocuments::ProcessAtEnd
                                               : ApiProcessDocuments::ProcessPerPage);
        } else if (walk.startsWith(QLatin1String("folders"))) {
            folders.withEachFolder(
                    [&log](const OApiFolder &folder) { log.ids << folder.id(); },
                    [&](const ApiError &e) {
                        error = e.errorMessage();
                        log.failed = true;
                    },
                    [](quint64, quint64) {}, [&log] { log.finished = true; }, QString(),
                    walk == "folders" ? ApiProcessFolders::ProcessPerPage
                                      : ApiProcessFolders::ProcessAtEnd);
        } else {
            QObject::connect(&ids, &OpenApiGetDocuments::gotDocumentsFailed,
                             [&](const ApiError &e) {
                                 error = e.errorMessage();
                                 log.failed = true;
                             });
            QObject::connect(&ids, &OpenApiGetDocuments::gotDocumentsUuids,
                             [&log] { log.finished = true; });
            ids.run();
        }
        QVERIFY(log.wait());
        // Gives a third request or a late finish the chance to appear before the checks.
        QTest::qWait(100);
        QVERIFY(log.failed);
        QVERIFY(!log.finished);
        // All the walks have to report the one shared error; the next check pins part of its
        // wording, so that an empty message on both sides can't pass.
        QCOMPARE(error, ApiPagedWalk::SeenMarkers::repeatedPageError().errorMessage());
        QVERIFY(error.contains(QStringLiteral("already sent")));
        QCOMPARE(api.server.requestCount(), 2);
        QCOMPARE(log.ids.size(), handedOver);
        // A set drops duplicates, so equal sizes prove that no record was handed over twice.
        QCOMPARE(QSet<QString>(log.ids.cbegin(), log.ids.cend()).size(), log.ids.size());
    }

    // This collector pages by 100: 250 documents come as 100, 100, 50 and 0 records, hence four
    // requests. The ids are reported together in one signal after the last page.
    void allDocumentIdsInFourRequests()
    {
        ApiTestEnvironment api;
        const PagedListing listing = PagedListing::documents(250);
        api.server.setHandler([&](const TestHttpServer::Request &r) { return listing.page(r); });

        OpenApiGetDocuments documents;
        QSignalSpy ids(&documents, &OpenApiGetDocuments::gotDocumentsUuids);
        QSignalSpy failed(&documents, &OpenApiGetDocuments::gotDocumentsFailed);
        documents.run();
        // QSignalSpy::wait() counts just the signals that arrive during the wait, so this also
        // relies on run() returning before it reports.
        QVERIFY(ids.wait(TestTime::scaled(15000)));
        QCOMPARE(failed.count(), 0);
        QStringList expected;
        for (int i = 1; i <= 250; ++i)
            expected << QStringLiteral("doc-%1").arg(i);
        QCOMPARE(ids.first().first().toStringList(), expected);
        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/documents/");
        QCOMPARE(sent.size(), 4);
        QCOMPARE(markersOf(sent),
                 (QStringList {QString(), QStringLiteral("doc-100"), QStringLiteral("doc-200"),
                               QStringLiteral("doc-250")}));
        for (const TestHttpServer::Request &request : sent) {
            const QUrlQuery query = PagedListing::query(request);
            QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));
            // Unlike the document walk, which sends view=all, the id listing leaves this parameter
            // out.
            QVERIFY(!query.hasQueryItem(QStringLiteral("view")));
        }

        // A failed page ends the walk with the failure.
        api.server.setHandler(
                [](const TestHttpServer::Request &) { return TestHttpServer::text(500, ""); });
        // Runs the same object a second time. The count of the ids spy then stays at 1, the result
        // of the first run, so a failed run reports no list, not even an empty one.
        documents.run();
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        QCOMPARE(ids.count(), 1);
    }
};

CORVANTA_TEST_CLASS(ApiWalkersTest)
#include "tst_ApiWalkers.moc"
