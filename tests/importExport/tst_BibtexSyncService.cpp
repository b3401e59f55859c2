/*
 * Runs the BibTeX sync service against a small library with a temporary folder as its target, then
 * checks the files, their entries and the events seen in that folder. Most tests go the same way:
 * documents are added through the fixture, configure() switches a mode on, settle() lets the run
 * finish, and a change followed by another settle() shows what gets rewritten. Where deliver() is
 * used, the service learns of a change but does not export yet, which leaves room to alter
 * something before the run. The full-disk case cannot share the test process, so it has a function
 * of its own that is registered as a child and reports back by exit code and standard error.
 */
#include "common/FilePermissionsEnforced.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "importExport/BibtexSyncFixture.h"
#include "importExport/BibtexWritten.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

namespace {

// The parent test sets this variable just before it starts the child and the child reads it back,
// so both sides have to use this one constant.
const char *const BibtexLimitFolderVariable = "CORVANTA_BIBTEX_LIMIT_FOLDER";

// Prints the reason on standard error, which the parent collects and shows, and hands the code
// back so that a caller can report and leave in one statement. Code 2 is a run or delivery that
// did not end, 3 a wrong first file, 4 a limit that cannot be read or set, 5 a replaced old file,
// 6 something left beside it.
int bibtexLimitFailure(int code, const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return code;
}

// In a child process: syncs a library into the folder the parent names,
// then writes a change while the process may not make a file larger than
// 8 KiB (as on a full disk), then one more once there is room again. Exit
// code 0 with the log on standard error when the old file stayed whole
// through the failed write and the later change was written.
int bibtexSyncOverFileSizeLimit()
{
    // The child calls this function directly and does not pass through initTestCase(), so it has
    // to set up the document class itself.
    Document::initClass();
    const QString folder = QString::fromLocal8Bit(qgetenv(BibtexLimitFolderVariable));
    BibtexSyncFixture f;
    const Document::Pointer document
            = BibtexSyncFixture::add(f.library, QStringLiteral("Old"), QStringLiteral("K"));
    // The folder belongs to the parent, which looks into it after this process has ended. It must
    // be set before configure() and before the first read().
    f.syncFolder = folder;
    f.configure(QStringLiteral("SingleFile"));
    if (!f.settle())
        return bibtexLimitFailure(2, QStringLiteral("the first run did not end"));
    // Kept in full as the reference for the comparison after the failed write.
    const QString old = f.read(QStringLiteral("library.bib"));
    if (!old.contains(QStringLiteral("{Old}")))
        return bibtexLimitFailure(3, QStringLiteral("first file: ") + old);

    // A title of 20000 letters takes the new file well past 8192 bytes, while the first file with
    // its short title fits. The parent later searches for a run of this letter to prove that
    // nothing of this version remained.
    document->setFieldValue(DocumentEnums::TitleField, QString(20000, QLatin1Char('n')));
    // The service must know of the change before the limit is set, but the export has to wait for
    // the settle() below so that it runs under the limit.
    if (!f.deliver())
        return bibtexLimitFailure(2, QStringLiteral("the change was not delivered"));
    // Writes past the limit fail with EFBIG instead of ending the process.
    struct rlimit saved = {};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return bibtexLimitFailure(4, QStringLiteral("no file size limit to read"));
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // may raise its soft limit again up to the hard one but can't raise the hard one.
    struct rlimit limited = saved;
    limited.rlim_cur = 8192;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
        return bibtexLimitFailure(4, QStringLiteral("the file size limit cannot be set"));
    // The outcome is held back instead of returned at once, so that the limit is lifted and the
    // log is printed whether or not the run ended.
    bool settled = false;
    QString logged;
    {
        // The capture covers just the limited run, and its text is copied out before the block
        // ends.
        LogCapture log;
        settled = f.settle();
        logged = log.text();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Printed on success too: the parent looks in this output for the message about the failed
    // write, which exit code 0 alone would not show.
    std::fprintf(stderr, "%s\n", qPrintable(logged));
    if (!settled)
        return bibtexLimitFailure(2, QStringLiteral("the limited run did not end"));
    // Comparing the whole text also catches a file cut short at the limit. The message is held to
    // 200 characters because a replaced file would carry the long title.
    if (f.read(QStringLiteral("library.bib")) != old)
        return bibtexLimitFailure(5, QStringLiteral("the old file was replaced: ")
                                          + f.read(QStringLiteral("library.bib")).left(200));
    // A partly written file that was not cleaned up would appear here as a second name.
    if (f.files() != QStringList {QStringLiteral("library.bib")})
        return bibtexLimitFailure(6, QStringLiteral("left beside it: ") + f.files().join(' '));

    // Room again: the next change is written.
    document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("New"));
    // One failed write must not stop later ones. Whether the new title arrived is checked by the
    // parent, since this step only proves that the run ended.
    if (!f.settle())
        return bibtexLimitFailure(2, QStringLiteral("the last run did not end"));
    return 0;
}

} // namespace

// The parent starts the child by this name as a string, so a rename here has to be repeated in
// aFullDiskKeepsTheOldFile().
CORVANTA_TEST_CHILD(bibtexSyncOverFileSizeLimit, bibtexSyncOverFileSizeLimit)

// The BibTeX files of a real synced library, kept by the sync service on
// the real scheduler's thread, read back from a temporary sync folder.
class BibtexSyncServiceTest : public QObject
{
    Q_OBJECT

    QString m_savedVersion;

    // Keeps the order of the entries in the text and any repeated key, so comparing the result
    // with a list checks the order and the number of entries as well as the names.
    static QStringList keysIn(const QString &text)
    {
        QStringList keys;
        for (const BibtexWrittenEntry &entry : bibtexWrittenEntries(text))
            keys.append(entry.key);
        return keys;
    }

    // Gives an empty string for a document without a key, which the tests rely on to see that no
    // key was made.
    static QString keyOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::CitationKeyField);
    }

    // Replaces whatever the file held and counts a short write as failure. It makes no
    // directories, so the parent folder has to exist already.
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // The version is part of the header the service writes, so it is pinned to a known value
        // here. The old value is put back in cleanupTestCase() because the setting belongs to the
        // whole application, not to this class.
        m_savedVersion = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("4.2.1"));
    }

    void cleanupTestCase() { QCoreApplication::setApplicationVersion(m_savedVersion); }

    // Covers both the order of the entries and the way the file is replaced. The documents are
    // spread over two groups and a folder to show that one file takes them from everywhere.
    void singleFileHoldsTheWholeLibraryChangedFirst()
    {
        BibtexSyncFixture f;
        Folder *papers = BibtexSyncFixture::addFolder(f.library, QStringLiteral("Papers"));
        QList<Document::Pointer> documents {
                BibtexSyncFixture::add(f.library, QStringLiteral("One"), QStringLiteral("Key1")),
                BibtexSyncFixture::add(f.library, QStringLiteral("Two"), QStringLiteral("Key2"),
                                       papers),
                BibtexSyncFixture::add(f.lab, QStringLiteral("Three"), QStringLiteral("Key3")),
                BibtexSyncFixture::add(f.lab, QStringLiteral("Four"), QStringLiteral("Key4"))};
        f.configure(QStringLiteral("SingleFile"));
        QVERIFY(f.settle());
        QCOMPARE(f.files(), QStringList {QStringLiteral("library.bib")});
        // The order of the first export is not prescribed, so the keys are compared as a set, and
        // the order found here becomes the base for the one expected after the change.
        const QStringList before = keysIn(f.read(QStringLiteral("library.bib")));
        QCOMPARE(QSet<QString>(before.cbegin(), before.cend()),
                 (QSet<QString> {"Key1", "Key2", "Key3", "Key4"}));

        // The document written last moves to the front once it changes.
        const QString changedKey = before.last();
        Document::Pointer changed;
        // Which document came last is known only by its key, so it has to be looked up. The set
        // comparison above guarantees a match, so the pointer is not null when it is used.
        for (const Document::Pointer &document : documents) {
            if (keyOf(document) == changedKey)
                changed = document;
        }
        // Created after the first run has settled, so the events it returns belong to the second
        // run.
        BibtexSyncFolderEvents events(f.syncFolder);
        changed->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Changed"));
        QVERIFY(f.settle());

        // Written aside, then moved over the old file in one step: the old
        // file is never deleted first.

        const QStringList all = events.take();
        QVERIFY(all.filter(QStringLiteral("deleted")).isEmpty());
        const QStringList moves = all.filter(QStringLiteral("moved "));
        // One rename shows up as two events, the name it left and the name it took. Two moves
        // therefore mean a single replacement.
        QCOMPARE(moves.size(), 2);
        // Cuts the prefix off to get the temporary name: "moved from .bibtex-sync-1" would give
        // ".bibtex-sync-1". The rest of that name may vary, so just its beginning is checked.
        const QString part = moves.first().mid(QStringLiteral("moved from ").size());
        QVERIFY2(part.startsWith(QStringLiteral(".bibtex-sync-")), qPrintable(part));
        QCOMPARE(moves,
                 (QStringList {"moved from " + part, QStringLiteral("moved to library.bib")}));
        QCOMPARE(f.files(), QStringList {QStringLiteral("library.bib")});
        const QString text = f.read(QStringLiteral("library.bib"));
        QVERIFY2(text.startsWith(QStringLiteral(
                         "Automatically generated by Corvanta Dorazer 4.2.1\n"
                         "Any changes to this file will be lost if it is regenerated by "
                         "Corvanta.\n\nBibTeX export options can be customized via "
                         "Preferences -> BibTeX in Corvanta Dorazer\n\n")),
                 qPrintable(text.left(200)));
        // The changed entry goes to the front and the others keep their order: Key1, Key2, Key3,
        // Key4 with Key4 changed becomes Key4, Key1, Key2, Key3.
        QStringList expected = before;
        expected.removeAll(changedKey);
        expected.prepend(changedKey);
        QCOMPARE(keysIn(text), expected);
        QVERIFY(text.contains(QStringLiteral("{Changed}")));
    }

    void documentsPendingDeletionAreLeftOut_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("file");
        QTest::newRow("single file") << "SingleFile"
                                     << "library.bib";
        // Both documents are added to the group Lab and to no folder, so this mode has one file to
        // write, named after the group.
        QTest::newRow("file per group") << "FilePerGroup"
                                        << "Lab.bib";
    }

    // Marks the two documents one after the other. The first mark has to shrink the file to one
    // entry, and the second has to remove it, as an export with no entries leaves no file behind.
    void documentsPendingDeletionAreLeftOut()
    {
        QFETCH(QString, mode);
        QFETCH(QString, file);
        BibtexSyncFixture f;
        const Document::Pointer kept
                = BibtexSyncFixture::add(f.lab, QStringLiteral("Kept"), QStringLiteral("Kept"));
        const Document::Pointer going
                = BibtexSyncFixture::add(f.lab, QStringLiteral("Going"), QStringLiteral("Going"));
        f.configure(mode);
        QVERIFY(f.settle());
        QCOMPARE(f.files(), QStringList {file});
        QCOMPARE(keysIn(f.read(file)).size(), 2);

        going->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QVERIFY(f.settle());
        QCOMPARE(keysIn(f.read(file)), QStringList {"Kept"});

        // With nothing left the file goes.
        kept->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QVERIFY(f.settle());
        QVERIFY(f.files().isEmpty());
    }

    // Taking a document out of a group does not by itself cause an export. The file keeps the
    // entry of the removed document, because its text must equal that of the first run, and the
    // folder must see no event at all.
    void aRemovalAloneRewritesNothing()
    {
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("Kept"), QStringLiteral("Kept"));
        const Document::Pointer removed
                = BibtexSyncFixture::add(f.lab, QStringLiteral("Gone"), QStringLiteral("Gone"));
        f.configure(QStringLiteral("SingleFile"));
        QVERIFY(f.settle());
        const QString before = f.read(QStringLiteral("library.bib"));
        BibtexSyncFolderEvents events(f.syncFolder);

        f.lab->removeDocuments({removed});
        QVERIFY(f.settle());
        QCOMPARE(events.take(), QStringList());
        QCOMPARE(f.read(QStringLiteral("library.bib")), before);
    }

    // Three documents show when a file is written: one with a stored key, one without a key that
    // is unconfirmed, and one without a key that is confirmed. The last gets a key made from
    // author and year, Brown and 2012 giving Brown2012, while the unconfirmed one gets neither key
    // nor file.
    void filePerDocumentNamesFilesAfterKeys()
    {
        BibtexSyncFixture f;
        const Document::Pointer keyed = BibtexSyncFixture::add(f.library, QStringLiteral("Keyed"),
                                                               QStringLiteral("Smith2010"));
        const Document::Pointer unconfirmed
                = BibtexSyncFixture::add(f.library, QStringLiteral("Draft"), QString());
        BibtexSyncFixture::setAuthor(unconfirmed, QStringLiteral("Jones"), 2011);
        const Document::Pointer confirmed
                = BibtexSyncFixture::add(f.lab, QStringLiteral("Sure"), QString());
        BibtexSyncFixture::setAuthor(confirmed, QStringLiteral("Brown"), 2012);
        confirmed->setFieldValue(DocumentEnums::ConfirmedField, true);
        f.configure(QStringLiteral("FilePerDocument"));
        QVERIFY(f.settle());

        // The new key reaches the live document through the scheduler.
        QTRY_COMPARE(keyOf(confirmed), QStringLiteral("Brown2012"));
        // Setting the new key is itself a change to the document, so any run it causes has to
        // finish before the files are listed and the folder is watched.
        QVERIFY(f.settle());
        QCOMPARE(f.files(), (QStringList {"Brown2012.bib", "Smith2010.bib"}));
        QCOMPARE(keysIn(f.read(QStringLiteral("Brown2012.bib"))), QStringList {"Brown2012"});
        QCOMPARE(keysIn(f.read(QStringLiteral("Smith2010.bib"))), QStringList {"Smith2010"});
        QVERIFY(keyOf(unconfirmed).isEmpty());

        BibtexSyncFolderEvents events(f.syncFolder);
        keyed->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Retitled"));
        QVERIFY(f.settle());
        // A change to one document leaves the file of the other alone: Brown2012.bib must not be
        // in this list.
        QCOMPARE(events.replaced(), QStringList {"Smith2010.bib"});
        QVERIFY(f.read(QStringLiteral("Smith2010.bib")).contains(QStringLiteral("Retitled")));
    }

    // A key made while the first run also follows an edit must not repeat
    // a stored key of the library: its file would replace the other's.
    void newKeysAvoidEveryKeyOfTheLibrary()
    {
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("Stored"), QStringLiteral("Smith2010"));
        const Document::Pointer fresh
                = BibtexSyncFixture::add(f.lab, QStringLiteral("Fresh"), QString());
        BibtexSyncFixture::setAuthor(fresh, QStringLiteral("Smith"), 2010);
        f.configure(QStringLiteral("FilePerDocument"));
        // The service has taken in the switch to this mode but has not exported yet. Confirming
        // the document now makes its edit part of the first run, which is the case under test.
        QVERIFY(f.deliver());
        fresh->setFieldValue(DocumentEnums::ConfirmedField, true);
        QVERIFY(f.settle());

        // Smith and 2010 would give Smith2010, which the stored document already holds in the
        // other group, so the new key gets the letter a.
        QTRY_COMPARE(keyOf(fresh), QStringLiteral("Smith2010a"));
        QVERIFY(f.settle());
        QCOMPARE(f.files(), (QStringList {"Smith2010.bib", "Smith2010a.bib"}));
        QVERIFY(f.read(QStringLiteral("Smith2010.bib")).contains(QStringLiteral("{Stored}")));
    }

    // Goes through a chain of steps on one library, each starting from the files the step before
    // left: switching on, a document change, a folder change, an unknown mode name and a change of
    // mode. The order of the steps matters, because later ones compare with the earlier lists.
    void filePerGroupRewritesWhatAChangeTouches()
    {
        BibtexSyncFixture f;
        Folder *papers = BibtexSyncFixture::addFolder(f.library, QStringLiteral("Papers"));
        Folder *notes = BibtexSyncFixture::addFolder(f.library, QStringLiteral("Notes"));
        BibtexSyncFixture::addFolder(f.library, QStringLiteral("Vacant"));
        Folder *shared = BibtexSyncFixture::addFolder(f.lab, QStringLiteral("Shared"));
        BibtexSyncFixture::addFolder(f.lab, QStringLiteral("Other"));
        // A group with an empty name, whose document U1 must not lead to a file in this mode.
        SharedGroup *unnamed = f.addGroup(QString());
        BibtexSyncFixture::add(f.library, QStringLiteral("P"), QStringLiteral("P1"), papers);
        BibtexSyncFixture::add(f.library, QStringLiteral("N"), QStringLiteral("N1"), notes);
        const Document::Pointer loose
                = BibtexSyncFixture::add(f.library, QStringLiteral("L"), QStringLiteral("L1"));
        const Document::Pointer inShared
                = BibtexSyncFixture::add(f.lab, QStringLiteral("S"), QStringLiteral("S1"), shared);
        BibtexSyncFixture::add(unnamed, QStringLiteral("U"), QStringLiteral("U1"));
        // The personal library has no name in this store either: no file of
        // its own, and its folders go by their own names.
        QVERIFY(f.library->data(Qt::EditRole).toString().isEmpty());
        // Vacant and Other hold no documents and so have no file here. A folder of a named group
        // carries the group's name in front, as in Lab-Shared.bib.
        QStringList all {"Lab.bib", "Lab-Shared.bib", "Notes.bib", "Papers.bib"};
        // Sorting puts Lab-Shared.bib before Lab.bib, since the hyphen comes before the full stop.
        // Lists written out by hand below have to follow that order.
        all.sort();

        // Switching on writes the file of every named collection that holds
        // a document.
        f.configure(QStringLiteral("FilePerGroup"));
        QVERIFY(f.settle());
        QCOMPARE(f.files(), all);
        QCOMPARE(keysIn(f.read("Papers.bib")), QStringList {"P1"});
        QCOMPARE(keysIn(f.read("Lab-Shared.bib")), QStringList {"S1"});

        BibtexSyncFolderEvents events(f.syncFolder);
        inShared->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Changed"));
        QVERIFY(f.settle());
        // Each call gives the files replaced since the call before, so every step below sees its
        // own files and not those of earlier steps.
        QStringList replaced = events.replaced();
        replaced.sort();
        // A document in a folder also counts towards the group that holds the folder, so one edit
        // rewrites two files. Notes.bib and Papers.bib stay untouched.
        QCOMPARE(replaced, (QStringList {"Lab-Shared.bib", "Lab.bib"}));
        QVERIFY(f.read("Lab.bib").contains(QStringLiteral("{Changed}")));

        // The store reports a change of the folder's contents alone.
        emit f.store->documentsAddedToFolder(notes, {});
        QVERIFY(f.settle());
        QCOMPARE(events.replaced(), QStringList {"Notes.bib"});
        // Until now this document was in the unnamed personal library alone and so in no file.
        // Adding it to the folder makes it the second entry of Notes.bib, beside N1.
        loose->addToFolder(notes);
        QVERIFY(f.settle());
        QCOMPARE(events.replaced(), QStringList {"Notes.bib"});
        QCOMPARE(keysIn(f.read("Notes.bib")).size(), 2);

        // A mode name in other letters changes nothing but still rewrites.
        f.configure(QStringLiteral("singlefile"));
        QVERIFY(f.settle());
        QCOMPARE(f.service->syncMode(), BibtexSyncService::FilePerGroup);
        replaced = events.replaced();
        replaced.sort();
        QCOMPARE(replaced, all);
        QCOMPARE(f.files(), all);

        // Another mode writes its own files and leaves the old ones.
        f.configure(QStringLiteral("SingleFile"));
        QVERIFY(f.settle());
        QCOMPARE(events.replaced(), QStringList {"library.bib"});
        QStringList both = all + QStringList {"library.bib"};
        both.sort();
        QCOMPARE(f.files(), both);
        // The single file holds P1, N1, L1, S1 and U1, so documents of unnamed groups that have no
        // file per group do appear here.
        QCOMPARE(keysIn(f.read("library.bib")).size(), 5);
    }

    void storedAsOnAtStartWritesEveryFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("single file") << "SingleFile" << QStringList {"library.bib"};
        QTest::newRow("file per document")
                << "FilePerDocument" << QStringList {"Key1.bib", "Key2.bib"};
        // Key1 is in a folder of the unnamed personal library and comes under the folder's own
        // name, while Key2 comes under its group.
        QTest::newRow("file per group") << "FilePerGroup" << QStringList {"Lab.bib", "Papers.bib"};
    }

    void storedAsOnAtStartWritesEveryFile()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, files);
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("One"), QStringLiteral("Key1"),
                               BibtexSyncFixture::addFolder(f.library, QStringLiteral("Papers")));
        BibtexSyncFixture::add(f.lab, QStringLiteral("Two"), QStringLiteral("Key2"));
        files.sort();
        // The settings are stored directly instead of through configure(), so the service finds
        // them already on when it first reads them.
        Settings *settings = f.store->settings();
        settings->setValue(Settings::BibtexSync_SyncMode, mode);
        settings->setValue(Settings::BibtexSync_Path, f.syncFolder);
        settings->setValue(Settings::BibtexSync_Enabled, true);

        // As at start: read once on this thread, before any change.
        f.service->readSettings();
        QVERIFY(f.service->isEnabled());
        QVERIFY(f.settle());
        QCOMPARE(f.files(), files);
    }

    // Names from collections (shared groups bring other members' names)
    // and citation keys name one file inside the folder, never a path.
    void namesStayInsideTheFolder()
    {
        BibtexSyncFixture f;
        // The dots and slashes at the front of the group's name are dropped, which leaves x.bib.
        // The slash inside the folder's name goes too, giving x-ab.bib, and the key ../../evil
        // becomes evil.bib.
        SharedGroup *climber = f.addGroup(QStringLiteral("../x"));
        Folder *slashed = BibtexSyncFixture::addFolder(climber, QStringLiteral("a/b"));
        const Document::Pointer document = BibtexSyncFixture::add(
                climber, QStringLiteral("Up"), QStringLiteral("../../evil"), slashed);
        // What the names would reach if they were paths.
        const QString decoy = f.root.filePath(QStringLiteral("a/b/x.bib"));
        QVERIFY(QDir().mkpath(f.syncFolder));
        QVERIFY(writeFile(decoy, "decoy"));

        f.configure(QStringLiteral("FilePerGroup"));
        QVERIFY(f.settle());
        QVERIFY(f.files().contains(QStringLiteral("x.bib")));
        QVERIFY(f.files().contains(QStringLiteral("x-ab.bib")));
        f.configure(QStringLiteral("FilePerDocument"));
        QVERIFY(f.settle());
        QVERIFY(f.files().contains(QStringLiteral("evil.bib")));

        // Emptied collections lose their files, only inside the folder.
        // Without a key (and unconfirmed) the document is left out.
        document->setFieldValue(DocumentEnums::CitationKeyField, QString());
        f.configure(QStringLiteral("FilePerGroup"));
        QVERIFY(f.settle());
        QVERIFY(!f.files().contains(QStringLiteral("x.bib")));
        QVERIFY(!f.files().contains(QStringLiteral("x-ab.bib")));

        QStringList outside;
        // Walks the whole temporary root, hidden and system files included, so that a stray
        // temporary file or a dangling link would be found as well.
        QDirIterator it(f.root.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            // Files directly in the sync folder are expected and skipped. Everything else is
            // collected, and that list must come down to the decoy.
            if (file.absolutePath() != QDir(f.syncFolder).absolutePath())
                outside.append(file.absoluteFilePath());
        }
        QCOMPARE(outside, QStringList {decoy});
        QFile kept(decoy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("decoy"));
        QVERIFY(QDir(f.syncFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    void anEmptyFolderSettingWritesNothing()
    {
        // An empty folder joined with a slash and the file name would point to the root directory.
        // The test looks there first, so that a file found after the run must come from the run.
        QVERIFY2(!QFile::exists(QStringLiteral("/library.bib")), "left from elsewhere");
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("One"), QStringLiteral("Key1"));
        LogCapture log;
        f.configure(QStringLiteral("SingleFile"), QString());
        QVERIFY(f.settle());
        // Checks and cleans up in one call, since removing succeeds only if the file was there.
        const bool written = QFile::remove(QStringLiteral("/library.bib"));
        QVERIFY(!written);
        QVERIFY(log.text().contains(QStringLiteral("No folder set for the BibTeX files")));
    }

    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("trailingSlash");
        QTest::newRow("folder") << false;
        // With the slash at the end of the folder, a plain join would give //library.bib. The last
        // check of the test looks for that in the log.
        QTest::newRow("folder ending in /") << true;
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QFETCH(bool, trailingSlash);
        BibtexSyncFixture f;
        const Document::Pointer document
                = BibtexSyncFixture::add(f.library, QStringLiteral("Old"), QStringLiteral("K"));
        f.configure(QStringLiteral("SingleFile"),
                    f.syncFolder + (trailingSlash ? QStringLiteral("/") : QString()));
        QVERIFY(f.settle());
        const QString old = f.read(QStringLiteral("library.bib"));
        // Without write permission no file can be made or renamed in the folder, but library.bib
        // can still be read for the comparison.
        QVERIFY(QFile::setPermissions(f.syncFolder, QFile::ReadOwner | QFile::ExeOwner));

        // The service's thread is held to the folder's permissions.
        QScopedPointer<FilePermissionsEnforced> enforced;
        // Starts as true so that the test fails if the probe below never runs.
        bool folderWritable = true;
        // The guard has to be created on the service's thread, where the export runs, and is taken
        // away there too. The probe then makes sure that the folder really refuses new files, as
        // the test would prove nothing otherwise.
        f.onServiceThread([&] {
            enforced.reset(new FilePermissionsEnforced);
            QFile probe(f.syncFolder + QStringLiteral("/probe"));
            folderWritable = probe.open(QIODevice::WriteOnly);
        });
        LogCapture log;
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("New"));
        // Kept in a variable because a failed QVERIFY leaves the function at once, which would
        // skip lifting the guard and giving the folder its permissions back.
        const bool settled = f.settle();
        f.onServiceThread([&] { enforced.reset(); });
        QVERIFY(QFile::setPermissions(f.syncFolder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY2(!folderWritable, "the folder is still writable");
        QVERIFY(settled);

        QCOMPARE(f.read(QStringLiteral("library.bib")), old);
        QCOMPARE(f.files(), QStringList {"library.bib"});
        const QString text = log.text();
        // Here the write fails when the file is opened. The full-disk test meets the other
        // message, for a write that fails after opening.
        QVERIFY2(text.contains(QStringLiteral("Unable to open BibTeX file for writing")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("//library.bib")));
    }

    // A file limit reached half-way (as a full disk would be) leaves the
    // old file whole and no part of the new one. The limit holds for the
    // whole process, so the library and the service run in a child.
    void aFullDiskKeepsTheOldFile()
    {
        // The directory is owned by the parent, so the files outlive the child and can be read
        // here until the test ends.
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("sync"));
        qputenv(BibtexLimitFolderVariable, folder.toLocal8Bit());
        QByteArray standardError;
        const int code = TestRegistry::runChild(QStringLiteral("bibtexSyncOverFileSizeLimit"),
                                                &standardError);
        // Unset before the first check, because a failed check returns and would leave the
        // variable set for later tests.
        qunsetenv(BibtexLimitFolderVariable);
        // The end of the output is shown because the child prints its reason last, after the
        // captured log.
        QVERIFY2(code == 0, qPrintable(QString::number(code) + QLatin1Char(' ')
                                       + QString::fromLocal8Bit(standardError.right(3000))));
        // Shows that the limit was really reached, and that the file did not stay the same merely
        // because no write was tried.
        QVERIFY2(standardError.contains("Unable to write BibTeX file"),
                 standardError.right(3000).constData());

        // What the child wrote once there was room again, and nothing else.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"library.bib"});
        QFile file(QDir(folder).filePath(QStringLiteral("library.bib")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("{New}"));
        // The long title was a row of this letter, so four in a row would mean that text of the
        // failed version got into the file.
        QVERIFY(!text.contains("nnnn"));
    }

    // Another account may plant links in a folder it can write to; the
    // service never writes through one.
    void plantedLinksAreNeverFollowed()
    {
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("Mine"), QStringLiteral("K"));
        QVERIFY(QDir().mkpath(f.syncFolder));
        const QString victim = f.root.filePath(QStringLiteral("victim.txt"));
        QVERIFY(writeFile(victim, "the user's file"));
        // These are names one could foresee for a temporary file beside library.bib. Opening one
        // of them for writing would change victim.txt through the link.
        for (const char *name : {"library.bib.part", ".library.bib.part", "library.bib.tmp"})
            QVERIFY(QFile::link(victim, f.syncFolder + QLatin1Char('/') + name));

        f.configure(QStringLiteral("SingleFile"));
        QVERIFY(f.settle());

        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's file"));
        const QFileInfo written(f.syncFolder + QStringLiteral("/library.bib"));
        // The finished file must be a regular one, as renaming a link into place would leave the
        // name pointing elsewhere.
        QVERIFY(!written.isSymLink());
        QVERIFY(f.read(QStringLiteral("library.bib")).contains(QStringLiteral("{Mine}")));
    }

    void aFileTheServiceDidNotWriteStays_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("a group's name") << "FilePerGroup";
        QTest::newRow("a document's key") << "FilePerDocument";
    }

    // In both modes the service would want the name thesis.bib, once from the group and once from
    // the key. As a file of that name is already there, it has to leave it alone and take
    // thesis(2).bib.
    void aFileTheServiceDidNotWriteStays()
    {
        QFETCH(QString, mode);
        BibtexSyncFixture f;
        SharedGroup *group = f.addGroup(QStringLiteral("thesis"));
        const Document::Pointer document = BibtexSyncFixture::add(group, QStringLiteral("Chapter"),
                                                                  QStringLiteral("thesis"));
        QVERIFY(QDir().mkpath(f.syncFolder));
        const QString thesis = f.syncFolder + QStringLiteral("/thesis.bib");
        QVERIFY(writeFile(thesis, "@book{mine, title={My own}}\n"));

        f.configure(mode);
        QVERIFY(f.settle());
        QCOMPARE(f.read(QStringLiteral("thesis.bib")),
                 QStringLiteral("@book{mine, title={My own}}\n"));
        QVERIFY(f.read(QStringLiteral("thesis(2).bib")).contains(QStringLiteral("{Chapter}")));

        // Our own file is found again and replaced in place.
        BibtexSyncFolderEvents events(f.syncFolder);
        // The next run has to come back to thesis(2).bib. Taking the name as occupied again would
        // give a third file, and taking the first name would replace the user's own.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Revised"));
        QVERIFY(f.settle());
        QCOMPARE(events.replaced(), QStringList {"thesis(2).bib"});
        QVERIFY(f.read(QStringLiteral("thesis(2).bib")).contains(QStringLiteral("{Revised}")));

        // An emptied collection removes only its own file.
        if (mode == QLatin1String("FilePerGroup")) {
            document->setFieldValue(DocumentEnums::CitationKeyField, QString());
            QVERIFY(f.settle());
            QVERIFY(!f.files().contains(QStringLiteral("thesis(2).bib")));
        }
        QCOMPARE(f.read(QStringLiteral("thesis.bib")),
                 QStringLiteral("@book{mine, title={My own}}\n"));
    }

    // Without its colon smith:2020 reads smith2020, the same as the other key. The key that needs
    // no change keeps the plain name, and the other gets a hyphen and eight hexadecimal digits.
    // The key jones:2019 loses its colon too but clashes with nothing, so it needs no ending.
    void keysThatSanitiseAlikeGetTwoFiles()
    {
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("Colon"), QStringLiteral("smith:2020"));
        BibtexSyncFixture::add(f.library, QStringLiteral("Plain"), QStringLiteral("smith2020"));
        BibtexSyncFixture::add(f.library, QStringLiteral("Alone"), QStringLiteral("jones:2019"));
        f.configure(QStringLiteral("FilePerDocument"));
        QVERIFY(f.settle());

        const QStringList files = f.files();
        QCOMPARE(files.size(), 3);
        // A key alone keeps the name it always had.
        QCOMPARE(keysIn(f.read(QStringLiteral("jones2019.bib"))), QStringList {"jones:2019"});
        QCOMPARE(keysIn(f.read(QStringLiteral("smith2020.bib"))), QStringList {"smith2020"});
        // Only the form of the ending is checked, not its digits. The anchors keep the plain
        // smith2020.bib from matching.
        const QStringList colon = files.filter(QRegularExpression("^smith2020-[0-9a-f]{8}\\.bib$"));
        QCOMPARE(colon.size(), 1);
        QCOMPARE(keysIn(f.read(colon.first())), QStringList {"smith:2020"});
    }

    void cancellingDuringAnExportKeepsTheOldFile()
    {
        BibtexSyncFixture f;
        const Document::Pointer document
                = BibtexSyncFixture::add(f.library, QStringLiteral("Old"), QStringLiteral("K"));
        // With this setting on, the run asks for abbreviations, which gives the test a fixed point
        // in the middle of an export.
        f.store->settings()->setValue(Settings::Bibtex_UsePublicationAbbreviations, true);
        f.configure(QStringLiteral("SingleFile"));
        QVERIFY(f.settle());
        const QString old = f.read(QStringLiteral("library.bib"));

        // The abbreviations are asked for between the key check and the
        // export: cancel there, on the service's thread.
        const QMetaObject::Connection cancel = QObject::connect(
                f.service, &DataStoreService::fetchPublicationAbbreviations, f.service,
                [&f] { f.service->setCanceled(true); }, Qt::DirectConnection);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("New"));
        QVERIFY(f.settle());
        // The connection and the cancelled state both have to go before the last run, or that run
        // would be cancelled as well.
        QObject::disconnect(cancel);
        f.service->setCanceled(false);
        QCOMPARE(f.read(QStringLiteral("library.bib")), old);

        // The cancelled change is forgotten; the next one is written.
        f.scheduler->notifySettingsChanged(f.service);
        QVERIFY(f.settle());
        QVERIFY(f.read(QStringLiteral("library.bib")).contains(QStringLiteral("{New}")));
    }

    void aBurstOfChangesIsOneRun()
    {
        BibtexSyncFixture f;
        Folder *papers = BibtexSyncFixture::addFolder(f.library, QStringLiteral("Papers"));
        Folder *shared = BibtexSyncFixture::addFolder(f.lab, QStringLiteral("Shared"));
        const Document::Pointer mine = BibtexSyncFixture::add(f.library, QStringLiteral("M"),
                                                              QStringLiteral("M"), papers);
        const Document::Pointer theirs
                = BibtexSyncFixture::add(f.lab, QStringLiteral("T"), QStringLiteral("T"), shared);
        BibtexSyncFixture::add(f.library, QStringLiteral("Other"), QStringLiteral("O"));
        f.configure(QStringLiteral("FilePerGroup"));
        QVERIFY(f.settle());
        BibtexSyncFolderEvents events(f.syncFolder);

        for (int i = 0; i < 50; ++i)
            (i % 2 ? mine : theirs)->setFieldValue(DocumentEnums::NoteField, QString::number(i));
        QVERIFY(f.deliver());
        // The clock stands still: however long the wait, no run yet.
        QTest::qWait(500);
        QCOMPARE(events.take(), QStringList());
        QVERIFY(f.settle());
        QStringList replaced = events.replaced();
        replaced.sort();
        // The first document touches Papers.bib alone, because its library has no name, and the
        // second touches both Lab files. The third document is in no named collection and adds
        // nothing.
        QStringList expected {"Papers.bib", "Lab.bib", "Lab-Shared.bib"};
        expected.sort();
        QCOMPARE(replaced, expected);
    }

    // A uuid listed by a group that the store no longer finds is skipped;
    // the documents after it are still written.
    void aChangedUuidWithoutADocumentIsDropped()
    {
        BibtexSyncFixture f;
        const Document::Pointer vanished = BibtexSyncFixture::add(f.library, QStringLiteral("V"),
                                                                  QStringLiteral("Vanished"));
        QList<Document::Pointer> others;
        for (int i = 0; i < 3; ++i) {
            // Key0 and Key2 go to the personal library and Key1 to the group, so the run has to
            // carry on in both.
            others.append(BibtexSyncFixture::add(i % 2 ? f.lab : f.library, QStringLiteral("D"),
                                                 QStringLiteral("Key%1").arg(i)));
        }
        // Set before the service is switched on, so that the first run already meets a listed uuid
        // that the store cannot find.
        f.store->vanished = vanished->fieldValue<QString>(DocumentEnums::UuidField);
        f.configure(QStringLiteral("FilePerDocument"));
        QVERIFY(f.deliver());
        // Their changes move them behind the vanished one.
        for (const Document::Pointer &document : qAsConst(others))
            document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("later"));
        QVERIFY(f.settle());
        QCOMPARE(f.files(), (QStringList {"Key0.bib", "Key1.bib", "Key2.bib"}));
        f.store->vanished.clear();
    }

    // The store reports a change for a document that is in no group. The run has to come to an end
    // in spite of it, and the orphan's key must not appear in the file.
    void aDocumentNoGroupListsEndsTheRun()
    {
        BibtexSyncFixture f;
        BibtexSyncFixture::add(f.library, QStringLiteral("One"), QStringLiteral("Key1"));
        f.configure(QStringLiteral("SingleFile"));
        QVERIFY(f.settle());
        f.store->orphan = Document::create();
        f.store->orphan->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Orphan"));

        // The signal is sent by hand, because no group holds this document and could report the
        // change.
        emit f.store->documentsChanged({f.store->orphan});
        QVERIFY(f.settle());
        QCOMPARE(keysIn(f.read(QStringLiteral("library.bib"))), QStringList {"Key1"});
        f.store->orphan.reset();
    }
};

// The class has Q_OBJECT in a source file, so the generated .moc file must be included after the
// class definition.
CORVANTA_TEST_CLASS(BibtexSyncServiceTest)

#include "tst_BibtexSyncService.moc"
