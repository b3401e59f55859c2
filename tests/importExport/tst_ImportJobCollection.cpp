/*
 * Runs import jobs through a collection that files their documents in a library, group or folder,
 * and checks what is merged, added, reported and released. A test builds the fixture, fills the
 * library, indexes it where a duplicate search must find something, and only then makes the job
 * and the collection. The finder, the signal connections and the recorder have to be in place
 * before the job runs on its task thread. Results come back through this thread's event loop, so
 * tests that involve a search poll with the QTRY macros. The fixture owns the store, engine,
 * finder and policy, and is declared before the collection so that it outlives it.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"
#include "data/SearchEngineFixture.h"
#include "importExport/ImportJobFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "data/search/SqliteSearchEngine.h"
#include "importExport/ImportJobCollection.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A real library store with its groups, the real duplicate finder over the
// real search index, and import jobs run on a task thread.
class ImportCollectionFixture : public CollectionsFixture
{
public:
    // The base class is built first, so its store exists when the finder and the engine are given
    // it.
    ImportCollectionFixture()
        : finder(&engine, store.store.data())
    {
        engine.setDataStore(store.store.data());
    }

    // The destructor body runs before the members and the base class go, so the engine is parted
    // from the store while both are still whole.
    ~ImportCollectionFixture() { engine.setDataStore(nullptr); }

    // Every library document in the search index.
    void indexAll() { SearchEngineFixture::indexAllOf(engine); }

    // Two papers made with the default title share title and year, which is what makes them
    // duplicates of each other for the finder. Tests that want separate entries pass titles of
    // their own.
    static Document::Pointer paper(const QString &title
                                   = QStringLiteral("Heliotrope gardens revisited"))
    {
        Document::Pointer document = CollectionsFixture::document(title);
        document->setFieldValue(DocumentEnums::YearField, 2004);
        return document;
    }

    // A job whose plug-in delivers the documents for a file in the folder.
    ImportJob::Pointer job(const QList<Document::Pointer> &documents, const QString &path)
    {
        // The job gets the bare pointer while the fixture's list holds the owning one, so a
        // plug-in lives as long as the fixture. A job must therefore not run after its fixture is
        // gone.
        auto *plugin = new RecordingImportPlugin;
        plugin->setDocuments(documents);
        m_plugins.append(QSharedPointer<RecordingImportPlugin>(plugin));
        auto *device = new QBuffer;
        // The text has no bearing on the result: the documents that come out are those set on the
        // plug-in, so the files written by the tests can be as short as "@".
        device->setData("@article{k, title={T}}");
        return ImportJob::create(plugin, device, QUrl::fromLocalFile(path));
    }

    // The engine has to stand before the finder: members are built in the order of declaration and
    // the finder's constructor takes the engine's address. Destruction runs the other way, so the
    // finder goes first.
    SqliteSearchEngine engine;
    SearchEngineDuplicateFinder finder;
    DocumentCopyMovePolicy policy;

private:
    QList<QSharedPointer<RecordingImportPlugin>> m_plugins;
};

// allJobsFinished() as it comes: how often, and with what.
class FinishedRecorder : public QObject
{
public:
    // Create the recorder after the collection and before any job runs, or an early signal is
    // missed. As the context object of the connection it also ends it, so the lambda is not called
    // once the recorder is gone.
    explicit FinishedRecorder(ImportJobCollection *collection)
    {
        connect(collection, &ImportJobCollection::allJobsFinished, this,
                [this, collection](const QList<Document::Pointer> &documents) {
                    ++count;
                    reported = documents;
                    // Asked inside the signal itself, because the rule under test is that the
                    // tasks are already done when the signal arrives, not some time later.
                    tasksDoneThen = collection->allTasksFinished();
                });
    }

    // Counted rather than flagged, so that a second emission fails the comparison with 1.
    int count = 0;
    QList<Document::Pointer> reported;
    // Starts as false, so a signal that never came cannot pass for one that came at the right
    // time.
    bool tasksDoneThen = false;
};

class ImportJobCollectionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // All test functions and data rows share one directory, so rows that need a file apart from
    // the others put something of their own into its name.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Qt looks up argument types by name for queued connections and signal spies, so the type
        // is registered under the spelling given here before any test makes a connection.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        // When initTestCase() fails, Qt Test runs none of the test functions, so an unusable
        // directory stops the run here instead of failing each test in turn.
        QVERIFY(m_dir.isValid());
    }

    void mergesWithDuplicates_data()
    {
        // Each candidate: "none" (no files), "other" (a file of other
        // content), "same" (this content, present and linked) or "missing"
        // (this content, its copy gone and unlinked).
        QTest::addColumn<QStringList>("candidates");
        // The candidate reported, in the order the finder gave them; -1 the
        // import itself.
        QTest::addColumn<int>("entry");

        // Both candidates take the imported file, as the loop at the end of the test expects one
        // file in each. The one reported is the second in the finder's order, found.at(1), which
        // need not be the second one added.
        QTest::newRow("two without files") << QStringList({"none", "none"}) << 1;
        // A candidate with a file of other content is left as it is, and the import becomes an
        // entry beside it: the library grows from one document to two.
        QTest::newRow("one with other content") << QStringList({"other"}) << -1;
        QTest::newRow("same content present") << QStringList({"same"}) << 0;
        QTest::newRow("same content missing") << QStringList({"missing"}) << 0;
    }

    void mergesWithDuplicates()
    {
        QFETCH(QStringList, candidates);
        QFETCH(int, entry);
        ImportCollectionFixture fixture;
        // The row's name is part of the content, so the hash differs from row to row and a file
        // from an earlier row cannot match by content.
        const QByteArray content = QByteArray("%PDF-1.4 imported ") + QTest::currentDataTag();
        const QString hash = sha1OfImportSource(content);
        // The index is shifted by one for the name: an entry of -1 gives imported-0.pdf and an
        // entry of 1 gives imported-2.pdf.
        const QString imported
                = writeFile(QStringLiteral("imported-%1.pdf").arg(entry + 1), content);
        // Same bytes as the imported file under another path, so the two can be told apart by path
        // while their hashes agree.
        const QString held = writeFile(QStringLiteral("held.pdf"), content);
        const QString other = writeFile(QStringLiteral("other.pdf"), "%PDF-1.4 other");

        QList<Document::Pointer> existing;
        for (const QString &kind : candidates) {
            const Document::Pointer candidate = ImportCollectionFixture::paper();
            fixture.library->addDocuments({candidate});
            if (kind == QLatin1String("other")) {
                candidate->setFiles({DocumentFile(sha1OfImportSource("%PDF-1.4 other"),
                                                  QUrl::fromLocalFile(other))});
            } else if (kind == QLatin1String("same")) {
                candidate->setFiles({DocumentFile(hash, QUrl::fromLocalFile(held))});
            } else if (kind == QLatin1String("missing")) {
                // The test writes no gone.pdf; the entry knows the right hash but points to a path
                // without a file.
                DocumentFile file(hash, QUrl::fromLocalFile(m_dir.filePath("gone.pdf")));
                file.setUnlinked(true);
                candidate->setFiles({file});
            }
            existing.append(candidate);
        }
        // Indexed after the candidates have their files and before the job runs, because the
        // finder searches the index and not the library. The count taken next is the base for
        // telling a merge from an addition.
        fixture.indexAll();
        const int before = fixture.library->documents().size();

        const Document::Pointer document = ImportCollectionFixture::paper();
        document->setFiles({DocumentFile(hash, QUrl::fromLocalFile(imported))});
        const ImportJob::Pointer job = fixture.job({document}, imported);
        ImportJobCollection collection({job}, fixture.library, &fixture.policy,
                                       fixture.store.store.data());
        collection.setDuplicateFinder(&fixture.finder);
        // Holding the pointers keeps each search job alive after it has finished, so its results
        // can still be read below.
        QList<WorkerJob::Pointer> searches;
        connect(&collection, &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        FinishedRecorder finished(&collection);
        runImportJobsOnTaskThread({job});
        // The search ends some time after the import job, and its outcome needs the event loop,
        // which this macro keeps running while it waits.
        QTRY_COMPARE(finished.count, 1);
        QCOMPARE(searches.size(), 1);
        const auto *search = qobject_cast<DuplicateFinderJob *>(searches.first().data());
        QVERIFY(search);
        QCOMPARE(search->results().size(), 1);
        // The finder's own order is kept here because the entry column counts in it; against the
        // candidates the two lists are compared as sets, since their orders may differ.
        const QList<Document::Pointer> found = search->results().first().duplicates;
        QCOMPARE(QSet<Document::Pointer>(found.begin(), found.end()),
                 QSet<Document::Pointer>(existing.begin(), existing.end()));

        const Document::Pointer expected = entry < 0 ? document : found.at(entry);
        QCOMPARE(finished.reported, QList<Document::Pointer>({expected}));
        // One entry for the imported file: the import is added only when no
        // candidate could take it.
        QCOMPARE(fixture.library->documents().size(), before + (entry < 0 ? 1 : 0));
        // An import that was merged joins no group itself. With an entry of -1 it is the library's
        // own document and has one.
        QCOMPARE(document->group() != nullptr, entry < 0);

        // The existing documents were appended in step with the candidates, so the same index fits
        // both lists, unlike the finder's order used above.
        for (int i = 0; i < existing.size(); ++i) {
            const QList<DocumentFile> files = existing.at(i)->files();
            QCOMPARE(files.size(), 1);
            const QString kind = candidates.at(i);
            if (kind == QLatin1String("other")) {
                QCOMPARE(files.first().localFilePath(), other);
            } else if (kind == QLatin1String("same")) {
                // The candidate's present copy wins over the imported file: the path stays at
                // held.pdf although both have the same hash.
                QCOMPARE(files.first().localFilePath(), held);
            } else {
                // Given the imported file, or re-pointed to it.
                QCOMPARE(files.first().hash(), hash);
                QCOMPARE(files.first().localFilePath(), imported);
                QVERIFY(!files.first().isUnlinked());
            }
        }
    }

    // An entry whose file the library holds already in a document of its
    // own (a watched folder's copy, under another title) is folded into
    // that document, which takes the values it lacks from the entry, as a
    // merge would, in the library file too; what it has stays.
    void anEntryFoldedIntoItsHeldFileBringsWhatTheDocumentLacks_data()
    {
        // The first two columns describe the document already in the library, the last two what it
        // must hold after the import. A held year of 0 means that no year is set. The entry brings
        // the title "Tidal flats of the north" and the year 2019 in each row.
        QTest::addColumn<QString>("heldTitle");
        QTest::addColumn<int>("heldYear");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("year");
        // The held title stays, even though the entry has a better one, while the empty year is
        // filled with 2019.
        QTest::newRow("a file's own title") << "scan 0042 kelp" << 0 << "scan 0042 kelp" << 2019;
        // The title "No Title" counts as lacking, so it gives way to the entry's title.
        QTest::newRow("no title found") << "No Title" << 0 << "Tidal flats of the north" << 2019;
        // A year that is set is not overwritten: 2001 stays against the entry's 2019.
        QTest::newRow("a year of its own") << "scan 0042 kelp" << 2001 << "scan 0042 kelp" << 2001;
    }

    void anEntryFoldedIntoItsHeldFileBringsWhatTheDocumentLacks()
    {
        QFETCH(QString, heldTitle);
        QFETCH(int, heldYear);
        QFETCH(QString, title);
        QFETCH(int, year);
        ImportCollectionFixture fixture;
        const QByteArray content = QByteArray("%PDF-1.4 held ") + QTest::currentDataTag();
        const QString hash = sha1OfImportSource(content);
        // The first and last rows have the same title, so the year is added to the title's hash: 0
        // and 2001 then lead to different file names.
        const QString watched = writeFile(
                QStringLiteral("watched-%1.pdf").arg(QString::number(qHash(heldTitle) + heldYear)),
                content);
        const Document::Pointer held = CollectionsFixture::document(heldTitle);
        if (heldYear != 0)
            held->setFieldValue(DocumentEnums::YearField, heldYear);
        held->setFiles({DocumentFile(hash, QUrl::fromLocalFile(watched))});
        fixture.library->addDocuments({held});
        fixture.indexAll();
        const int before = fixture.library->documents().size();

        const Document::Pointer entry
                = CollectionsFixture::document(QStringLiteral("Tidal flats of the north"));
        entry->setType(DocumentEnums::JournalArticle);
        entry->setFieldValue(DocumentEnums::YearField, 2019);
        entry->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Estuary Letters"));
        entry->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("leeward2019"));
        entry->setFieldValue(DocumentEnums::AuthorsField,
                             QVariant::fromValue(QList<QStringList>(
                                     {{QStringLiteral("Annabel"), QStringLiteral("Leeward")}})));
        entry->setTags({QStringLiteral("kelp")});
        // A second copy of the same bytes under a different path. The titles of the two documents
        // differ in all rows, so the content hash is what ties the entry to the held document.
        const QString paper = writeFile(
                QStringLiteral("paper-%1.pdf").arg(QFileInfo(watched).baseName()), content);
        entry->setFiles({DocumentFile(hash, QUrl::fromLocalFile(paper))});
        const QString list = writeFile(QStringLiteral("list.bib"), "@article{leeward2019}");
        const ImportJob::Pointer job = fixture.job({entry}, list);
        ImportJobCollection collection({job}, fixture.library, &fixture.policy,
                                       fixture.store.store.data());
        collection.setDuplicateFinder(&fixture.finder);
        // A list instead of a sum: comparing it with {1} proves both that the signal came once and
        // that it reported one document.
        QList<int> folded;
        connect(&collection, &ImportJobCollection::documentsFoldedIntoHeldFiles, this,
                [&folded](int count) { folded.append(count); });
        FinishedRecorder finished(&collection);
        runImportJobsOnTaskThread({job});
        QTRY_COMPARE(finished.count, 1);

        // The caller is given the held document in place of the entry, so whatever follows the
        // import works on the one that is really in the library.
        QCOMPARE(finished.reported, QList<Document::Pointer>({held}));
        QCOMPARE(fixture.library->documents().size(), before);
        QCOMPARE(folded, QList<int>({1}));
        QCOMPARE(held->fieldValue<QString>(DocumentEnums::TitleField), title);
        QCOMPARE(held->fieldValue<int>(DocumentEnums::YearField), year);
        QCOMPARE(held->type(), DocumentEnums::JournalArticle);
        QCOMPARE(held->fieldValue<QString>(DocumentEnums::PublicationField),
                 QStringLiteral("Estuary Letters"));
        QCOMPARE(held->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("leeward2019"));
        QCOMPARE(held->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 QList<QStringList>({{QStringLiteral("Annabel"), QStringLiteral("Leeward")}}));
        QCOMPARE(held->tags(), QStringList({QStringLiteral("kelp")}));
        // The entry's path is not added as a second file, because its content is already there.
        QCOMPARE(held->files().size(), 1);
        const QString uuid = held->fieldValue<QString>(DocumentEnums::UuidField);
        // Read from the database by UUID, as the checks above see just the object in memory and
        // would pass even if the merged values had not been saved.
        QCOMPARE(fixture.store
                         .one(QStringLiteral("SELECT citationKey FROM Documents WHERE uuid = '%1'")
                                      .arg(uuid))
                         .toString(),
                 QStringLiteral("leeward2019"));
        // Authors have a table of their own, so they are checked by a join. A count of 1 also
        // rules out an author stored twice.
        QCOMPARE(fixture.store
                         .one(QStringLiteral("SELECT count(*) FROM DocumentContributors c JOIN "
                                             "Documents d ON d.id = c.documentId WHERE "
                                             "d.uuid = '%1' AND c.lastName = 'Leeward'")
                                      .arg(uuid))
                         .toInt(),
                 1);
    }

    void aReadOnlyGroupGetsNothing()
    {
        ImportCollectionFixture fixture;
        fixture.joinSharedGroup();
        // The folder is added while the group can still be changed; the permission is taken away
        // afterwards.
        Folder *folder = fixture.addFolder(fixture.shared.data(), QStringLiteral("Readings"));
        fixture.shared->setPermissions(Group::ReadOnly);
        const Document::Pointer one = ImportCollectionFixture::paper(QStringLiteral("One"));
        const Document::Pointer two = ImportCollectionFixture::paper(QStringLiteral("Two"));
        const ImportJob::Pointer job = fixture.job({one, two}, writeFile("two.bib", "@"));
        ImportJobCollection collection({job}, folder, &fixture.policy, fixture.store.store.data());
        FinishedRecorder finished(&collection);
        runImportJobsOnTaskThread({job});

        QTRY_COMPARE(finished.count, 1);
        // The jobs still finish and both documents are reported, though neither was filed. Being
        // reported is thus no proof that a document has a group.
        QCOMPARE(QSet<Document::Pointer>(finished.reported.begin(), finished.reported.end()),
                 QSet<Document::Pointer>({one, two}));
        QVERIFY(!one->group());
        QVERIFY(!two->group());
        QVERIFY(fixture.shared->documents().isEmpty());
    }

    // A large import's documents are let go of a slice at a time, the event
    // loop running between slices, before the collection goes.
    void releasingLetsGoOfDocumentsBySlices()
    {
        ImportCollectionFixture fixture;
        fixture.joinSharedGroup();
        fixture.shared->setPermissions(Group::ReadOnly);
        QList<Document::Pointer> documents;
        // Large enough that two slices cannot use it up, which the checks after releaseLater()
        // depend on.
        for (int i = 0; i < 5000; ++i)
            documents.append(Document::create());
        // The collection deletes itself at the end of the release, so it is made with new and
        // watched through a QPointer that turns null when it goes.
        QPointer<ImportJobCollection> collection = new ImportJobCollection(
                {}, fixture.shared.data(), &fixture.policy, fixture.store.store.data());
        collection->finishImport(documents);
        // Counts the documents the collection still observes. It goes through the collection
        // pointer, so it may be called only while the collection lives.
        const auto followed = [&] {
            return int(std::count_if(documents.cbegin(), documents.cend(),
                                     [&](const Document::Pointer &document) {
                                         return collection->observes(document.data());
                                     }));
        };
        QCOMPARE(followed(), documents.size());

        collection->releaseLater();
        // No event loop has run since releaseLater(), so a first slice must have gone within the
        // call itself: fewer than 5000 are left, but more than none.
        const int afterFirst = followed();
        QVERIFY2(afterFirst > 0 && afterFirst < documents.size(),
                 qPrintable(QString::number(afterFirst)));
        // One turn of the loop takes a further slice, and the collection must survive it because
        // documents are still left.
        QCoreApplication::processEvents();
        QVERIFY(collection);
        const int afterSecond = followed();
        QVERIFY2(afterSecond < afterFirst, qPrintable(QString::number(afterSecond)));
        QTRY_VERIFY(!collection);
        // Nothing calls the collection that went.
        for (const Document::Pointer &document : qAsConst(documents))
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Changed"));
    }

    void documentsAlreadyInTheLibraryAreCounted()
    {
        ImportCollectionFixture fixture;
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Readings"));
        const Document::Pointer one = ImportCollectionFixture::paper(QStringLiteral("One"));
        const Document::Pointer two = ImportCollectionFixture::paper(QStringLiteral("Two"));
        fixture.library->addDocuments({one, two});
        ImportJobCollection collection({}, folder, &fixture.policy, fixture.store.store.data());
        const ImportJob::Pointer job = fixture.job({}, QString());

        // Called directly with a job that has not run. The job serves here as the receiver of the
        // summary that the following lines read.
        collection.addToFilter({one, two}, WorkerJob::Pointer(job.data()), nullptr);
        // The text keeps its %n placeholder and the number is held apart in summaryCount(), so
        // both have to be checked.
        QCOMPARE(QByteArray(job->summary()),
                 QByteArray("%n documents are already in your library"));
        QCOMPARE(job->summaryCount(), 2);
        // Documents that the library had before are still put in the target folder; the count only
        // tells that they were not new.
        QVERIFY(folder->accepts(one));
        QVERIFY(folder->accepts(two));
    }

    // The target folder is removed at the moment the search starts, when the documents have been
    // delivered but not yet filed. The collection must then use the parent folder instead of a
    // pointer to the removed one.
    void removingTheTargetDuringASearchUsesItsParent()
    {
        ImportCollectionFixture fixture;
        Folder *parent = fixture.addFolder(fixture.library, QStringLiteral("Parent"));
        Folder *target = fixture.addFolder(fixture.library, QStringLiteral("Target"), parent);
        QCOMPARE(target->parentFilter(), parent);
        fixture.indexAll();
        const Document::Pointer document = ImportCollectionFixture::paper();
        const ImportJob::Pointer job = fixture.job({document}, writeFile("one.bib", "@"));
        ImportJobCollection collection({job}, target, &fixture.policy, fixture.store.store.data());
        collection.setDuplicateFinder(&fixture.finder);
        connect(&collection, &ImportJobCollection::duplicateSearchStarted, this, [&] {
            // The target is detached from its parent first and removed from the library second,
            // both before the search can hand over its result.
            parent->removeChildFilter(target);
            fixture.library->removeFolder(target);
        });
        FinishedRecorder finished(&collection);
        runImportJobsOnTaskThread({job});

        QTRY_COMPARE(finished.count, 1);
        QCOMPARE(collection.filter(), parent);
        QVERIFY(parent->accepts(document));
        QCOMPARE(document->group(), static_cast<Group *>(fixture.library));
    }

    // With no finder set there is no search to wait for, so the documents are in the library when
    // runImportJobsOnTaskThread() returns and can be compared without polling.
    void withoutAFinderEachJobAddsAtOnce()
    {
        ImportCollectionFixture fixture;
        const Document::Pointer first = ImportCollectionFixture::paper(QStringLiteral("First"));
        const Document::Pointer second = ImportCollectionFixture::paper(QStringLiteral("Second"));
        const ImportJob::Pointer one = fixture.job({first}, writeFile("first.bib", "@"));
        const ImportJob::Pointer two = fixture.job({second}, writeFile("second.bib", "@"));
        ImportJobCollection collection({one, two}, fixture.library, &fixture.policy,
                                       fixture.store.store.data());
        FinishedRecorder finished(&collection);

        runImportJobsOnTaskThread({one});
        QCOMPARE(first->group(), static_cast<Group *>(fixture.library));
        // One job is still open, so nothing is reported yet; the finished one has already left
        // jobs().
        QCOMPARE(finished.count, 0);
        QCOMPARE(collection.jobs(), QList<ImportJob::Pointer>({two}));

        runImportJobsOnTaskThread({two});
        QCOMPARE(second->group(), static_cast<Group *>(fixture.library));
        QCOMPARE(finished.count, 1);
        QVERIFY(finished.tasksDoneThen);
        // The single report at the end gathers the documents of both jobs, including those added
        // before the second job ran.
        QCOMPARE(QSet<Document::Pointer>(finished.reported.begin(), finished.reported.end()),
                 QSet<Document::Pointer>({first, second}));
    }

    // However long the store and the lists take over each document, the
    // documents go in by slices that keep the event loop turning: the slice
    // after a slow one is made smaller.
    void slowAddingTakesSmallerSlices_data()
    {
        QTest::addColumn<int>("msPerDocument");
        // Both limits come to the same time per slice: 15 documents at 2 ms and 3 documents at 10
        // ms each take 30 ms.
        QTest::addColumn<int>("largestLaterSlice");
        QTest::newRow("2 ms a document") << 2 << 15;
        QTest::newRow("10 ms a document") << 10 << 3;
    }

    void slowAddingTakesSmallerSlices()
    {
        QFETCH(int, msPerDocument);
        QFETCH(int, largestLaterSlice);
        ImportCollectionFixture fixture;
        QList<Document::Pointer> documents;
        for (int i = 0; i < 120; ++i)
            documents.append(ImportCollectionFixture::paper(QStringLiteral("Paper %1").arg(i)));
        const ImportJob::Pointer job = fixture.job(documents, writeFile("many.bib", "@"));
        ImportJobCollection collection({job}, fixture.library, &fixture.policy,
                                       fixture.store.store.data());
        FinishedRecorder finished(&collection);
        QList<int> slices;
        int added = 0;
        // The slot runs inside the call that adds the documents, so its busy wait counts as time
        // spent on the slice. A slice of 3 at 10 ms a document holds the thread for 30 ms.
        connect(fixture.library, &Filter::documentsAdded, this,
                [&](const QList<Document::Pointer> &slice) {
                    slices.append(slice.size());
                    added += slice.size();
                    QElapsedTimer busy;
                    busy.start();
                    while (busy.elapsed() < qint64(msPerDocument) * slice.size()) { }
                });

        runImportJobsOnTaskThread({job});
        QTRY_COMPARE(finished.count, 1);
        QCOMPARE(added, documents.size());
        QVERIFY2(slices.size() > 1, qPrintable(QString::number(slices.size())));
        // Begins at the second slice: the first is chosen before the collection can know how slow
        // adding is, so no limit applies to it.
        for (int i = 1; i < slices.size(); ++i)
            QVERIFY2(slices.at(i) <= largestLaterSlice,
                     qPrintable(QStringLiteral("slice %1 of %2").arg(i).arg(slices.at(i))));
    }

    // A collection let go of while its documents still come in (the window
    // closes at a quit or a sign-out) first files every document its
    // finished jobs reported: those whose hand-over this thread had not run
    // yet, those waiting for their turn, and those a duplicate search had
    // not reached.
    void lettingGoFilesEveryReportedDocument_data()
    {
        // Names how far the documents have come when the collection is let go of; the test below
        // stops the import at that point.
        QTest::addColumn<QString>("stage");
        QTest::newRow("handed over, not yet run") << "posted";
        QTest::newRow("waiting for its turn") << "waiting";
        QTest::newRow("in a duplicate search") << "searching";
        // The window cancels every job as it closes.
        QTest::newRow("its duplicate search canceled") << "canceled";
    }

    void lettingGoFilesEveryReportedDocument()
    {
        QFETCH(QString, stage);
        ImportCollectionFixture fixture;
        // Gives the search something to run against. Its title differs from those imported, so
        // nothing is merged and the library ends with 200 documents plus this one.
        const Document::Pointer held = ImportCollectionFixture::paper();
        fixture.library->addDocuments({held});
        fixture.indexAll();
        QList<Document::Pointer> documents;
        for (int i = 0; i < 200; ++i)
            documents.append(ImportCollectionFixture::paper(
                    QStringLiteral("Lichen survey number %1 of the ridge").arg(i)));
        const ImportJob::Pointer job = fixture.job(documents, writeFile("many.bib", "@"));
        // Let go of even when a check fails, before the store goes.
        std::unique_ptr<ImportJobCollection> collection(new ImportJobCollection(
                {job}, fixture.library, &fixture.policy, fixture.store.store.data()));
        // Only these two stages need a search. In the others the documents go straight to waiting
        // for their slice.
        if (stage == QLatin1String("searching") || stage == QLatin1String("canceled"))
            collection->setDuplicateFinder(&fixture.finder);
        QList<WorkerJob::Pointer> searches;
        connect(collection.get(), &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        // Slow lists: each turn of the event loop takes only a few.
        connect(fixture.library, &Filter::documentsAdded, this,
                [](const QList<Document::Pointer> &slice) {
                    // At 5 ms a document, filing all 200 takes about a second, which leaves enough
                    // of them waiting when the collection is let go of.
                    QElapsedTimer busy;
                    busy.start();
                    while (busy.elapsed() < 5 * slice.size()) { }
                });

        // The thread is driven by hand because waitForDone() blocks without running this thread's
        // event loop. The job is over by then, yet its hand-over to the collection is still a
        // posted event, which is the state the "posted" stage needs.
        TaskThread thread;
        thread.start();
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(WorkerJob::Pointer(job.data()))));
        thread.waitForDone();
        if (stage != QLatin1String("posted"))
            QCoreApplication::sendPostedEvents(collection.get(), QEvent::MetaCall);
        if (stage == QLatin1String("canceled")) {
            // The hand-over delivered just above has started the search, so there is exactly one
            // to cancel.
            QCOMPARE(searches.size(), 1);
            auto *search = static_cast<DuplicateFinderJob *>(searches.first().data());
            search->cancel();
            // Waiting here turns the event loop, so some documents may be filed already; the check
            // that follows makes sure that others are left.
            QTRY_VERIFY(!search->isRunning());
        }
        const auto filed = [&] {
            return int(std::count_if(documents.cbegin(), documents.cend(),
                                     [&](const Document::Pointer &document) {
                                         return document->group() == fixture.library;
                                     }));
        };
        // Guards the test itself: if all documents were in by now, the call below would have
        // nothing to do and the test would pass without proving anything.
        QVERIFY2(filed() < documents.size(), qPrintable(QString::number(filed())));

        // Files what is left before it returns, with no help from the event loop, so the count is
        // compared at once.
        collection->fileWaitingDocuments();
        QCOMPARE(filed(), documents.size());
        collection.reset();
        // Gives calls that are still queued a chance to run after the collection has gone. The
        // library must then hold 201 documents, none lost and none added twice.
        QTest::qWait(100);
        QCOMPARE(fixture.library->documents().size(), documents.size() + 1);
    }

    void aNullJobIsLoggedAndPassedOver()
    {
        // Set up ahead of the collection, so that the message about the null job is caught
        // whenever it is written.
        LogCapture log;
        ImportCollectionFixture fixture;
        const Document::Pointer document = ImportCollectionFixture::paper(QStringLiteral("Only"));
        const ImportJob::Pointer job = fixture.job({document}, writeFile("only.bib", "@"));
        ImportJobCollection collection({ImportJob::Pointer(), job}, fixture.library,
                                       &fixture.policy, fixture.store.store.data());
        QTRY_VERIFY(log.text().contains(QLatin1String("ASSERT: (job)")));
        FinishedRecorder finished(&collection);
        runImportJobsOnTaskThread({job});
        // The null job is not waited for.
        QCOMPARE(finished.count, 1);
        QCOMPARE(finished.reported, QList<Document::Pointer>({document}));
        QVERIFY(collection.jobs().isEmpty());
    }

    void allJobsFinishedComesOnceAfterEverySearch()
    {
        ImportCollectionFixture fixture;
        const Document::Pointer held = ImportCollectionFixture::paper();
        fixture.library->addDocuments({held});
        fixture.indexAll();
        const Document::Pointer first = ImportCollectionFixture::paper();
        const Document::Pointer second
                = ImportCollectionFixture::paper(QStringLiteral("Marigold paths of the north"));
        const ImportJob::Pointer one = fixture.job({first}, writeFile("a.bib", "@"));
        const ImportJob::Pointer two = fixture.job({second}, writeFile("b.bib", "@"));
        ImportJobCollection collection({one, two}, fixture.library, &fixture.policy,
                                       fixture.store.store.data());
        collection.setDuplicateFinder(&fixture.finder);
        // One search is expected for each job, so two jobs make two.
        QSignalSpy searches(&collection, &ImportJobCollection::duplicateSearchStarted);
        FinishedRecorder finished(&collection);
        runImportJobsOnTaskThread({one, two});
        // Waits for the first signal and then lets the loop run on for 200 ms, so a second
        // emission would show up in the exact count that follows.
        QTRY_VERIFY(finished.count > 0);
        QTest::qWait(200);
        QCOMPARE(finished.count, 1);
        QVERIFY(finished.tasksDoneThen);
        QCOMPARE(searches.count(), 2);
        // The first import matches the held paper in title and year and is reported as that paper,
        // while the second has no match and is reported as itself.
        QCOMPARE(QSet<Document::Pointer>(finished.reported.begin(), finished.reported.end()),
                 QSet<Document::Pointer>({held, second}));
    }
};

CORVANTA_TEST_CLASS(ImportJobCollectionTest)

#include "tst_ImportJobCollection.moc"
