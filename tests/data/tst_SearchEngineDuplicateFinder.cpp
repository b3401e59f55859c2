/*
 * Tests how duplicates of a document are found in a library, from the words of its title up to a
 * finished job. The first tests call static functions directly: a title is split into tokens, its
 * telling words become a query, and two documents get a similarity of 0.0 or 1.0. The later ones
 * fill a SearchEngineFixture, index it, let a finder create a job and read the results once the
 * job has signalled its end. They also cover the ways a job can end early: a cancelled engine, a
 * finder told to stop, a finder destroyed.
 */
#include "common/TestRegistry.h"

#include "data/DuplicateFinderJob.h"
#include "data/SearchEngineFixture.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "data/search/SearchTokenizer.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

using Authors = QList<QStringList>;

// A year of 0 or an empty author list leaves the field untouched, so a test row can ask for a
// document whose year or authors were not set at all.
Document::Pointer duplicateTestDocument(const QString &title, int year = 0,
                                        const Authors &authors = {})
{
    const Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    if (year != 0)
        document->setFieldValue(DocumentEnums::YearField, year);
    if (!authors.isEmpty())
        document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
    return document;
}

// Sorted, so that a comparison does not hang on the order in which a search returned the
// documents.
QStringList duplicateTestTitles(const QList<Document::Pointer> &documents)
{
    QStringList titles;
    for (const Document::Pointer &document : documents)
        titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
    titles.sort();
    return titles;
}

} // namespace

// Qt Test calls the private slots in turn. A slot whose name ends in _data supplies rows for the
// test it is named after, which then runs once per row and reads the columns with QFETCH.
class SearchEngineDuplicateFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Registered under its spelled name, so that Qt can copy such a list when a signal
        // carrying it is queued or recorded.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void tokenizerSplitsAtEveryNonWordCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        // A run of separators, such as the space and bracket before 2nd, gives no empty token, and
        // digits count as word characters.
        QTest::newRow("punctuation") << QStringLiteral("Self-organising maps (2nd ed.)")
                                     << QStringList {"Self", "organising", "maps", "2nd", "ed"};
        // The underscore separates although a regular expression's \w would take it as part of a
        // word; the umlaut does not separate.
        QTest::newRow("underscore")
                << QStringLiteral("über_alles") << QStringList {QStringLiteral("über"), "alles"};
        QTest::newRow("only separators") << QStringLiteral(" -_. ") << QStringList();
    }

    void tokenizerSplitsAtEveryNonWordCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(SearchTokenizer::tokenize(text), tokens);
        // The references point into the text itself.
        QVector<QStringRef> refs {QStringRef()};
        // The list goes in holding one null reference. The size check below thus also shows that
        // old entries are dropped: for the text of separators the result must be 0 references, not
        // 1.
        SearchTokenizer::tokenize(text, &refs);
        QCOMPARE(refs.size(), tokens.size());
        // QStringRef::string() gives the address of the string referred to. Being the caller's own
        // text and not a copy, that string has to outlive the references.
        for (const QStringRef &ref : qAsConst(refs))
            QCOMPARE(ref.string(), &text);
    }

    void candidateQueryHoldsTheSignificantTitleWords_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("terms"); // empty: no query at all
        QTest::newRow("default title") << QStringLiteral("No Title") << QStringList();
        // Other capitals and further words do not turn the default title into something worth
        // searching for.
        QTest::newRow("longer than the default")
                << QStringLiteral("No title at all") << QStringList();
        QTest::newRow("one word") << QStringLiteral("Mind") << QStringList();
        // "these" is as long as "study", five letters, so length alone cannot be what drops it: it
        // has to go as a stop word.
        QTest::newRow("stop words and short words")
                << QStringLiteral("The study of these things") << QStringList {"study", "things"};
        // The terms come out in lower case and in alphabetical order, so the expected list must be
        // written that way too. A word used twice stays in twice.
        QTest::newRow("sorted, repeats kept") << QStringLiteral("Zebra crossing: zebra")
                                              << QStringList {"crossing", "zebra", "zebra"};
    }

    void candidateQueryHoldsTheSignificantTitleWords()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, terms);
        const QList<SearchParameters> query = SearchEngineDuplicateFinder::duplicateCandidatesQuery(
                duplicateTestDocument(title));
        // An empty term list in the row stands for "no query", which is an empty list and not one
        // entry without terms.
        if (terms.isEmpty()) {
            QVERIFY(query.isEmpty());
            return;
        }
        // A failed QCOMPARE leaves the function, so first() below is not reached on an empty list.
        QCOMPARE(query.size(), 1);
        QCOMPARE(query.first(), SearchParameters(DocumentEnums::NullField, terms, {}));
    }

    void similarityNeedsTitleYearAndAuthorsToAgree_data()
    {
        QTest::addColumn<QString>("titleA");
        QTest::addColumn<QString>("titleB");
        QTest::addColumn<int>("yearA");
        QTest::addColumn<int>("yearB");
        QTest::addColumn<Authors>("authorsA");
        QTest::addColumn<Authors>("authorsB");
        QTest::addColumn<double>("similarity");

        const Authors none;
        // Each inner list holds the parts of one name. The other lists share just the last part
        // with this one, in other capitals or with another first name, so the rows show that the
        // family name decides.
        const Authors smithLee {{"John", "Smith"}, {"Ann", "Lee"}};
        const Authors leeSmith {{"Ann", "Lee"}, {"John", "Smith"}};
        const Authors smithKay {{"J.", "SMITH"}, {"Kay"}};
        const Authors smith {{"Smith"}};

        QTest::newRow("separators and case ignored")
                << "Deep Learning"
                << "deep-learning." << 0 << 0 << none << none << 1.0;
        // This row and the next two close in on the limit for differing titles: 2 edits in 10
        // characters (20 %) still pass, while 1 in 4 (25 %) and 3 in 10 (30 %) do not. One edit
        // can thus weigh more than two, depending on the length.
        QTest::newRow("4 characters, 1 edit") << "abcd"
                                              << "abce" << 0 << 0 << none << none << 0.0;
        QTest::newRow("10 characters, 2 edits") << "abcdefghij"
                                                << "abcdefghxy" << 0 << 0 << none << none << 1.0;
        QTest::newRow("10 characters, 3 edits") << "abcdefghij"
                                                << "abcdefgxyz" << 0 << 0 << none << none << 0.0;
        // With no characters there is no share of edits to work out; equal emptiness has to count
        // as agreement.
        QTest::newRow("two empty titles") << ""
                                          << "" << 0 << 0 << none << none << 1.0;
        // A year missing on one side is no contradiction; the next row shows that two set years
        // must be equal.
        QTest::newRow("year unset") << "Same"
                                    << "Same" << 2001 << 0 << none << none << 1.0;
        QTest::newRow("years differ") << "Same"
                                      << "Same" << 2001 << 2002 << none << none << 0.0;
        QTest::newRow("authors contained") << "Same"
                                           << "Same" << 0 << 0 << smithLee << smith << 1.0;
        // Neither list contains the other, as Lee and Kay differ. The pair passes because both
        // begin with a Smith.
        QTest::newRow("same first author") << "Same"
                                           << "Same" << 0 << 0 << smithLee << smithKay << 1.0;
        // Smith occurs in both lists, but one begins with Lee and the other with Smith: a shared
        // name further down is not enough.
        QTest::newRow("different first author") << "Same"
                                                << "Same" << 0 << 0 << leeSmith << smithKay << 0.0;
        QTest::newRow("one without authors") << "Same"
                                             << "Same" << 0 << 0 << none << smithKay << 1.0;
        // The first author has no parts at all, so there is no last part to read. The pair must
        // still match.
        QTest::newRow("author without name parts")
                << "Same"
                << "Same" << 0 << 0 << Authors {{}, {"Lee"}} << Authors {{"Lee"}} << 1.0;
    }

    void similarityNeedsTitleYearAndAuthorsToAgree()
    {
        QFETCH(QString, titleA);
        QFETCH(QString, titleB);
        QFETCH(int, yearA);
        QFETCH(int, yearB);
        QFETCH(Authors, authorsA);
        QFETCH(Authors, authorsB);
        QFETCH(double, similarity);
        const Document::Pointer a = duplicateTestDocument(titleA, yearA, authorsA);
        const Document::Pointer b = duplicateTestDocument(titleB, yearB, authorsB);
        QCOMPARE(SearchEngineDuplicateFinder::similarity(a, b), similarity);
        // Checked both ways round, since containment of authors could easily be tested in one
        // direction only.
        QCOMPARE(SearchEngineDuplicateFinder::similarity(b, a), similarity);
    }

    void jobKeepsTheSimilarHitsOfEachDocument()
    {
        // Four stored documents: one equal to the first incoming document, one with other
        // punctuation and neither year nor authors, one with the wrong year, and one unrelated.
        SearchEngineFixture fixture;
        const Authors smith {{"John", "Smith"}};
        fixture.addDocument({{DocumentEnums::TitleField, "Heliotrope gardens revisited"},
                             {DocumentEnums::YearField, 2001},
                             {DocumentEnums::AuthorsField, QVariant::fromValue(smith)}});
        fixture.addDocument({{DocumentEnums::TitleField, "Heliotrope-gardens, revisited."}});
        // Found by the query, refused by the year.
        fixture.addDocument({{DocumentEnums::TitleField, "Heliotrope gardens revisited"},
                             {DocumentEnums::YearField, 1999}});
        fixture.addTitled(QStringLiteral("Unrelated marigold paths"));
        fixture.indexAll();

        SearchEngineDuplicateFinder finder(&fixture.engine, &fixture.store);
        // The three cover a document with duplicates, one whose words occur nowhere in the
        // library, and one whose default title gives no query.
        const QList<Document::Pointer> incoming {
                duplicateTestDocument(QStringLiteral("Heliotrope Gardens Revisited"), 2001, smith),
                duplicateTestDocument(QStringLiteral("Crimson tulip meadows")),
                duplicateTestDocument(QStringLiteral("No Title")),
        };
        const DuplicateFinderJob::Pointer job = finder.findDuplicates(incoming);
        QCOMPARE(job->progressMessage(),
                 QStringLiteral("Searching for duplicates in your library"));
        // The spies have to exist before start(), as a job may finish inside that call.
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        QSignalSpy progress(job.data(), &WorkerJob::progressChanged);
        job->start();
        // The count is looked at first because wait() waits for a further signal: had the job
        // finished already, it would run into its timeout.
        QVERIFY(finished.count() == 1 || finished.wait(TestTime::scaled(10000)));

        const QVector<DuplicateFinderJob::DuplicateResult> results = job->results();
        // One result per incoming document and in the same order, even where nothing was searched
        // for, so callers can match them by position.
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0).document, incoming.at(0));
        // The 1999 document has the same title as the first hit, so letting it through would show
        // as a third entry. A space sorts before a hyphen, which fixes the order here.
        QCOMPARE(duplicateTestTitles(results.at(0).duplicates),
                 (QStringList {"Heliotrope gardens revisited", "Heliotrope-gardens, revisited."}));
        QVERIFY(results.at(1).duplicates.isEmpty());
        QCOMPARE(results.at(2).document, incoming.at(2));
        // Progress counts documents, not searches: the one without a query moves it on as well, up
        // to 3 of 3.
        QCOMPARE(progress.size(), 3);
        QCOMPARE(progress.at(0), (QVariantList {1, 3}));
        QCOMPARE(progress.at(2), (QVariantList {3, 3}));
        QVERIFY(!job->isRunning());
        QCOMPARE(finished.count(), 1);
    }

    void jobDoesNotOfferAStoredDocumentAsItsOwnDuplicate()
    {
        SearchEngineFixture fixture;
        // A synced document is in the library already when it is checked.
        const Document::Pointer synced
                = fixture.addTitled(QStringLiteral("Heliotrope gardens revisited"));
        const Document::Pointer twin
                = fixture.addTitled(QStringLiteral("Heliotrope gardens revisited"));
        fixture.indexAll();

        SearchEngineDuplicateFinder finder(&fixture.engine, &fixture.store);
        // Both stored documents fit the title equally well, so only the uuid can tell the searched
        // document from its twin.
        const DuplicateFinderJob::Pointer job = finder.findDuplicates({synced});
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->start();
        QVERIFY(finished.count() == 1 || finished.wait(TestTime::scaled(10000)));
        QCOMPARE(job->results().size(), 1);
        QCOMPARE(job->results().first().duplicates, QList<Document::Pointer> {twin});
        // The same record under a copy of its uuid is still itself.
        const Document::Pointer copy = Document::create(SearchEngineFixture::uuidOf(twin));
        copy->setFieldValue(DocumentEnums::TitleField,
                            QStringLiteral("Heliotrope gardens revisited"));
        // A result made by hand names both documents. The copy bears the uuid of twin, so twin
        // drops out and synced remains.
        SearchResult result;
        result.addResult(SearchEngineFixture::uuidOf(synced), {}, 1);
        result.addResult(SearchEngineFixture::uuidOf(twin), {}, 1);
        QCOMPARE(job->filterCandidates(copy, result), QList<Document::Pointer> {synced});
    }

    // Documents an earlier import filed a moment ago are not in the index
    // until its next update: a job's first search brings it up to date.
    void jobFindsDocumentsFiledJustBefore()
    {
        SearchEngineFixture fixture;
        // The index is already built when the second document arrives, so finding that one takes
        // an update.
        fixture.addTitled(QStringLiteral("Unrelated marigold paths"));
        fixture.indexAll();
        const Document::Pointer filed
                = fixture.addTitled(QStringLiteral("Heliotrope gardens revisited"));
        // The engine hears of it as the store tells it; its update waits
        // for the timer.
        emit fixture.store.documentsChanged({filed});

        SearchEngineDuplicateFinder finder(&fixture.engine, &fixture.store);
        const DuplicateFinderJob::Pointer job = finder.findDuplicates(
                {duplicateTestDocument(QStringLiteral("Heliotrope Gardens Revisited"))});
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->start();
        QVERIFY(finished.count() == 1 || finished.wait(TestTime::scaled(10000)));
        QCOMPARE(job->results().size(), 1);
        QCOMPARE(job->results().first().duplicates, QList<Document::Pointer> {filed});
    }

    void jobWithoutDocumentsFinishesAtOnce()
    {
        SearchEngineFixture fixture;
        SearchEngineDuplicateFinder finder(&fixture.engine, &fixture.store);
        const DuplicateFinderJob::Pointer job = finder.findDuplicates({});
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->start();
        // No event loop has run since start(), so the signal must have come from within that call.
        QCOMPARE(finished.count(), 1);
        QVERIFY(job->results().isEmpty());
    }

    void jobOnACanceledEngineFinishesWithoutResults()
    {
        SearchEngineFixture fixture;
        fixture.engine.cancel();
        SearchEngineDuplicateFinder finder(&fixture.engine, &fixture.store);
        const DuplicateFinderJob::Pointer job
                = finder.findDuplicates({duplicateTestDocument(QStringLiteral("Any thing here"))});
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->start();
        // A job that can get no search still has to report its end, or whoever waits for the
        // signal would wait forever.
        QCOMPARE(finished.count(), 1);
        QVERIFY(job->results().isEmpty());
    }

    void waitForFinishedCancelsAndWaitsForRunningJobs()
    {
        // Held by pointers so that the test can destroy the finder first and the fixture after it,
        // as the finder refers to the fixture's engine and store.
        auto fixture = std::make_unique<SearchEngineFixture>();
        fixture->addTitled(QStringLiteral("Heliotrope gardens revisited"));
        fixture->indexAll();
        auto finder
                = std::make_unique<SearchEngineDuplicateFinder>(&fixture->engine, &fixture->store);

        const DuplicateFinderJob::Pointer finishedJob = finder->findDuplicates({});
        finishedJob->start();
        const DuplicateFinderJob::Pointer idle = finder->findDuplicates(
                {duplicateTestDocument(QStringLiteral("Heliotrope gardens revisited"))});
        QList<Document::Pointer> many;
        // Several documents, so that searches are still due when the first one is interrupted.
        for (int i = 0; i < 5; ++i)
            many.append(duplicateTestDocument(QStringLiteral("Heliotrope gardens revisited")));
        const DuplicateFinderJob::Pointer running = finder->findDuplicates(many);
        QSignalSpy finished(running.data(), &WorkerJob::finished);
        running->start();
        QVERIFY(running->isRunning());

        finder->waitForFinished();
        // The job ended with the search that was under way: nothing of it
        // runs on after the engine and the store are gone.
        QVERIFY(running->isCanceled());
        QVERIFY(!running->isRunning());
        QCOMPARE(finished.count(), 1);
        // Fewer than 5 results show that the job stopped early and did not work through its list
        // while being waited for.
        QVERIFY(running->results().size() < many.size());
        // Never started, so nothing to wait for.
        QVERIFY(idle->isCanceled());
        // Finished before: no longer listed.
        QVERIFY(!finishedJob->isCanceled());

        finder.reset();
        fixture.reset();
        // Delivers whatever is still queued for the job, which the test keeps alive. A late second
        // end would raise the count to 2.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    // It goes with its owner, in whose teardown no event may run: its jobs
    // are cancelled, not waited for, and one still searching ends later on
    // its own.
    void destructionCancelsWithoutRunningTheEventLoop()
    {
        SearchEngineFixture fixture;
        fixture.addTitled(QStringLiteral("Violet orchard notes"));
        fixture.indexAll();
        auto finder
                = std::make_unique<SearchEngineDuplicateFinder>(&fixture.engine, &fixture.store);
        const DuplicateFinderJob::Pointer job = finder->findDuplicates(
                {duplicateTestDocument(QStringLiteral("Violet orchard notes")),
                 duplicateTestDocument(QStringLiteral("Violet orchard notes, again"))});
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->start();
        QVERIFY(job->isRunning());
        bool ranEvents = false;
        // A timer of 0 ms fires as soon as events are processed. If the flag is still false after
        // reset(), the destructor ran no event loop.
        QTimer::singleShot(0, this, [&ranEvents] { ranEvents = true; });
        finder.reset();
        QVERIFY(!ranEvents);
        QVERIFY(job->isCanceled());
        // The test's own pointer keeps the job alive after the finder is gone, so its end can
        // still be awaited.
        QVERIFY(finished.count() == 1 || finished.wait(TestTime::scaled(10000)));
        QVERIFY(!job->isRunning());
        // Cancelled before its first search handed over: no result, and
        // nothing checked against the store after the cancel.
        QVERIFY(job->results().isEmpty());
        // Documents the job did not get to are listed here, so a caller can tell "not checked"
        // from "no duplicates".
        QCOMPARE(job->uncheckedDocuments().size(), 2);
    }
};

// The class uses Q_OBJECT in a source file, so the .moc included below has to follow the class
// definition.
CORVANTA_TEST_CLASS(SearchEngineDuplicateFinderTest)

#include "tst_SearchEngineDuplicateFinder.moc"
