/*
 * Runs the page, create and remove batches for annotations against a local test HTTP server and
 * checks the requests they send, the signals they emit and the moment the stored sync token moves.
 * A test sets up the environment and its server first, then creates a batch with the library's
 * token mapper, attaches its signal spies and only then calls start(). Answers arrive through the
 * event loop, so nothing from the server is handled before a test waits. A page batch leaves the
 * stored token alone until saveSyncToken(), and after a failure even that call changes nothing.
 */
#include "common/AnnotationPageServer.h"
#include "common/TestRegistry.h"
#include "remote/ApiPagedWalk.h"
#include "services/AnnotationLibrary.h"

#include "services/annotations/AnnotationsCreateBatch.h"
#include "services/annotations/AnnotationsDeletedPageBatch.h"
#include "services/annotations/AnnotationsModifiedPageBatch.h"
#include "services/annotations/AnnotationsRemoveBatch.h"

#include <QtTest>

namespace {

using Completed = QHash<QString, RemoteAnnotation>;
using Failures = QHash<QString, ApiError>;

} // namespace

// The token mapper comes from the library of the running test, so each test function starts
// without tokens from the one before.
class AnnotationBatchesTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() and dropped in cleanup(); a batch gets its token mapper from this
    // library, so it has to be open before a batch is created.
    QScopedPointer<AnnotationLibrary> m_library;

    // Batches are given this same mapper, so what a batch saves can be read back through token()
    // straight away.
    QExplicitlySharedDataPointer<SyncTokenMapper> tokens() const
    {
        return m_library->store->syncTokenMapper();
    }
    // An empty group means the personal library. For a group without a stored token the tests
    // expect the epoch, 1970-01-01T00:00:00Z.
    QString token(const QString &group, SyncTokenMapper::TokenType type) const
    {
        return tokens()->lastSyncTokenFromUuid(group, type).token;
    }

private slots:
    // Qt Test calls this before each test function, so the tests don't depend on the order they
    // run in.
    void init()
    {
        m_library.reset(new AnnotationLibrary);
        m_library->open();
    }

    // Runs after a failed check too, because QVERIFY and QCOMPARE only return from the test
    // function they stand in.
    void cleanup() { m_library.reset(); }

    // Even a group without annotations has to complete and bring a date, otherwise its token would
    // stay at the epoch and each sync would ask for everything again.
    void emptyGroupCompletesWithTheServerDate()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        auto batch = AnnotationsModifiedPageBatch::create(
                QStringLiteral("g1"), tokens(), AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT);
        // Spies count only what is emitted after they are made, so both are attached before
        // start().
        QSignalSpy completed(batch.data(), &AnnotationsPageBatch::batchCompleted);
        QSignalSpy finished(batch.data(), &ServiceBatch::finished);
        batch->start();
        // wait() runs the event loop that delivers the answer. The single batchCompleted must have
        // been emitted by the time it returns.
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QCOMPARE(completed.count(), 1);
        QVERIFY(completed.first().at(1).value<QList<OApiAnnotationResult>>().isEmpty());

        QCOMPARE(server.listings().size(), 1);
        const QUrlQuery query = AnnotationPageServer::query(server.listings().first());
        QCOMPARE(query.queryItemValue(QStringLiteral("group_id")), QStringLiteral("g1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("200"));
        QCOMPARE(query.queryItemValue(QStringLiteral("include_trashed")), QStringLiteral("true"));
        // The marker belongs to follow-up pages only. The lower time limit is sent even for a
        // group that was not synced before.
        QVERIFY(!query.hasQueryItem(QStringLiteral("marker")));
        QVERIFY(query.hasQueryItem(QStringLiteral("modified_since")));
        // The token moves only once the owner saved what the listing brought.
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
        // Until this call the stored token is still the epoch; from here on it is the date the
        // server gave with the listing.
        batch->saveSyncToken();
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        // The first full fetch of changes also starts the deletions.
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsDeleted),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
    }

    // The limit is 200 and the server holds exactly 200 annotations, so the first page is full and
    // can't be known to be the last. The batch asks again after personal-199, the last of the
    // uuids counted from 0, and gets an empty page: two pages, 200 results.
    void pagesFollowTheMarker()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QString(), 200);
        // The token is stored under the id 0 and read back below under the empty uuid; both mean
        // the personal library.
        const int library = 0;
        tokens()->setSyncTokenFromISODate(library, SyncTokenMapper::AnnotationsDeleted,
                                          QStringLiteral("2025-05-05T00:00:00.000Z"));
        auto batch = AnnotationsDeletedPageBatch::create(
                QString(), tokens(), AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT);
        QSignalSpy completed(batch.data(), &AnnotationsPageBatch::batchCompleted);
        QSignalSpy pages(batch.data(), &AnnotationsPageBatch::pageCompleted);
        batch->start();
        QVERIFY(completed.wait(TestTime::scaled(10000)));
        QCOMPARE(completed.first().at(1).value<QList<OApiAnnotationResult>>().size(), 200);
        QCOMPARE(pages.count(), 2);
        const QList<TestHttpServer::Request> requests = server.listings();
        QCOMPARE(requests.size(), 2);
        const QUrlQuery second = AnnotationPageServer::query(requests.at(1));
        QCOMPARE(second.queryItemValue(QStringLiteral("marker")), QStringLiteral("personal-199"));
        // The stored date has to come back in the request exactly as it was written, milliseconds
        // included, and under the name for deletions rather than the one for changes.
        QCOMPARE(second.queryItemValue(QStringLiteral("deleted_since")),
                 QStringLiteral("2025-05-05T00:00:00.000Z"));
        QVERIFY(!second.hasQueryItem(QStringLiteral("modified_since")));
        QCOMPARE(token(QString(), SyncTokenMapper::AnnotationsDeleted),
                 QStringLiteral("2025-05-05T00:00:00.000Z"));
        batch->saveSyncToken();
        QCOMPARE(token(QString(), SyncTokenMapper::AnnotationsDeleted),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        // The deleted kind leaves the changes' token alone.
        QCOMPARE(token(QString(), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
    }

    // Moving the token after a failure would skip the changes that the failed page should have
    // brought, since the next sync asks only for what came after the token.
    void aFailedPageStoresNoToken()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.failing.insert(QStringLiteral("g1"));
        auto batch = AnnotationsModifiedPageBatch::create(
                QStringLiteral("g1"), tokens(), AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT);
        QSignalSpy failed(batch.data(), &AnnotationsPageBatch::pageFailed);
        QSignalSpy finished(batch.data(), &ServiceBatch::finished);
        batch->start();
        QVERIFY(failed.wait(TestTime::scaled(10000)));
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("g1"));
        // A failed page is reported through pageFailed; at that point the batch has not announced
        // an end.
        QCOMPARE(finished.count(), 0);
        // The owner may call this after a failure as well: there is no completed listing to take a
        // date from, so the epoch stays.
        batch->saveSyncToken();
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
    }

    // A service answering the first page to every request: the batch fails
    // after the second answer, hands the page over once and keeps its token.
    void repeatedPageFailsAndStoresNoToken()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        // With 300 annotations and a limit of 200 the first page leads to a second request. The
        // server answers that one with the first page again, so the same marker comes back and
        // following it would go on without end.
        server.annotationCounts.insert(QStringLiteral("g1"), 300);
        server.repeatFirstPage = true;
        auto batch = AnnotationsModifiedPageBatch::create(
                QStringLiteral("g1"), tokens(), AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT);
        QSignalSpy failed(batch.data(), &AnnotationsPageBatch::pageFailed);
        QSignalSpy pages(batch.data(), &AnnotationsPageBatch::pageCompleted);
        QSignalSpy completed(batch.data(), &AnnotationsPageBatch::batchCompleted);
        batch->start();
        QVERIFY(failed.wait(TestTime::scaled(10000)));
        // Gives a third request or a second failure time to show up before the counts are checked.
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(1).value<ApiError>().errorMessage(),
                 ApiPagedWalk::SeenMarkers::repeatedPageError().errorMessage());
        QCOMPARE(pages.count(), 1);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(server.listings().size(), 2);
        batch->saveSyncToken();
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
    }

    // No event loop runs between start() and the two cancel() calls, so the answer can't get in
    // first. The second call must not emit finished again.
    void cancelFinishesOnce()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        auto batch = AnnotationsModifiedPageBatch::create(
                QStringLiteral("g1"), tokens(), AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT);
        QSignalSpy completed(batch.data(), &AnnotationsPageBatch::batchCompleted);
        QSignalSpy finished(batch.data(), &ServiceBatch::finished);
        batch->start();
        batch->cancel();
        batch->cancel();
        // Long enough for an answer that is still on its way to arrive; it must not turn the
        // cancelled batch into a completed one.
        QTest::qWait(500);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(completed.count(), 0);
    }

    void createsLeaveTogether()
    {
        ApiTestEnvironment environment;
        // Echoes the sent annotation under a new id, so note-a comes back as server-note-a and the
        // test can tell the server's uuid from the sent one.
        environment.server.setHandler([](const TestHttpServer::Request &request) {
            const QVariantMap body = JsonUtils::parseObject(request.body);
            QVariantMap answer = body;
            answer.insert(QStringLiteral("id"),
                          QStringLiteral("server-") + body.value(QStringLiteral("id")).toString());
            return ApiTestEnvironment::json(201, answer);
        });
        // The unknown uuid stands between two known ones, so a failed lookup must neither stop the
        // lookup after it nor hold back the requests of the others.
        auto batch = AnnotationsCreateBatch::create({QStringLiteral("note-a"),
                                                     QStringLiteral("untracked"),
                                                     QStringLiteral("highlight-b")},
                                                    tokens());
        QSignalSpy completed(batch.data(), &AnnotationsCreateBatch::batchCompleted);
        QSignalSpy finished(batch.data(), &ServiceBatch::finished);
        batch->start();
        // Both creates are on their way before any answer.
        QVERIFY(TestTime::waitFor([&] { return environment.server.requestCount() >= 2; }, 10000));
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(finished.count(), 1);
        // Results are keyed by the uuid that was asked for, not by the one the server gave; the
        // owner needs that key to find its local annotation.
        const Completed succeeded = completed.first().at(0).value<Completed>();
        const Failures failures = completed.first().at(1).value<Failures>();
        QCOMPARE(QSet<QString>(succeeded.keyBegin(), succeeded.keyEnd()),
                 QSet<QString>({"note-a", "highlight-b"}));
        QCOMPARE(succeeded.value(QStringLiteral("note-a")).annotation->uuid(),
                 QStringLiteral("server-note-a"));
        QCOMPARE(failures.keys(), QList<QString>({"untracked"}));
        QCOMPARE(failures.value(QStringLiteral("untracked")).errorMessage(),
                 QStringLiteral("Unable to obtain annotation with uuid: untracked"));
        QCOMPARE(failures.value(QStringLiteral("untracked")).errorType(), ApiError::UnknownError);
        // Three uuids but two requests: the one that could not be looked up appears in the
        // failures and is not sent.
        QCOMPARE(environment.server.requestCount(), 2);
        for (const TestHttpServer::Request &request : environment.server.requests())
            QVERIFY(!request.body.contains("untracked"));
    }

    void lookupsOfOtherBatchesAndEmptyBatches()
    {
        ApiTestEnvironment environment;
        // This batch is not started. It shares the uuid "gone" with the next one, so an answer
        // matched by uuid alone could wrongly complete it.
        auto waiting = AnnotationsCreateBatch::create({QStringLiteral("gone")}, tokens());
        QSignalSpy waitingDone(waiting.data(), &AnnotationsCreateBatch::batchCompleted);

        // Every lookup fails: completes once, nothing is sent.
        auto failing = AnnotationsCreateBatch::create(
                {QStringLiteral("gone"), QStringLiteral("lost")}, tokens());
        QSignalSpy failingDone(failing.data(), &AnnotationsCreateBatch::batchCompleted);
        QSignalSpy failingFinished(failing.data(), &ServiceBatch::finished);
        failing->start();
        // No event loop has run since start(), so the batch completed inside that call. An owner
        // that connects its signals after start() would miss this.
        QCOMPARE(failingDone.count(), 1);
        QCOMPARE(failingFinished.count(), 1);
        QCOMPARE(failingDone.first().at(1).value<Failures>().size(), 2);
        // The answer to that batch's lookup left the other one alone.
        QCOMPARE(waitingDone.count(), 0);

        auto empty = AnnotationsCreateBatch::create({}, tokens());
        QSignalSpy emptyDone(empty.data(), &AnnotationsCreateBatch::batchCompleted);
        // With nothing to wait for, an empty batch completes inside start() too; otherwise an
        // owner counting on the signal would wait forever.
        empty->start();
        QCOMPARE(emptyDone.count(), 1);

        auto emptyRemove = AnnotationsRemoveBatch::create({}, tokens());
        QSignalSpy emptyRemoveDone(emptyRemove.data(), &AnnotationsRemoveBatch::batchCompleted);
        emptyRemove->start();
        QCOMPARE(emptyRemoveDone.count(), 1);
        QCOMPARE(environment.server.requestCount(), 0);
    }

    // One removal succeeds with an empty 204 and one is refused with 403. The refusal must not
    // hide the success, and the batch finishes once, after both answers.
    void removesReportEachUuid()
    {
        ApiTestEnvironment environment;
        environment.server.script("/annotations/one/", {TestHttpServer::text(204, QByteArray())});
        environment.server.script("/annotations/two/",
                                  {ApiTestEnvironment::json(403, QVariantMap())});
        auto batch = AnnotationsRemoveBatch::create({QStringLiteral("one"), QStringLiteral("two")},
                                                    tokens());
        QSignalSpy completed(batch.data(), &AnnotationsRemoveBatch::batchCompleted);
        QSignalSpy finished(batch.data(), &ServiceBatch::finished);
        batch->start();
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        // The first argument lists the uuids that were removed, the second maps each failed uuid
        // to its error, which keeps the HTTP status.
        QCOMPARE(completed.first().at(0).value<QList<QString>>(), QList<QString>({"one"}));
        const Failures failures = completed.first().at(1).value<Failures>();
        QCOMPARE(failures.value(QStringLiteral("two")).httpStatus().value(), 403);
        QCOMPARE(finished.count(), 1);
    }
};

// The class is defined in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it, as below.
CORVANTA_TEST_CLASS(AnnotationBatchesTest)
#include "tst_AnnotationBatches.moc"
