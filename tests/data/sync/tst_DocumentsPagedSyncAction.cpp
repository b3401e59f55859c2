/*
 * Runs one paged download step at a time against a simulated web service and checks which pages
 * reach the store, which queries go out and which sync tokens are left behind. A step fetches a
 * page, hands it to the recorder standing in for the store, and goes on or stops by the recorder's
 * answer; its outcome arrives as short report strings. The fixture keeps database, tokens, service
 * and recorder together, so a second run in the same test starts from the tokens the first one
 * left. Recorded pages and requests pile up across runs, so tests clear the pages or skip earlier
 * requests before checking a later run.
 */
#include "common/LogCapture.h"
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "data/sync/StepReportDriver.h"
#include "data/LibraryTestDatabase.h"

#include "data/SyncTokenMapper.h"
#include "data/sync/DocumentsPagedSyncAction.h"
#include "data/sync/DocumentsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "remote/ApiPagedWalk.h"
#include "shared/log/ApplicationLog.h"

#include <QtTest>

namespace {

// The store's documents side, writing down every page it is handed; the
// upload operations have nothing to send and take nothing back.
class PageRecorder : public DocumentsSyncProcessor
{
public:
    void documentsDownloaded(const QString &groupUuid) override { downloaded.append(groupUuid); }
    QList<RemoteDocument> getAddedDocumentsToSync() override { return {}; }
    void addedDocumentSent(RemoteDocument *) override { }
    void trashMoveSent(const RemoteDocument &, bool) override { }
    void updateSyncedAddedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getModifiedDocumentsToSync() override { return {}; }
    void updateSyncedModifiedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getRemovedDocumentsToSync() override { return {}; }
    void updateSyncedRemovedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getTrashedDocumentsToSync() override { return {}; }
    void updateSyncedTrashedDocuments(const QList<RemoteDocument> &) override { }
    QList<RemoteDocument> getUntrashedDocumentsToSync() override { return {}; }
    void updateSyncedUntrashedDocuments(const QList<RemoteDocument> &) override { }

    QStringList groupRemoteUuids() override { return {}; }
    bool processNewOrModifiedDocuments(const QList<RemoteDocument> &documents) override
    {
        // The page is stored before the verdict, so a refused page is recorded too and the list's
        // size is the page's number counted from one. With refusePage at 2 the first call compares
        // 2 with 1 and accepts, the second compares 2 with 2 and refuses. The default 0 refuses
        // nothing, as the size is at least 1 here.
        pages.append(documents);
        return refusePage != pages.size();
    }
    void processRemovedDocuments(const QList<QString> &remoteUuids) override
    {
        // Appending a list to a list of the same type flattens it, so the uuids of several
        // deletion pages end up in one sequence without page borders.
        removed.append(remoteUuids);
    }
    bool processTrashedDocuments(const QList<RemoteDocument> &documents) override
    {
        // Trash pages share the list and the numbering of the library pages, so refusePage works
        // alike for both kinds of step. A test that runs both has to clear the pages in between to
        // tell them apart.
        return processNewOrModifiedDocuments(documents);
    }
    bool updateSyncedDocumentConflicts() override { return conflictsRemain; }

    // Flattens the pages in arrival order and keeps duplicates, so comparing its size with that of
    // a set built from it shows whether a document was handed over twice. Empty pages leave no
    // trace in it.
    QStringList uuids() const
    {
        QStringList all;
        for (const QList<RemoteDocument> &page : pages)
            for (const RemoteDocument &document : page)
                all.append(document.remoteUuid);
        return all;
    }

    QList<QList<RemoteDocument>> pages;
    QList<QString> removed;
    QStringList downloaded;
    int refusePage = 0; // 1 for the first
    bool conflictsRemain = false;
};

QVariantMap documentRecord(int number)
{
    // The number is padded to three digits, 7 giving "d007", so that the text order of the ids
    // equals their number order for the up to 500 records used here. The expected page markers
    // such as "d100" rest on that.
    return {{QStringLiteral("id"), QStringLiteral("d%1").arg(number, 3, 10, QLatin1Char('0'))},
            {QStringLiteral("title"), QStringLiteral("Paper %1").arg(number)},
            {QStringLiteral("type"), QStringLiteral("journal")}};
}

// The personal library's documents as the tests list them.
struct DownloadFixture
{
    // The mapper needs the open database, so it is created in the body, after the members exist.
    // As library is declared before tokens, it is also destroyed after the fixture's own reference
    // to the mapper.
    DownloadFixture() { tokens = SyncTokenMapper::create(library.db, nullptr); }

    // Runs one step for the personal library until it reports.
    QStringList run(SynchronizeJob::Action action)
    {
        StepReportDriver driver;
        auto *step = new DocumentsPagedSyncAction(action, QString(), &processor, tokens, &driver,
                                                  nullptr);
        step->setInProgress(true);
        step->start();
        // On a timeout the returned text equals no expected report list, so the caller's
        // comparison fails with a readable reason. The errors of the previous run then stay in
        // place.
        if (!driver.waitForReport())
            return {QStringLiteral("no report")};
        // Keeps the event loop turning a little after the first report, so that a surplus second
        // report still lands in the driver and breaks the caller's comparison of the whole list.
        QTest::qWait(50);
        errors = driver.errors;
        return driver.reports;
    }

    // Local group id 0 goes with the null group uuid that run() gives its steps: both stand for
    // the personal library.
    QString token(SyncTokenMapper::TokenType type) { return tokens->lastSyncToken(0, type).token; }

    // Returns every request to the path since the fixture was made, not just those of the last
    // run; a test with several runs has to skip the earlier ones.
    QList<TestHttpServer::Request> listings(const QByteArray &path) const
    {
        return service.api.server.requestsTo(path);
    }

    LibraryTestDatabase library;
    SyncTokenMapper::Pointer tokens;
    StatefulWebService service;
    PageRecorder processor;
    QList<ApiError> errors;
};

QString isoOf(const QDateTime &time)
{
    // The Z in the format is plain text and converts nothing, so the time has to be turned into
    // UTC first. Noon UTC on 1 January 2024 gives "2024-01-01T12:00:00.000Z", and the milliseconds
    // matter because tokens are compared as text.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one without the ending. Each test builds its own DownloadFixture, so tokens, served
// documents and recorded pages do not carry over.
class DocumentsPagedSyncActionTest : public QObject
{
    Q_OBJECT

private slots:
    void pagesOfAHundredUntilAnEmptyPage()
    {
        DownloadFixture f;
        for (int i = 1; i <= 250; ++i)
            f.service.putDocument(documentRecord(i));
        // Read after the last document was put and before the run, this is the service's time at
        // the first page and so the value expected in both tokens.
        const QDateTime listed = f.service.clock();

        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});

        QList<int> sizes;
        for (const auto &page : qAsConst(f.processor.pages))
            sizes.append(page.size());
        // The page of 50 is shorter than the limit and still does not end the walk; the empty page
        // after it does. That last page reaches the recorder as well, hence four entries for 250
        // documents.
        QCOMPARE(sizes, (QList<int> {100, 100, 50, 0}));
        QCOMPARE(f.processor.uuids().size(), 250);
        const auto sent = f.listings(StatefulWebService::documentsPath());
        QCOMPARE(sent.size(), 4);
        // Each marker is the last id of the page before: d100 and d200 after the full pages, d250
        // after the short one. The first entry is a null string, which compares equal to an empty
        // one.
        const QStringList markers {QString(), "d100", "d200", "d250"};
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(StatefulWebService::query(sent.at(i), "marker"), markers.at(i));
            QCOMPARE(StatefulWebService::query(sent.at(i), "limit"), QStringLiteral("100"));
            QCOMPARE(StatefulWebService::query(sent.at(i), "view"), QStringLiteral("all"));
            // With no token stored yet the step asks from the start of 1970, which lists every
            // document.
            QCOMPARE(StatefulWebService::query(sent.at(i), "modified_since"),
                     QStringLiteral("1970-01-01T00:00:00Z"));
            QVERIFY(!StatefulWebService::hasQuery(sent.at(i), "deleted_since"));
            QVERIFY(!StatefulWebService::hasQuery(sent.at(i), "group_id"));
        }
        // The first page's date, for the deletions too on a first listing.
        QCOMPARE(f.token(SyncTokenMapper::DocumentsModified), isoOf(listed));
        QCOMPARE(f.token(SyncTokenMapper::DocumentsDeleted), isoOf(listed));
        // Only a whole listing of the changes lets the upload count on it.
        QCOMPARE(f.processor.downloaded, QStringList {QString()});
        const RemoteDocument first = f.processor.pages.first().first();
        QCOMPARE(first.remoteUuid, QStringLiteral("d001"));
        // A document listed for the first time also arrives as modified rather than created: new
        // and changed ones come through the same listing and are not told apart here.
        QCOMPARE(first.status, RemoteEnums::ObjectModified);
        QVERIFY(!first.trashed);
        QCOMPARE(first.document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Paper 1"));
    }

    // A document already listed changes while later pages are fetched: the
    // token is the first page's date, so the next run lists that change.
    void changeBetweenPagesIsListedNextTime()
    {
        DownloadFixture f;
        for (int i = 1; i <= 250; ++i)
            f.service.putDocument(documentRecord(i));
        const QDateTime listed = f.service.clock();
        f.service.intercept
                = [&f](const TestHttpServer::Request &request, TestHttpServer::Response *) {
                      // The marker d100 belongs to the request for the second page, so d001 has
                      // already been handed over with its old title when it changes.
                      if (request.path() == StatefulWebService::documentsPath()
                          && StatefulWebService::query(request, "marker") == QLatin1String("d100"))
                          f.service.changeDocument("d001", {{"title", "Changed between pages"}});
                      return false; // answered as usual, with the clock moved on
                  };

        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        f.service.intercept = {};
        QCOMPARE(f.processor.uuids().size(), 250);
        // Shows that the change moved the service's clock. Without this the next comparison could
        // not tell the first page's date from a later one.
        QVERIFY(f.service.clock() > listed);
        QCOMPARE(f.token(SyncTokenMapper::DocumentsModified), isoOf(listed));

        f.processor.pages.clear();
        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        // The change is dated after the token, so d001 is listed again, while the other 249
        // documents are older and stay out.
        QCOMPARE(f.processor.uuids(), QStringList {"d001"});
        QCOMPARE(f.processor.pages.first().first().document->fieldValue<QString>(
                         DocumentEnums::TitleField),
                 QStringLiteral("Changed between pages"));
    }

    void laterStepsAskSinceTheirTokens()
    {
        DownloadFixture f;
        for (int i = 1; i <= 3; ++i)
            f.service.putDocument(documentRecord(i));
        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        // The first listing wrote the same date for modifications and deletions, which is why this
        // value can be expected in deleted_since below.
        const QString token = f.token(SyncTokenMapper::DocumentsModified);

        f.service.changeDocument("d002", {{"title", "Changed"}});
        f.service.deleteDocument("d003");
        f.service.putDocument(documentRecord(4), true);
        f.processor.pages.clear();

        QCOMPARE(f.run(SynchronizeJob::GetRemovedDocuments), QStringList {"done"});
        // The first run made two requests to this path, one for the three documents and one for
        // the empty page. Skipping them leaves the deletion requests.
        const auto deletions = f.listings(StatefulWebService::documentsPath()).mid(2);
        QCOMPARE(StatefulWebService::query(deletions.first(), "deleted_since"), token);
        QVERIFY(!StatefulWebService::hasQuery(deletions.first(), "view"));
        QVERIFY(!StatefulWebService::hasQuery(deletions.first(), "modified_since"));
        QCOMPARE(f.processor.removed, QList<QString> {"d003"});

        QCOMPARE(f.run(SynchronizeJob::GetTrashedDocuments), QStringList {"done"});
        const auto trash = f.listings(StatefulWebService::trashPath());
        QCOMPARE(StatefulWebService::query(trash.first(), "view"), QStringLiteral("all"));
        QVERIFY(!StatefulWebService::hasQuery(trash.first(), "deleted_since"));
        QCOMPARE(f.processor.uuids(), QStringList {"d004"});
        QVERIFY(f.processor.pages.first().first().trashed);
        QVERIFY(f.processor.pages.first().first().document->fieldValue<bool>(
                DocumentEnums::DeletionPendingField));

        f.processor.pages.clear();
        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        QCOMPARE(f.processor.uuids(), QStringList {"d002"});
    }

    void aRefusedPageRestartsTheSync_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("reason");
        QTest::newRow("library") << int(SynchronizeJob::GetNewAndModifiedDocuments)
                                 << "failed to save updates to group documents";
        QTest::newRow("trash") << int(SynchronizeJob::GetTrashedDocuments)
                               << "failed to save updates to trashed documents";
    }

    void aRefusedPageRestartsTheSync()
    {
        QFETCH(int, action);
        QFETCH(QString, reason);
        DownloadFixture f;
        // 150 documents make a full page and one of 50, so the refused second page is the last one
        // with content.
        for (int i = 1; i <= 150; ++i)
            f.service.putDocument(documentRecord(i), action == SynchronizeJob::GetTrashedDocuments);
        f.processor.refusePage = 2;
        QCOMPARE(f.run(SynchronizeJob::Action(action)), QStringList {"restart:" + reason});
        // The refused page counts as recorded, so two entries mean that nothing was handed over
        // after the refusal. With the tokens still at their default, the restarted sync lists
        // everything again.
        QCOMPARE(f.processor.pages.size(), 2);
        QVERIFY(f.processor.downloaded.isEmpty());
        QVERIFY(SyncTokenMapper::isDefaultToken(
                f.tokens->lastSyncToken(0, SyncTokenMapper::DocumentsModified)));
        QVERIFY(SyncTokenMapper::isDefaultToken(
                f.tokens->lastSyncToken(0, SyncTokenMapper::DocumentsTrashed)));
    }

    // The run is aborted while the first page is on its way (the store may
    // be closing): the page is not handed on and no further page is asked.
    void anAbandonedStepTakesNoPage_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("library") << int(SynchronizeJob::GetNewAndModifiedDocuments);
        QTest::newRow("trash") << int(SynchronizeJob::GetTrashedDocuments);
    }

    void anAbandonedStepTakesNoPage()
    {
        QFETCH(int, action);
        DownloadFixture f;
        const bool trash = action == SynchronizeJob::GetTrashedDocuments;
        for (int i = 1; i <= 150; ++i)
            f.service.putDocument(documentRecord(i), trash);
        const QByteArray path
                = trash ? StatefulWebService::trashPath() : StatefulWebService::documentsPath();
        StepReportDriver abandonedDriver;
        auto *abandoned = new DocumentsPagedSyncAction(SynchronizeJob::Action(action), QString(),
                                                       &f.processor, f.tokens, &abandonedDriver,
                                                       nullptr);
        abandoned->setInProgress(true);
        abandoned->start();
        // These calls follow start() without a turn of the event loop in between, so no answer can
        // have been handled yet.
        abandoned->setInProgress(false);
        abandoned->abandon();

        // A step run after it is answered after it: by then the first
        // answer has long arrived.
        PageRecorder laterProcessor;
        StepReportDriver laterDriver;
        auto *later = new DocumentsPagedSyncAction(SynchronizeJob::Action(action), QString(),
                                                   &laterProcessor, f.tokens, &laterDriver,
                                                   nullptr);
        later->setInProgress(true);
        later->start();
        QVERIFY(laterDriver.waitForReport());
        QCOMPARE(laterDriver.reports, QStringList {"done"});
        QTest::qWait(50);

        QCOMPARE(laterProcessor.uuids().size(), 150);
        QVERIFY(f.processor.pages.isEmpty());
        QVERIFY(abandonedDriver.reports.isEmpty());
        // Two pages and the empty one for the later step, one for the other.
        QCOMPARE(f.listings(path).size(), 3 + 1);
        // The steps hold pointers to the recorders and drivers, which live on this function's
        // stack, so they are deleted here while those still exist.
        delete later;
        delete abandoned;
    }

    void unresolvedConflictsAbortTheSync()
    {
        DownloadFixture f;
        f.service.putDocument(documentRecord(1));
        f.processor.conflictsRemain = true;
        // The recorder accepts the page, so it is the remaining conflict alone that ends the run,
        // first reported as such and then as an abort. The second run shows that the abort does
        // not block a later sync.
        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments),
                 (QStringList {"conflicts", "abort:unresolved document metadata conflicts"}));
        f.processor.conflictsRemain = false;
        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
    }

    // Page 3 of 5 goes wrong: nothing of it is handed on, the token stays,
    // and the next run lists everything once.
    void serverTroubleOnAPage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("announcedLength");
        QTest::addColumn<bool>("renewal");
        QTest::newRow("body that does not parse") << QByteArray("[{\"id\":") << 200 << -1 << false;
        // The body has 14 bytes while 400 are announced, so the answer ends early. Its one record,
        // d201, would be the first of page 3, and it must not reach the store.
        QTest::newRow("body cut short") << QByteArray("[{\"id\":\"d201\"}") << 200 << 400 << false;
        QTest::newRow("500") << QByteArray("{}") << 500 << -1 << false;
        QTest::newRow("503") << QByteArray("{}") << 503 << -1 << false;
        QTest::newRow("401, renewal refused") << QByteArray("{}") << 401 << -1 << false;
    }

    void serverTroubleOnAPage()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, announcedLength);
        DownloadFixture f;
        for (int i = 1; i <= 500; ++i)
            f.service.putDocument(documentRecord(i));
        TestHttpServer::Response broken = TestHttpServer::text(status, body, "application/json");
        broken.contentLength = announcedLength;
        f.service.fault(StatefulWebService::documentsPath(), 3, broken);
        // Refuses the renewal that a 401 leads to. If it succeeded, the step would go on with the
        // new token, as in the renewal test at the end of the class.
        if (status == 401)
            f.service.api.server.script(
                    ApiTestEnvironment::tokenPath(),
                    {ApiTestEnvironment::json(400, QVariantMap {{"error", "invalid_grant"}})});

        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"failed"});
        // Pages 1 and 2 were handed over before the trouble and are not taken back. That is
        // harmless because the token stays at its default and the next run lists them again.
        QCOMPARE(f.processor.uuids().size(), 200);
        QVERIFY(SyncTokenMapper::isDefaultToken(
                f.tokens->lastSyncToken(0, SyncTokenMapper::DocumentsModified)));

        if (status == 401)
            f.service.api.session().setRefreshToken(QStringLiteral("refresh-2"));
        f.processor.pages.clear();
        QCOMPARE(f.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        const QStringList uuids = f.processor.uuids();
        QCOMPARE(uuids.size(), 500);
        // The list and the set made from it both have 500 entries, so the second run delivered
        // each document exactly once.
        QCOMPARE(QSet<QString>(uuids.cbegin(), uuids.cend()).size(), 500);
        QVERIFY(!SyncTokenMapper::isDefaultToken(
                f.tokens->lastSyncToken(0, SyncTokenMapper::DocumentsModified)));
    }

    // The service answers the second request with the first page again: the
    // step fails after it with a clear error, applies nothing twice, keeps
    // its token, and asks no further.
    void repeatedPageFailsTheStep_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("library") << int(SynchronizeJob::GetNewAndModifiedDocuments);
        QTest::newRow("trash") << int(SynchronizeJob::GetTrashedDocuments);
    }

    void repeatedPageFailsTheStep()
    {
        QFETCH(int, action);
        const bool trash = action == SynchronizeJob::GetTrashedDocuments;
        const QByteArray path
                = trash ? StatefulWebService::trashPath() : StatefulWebService::documentsPath();
        DownloadFixture f;
        QVariantList firstPage;
        for (int i = 1; i <= 250; ++i) {
            f.service.putDocument(documentRecord(i), trash);
            if (i <= 100)
                firstPage.append(documentRecord(i));
        }
        // The second request carries the marker d100 and gets records 1 to 100 back, a page that
        // ends in d100 again. Following it would ask for the same page without end.
        f.service.fault(path, 2, ApiTestEnvironment::json(200, firstPage, "application/json"));

        QCOMPARE(f.run(SynchronizeJob::Action(action)), QStringList {"failed"});
        QCOMPARE(f.errors.size(), 1);
        // Compared with the text the program itself builds, so rewording the message does not
        // break the test while a different error does.
        QCOMPARE(f.errors.first().errorMessage(),
                 ApiPagedWalk::SeenMarkers::repeatedPageError().errorMessage());
        const QStringList uuids = f.processor.uuids();
        // The repeated page is left out before it reaches the recorder: 100 distinct documents,
        // not 200 with each one twice.
        QCOMPARE(uuids.size(), 100);
        QCOMPARE(QSet<QString>(uuids.cbegin(), uuids.cend()).size(), 100);
        QCOMPARE(f.listings(path).size(), 2);
        QVERIFY(SyncTokenMapper::isDefaultToken(f.tokens->lastSyncToken(
                0, trash ? SyncTokenMapper::DocumentsTrashed
                         : SyncTokenMapper::DocumentsModified)));
        QVERIFY(f.processor.downloaded.isEmpty());
    }

    void aRenewedTokenGoesOnWithoutATokenInTheLog()
    {
        LogCapture log;
        // The most detailed level makes the log check at the end as strict as it can be, since
        // more is written that could contain a token.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        DownloadFixture f;
        for (int i = 1; i <= 250; ++i)
            f.service.putDocument(documentRecord(i));
        f.service.fault(StatefulWebService::documentsPath(), 2,
                        ApiTestEnvironment::json(401, QVariantMap {{"error", "expired"}}));
        f.service.api.server.script(
                ApiTestEnvironment::tokenPath(),
                {ApiTestEnvironment::tokens(QStringLiteral("access-secret-2"),
                                            QStringLiteral("refresh-secret-2"))});

        const QStringList reports = f.run(SynchronizeJob::GetNewAndModifiedDocuments);
        // Set back before the first check, because a failing QCOMPARE leaves the function at once
        // and the verbose level would then stay on for the tests that follow.
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        QCOMPARE(reports, QStringList {"done"});
        // The refused request for page 2 is sent again with the new token, so the walk neither
        // loses that page nor starts over; a fresh start would have recorded the first 100 twice.
        QCOMPARE(f.processor.uuids().size(), 250);
        QCOMPARE(f.service.api.server.requestsTo(StatefulWebService::documentsPath())
                         .last()
                         .header("Authorization"),
                 QByteArray("Bearer access-secret-2"));
        const QString text = log.text();
        // An empty log would pass the search below without proving anything, so something must
        // have been captured first.
        QVERIFY(!text.isEmpty());
        for (const char *secret : {"access-1", "refresh-1", "access-secret-2", "refresh-secret-2"})
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    }
};

CORVANTA_TEST_CLASS(DocumentsPagedSyncActionTest)
#include "tst_DocumentsPagedSyncAction.moc"
