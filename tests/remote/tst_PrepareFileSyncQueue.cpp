/*
 * Builds small libraries with attachments in known states, runs the queue-preparing step over them
 * and checks which download, upload and unlink entries the processor holds afterwards. Attachments
 * are made from a kind and stored in documents, and the library is usually reopened before the
 * step starts, so that the step works on stored data. The step reports its end to a recording
 * driver and leaves its results in the shared processor, where the tests read them. With few
 * documents it ends inside start(); two tests lower the documents per turn, so that work is left
 * for the event loop.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "remote/FileSyncFixture.h"
#include "data/SyncedFilesLibrary.h"
#include "remote/RecordingSyncDriver.h"
#include "remote/SyncedLibraryGroups.h"

#include "data/sync/FilesSyncProcessorImpl.h"
#include "data/sync/PrepareFileSyncQueueSyncAction.h"
#include "shared/utils/SecureHash.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What an attachment of a test document is.
enum Kind {
    Present, // local file there, never uploaded
    PresentUploaded, // local file there, on the server
    // The attachment still names a local path, but no file is written there; CatalogOnly and
    // Restricted name no path at all.
    MissingUploaded, // local file gone, on the server
    CatalogOnly, // no local file, can be fetched from the catalogue
    Restricted, // no local file, on the server, download restricted
    UnlinkedNew, // unlinked, never uploaded
    UnlinkedUploaded, // unlinked, on the server
};

} // namespace

// How the first file step of a group sorts the attachments of its documents
// into the lists of files to download, upload and delete on the server.
class PrepareFileSyncQueueTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by one test are still on disk while the
    // later ones run.
    QTemporaryDir m_dir;
    // Never reset, so paths stay unique across tests: the first attachment gets f1.pdf, the next
    // f2.pdf, even when their content is the same.
    int m_files = 0;

    // Sets just the fields that make up the kind, so a test reads as a list of states. The kind is
    // an int because the data table carries it in a QList<int>.
    DocumentFile attachment(int kind, const QByteArray &content)
    {
        // Depends on the content alone, not on the path. Two attachments with the same content
        // therefore share a hash, which sameContentTwiceQueuesTheLaterOne() relies on.
        const QString hash = SecureHash(QCryptographicHash::Sha1).hash(content);
        const QString path = m_dir.filePath(QStringLiteral("f%1.pdf").arg(++m_files));
        if (kind == Present || kind == PresentUploaded || kind == UnlinkedNew
            || kind == UnlinkedUploaded) {
            // The QFile ends with this block, which flushes and closes it before the step looks
            // for the file on disk.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
        DocumentFile file(hash);
        // MissingUploaded passes this test although nothing was written above, which is what makes
        // its local copy look lost.
        if (kind != CatalogOnly && kind != Restricted)
            file.setLocalFile(QUrl::fromLocalFile(path));
        // The server uuid is what marks an attachment as uploaded. It is derived from the hash, so
        // the same content gives the same uuid in any run.
        if (kind == PresentUploaded || kind == MissingUploaded || kind == Restricted
            || kind == UnlinkedUploaded)
            file.setRemoteFileUuid(QStringLiteral("fi-") + hash.left(6));
        if (kind == CatalogOnly)
            file.setCatalogDocumentId(QStringLiteral("cat-1"));
        file.setDownloadRestricted(kind == Restricted);
        file.setUnlinked(kind == UnlinkedNew || kind == UnlinkedUploaded);
        return file;
    }

    // Runs the step for the group over the library as it stands; true when
    // it reported itself done before start() returned.
    static bool prepare(SyncedFilesLibrary &library,
                        const QSharedPointer<FilesSyncProcessor> &processor,
                        const QString &groupUuid = QString())
    {
        // These helpers and the driver end with this call, so prepare() suits only runs that
        // finish inside start(). Tests that need several turns keep their own.
        SyncedLibraryGroups groups(library.store.data());
        SyncedLibraryDocumentUuids uuids(library.store.data());
        RecordingSyncDriver driver;
        driver.start(new PrepareFileSyncQueueSyncAction(processor, &uuids, library.store.data(),
                                                        &groups, &driver, groupUuid));
        // Zero means the step still waits for a later turn, and a second report would fail the
        // check as well.
        return driver.done.size() == 1;
    }

    static QSharedPointer<FilesSyncProcessor> newProcessor()
    {
        // No collaborators are passed, as the tests use the processor only to hold the lists.
        return QSharedPointer<FilesSyncProcessor>(new FilesSyncProcessorImpl(nullptr, nullptr));
    }

    // A document of the personal library with the attachments, synced (with
    // server uuid "doc-1") or not; the library is opened again, as the
    // sync finds it. Returns the document's id.
    static int addPaper(SyncedFilesLibrary &library, const QList<DocumentFile> &files, bool synced)
    {
        // The 0 puts the document in the personal library, which a run with the default group uuid
        // examines.
        const int id = library.addDocument(QStringLiteral("Paper"), files, 0,
                                           synced ? QStringLiteral("doc-1") : QString());
        library.reopen();
        return id;
    }

    // Keeps the order of the list, so comparisons check the order too unless the caller sorts
    // first.
    static QStringList hashes(const QList<RemoteFile> &files)
    {
        QStringList result;
        for (const RemoteFile &file : files)
            result.append(file.hash);
        return result;
    }

private slots:
    void sortsAttachments_data()
    {
        // kinds and lists run in parallel: the entry at index i of lists is the outcome for the
        // attachment at index i of kinds.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<int>("policy");
        // Per attachment, the list it lands in: 0 download, 1 upload, 2
        // unlink, -1 none, -2 dropped from the document.
        QTest::addColumn<QList<int>>("lists");

        // Kept as int to fit the policy column; the test casts the value back to SyncPolicy.
        const int all = SyncedFilter::SyncAllFiles;
        const int none = SyncedFilter::SyncNoFiles;
        // The unlinked attachment gets -1 and not -2: without a server uuid for the document it is
        // neither queued nor dropped.
        QTest::newRow("not yet on the server: nothing, not even an unlink")
                << QList<int> {Present, UnlinkedUploaded, MissingUploaded} << false << all
                << QList<int> {-1, -1, -1};
        // The second attachment checks that dropping the first does not make the step skip or mix
        // up the one after it.
        QTest::newRow("unlinked before any upload leaves the document")
                << QList<int> {UnlinkedNew, Present} << true << all << QList<int> {-2, 1};
        QTest::newRow("unlinked on the server is unlinked whatever the policy")
                << QList<int> {UnlinkedUploaded} << true << none << QList<int> {2};
        QTest::newRow("present and new goes up, present and uploaded stays")
                << QList<int> {Present, PresentUploaded} << true << all << QList<int> {1, -1};
        QTest::newRow("nothing goes up where the policy forbids it")
                << QList<int> {Present} << true << none << QList<int> {-1};
        // Both attachments are on the server without a local copy, so the restriction is what
        // keeps the second out of the download list.
        QTest::newRow("missing copies come down, restricted ones never")
                << QList<int> {MissingUploaded, Restricted} << true << all << QList<int> {0, -1};
        QTest::newRow("no downloads where the policy forbids them")
                << QList<int> {MissingUploaded} << true << none << QList<int> {-1};
    }

    void sortsAttachments()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(bool, synced);
        QFETCH(int, policy);
        QFETCH(QList<int>, lists);

        // Stays in scope until the test ends, so the row's policy covers the run of the step.
        SelfProfileScope self {SyncedFilter::SyncPolicy(policy)};
        SyncedFilesLibrary library;
        QList<DocumentFile> files;
        // The index goes into the content to give every attachment its own hash. With equal
        // content, entries of one document would replace each other in the queue.
        for (int i = 0; i < kinds.size(); ++i)
            files.append(attachment(kinds.at(i), "content " + QByteArray::number(i)));
        const int id = addPaper(library, files, synced);
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        // Done before start() returned.
        QVERIFY(prepare(library, processor));

        // Indexed by the list numbers of the data table: 0 download, 1 upload, 2 unlink.
        QStringList expected[3];
        QStringList kept;
        for (int i = 0; i < files.size(); ++i) {
            // For the row with lists {-2, 1}, the first attachment goes into neither expected nor
            // kept, while the second goes into expected[1] and kept.
            if (lists.at(i) >= 0)
                expected[lists.at(i)].append(files.at(i).hash());
            // An attachment queued for unlinking still counts as kept: this step only queues it
            // and leaves it in the document.
            if (lists.at(i) != -2)
                kept.append(files.at(i).hash());
        }
        QCOMPARE(hashes(processor->filesToDownload()), expected[0]);
        QCOMPARE(hashes(processor->filesToUpload()), expected[1]);
        QCOMPARE(hashes(processor->filesToUnlink()), expected[2]);
        // Read before the reopen below, so this checks that the drop already shows in the document
        // in memory.
        const Document::Pointer paper = library.document(id);
        QStringList remaining;
        for (const DocumentFile &file : paper->files())
            remaining.append(file.hash());
        QCOMPARE(remaining, kept);
        // The dropped attachment is gone from the library file too.
        library.reopen();
        QCOMPARE(library.document(id)->files().size(), kept.size());

        // Uploads carry their local file; every entry names its document.
        for (const RemoteFile &file : processor->filesToUpload()) {
            QVERIFY(file.url.isLocalFile());
            QVERIFY(QFile::exists(file.url.toLocalFile()));
        }
        const QList<RemoteFile> queued = processor->filesToDownload() + processor->filesToUpload()
                + processor->filesToUnlink();
        for (const RemoteFile &file : queued) {
            // paper was fetched before the reopen, and the entries were queued before it too.
            // Looking the document up again here could give a different object.
            QCOMPARE(file.document, paper);
            QCOMPARE(file.remoteDocumentUuid(), QStringLiteral("doc-1"));
            QCOMPARE(file.remoteDocumentGroupUuid(), QString());
        }
    }

    // A catalogue id alone is enough for a download entry, which then carries no server file uuid.
    void catalogueFileWithoutLocalCopyComesDown()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        // The catalogue id lives with the document in memory.
        const int id = library.addDocument(QStringLiteral("Catalogue"),
                                           {attachment(CatalogOnly, "catalogue")});
        // Needed because the step queues nothing for a document without a server uuid. Linking
        // here avoids a reopen between adding the document and the run.
        library.store->linkLocalServerDocumentIds(id, QStringLiteral("doc-1"), false);
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        QVERIFY(prepare(library, processor));
        // Checked first because a failed comparison leaves the test, so first() below never runs
        // on an empty list.
        QCOMPARE(processor->filesToDownload().size(), 1);
        QCOMPARE(processor->filesToDownload().first().catalogDocumentId(), QStringLiteral("cat-1"));
        QCOMPARE(processor->filesToDownload().first().remoteFileUuid(), QString());
    }

    // A file only the catalogue holds is fetched from there in any later
    // run too, also when the attachment learnt its catalogue id after it
    // was stored.
    void catalogueIdOutlivesAReopen()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        const int catalogue = library.addDocument(QStringLiteral("Catalogue"),
                                                  {attachment(CatalogOnly, "catalogue")}, 0,
                                                  QStringLiteral("doc-1"));
        DocumentFile unknown = attachment(CatalogOnly, "found later");
        // attachment() has set cat-1 for this kind; clearing it leaves an attachment with neither
        // a local path nor any id to fetch it by.
        unknown.setCatalogDocumentId(QString());
        const int later = library.addDocument(QStringLiteral("Later"), {unknown}, 0,
                                              QStringLiteral("doc-2"));
        // A copy with the same hash, so the catalogue id is the only difference between what was
        // stored and what is set now.
        DocumentFile found = unknown;
        found.setCatalogDocumentId(QStringLiteral("cat-2"));
        library.document(later)->setFiles({found});

        library.reopen();
        QCOMPARE(library.document(catalogue)->files().first().catalogDocumentId(),
                 QStringLiteral("cat-1"));
        QCOMPARE(library.document(later)->files().first().catalogDocumentId(),
                 QStringLiteral("cat-2"));
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        QVERIFY(prepare(library, processor));
        QStringList catalogueIds;
        for (const RemoteFile &file : processor->filesToDownload())
            catalogueIds.append(file.catalogDocumentId());
        // Sorted because the order in which the two documents are examined is not part of this
        // test.
        catalogueIds.sort();
        QCOMPARE(catalogueIds, QStringList({"cat-1", "cat-2"}));

        // Taking the id away is kept as well.
        library.document(later)->setFiles({unknown});
        library.reopen();
        QCOMPARE(library.document(later)->files().first().catalogDocumentId(), QString());
        // Clearing the id in one document must not touch the id stored with the other.
        QCOMPARE(library.document(catalogue)->files().first().catalogDocumentId(),
                 QStringLiteral("cat-1"));
    }

    void sameContentTwiceQueuesTheLaterOne()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        // Same content: first a present new copy, then a missing uploaded one.
        const DocumentFile present = attachment(Present, "same");
        const DocumentFile missing = attachment(MissingUploaded, "same");
        // Guards the setup: with different hashes the two would be queued separately and the test
        // would prove nothing.
        QCOMPARE(present.hash(), missing.hash());
        addPaper(library, {present, missing}, true);
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        QVERIFY(prepare(library, processor));
        // The present copy alone would be queued for upload, but the later attachment with the
        // same hash takes its place, giving 0 uploads and 1 download.
        QCOMPARE(processor->filesToUpload().size(), 0);
        QCOMPARE(processor->filesToDownload().size(), 1);
        QCOMPARE(processor->filesToDownload().first().remoteFileUuid(), missing.remoteFileUuid());
    }

    void earlierEntriesAreDroppedAndCountsLogged()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        addPaper(library, {attachment(Present, "one")}, true);
        // Not synced, so it adds nothing to the lists but still counts as examined: the log is
        // expected to show 1 upload and 2 documents.
        addPaper(library, {attachment(Present, "two")}, false);
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        // Left over from a failed download of the last sync, no longer needed.
        RemoteFile stale;
        stale.hash = QStringLiteral("stale");
        stale.setRemoteDocumentUuid(QStringLiteral("doc-9"));
        // The entry belongs to no document of the library, so it can only disappear if the step
        // clears the lists before filling them.
        processor->appendFileToList(FilesSyncProcessor::DownloadList, stale);

        LogCapture log;
        QVERIFY(prepare(library, processor));
        QVERIFY(processor->filesToDownload().isEmpty());
        QCOMPARE(processor->filesToUpload().size(), 1);
        QVERIFY2(log.text().contains(
                         QRegularExpression(QStringLiteral("Group: .* Uploading: 1 Downloading: 0 "
                                                           "Removing: 0 Examined: 2 documents"))),
                 qPrintable(log.text().right(1500)));
    }

    void nothingToDoLogsNothing()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        addPaper(library, {attachment(PresentUploaded, "one")}, true);
        LogCapture log;
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        QVERIFY(prepare(library, processor));
        // The word comes from the summary line checked in the test above, so its absence shows
        // that no summary was written.
        QVERIFY(!log.text().contains(QStringLiteral("Examined:")));
    }

    // A group of more documents than one turn examines is examined over
    // several turns, each document once; a document removed in between is
    // passed over. Another group's documents are that group's alone.
    void largeGroupTakesSeveralTurns()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        QList<int> ids;
        // Maps a document id to its attachment's hash, since the queue is compared by hash while
        // removal goes by id.
        QHash<int, QString> hashOf;
        for (int i = 0; i < 5; ++i) {
            const DocumentFile file = attachment(Present, "paper " + QByteArray::number(i));
            ids.append(library.addDocument(QStringLiteral("Paper %1").arg(i), {file}, 0,
                                           QStringLiteral("doc-%1").arg(i)));
            hashOf.insert(ids.last(), file.hash());
        }
        const DocumentFile labFile = attachment(Present, "lab paper");
        library.addDocument(QStringLiteral("Lab paper"), {labFile}, 7, QStringLiteral("doc-lab"));
        library.reopen();
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        SyncedLibraryGroups groups(library.store.data());
        SyncedLibraryDocumentUuids uuids(library.store.data());
        RecordingSyncDriver driver;
        auto *step = new PrepareFileSyncQueueSyncAction(processor, &uuids, library.store.data(),
                                                        &groups, &driver, QString());
        // Declared after the driver and the helpers, so the step is destroyed before the objects
        // it was given.
        QScopedPointer<PrepareFileSyncQueueSyncAction> owner(step);
        // Has to come before start(), which runs the first turn itself: 2 of the 5 documents are
        // then examined at once.
        step->setDocumentsPerTurn(2);
        driver.start(step);
        QVERIFY(driver.done.isEmpty());
        QCOMPARE(processor->filesToUpload().size(), 2);

        QStringList expected;
        int removed = 0;
        for (int id : qAsConst(ids)) {
            const bool examined = hashes(processor->filesToUpload()).contains(hashOf.value(id));
            // The examining order is not assumed, so the first document not yet queued is picked
            // for removal. After a first turn of 2, 3 are left; one is removed and 4 hashes are
            // expected in the end.
            if (!examined && !removed)
                removed = id;
            else
                expected.append(hashOf.value(id));
        }
        QVERIFY(removed);
        // Nothing has returned to the event loop since start(), so the second turn cannot have run
        // yet.
        library.store->removeDocument(library.document(removed));

        // Runs the event loop while it waits, which is what lets the remaining turns happen.
        QTRY_COMPARE(driver.done.size(), 1);
        QStringList uploads = hashes(processor->filesToUpload());
        uploads.sort();
        expected.sort();
        QCOMPARE(uploads, expected);

        const QSharedPointer<FilesSyncProcessor> lab = newProcessor();
        // The same library examined for the other group yields the lab paper alone, and the
        // comparison above shows it was not queued in the personal run.
        QVERIFY(prepare(library, lab, QStringLiteral("g1")));
        QCOMPARE(hashes(lab->filesToUpload()), QStringList {labFile.hash()});
    }

    // A run aborted between two slices (the store closing, a quit) cuts the
    // step off: it examines nothing more and never reports itself done.
    void abandonedBetweenTurnsStops()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        for (int i = 0; i < 5; ++i)
            library.addDocument(QStringLiteral("Paper %1").arg(i),
                                {attachment(Present, "paper " + QByteArray::number(i))}, 0,
                                QStringLiteral("doc-%1").arg(i));
        library.reopen();
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        SyncedLibraryGroups groups(library.store.data());
        SyncedLibraryDocumentUuids uuids(library.store.data());
        RecordingSyncDriver driver;
        QScopedPointer<PrepareFileSyncQueueSyncAction> step(new PrepareFileSyncQueueSyncAction(
                processor, &uuids, library.store.data(), &groups, &driver, QString()));
        step->setDocumentsPerTurn(2);
        driver.start(step.data());
        QCOMPARE(processor->filesToUpload().size(), 2);
        step->setInProgress(false);
        step->abandon();
        // Processes events for a while, so a turn still pending would get its chance to run.
        // Without the wait the checks below would pass even if the step carried on.
        QTest::qWait(50);
        QCOMPARE(processor->filesToUpload().size(), 2);
        QCOMPARE(driver.endings(), 0);
        // A report that came in but was ignored by the driver would also mean that the step had
        // not stopped.
        QCOMPARE(driver.ignoredReports, 0);
    }

    void groupNoLongerInTheLibraryEndsAtOnce()
    {
        SelfProfileScope self;
        SyncedFilesLibrary library;
        const QSharedPointer<FilesSyncProcessor> processor = newProcessor();
        RemoteFile stale;
        stale.hash = QStringLiteral("stale");
        processor->appendFileToList(FilesSyncProcessor::UploadList, stale);
        // Even with no such group to examine, the step has to report itself done inside start(),
        // or the sync would wait for it.
        QVERIFY(prepare(library, processor, QStringLiteral("group-gone")));
        // The lists are cleared on this short path too, so an entry left from an earlier sync does
        // not survive it.
        QVERIFY(processor->filesToUpload().isEmpty());
    }
};

CORVANTA_TEST_CLASS(PrepareFileSyncQueueTest)

#include "tst_PrepareFileSyncQueue.moc"
