/*
 * Runs the added-files and deleted-files listings of RemoteFilesProxy against a scripted HTTP
 * server and checks what they leave behind. A test builds a Listing, scripts the answers for
 * "/files/", then calls added() or deleted(), which start the listing and wait for its success or
 * failure signal. The results are read from three places that the proxy changes: the attachments
 * of the one document, the lists of the processor and the tokens of the mapper. Answers have to be
 * scripted before the listing starts, and they are served in the order given.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "remote/FileSyncFixture.h"

#include "data/SyncTokenMapper.h"
#include "data/sync/FilesSyncProcessorImpl.h"
#include "libCorvanta/JsonUtils.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/utils/Singleton.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The same moment in two forms: the HTTP date header that a page carries and the ISO 8601 text,
// with milliseconds and Z, that is expected as the stored token. Change one and the other has to
// follow.
const QByteArray firstDate = "Sun, 13 Dec 2026 19:00:00 GMT";
const QString firstDateIso = QStringLiteral("2026-12-13T19:00:00.000Z");

QVariantMap fileRecord(const QString &id, const QString &document, const QString &hash)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("document_id"), document},
            {QStringLiteral("filehash"), hash}};
}

// The date header matters as much as the records, because the token is taken from it. Tests that
// need to tell the pages apart pass another date for the later ones.
TestHttpServer::Response page(const QVariantList &records, const QByteArray &date = firstDate)
{
    return ApiTestEnvironment::json(200, records).header("date", date);
}

// Takes what follows the question mark, so "/files/?limit=100" is parsed as "limit=100". The value
// is fully decoded, which lets timestamps be compared as plain text. A missing key gives a null
// string.
QString queryItem(const TestHttpServer::Request &request, const QString &key)
{
    const QUrlQuery query(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QString();
}

// Needed to assert that a parameter was not sent: the null string from queryItem() compares equal
// to an empty value, so it can't tell the two cases apart.
bool hasQueryItem(const TestHttpServer::Request &request, const QString &key)
{
    return QUrlQuery(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)))
            .hasQueryItem(key);
}

// A real library with one document, its sync tokens, the group's file-sync
// processor and a proxy, against the test web API.
struct Listing
{
    Listing()
        : groups(&collections)
        , tokens(SyncTokenMapper::create(
                  TestLibraryStoreInternals::database(collections.store.store.data()), nullptr))
        , processor(new FilesSyncProcessorImpl(nullptr, &groups))
        , paper(CollectionsFixture::document(QStringLiteral("Paper")))
    {
        // The document has to be in the library before its local id can be looked up. The known
        // map then ties the server's "doc-1" to that id, and it is how a listed record finds its
        // document.
        collections.library->addDocuments({paper});
        known.insert(QStringLiteral("doc-1"), collections.store->idFromDocument(paper));
    }

    LocalDataStore *store() { return collections.store.store.data(); }

    // Runs the added-files listing of the personal library to its end.
    bool added()
    {
        // Both spies exist before the request is started, so an outcome can't slip past them.
        QSignalSpy success(&proxy, &RemoteFilesProxy::getFilesAddedSinceSuccess);
        QSignalSpy failure(&proxy, &RemoteFilesProxy::getFilesAddedSinceFailed);
        proxy.getFilesAddedSince(groups.remoteGroupFromGroup(collections.library), known, store(),
                                 processor, &groups, tokens);
        // Either signal ends the wait. A timeout after 20 seconds also returns false but leaves
        // lastError as it was, which is why the failure tests check the error too and not just the
        // result.
        if (!TestTime::waitFor([&] { return success.size() + failure.size() > 0; }, 20000))
            return false;
        if (!failure.isEmpty())
            lastError = failure.first().at(0).value<ApiError>();
        return !success.isEmpty();
    }

    // Works like added(), but the deletion listing is given neither the known map nor the groups.
    bool deleted()
    {
        QSignalSpy success(&proxy, &RemoteFilesProxy::getFilesDeletedSinceSuccess);
        QSignalSpy failure(&proxy, &RemoteFilesProxy::getFilesDeletedSinceFailed);
        proxy.getFilesDeletedSince(groups.remoteGroupFromGroup(collections.library), store(),
                                   processor, tokens);
        if (!TestTime::waitFor([&] { return success.size() + failure.size() > 0; }, 20000))
            return false;
        if (!failure.isEmpty())
            lastError = failure.first().at(0).value<ApiError>();
        return !success.isEmpty();
    }

    // Reads through the mapper that was handed to the proxy, so it shows what the last listing
    // stored.
    QString token(SyncTokenMapper::TokenType type) { return tokens->lastSyncToken(0, type).token; }

    // Members are built in this order and destroyed in reverse. The groups need the collections,
    // the mapper needs the open database and the processor needs the groups, so moving a line here
    // can hand a constructor something not built yet.
    SelfProfileScope self;
    ApiTestEnvironment api;
    CollectionsFixture collections;
    FixtureGroups groups;
    SyncTokenMapper::Pointer tokens;
    QSharedPointer<FilesSyncProcessor> processor;
    Document::Pointer paper;
    QHash<QString, int> known;
    RemoteFilesProxy proxy;
    // Written on failure and not reset by a later success on the same Listing.
    ApiError lastError;
};

} // namespace

class FileChangeListingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function. The authentication object is a singleton that
    // outlives the Listing, so a run still in progress would reach into the next test.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    void firstListingStoresBothTokens()
    {
        Listing listing;
        // An empty first page is already a complete listing, so one answer is enough.
        listing.api.server.script("/files/", {page({})});
        QVERIFY(listing.added());

        const TestHttpServer::Request sent = listing.api.server.requestsTo("/files/").first();
        // Without a stored token the parameter is left out altogether, not sent empty.
        QVERIFY(!hasQueryItem(sent, QStringLiteral("added_since")));
        QVERIFY(!hasQueryItem(sent, QStringLiteral("marker")));
        QCOMPARE(queryItem(sent, QStringLiteral("include_trashed")), QStringLiteral("true"));
        QCOMPARE(queryItem(sent, QStringLiteral("limit")), QStringLiteral("100"));
        QCOMPARE(listing.token(SyncTokenMapper::FilesAdded), firstDateIso);
        // The added-files listing also sets the deleted token as long as that one still has its
        // default value.
        QCOMPARE(listing.token(SyncTokenMapper::FilesDeleted), firstDateIso);

        // A later listing sends its token; a deleted token that is no longer
        // the default stays.
        listing.api.server.script("/files/", {page({}, "Mon, 14 Dec 2026 08:00:00 GMT")});
        QVERIFY(listing.added());
        // The server keeps the requests of both listings, hence last() here and first() above.
        const TestHttpServer::Request later = listing.api.server.requestsTo("/files/").last();
        QCOMPARE(queryItem(later, QStringLiteral("added_since")), firstDateIso);
        // The added token moves from 13 to 14 December, while the deleted token, set by the first
        // run, stays on the 13th.
        QCOMPARE(listing.token(SyncTokenMapper::FilesAdded),
                 QStringLiteral("2026-12-14T08:00:00.000Z"));
        QCOMPARE(listing.token(SyncTokenMapper::FilesDeleted), firstDateIso);
    }

    // A short page does not end the listing, an empty one does: pages of 100, 1 and 0 records make
    // three requests.
    void pagesUntilAnEmptyOne()
    {
        Listing listing;
        QVariantList full;
        // One hundred records fill a page exactly, as the request asks for a limit of 100.
        for (int i = 1; i <= 100; ++i)
            full.append(fileRecord(QStringLiteral("fi-%1").arg(i), QStringLiteral("doc-1"),
                                   QStringLiteral("hash-%1").arg(i)));
        const QVariantList shortPage {fileRecord(QStringLiteral("fi-101"), QStringLiteral("doc-1"),
                                                 QStringLiteral("hash-101"))};
        // Only the first page's date becomes the token.
        listing.api.server.script("/files/",
                                  {page(full), page(shortPage, "Tue, 15 Dec 2026 00:00:00 GMT"),
                                   page({}, "Wed, 16 Dec 2026 00:00:00 GMT")});
        QSignalSpy progress(&listing.proxy, &RemoteFilesProxy::fileMetadataReceived);
        QVERIFY(listing.added());

        const QList<TestHttpServer::Request> sent = listing.api.server.requestsTo("/files/");
        QCOMPARE(sent.size(), 3);
        // The marker is the id of the last record of the page before: fi-100 after the full page,
        // fi-101 after the short one.
        QCOMPARE(queryItem(sent.at(1), QStringLiteral("marker")), QStringLiteral("fi-100"));
        QCOMPARE(queryItem(sent.at(2), QStringLiteral("marker")), QStringLiteral("fi-101"));
        // The last progress signal carries 101 for both numbers, the sum over the pages and not
        // the size of the last one.
        QCOMPARE(progress.last(), (QVariantList {101, 101}));
        // The later pages are dated 15 and 16 December. Were one of those stored, the next
        // added_since could pass over files added while the pages were being fetched.
        QCOMPARE(listing.token(SyncTokenMapper::FilesAdded), firstDateIso);

        // Every file attached (without a local file) and scheduled for download.
        QCOMPARE(listing.paper->files().size(), 101);
        QCOMPARE(listing.processor->filesToDownload().size(), 101);
        const RemoteFile first = listing.processor->filesToDownload().first();
        QCOMPARE(first.remoteFileUuid(), QStringLiteral("fi-1"));
        QCOMPARE(first.document, listing.paper);
        QVERIFY(first.url.isEmpty());
        // And written to the library.
        QCOMPARE(listing.collections.store
                         .one(QStringLiteral("SELECT COUNT(*) FROM DocumentFiles WHERE "
                                             "remoteFileUuid LIKE 'fi-%'"))
                         .toInt(),
                 101);
    }

    // A listed file whose hash matches a local attachment gives that attachment its server id and
    // adds no second one. The upload waiting for the same content is dropped, as the server
    // already has it, and nothing is downloaded because the local file is there.
    void matchingContentKeepsTheAttachment()
    {
        Listing listing;
        DocumentFile local(QStringLiteral("h1"),
                           QUrl::fromLocalFile(QStringLiteral("/papers/a.pdf")));
        DocumentFile other(QStringLiteral("h2"),
                           QUrl::fromLocalFile(QStringLiteral("/papers/b.pdf")));
        listing.paper->setFiles({local, other});
        // The pending upload has the same hash and document as the record the server will list. It
        // carries no server id yet, so those two are what it can be matched by.
        RemoteFile pendingUpload;
        pendingUpload.hash = QStringLiteral("h1");
        pendingUpload.setRemoteDocumentUuid(QStringLiteral("doc-1"));
        listing.processor->appendFileToList(FilesSyncProcessor::UploadList, pendingUpload);

        listing.api.server.script("/files/",
                                  {page({fileRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                                                    QStringLiteral("h1"))}),
                                   page({})});
        QVERIFY(listing.added());

        const QList<DocumentFile> files = listing.paper->files();
        QCOMPARE(files.size(), 2);
        // The matched attachment moves to the end: h1, h2 becomes h2, h1. Its local path survives
        // the change.
        QCOMPARE(files.at(0).hash(), QStringLiteral("h2"));
        QCOMPARE(files.at(1).hash(), QStringLiteral("h1"));
        QCOMPARE(files.at(1).remoteFileUuid(), QStringLiteral("fi-1"));
        QCOMPARE(files.at(1).localFilePath(), QStringLiteral("/papers/a.pdf"));
        QVERIFY(listing.processor->filesToUpload().isEmpty());
        QVERIFY(listing.processor->filesToDownload().isEmpty());
    }

    // A page is applied as a whole or not at all. The valid fi-1 comes before the unknown fi-2, so
    // a loop that attached records as it went would leave fi-1 behind.
    void unknownDocumentFailsThePage()
    {
        Listing listing;
        listing.api.server.script("/files/",
                                  {page({fileRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                                                    QStringLiteral("h1")),
                                         fileRecord(QStringLiteral("fi-2"), QStringLiteral("doc-x"),
                                                    QStringLiteral("h2"))})});
        QVERIFY(!listing.added());
        QCOMPARE(listing.lastError.errorType(), ApiError::ReferencedResourceNotFound);
        QCOMPARE(listing.lastError.friendlyMessage(),
                 QStringLiteral("File fi-2 references a document doc-xwhich has not been synced."));
        // Nothing of the page applied, nothing more asked, no token.
        QVERIFY(listing.paper->files().isEmpty());
        QVERIFY(listing.processor->filesToDownload().isEmpty());
        // Gives a stray request for another page time to arrive, otherwise the count of one would
        // prove little.
        QTest::qWait(200);
        QCOMPARE(listing.api.server.requestsTo("/files/").size(), 1);
        // With no token stored, the next listing starts from the same point and meets these
        // records again.
        QVERIFY(listing.token(SyncTokenMapper::FilesAdded).isEmpty());
    }

    // The opposite choice to the test above: with the skip turned on, an unknown document costs
    // its own record and not the page. The unknown record is put first to show that the ones after
    // it are still handled.
    void unknownDocumentSkippedWhenAsked()
    {
        Listing listing;
        LogCapture log;
        listing.proxy.setSkipFilesOfUnsyncedDocuments(true);
        listing.api.server.script("/files/",
                                  {page({fileRecord(QStringLiteral("fi-2"), QStringLiteral("doc-x"),
                                                    QStringLiteral("h2")),
                                         fileRecord(QStringLiteral("fi-1"), QStringLiteral("doc-1"),
                                                    QStringLiteral("h1"))}),
                                   page({})});
        QVERIFY(listing.added());
        // The known document's file is applied, the listing completes and
        // the token moves on.
        const QList<DocumentFile> files = listing.paper->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().remoteFileUuid(), QStringLiteral("fi-1"));
        QCOMPARE(listing.token(SyncTokenMapper::FilesAdded), firstDateIso);
        QVERIFY(log.text().contains(QRegularExpression(
                QStringLiteral("skipping added file +fi-2 +of document +doc-x"))));
    }

    // Two records are passed over for different reasons: fi-8 belongs to a document that the
    // library no longer holds, and fi-9 is waiting in the unlink list. Neither stops the listing.
    void skippedRecords()
    {
        Listing listing;
        LogCapture log;
        // Known to the sync, but its document is no longer in the library.
        listing.known.insert(QStringLiteral("doc-gone"), 987654);
        // Stands for a removal the server has not been told of yet. The server still lists fi-9,
        // and attaching it again would undo the removal.
        RemoteFile removedLocally;
        removedLocally.setRemoteFileUuid(QStringLiteral("fi-9"));
        removedLocally.hash = QStringLiteral("h9");
        removedLocally.setRemoteDocumentUuid(QStringLiteral("doc-1"));
        listing.processor->appendFileToList(FilesSyncProcessor::UnlinkList, removedLocally);

        listing.api.server.script(
                "/files/",
                {page({fileRecord(QStringLiteral("fi-8"), QStringLiteral("doc-gone"),
                                  QStringLiteral("h8")),
                       fileRecord(QStringLiteral("fi-9"), QStringLiteral("doc-1"),
                                  QStringLiteral("h9"))}),
                 page({})});
        QVERIFY(listing.added());
        QVERIFY(listing.paper->files().isEmpty());
        QVERIFY(listing.processor->filesToDownload().isEmpty());
        // The entry stays queued, since the server still has to be told.
        QCOMPARE(listing.processor->filesToUnlink().size(), 1);
        // Skipped records count for paging: the marker is the last id of the page even though
        // nothing of it was attached.
        QCOMPARE(queryItem(listing.api.server.requestsTo("/files/").last(),
                           QStringLiteral("marker")),
                 QStringLiteral("fi-9"));
        const QString logged = log.text();
        // On failure this prints the last 2000 characters of the log, so the output stays
        // readable.
        QVERIFY2(logged.contains(QRegularExpression(QStringLiteral(
                         "ignoring added file +fi-9 +which has been removed locally"))),
                 qPrintable(logged.right(2000)));
        QVERIFY(logged.contains(QStringLiteral("fi-8")));
    }

    // A failed listing must not move a token, or the next one would start after changes that were
    // never received.
    void failedPageStoresNoToken()
    {
        Listing listing;
        listing.api.server.script("/files/", {TestHttpServer::text(500, "")});
        QVERIFY(!listing.added());
        QCOMPARE(listing.lastError.networkError().httpStatus(), 500);
        QVERIFY(listing.token(SyncTokenMapper::FilesAdded).isEmpty());
        QVERIFY(!listing.deleted());
        // The two tokens look different when nothing is stored: the added one is empty, the
        // deleted one reads as the default timestamp.
        QCOMPARE(listing.token(SyncTokenMapper::FilesDeleted),
                 QLatin1String(SyncTokenMapper::DEFAULT_ISO8601_TIMESTAMP));
    }

    // The server reports fi-2 as deleted, and the attachment with that id goes while fi-1 stays.
    void deletedFiles()
    {
        Listing listing;
        DocumentFile kept(QStringLiteral("h1"));
        kept.setRemoteFileUuid(QStringLiteral("fi-1"));
        DocumentFile gone(QStringLiteral("h2"));
        gone.setRemoteFileUuid(QStringLiteral("fi-2"));
        listing.paper->setFiles({kept, gone});
        // Writes the attachments to the library first, so that the listing starts with memory and
        // store in agreement.
        listing.store()->saveDocumentFilesList({listing.paper});

        listing.api.server.script("/files/",
                                  {page({fileRecord(QStringLiteral("fi-2"), QStringLiteral("doc-1"),
                                                    QStringLiteral("h2"))}),
                                   page({}, "Mon, 14 Dec 2026 08:00:00 GMT")});
        QVERIFY(listing.deleted());
        const QList<TestHttpServer::Request> sent = listing.api.server.requestsTo("/files/");
        QCOMPARE(sent.size(), 2);
        // Unlike added_since, this parameter is sent on the first listing as well, with the
        // default timestamp as its value.
        QCOMPARE(queryItem(sent.at(0), QStringLiteral("deleted_since")),
                 QLatin1String(SyncTokenMapper::DEFAULT_ISO8601_TIMESTAMP));
        QVERIFY(!hasQueryItem(sent.at(0), QStringLiteral("added_since")));
        QCOMPARE(queryItem(sent.at(1), QStringLiteral("marker")), QStringLiteral("fi-2"));
        QCOMPARE(listing.paper->files().size(), 1);
        QCOMPARE(listing.paper->files().first().remoteFileUuid(), QStringLiteral("fi-1"));
        // Here too the date of the first page is stored and not that of the closing empty one.
        QCOMPARE(listing.token(SyncTokenMapper::FilesDeleted), firstDateIso);
    }
};

CORVANTA_TEST_CLASS(FileChangeListingTest)

#include "tst_FileChangeListing.moc"
