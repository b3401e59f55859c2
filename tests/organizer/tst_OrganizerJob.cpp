/*
 * Checks how organising, archiving and deleting treat real files on disk, and how the settings
 * behind those operations get their values. The typical test writes files below a test library's
 * folders, adds documents that point at them, runs a job directly on the test's own thread and
 * then compares the disk with what the job signalled. Signals are gathered into a JobReport, which
 * has to be connected before the job runs. The job's answers are proposals: an update names a
 * hash, an old path and a new path, and the document records themselves are not rewritten by it.
 * Archive and delete jobs work from a source path instead of documents, so their outcome is read
 * from the disk and the log.
 */
#include "common/LogCapture.h"
#include "common/TestFifo.h"
#include "common/TestRegistry.h"
#include "organizer/OrganizerTestLibrary.h"

#include "organizer/OrganizerJob.h"
#include "shared/settings/Locations.h"

#include <QSignalSpy>
#include <QtTest>

namespace OrganizerJobTests {

using Updates = QList<OrganizerJob::FilePathUpdate>;

// What one run of a job reported, by document uuid.
struct JobReport
{
    // An entry with an empty list means the document was reported with nothing to change, which is
    // different from having no entry. QHash::value() returns an empty list for both, so a test
    // that cares has to ask contains() as well.
    QHash<QString, Updates> updates;
    // A document can be listed here and have updates too, when one of its files failed and another
    // was organised.
    QStringList failed;
    QStringList canceled;
    // Counted instead of kept as a flag, so that a job which signals its end twice is told apart
    // from one that does it once.
    int finished = 0;
};

// Connects to the job's signals, runs it in the calling thread and returns what was collected. As
// run() is called directly, the report is complete when it returns, with no event loop or waiting.
// The lambdas refer to the local report and stay connected afterwards, so a job passed in here
// must not be run a second time.
JobReport runJob(const OrganizerJob::Pointer &job)
{
    JobReport report;
    // insert() replaces an earlier entry, so if a uuid were signalled twice only the last list
    // would be kept.
    QObject::connect(
            job.data(), &OrganizerJob::documentFilesChanged,
            [&](const QString &uuid, const Updates &files) { report.updates.insert(uuid, files); });
    QObject::connect(job.data(), &OrganizerJob::failedToOrganize,
                     [&](const QString &uuid) { report.failed.append(uuid); });
    QObject::connect(job.data(), &OrganizerJob::organisationCanceled,
                     [&](const QString &uuid) { report.canceled.append(uuid); });
    QObject::connect(job.data(), &OrganizerJob::finished, [&] { ++report.finished; });
    job->run();
    return report;
}

// Gives back a job that has not run yet. Tests use it in place of organize() when they must attach
// a spy or another connection before the first signal is sent.
OrganizerJob::Pointer organizeJob(OrganizerTestLibrary &test, const QList<Document::Pointer> &docs,
                                  OrganizerJob::OrganizeOperationType type = OrganizerJob::Organize)
{
    return test.job(docs, type);
}

// Shortcut for tests that need nothing between creating the job and running it. The order of docs
// is the order handed to the job.
JobReport organize(OrganizerTestLibrary &test, const QList<Document::Pointer> &docs)
{
    return runJob(organizeJob(test, docs));
}

QString uuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

// Builds a document that carries just the three fields the preference between two documents is
// tested on. It is not added to a library. addedDay is a day of January 2020, so it must lie
// within 1 to 31; for example 2 gives noon UTC on 2 January, and a smaller number means added
// earlier.
Document::Pointer ranked(bool pending, bool confirmed, int addedDay)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::DeletionPendingField, pending);
    document->setFieldValue(DocumentEnums::ConfirmedField, confirmed);
    document->setFieldValue(DocumentEnums::AddedField,
                            QDateTime(QDate(2020, 1, addedDay), QTime(12, 0), Qt::UTC));
    return document;
}

} // namespace OrganizerJobTests

// Qt Test calls each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without that ending. The tests build their own library and
// documents, so they do not depend on the order they run in.
class OrganizerJobTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the Document class is initialised
    // before a test creates a document.
    void initTestCase() { Document::initClass(); }

    // Each row performs one action on fresh settings and then reads one switch that was never set
    // explicitly. The action is empty for untouched settings, the word location, or a prefix
    // followed by the pattern to store. The key picks the switch that is read.
    void settingsDefaults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("expected");

        QTest::newRow("39 off with no folder stored") << "" << 39 << false;
        QTest::newRow("39 on once a folder is stored") << "location" << 39 << true;
        QTest::newRow("40 off without a files pattern") << "" << 40 << false;
        QTest::newRow("40 off with an empty files pattern") << "files:" << 40 << false;
        QTest::newRow("40 follows a files pattern") << "files:%t" << 40 << true;
        QTest::newRow("41 off without a folders pattern") << "" << 41 << false;
        QTest::newRow("41 off with an empty folders pattern") << "folders:" << 41 << false;
        QTest::newRow("41 follows a folders pattern") << "folders:%y" << 41 << true;
    }

    // Shows that a switch without a stored value takes its answer from a related setting: copying
    // from the stored folder, renaming from the files pattern, subfolders from the folders
    // pattern. An empty pattern counts as no pattern.
    void settingsDefaults()
    {
        QFETCH(QString, action);
        QFETCH(int, key);
        QFETCH(bool, expected);

        TestLibraryStore library;
        QTemporaryDir dir;
        Organizer organizer(library->settings());
        if (action == QLatin1String("location")) {
            organizer.setOrganizerLocation(dir.path());
            // The folder is handed over without a trailing slash and is stored with one, so a path
            // such as /tmp/x becomes /tmp/x/ in the settings.
            QCOMPARE(library->settings()->value(Settings::Organiser_OrganiserLocation).toString(),
                     dir.path() + QLatin1Char('/'));
        } else if (action.startsWith(QLatin1String("files:"))) {
            // Six is the length of the prefix, so "files:%t" stores "%t" and "files:" stores an
            // empty pattern.
            organizer.setOrganizeFileFormat(action.mid(6));
        } else if (action.startsWith(QLatin1String("folders:"))) {
            organizer.setOrganizeFolderFormat(action.mid(8));
        }
        // Key 39 reads the copy switch and 40 the rename switch; any other key, here 41, reads the
        // subfolder switch.
        const bool value = key == 39 ? organizer.copyToCollectionEnabled()
                : key == 40          ? organizer.renameEnabled()
                                     : organizer.subFoldersEnabled();
        QCOMPARE(value, expected);
    }

    void archiveDirHasOneSeparator_data()
    {
        QTest::addColumn<bool>("trailingSlash");
        QTest::newRow("stored with a slash") << true;
        QTest::newRow("stored without one") << false;
    }

    void archiveDirHasOneSeparator()
    {
        QFETCH(bool, trailingSlash);
        TestLibraryStore library;
        Organizer organizer(library->settings());
        const QString folder = QStringLiteral("/data/Papers");
        // Written straight to the settings because setOrganizerLocation() adds the slash itself,
        // and the form without one could then not be tested. Both forms have to give the same
        // archive folder, with neither a doubled nor a missing separator.
        library->settings()->setValue(Settings::Organiser_OrganiserLocation,
                                      trailingSlash ? folder + QLatin1Char('/') : folder);
        QCOMPARE(organizer.archiveDir(), QStringLiteral("/data/Papers/Archive"));
    }

    void defaultFolder()
    {
        TestLibraryStore library;
        Organizer organizer(library->settings());
        const QString folder = organizer.defaultOrganizerLocation();
        QVERIFY2(folder.endsWith(QLatin1String("/Corvanta Dorazer")), qPrintable(folder));
        // A doubled slash would show that the base folder and the folder name were joined without
        // regard to a separator already there.
        QVERIFY(!folder.contains(QLatin1String("//")));
        // The default is no stored choice: the organiser stays off.
        QVERIFY(!organizer.copyToCollectionEnabled());

        // A portable installation keeps the files beside the program.
        Locations::setPortableMode(true);
        const QString portable = organizer.defaultOrganizerLocation();
        // Portable mode is set through a static call and so outlives this test's objects. It is
        // switched back before the comparison because a failing QCOMPARE returns from the function
        // at once, which would leave later tests running in portable mode.
        Locations::setPortableMode(false);
        QCOMPARE(portable,
                 QCoreApplication::applicationDirPath() + QStringLiteral("/organizedFiles"));
    }

    // The lookup maps a file hash to the documents that have that file. Documents A and B share
    // one file, and B and C share another. Asking for A's files must therefore give one key with A
    // and B under it; C does not appear, and B's second file adds no key.
    void findDocumentsForFilesGivesDetachedCopies()
    {
        OrganizerTestLibrary test;
        test.organizer.setCopyToCollectionEnabled(false);
        const QString shared = test.write(test.user("shared.pdf"), "shared");
        const QString other = test.write(test.user("other.pdf"), "other");
        const Document::Pointer a = test.add(test.paper("A", 2010, {shared}));
        const Document::Pointer b = test.add(test.paper("B", 2011, {shared, other}));
        test.add(test.paper("C", 2012, {other}));
        test.organizer.setDataStore(test.library.store.data());

        const auto map = test.organizer.findDocumentsForFiles(a->files());
        const QString hash = a->files().first().hash();
        QCOMPARE(map.keys(), QStringList {hash});
        QStringList uuids;
        for (const Document::Pointer &copy : map.value(hash)) {
            // Compares pointers, not contents: a copy has the same uuid as the live document but
            // must be a different object.
            QVERIFY(copy != a && copy != b);
            uuids.append(OrganizerJobTests::uuidOf(copy));
        }
        // Both lists are sorted because the order of documents under a hash is not part of what is
        // promised here.
        uuids.sort();
        QStringList expected {OrganizerJobTests::uuidOf(a), OrganizerJobTests::uuidOf(b)};
        expected.sort();
        QCOMPARE(uuids, expected);

        // A copy changed on the job's side leaves the live record alone.
        map.value(hash).first()->setFieldValue(DocumentEnums::TitleField,
                                               QStringLiteral("Changed"));
        QVERIFY(a->fieldValue<QString>(DocumentEnums::TitleField) != QLatin1String("Changed"));
        QVERIFY(b->fieldValue<QString>(DocumentEnums::TitleField) != QLatin1String("Changed"));

        // Without a store there is nothing to look up.
        Organizer alone(test.library->settings());
        QVERIFY(alone.findDocumentsForFiles(a->files()).isEmpty());
    }

    // The rows give each side's pending deletion, confirmation and day added, and say whether the
    // first document is chosen. They fix the order of the criteria as well as the criteria: in the
    // first row the document pending deletion is also confirmed and older, and still loses.
    void preferredDocument_data()
    {
        QTest::addColumn<bool>("aPending");
        QTest::addColumn<bool>("aConfirmed");
        QTest::addColumn<int>("aDay");
        QTest::addColumn<bool>("bPending");
        QTest::addColumn<bool>("bConfirmed");
        QTest::addColumn<int>("bDay");
        QTest::addColumn<bool>("aWins");

        QTest::newRow("pending deletion loses")
                << true << true << 1 << false << false << 2 << false;
        QTest::newRow("other pending loses") << false << false << 2 << true << true << 1 << true;
        // The confirmed document was added a day later than the other and wins all the same, so
        // confirmation ranks above age.
        QTest::newRow("confirmed wins") << false << true << 2 << false << false << 1 << true;
        QTest::newRow("other confirmed wins") << false << false << 1 << false << true << 2 << false;
        QTest::newRow("earlier added wins") << false << false << 1 << false << false << 2 << true;
        QTest::newRow("later added loses") << false << false << 3 << false << false << 2 << false;
        // With nothing to tell them apart, the second argument is returned. The result of a tie
        // therefore depends on the order of the arguments.
        QTest::newRow("equal times: the second") << true << true << 1 << true << true << 1 << false;
    }

    void preferredDocument()
    {
        QFETCH(bool, aPending);
        QFETCH(bool, aConfirmed);
        QFETCH(int, aDay);
        QFETCH(bool, bPending);
        QFETCH(bool, bConfirmed);
        QFETCH(int, bDay);
        QFETCH(bool, aWins);
        const Document::Pointer a = OrganizerJobTests::ranked(aPending, aConfirmed, aDay);
        const Document::Pointer b = OrganizerJobTests::ranked(bPending, bConfirmed, bDay);
        // The comparison is between pointers, so the function has to return one of the two objects
        // it was given and not an equal copy.
        QCOMPARE(OrganizerJob::preferredDocument(a, b), aWins ? a : b);
    }

    // With renaming off the pattern must have no effect: %t would give Title.pdf, while the file
    // has to arrive as my paper.pdf.
    void copiesUnderItsOwnNameWithRenamingOff()
    {
        OrganizerTestLibrary test;
        // An explicit off has to hold even though a files pattern is stored next, which by itself
        // would turn renaming on.
        test.organizer.setRenameEnabled(false);
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        const QString source = test.write(test.user("my paper.pdf"), "content");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        const QString destination = test.organised("my paper.pdf");
        QCOMPARE(test.read(destination), QByteArray("content"));
        // The source lies outside the organiser folder, so it is copied and the user's own file
        // remains.
        QCOMPARE(test.read(source), QByteArray("content"));
        // An update consists of the file's hash, the path it had and the path it has now, in that
        // order.
        const OrganizerJobTests::Updates expected {
                {document->files().first().hash(), source, destination}};
        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(document)), expected);
        QVERIFY(report.failed.isEmpty());
        QCOMPARE(report.finished, 1);
        // The job only reports: the live record still points at the source.
        QCOMPARE(document->files().first().localFilePath(), source);
    }

    // A FIFO in a file's place is never read: the job neither waits for a
    // writer nor points the document at an empty copy.
    void aFifoIsNotCopied()
    {
        OrganizerTestLibrary test;
        test.organizer.setRenameEnabled(false);
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        // A FIFO can only be made in a folder that exists, and no file has been written below the
        // user folder yet in this test.
        QDir().mkpath(test.userFolder);
        // Checks open the FIFO without waiting for a moment; a writer that
        // came then would count as a wait. So the FIFO is let go late, long
        // after code that does not wait is done.
        TestFifo fifo(test.user(QStringLiteral("piped.pdf")), 10000);
        QVERIFY(fifo.isMade());
        // The hash is made up, forty times the letter f, because a FIFO has no stored content to
        // compute one from. This is also why the document is created without files and given this
        // one by hand.
        DocumentFile file(QString(40, QLatin1Char('f')), QUrl::fromLocalFile(fifo.path()));
        file.updateStatus();
        Document::Pointer document = OrganizerTestLibrary::paper("Title", 2010, {});
        document->setFiles({file});
        test.add(document);

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        // Checked first, as a wait on the FIFO is the behaviour this test is mainly there to rule
        // out.
        QVERIFY(!fifo.wasWaitedOn());
        QCOMPARE(report.failed, QStringList {OrganizerJobTests::uuidOf(document)});
        QVERIFY(report.updates.value(OrganizerJobTests::uuidOf(document)).isEmpty());
        QVERIFY(!QFileInfo::exists(test.organised(QStringLiteral("piped.pdf"))));
        QCOMPARE(report.finished, 1);
    }

    // Organising and archiving both have to choose a free name at their destination, so the same
    // situation is tried with each.
    void aFifoAtTheDestinationIsPassedBy_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::newRow("organise") << false;
        QTest::newRow("archive") << true;
    }

    // A FIFO under the name a file is to get is not opened to compare it:
    // the file takes the next free name at once.
    void aFifoAtTheDestinationIsPassedBy()
    {
        QFETCH(bool, archive);
        OrganizerTestLibrary test;
        test.organizer.setRenameEnabled(false);
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        // The folder the file is going to, which is where the FIFO has to stand to be in the way.
        const QString folder = archive ? test.organizer.archiveDir() : test.organizerFolder;
        QVERIFY(QDir().mkpath(folder));
        TestFifo fifo(folder + QStringLiteral("/T.pdf"), 2000);
        QVERIFY(fifo.isMade());
        OrganizerJob::Pointer job;
        Document::Pointer document;
        // An archive job is given a path and no document, so document stays null in this branch
        // and the later check on updates has to be skipped for it.
        if (archive) {
            job = OrganizerJob::create(&test.organizer);
            job->setOperationType(OrganizerJob::Archive);
            job->setSourceFile(test.write(test.organised("Smith/T.pdf"), "content"));
            job->setArchivePath(folder);
        } else {
            document = test.addWithUserFile(QStringLiteral("T"), 2010, QStringLiteral("T.pdf"),
                                            "content");
            job = OrganizerJobTests::organizeJob(test, {document});
        }

        const OrganizerJobTests::JobReport report = OrganizerJobTests::runJob(job);

        QVERIFY(!fifo.wasWaitedOn());
        QCOMPARE(report.finished, 1);
        QVERIFY(report.failed.isEmpty());
        // The first counter is 2, so the name after T.pdf is T(2).pdf.
        QCOMPARE(test.read(folder + QStringLiteral("/T(2).pdf")), QByteArray("content"));
        if (!archive) {
            QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(document)).value(0).newPath,
                     folder + QStringLiteral("/T(2).pdf"));
        }
    }

    // The folder pattern %y turns the document's year into a folder below the organiser folder, so
    // a paper from 2010 goes to 2010/paper.pdf. That folder does not exist beforehand and the job
    // has to create it.
    void subFolderByYearIsCreated()
    {
        LogCapture log;
        OrganizerTestLibrary test;
        test.organizer.setSubFoldersEnabled(true);
        test.organizer.setOrganizeFolderFormat(QStringLiteral("%y"));
        const QString source = test.write(test.user("paper.pdf"), "content");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        const QString destination = test.organised("2010/paper.pdf");
        QCOMPARE(test.read(destination), QByteArray("content"));
        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(document)).value(0).newPath,
                 destination);
        QVERIFY(log.text().contains(QLatin1String("Created new folder")));
    }

    // When the source already has the path the job would choose, nothing is copied, renamed or
    // touched. The document is still reported, with an empty list.
    void fileAlreadyInPlaceIsLeftAlone()
    {
        OrganizerTestLibrary test;
        const QString path = test.write(test.organised("paper.pdf"), "content");
        const QDateTime modified = QFileInfo(path).lastModified();
        const Document::Pointer document = test.add(test.paper("Title", 2010, {path}));

        const OrganizerJob::Pointer job = OrganizerJobTests::organizeJob(test, {document});
        // The spy is attached before the run because progress signals sent earlier would be
        // missed.
        QSignalSpy progress(job.data(), &WorkerJob::progressChanged);
        const OrganizerJobTests::JobReport report = OrganizerJobTests::runJob(job);

        // Needed besides the next check, which would also pass if the document had never been
        // reported.
        QVERIFY(report.updates.contains(OrganizerJobTests::uuidOf(document)));
        QVERIFY(report.updates.value(OrganizerJobTests::uuidOf(document)).isEmpty());
        QVERIFY(report.failed.isEmpty());
        QCOMPARE(progress.count(), 0);
        QCOMPARE(QDir(test.organizerFolder).entryList(QDir::Files), QStringList {"paper.pdf"});
        // An unchanged modification time shows that the file was not rewritten with its own
        // content.
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }

    // If the name is taken by a file with the same content, that file is used: the document is
    // pointed at it and no paper(2).pdf appears. The source stays, being outside the organiser
    // folder.
    void identicalFileAtDestinationIsReportedNotCopied()
    {
        LogCapture log;
        OrganizerTestLibrary test;
        const QString existing = test.write(test.organised("paper.pdf"), "same");
        const QString source = test.write(test.user("paper.pdf"), "same");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(document)).value(0).newPath,
                 existing);
        QVERIFY(log.text().contains(QLatin1String(": destination already exists")));
        QCOMPARE(QDir(test.organizerFolder).entryList(QDir::Files), QStringList {"paper.pdf"});
        QCOMPARE(test.read(source), QByteArray("same"));
    }

    // Covers a name taken by different content. With one name taken the next number is used; with
    // every number up to 999 taken, the file fails, and its document's other file is still
    // organised.
    void takenNamesGetACounterOrFail()
    {
        LogCapture log;
        OrganizerTestLibrary test;
        test.write(test.organised("taken.pdf"), "someone else's");
        const QString second = test.write(test.user("taken.pdf"), "mine");
        const Document::Pointer counted = test.add(test.paper("Counted", 2010, {second}));

        // Every numbered name of "full" is taken by different content.
        test.write(test.organised("full.pdf"), "other 1");
        // Together with full.pdf this occupies 999 names, full(2).pdf to full(999).pdf being 998
        // of them. Each content is different from the source's, as an identical file would be
        // accepted as the destination and end the search.
        for (int n = 2; n <= 999; ++n)
            test.write(test.organised(QStringLiteral("full(%1).pdf").arg(n)),
                       "other " + QByteArray::number(n));
        const QString blocked = test.write(test.user("full.pdf"), "blocked");
        const QString fine = test.write(test.user("fine.pdf"), "fine");
        const Document::Pointer stuck = test.add(test.paper("Stuck", 2011, {blocked, fine}));

        const OrganizerJobTests::JobReport report
                = OrganizerJobTests::organize(test, {counted, stuck});

        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(counted)).value(0).newPath,
                 test.organised("taken(2).pdf"));
        QCOMPARE(test.read(test.organised("taken(2).pdf")), QByteArray("mine"));
        QCOMPARE(test.read(test.organised("taken.pdf")), QByteArray("someone else's"));

        // The document is reported as failed because of one file and also has an update for the
        // other, so the two lists do not exclude each other.
        QCOMPARE(report.failed, QStringList {OrganizerJobTests::uuidOf(stuck)});
        // Running out of numbered names is logged with the same message as a path that is too
        // long.
        QVERIFY(log.text().contains(QLatin1String(
                "Tried to create a path or filename that was too long for source file")));
        // The job went on with the next file of the same document.
        const OrganizerJobTests::Updates stuckUpdates
                = report.updates.value(OrganizerJobTests::uuidOf(stuck));
        QCOMPARE(stuckUpdates.size(), 1);
        QCOMPARE(stuckUpdates.first().newPath, test.organised("fine.pdf"));
        QCOMPARE(report.finished, 1);
    }

    // Eight folders and the file name are all built from a title of 200 characters. Uncut, that
    // would be more than 1800 characters, so both the single parts and the whole path have to be
    // shortened, with the extension kept.
    void namesAndPathsAreCut()
    {
        OrganizerTestLibrary test;
        test.organizer.setRenameEnabled(true);
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        test.organizer.setSubFoldersEnabled(true);
        test.organizer.setOrganizeFolderFormat(QStringLiteral("%t/%t/%t/%t/%t/%t/%t/%t"));
        const QString source = test.write(test.user("long.pdf"), "long");
        // The second half needs more than one byte per character in UTF-8, making the title 300
        // bytes long. A limit that counted characters would let too many bytes through: 140 bytes
        // hold the 100 plain letters and at most 20 accented ones.
        const QString title = QString(100, QLatin1Char('x')) + QString(100, QChar(0x00e9));
        const Document::Pointer document = test.add(test.paper(title, 2010, {source}));

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        const QString destination
                = report.updates.value(OrganizerJobTests::uuidOf(document)).value(0).newPath;
        // Also catches a file that was not organised, since the path is then empty and an empty
        // path does not exist.
        QVERIFY2(QFileInfo::exists(destination), qPrintable(destination));
        QVERIFY(destination.startsWith(test.organizerFolder + QLatin1Char('/')));
        QVERIFY(destination.endsWith(QLatin1String(".pdf")));
        QVERIFY(destination.size() <= 1023);
        for (const QString &part : destination.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            QVERIFY2(part.toLocal8Bit().size() <= 140, qPrintable(part));
    }

    void sharedFileIsNamedAfterThePreferredDocument()
    {
        OrganizerTestLibrary test;
        // With copying switched off, the job still renames a file that already lies in the
        // organiser folder.
        test.organizer.setCopyToCollectionEnabled(false);
        test.organizer.setRenameEnabled(true);
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        // Inside the organiser folder the file is moved, so the second
        // document finds its source gone.
        const QString source = test.write(test.organised("incoming/shared.pdf"), "shared");
        Document::Pointer alpha = test.paper("Alpha", 2010, {source});
        alpha->setFieldValue(DocumentEnums::ConfirmedField, true);
        test.add(alpha);
        const Document::Pointer beta = test.add(test.paper("Beta", 2011, {source}));
        // The store is what lets the organiser find other documents with the same file. Without it
        // the lookup gives nothing, and Beta could not be weighed against Alpha.
        test.organizer.setDataStore(test.library.store.data());

        // Beta is listed first on purpose: the name must come from the confirmed document and not
        // from the one handled first.
        const OrganizerJobTests::JobReport report
                = OrganizerJobTests::organize(test, {beta, alpha});

        const QString destination = test.organised("Alpha.pdf");
        QCOMPARE(test.read(destination), QByteArray("shared"));
        QVERIFY(!QFileInfo::exists(source));
        const OrganizerJobTests::Updates expected {
                {alpha->files().first().hash(), source, destination}};
        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(alpha)), expected);
        // Beta gets the same update as Alpha although the source was gone by the time the second
        // document was handled. Otherwise one of them would keep pointing at a path that no longer
        // exists.
        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(beta)), expected);
        QVERIFY(report.failed.isEmpty());
        // The emptied folder went; the organiser folder stays.
        QVERIFY(!QFileInfo::exists(test.organised("incoming")));
        QVERIFY(QFileInfo(test.organizerFolder).isDir());
    }

    // Cancelling must account for every document once: the one finished before the cancel is
    // reported with its update, the other two as cancelled.
    void canceledJobReportsWhatItFinished()
    {
        OrganizerTestLibrary test;
        QList<Document::Pointer> documents;
        for (int i = 0; i < 3; ++i) {
            const QString path = test.write(test.user(QStringLiteral("f%1.pdf").arg(i)),
                                            QByteArray::number(i));
            documents.append(test.add(test.paper(QStringLiteral("T%1").arg(i), 2010, {path})));
        }
        // Created without running it, because the connection that cancels has to exist before the
        // first document is reported.
        const OrganizerJob::Pointer job = OrganizerJobTests::organizeJob(test, documents);
        // Cancelled as the first document is reported.
        QObject::connect(job.data(), &OrganizerJob::documentFilesChanged, job.data(),
                         [&] { job->cancel(); });
        const OrganizerJobTests::JobReport report = OrganizerJobTests::runJob(job);

        QCOMPARE(report.updates.size(), 1);
        // Taken from the report, so that the test does not rely on which document the job handles
        // first.
        const QString done = report.updates.keys().first();
        QCOMPARE(report.updates.value(done).size(), 1);
        QCOMPARE(report.canceled.size(), 2);
        // Finished and cancelled documents together must equal the full list. A document reported
        // in both or in neither would make the sorted lists differ.
        QStringList all = report.canceled + QStringList {done};
        all.sort();
        QStringList expected;
        for (const Document::Pointer &document : documents)
            expected.append(OrganizerJobTests::uuidOf(document));
        expected.sort();
        QCOMPARE(all, expected);
        QCOMPARE(report.finished, 1);
    }

    // Moving removes the source, so it is allowed only for files that really lie in the organiser
    // or download folder. The last three rows are paths that a plain text comparison, or one that
    // ignores links, would take for being inside.
    void movedOnlyFromInsideTheFolder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("moved");

        QTest::newRow("inside the organiser folder") << "inside" << true;
        QTest::newRow("inside the download folder") << "download" << true;
        QTest::newRow("sibling folder extending its name") << "sibling" << false;
        QTest::newRow("path containing its text") << "mirror" << false;
        QTest::newRow("link inside to a user's file") << "link" << false;
    }

    void movedOnlyFromInsideTheFolder()
    {
        QFETCH(QString, where);
        QFETCH(bool, moved);
        OrganizerTestLibrary test;
        test.organizer.setSubFoldersEnabled(true);
        test.organizer.setOrganizeFolderFormat(QStringLiteral("%y"));

        QString source;
        QString kept; // a file that must survive whatever happens
        QString keptFolder; // a folder that must survive
        // Two folder levels are used, so that clearing up has to go upwards past b to a and then
        // stop at the organiser folder.
        if (where == QLatin1String("inside")) {
            source = test.write(test.organised("a/b/paper.pdf"), "content");
            keptFolder = test.organizerFolder;
        } else if (where == QLatin1String("download")) {
            // The download folder is left empty by the move and still has to exist afterwards.
            keptFolder = Locations::downloadLocation();
            source = test.write(keptFolder + QStringLiteral("/paper.pdf"), "content");
        } else if (where == QLatin1String("sibling")) {
            // The organiser folder's path with a 2 added: it starts with the same text but is
            // another folder, so a prefix test without the separator would be wrong.
            source = test.write(test.organizerFolder + QStringLiteral("2/paper.pdf"), "content");
        } else if (where == QLatin1String("mirror")) {
            // The organiser folder's full path appears here in the middle of a longer one, below
            // Mirror, so searching for the text is not enough either.
            source = test.write(test.root.path() + QStringLiteral("/Mirror") + test.organizerFolder
                                        + QStringLiteral("/paper.pdf"),
                                "content");
        } else {
            // The link lies in the organiser folder and the content belongs to the user. The
            // content is copied to the destination, and both link and target stay.
            kept = test.write(test.user("paper.pdf"), "content");
            source = test.organised("paper.pdf");
            QVERIFY(QFile::link(kept, source));
        }
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        const QString destination = test.organised("2010/paper.pdf");
        QCOMPARE(test.read(destination), QByteArray("content"));
        QCOMPARE(report.updates.value(OrganizerJobTests::uuidOf(document)).value(0).newPath,
                 destination);
        // QFileInfo::exists() follows links, so in the link row this would also fail if the link
        // remained and its target were gone.
        QCOMPARE(QFileInfo::exists(source), !moved);
        if (!kept.isEmpty())
            QCOMPARE(test.read(kept), QByteArray("content"));
        if (!keptFolder.isEmpty())
            QVERIFY2(QFileInfo(keptFolder).isDir(), qPrintable(keptFolder));
        if (where == QLatin1String("inside"))
            QVERIFY(!QFileInfo::exists(test.organised("a")));
        QFile::remove(destination);
    }

    // The year folder is a link to a folder outside the organiser folder. Copying into 2010 would
    // put the file there, so the job has to fail the document and write nothing, judging by where
    // the path really leads.
    void linkedSubFolderDoesNotLeadOut()
    {
        OrganizerTestLibrary test;
        test.organizer.setSubFoldersEnabled(true);
        test.organizer.setOrganizeFolderFormat(QStringLiteral("%y"));
        const QString outside = test.root.filePath(QStringLiteral("Outside"));
        QDir().mkpath(outside);
        QVERIFY(QFile::link(outside, test.organised("2010")));
        const QString source = test.write(test.user("paper.pdf"), "content");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));

        const OrganizerJobTests::JobReport report = OrganizerJobTests::organize(test, {document});

        QCOMPARE(report.failed, QStringList {OrganizerJobTests::uuidOf(document)});
        QVERIFY(report.updates.value(OrganizerJobTests::uuidOf(document)).isEmpty());
        QVERIFY(QDir(outside).isEmpty());
    }

    // If the archive already has a file of that name with the same content, archiving comes down
    // to deleting the source. No numbered second copy is made, and with no document involved there
    // is no update to report.
    void archiveOfAnIdenticalCopyDeletes()
    {
        OrganizerTestLibrary test;
        const QString archived = test.write(test.organizer.archiveDir() + "/paper.pdf", "same");
        const QString source = test.write(test.organised("paper.pdf"), "same");
        OrganizerJob::Pointer job = OrganizerJob::create(&test.organizer);
        job->setOperationType(OrganizerJob::Archive);
        job->setSourceFile(source);
        job->setArchivePath(test.organizer.archiveDir());

        const OrganizerJobTests::JobReport report = OrganizerJobTests::runJob(job);

        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(test.read(archived), QByteArray("same"));
        QCOMPARE(QDir(test.organizer.archiveDir()).entryList(QDir::Files),
                 QStringList {"paper.pdf"});
        QVERIFY(report.updates.isEmpty());
        QCOMPARE(report.finished, 1);
    }

    // Calls archiveFile() directly to see its result. The archive folder is created when first
    // needed, and the folders the file leaves empty, 2010 and then Smith, are removed up to but
    // not including the organiser folder.
    void archiveLeavesNoEmptyFolders()
    {
        LogCapture log;
        OrganizerTestLibrary test;
        const QString source = test.write(test.organised("Smith/2010/paper.pdf"), "content");
        OrganizerJob::Pointer job = OrganizerJob::create(&test.organizer);
        QVERIFY(job->archiveFile(source, test.organizer.archiveDir()));

        QCOMPARE(test.read(test.organizer.archiveDir() + "/paper.pdf"), QByteArray("content"));
        QVERIFY(!QFileInfo::exists(test.organised("Smith")));
        QVERIFY(QFileInfo(test.organizerFolder).isDir());
        QVERIFY(log.text().contains(QLatin1String("created archive directory")));

        // A file that already is the archived copy stays.
        const QString archived = test.organizer.archiveDir() + "/paper.pdf";
        // Source and destination are the same file here. It has to be recognised before contents
        // are compared, or the file would count as an identical copy of itself and be deleted,
        // losing the only one.
        QVERIFY(job->archiveFile(archived, test.organizer.archiveDir()));
        QCOMPARE(test.read(archived), QByteArray("content"));
    }

    // The archive folder itself is a link leading outside. Archiving must report failure and keep
    // the source, because the file would otherwise leave the organiser folder.
    void archiveStaysInsideTheFolder()
    {
        OrganizerTestLibrary test;
        const QString outside = test.root.filePath(QStringLiteral("Outside"));
        QDir().mkpath(outside);
        QVERIFY(QFile::link(outside, test.organizer.archiveDir()));
        const QString source = test.write(test.organised("paper.pdf"), "content");
        OrganizerJob::Pointer job = OrganizerJob::create(&test.organizer);

        QVERIFY(!job->archiveFile(source, test.organizer.archiveDir()));
        QCOMPARE(test.read(source), QByteArray("content"));
        QVERIFY(QDir(outside).isEmpty());
    }

    // The job type is stored as an int, so the enum needs no meta-type of its own to be used as a
    // column, and the test casts it back.
    void archiveAndDeleteFailuresAreLogged_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("line");
        QTest::newRow("archive") << int(OrganizerJob::Archive) << "because the file does not exist";
        QTest::newRow("delete") << int(OrganizerJob::Delete) << "unable to remove file";
    }

    // The source file is missing in both rows. The job still has to finish, and it tells of the
    // problem through the log alone: there is no document whose uuid could be signalled as failed.
    void archiveAndDeleteFailuresAreLogged()
    {
        QFETCH(int, type);
        QFETCH(QString, line);
        LogCapture log;
        OrganizerTestLibrary test;
        OrganizerJob::Pointer job = OrganizerJob::create(&test.organizer);
        job->setOperationType(OrganizerJob::OrganizeOperationType(type));
        job->setSourceFile(test.organised("missing.pdf"));
        job->setArchivePath(test.organizer.archiveDir());

        const OrganizerJobTests::JobReport report = OrganizerJobTests::runJob(job);

        QVERIFY(log.text().contains(line));
        QCOMPARE(report.finished, 1);
        QVERIFY(report.updates.isEmpty() && report.failed.isEmpty());
    }

    // A delete job needs a source path and no archive path or document.
    void deleteRemovesTheFile()
    {
        OrganizerTestLibrary test;
        const QString path = test.write(test.organised("gone.pdf"), "x");
        OrganizerJob::Pointer job = OrganizerJob::create(&test.organizer);
        job->setOperationType(OrganizerJob::Delete);
        job->setSourceFile(path);
        QCOMPARE(OrganizerJobTests::runJob(job).finished, 1);
        QVERIFY(!QFileInfo::exists(path));
    }
};

CORVANTA_TEST_CLASS(OrganizerJobTest)

#include "tst_OrganizerJob.moc"
