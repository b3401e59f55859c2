#include "common/TestRegistry.h"
#include "data/SearchEngineFixture.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/DuplicateFinderJob.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "data/search/SqliteSearchEngine.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/PendingImportJournal.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteWriteFaults.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// The synced store the program opens, over the test's library file.
class CutLibraryStore : public RemoteDataStore
{
public:
    CutLibraryStore(const QString &path, const Account &account, const QString &, QObject *parent,
                    const QSharedPointer<DatabaseLoader> &)
        : RemoteDataStore(path, account, parent)
    { }
};

// What a kill -9 leaves of an import: the library file as its committed
// transactions have it, read through a connection of its own at the moment
// of the cut (a write-ahead log keeps exactly those), and in memory nothing.
// The next start then finds the journal's entry and runs the import again,
// as the window's offer does.
class CutImportFixture
{
public:
    CutImportFixture()
        : library(qobject_cast<LibraryGroup *>(store.openAs<CutLibraryStore>()->groupFromId(0)))
        , finder(&engine, store.store.data())
    {
        engine.setDataStore(store.store.data());
        witness = TestLibraryStoreInternals::database(store.store.data())
                          ->createUnderSameKey(store.path(), SqliteDatabase::ReadOnly);
    }

    ~CutImportFixture() { engine.setDataStore(nullptr); }

    // A made-up word of its own for each number and place, so that no two
    // records read alike to the duplicate check.
    static QString word(int number, int place)
    {
        quint32 mixed = quint32(number) * 2654435761u + quint32(place) * 40503u + 17u;
        QString text;
        for (int i = 0; i < 7; ++i) {
            text += QChar('a' + int(mixed % 26));
            mixed = mixed / 26 + quint32(place + 3) * 7919u * quint32(i + 1);
        }
        return text;
    }

    static QByteArray risRecords(int count, const QString &pattern)
    {
        QByteArray content;
        for (int i = 0; i < count; ++i)
            content += "TY  - JOUR\nTI  - "
                    + pattern.arg(word(i, 0) + QLatin1Char(' ') + word(i, 1) + QLatin1Char(' ')
                                  + word(i, 2))
                              .toUtf8()
                    + "\nAU  - " + word(i, 3).toUtf8() + ", " + word(i, 4).toUtf8()
                    + "\nPY  - " + QByteArray::number(1900 + i % 120) + "\nJO  - "
                    + word(i, 5).toUtf8() + "\nER  - \n\n";
        return content;
    }

    // The documents and the journal's entries in the file now; any thread.
    struct Snapshot
    {
        int documents = -1;
        QStringList sources;
        // The journal's counts, summed over its entries.
        int filed = 0;
        int merged = 0;
        int filedUnchecked = 0;
        bool taken = false;
    };
    Snapshot snapshot() const
    {
        QMutexLocker locker(&m_witnessMutex);
        Snapshot shot;
        SqliteQuery query(witness);
        if (query.exec(QStringLiteral("SELECT count(*) FROM Documents")) && query.next())
            shot.documents = query.value(0).toInt();
        query.finish();
        SqliteQuery journal(witness);
        if (journal.exec(QStringLiteral("SELECT source, filed, filedUnchecked, merged FROM "
                                        "PendingImports"))) {
            while (journal.next()) {
                shot.sources.append(journal.value(0).toString());
                shot.filed += journal.value(1).toInt();
                shot.filedUnchecked += journal.value(2).toInt();
                shot.merged += journal.value(3).toInt();
            }
        }
        shot.taken = true;
        return shot;
    }

    std::unique_ptr<ImportJobCollection> collect(const ImportJob::Pointer &job)
    {
        std::unique_ptr<ImportJobCollection> collection(
                new ImportJobCollection({job}, library, &policy, store.store.data()));
        collection->setDuplicateFinder(&finder);
        return collection;
    }

    // An import run to its end, without a duplicate check.
    void importWhole(ImportExportManager *manager, const QString &path)
    {
        const ImportJob::Pointer job = manager->importFromFile(path, true);
        QVERIFY(job);
        ImportJobCollection collection({job}, library, &policy, store.store.data());
        bool finished = false;
        QObject::connect(&collection, &ImportJobCollection::allJobsFinished,
                         [&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    }

    // The next start: the store opened again on the file, and each import
    // its journal holds run again through the normal path.
    void reopenAndImportAgain(ImportExportManager *manager)
    {
        engine.setDataStore(nullptr);
        witness.reset();
        library = nullptr;
        store.openAs<CutLibraryStore>();
        library = qobject_cast<LibraryGroup *>(store->groupFromId(0));
        engine.setDataStore(store.store.data());
        SearchEngineFixture::indexAllOf(engine);
        PendingImportJournal journal(store.store.data());
        const QList<PendingImportJournal::Entry> entries = journal.entries();
        for (const PendingImportJournal::Entry &entry : entries) {
            journal.remove(entry.id);
            const ImportJob::Pointer job = manager->importFromUrl(QUrl(entry.source), true);
            QVERIFY(job);
            SearchEngineDuplicateFinder again(&engine, store.store.data());
            ImportJobCollection collection({job}, library, &policy, store.store.data());
            collection.setDuplicateFinder(&again);
            bool finished = false;
            QObject::connect(&collection, &ImportJobCollection::allJobsFinished,
                             [&finished] { finished = true; });
            QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
        }
    }

    QStringList libraryTitles() const
    {
        QStringList titles;
        for (const Document::Pointer &document : store->groupFromId(0)->documents())
            titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
        return titles;
    }

    static Document::Pointer document(const QString &title)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        return document;
    }

    TestLibraryStore store;
    LibraryGroup *library;
    SqliteSearchEngine engine;
    SearchEngineDuplicateFinder finder;
    DocumentCopyMovePolicy policy;
    SqliteDatabase::Pointer witness;

private:
    mutable QMutex m_witnessMutex;
};

class ImportCutShortTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        QVERIFY(m_dir.isValid());
        // Before any library opens: its connections go through it.
        QVERIFY(SqliteWriteFaults::install());
    }

    void cleanup() { SqliteWriteFaults::clear(); }

    // A write that fails at any commit of an import, as a full disk or a
    // failing device makes it, is never reported as filed: at the next
    // start the library holds what the import did not say it lost, the
    // list showed no more than that, and the import's record holds the
    // rest, which its next run brings in. Each of the import's commits
    // fails in turn, counted by a first run where none fails.
    void aFailedCommitOfAnImportIsNeverFiled_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("persistent");
        QTest::newRow("disk full from that commit on")
                << int(SqliteWriteFaults::Error::DiskFull) << true;
        QTest::newRow("one write of the device failing")
                << int(SqliteWriteFaults::Error::IoError) << false;
    }

    void aFailedCommitOfAnImportIsNeverFiled()
    {
        QFETCH(int, error);
        QFETCH(bool, persistent);
        const int records = 150;
        const QString path
                = writeFile(QStringLiteral("failing-%1.ris").arg(error),
                            CutImportFixture::risRecords(records, QStringLiteral("Rock pool %1")));
        const QString source = QUrl::fromLocalFile(path).toString();
        ImportExportManager manager;

        struct Outcome
        {
            int notSaved = 0;
            QStringList messages;
            bool finished = false;
        };
        const auto runImport = [&](CutImportFixture &fixture, int nth) {
            Outcome outcome;
            SearchEngineFixture::indexAllOf(fixture.engine);
            SqliteWriteFaults::failTransaction(fixture.store.path(), nth,
                                               SqliteWriteFaults::Error(error), persistent);
            const ImportJob::Pointer job = manager.importFromFile(path, true);
            if (!job)
                return outcome;
            std::unique_ptr<ImportJobCollection> collection = fixture.collect(job);
            connect(collection.get(), &ImportJobCollection::documentsNotSaved, this,
                    [&outcome](int count) { outcome.notSaved += count; });
            connect(collection.get(), &ImportJobCollection::importsFailed, this,
                    [&outcome](const QStringList &messages) { outcome.messages += messages; });
            connect(collection.get(), &ImportJobCollection::allJobsFinished, this,
                    [&outcome] { outcome.finished = true; });
            QElapsedTimer waited;
            waited.start();
            while (!outcome.finished && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return outcome;
        };

        int commits = 0;
        {
            CutImportFixture fixture;
            const Outcome outcome = runImport(fixture, 0);
            QVERIFY(outcome.finished);
            commits = SqliteWriteFaults::transactionsWritten();
            QCOMPARE(outcome.notSaved, 0);
            QCOMPARE(fixture.library->documents().size(), records);
        }
        QVERIFY2(commits >= 4, qPrintable(QString::number(commits)));

        for (int nth = 1; nth <= commits; ++nth) {
            const QString at = QStringLiteral("commit %1 of %2").arg(nth).arg(commits);
            CutImportFixture fixture;
            const Outcome outcome = runImport(fixture, nth);
            const int failed = SqliteWriteFaults::transactionsFailed();
            SqliteWriteFaults::clear();
            QVERIFY2(outcome.finished, qPrintable(at));
            // The import's commits may come in another order on another run.
            if (failed == 0)
                continue;
            const int shown = fixture.library->documents().size();

            // The next start.
            fixture.store.openAs<CutLibraryStore>();
            fixture.library = qobject_cast<LibraryGroup *>(fixture.store->groupFromId(0));
            const int stored = fixture.libraryTitles().size();
            QVERIFY2(stored == records - outcome.notSaved,
                     qPrintable(QStringLiteral("%1: %2 stored, %3 said not saved")
                                        .arg(at)
                                        .arg(stored)
                                        .arg(outcome.notSaved)));
            QVERIFY2(shown == stored,
                     qPrintable(QStringLiteral("%1: %2 shown, %3 stored")
                                        .arg(at)
                                        .arg(shown)
                                        .arg(stored)));
            const QList<PendingImportJournal::Entry> entries
                    = PendingImportJournal(fixture.store.store.data()).entries();
            if (outcome.notSaved > 0) {
                const QString said = outcome.messages.join(QLatin1Char(' '));
                QVERIFY2(said.contains(QStringLiteral("could not be saved")),
                         qPrintable(at + said));
                if (entries.isEmpty()) {
                    // Its record was lost with the first commit: nothing to
                    // offer, and nothing promised.
                    QVERIFY2(!said.contains(QStringLiteral("next start")), qPrintable(at + said));
                } else {
                    QCOMPARE(entries.size(), 1);
                    QCOMPARE(entries.first().source, source);
                    QVERIFY2(entries.first().filed == stored,
                             qPrintable(QStringLiteral("%1: the record counts %2 filed, %3 stored")
                                                .arg(at)
                                                .arg(entries.first().filed)
                                                .arg(stored)));
                    QVERIFY2(said.contains(path) && said.contains(QStringLiteral("next start")),
                             qPrintable(at + said));
                }
            }
            if (entries.isEmpty())
                continue;
            // The offer taken: every record once.
            fixture.reopenAndImportAgain(&manager);
            const QStringList titles = fixture.libraryTitles();
            QVERIFY2(titles.size() == records,
                     qPrintable(QStringLiteral("%1: %2 after the import ran again")
                                        .arg(at)
                                        .arg(titles.size())));
            QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), records);
        }
    }

    // A kill at any moment after "Finished importing" leaves every reported
    // document in the library file or the import in its journal, and the
    // next start ends with each record once. 600 records show it; a library
    // already holding 300 others makes the duplicate search last.
    void aKillAfterTheImportReportedLosesNothing_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("held");
        QTest::newRow("at finished importing") << "finished" << 0;
        QTest::newRow("during the filing slices") << "filing" << 0;
        QTest::newRow("during the duplicate search") << "searching" << 300;
    }

    void aKillAfterTheImportReportedLosesNothing()
    {
        QFETCH(QString, moment);
        QFETCH(int, held);
        const int records = 600;
        CutImportFixture fixture;
        if (held > 0) {
            QList<Document::Pointer> others;
            for (int i = 0; i < held; ++i) {
                Document::Pointer document = CutImportFixture::document(
                        QStringLiteral("Moss census of %1 %2").arg(CutImportFixture::word(i, 6), CutImportFixture::word(i, 7)));
                others.append(document);
            }
            fixture.library->addDocuments(others);
        }
        SearchEngineFixture::indexAllOf(fixture.engine);
        const QString path = writeFile(QStringLiteral("cut-%1.ris").arg(moment),
                                       CutImportFixture::risRecords(
                                               records, QStringLiteral("Tidal survey %1")));

        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromFile(path, true);
        QVERIFY(job);
        std::unique_ptr<ImportJobCollection> collection = fixture.collect(job);
        CutImportFixture::Snapshot shot;
        // Right after the job's "Finished importing", on its own thread.
        QMetaObject::Connection atFinished;
        if (moment == QLatin1String("finished"))
            atFinished = connect(
                    job.data(), &WorkerJob::finished, this,
                    [&] {
                        if (!shot.taken)
                            shot = fixture.snapshot();
                    },
                    Qt::DirectConnection);
        connect(fixture.library, &Filter::documentsAdded, this, [&] {
            const int filed = fixture.library->documents().size() - held;
            if (moment == QLatin1String("filing") && !shot.taken && filed > 0 && filed < records)
                shot = fixture.snapshot();
        });
        QElapsedTimer waited;
        waited.start();
        while (!shot.taken && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (moment == QLatin1String("searching") && collection->jobs().isEmpty()
                && fixture.library->documents().size() == held)
                shot = fixture.snapshot();
        }
        disconnect(atFinished);
        QVERIFY2(shot.taken, qPrintable(moment));
        QVERIFY(shot.documents >= held);
        // Every reported document is in the file, or the journal says the
        // import is to be finished.
        QVERIFY2(shot.documents == held + records || shot.sources.contains(QUrl::fromLocalFile(path).toString()),
                 qPrintable(QStringLiteral("%1 documents, journal %2")
                                    .arg(shot.documents)
                                    .arg(shot.sources.join(QLatin1Char(',')))));

        // The kill: nothing more is filed from memory.
        collection.reset();
        fixture.reopenAndImportAgain(&manager);
        const QStringList titles = fixture.libraryTitles();
        QCOMPARE(titles.size(), held + records);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), held + records);
        QVERIFY(PendingImportJournal(fixture.store.store.data()).entries().isEmpty());
    }

    // A quit during the duplicate search of a file the library holds
    // already leaves no second copy: what was not checked stays with the
    // journal, whose next run folds it in.
    void aQuitDuringTheSearchOfAReimportMakesNoDuplicates()
    {
        const int records = 300;
        CutImportFixture fixture;
        const QString path = writeFile(QStringLiteral("again.ris"),
                                       CutImportFixture::risRecords(
                                               records, QStringLiteral("Estuary reading %1")));
        ImportExportManager manager;
        fixture.importWhole(&manager, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fixture.library->documents().size(), records);
        SearchEngineFixture::indexAllOf(fixture.engine);

        const ImportJob::Pointer again = manager.importFromFile(path, true);
        QVERIFY(again);
        std::unique_ptr<ImportJobCollection> collection = fixture.collect(again);
        QList<WorkerJob::Pointer> searches;
        connect(collection.get(), &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        QTRY_VERIFY_WITH_TIMEOUT(collection->jobs().isEmpty() && !searches.isEmpty(), 60000);
        // Part of the file checked, most of it not.
        QTRY_VERIFY(searches.first()->completedSteps() > 5);
        QVERIFY(searches.first()->completedSteps() < records / 2);

        // What the window's teardown does at Ctrl+Q, SIGTERM or a sign-out.
        collection->fileWaitingDocuments();
        const int checked = searches.first()->completedSteps();
        collection.reset();
        QCOMPARE(fixture.library->documents().size(), records);
        const QList<PendingImportJournal::Entry> entries
                = PendingImportJournal(fixture.store.store.data()).entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().source, QUrl::fromLocalFile(path).toString());
        QVERIFY(entries.first().unchecked > 0);
        QCOMPARE(entries.first().filedUnchecked, 0);
        // What the check reached was folded into the documents held, and
        // is counted so, not as added; the rest waits, as a quit left it.
        QCOMPARE(entries.first().filed, checked);
        QCOMPARE(entries.first().merged, checked);
        QCOMPARE(entries.first().unchecked, records - checked);
        QVERIFY(entries.first().quit);

        fixture.reopenAndImportAgain(&manager);
        const QStringList titles = fixture.libraryTitles();
        QCOMPARE(titles.size(), records);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), records);
    }

    // A quit during the duplicate search of records the library lacks files
    // them, as ever, and the journal keeps how many went in unchecked, so
    // that the next start can tell the user and offer the duplicate finder.
    // Half the file is in the library already: those wait for a next run.
    void aQuitFilingUncheckedDocumentsLeavesThemToldOf()
    {
        const int held = 150;
        const int fresh = 250;
        CutImportFixture fixture;
        const QByteArray known = CutImportFixture::risRecords(held, QStringLiteral("Kelp plot %1"));
        const QString already = writeFile(QStringLiteral("known.ris"), known);
        // The records the library lacks first, so that the cut leaves some
        // of each kind unchecked.
        QByteArray content = CutImportFixture::risRecords(fresh, QStringLiteral("Reed bed %1"));
        const QString path = writeFile(QStringLiteral("mixed.ris"), content + known);
        ImportExportManager manager;
        fixture.importWhole(&manager, already);
        if (QTest::currentTestFailed())
            return;
        SearchEngineFixture::indexAllOf(fixture.engine);

        const ImportJob::Pointer job = manager.importFromFile(path, true);
        QVERIFY(job);
        std::unique_ptr<ImportJobCollection> collection = fixture.collect(job);
        QList<WorkerJob::Pointer> searches;
        connect(collection.get(), &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        QTRY_VERIFY_WITH_TIMEOUT(collection->jobs().isEmpty() && !searches.isEmpty(), 60000);
        QTRY_VERIFY(searches.first()->completedSteps() > 5);
        const int checked = searches.first()->completedSteps();
        QVERIFY(checked < fresh / 2);

        collection->fileWaitingDocuments();
        collection.reset();
        const QList<PendingImportJournal::Entry> entries
                = PendingImportJournal(fixture.store.store.data()).entries();
        QCOMPARE(entries.size(), 1);
        const PendingImportJournal::Entry &entry = entries.first();
        QCOMPARE(entry.total, held + fresh);
        QCOMPARE(entry.unchecked, held);
        // The check reached a few more between the look and the quit.
        QVERIFY2(entry.filedUnchecked > 0 && entry.filedUnchecked <= fresh - checked,
                 qPrintable(QString::number(entry.filedUnchecked)));
        QCOMPARE(entry.filed, fresh);
        const QStringList titles = fixture.libraryTitles();
        QCOMPARE(titles.size(), held + fresh);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), held + fresh);
    }

    // A file that holds some records twice, the first of which the library
    // has already: a quit once the first copies are folded in, while the
    // second ones wait for their check, files no second copy of them. The
    // folded-into documents are earlier entries, not this import's own.
    // The teardown lets the search go without running the event loop, in
    // which the collection, half taken apart, could be called or deleted.
    void aQuitAfterTheFirstCopiesFoldedInHoldsTheSecondOnes()
    {
        const int distinct = 280;
        const int twice = 20;
        CutImportFixture fixture;
        const QByteArray records
                = CutImportFixture::risRecords(distinct, QStringLiteral("Dune transect %1"));
        // The first records again, at the end of the file.
        QByteArray repeated;
        int at = 0;
        for (int i = 0; i < twice; ++i) {
            const int end = records.indexOf("ER  - \n\n", at) + 8;
            repeated += records.mid(at, end - at);
            at = end;
        }
        const QString already = writeFile(QStringLiteral("first-twenty.ris"), repeated);
        const QString path = writeFile(QStringLiteral("twice.ris"), records + repeated);
        ImportExportManager manager;
        fixture.importWhole(&manager, already);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fixture.library->documents().size(), twice);
        SearchEngineFixture::indexAllOf(fixture.engine);

        const ImportJob::Pointer again = manager.importFromFile(path, true);
        QVERIFY(again);
        // As the window has it: the collection's own finder goes with it.
        auto *collection = new ImportJobCollection({again}, fixture.library, &fixture.policy,
                                                   fixture.store.store.data());
        auto *finder = new SearchEngineDuplicateFinder(&fixture.engine, fixture.store.store.data());
        finder->setParent(collection);
        collection->setDuplicateFinder(finder);
        QList<WorkerJob::Pointer> searches;
        connect(collection, &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        QTRY_VERIFY_WITH_TIMEOUT(collection->jobs().isEmpty() && !searches.isEmpty(), 60000);
        QTRY_VERIFY(searches.first()->completedSteps() > twice);
        QVERIFY(searches.first()->completedSteps() < distinct);

        collection->fileWaitingDocuments();
        bool ranEvents = false;
        QTimer::singleShot(0, this, [&ranEvents] { ranEvents = true; });
        delete collection;
        QVERIFY(!ranEvents);
        // The search let go of ends on its own, with nobody to tell.
        QTRY_VERIFY(!static_cast<DuplicateFinderJob *>(searches.first().data())->isRunning());
        const QStringList held = fixture.libraryTitles();
        QCOMPARE(QSet<QString>(held.begin(), held.end()).size(), held.size());
        QVERIFY(!PendingImportJournal(fixture.store.store.data()).entries().isEmpty());

        fixture.reopenAndImportAgain(&manager);
        const QStringList titles = fixture.libraryTitles();
        QCOMPARE(titles.size(), distinct);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), distinct);
    }

    // A quit during the check of records the library lacks entirely: at a
    // window's close the cancelled check hands over and its documents are
    // filed in slices, at the teardown in one. A witness reads the file in
    // the middle of each slice, as a kill there leaves it: the documents in
    // the file are those the journal counts as filed, never fewer or more,
    // and none is counted unchecked before it is filed. The entry stays,
    // saying they went in unchecked, and that a quit left them.
    void aQuitFilesUncheckedDocumentsWithTheirCounts_data()
    {
        QTest::addColumn<bool>("windowClosing");
        QTest::newRow("cancelled as the window closes") << true;
        QTest::newRow("filed at the teardown") << false;
    }

    void aQuitFilesUncheckedDocumentsWithTheirCounts()
    {
        QFETCH(bool, windowClosing);
        const int records = 300;
        CutImportFixture fixture;
        SearchEngineFixture::indexAllOf(fixture.engine);
        const QString path = writeFile(
                QStringLiteral("new-%1.ris").arg(windowClosing),
                CutImportFixture::risRecords(records, QStringLiteral("Sand ripple %1")));
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromFile(path, true);
        QVERIFY(job);
        // Seen from inside each slice, between its documents and its counts.
        QList<CutImportFixture::Snapshot> shots;
        class WitnessedCollection : public ImportJobCollection
        {
        public:
            using ImportJobCollection::ImportJobCollection;
            std::function<void()> witness;
            void addToFilter(const QList<Document::Pointer> &documents, WorkerJob::Pointer job,
                             Filter *filter) override
            {
                ImportJobCollection::addToFilter(documents, job, filter);
                if (witness)
                    witness();
            }
        };
        std::unique_ptr<WitnessedCollection> collection(new WitnessedCollection(
                {job}, fixture.library, &fixture.policy, fixture.store.store.data()));
        collection->setDuplicateFinder(&fixture.finder);
        collection->witness = [&] { shots.append(fixture.snapshot()); };
        QList<WorkerJob::Pointer> searches;
        connect(collection.get(), &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        QTRY_VERIFY_WITH_TIMEOUT(collection->jobs().isEmpty() && !searches.isEmpty(), 60000);
        QTRY_VERIFY(searches.first()->completedSteps() > 5);
        QVERIFY(searches.first()->completedSteps() < records / 2);

        if (windowClosing) {
            collection->setClosing();
            searches.first()->cancel();
            QTRY_VERIFY_WITH_TIMEOUT(collection->allTasksFinished(), 60000);
        }
        collection->fileWaitingDocuments();
        collection.reset();

        QVERIFY(!shots.isEmpty());
        for (const CutImportFixture::Snapshot &shot : qAsConst(shots)) {
            QVERIFY(shot.taken);
            QCOMPARE(shot.sources.size(), 1);
            QCOMPARE(shot.documents, shot.filed);
            QVERIFY2(shot.filedUnchecked <= shot.filed,
                     qPrintable(QStringLiteral("%1 counted unchecked, %2 filed")
                                        .arg(shot.filedUnchecked)
                                        .arg(shot.filed)));
            QCOMPARE(shot.merged, 0);
        }
        const QList<PendingImportJournal::Entry> entries
                = PendingImportJournal(fixture.store.store.data()).entries();
        QCOMPARE(entries.size(), 1);
        const PendingImportJournal::Entry &entry = entries.first();
        QCOMPARE(entry.total, records);
        QCOMPARE(entry.filed, records);
        QCOMPARE(entry.unchecked, 0);
        QCOMPARE(entry.merged, 0);
        const int checked = searches.first()->completedSteps();
        QVERIFY2(entry.filedUnchecked > 0 && entry.filedUnchecked == records - checked,
                 qPrintable(QStringLiteral("%1 unchecked, %2 checked")
                                    .arg(entry.filedUnchecked)
                                    .arg(checked)));
        QVERIFY(entry.quit);
        QCOMPARE(fixture.libraryTitles().size(), records);
    }

    // Two files of the same records in one Add Files, and a quit while the
    // first one's check runs and the second waits for its turn: each title
    // is filed once. What the second holds of the first's titles stays with
    // the journal, for its next run to fold in.
    void aQuitDuringOverlappingImportsFilesEachTitleOnce_data()
    {
        QTest::addColumn<bool>("windowClosing");
        QTest::newRow("cancelled as the window closes") << true;
        QTest::newRow("filed at the teardown") << false;
    }

    void aQuitDuringOverlappingImportsFilesEachTitleOnce()
    {
        QFETCH(bool, windowClosing);
        const int records = 600;
        const int held = 300;
        CutImportFixture fixture;
        QList<Document::Pointer> others;
        for (int i = 0; i < held; ++i)
            others.append(CutImportFixture::document(
                    QStringLiteral("Lichen count of %1 %2")
                            .arg(CutImportFixture::word(i, 6), CutImportFixture::word(i, 7))));
        fixture.library->addDocuments(others);
        SearchEngineFixture::indexAllOf(fixture.engine);
        const QByteArray content
                = CutImportFixture::risRecords(records, QStringLiteral("Mudflat count %1"));
        const QString first
                = writeFile(QStringLiteral("overlap-first-%1.ris").arg(windowClosing), content);
        const QString second
                = writeFile(QStringLiteral("overlap-second-%1.ris").arg(windowClosing), content);
        ImportExportManager manager;
        const ImportJob::Pointer one = manager.importFromFile(first, true);
        const ImportJob::Pointer two = manager.importFromFile(second, true);
        QVERIFY(one && two);
        std::unique_ptr<ImportJobCollection> collection(new ImportJobCollection(
                {one, two}, fixture.library, &fixture.policy, fixture.store.store.data()));
        collection->setDuplicateFinder(&fixture.finder);
        QList<WorkerJob::Pointer> searches;
        connect(collection.get(), &ImportJobCollection::duplicateSearchStarted, this,
                [&](const WorkerJob::Pointer &search) { searches.append(search); });
        QTRY_VERIFY_WITH_TIMEOUT(collection->jobs().isEmpty() && !searches.isEmpty(), 60000);
        QTRY_VERIFY(searches.first()->completedSteps() > 5);
        QVERIFY(searches.first()->completedSteps() < records / 2);
        // The second file's check waits for the first one's.
        QCOMPARE(searches.size(), 1);

        if (windowClosing) {
            // The cancelled check hands over and the first file's documents
            // start going in, a slice a turn; the teardown comes amid them.
            bool filing = false;
            connect(fixture.library, &Filter::documentsAdded, this, [&filing] { filing = true; });
            collection->setClosing();
            searches.first()->cancel();
            QElapsedTimer waited;
            waited.start();
            while (!filing && waited.elapsed() < 60000)
                QCoreApplication::processEvents();
            QVERIFY(filing);
            QVERIFY(fixture.library->documents().size() < held + records);
        }
        collection->fileWaitingDocuments();
        collection.reset();
        QCOMPARE(searches.size(), 1);
        QStringList titles = fixture.libraryTitles();
        QCOMPARE(titles.size(), held + records);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), held + records);
        int left = 0;
        for (const PendingImportJournal::Entry &entry :
             PendingImportJournal(fixture.store.store.data()).entries())
            left += entry.unchecked;
        QCOMPARE(left, records);

        fixture.reopenAndImportAgain(&manager);
        titles = fixture.libraryTitles();
        QCOMPARE(titles.size(), held + records);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), held + records);
    }

    // A library whose journal table an earlier version made, without the
    // count of documents filed unchecked, reads its entries and takes the
    // count from then on.
    void anEarlierJournalTableTakesTheUncheckedCount()
    {
        CutImportFixture fixture;
        SqliteQuery create(TestLibraryStoreInternals::database(fixture.store.store.data()));
        QVERIFY(create.exec(QStringLiteral(
                "CREATE TABLE PendingImports (id INTEGER PRIMARY KEY, source VARCHAR NOT NULL, "
                "format VARCHAR NOT NULL, targetType INTEGER NOT NULL, targetId INTEGER NOT NULL, "
                "total INTEGER NOT NULL, filed INTEGER NOT NULL DEFAULT 0, unchecked INTEGER NOT "
                "NULL DEFAULT 0, started VARCHAR NOT NULL)")));
        create.finish();
        SqliteQuery old(TestLibraryStoreInternals::database(fixture.store.store.data()));
        QVERIFY(old.exec(QStringLiteral(
                "INSERT INTO PendingImports (source, format, targetType, targetId, total, filed, "
                "unchecked, started) VALUES ('file:///old.ris', 'ris', 0, 0, 10, 4, 0, "
                "'2026-12-20T10:00:00.000')")));
        old.finish();

        PendingImportJournal journal(fixture.store.store.data());
        QList<PendingImportJournal::Entry> entries = journal.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().filed, 4);
        QCOMPARE(entries.first().filedUnchecked, 0);

        PendingImportJournal::Entry entry;
        entry.source = QStringLiteral("file:///new.ris");
        entry.format = QStringLiteral("ris");
        entry.total = 8;
        const qint64 id = journal.add(entry);
        QVERIFY(id != 0);
        journal.setProgress(id, 8, 0, 5);
        entries = PendingImportJournal(fixture.store.store.data()).entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.last().filed, 8);
        QCOMPARE(entries.last().filedUnchecked, 5);
    }

    // Once every document is filed the journal holds nothing: an import
    // that ended well is never offered again.
    void aFinishedImportLeavesNoEntry()
    {
        CutImportFixture fixture;
        SearchEngineFixture::indexAllOf(fixture.engine);
        const QString path = writeFile(QStringLiteral("whole.ris"),
                                       CutImportFixture::risRecords(
                                               250, QStringLiteral("Salt marsh note %1")));
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromFile(path, true);
        std::unique_ptr<ImportJobCollection> collection = fixture.collect(job);
        bool finished = false;
        connect(collection.get(), &ImportJobCollection::allJobsFinished, this,
                [&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        QCOMPARE(fixture.library->documents().size(), 250);
        QVERIFY(fixture.snapshot().sources.isEmpty());
    }
};

CORVANTA_TEST_CLASS(ImportCutShortTest)

#include "tst_ImportCutShort.moc"
