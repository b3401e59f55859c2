/*
 * Runs the added-files and deleted-files steps of a sync against a scripted local web server and
 * checks what they leave behind. Each test builds a fixture holding one synced document, scripts
 * the answers under "/files/", then hands a step to the recording driver, which notes finished
 * steps, restarts and progress. Results are read from three places: the document's file list, the
 * processor's transfer queues and the group's stored tokens. A token moves only when a listing was
 * read to its end, so failed, repeated and restarted listings are each checked for it or for their
 * restart. The fixture's library must be filled and reopened before a step is built, which its
 * constructor takes care of.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/SyncedFilesLibrary.h"
#include "remote/FileSyncFixture.h"
#include "remote/RecordingSyncDriver.h"
#include "remote/SyncedLibraryGroups.h"

#include "data/sync/DownloadFilesSyncAction.h"
#include "data/sync/FilesSyncProcessorImpl.h"
#include "data/sync/GetAddedFilesSinceSyncAction.h"
#include "data/sync/GetDeletedFilesSinceSyncAction.h"
#include "remote/OAuth2Authentication.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/utils/Singleton.h"

#include <QtTest>

namespace {

// The server's clock as sent in the listing's "date" header. It names the same instant as
// listingDateIso below, so the two must be changed together: the tests send this form and expect
// the other one as the stored token.
const QByteArray listingDate = "Sun, 13 Dec 2026 19:00:00 GMT";
const QString listingDateIso = QStringLiteral("2026-12-13T19:00:00.000Z");

// One entry of a listing. Added and deleted listings use the same three keys, so this serves both
// steps.
QVariantMap sinceRecord(const QString &id, const QString &document, const QString &hash)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("document_id"), document},
            {QStringLiteral("filehash"), hash}};
}

// Every page carries the date header, because a completed step is expected to store that time as
// its new token. An empty list gives the closing page that ends a listing normally.
TestHttpServer::Response sincePage(const QVariantList &records)
{
    return ApiTestEnvironment::json(200, records).header("date", listingDate);
}

// A synced library with one document in "g1", the test web API and what
// the two steps are built with.
struct SinceFixture
{
    // The initialisers follow the order in which the members are declared, not the order written
    // here: library has to stay declared before groups, and groups before processor, since each is
    // built from the one before.
    SinceFixture()
        : groups(library.store.data())
        , processor(new FilesSyncProcessorImpl(nullptr, &groups))
    {
        // Group 7 is the local number that token() asks for, and "doc-1" is the server id that the
        // records must carry to reach this document.
        paperId = library.addDocument(QStringLiteral("Paper"), {}, 7, QStringLiteral("doc-1"));
        library.reopen();
        // The groups are rebuilt from the store as it is after reopening. Assigning to the
        // existing member keeps its address, so the pointer the processor received in the
        // initialiser list stays valid.
        groups = SyncedLibraryGroups(library.store.data());
    }

    // A new step for each call, so a test can run the same step twice against the same library,
    // queues and driver.
    GetAddedFilesSinceSyncAction *added(const QString &group = QStringLiteral("g1"))
    {
        return new GetAddedFilesSinceSyncAction(&proxy, library.store.data(), processor, &groups,
                                                library.store->syncTokenMapper(), &driver, group);
    }
    GetDeletedFilesSinceSyncAction *deleted(const QString &group = QStringLiteral("g1"))
    {
        return new GetDeletedFilesSinceSyncAction(&proxy, library.store.data(), processor,
                                                  library.store->syncTokenMapper(), &driver, group);
    }
    // Read afresh from the store on every call, so a test can compare the value before and after a
    // run.
    QString token(SyncTokenMapper::TokenType type) const
    {
        return library.store->syncTokenMapper()->lastSyncToken(7, type).token;
    }

    // Members are destroyed in reverse order: the driver goes first, and the library, server and
    // profile outlive the steps' other collaborators. Keep that in mind when adding a member.
    SelfProfileScope self;
    ApiTestEnvironment api;
    SyncedFilesLibrary library;
    SyncedLibraryGroups groups;
    QSharedPointer<FilesSyncProcessor> processor;
    RemoteFilesProxy proxy;
    RecordingSyncDriver driver;
    int paperId = 0;
};

} // namespace

// The two steps that bring a group's attachment changes since its tokens.
class FilesSinceActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after every test and every data row. The authentication object is one instance
        // shared by the whole process, so a request still under way would leak into the next test;
        // up to 10 seconds are allowed for it to finish.
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    void groupGoneEndsBothAtOnce()
    {
        SinceFixture fixture;
        fixture.driver.start(fixture.added(QStringLiteral("gone")));
        fixture.driver.start(fixture.deleted(QStringLiteral("gone")));
        // Checked straight after start(), without waiting: a group that cannot be found must not
        // leave a step pending.
        QCOMPARE(fixture.driver.done.size(), 2);
        // Gives a request sent late the time to arrive, so that the zero below means something.
        QTest::qWait(100);
        QCOMPARE(fixture.api.server.requestCount(), 0);
    }

    void addedFilesReachTheDocument()
    {
        SinceFixture fixture;
        // Two answers are scripted: one record, then an empty page. Repeating the first page
        // instead would end the step without moving the token.
        fixture.api.server.script(
                "/files/",
                {sincePage({sinceRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                                  QStringLiteral("3f786850e387550fdab836ed7e6dc881de23001b"))}),
                 sincePage({})});
        QVERIFY(fixture.driver.run(fixture.added()));
        QCOMPARE(fixture.driver.done.size(), 1);
        const QList<DocumentFile> files = fixture.library.document(fixture.paperId)->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().remoteFileUuid(), QStringLiteral("fi-1"));
        // The record brings only an id and a hash, not the content, so the file also has to be
        // queued for download.
        QCOMPARE(fixture.processor->filesToDownload().size(), 1);
        QVERIFY(!fixture.driver.progressReports.isEmpty());
        // The header time comes back in ISO form with milliseconds: 19:00:00 GMT becomes
        // 19:00:00.000Z.
        QCOMPARE(fixture.token(SyncTokenMapper::FilesAdded), listingDateIso);
        // The step names its group in the progress text.
        fixture.driver.syncJob()->setCurrentActions({SynchronizeJob::GetFilesAddedSince});
        QVERIFY2(fixture.driver.syncJob()->progressMessage().contains(
                         QStringLiteral("in group Lab")),
                 qPrintable(fixture.driver.syncJob()->progressMessage()));
    }

    void failuresSkipTheGroupAndKeepTheToken()
    {
        SinceFixture fixture;
        LogCapture log;
        // Both tokens are remembered first, so the test holds whatever value the fixture's library
        // starts with.
        const QString added = fixture.token(SyncTokenMapper::FilesAdded);
        const QString deleted = fixture.token(SyncTokenMapper::FilesDeleted);
        // A handler answers every request alike, however many a step makes, where a script has a
        // fixed number of answers.
        fixture.api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(500, "broken");
        });
        QVERIFY(fixture.driver.run(fixture.added()));
        QVERIFY(fixture.driver.run(fixture.deleted()));
        QCOMPARE(fixture.driver.done.size(), 2);
        // A server error is no reason to start the sync over; both steps count as done and the
        // next one can follow.
        QVERIFY(fixture.driver.restarted.isEmpty());
        QCOMPARE(fixture.token(SyncTokenMapper::FilesAdded), added);
        QCOMPARE(fixture.token(SyncTokenMapper::FilesDeleted), deleted);
        QVERIFY(log.text().contains(QStringLiteral("GetFilesDeleted: ")));
    }

    // A service answering every request with the same page: each step
    // stops after the second answer, applies the page once, keeps its token
    // and lets the sync go on with the next group.
    void repeatedPageEndsTheStep_data()
    {
        QTest::addColumn<bool>("deletions");
        QTest::newRow("added files") << false;
        QTest::newRow("deleted files") << true;
    }

    void repeatedPageEndsTheStep()
    {
        QFETCH(bool, deletions);
        SinceFixture fixture;
        LogCapture log;
        const SyncTokenMapper::TokenType type
                = deletions ? SyncTokenMapper::FilesDeleted : SyncTokenMapper::FilesAdded;
        const QString token = fixture.token(type);
        const QVariantList records {
                sinceRecord(QStringLiteral("fi-0"), QStringLiteral("doc-1"),
                            QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")),
                sinceRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                            QStringLiteral("3f786850e387550fdab836ed7e6dc881de23001b"))};
        // The lambda refers to the local records, so the list must stay in scope for as long as
        // the server may be asked.
        fixture.api.server.setHandler(
                [&records](const TestHttpServer::Request &) { return sincePage(records); });

        // The two branches have unrelated pointer types. Casting one to the base class gives the
        // conditional a common type to which the other converts.
        QVERIFY(fixture.driver.run(deletions ? static_cast<SyncAction *>(fixture.deleted())
                                             : fixture.added()));
        // Time for a third request to show up, which would mean the step went on asking.
        QTest::qWait(100);
        QCOMPARE(fixture.api.server.requestsTo("/files/").size(), 2);
        QCOMPARE(fixture.driver.done.size(), 1);
        QVERIFY(fixture.driver.restarted.isEmpty());
        QCOMPARE(fixture.token(type), token);
        QVERIFY(log.text().contains(QStringLiteral("already sent")));
        // Two records sent twice must give 2 files and 2 downloads, not 4. The deleted step has
        // nothing comparable to count here.
        if (!deletions) {
            QCOMPARE(fixture.library.document(fixture.paperId)->files().size(), 2);
            QCOMPARE(fixture.processor->filesToDownload().size(), 2);
        }
    }

    void fileOfAnUnsyncedDocumentRestartsOnce()
    {
        SinceFixture fixture;
        LogCapture log;
        // The unknown document comes first, so the second record also shows that skipping one file
        // does not drop those after it.
        const QVariantList records {
                sinceRecord(QStringLiteral("fi-x"), QStringLiteral("doc-unknown"),
                           QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")),
                sinceRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                           QStringLiteral("3f786850e387550fdab836ed7e6dc881de23001b"))};
        // The first run uses one answer, as it restarts on the first page. The second run uses the
        // other two: the same page, then the empty one.
        fixture.api.server.script("/files/", {sincePage(records), sincePage(records), sincePage({})});

        QVERIFY(fixture.driver.run(fixture.added()));
        QCOMPARE(fixture.driver.restarted.size(), 1);
        QCOMPARE(fixture.driver.restarted.first().action().value(),
                 SynchronizeJob::GetFilesAddedSince);
        // The restart carries its reason: the file refers to a document that is not in the
        // library.
        QCOMPARE(fixture.driver.restarted.first().apiError().value().errorType(),
                 ApiError::ReferencedResourceNotFound);

        // The restarted run (same job) still lacks the document: that file
        // is skipped and the step completes.
        QVERIFY(fixture.driver.run(fixture.added()));
        // Still 1 restart, and 1 step done: the run that asked for the restart was not counted as
        // done. Without this limit a document that never arrives would keep the sync restarting
        // for ever.
        QCOMPARE(fixture.driver.restarted.size(), 1);
        QCOMPARE(fixture.driver.done.size(), 1);
        QCOMPARE(fixture.library.document(fixture.paperId)->files().size(), 1);
        // The token moves even though fi-x was skipped, so one such file does not hold the group
        // back.
        QCOMPARE(fixture.token(SyncTokenMapper::FilesAdded), listingDateIso);
        QVERIFY(log.text().contains(QStringLiteral("fi-x")));

        // The next sync may restart again for a new such file.
        fixture.driver.newRun();
        // The same record as before, fi-x, is enough to restart again because newRun() began
        // another run. One page will do, since the step stops on it.
        fixture.api.server.script("/files/", {sincePage({records.first()})});
        QVERIFY(fixture.driver.run(fixture.added()));
        QCOMPARE(fixture.driver.restarted.size(), 2);
    }

    void deletedFilesLeaveTheLists()
    {
        SinceFixture fixture;
        Document::Pointer paper = fixture.library.document(fixture.paperId);
        DocumentFile attachment(QStringLiteral("3f786850e387550fdab836ed7e6dc881de23001b"));
        attachment.setRemoteFileUuid(QStringLiteral("fi-1"));
        paper->setFiles({attachment});
        // The list is saved as well as set, so the step meets the attachment in the store too.
        fixture.library.store->saveDocumentFilesList({paper});
        RemoteFile pending;
        // The queue finds entries by hash and server document, so both have to match the record
        // the server sends below.
        pending.hash = attachment.hash();
        pending.setRemoteFileUuid(QStringLiteral("fi-1"));
        pending.setRemoteDocumentUuid(QStringLiteral("doc-1"));
        pending.document = paper;
        // The user's own removal is still waiting to be sent. Once the server reports the file as
        // deleted there is nothing left to remove, and the entry has to go.
        fixture.processor->appendFileToList(FilesSyncProcessor::UnlinkList, pending);
        fixture.api.server.script("/files/",
                                  {sincePage({sinceRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                                                    attachment.hash())}),
                                   sincePage({})});
        QVERIFY(fixture.driver.run(fixture.deleted()));
        QCOMPARE(fixture.driver.done.size(), 1);
        QVERIFY(fixture.processor->filesToUnlink().isEmpty());
        QCOMPARE(fixture.token(SyncTokenMapper::FilesDeleted), listingDateIso);
        // The document is fetched from the library again here, not taken from the pointer held
        // above.
        QVERIFY(fixture.library.document(fixture.paperId)->files().isEmpty());
    }

    // A file waiting to come down that the server has deleted meanwhile is
    // not asked for: it would only fail with 404.
    void deletedFileLeavesTheDownloadsToo()
    {
        SinceFixture fixture;
        Document::Pointer paper = fixture.library.document(fixture.paperId);
        const DocumentFile gone
                = SyncedFilesLibrary::remoteOnlyFile("gone", QStringLiteral("fi-1"));
        const DocumentFile kept
                = SyncedFilesLibrary::remoteOnlyFile("kept", QStringLiteral("fi-2"));
        paper->setFiles({gone, kept});
        fixture.library.store->saveDocumentFilesList({paper});
        // Both files are queued alike and differ only in hash and file id, so whichever entry
        // disappears was picked by the deleted record.
        for (const DocumentFile &attachment : {gone, kept}) {
            RemoteFile download;
            download.hash = attachment.hash();
            download.setRemoteFileUuid(attachment.remoteFileUuid());
            download.setRemoteDocumentUuid(QStringLiteral("doc-1"));
            download.setRemoteDocumentGroupUuid(QStringLiteral("g1"));
            download.document = paper;
            fixture.processor->appendFileToList(FilesSyncProcessor::DownloadList, download);
        }
        fixture.api.server.script("/files/",
                                  {sincePage({sinceRecord(QStringLiteral("fi-1"),
                                                          QStringLiteral("doc-1"), gone.hash())}),
                                   sincePage({})});
        QVERIFY(fixture.driver.run(fixture.deleted()));
        QCOMPARE(fixture.driver.done.size(), 1);
        QCOMPARE(fixture.processor->filesToDownload().size(), 1);
        QCOMPARE(fixture.processor->filesToDownload().first().remoteFileUuid(),
                 QStringLiteral("fi-2"));
        // Checked on the pointer held since the start: the step must update the document already
        // in use, not just the stored one.
        QCOMPARE(paper->files().size(), 1);

        // The download step fetches only the file still there.
        RecordingErrorHandler errors;
        fixture.api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "kept", "application/pdf");
        });
        // Marks where the listing requests end, so that mid() below returns only what the download
        // step asked for.
        const int listings = fixture.api.server.requestCount();
        QVERIFY(fixture.driver.run(new DownloadFilesSyncAction(&fixture.proxy, fixture.processor,
                                                               &errors, &fixture.driver)));
        // The driver keeps counting across runs: one for the deletion step and one for the
        // download step.
        QCOMPARE(fixture.driver.done.size(), 2);
        QStringList asked;
        for (const TestHttpServer::Request &request : fixture.api.server.requests().mid(listings))
            asked.append(QString::fromLatin1(request.target));
        QVERIFY2(!asked.join(QLatin1Char(' ')).contains(QLatin1String("fi-1")),
                 qPrintable(asked.join(QLatin1Char(' '))));
        // Without this check the one above would also pass if nothing had been requested at all.
        QVERIFY2(asked.join(QLatin1Char(' ')).contains(QLatin1String("fi-2")),
                 qPrintable(asked.join(QLatin1Char(' '))));
        QVERIFY(errors.errors.isEmpty());
    }
};

// The class is defined in a source file, so the moc output has to be included below it for
// Q_OBJECT to link.
CORVANTA_TEST_CLASS(FilesSinceActionsTest)

#include "tst_FilesSinceActions.moc"
