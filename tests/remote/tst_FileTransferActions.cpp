/*
 * Runs the download, upload and unlink steps of a group against a test HTTP server and checks
 * attachments, queues, error notices and requests. A test adds documents through Transfers, queues
 * entries in the shared processor, sets the server's answers, and passes a new step to the driver,
 * which records whether it ended as done or failed. The steps share no state but the processor,
 * the proxy and the documents, so what one leaves there is what the next finds. A step empties its
 * own list, even where a transfer fails, so a further attempt needs a new entry.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "remote/FileSyncFixture.h"
#include "data/SyncedFilesLibrary.h"
#include "remote/RecordingSyncDriver.h"
#include "remote/SyncedLibraryGroups.h"

#include "data/sync/DownloadFilesSyncAction.h"
#include "data/sync/FilesSyncProcessorImpl.h"
#include "data/sync/UnlinkFilesSyncAction.h"
#include "data/sync/UploadFilesSyncAction.h"
#include "remote/ApiFilesTasklet.h"
#include "remote/OAuth2Authentication.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/settings/Locations.h"
#include "shared/utils/SecureHash.h"
#include "shared/utils/Singleton.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray pdfBytes = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// Attachments are identified by this hash, and a download is kept when its bytes match it. Tests
// therefore derive it from the very bytes the server will send.
QString sha1(const QByteArray &bytes)
{
    return SecureHash(QCryptographicHash::Sha1).hash(bytes);
}

// The server's answer to an upload: the new file's id and its hash.
TestHttpServer::Response uploadAnswer(const QString &hash)
{
    return ApiTestEnvironment::json(201,
                                    QVariantMap {{QStringLiteral("id"), QStringLiteral("fi-new")},
                                                 {QStringLiteral("filehash"), hash}});
}

// A real library of personal documents, the test web API, the group's
// processor and proxy, and a driver for the three transfer steps.
struct Transfers
{
    // Also records the document's server id in uuids, which entry() and the upload and unlink
    // steps use. A document added some other way would have no id there.
    Document::Pointer addPaper(const QString &uuid, const QList<DocumentFile> &files)
    {
        Document::Pointer paper = CollectionsFixture::document(uuid);
        paper->setFiles(files);
        collections.library->addDocuments({paper});
        uuids.uuids.insert(paper, uuid);
        return paper;
    }

    // Builds the queue entry that belongs to an attachment. The url is empty when there is no
    // local copy, as for downloads, and the server file id is empty for a file not uploaded yet.
    RemoteFile entry(const Document::Pointer &document, const DocumentFile &file) const
    {
        RemoteFile remote;
        remote.document = document;
        remote.hash = file.hash();
        remote.url = file.localFile();
        remote.setRemoteFileUuid(file.remoteFileUuid());
        remote.setRemoteDocumentUuid(uuids.uuids.value(document));
        return remote;
    }

    // The QFile is closed when the function is left, so the bytes are on disk by the time the
    // caller uses the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // Each call makes a new step for a single run. Steps find their work in the processor, so
    // entries may be queued before or after this call but have to be there when the step starts.
    DownloadFilesSyncAction *download()
    {
        return new DownloadFilesSyncAction(&proxy, processor, &errors, &driver);
    }
    UploadFilesSyncAction *upload()
    {
        return new UploadFilesSyncAction(&proxy, processor, &uuids, &groups, &driver);
    }
    UnlinkFilesSyncAction *unlink()
    {
        return new UnlinkFilesSyncAction(&proxy, processor, &uuids, &driver);
    }

    // The order counts: groups takes the collections, and the processor takes errors and groups.
    // The driver comes last and so is destroyed first, while the things its steps point to still
    // exist.
    SelfProfileScope self;
    ApiTestEnvironment api;
    QTemporaryDir dir;
    CollectionsFixture collections;
    FixtureGroups groups {&collections};
    RecordingErrorHandler errors;
    DocumentUuids uuids;
    QSharedPointer<FilesSyncProcessor> processor {new FilesSyncProcessorImpl(&errors, &groups)};
    RemoteFilesProxy proxy;
    RecordingSyncDriver driver;
};

} // namespace

// The download, upload and unlink steps of a group against the test web API.
class FileTransferActionsTest : public QObject
{
    Q_OBJECT

private slots:
    // The authentication singleton is shared by the tests, so it has to come to rest before the
    // next one sets up its own server.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    // start() is used without waiting, and the three steps must be counted as done right after it.
    // A step with nothing to do ends inside start() and does not touch the network.
    void emptyListsEndAtOnce()
    {
        Transfers transfers;
        transfers.driver.start(transfers.download());
        transfers.driver.start(transfers.upload());
        transfers.driver.start(transfers.unlink());
        QCOMPARE(transfers.driver.done.size(), 3);
        QCOMPARE(transfers.api.server.requestCount(), 0);
    }

    // Two documents hold an attachment with the same hash and server id. Two entries are queued,
    // one request is made, and both attachments end up with the same local file.
    void oneDownloadServesEveryDocumentOfThatContent()
    {
        Transfers transfers;
        DocumentFile remote(sha1(pdfBytes));
        remote.setRemoteFileUuid(QStringLiteral("fi-1"));
        const Document::Pointer first = transfers.addPaper(QStringLiteral("doc-1"), {remote});
        const Document::Pointer second = transfers.addPaper(QStringLiteral("doc-2"), {remote});
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(first, remote));
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(second, remote));
        // The handler answers any request, so a second download would succeed as well and show up
        // in the count below.
        transfers.api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, pdfBytes, "application/pdf");
        });

        QVERIFY(transfers.driver.run(transfers.download()));
        QCOMPARE(transfers.driver.done.size(), 1);
        QCOMPARE(transfers.api.server.requestCount(), 1);
        const QUrl local = first->files().first().localFile();
        QVERIFY(local.isLocalFile());
        QCOMPARE(second->files().first().localFile(), local);
        QCOMPARE(first->files().first().localFileState(), DocumentFile::Set);
        // Progress counts queue entries and not requests: 2 here, for a single download.
        QCOMPARE(transfers.driver.syncJob()->currentActionCompleted(), 2);
        QVERIFY(transfers.processor->filesToDownload().isEmpty());
    }

    // The service sends other bytes than the attachment's hash says, or more
    // than the size limit: the step attaches nothing and leaves no file, and
    // the next sync, queueing the attachment again (within the limit now),
    // gets the right content.
    void wrongContentIsNotAttachedAndIsFetchedAgain_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("firstAnswer");
        QTest::addColumn<qint64>("firstSizeLimit");
        // The limit is the normal one, so the hash is the sole reason to refuse this answer.
        QTest::newRow("other bytes than the hash names")
                << pdfBytes << QByteArray("%PDF-1.4 something else")
                << ApiFilesTasklet::FileSizeLimit;
        // The reverse case: the bytes match the hash, but 64 KiB of line ends plus the PDF is more
        // than the 32 KiB limit, so size alone is the reason.
        const QByteArray large = pdfBytes + QByteArray(64 * 1024, '\n');
        QTest::newRow("more bytes than the size limit") << large << large << qint64(32 * 1024);
    }

    void wrongContentIsNotAttachedAndIsFetchedAgain()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, firstAnswer);
        QFETCH(qint64, firstSizeLimit);
        Transfers transfers;
        transfers.proxy.setDownloadSizeLimit(firstSizeLimit);
        DocumentFile remote(sha1(content));
        remote.setRemoteFileUuid(QStringLiteral("fi-1"));
        const Document::Pointer paper = transfers.addPaper(QStringLiteral("doc-1"), {remote});
        // The first answer is for the refused attempt, the second for the repeat after the limit
        // has been set back.
        transfers.api.server.script("/files/fi-1/",
                                    {TestHttpServer::text(200, firstAnswer, "application/pdf"),
                                     TestHttpServer::text(200, content, "application/pdf")});
        const QDir downloads(Locations::downloadLocation());
        // Hidden files are listed too, so that a partly written download with a hidden name would
        // also be noticed.
        const QStringList before = downloads.entryList(QDir::Files | QDir::Hidden);

        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, remote));
        QVERIFY(transfers.driver.run(transfers.download()));
        // A refused file does not fail the step: it ends as done and the attachment simply has no
        // local file.
        QCOMPARE(transfers.driver.done.size(), 1);
        QVERIFY(paper->files().first().localFile().isEmpty());
        QVERIFY(paper->files().first().localFileState() != DocumentFile::Set);
        QCOMPARE(downloads.entryList(QDir::Files | QDir::Hidden), before);
        QVERIFY(transfers.processor->filesToDownload().isEmpty());

        transfers.proxy.setDownloadSizeLimit(ApiFilesTasklet::FileSizeLimit);
        // Built from the attachment as the document holds it now, the way a new sync would queue
        // it.
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, paper->files().first()));
        QVERIFY(transfers.driver.run(transfers.download()));
        QCOMPARE(transfers.driver.done.size(), 2);
        QCOMPARE(transfers.api.server.requestsTo("/files/fi-1/").size(), 2);
        const QUrl local = paper->files().first().localFile();
        QVERIFY(local.isLocalFile());
        // Reads the file back from disk, since a local url alone would not show that the right
        // bytes were written.
        QFile kept(local.toLocalFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
    }

    // A 503 for the first file ends the downloads: fi-b is not even asked for. The uploads are a
    // separate step with their own list and still go through.
    void unavailableServiceEndsTheDownloadsButNotTheUploads()
    {
        Transfers transfers;
        DocumentFile remoteA(sha1("a"));
        remoteA.setRemoteFileUuid(QStringLiteral("fi-a"));
        DocumentFile remoteB(sha1("b"));
        remoteB.setRemoteFileUuid(QStringLiteral("fi-b"));
        const DocumentFile local(sha1(pdfBytes),
                                 QUrl::fromLocalFile(transfers.writeFile("up.pdf", pdfBytes)));
        // The order matters for the last check, which finds the uploaded file at index 2.
        const Document::Pointer paper
                = transfers.addPaper(QStringLiteral("doc-1"), {remoteA, remoteB, local});
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, remoteA));
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, remoteB));
        transfers.processor->appendFileToList(FilesSyncProcessor::UploadList,
                                              transfers.entry(paper, local));
        // Answers are scripted by path: fi-a is refused under its own address, while the upload
        // goes to "/files/" itself.
        transfers.api.server.script("/files/fi-a/", {TestHttpServer::text(503, "busy")});
        transfers.api.server.script("/files/", {uploadAnswer(sha1(pdfBytes))});

        QVERIFY(transfers.driver.run(transfers.download()));
        QCOMPARE(transfers.driver.done.size(), 1);
        // Two files were queued but a single notice is raised, and it names the download step.
        QCOMPARE(transfers.errors.errors.size(), 1);
        QCOMPARE(transfers.errors.errors.first().action().value(), SynchronizeJob::DownloadFiles);
        QVERIFY(transfers.api.server.requestsTo("/files/fi-b/").isEmpty());
        // The file that was never asked for leaves the list as well, so the next sync starts with
        // an empty one.
        QVERIFY(transfers.processor->filesToDownload().isEmpty());

        QVERIFY(transfers.driver.run(transfers.upload()));
        QCOMPARE(transfers.driver.done.size(), 2);
        QCOMPARE(paper->files().at(2).remoteFileUuid(), QStringLiteral("fi-new"));
    }

    // The server id belongs to the content, so each attachment of the document with the uploaded
    // hash receives it. The copy marked as unlinked also loses that mark, while the file with
    // another hash keeps its empty id.
    void uploadRecordsTheServerIdOnEveryCopy()
    {
        Transfers transfers;
        const DocumentFile local(sha1(pdfBytes),
                                 QUrl::fromLocalFile(transfers.writeFile("up.pdf", pdfBytes)));
        DocumentFile unlinkedCopy = local;
        unlinkedCopy.setUnlinked(true);
        const DocumentFile other(sha1("other"));
        const Document::Pointer paper
                = transfers.addPaper(QStringLiteral("doc-1"), {local, other, unlinkedCopy});
        // One entry is queued though two attachments carry the hash, which is why the progress at
        // the end is 1.
        transfers.processor->appendFileToList(FilesSyncProcessor::UploadList,
                                              transfers.entry(paper, local));
        transfers.api.server.script("/files/", {uploadAnswer(sha1(pdfBytes))});
        QVERIFY(transfers.driver.run(transfers.upload()));
        QCOMPARE(transfers.driver.done.size(), 1);
        const QList<DocumentFile> files = paper->files();
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0).remoteFileUuid(), QStringLiteral("fi-new"));
        QCOMPARE(files.at(1).remoteFileUuid(), QString());
        QCOMPARE(files.at(2).remoteFileUuid(), QStringLiteral("fi-new"));
        QVERIFY(!files.at(2).isUnlinked());
        QCOMPARE(transfers.driver.syncJob()->currentActionCompleted(), 1);
    }

    // Each row names the server's status, whether the file is too large, whether the step itself
    // fails, and how many notices are expected. A failure is reported in one way or the other: as
    // a notice with the step done, or as a failed step without a notice.
    void uploadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("stepFails");
        QTest::addColumn<int>("notices");
        // The status is 0 because no request should be made. If one were, the handler would answer
        // it with 500.
        QTest::newRow("over 250 MB: a notice, the step goes on") << 0 << true << false << 1;
        QTest::newRow("service unavailable: a notice") << 503 << false << false << 1;
        QTest::newRow("conflict: the step fails for the restart rules")
                << 409 << false << true << 0;
    }

    void uploadFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, tooLarge);
        QFETCH(bool, stepFails);
        QFETCH(int, notices);
        Transfers transfers;
        const QString path = transfers.writeFile("big.pdf", pdfBytes);
        if (tooLarge) {
            // Sparse: no disk is spent on it.
            QFile file(path);
            // 251 * 1024 * 1024 is 263,192,576 bytes, just over the limit. The hash below is still
            // that of the small content, which does no harm because the size is checked before
            // anything is sent.
            QVERIFY(file.resize(qint64(251) * 1024 * 1024));
        }
        const DocumentFile local(sha1(pdfBytes), QUrl::fromLocalFile(path));
        const Document::Pointer paper = transfers.addPaper(QStringLiteral("doc-1"), {local});
        transfers.processor->appendFileToList(FilesSyncProcessor::UploadList,
                                              transfers.entry(paper, local));
        transfers.api.server.setHandler([status](const TestHttpServer::Request &) {
            return TestHttpServer::text(status ? status : 500, "refused");
        });

        QVERIFY(transfers.driver.run(transfers.upload()));
        QCOMPARE(transfers.driver.failed.size(), stepFails ? 1 : 0);
        QCOMPARE(transfers.driver.done.size(), stepFails ? 0 : 1);
        // The status has to travel with the failure, as the restart rules depend on it.
        if (stepFails)
            QCOMPARE(transfers.driver.failed.first().httpStatus().value(), status);
        QCOMPARE(transfers.errors.errors.size(), notices);
        // The list is empty in all three cases, and the attachment has no server id, so nothing
        // marks it as uploaded.
        QVERIFY(transfers.processor->filesToUpload().isEmpty());
        QCOMPARE(paper->files().first().remoteFileUuid(), QString());
        if (tooLarge)
            QCOMPARE(transfers.api.server.requestCount(), 0);
    }

    // The cancel comes while the first of two downloads is under way. The step must end, drop both
    // entries and not go on to the second file.
    void cancelDuringADownloadEmptiesTheList()
    {
        Transfers transfers;
        DocumentFile remoteA(sha1("a"));
        remoteA.setRemoteFileUuid(QStringLiteral("fi-a"));
        DocumentFile remoteB(sha1("b"));
        remoteB.setRemoteFileUuid(QStringLiteral("fi-b"));
        const Document::Pointer paper
                = transfers.addPaper(QStringLiteral("doc-1"), {remoteA, remoteB});
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, remoteA));
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, remoteB));
        TestHttpServer::Response slow = TestHttpServer::text(200, pdfBytes, "application/pdf");
        // Holds the answer back for half a second, so that the cancel falls between request and
        // answer.
        slow.delayMs = 500;
        transfers.api.server.setHandler([slow](const TestHttpServer::Request &) { return slow; });

        DownloadFilesSyncAction *action = transfers.download();
        transfers.driver.start(action);
        // Waits for the request to reach the server. A cancel before that would test a step that
        // has not begun its transfer.
        QVERIFY(TestTime::waitFor([&] { return transfers.api.server.requestCount() == 1; }, 15000));
        transfers.driver.syncJob()->cancel();
        // A cancelled step counts as done and not as failed.
        QVERIFY(TestTime::waitFor([&] { return transfers.driver.done.size() == 1; }, 15000));
        QVERIFY(transfers.processor->filesToDownload().isEmpty());
        // Leaves time for a late request for fi-b, which would raise the count to 2.
        QTest::qWait(200);
        QCOMPARE(transfers.api.server.requestCount(), 1);
    }

    // Three removals with different outcomes: fi-1 is deleted, fi-2 is refused with a 500, and
    // fi-3 belongs to a document that is not in the library. The refusal does not keep the others
    // from being sent.
    void unlinkAnswersAreAppliedOrRetriedLater()
    {
        Transfers transfers;
        LogCapture log;
        DocumentFile gone(sha1("gone"));
        gone.setRemoteFileUuid(QStringLiteral("fi-1"));
        gone.setUnlinked(true);
        DocumentFile kept(sha1("kept"));
        kept.setRemoteFileUuid(QStringLiteral("fi-2"));
        kept.setUnlinked(true);
        const Document::Pointer paper = transfers.addPaper(QStringLiteral("doc-1"), {gone, kept});
        DocumentFile orphan(sha1("orphan"));
        orphan.setRemoteFileUuid(QStringLiteral("fi-3"));
        // Filled by hand because entry() needs a document. It has the ids and the hash but no
        // document, and the server is still asked to delete the file.
        RemoteFile orphanEntry;
        orphanEntry.hash = orphan.hash();
        orphanEntry.setRemoteFileUuid(QStringLiteral("fi-3"));
        orphanEntry.setRemoteDocumentUuid(QStringLiteral("doc-deleted"));
        transfers.processor->appendFileToList(FilesSyncProcessor::UnlinkList,
                                              transfers.entry(paper, gone));
        transfers.processor->appendFileToList(FilesSyncProcessor::UnlinkList,
                                              transfers.entry(paper, kept));
        transfers.processor->appendFileToList(FilesSyncProcessor::UnlinkList, orphanEntry);
        transfers.api.server.script("/files/fi-1/", {TestHttpServer::text(204, "")});
        transfers.api.server.script("/files/fi-2/", {TestHttpServer::text(500, "")});
        transfers.api.server.script("/files/fi-3/", {TestHttpServer::text(204, "")});

        QVERIFY(transfers.driver.run(transfers.unlink()));
        QCOMPARE(transfers.driver.done.size(), 1);
        // The refused entry leaves the list too. What remains for another attempt is the
        // attachment itself, with its server id.
        QVERIFY(transfers.processor->filesToUnlink().isEmpty());
        // The deleted copy leaves the document; the failed one keeps its
        // server id for the next sync.
        const QList<DocumentFile> files = paper->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().hash(), kept.hash());
        QCOMPARE(files.first().remoteFileUuid(), QStringLiteral("fi-2"));
        QCOMPARE(transfers.api.server.requestCount(), 3);
    }

    // Writing a server id or dropping an unlinked attachment changes the document, but that change
    // came from the sync. If it marked the document as modified, each file transfer would cause a
    // needless document upload.
    void recordingATransferQueuesNoDocumentUpload()
    {
        SelfProfileScope self;
        ApiTestEnvironment api;
        SyncedFilesLibrary library;
        const DocumentFile local = library.presentFile(pdfBytes);
        DocumentFile unlinked = library.presentFile("%PDF-1.4 removed", QStringLiteral("fi-old"));
        unlinked.setUnlinked(true);
        const int id = library.addDocument(QStringLiteral("Paper"), {local, unlinked}, 0,
                                           QStringLiteral("doc-1"));
        // Opening the library again makes the test start from what is stored, with no pending
        // changes held in memory.
        library.reopen();
        // A precondition: if the document were already modified here, the same check at the end
        // would say nothing about the transfers.
        QCOMPARE(library.store->documentStatus(id), RemoteEnums::ObjectUnchanged);
        // Fetched after the reopen, so that the entries below refer to the document object of the
        // current store.
        const Document::Pointer paper = library.document(id);
        SyncedLibraryGroups groups(library.store.data());
        SyncedLibraryDocumentUuids uuids(library.store.data());
        QSharedPointer<FilesSyncProcessor> processor(new FilesSyncProcessorImpl(nullptr, &groups));
        RemoteFile upload;
        upload.document = paper;
        upload.hash = local.hash();
        upload.url = local.localFile();
        upload.setRemoteDocumentUuid(QStringLiteral("doc-1"));
        processor->appendFileToList(FilesSyncProcessor::UploadList, upload);
        // Copies the upload entry to keep the document and its server id, then replaces what names
        // the file: the hash and the file id.
        RemoteFile removal = upload;
        removal.hash = unlinked.hash();
        removal.setRemoteFileUuid(QStringLiteral("fi-old"));
        processor->appendFileToList(FilesSyncProcessor::UnlinkList, removal);
        api.server.script("/files/", {uploadAnswer(local.hash())});
        api.server.script("/files/fi-old/", {TestHttpServer::text(204, "")});

        RemoteFilesProxy proxy;
        RecordingSyncDriver driver;
        // The upload runs first, so the document briefly holds both attachments. The unlink must
        // then remove fi-old and leave the new fi-new in place.
        QVERIFY(driver.run(new UploadFilesSyncAction(&proxy, processor, &uuids, &groups, &driver)));
        QVERIFY(driver.run(new UnlinkFilesSyncAction(&proxy, processor, &uuids, &driver)));
        QCOMPARE(driver.done.size(), 2);
        const QList<DocumentFile> files = paper->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().remoteFileUuid(), QStringLiteral("fi-new"));
        // Checked in two ways, through the list of modified documents and through the document's
        // own status.
        QVERIFY(!library.store->modifiedDocumentIds().contains(id));
        QCOMPARE(library.store->documentStatus(id), RemoteEnums::ObjectUnchanged);
        // The attachments reached the library file.
        library.reopen();
        QCOMPARE(library.document(id)->files().size(), 1);
        QCOMPARE(library.document(id)->files().first().remoteFileUuid(), QStringLiteral("fi-new"));
    }

    // The document loses the attachment while its download is under way. The bytes that arrive are
    // correct, but there is no longer an attachment to give them to, and the step must not create
    // one.
    void downloadOfAnAttachmentRemovedMeanwhileAddsNothing()
    {
        Transfers transfers;
        DocumentFile remote(sha1(pdfBytes));
        remote.setRemoteFileUuid(QStringLiteral("fi-1"));
        const DocumentFile other(sha1("other"));
        const Document::Pointer paper
                = transfers.addPaper(QStringLiteral("doc-1"), {remote, other});
        transfers.processor->appendFileToList(FilesSyncProcessor::DownloadList,
                                              transfers.entry(paper, remote));
        TestHttpServer::Response slow = TestHttpServer::text(200, pdfBytes, "application/pdf");
        // The delay leaves a window of 300 ms after the request arrives in which the attachment
        // can be removed.
        slow.delayMs = 300;
        transfers.api.server.setHandler([slow](const TestHttpServer::Request &) { return slow; });

        transfers.driver.start(transfers.download());
        QVERIFY(TestTime::waitFor([&] { return transfers.api.server.requestCount() == 1; }, 15000));
        // Replaces the whole list, so the attachment the queue entry was made from is gone when
        // the answer comes.
        paper->setFiles({other});
        // The step still ends as done, since a missing target is not an error.
        QVERIFY(TestTime::waitFor([&] { return transfers.driver.done.size() == 1; }, 15000));
        const QList<DocumentFile> files = paper->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().hash(), other.hash());
    }
};

CORVANTA_TEST_CLASS(FileTransferActionsTest)

#include "tst_FileTransferActions.moc"
