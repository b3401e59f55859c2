/*
 * Runs whole searches against small libraries and checks the hits, scores, snippets, spelling
 * suggestions and cancellation that come back. Each test builds its own SearchEngineFixture, so
 * documents don't carry over from one test to the next; the temporary directory is the only thing
 * they share. Tests that depend on page text attach a file and call indexAll() before they search,
 * while tests of metadata alone search right after filling in the document. The last two tests
 * skip the fixture's search helper for the cancelled job and drive it themselves, because the
 * order of start, cancel and release is what they check.
 */
#include "common/TestRegistry.h"

#include "data/SearchEngineFixture.h"
#include "data/search/SqliteSearchJob.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Fields = QHash<DocumentEnums::Field, QVariant>;

// Passed with hand-built SearchParameters lists, so that fields and file pages are both searched
// and the two kinds of hit can be told apart.
const SearchEngine::SearchFlags everything
        = SearchEngine::SearchMetadata | SearchEngine::SearchFullText;

} // namespace

class SqliteSearchJobTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with its contents. The tests write into the
    // same directory, so each needs a file name of its own.
    QTemporaryDir m_dir;

private slots:
    // QtTest calls this once before the other slots and runs none of them if it fails, so later
    // tests can rely on the directory being there.
    void initTestCase()
    {
        Document::initClass();
        // Qt finds the argument types of queued signals by name, so the type must be registered
        // under this spelling before one crosses threads.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        QVERIFY(m_dir.isValid());
    }

    // Rows that name the same field twice test one field alone, since the second insert replaces
    // the first.
    void theBestFieldGivesTheScore_data()
    {
        QTest::addColumn<DocumentEnums::Field>("first");
        QTest::addColumn<DocumentEnums::Field>("second");
        QTest::addColumn<int>("score");
        QTest::newRow("title and abstract")
                << DocumentEnums::TitleField << DocumentEnums::AbstractField << 5;
        QTest::newRow("notes only") << DocumentEnums::NoteField << DocumentEnums::NoteField << 2;
        QTest::newRow("city only") << DocumentEnums::CityField << DocumentEnums::CityField << 1;
        // Shows that scores are not added up: city alone gives 1, yet together with publication
        // the score stays at 4 instead of 5.
        QTest::newRow("publication and city")
                << DocumentEnums::PublicationField << DocumentEnums::CityField << 4;
    }

    void theBestFieldGivesTheScore()
    {
        QFETCH(DocumentEnums::Field, first);
        QFETCH(DocumentEnums::Field, second);
        QFETCH(int, score);
        SearchEngineFixture fixture;
        // Gives the document a title without the searched word. Where a row names the title field
        // itself, the insert below overwrites this value.
        Fields fields {{DocumentEnums::TitleField, QStringLiteral("Unrelated")}};
        fields.insert(first, QStringLiteral("about axolotls"));
        fields.insert(second, QStringLiteral("more axolotls"));
        const Document::Pointer document = fixture.addDocument(fields);

        const SearchEngineFixture::Run run
                = fixture.search(DocumentEnums::NullField, {QStringLiteral("axolotls")});
        QCOMPARE(run.finished, 1);
        QCOMPARE(run.result.count(), 1);
        QCOMPARE(run.result.score(SearchEngineFixture::uuidOf(document)), score);
        // Matches are gathered first and looked up afterwards, so neither their order nor a
        // further matching field matters. Each match must still show the word in bold.
        QList<DocumentEnums::Field> matched;
        for (const SearchResult::FieldMatch &match : run.result.fieldMatches(SearchEngineFixture::uuidOf(document))) {
            matched.append(match.field);
            QVERIFY2(match.text.contains(QStringLiteral("<b>axolotls</b>")),
                     qPrintable(match.text));
        }
        QVERIFY(matched.contains(first));
        QVERIFY(matched.contains(second));
    }

    void fileHitsFindDocumentsOnlyForFreeWords()
    {
        SearchEngineFixture fixture;
        // The word is written to page two of the PDF and to no field, so a hit for it can come
        // from the file only.
        const QString word = SearchEngineFixture::uniqueWord();
        const QString path = m_dir.filePath(QStringLiteral("pangolin.pdf"));
        QVERIFY(SearchEngineFixture::writePdf(
                path,
                {QStringLiteral("Cover page"),
                 QStringLiteral("The %1 pangolin is nocturnal and eats ants.").arg(word)}));
        // The title and the page both contain "nocturnal", and the author and the page both
        // contain "pangolin". The queries below use this overlap to separate field hits from page
        // hits.
        const Document::Pointer withFile = fixture.addDocument(
                {{DocumentEnums::TitleField, QStringLiteral("Nocturnal mammals")},
                 {DocumentEnums::AuthorsField,
                  QVariant::fromValue(QList<QStringList> {
                          {QStringLiteral("Ann"), QStringLiteral("Pangolin")}})}});
        fixture.attach(withFile, path);
        const Document::Pointer byAuthor = fixture.addDocument(
                {{DocumentEnums::TitleField, QStringLiteral("Scales")},
                 {DocumentEnums::AuthorsField,
                  QVariant::fromValue(QList<QStringList> {
                          {QStringLiteral("Bo"), QStringLiteral("Pangolin")}})}});
        fixture.indexAll();

        // A free word: the page alone finds the first document, with score
        // -1 and the page's snippet.
        SearchEngineFixture::Run run = fixture.search(DocumentEnums::NullField, {word});
        QCOMPARE(run.result.count(), 1);
        QCOMPARE(run.result.score(SearchEngineFixture::uuidOf(withFile)), -1);
        QVERIFY(run.result.fieldMatches(SearchEngineFixture::uuidOf(withFile)).isEmpty());
        const QString snippet = run.result.fullTextSnippet(SearchEngineFixture::uuidOf(withFile));
        QVERIFY2(snippet.contains(QStringLiteral("<b>%1</b>").arg(word)), qPrintable(snippet));
        // The snippet carries text around the hit: "pangolin" follows the word on the page but was
        // not searched for.
        QVERIFY(snippet.contains(QStringLiteral("pangolin")));

        // A query that names a field finds by fields only: a page hit of a
        // document the author search did not find adds nothing, one of a
        // document it found adds the snippet.
        SearchParameters authorAndWord(DocumentEnums::AuthorsField, {QStringLiteral("pangolin")},
                                       {});
        // Adds a free word to the author query. It stands on the page of a document whose author
        // matches, but in none of that document's fields, so the result stays empty.
        authorAndWord.setMustContain(DocumentEnums::NullField, {word});
        run = fixture.search({authorAndWord}, everything);
        QCOMPARE(run.result.count(), 0);

        SearchParameters authorAndTitle(DocumentEnums::AuthorsField, {QStringLiteral("pangolin")},
                                        {});
        // This time the extra word is in the title of the first document as well, so its fields
        // satisfy the whole query. "Scales" lacks it and drops out.
        authorAndTitle.setMustContain(DocumentEnums::NullField, {QStringLiteral("nocturnal")});
        run = fixture.search({authorAndTitle}, everything);
        QCOMPARE(run.result.sortedResults(), QStringList {SearchEngineFixture::uuidOf(withFile)});
        // The author match is worth 4 and the title match 5; the better one counts.
        QCOMPARE(run.result.score(SearchEngineFixture::uuidOf(withFile)), 5);
        QVERIFY(run.result.fullTextSnippet(SearchEngineFixture::uuidOf(withFile))
                        .contains(QStringLiteral("<b>nocturnal</b>")));

        run = fixture.search(
                {SearchParameters(DocumentEnums::AuthorsField, {QStringLiteral("pangolin")}, {})},
                everything);
        QCOMPARE(run.result.count(), 2);
        QCOMPARE(run.result.score(SearchEngineFixture::uuidOf(byAuthor)), 4);
        // No file was attached to this document, so it is found by its author and has no page to
        // quote.
        QVERIFY(run.result.fullTextSnippet(SearchEngineFixture::uuidOf(byAuthor)).isEmpty());
    }

    // Two documents point at one path. A lookup that led from the file to a single document would
    // lose one of the hits or its snippet.
    void aSharedFileGivesBothDocumentsItsSnippet()
    {
        SearchEngineFixture fixture;
        const QString word = SearchEngineFixture::uniqueWord();
        const QString path = m_dir.filePath(QStringLiteral("shared.html"));
        QVERIFY(SearchEngineFixture::writeHtml(path, word + QStringLiteral(" shared between two")));
        const Document::Pointer first = fixture.addTitled(QStringLiteral("First"));
        const Document::Pointer second = fixture.addTitled(QStringLiteral("Second"));
        fixture.attach(first, path);
        fixture.attach(second, path);
        fixture.indexAll();

        const SearchEngineFixture::Run run = fixture.search(DocumentEnums::NullField, {word});
        QCOMPARE(run.result.count(), 2);
        for (const Document::Pointer &document : {first, second}) {
            QVERIFY(run.result.fullTextSnippet(SearchEngineFixture::uuidOf(document))
                            .contains(QStringLiteral("<b>%1</b>").arg(word)));
        }
    }

    // The quotes are part of the search term. With them the tag must equal the phrase, ignoring
    // case; without them one word inside a longer tag is enough.
    void aQuotedTagMatchesAWholeTag_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("found");
        const QString quoted = QStringLiteral("\"machine learning\"");
        QTest::newRow("other case")
                << QStringList {QStringLiteral("Machine Learning")} << quoted << true;
        QTest::newRow("among others")
                << QStringList {QStringLiteral("ai"), QStringLiteral("machine learning")} << quoted
                << true;
        QTest::newRow("longer tag")
                << QStringList {QStringLiteral("machine learning methods")} << quoted << false;
        QTest::newRow("unquoted") << QStringList {QStringLiteral("machine learning methods")}
                                  << QStringLiteral("learning") << true;
    }

    void aQuotedTagMatchesAWholeTag()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, term);
        QFETCH(bool, found);
        SearchEngineFixture fixture;
        const Document::Pointer document = fixture.addTitled(QStringLiteral("Tagged"));
        // The tags change after the document was added and the test makes no indexAll() call, so
        // the new tags must be searchable without one.
        document->setTags(tags);
        const SearchEngineFixture::Run run
                = fixture.search(DocumentEnums::TagsField, {term}, SearchEngine::SearchMetadata);
        QCOMPARE(run.result.contains(SearchEngineFixture::uuidOf(document)), found);
        // A document that was not found has no score to compare. A tag hit counts 2.
        if (found)
            QCOMPARE(run.result.score(SearchEngineFixture::uuidOf(document)), 2);
    }

    void spellingIsCheckedOnlyWhenNothingWasFound()
    {
        SearchEngineFixture fixture;
        // This title and the tag below supply the known words, among them "learning" and "spell".
        const Document::Pointer document = fixture.addTitled(QStringLiteral("Learning to spell"));
        document->setTags({QStringLiteral("machine learning methods")});
        const SearchEngine::SearchFlags flags
                = SearchEngine::SearchMetadata | SearchEngine::SpellCheck;

        SearchEngineFixture::Run run
                = fixture.search(DocumentEnums::NullField, {QStringLiteral("lerning")}, flags);
        QCOMPARE(run.result.count(), 0);
        QCOMPARE(run.result.suggestedReplacements(),
                 (QHash<QString, QString> {
                         {QStringLiteral("lerning"), QStringLiteral("learning")}}));

        // Known words, whatever their case, are not corrected.
        run = fixture.search(
                {SearchParameters(DocumentEnums::NullField,
                                  {QStringLiteral("Spell"), QStringLiteral("lerning")}, {})},
                flags);
        // Compares the whole hash, so an entry for "Spell" would fail the test just as a missing
        // one for "lerning" would.
        QCOMPARE(run.result.suggestedReplacements(),
                 (QHash<QString, QString> {
                         {QStringLiteral("lerning"), QStringLiteral("learning")}}));

        // The index found the document, the tag check then turned it down:
        // there were hits, so "learn" gets no suggestion.
        run = fixture.search(
                {SearchParameters(
                        DocumentEnums::TagsField,
                        {QStringLiteral("\"machine learning\""), QStringLiteral("learn*")}, {})},
                flags);
        QCOMPARE(run.result.count(), 0);
        QVERIFY(run.result.suggestedReplacements().isEmpty());
        // Counterpart to the check above: without the asterisk "learn" matches no whole word, and
        // now it does get a suggestion. The empty hash before was therefore due to the hits, not
        // to a lack of similar words.
        run = fixture.search(DocumentEnums::NullField, {QStringLiteral("learn")}, flags);
        QCOMPARE(run.result.suggestedReplacements().value(QStringLiteral("learn")),
                 QStringLiteral("learning"));

        // Without the flag nothing is suggested.
        run = fixture.search(DocumentEnums::NullField, {QStringLiteral("lerning")},
                             SearchEngine::SearchMetadata);
        QVERIFY(run.result.suggestedReplacements().isEmpty());
    }

    void aCanceledJobOnlyFinishes()
    {
        SearchEngineFixture fixture;
        const QString path = m_dir.filePath(QStringLiteral("many.pdf"));
        QStringList pages;
        const QString word = SearchEngineFixture::uniqueWord();
        for (int i = 0; i < 5; ++i)
            pages.append(QStringLiteral("%1 capybara page %2").arg(word).arg(i));
        QVERIFY(SearchEngineFixture::writePdf(path, pages));
        // Forty documents share the one five-page file, and their titles match too, which gives
        // the search plenty to collect.
        for (int i = 0; i < 40; ++i)
            fixture.attach(fixture.addTitled(QStringLiteral("Capybara %1").arg(i)), path);
        fixture.indexAll();

        const SearchJob::Pointer job = fixture.engine.asyncSearch(
                {SearchParameters(DocumentEnums::NullField, {QStringLiteral("capybara")}, {})},
                everything | SearchEngine::SpellCheck);
        // Both spies must be connected before start(), or an early signal would go uncounted.
        QSignalSpy ready(job.data(), &SearchJob::resultReady);
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->start();
        job->cancel();
        // Blocks until the job is over, so the counts below are final. A cancelled job still
        // reports finished once, but delivers no result.
        job->wait();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(job->result().count(), 0);

        // The same search left alone finds them all.
        QCOMPARE(fixture.search(DocumentEnums::NullField, {QStringLiteral("capybara")})
                         .result.count(),
                 40);
    }

    // Escape on a busy index: the cancelled search waits in the index
    // thread's queue behind other work. Its task keeps the job alive until
    // it has had its turn, so letting go of the job on the GUI thread waits
    // for nothing, and the job goes later, on the GUI thread.
    void aCanceledJobQueuedBehindWorkIsLetGoWithoutWaiting()
    {
        SearchEngineFixture fixture;
        fixture.addTitled(QStringLiteral("Capybara"));
        fixture.indexAll();

        // Occupies the index thread: the semaphore starts at zero, so run() blocks until the test
        // releases it.
        struct Blocker : Task
        {
            QSemaphore go;
            void run() override { go.acquire(); }
        };
        const auto blocker = QSharedPointer<Blocker>::create();
        // A failing QVERIFY returns from the function at once, which would leave the index thread
        // stuck in run(). The guard is declared after the fixture and so runs before the fixture
        // is destroyed. On the normal path it merely adds a second, unused permit.
        const auto release = qScopeGuard([&] { blocker->go.release(); });
        // Has to be queued before the search starts, so that the search's task lands behind it.
        fixture.engine.taskThread()->enqueue(blocker);

        SearchJob::Pointer job = fixture.engine.asyncSearch(
                {SearchParameters(DocumentEnums::NullField, {QStringLiteral("capybara")}, {})},
                everything);
        // Doesn't own the job; it turns null when the job is deleted, which makes the deletion
        // visible.
        QPointer<SearchJob> watched(job.data());
        QThread *deletedOn = nullptr;
        // A direct connection runs the lambda on the thread that deletes the job. A queued one
        // would run it on the test's thread and hide a deletion elsewhere.
        connect(job.data(), &QObject::destroyed, this,
                [&deletedOn] { deletedOn = QThread::currentThread(); }, Qt::DirectConnection);
        job->start();
        job->cancel();
        job.reset();
        // Still held by its queued task: nothing was deleted, nothing waited.
        QVERIFY(watched);
        QVERIFY(!deletedOn);

        // Lets the index thread move on to the cancelled search. QTRY_VERIFY keeps processing
        // events while it waits, so a deletion posted to this thread can take place.
        blocker->go.release();
        QTRY_VERIFY(!watched);
        QCOMPARE(deletedOn, QThread::currentThread());
    }
};

CORVANTA_TEST_CLASS(SqliteSearchJobTest)

#include "tst_SqliteSearchJob.moc"
