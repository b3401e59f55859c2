/*
 * Checks the rules by which the files sync processor queues attachments and decides which may be
 * transferred or removed on the server. The queue tests drive a processor directly with made-up
 * files and compare the resulting lists by hash, order included. The policy tests build a small
 * library or shared group and ask the processor about one document in it. Failure handling is seen
 * through a recording error handler together with what is left in the queues. No test here
 * contacts a server, and a processor gets null for the handler or groups where a test does without
 * them.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "remote/FileSyncFixture.h"

#include "data/MyPublicationsFilter.h"
#include "data/sync/FilesSyncProcessorImpl.h"
#include "libCorvanta/Uuid.h"

#include <QtTest>

namespace {

// The group and file id may be left out, as the queues tell files apart by hash and document
// alone.
RemoteFile remoteFile(const QString &hash, const QString &document,
                      const QString &group = QString(), const QString &fileUuid = QString())
{
    RemoteFile file;
    file.hash = hash;
    file.setRemoteDocumentUuid(document);
    file.setRemoteDocumentGroupUuid(group);
    file.setRemoteFileUuid(fileUuid);
    return file;
}

// Keeps the order of the list, so a comparison also proves where an entry stands.
QStringList hashes(const QList<RemoteFile> &files)
{
    QStringList result;
    for (const RemoteFile &file : files)
        result.append(file.hash);
    return result;
}

} // namespace

class FilesSyncProcessorTest : public QObject
{
    Q_OBJECT

private slots:
    void equalityIsHashAndServerDocument_data()
    {
        // Only hash and document vary from row to row. The group, file id and local path always
        // differ between the two files, so the equal row proves that those three are ignored.
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same content, same document, other file id")
                << QStringLiteral("h1") << QStringLiteral("d1") << true;
        QTest::newRow("same content on another document")
                << QStringLiteral("h1") << QStringLiteral("d2") << false;
        QTest::newRow("other content on the same document")
                << QStringLiteral("h2") << QStringLiteral("d1") << false;
    }

    void equalityIsHashAndServerDocument()
    {
        QFETCH(QString, hash);
        QFETCH(QString, document);
        QFETCH(bool, equal);
        RemoteFile first = remoteFile(QStringLiteral("h1"), QStringLiteral("d1"),
                                      QStringLiteral("g"), QStringLiteral("f1"));
        // Only the first file gets a local path; the second has none.
        first.url = QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"));
        const RemoteFile second
                = remoteFile(hash, document, QStringLiteral("other"), QStringLiteral("f2"));
        QCOMPARE(first == second, equal);
        // Tested apart from == because it is an operator of its own and the two must not drift
        // apart.
        QCOMPARE(first != second, !equal);

        RemoteFile fromUuid;
        const Corvanta::Uuid uuid = Corvanta::Uuid::createUuid();
        // A Uuid is stored as text without curly brackets, so the id reads back in that plain
        // form.
        fromUuid.setRemoteFileUuid(uuid);
        QCOMPARE(fromUuid.remoteFileUuid(), uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        // An id that was never set is null, not merely empty.
        QVERIFY(RemoteFile().remoteDocumentUuid().isNull());
    }

    void listsHoldAFileOnce()
    {
        // Keeping the lists needs neither an error handler nor groups, so both are null.
        FilesSyncProcessorImpl processor(nullptr, nullptr);
        QVERIFY(processor.filesToUnlink().isEmpty());

        const RemoteFile a = remoteFile(QStringLiteral("a"), QStringLiteral("d1"));
        const RemoteFile b = remoteFile(QStringLiteral("b"), QStringLiteral("d1"));
        // Downloads are now a, b. Appending a to the uploads must take it out of the downloads, or
        // the same file would be due in both directions.
        processor.appendFileToList(FilesSyncProcessor::DownloadList, a);
        processor.appendFileToList(FilesSyncProcessor::DownloadList, b);
        // Queued for download, then for upload: it moves.
        processor.appendFileToList(FilesSyncProcessor::UploadList, a);
        QCOMPARE(hashes(processor.filesToDownload()), QStringList {QStringLiteral("b")});
        QCOMPARE(hashes(processor.filesToUpload()), QStringList {QStringLiteral("a")});

        // Appended again to the same list: one entry, at the end.
        processor.appendFileToList(FilesSyncProcessor::DownloadList,
                                   remoteFile(QStringLiteral("c"), QStringLiteral("d1")));
        // Downloads go from b, c to c, b: the old entry is dropped and the new one is put last.
        processor.appendFileToList(FilesSyncProcessor::DownloadList, b);
        QCOMPARE(hashes(processor.filesToDownload()),
                 (QStringList {QStringLiteral("c"), QStringLiteral("b")}));

        // Found by equality, whatever the file id.
        processor.removeFileFromList(FilesSyncProcessor::UploadList,
                                     remoteFile(QStringLiteral("a"), QStringLiteral("d1"),
                                                QString(), QStringLiteral("other-id")));
        QVERIFY(processor.filesToUpload().isEmpty());
        // The caller need not know which queue holds the file; here b is among the downloads.
        processor.removeFileFromAllLists(b);
        QCOMPARE(hashes(processor.filesToDownload()), QStringList {QStringLiteral("c")});
        processor.removeAllFilesFromList(FilesSyncProcessor::DownloadList);
        QVERIFY(processor.filesToDownload().isEmpty());
    }

    void transferPolicy_data()
    {
        // The policy travels as an int and is cast back to the enum in the test. The place is more
        // than a label: the test searches its words to decide what to build, so rewording a row
        // can change its setup.
        QTest::addColumn<int>("libraryPolicy");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("download");

        const int all = SyncedFilter::SyncAllFiles;
        const int selected = SyncedFilter::SyncFilesInSelectedCollections;
        const int none = SyncedFilter::SyncNoFiles;
        QTest::newRow("library, no folder, all files") << all << "library" << true << true;
        QTest::newRow("library, no folder, selected collections")
                << selected << "library" << true << true;
        QTest::newRow("library policy no files") << none << "library" << false << false;
        // The library's "no files" is final; a folder can narrow what the library allows but not
        // widen it.
        QTest::newRow("no files wins over a syncing folder")
                << none << "syncing folder" << false << false;
        QTest::newRow("in a no-files folder") << all << "no-files folder" << false << false;
        QTest::newRow("in a syncing folder") << all << "syncing folder" << true << true;
        // Publishing a document lets its files go up although the folder forbids it, but does not
        // bring them down.
        QTest::newRow("published, in a no-files folder")
                << all << "published in no-files folder" << true << false;
        QTest::newRow("group that syncs files") << all << "group" << true << true;
        // Read-only blocks just the upload. The download is allowed because the test turns file
        // downloads on for this group.
        QTest::newRow("group that cannot sync files") << all << "read-only group" << false << true;
    }

    void transferPolicy()
    {
        QFETCH(int, libraryPolicy);
        QFETCH(QString, place);
        QFETCH(bool, upload);
        QFETCH(bool, download);
        // The profile with its policy is in place before the collections are built. The second
        // argument stays the same for all rows.
        SelfProfileScope self(SyncedFilter::SyncPolicy(libraryPolicy), SyncedFilter::SyncAllFiles);
        CollectionsFixture collections;
        collections.joinSharedGroup();
        FixtureGroups groups(&collections);
        FilesSyncProcessorImpl processor(nullptr, &groups);

        const Document::Pointer document = CollectionsFixture::document(QStringLiteral("Paper"));
        // Both group rows contain the word "group" and use the shared group; every other row falls
        // to the library.
        Group *group = place.contains(QLatin1String("group"))
                ? static_cast<Group *>(collections.shared.data())
                : collections.library;
        // The document joins its group before any folder, so the folder rows have it in both.
        group->addDocuments({document});
        if (place == QLatin1String("read-only group")) {
            collections.shared->setPermissions(Group::ReadOnly);
            collections.shared->setSyncDownloadFiles(true);
        }
        if (place == QLatin1String("group"))
            collections.shared->setSyncDownloadFiles(true);
        if (place.contains(QLatin1String("folder"))) {
            Folder *folder = collections.addFolder(collections.library, QStringLiteral("Reading"));
            // "no-files folder" and "published in no-files folder" lack this word, so their folder
            // gets the policy that syncs nothing.
            const bool syncing = place.contains(QLatin1String("syncing"));
            folder->setSyncPolicy(syncing ? SyncedFilter::SyncAllFiles : SyncedFilter::SyncNoFiles);
            folder->setSyncDownloadFiles(syncing);
            folder->addDocument(document);
        }
        if (place.startsWith(QLatin1String("published"))) {
            document->setFieldValue(DocumentEnums::PrivacyField,
                                    int(DocumentEnums::PublishedDocument));
            // The publications filter is switched off too, so the upload expected for this row
            // cannot come from that filter's settings. It has to follow from the document being
            // published.
            collections.library->myPublicationsFilter()->setSyncPolicy(SyncedFilter::SyncNoFiles);
            collections.library->myPublicationsFilter()->setSyncDownloadFiles(false);
        }

        // Both directions are asked of the same document and setup, since a row may allow one and
        // refuse the other.
        QCOMPARE(processor.shouldTransferFiles(document, FilesSyncProcessor::UploadAttachments),
                 upload);
        QCOMPARE(processor.shouldTransferFiles(document, FilesSyncProcessor::DownloadAttachments),
                 download);
    }

    void documentWithoutGroupTransfersNothing()
    {
        SelfProfileScope self;
        LogCapture log;
        FilesSyncProcessorImpl processor(nullptr, nullptr);
        const Document::Pointer loose = CollectionsFixture::document(QStringLiteral("Loose"));
        // The document was never added to a group. The answer has to be no in both directions, and
        // the call must return after logging the failed assertion instead of ending the program.
        QVERIFY(!processor.shouldTransferFiles(loose, FilesSyncProcessor::DownloadAttachments));
        QVERIFY(!processor.shouldTransferFiles(loose, FilesSyncProcessor::UploadAttachments));
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (group)")));
    }

    void uploadFailures()
    {
        RecordingErrorHandler errors;
        FilesSyncProcessorImpl processor(&errors, nullptr);
        // Two files belong to group A and one to group B. They are queued as a1, b1, a2, so
        // clearing group A has to reach past an entry of another group.
        const RemoteFile a1
                = remoteFile(QStringLiteral("a1"), QStringLiteral("d1"), QStringLiteral("A"));
        const RemoteFile a2
                = remoteFile(QStringLiteral("a2"), QStringLiteral("d2"), QStringLiteral("A"));
        const RemoteFile b1
                = remoteFile(QStringLiteral("b1"), QStringLiteral("d3"), QStringLiteral("B"));
        for (const RemoteFile &file : {a1, b1, a2})
            processor.appendFileToList(FilesSyncProcessor::UploadList, file);
        // A download in group A, there to show that an upload failure leaves the other direction
        // alone.
        processor.appendFileToList(
                FilesSyncProcessor::DownloadList,
                remoteFile(QStringLiteral("a3"), QStringLiteral("d4"), QStringLiteral("A")));

        // These change no list and report nothing.
        for (ApiError::Error type :
             {ApiError::ClientFileContentChanged, ApiError::ConflictError, ApiError::AuthFailed})
            processor.reportFileUploadFailed(a1, ApiError(type, QString()));
        // All three uploads are still queued, a1 included, so these errors leave it to a later
        // attempt.
        QCOMPARE(processor.filesToUpload().size(), 3);
        QVERIFY(errors.errors.isEmpty());

        // Over quota: nothing more goes up to that group, downloads stay.
        processor.reportFileUploadFailed(a1, ApiError(ApiError::OverQuota, QString()));
        // Only a1 was reported, yet a2 goes as well because it shares the group; b1 stays, as the
        // quota belongs to group A.
        QCOMPARE(hashes(processor.filesToUpload()), QStringList {QStringLiteral("b1")});
        QCOMPARE(processor.filesToDownload().size(), 1);

        // Too large or service down: reported without stopping the sync.
        processor.reportFileUploadFailed(
                b1, ApiError(ApiError::FileSizeLimitExceeded, QStringLiteral("too large")));
        processor.reportFileUploadFailed(b1, ApiError(ApiError::ServiceUnavailable, QString()));
        // One report for each of the two failures; the over-quota failure before them added none.
        QCOMPARE(errors.errors.size(), 2);
        QCOMPARE(errors.errors.at(0).action().value(), SynchronizeJob::UploadFiles);
        QCOMPARE(errors.errors.at(0).apiError().value().errorType(),
                 ApiError::FileSizeLimitExceeded);
        // The message given with the error is passed on unchanged.
        QCOMPARE(errors.errors.at(0).toString(), QStringLiteral("too large"));
        // b1 is still queued after failing twice: reporting a failure does not remove the file.
        QCOMPARE(processor.filesToUpload().size(), 1);
    }

    void removalOnTheServer()
    {
        CollectionsFixture collections;
        collections.joinSharedGroup();
        FilesSyncProcessorImpl processor(nullptr, nullptr);
        const Document::Pointer document = CollectionsFixture::document(QStringLiteral("Paper"));
        // The group has to hold the document first, since its permissions decide whether the
        // removal may be sent.
        collections.shared->addDocuments({document});
        DocumentFile unlinked(QStringLiteral("h1"));
        unlinked.setUnlinked(true);
        const DocumentFile linked(QStringLiteral("h2"));
        // Two conditions must hold together: the file was unlinked here, and the group lets this
        // user change it. The linked file fails the first one.
        QVERIFY(processor.shouldRemoveFile(document, &unlinked));
        QVERIFY(!processor.shouldRemoveFile(document, &linked));
        // Changed last, so the same unlinked file gives yes before and no after, with the
        // permission as the only difference.
        collections.shared->setPermissions(Group::ReadOnly);
        QVERIFY(!processor.shouldRemoveFile(document, &unlinked));
    }
};

// As the class is defined in this source file, its moc output is included below, after the class
// it belongs to.
CORVANTA_TEST_CLASS(FilesSyncProcessorTest)

#include "tst_FilesSyncProcessor.moc"
