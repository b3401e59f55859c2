/*
 * Drives an Organizer over a test library and checks which files it copies, renames, archives or
 * deletes, and which requests it turns down. The tests write real files, add documents that point
 * at them and connect the library's store with setDataStore, after which changes in the library
 * can start jobs by themselves. A request that is turned down returns a null job. Jobs run
 * asynchronously, so expected results are polled with the QTRY macros, while the absence of a
 * result is checked after a fixed wait.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "organizer/OrganizerTestLibrary.h"

#include "organizer/FindUnusedFilesJob.h"
#include "organizer/OrganizerThread.h"

#include <QSignalSpy>
#include <QtTest>

class OrganizerOperationsTest : public QObject
{
    Q_OBJECT

    static QString pathOf(const Document::Pointer &document)
    {
        // value(0) gives a default-constructed file when the document has none, so a document
        // without files fails the comparison instead of crashing the test.
        return document->files().value(0).localFilePath();
    }

    // Runs the store's clean-up of file rows no document uses, which
    // announces each removed file.
    static void removeUnusedFiles(OrganizerTestLibrary &test)
    {
        // The slot is called by name, so the check proves that it exists and was called, not that
        // it removed a file. A failure here returns from this helper only; the calling test runs
        // on.
        QVERIFY(QMetaObject::invokeMethod(test.library.store.data(), "removeUnusedFiles"));
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void hooksOrganiseAndArchiveWhileOn()
    {
        OrganizerTestLibrary test;
        // The store is connected before the document is added, and the test never asks for
        // organising itself. The copy can therefore only come from the organizer reacting to the
        // addition.
        test.organizer.setDataStore(test.library.store.data());
        QSignalSpy started(&test.organizer, &Organizer::jobStarted);
        QVERIFY(test.organizer.copyToCollectionEnabled());

        const Document::Pointer document
                = test.addWithUserFile("Title", 2010, "paper.pdf", "content");
        QTRY_COMPARE(pathOf(document), test.organised("paper.pdf"));
        // A lower bound, because the test does not fix how many jobs one addition may start.
        QVERIFY(started.count() >= 1);

        // The file leaves the library: it goes to the archive.
        document->setFiles({});
        // Clearing the list takes the file from the document; the clean-up then announces the
        // unused file, and that announcement is what leads to archiving.
        removeUnusedFiles(test);
        QTRY_VERIFY(QFileInfo::exists(test.organizer.archiveDir() + "/paper.pdf"));
        QVERIFY(!QFileInfo::exists(test.organised("paper.pdf")));
        // Organising copied the file, so the user's original must survive both the copy and the
        // later archiving.
        QCOMPARE(test.read(test.user("paper.pdf")), QByteArray("content"));
    }

    void organiserFolderOfANewHome_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("copied");
        QTest::newRow("missing folder is made") << QStringLiteral("New home/Papers") << true;
        // The test writes "taken" as a plain file, so no directory can be made beneath it.
        QTest::newRow("folder under a file cannot be made")
                << QStringLiteral("taken/Papers") << false;
    }

    // A folder set but never made: the first organised file makes it, and
    // a file that cannot go there is named to whoever listens.
    void organiserFolderOfANewHome()
    {
        QFETCH(QString, location);
        QFETCH(bool, copied);
        OrganizerTestLibrary test;
        // Both rows write this file, but only the second row's location runs through it. The check
        // makes sure the obstacle is really there.
        QVERIFY(!test.write(test.root.filePath(QStringLiteral("taken")), "a file").isEmpty());
        const QString folder = test.root.filePath(location);
        test.organizer.setOrganizerLocation(folder);
        test.organizer.setDataStore(test.library.store.data());
        QSignalSpy failed(&test.organizer, &Organizer::filesNotOrganized);

        const Document::Pointer document
                = test.addWithUserFile("Title", 2010, "paper.pdf", "content");
        const QString target = QDir(folder).filePath(QStringLiteral("paper.pdf"));
        if (copied) {
            QTRY_COMPARE(pathOf(document), target);
            QCOMPARE(test.read(target), QByteArray("content"));
            // Gives a late failure signal time to arrive, since a count that should stay 0 cannot
            // be polled for.
            QTest::qWait(50);
            QCOMPARE(failed.count(), 0);
        } else {
            QTRY_COMPARE(failed.count(), 1);
            // The signal's first argument carries bare file names: "paper.pdf", not the full path
            // in the user's folder.
            QCOMPARE(failed.first().first().toStringList(), QStringList {"paper.pdf"});
            QCOMPARE(pathOf(document), test.user("paper.pdf"));
        }
        QCOMPARE(test.read(test.user("paper.pdf")), QByteArray("content"));
    }

    void nothingQueuedWhileOff()
    {
        OrganizerTestLibrary test;
        // Switched off before the store is connected, so that neither the additions below nor the
        // file's removal can queue a job.
        test.organizer.setCopyToCollectionEnabled(false);
        test.organizer.setRenameFileFormat(QStringLiteral("%t"));
        test.organizer.setDataStore(test.library.store.data());
        QSignalSpy started(&test.organizer, &Organizer::jobStarted);

        // Lies inside the organizer folder, as only such a file could be archived on leaving the
        // library. A file elsewhere would stay put with copying on as well.
        const QString kept = test.write(test.organised("kept.pdf"), "kept");
        const Document::Pointer keeper = test.add(test.paper("Keeper", 2010, {kept}));
        const Document::Pointer document
                = test.addWithUserFile("Renamed", 2010, "paper.pdf", "content");
        // Explicit requests are turned down too, both for the whole library and for a single
        // document.
        QVERIFY(!test.organizer.organizeAllDocuments());
        QVERIFY(!test.organizer.organizeDocumentFiles({document}, OrganizerJob::Organize));

        // A file leaving the library stays where it is.
        keeper->setFiles({});
        removeUnusedFiles(test);
        // One wait covers the two additions and the removal. It must come before the rename below,
        // which is allowed to start a job.
        QTest::qWait(300);
        QCOMPARE(started.count(), 0);
        QCOMPARE(pathOf(document), test.user("paper.pdf"));
        QVERIFY(QFileInfo::exists(kept));

        // Renaming is asked for by hand and still runs.
        QVERIFY(test.organizer.organizeDocumentFiles({document}, OrganizerJob::Rename));
        // The format "%t" turns the title "Renamed" into "Renamed.pdf". The file keeps its folder:
        // renaming does not bring it into the organizer folder.
        QTRY_COMPARE(pathOf(document), test.user("Renamed.pdf"));
        QCOMPARE(test.read(test.user("Renamed.pdf")), QByteArray("content"));
    }

    void emptyFolderSettingRefusesOrganising()
    {
        OrganizerTestLibrary test;
        const Document::Pointer document
                = test.addWithUserFile("Title", 2010, "paper.pdf", "content");
        test.organizer.setCopyToCollectionEnabled(true);
        test.organizer.setOrganizerLocation(QString());
        // An empty location reads back as empty and is not replaced by a default folder. Copying
        // was switched on explicitly above, so the missing folder is what makes the two requests
        // fail.
        QVERIFY(test.organizer.organizerLocation().isEmpty());
        test.organizer.setDataStore(test.library.store.data());
        QVERIFY(!test.organizer.organizeDocumentFiles({document}, OrganizerJob::Organize));
        QVERIFY(!test.organizer.organizeAllDocuments());
    }

    void sharedFileBringsTheOtherDocument()
    {
        OrganizerTestLibrary test;
        test.organizer.setCopyToCollectionEnabled(false);
        const QString shared = test.write(test.user("shared.pdf"), "shared");
        const Document::Pointer a = test.add(test.paper("A", 2010, {shared}));
        const Document::Pointer b = test.add(test.paper("B", 2011, {shared}));
        const Document::Pointer c = test.addWithUserFile("C", 2012, "c.pdf", "c");
        test.organizer.setDataStore(test.library.store.data());
        // Switched on only after the documents were added and the store connected, so that the
        // explicit request below is what moves files. The third document staying in place at the
        // end confirms this.
        test.organizer.setCopyToCollectionEnabled(true);

        const OrganizerJob::Pointer job
                = test.organizer.organizeDocumentFiles({a}, OrganizerJob::Organize);
        QVERIFY(job);
        QStringList uuids = job->documentUuids();
        // Both lists are sorted because the test makes no demand on the order in which the job
        // lists its documents.
        uuids.sort();
        QStringList expected {a->fieldValue<QString>(DocumentEnums::UuidField),
                              b->fieldValue<QString>(DocumentEnums::UuidField)};
        expected.sort();
        QCOMPARE(uuids, expected);
        // Only a was requested, yet b must follow, or its record would keep the old path of the
        // shared file. The check of a does not poll, so both records have to be updated by the
        // time b's change is seen.
        QTRY_COMPARE(pathOf(b), test.organised("shared.pdf"));
        QCOMPARE(pathOf(a), test.organised("shared.pdf"));
        QCOMPARE(pathOf(c), test.user("c.pdf"));
    }

    void archiveAndDeleteOnlyInsideTheFolder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("inside");

        // Each outside row defeats a simpler path check. With a folder /r/Org, the sibling
        // /r/Org2/paper.pdf shares its text as a prefix, and /r/Mirror/r/Org/paper.pdf contains it
        // further on. The link is inside by name but leads outside, and /r/Org/../User/paper.pdf
        // starts inside but resolves to /r/User/paper.pdf.
        QTest::newRow("inside") << "inside" << true;
        QTest::newRow("user's folder") << "user" << false;
        QTest::newRow("sibling extending its name") << "sibling" << false;
        QTest::newRow("path containing its text") << "mirror" << false;
        QTest::newRow("link inside to a user's file") << "link" << false;
        QTest::newRow("parent step out of it") << "dots" << false;
    }

    void archiveAndDeleteOnlyInsideTheFolder()
    {
        QFETCH(QString, where);
        QFETCH(bool, inside);
        LogCapture log;
        OrganizerTestLibrary test;
        // Stored without the trailing "/", as older versions stored it.
        test.library->settings()->setValue(Settings::Organiser_OrganiserLocation,
                                           test.organizerFolder);

        QString path;
        // Set in the link row only, where the file to protect is not the path handed to the
        // organizer.
        QString target;
        if (where == QLatin1String("inside")) {
            path = test.write(test.organised("Smith/paper.pdf"), "mine");
        } else if (where == QLatin1String("user")) {
            path = test.write(test.user("paper.pdf"), "mine");
        } else if (where == QLatin1String("sibling")) {
            path = test.write(test.organizerFolder + QStringLiteral("2/paper.pdf"), "mine");
        } else if (where == QLatin1String("mirror")) {
            path = test.write(test.root.path() + QStringLiteral("/Mirror") + test.organizerFolder
                                      + QStringLiteral("/paper.pdf"),
                              "mine");
        } else if (where == QLatin1String("link")) {
            target = test.write(test.user("paper.pdf"), "mine");
            path = test.organised("paper.pdf");
            QVERIFY(QFile::link(target, path));
        } else {
            test.write(test.user("paper.pdf"), "mine");
            path = test.organizerFolder + QStringLiteral("/../User/paper.pdf");
        }
        // The file whose content must survive a refusal: the link's target in the link row,
        // otherwise the path itself.
        const QString kept = target.isEmpty() ? path : target;

        // Outside paths go through both rounds, archive and then delete, since each must be
        // refused. The inside row stops after the first, because the archive job takes the file
        // away and a delete request would compete with it.
        for (const bool archive : {true, false}) {
            const OrganizerJob::Pointer job
                    = archive ? test.organizer.archiveFile(path) : test.organizer.deleteFile(path);
            QCOMPARE(bool(job), inside);
            if (inside)
                break;
            QVERIFY(log.text().contains(archive ? QLatin1String("not archiving file")
                                                : QLatin1String("not removing file")));
            QVERIFY(log.text().contains(
                    QLatin1String("because it is outside of the file organizer directory")));
            QCOMPARE(test.read(kept), QByteArray("mine"));
        }
        if (inside) {
            // The archive keeps the file name but not the subfolder: Smith/paper.pdf becomes
            // paper.pdf. The emptied Smith folder has to be gone as well.
            QTRY_COMPARE(test.read(test.organizer.archiveDir() + "/paper.pdf"), QByteArray("mine"));
            QVERIFY(!QFileInfo::exists(test.organised("Smith")));
            const QString other = test.write(test.organised("other.pdf"), "other");
            // The loop left before its delete round for the inside row, so deleting is tried here
            // on a fresh file.
            QVERIFY(test.organizer.deleteFile(other));
            QTRY_VERIFY(!QFileInfo::exists(other));
        }
    }

    void unusedFilesOfTheLibrary()
    {
        OrganizerTestLibrary test;
        test.organizer.setCopyToCollectionEnabled(false);
        const QString used = test.write(test.organised("Smith/used.pdf"), "used");
        test.add(test.paper("Used", 2010, {used}));
        const QString unused = test.write(test.organised("Smith/unused.pdf"), "unused");
        // No document uses this file either, but it must not be reported: the archive is left out
        // of the search.
        test.write(test.organizer.archiveDir() + "/old.pdf", "old");
        // Without a store there is no record of which files are in use, and no search is started.
        QVERIFY(!test.organizer.findUnusedFiles());
        test.organizer.setDataStore(test.library.store.data());
        QSignalSpy started(&test.organizer, &Organizer::jobStarted);

        const WorkerJob::Pointer job = test.organizer.findUnusedFiles();
        QVERIFY(job);
        // Compared without polling, so jobStarted has to be emitted before findUnusedFiles
        // returns.
        QCOMPARE(started.count(), 1);
        // The job comes back as the base type, while foundFiles is declared by ScanFolderJob, so
        // the cast is needed to connect to it.
        auto *search = qobject_cast<FindUnusedFilesJob *>(job.data());
        QVERIFY(search);
        QStringList found;
        bool reported = false;
        // With this as context, a signal emitted on another thread is queued to the test's thread,
        // so the captured locals are not written concurrently. They must outlive the delivery,
        // which the polling below waits for.
        connect(search, QOverload<QStringList>::of(&ScanFolderJob::foundFiles), this,
                [&](const QStringList &files) {
                    found = files;
                    reported = true;
                });
        QTRY_VERIFY(reported);
        QCOMPARE(found, QStringList {unused});
    }

    void emptyArchiveDir()
    {
        OrganizerTestLibrary test;
        const QString kept = test.write(test.organised("kept.pdf"), "kept");
        test.write(test.organizer.archiveDir() + "/a/old.pdf", "old");
        test.organizer.emptyArchiveDir();
        // The folder itself goes, not just its content, and it is gone when the call returns. That
        // also frees the name for the link below, as QFile::link does not replace an existing
        // file.
        QVERIFY(!QFileInfo::exists(test.organizer.archiveDir()));
        QVERIFY(QFileInfo::exists(kept));

        // A link in the archive's place does not lead the removal out.
        const QString outside = test.write(test.user("mine.pdf"), "mine");
        QVERIFY(QFile::link(test.userFolder, test.organizer.archiveDir()));
        // A removal that followed the link would empty the user's folder and take mine.pdf with
        // it.
        test.organizer.emptyArchiveDir();
        QCOMPARE(test.read(outside), QByteArray("mine"));
    }
};

CORVANTA_TEST_CLASS(OrganizerOperationsTest)

#include "tst_OrganizerOperations.moc"
