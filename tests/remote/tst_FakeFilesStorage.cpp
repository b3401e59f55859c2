/*
 * Tests a fake file service that keeps its documents in memory and its file contents in a folder
 * beside the test binary, and a fake files request that answers from prepared lists. Before a
 * test, init() builds a fresh document store holding one document; the test puts a
 * FakeFilesStorage on top of it, calls it and reads the outcome from signal spies, the document's
 * attachments and the change counter. Results are there when a call returns, so no test waits on
 * the event loop. Stored files outlive a storage object, so cleanup() removes them by the hashes
 * that newHash() has noted.
 */
#include "common/TestRegistry.h"
#include "remote/FileSyncFixture.h"

#include "data/DocumentFile.h"
#include "data/SyncTokenMapper.h"
#include "data/sync/FilesSyncProcessorImpl.h"
#include "libCorvanta/Uuid.h"
#include "remote/FakeApiRequestFiles.h"
#include "remote/FakeDocumentsStorage.h"
#include "remote/FakeFilesStorage.h"
#include "shared/text/DateUtils.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The one document the fake server knows after init(), and the default owner of the files made by
// localFile().
const QString documentUuid = QStringLiteral("doc-1");

OApiFileMetadata fileRecord(const QString &id, const QString &document, const QString &hash)
{
    OApiFileMetadata record;
    record.setId(id);
    record.setDocumentId(document);
    record.setFilehash(hash);
    return record;
}

// Keeps order and duplicates, so a comparison also checks the order of a listing.
QStringList ids(const OApiFilesMetadataResultList &files)
{
    QStringList result;
    for (const OApiFileMetadata &file : files)
        result.append(file.id());
    return result;
}

} // namespace

class FakeFilesStorageTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init(), which deletes the previous folder with the local files and downloads in
    // it.
    QScopedPointer<QTemporaryDir> m_dir;
    // Hashes given out during the running test. The server-side copies lie outside m_dir, so
    // cleanup() needs this list to find them.
    QStringList m_hashes;
    // Storages take the address of this member. They are locals of the tests, so they are gone
    // before init() assigns a new value to it.
    FakeDocumentsStorage m_documents;
    // The same object that m_documents refers to, so what an upload or unlink does to the
    // attachments can be read here directly.
    Document::Pointer m_document;

    // A hash no other test run uses, so the shared server-side store holds
    // no file of it yet.
    QString newHash()
    {
        // The Id128 format is 32 hex digits without braces or dashes, which can be used as a file
        // name as it is.
        const QString hash = QUuid::createUuid().toString(QUuid::Id128);
        m_hashes.append(hash);
        return hash;
    }

    // The hash is taken as given and not computed from the contents, so tests can pair any hash
    // with any bytes. A second call with the same hash overwrites the first file.
    RemoteFile localFile(const QString &hash, const QByteArray &contents,
                         const QString &document = documentUuid)
    {
        // The suffix keeps the source apart from a download, which is stored as the hash plus
        // ".pdf" and in one test goes into this same folder.
        const QString path = m_dir->filePath(hash + QStringLiteral(".local"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
        RemoteFile remote;
        remote.url = QUrl::fromLocalFile(path);
        remote.hash = hash;
        remote.setRemoteDocumentUuid(document);
        return remote;
    }

    // A file of that size without writing its bytes.
    RemoteFile sizedFile(const QString &hash, qint64 size)
    {
        RemoteFile remote = localFile(hash, QByteArray());
        QFile file(remote.url.toLocalFile());
        // Resizing extends the empty file to the wanted length, so a file of 50 MiB costs no
        // buffer. If the disk refuses, the returned file has an empty URL, which sizeLimit()
        // checks before it uploads.
        if (!file.resize(size))
            return RemoteFile();
        return remote;
    }

    // For failure signals that carry the file first and the error second. The spy must hold at
    // least one signal, and a signal with the error in first place, such as
    // getFilesAddedSinceFailed, can't be read with this.
    static ApiError firstError(const QSignalSpy &spy)
    {
        return spy.first().at(1).value<ApiError>();
    }

private slots:
    // QTest calls this before each test function and each data row, so no row sees the attachments
    // or changes of another.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        // Assigning a new store drops all documents and sets the change counter back to 0, on
        // which the exact counts in the tests rely.
        m_documents = FakeDocumentsStorage();
        m_document = Document::create();
        RemoteDocument document;
        document.remoteUuid = documentUuid;
        document.document = m_document;
        m_documents.addDocument(document);
    }

    void cleanup()
    {
        // The storage serves just to work out the path, which needs no document store, hence the
        // null pointer. Many hashes were never uploaded; removing a file that doesn't exist
        // returns false and is ignored.
        for (const QString &hash : qAsConst(m_hashes))
            QFile::remove(FakeFilesStorage(nullptr).serverFileName(hash));
        m_hashes.clear();
    }

    // Follows one successful upload through all the places it shows in: the returned file, the
    // signal, the document's attachment and the stored bytes.
    void uploadAddsOneAttachment()
    {
        FakeFilesStorage storage(&m_documents);
        QSignalSpy invoked(&storage, &FakeFilesStorage::callInvoked);
        QSignalSpy uploaded(&storage, &RemoteFilesProxy::uploaded);
        const QString hash = newHash();
        RemoteFile file = localFile(hash, "%PDF-1.4 one");
        // An id left over from earlier must not survive: the upload gives the file a new one.
        file.setRemoteFileUuid(QStringLiteral("old-uuid"));

        const Option<RemoteFile> result = storage.uploadSync(file);
        QVERIFY(result.hasValue());
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(uploaded.count(), 1);
        const QString fileUuid = result.value().remoteFileUuid();
        QVERIFY(fileUuid != QLatin1String("old-uuid"));
        bool ok = false;
        Corvanta::Uuid::fromString(fileUuid, &ok);
        // The new id has to parse as a UUID and be written without braces, which QUuid's default
        // text form would add.
        QVERIFY(ok && !fileUuid.startsWith(QLatin1Char('{')));
        QCOMPARE(uploaded.first().first().value<RemoteFile>().remoteFileUuid(), fileUuid);

        const QList<DocumentFile> files = m_document->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().hash(), hash);
        QCOMPARE(files.first().remoteFileUuid(), fileUuid);
        QCOMPARE(files.first().localFile(), file.url);

        // The server now holds the bytes.
        QFile stored(storage.serverFileName(hash));
        // The store lies beside the test binary and is therefore shared by all runs from that
        // folder, which is why hashes are fresh and cleaned up.
        QVERIFY(stored.fileName().startsWith(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/serverSideFiles/")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("%PDF-1.4 one"));
    }

    // Both upload() and uploadSync() raise the store's counter by one and give the document that
    // number as its version: 1 from the explicit change, then 2 and 3 from the uploads.
    void eachUploadIsAChange()
    {
        FakeFilesStorage storage(&m_documents);
        m_documents.recordChange(documentUuid);
        QCOMPARE(m_documents.changeCounter(), qint64(1));

        QVERIFY(storage.uploadSync(localFile(newHash(), "a")).hasValue());
        QCOMPARE(m_documents.changeCounter(), qint64(2));
        QCOMPARE(m_documents.document(documentUuid).version, qint64(2));
        storage.upload(localFile(newHash(), "b"));
        QCOMPARE(m_documents.changeCounter(), qint64(3));
        QCOMPARE(m_documents.document(documentUuid).version, qint64(3));
        QCOMPARE(m_document->files().size(), 2);
    }

    // A document takes a hash once. The second upload fails without a second attachment and
    // without a change, so the counter stays at 1.
    void sameHashTwice()
    {
        FakeFilesStorage storage(&m_documents);
        QSignalSpy uploaded(&storage, &RemoteFilesProxy::uploaded);
        // qOverload picks the signal that carries both the file and the error, in the order
        // firstError() expects.
        QSignalSpy failed(&storage,
                          qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed));
        const RemoteFile file = localFile(newHash(), "same");
        QVERIFY(storage.uploadSync(file).hasValue());
        QVERIFY(!storage.uploadSync(file).hasValue());
        QCOMPARE(uploaded.count(), 1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<RemoteFile>().hash, file.hash);
        QCOMPARE(firstError(failed).errorType(), ApiError::UnknownError);
        // The error type is a general one, so the message is what tells this failure from others.
        QCOMPARE(firstError(failed).errorMessage(),
                 QStringLiteral("File already exists for document"));
        QCOMPARE(m_document->files().size(), 1);
        QCOMPARE(m_documents.changeCounter(), qint64(1));
    }

    // The limit itself is still accepted: with a limit of 10, a file of 10 bytes passes and one of
    // 11 fails. The default is 52428800 bytes, which is 50 × 1024 × 1024.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("limit"); // 0: the default
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default limit exactly") << qint64(0) << qint64(52428800) << true;
        QTest::newRow("default limit and a byte") << qint64(0) << qint64(52428801) << false;
        QTest::newRow("set limit exactly") << qint64(10) << qint64(10) << true;
        QTest::newRow("set limit and a byte") << qint64(10) << qint64(11) << false;
    }

    void sizeLimit()
    {
        QFETCH(qint64, limit);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        FakeFilesStorage storage(&m_documents);
        // For 0 the setter isn't called at all, so these rows test the limit the storage starts
        // with.
        if (limit > 0)
            storage.setFileSizeLimit(limit);
        QSignalSpy failed(&storage,
                          qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed));
        const RemoteFile file = sizedFile(newHash(), size);
        // Stops here if the file couldn't be made, so that a full disk isn't mistaken for a result
        // of the limit.
        QVERIFY(file.url.isLocalFile());

        QCOMPARE(storage.uploadSync(file).hasValue(), accepted);
        QCOMPARE(m_document->files().size(), accepted ? 1 : 0);
        if (!accepted) {
            QCOMPARE(firstError(failed).errorType(), ApiError::FileSizeLimitExceeded);
            // A refused file leaves no bytes on the server either.
            QVERIFY(!QFile::exists(storage.serverFileName(file.hash)));
        }
    }

    // What an upload that cannot be done reports; nothing changes.
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("errorType");
        QTest::newRow("service off") << "service off" << int(ApiError::ServiceUnavailable);
        QTest::newRow("unknown document") << "unknown document" << int(ApiError::ResourceNotFound);
        QTest::newRow("local file missing")
                << "local file missing" << int(ApiError::ClientResourceNotFound);
        QTest::newRow("hash that is a path")
                << "hash that is a path" << int(ApiError::UnknownError);
    }

    // Starts from a file that would upload and breaks one thing per row, so the error type can be
    // put down to that. Whatever the cause, the call is announced once, fails once, and leaves
    // attachments and counter as they were.
    void uploadFailures()
    {
        QFETCH(QString, failure);
        QFETCH(int, errorType);
        FakeFilesStorage storage(&m_documents);
        QSignalSpy invoked(&storage, &FakeFilesStorage::callInvoked);
        QSignalSpy uploaded(&storage, &RemoteFilesProxy::uploaded);
        QSignalSpy failed(&storage,
                          qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed));
        RemoteFile file = localFile(newHash(), "bytes");
        if (failure == QLatin1String("service off"))
            storage.setUploadServiceAvailable(false);
        else if (failure == QLatin1String("unknown document"))
            file.setRemoteDocumentUuid(QStringLiteral("doc-unknown"));
        else if (failure == QLatin1String("local file missing"))
            QVERIFY(QFile::remove(file.url.toLocalFile()));
        else
            file.hash = QStringLiteral("../escaped");

        QVERIFY(!storage.uploadSync(file).hasValue());
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(uploaded.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(int(firstError(failed).errorType()), errorType);
        QVERIFY(m_document->files().isEmpty());
        QCOMPARE(m_documents.changeCounter(), qint64(0));
        // Counted from the serverSideFiles folder, "../escaped" plus ".pdf" would end up beside
        // the test binary, so that is where the file must not appear.
        QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath()
                               + QStringLiteral("/escaped.pdf")));
    }

    // Uploads a file and fetches it back, so the bytes compared have gone through the server-side
    // store.
    void download()
    {
        FakeFilesStorage storage(&m_documents);
        const RemoteFile file = localFile(newHash(), "%PDF download");
        QVERIFY(storage.uploadSync(file).hasValue());

        // Created after the upload, so that its call isn't counted along with the download's.
        QSignalSpy invoked(&storage, &FakeFilesStorage::callInvoked);
        QSignalSpy got(&storage, &RemoteFilesProxy::got);
        QSignalSpy failed(&storage, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::getFailed));
        const QDir destination(m_dir->path());
        storage.get(file, destination);
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(got.count(), 1);
        const RemoteFile downloaded = got.first().first().value<RemoteFile>();
        QCOMPARE(downloaded.hash, file.hash);
        // The downloaded file is named after the hash and not after the local file it came from.
        QCOMPARE(downloaded.url,
                 QUrl::fromLocalFile(destination.absoluteFilePath(file.hash + ".pdf")));
        QFile copy(downloaded.url.toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("%PDF download"));

        // Again into the same folder: the file is there already.
        storage.get(file, destination);
        // An existing target isn't an error: the second call reports success as well.
        QCOMPARE(got.count(), 2);
    }

    void downloadFailures_data()
    {
        QTest::addColumn<bool>("serviceAvailable");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<int>("errorType");
        // The file is on the server in this row, so the failure can come from nothing but the
        // switched-off service.
        QTest::newRow("service off") << false << true << int(ApiError::ServiceUnavailable);
        // Reported, not passed off as a download of nothing.
        QTest::newRow("not on the server") << true << false << int(ApiError::ResourceNotFound);
    }

    void downloadFailures()
    {
        QFETCH(bool, serviceAvailable);
        QFETCH(bool, onServer);
        QFETCH(int, errorType);
        FakeFilesStorage storage(&m_documents);
        const RemoteFile file = localFile(newHash(), "%PDF");
        if (onServer)
            QVERIFY(storage.uploadSync(file).hasValue());
        // Set after the upload, which therefore runs the same way in both rows that could need it.
        storage.setDownloadServiceAvailable(serviceAvailable);
        QSignalSpy invoked(&storage, &FakeFilesStorage::callInvoked);
        QSignalSpy got(&storage, &RemoteFilesProxy::got);
        QSignalSpy failed(&storage, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::getFailed));
        // A folder of its own, because m_dir already holds the local source file and the check at
        // the end expects no files at all.
        const QDir destination(m_dir->filePath("downloads"));
        QVERIFY(QDir().mkpath(destination.path()));
        storage.get(file, destination);
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(got.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(int(firstError(failed).errorType()), errorType);
        // A failed download leaves nothing behind, not even an empty file.
        QVERIFY(destination.entryList(QDir::Files).isEmpty());
    }

    // Attachments are matched by hash: the file passed in has no file id, yet file-1 and file-2
    // both go. They are placed around the unrelated file-3, so stopping at the first match or
    // removing a neighbour would be noticed.
    void unlinkRemovesEveryAttachmentOfTheHash()
    {
        FakeFilesStorage storage(&m_documents);
        const QString hash = newHash();
        DocumentFile first(hash);
        first.setRemoteFileUuid(QStringLiteral("file-1"));
        DocumentFile second(hash);
        second.setRemoteFileUuid(QStringLiteral("file-2"));
        DocumentFile other(QStringLiteral("other-hash"));
        other.setRemoteFileUuid(QStringLiteral("file-3"));
        // Set directly on the document, without an upload, so unlinking here works although the
        // server store has no bytes for the hash.
        m_document->setFiles({first, other, second});
        QCOMPARE(m_document->files().size(), 3);

        QSignalSpy invoked(&storage, &FakeFilesStorage::callInvoked);
        QSignalSpy unlinked(&storage, &RemoteFilesProxy::unlinked);
        RemoteFile file;
        file.hash = hash;
        file.setRemoteDocumentUuid(documentUuid);
        storage.unlink(file);
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(unlinked.count(), 1);
        const QList<DocumentFile> remaining = m_document->files();
        QCOMPARE(remaining.size(), 1);
        QCOMPARE(remaining.first().hash(), QStringLiteral("other-hash"));

        // A document the server does not have: unlinked all the same.
        file.setRemoteDocumentUuid(QStringLiteral("doc-unknown"));
        // Success is reported again, bringing the count to 2, and the known document keeps its
        // remaining attachment.
        storage.unlink(file);
        QCOMPARE(unlinked.count(), 2);
        QCOMPARE(m_document->files().size(), 1);
    }

    void deletedListingSucceedsAtOnce()
    {
        FakeFilesStorage storage(&m_documents);
        QSignalSpy success(&storage, &RemoteFilesProxy::getFilesDeletedSinceSuccess);
        // Null pointers and an empty group are enough here; the fake reports success before the
        // call returns.
        storage.getFilesDeletedSince(RemoteGroup(), nullptr, {}, SyncTokenMapper::Pointer());
        QCOMPARE(success.count(), 1);
    }

    // The storage hands out one request object and keeps it when the prepared files change, so a
    // pointer obtained earlier still refers to the request in use.
    void oneFakeFilesApi()
    {
        FakeFilesStorage storage(&m_documents);
        OApiRequestFiles *api = storage.createFakeFilesApi();
        QVERIFY(qobject_cast<FakeApiRequestFiles *>(api));
        QCOMPARE(storage.createFakeFilesApi(), api);
        storage.setRecentlyAddedFiles({fileRecord("f", documentUuid, "h")});
        QCOMPARE(storage.createFakeFilesApi(), api);
    }

    // The real listing tasklet runs over the fake files API.
    void addedListingThroughTheTasklet()
    {
        SelfProfileScope self;
        CollectionsFixture collections;
        FixtureGroups groups(&collections);
        SyncTokenMapper::Pointer tokens = SyncTokenMapper::create(
                TestLibraryStoreInternals::database(collections.store.store.data()), nullptr);
        QSharedPointer<FilesSyncProcessor> processor(new FilesSyncProcessorImpl(nullptr, &groups));
        const Document::Pointer paper = CollectionsFixture::document(QStringLiteral("Paper"));
        collections.library->addDocuments({paper});
        // Maps the server's document id to the local one. Files listed for doc-1 therefore go to
        // the paper in the library and not to m_document, which has the same remote id in the fake
        // store.
        const QHash<QString, int> known {
                {QStringLiteral("doc-1"), collections.store->idFromDocument(paper)}};

        FakeFilesStorage storage(&m_documents);
        QSignalSpy success(&storage, &RemoteFilesProxy::getFilesAddedSinceSuccess);
        QSignalSpy failure(&storage, &RemoteFilesProxy::getFilesAddedSinceFailed);
        // Metadata alone: nothing was uploaded for this record, so the listing can attach it but
        // the bytes still have to be fetched.
        storage.setRecentlyAddedFiles({fileRecord("file-1", "doc-1", "hash-1")});
        storage.getFilesAddedSince(groups.remoteGroupFromGroup(collections.library), known,
                                   collections.store.store.data(), processor, &groups, tokens);
        QCOMPARE(success.count(), 1);
        QCOMPARE(failure.count(), 0);
        // The processor passed to the call is kept by the storage and can be read back from it.
        QCOMPARE(storage.filesSyncProcessor(), processor);
        QCOMPARE(paper->files().size(), 1);
        QCOMPARE(paper->files().first().remoteFileUuid(), QStringLiteral("file-1"));
        // The listed file is now attached and also queued for download, as the library has no
        // local copy.
        QCOMPARE(processor->filesToDownload().size(), 1);
        // A successful listing stores a sync token, the point from which a later listing can go
        // on.
        QVERIFY(!tokens->lastSyncToken(0, SyncTokenMapper::FilesAdded).token.isEmpty());

        // A file of a document the library does not know fails the listing.
        storage.setRecentlyAddedFiles({fileRecord("file-2", "doc-2", "hash-2")});
        storage.getFilesAddedSince(groups.remoteGroupFromGroup(collections.library), known,
                                   collections.store.store.data(), processor, &groups, tokens);
        // doc-2 isn't in the known map, so its file can't be attached to anything. The whole
        // listing fails instead of skipping that record.
        QCOMPARE(failure.count(), 1);
        QCOMPARE(failure.first().first().value<ApiError>().errorType(),
                 ApiError::ReferencedResourceNotFound);
    }
};

// Checks the request on its own, without a storage: which prepared list a call receives, and that
// a list is used up by being answered.
class FakeApiRequestFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // The deletedSince argument selects the list. An empty string counts as not given, so the
    // first two rows both get the added files and just the row with a date gets the deleted ones.
    void listings_data()
    {
        QTest::addColumn<bool>("deletedSinceSet");
        QTest::addColumn<QString>("deletedSince");
        QTest::addColumn<QStringList>("answered");
        QTest::newRow("unset") << false << QString() << QStringList {"added"};
        QTest::newRow("empty") << true << QString() << QStringList {"added"};
        QTest::newRow("a date") << true << QStringLiteral("2026-12-13T19:00:00Z")
                                << QStringList {"deleted"};
    }

    void listings()
    {
        QFETCH(bool, deletedSinceSet);
        QFETCH(QString, deletedSince);
        QFETCH(QStringList, answered);
        FakeApiRequestFiles request;
        // Both lists are filled in each row, so answering from the wrong one shows up as a wrong
        // id and not as an empty result.
        request.setRecentlyAddedFiles({fileRecord("added", "doc", "h1")});
        request.setRecentlyDeletedFiles({fileRecord("deleted", "doc", "h2")});
        QSignalSpy results(&request, &OApiRequestFiles::getFilesListResult);
        QSignalSpy failures(&request, &OApiRequestFiles::getFilesListFailed);
        // An Option without a value and one holding an empty string are different inputs, and both
        // have to lead to the added files.
        const Option<QString> deleted
                = deletedSinceSet ? Option<QString>(deletedSince) : Option<QString>();
        request.getFilesList(QStringLiteral("doc"), QStringLiteral("group"), QStringLiteral("x"),
                             deleted, true, QString(), 5, QString());
        QCOMPARE(results.count(), 1);
        QCOMPARE(ids(results.first().at(0).value<OApiFilesMetadataResultList>()), answered);
        const auto headers = results.first().at(1).value<ApiRequest::ReplyHeaders>();
        // The Date header is the one header in the reply. It must parse and lie within a minute of
        // the present, so it can't be a fixed text.
        QCOMPARE(headers.size(), 1);
        const QDateTime date = DateUtils::fromDateHeaderRFC822(
                headers.value(Corvanta::CaseInsensitiveString("Date")).toString());
        QVERIFY(date.isValid());
        QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTimeUtc())) < 60);

        // Each prepared list is answered once.
        request.getFilesList(QString(), QString(), QString(), deleted, {}, {}, {}, {});
        QCOMPARE(results.count(), 2);
        // A used-up list is answered as an empty success and not as a failure.
        QVERIFY(results.last().at(0).value<OApiFilesMetadataResultList>().isEmpty());
        QCOMPARE(failures.count(), 0);
    }

    // A call without arguments gets the added files, in the order they were set.
    void plainListingAndClearing()
    {
        FakeApiRequestFiles request;
        QSignalSpy results(&request, &OApiRequestFiles::getFilesListResult);
        request.setRecentlyAddedFiles({fileRecord("a", "doc", "h1"), fileRecord("b", "doc", "h2")});
        request.getFilesList();
        QCOMPARE(ids(results.last().first().value<OApiFilesMetadataResultList>()),
                 (QStringList {"a", "b"}));

        request.setRecentlyAddedFiles({fileRecord("a", "doc", "h1")});
        // Clears a list that was set but not yet asked for; otherwise the next call would still
        // return record a.
        request.clearRecentlyAddedFiles();
        request.setRecentlyDeletedFiles({fileRecord("d", "doc", "h1")});
        request.clearRecentlyDeletedFiles();
        request.getFilesList();
        request.getFilesList({}, {}, {}, QStringLiteral("since"), {}, {}, {}, {});
        // Three calls, three results: the filled list first, then the cleared added list, then the
        // cleared deleted list, which the "since" argument selects. Clearing leads to an empty
        // answer and not to a missing one.
        QCOMPARE(results.count(), 3);
        QVERIFY(results.at(1).first().value<OApiFilesMetadataResultList>().isEmpty());
        QVERIFY(results.at(2).first().value<OApiFilesMetadataResultList>().isEmpty());
    }
};

CORVANTA_TEST_CLASS(FakeFilesStorageTest)
CORVANTA_TEST_CLASS(FakeApiRequestFilesTest)

#include "tst_FakeFilesStorage.moc"
