/*
 * Tests the filter that narrows a list of documents to the hits of a search, orders them and
 * formats them for display. Most tests use a Setup: four documents are indexed by a real engine
 * and listed in a source model, a text set on the filter starts a job, and the test waits for
 * searchFinished before it looks at the rows. Where exact scores, snippets or suggestions matter,
 * a result made by hand goes straight to searchResultReady() instead. Others check which searches
 * start, which are ignored, and that text from documents is escaped in the HTML.
 */
#include "common/TestRegistry.h"

#include "data/DocumentsModel.h"
#include "data/FieldDescriptor.h"
#include "data/SearchEngineFixture.h"
#include "data/search/SearchFilter.h"
#include "shared/text/NameParser.h"
#include "shared/text/ParseException.h"
#include "ui/widgets/RichTextDelegate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// A role of its own lets the test on sort order hand in values that have nothing to do with the
// text of the cells.
const int filterSortRole = Qt::UserRole + 1;

// A documents list as the filter sees it: one row per document, every cell
// answering the document role, the sort role holding the given value.
class DocumentListModel : public QStandardItemModel
{
public:
    // No rows and three columns; addDocument() takes the number of items per row from here.
    DocumentListModel()
        : QStandardItemModel(0, 3)
    { }

    void addDocument(const Document::Pointer &document, const QString &sortValue = QString())
    {
        QList<QStandardItem *> row;
        for (int column = 0; column < columnCount(); ++column) {
            auto *item = new QStandardItem;
            // A null document leaves the role unset, which gives the filter a row without a
            // document.
            if (document)
                item->setData(QVariant::fromValue(document), DocumentsModel::DocumentRole);
            item->setData(sortValue, filterSortRole);
            row.append(item);
        }
        // The model takes ownership of the items.
        appendRow(row);
    }
};

// The titles of the rows the filter shows, top to bottom.
QStringList shownTitles(const SearchFilter &filter)
{
    // Read through the filter's own indexes, so both the choice and the order of rows are seen. A
    // row without a document shows as "-" and still counts.
    QStringList titles;
    for (int row = 0; row < filter.rowCount(); ++row) {
        const Document::Pointer document = DocumentsModel::document(filter.index(row, 0));
        titles.append(document ? document->fieldValue<QString>(DocumentEnums::TitleField)
                               : QStringLiteral("-"));
    }
    return titles;
}

// A hash has no fixed order, so the fields are set in an arbitrary one; a caller cannot rely on
// one field being set before another.
Document::Pointer makeDocument(const QHash<DocumentEnums::Field, QVariant> &fields)
{
    const Document::Pointer document = Document::create();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        document->setFieldValue(it.key(), it.value());
    return document;
}

// Hands out the real engine's jobs and keeps each, so that a test can have
// a job the filter has let go of speak late.
class RecordingEngine : public SearchEngine
{
public:
    // The real engine is only borrowed and has to outlive this one.
    explicit RecordingEngine(SearchEngine *engine)
        : m_engine(engine)
    { }

    void setupQueryParser(DocumentSearchParser *parser) override
    {
        m_engine->setupQueryParser(parser);
    }

    SearchJob::Pointer createSearchJob(const QList<SearchParameters> &parameters,
                                       SearchEngine::SearchFlags flags) override
    {
        const SearchJob::Pointer job = m_engine->createSearchJob(parameters, flags);
        // A cancelled engine returns a null job. It is passed on but not listed, so the list holds
        // jobs that can be used.
        if (job)
            jobs.append(job);
        // The filter gets the very object that is kept, so a signal emitted on it later reaches
        // the filter if it is still connected.
        return job;
    }

    // Holding the shared pointers keeps a job alive after the filter has dropped it.
    QList<SearchJob::Pointer> jobs;

private:
    SearchEngine *m_engine;
};

} // namespace

class SearchFilterTest : public QObject
{
    Q_OBJECT

private:
    // A library of four documents, two of which hold the word heliotrope,
    // indexed by a real engine and listed in a source model under a filter.
    struct Setup
    {
        // Members are destroyed in reverse order, so the tester goes before the filter it watches,
        // and the filter before the source and engine it uses. Keep them declared in this order.
        SearchEngineFixture fixture;
        DocumentListModel source;
        SearchFilter filter;
        // Checks the filter's model signals and indexes during each test that has a Setup, and
        // reports a breach as a test failure.
        QAbstractItemModelTester tester {&filter,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest};
        QList<Document::Pointer> documents;

        Setup()
        {
            // Later tests pick documents by position: 0 is Heliotrope gardens, 1 Marine biology, 2
            // Heliotrope dyes and 3 Tidal pools.
            for (const QString &title :
                 {QStringLiteral("Heliotrope gardens"), QStringLiteral("Marine biology"),
                  QStringLiteral("Heliotrope dyes"), QStringLiteral("Tidal pools")}) {
                documents.append(fixture.addTitled(title));
                source.addDocument(documents.last(), title);
            }
            fixture.indexAll();
            filter.setSearchEngine(&fixture.engine);
            filter.setSourceModel(&source);
        }

        // Starts a search for the text and waits for its end.
        bool search(const QString &text)
        {
            // The spy is made before the text is set, because a search can end inside that call.
            QSignalSpy finished(&filter, &SearchFilter::searchFinished);
            filter.setFilterFixedString(text);
            return waitForIdle(finished);
        }

        bool waitForIdle(QSignalSpy &finished)
        {
            // If nothing is in progress there is no signal to wait for. The state is asked again
            // after the wait, so a further search begun meanwhile gives false.
            if (filter.searchInProgress() && !finished.wait(TestTime::scaled(10000)))
                return false;
            return !filter.searchInProgress();
        }
    };

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void aTextRunsOneSearchAndFiltersByItsResult()
    {
        Setup setup;
        QSignalSpy finished(&setup.filter, &SearchFilter::searchFinished);
        setup.filter.setFilterFixedString(QStringLiteral("heliotrope"));
        QVERIFY(setup.filter.searchInProgress());
        // The same text again must not start a second search while the first runs.
        setup.filter.setFilterFixedString(QStringLiteral("heliotrope"));
        QVERIFY(setup.waitForIdle(finished));
        // Gives a second end, if there were one, the chance to arrive before the signals are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(setup.filter.rowCount(), 2);
        QVERIFY(setup.filter.couldParseQuery());
        QCOMPARE(setup.filter.searchParameters().size(), 1);
        QCOMPARE(setup.filter.errorType(), 0);
    }

    void anEmptyTextOnAFreshFilterStartsNothing()
    {
        Setup setup;
        QSignalSpy finished(&setup.filter, &SearchFilter::searchFinished);
        // Empty but not null. On a filter that has not searched yet this is no change, and
        // cancelling without a search must not signal an end either.
        setup.filter.setFilterFixedString(QString(""));
        setup.filter.cancelSearch();
        QVERIFY(!setup.filter.searchInProgress());
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(setup.filter.couldParseQuery());
        // Without a search the whole source shows.
        QCOMPARE(setup.filter.rowCount(), 4);
    }

    void aBlankTextSearchesWithNoParameters_data()
    {
        QTest::addColumn<bool>("acceptsAll");
        QTest::addColumn<int>("rows");
        QTest::newRow("all documents") << true << 4;
        QTest::newRow("no documents") << false << 0;
    }

    void aBlankTextSearchesWithNoParameters()
    {
        QFETCH(bool, acceptsAll);
        QFETCH(int, rows);
        Setup setup;
        setup.filter.setEmptyQueryAcceptsAllDocuments(acceptsAll);
        // A text that does not parse comes first, so that there is an error for the blank text to
        // clear. No job starts for it, and search() returns true because the filter is idle.
        QVERIFY(setup.search(QStringLiteral("\"deep:learning\"")));
        QVERIFY(setup.filter.errorType() != 0);

        QSignalSpy finished(&setup.filter, &SearchFilter::searchFinished);
        setup.filter.setFilterFixedString(QStringLiteral("   "));
        // Unlike the empty text on a fresh filter, blanks do start a search, one with an empty
        // parameter list.
        QVERIFY(setup.filter.searchInProgress());
        QCOMPARE(setup.filter.errorType(), 0);
        QVERIFY(setup.filter.searchParameters().isEmpty());
        // A blank text holds characters but no query.
        QVERIFY(!setup.filter.couldParseQuery());
        QVERIFY(setup.waitForIdle(finished));
        QCOMPARE(finished.count(), 1);
        // The setting alone decides what a search without parameters shows: all 4 rows or none.
        QCOMPARE(setup.filter.rowCount(), rows);
    }

    void aTextThatDoesNotParseKeepsThePreviousSearch()
    {
        Setup setup;
        QSignalSpy finished(&setup.filter, &SearchFilter::searchFinished);
        setup.filter.setFilterFixedString(QStringLiteral("heliotrope"));
        // Set while the first search is still running. The filter takes over the text and the
        // error but leaves that job alone.
        setup.filter.setFilterFixedString(QStringLiteral("\"deep:learning\""));
        QCOMPARE(setup.filter.searchText(), QStringLiteral("\"deep:learning\""));
        QVERIFY(!setup.filter.couldParseQuery());
        QCOMPARE(setup.filter.errorType(), int(ParseException::UnexpectedInput));
        // The heliotrope job runs on and is the only one.
        QVERIFY(setup.filter.searchInProgress());
        QVERIFY(setup.waitForIdle(finished));
        QCoreApplication::processEvents();
        // The one end counted belongs to the heliotrope search.
        QCOMPARE(finished.count(), 1);
    }

    // A search cleared or replaced while its result was on the way: that
    // result, arriving after the next search began or even ended, changes
    // nothing the next search shows.
    void aResultOfAReplacedSearchIsIgnored_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("nextEndsFirst");
        QTest::addColumn<QStringList>("expected");
        const QStringList all {"Heliotrope gardens", "Marine biology", "Heliotrope dyes",
                               "Tidal pools"};
        // A null text stands for a cleared search field.
        QTest::newRow("cleared, late before the end") << QString() << false << all;
        QTest::newRow("cleared, late after the end") << QString() << true << all;
        QTest::newRow("new text, late before the end")
                << QStringLiteral("marine") << false << QStringList {"Marine biology"};
        QTest::newRow("new text, late after the end")
                << QStringLiteral("marine") << true << QStringList {"Marine biology"};
    }

    void aResultOfAReplacedSearchIsIgnored()
    {
        QFETCH(QString, next);
        QFETCH(bool, nextEndsFirst);
        QFETCH(QStringList, expected);
        Setup setup;
        RecordingEngine engine(&setup.fixture.engine);
        setup.filter.setSearchEngine(&engine);
        // Let the search end first, so that its job holds a real result to be sent a second time.
        QVERIFY(setup.search(QStringLiteral("heliotrope")));
        QCOMPARE(engine.jobs.size(), 1);
        const SearchJob::Pointer replaced = engine.jobs.first();
        const SearchResult late = replaced->result();
        QCOMPARE(late.count(), 2);

        QSignalSpy finished(&setup.filter, &SearchFilter::searchFinished);
        QSignalSpy updated(&setup.filter, &SearchFilter::updated);
        setup.filter.setFilterFixedString(next);
        // Once something has been searched for, clearing the text starts a job too; so there are 2
        // jobs in each row of the table.
        QCOMPARE(engine.jobs.size(), 2);
        // Otherwise the late result lands between the start and the end of the next search.
        if (nextEndsFirst)
            QVERIFY(setup.waitForIdle(finished));
        const int updates = updated.count();
        // As a queued call from a worker would deliver it, after the switch.
        emit replaced->resultReady(late);
        // A slot connected directly would have run inside the emit, so the count can be compared
        // at once.
        QCOMPARE(updated.count(), updates);
        QVERIFY(setup.waitForIdle(finished));
        QCoreApplication::processEvents();
        QCOMPARE(setup.filter.searchText(), next);
        // The late result holds the two heliotrope documents, which is neither all four nor the
        // one on marine biology. Had it been taken over, the list would show it.
        QCOMPARE(shownTitles(setup.filter), expected);
    }

    void aDisabledFilterPassesEveryRowAndRefiltersOnceEnabled()
    {
        Setup setup;
        QVERIFY(setup.search(QStringLiteral("heliotrope")));
        QCOMPARE(setup.filter.rowCount(), 2);

        QSignalSpy inserted(&setup.filter, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&setup.filter, &QAbstractItemModel::rowsRemoved);
        setup.filter.setEnabled(false);
        // All rows come back at once, without a search and without the result being lost: enabling
        // the filter below brings back the 2 hits.
        QCOMPARE(setup.filter.rowCount(), 4);
        // The rows have to arrive through insert signals, which let a view keep its selection and
        // position, as a model reset would not.
        QVERIFY(!inserted.isEmpty());
        setup.filter.setEnabled(false);
        setup.filter.setEnabled(true);
        QCOMPARE(setup.filter.rowCount(), 2);
        const int removals = removed.count();
        QVERIFY(removals > 0);
        // Setting the state it already has must not filter again; the number of removals stays the
        // same.
        setup.filter.setEnabled(true);
        QCOMPARE(removed.count(), removals);
        QCOMPARE(setup.filter.rowCount(), 2);
    }

    void aNullJobEndsTheSearchAtOnce()
    {
        Setup setup;
        // A cancelled engine hands out no job, so there is no later signal that could end the
        // search for the filter.
        setup.fixture.engine.cancel();
        QSignalSpy finished(&setup.filter, &SearchFilter::searchFinished);
        QSignalSpy updated(&setup.filter, &SearchFilter::updated);
        setup.filter.setFilterFixedString(QStringLiteral("heliotrope"));
        // Counted without running the event loop: the end is signalled within the setter.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(updated.count(), 1);
        QVERIFY(!setup.filter.searchInProgress());
        // A search that could not run counts as one without hits and does not fall back to showing
        // the whole source.
        QCOMPARE(setup.filter.rowCount(), 0);
    }

    void searchedRowsSortByScore_data()
    {
        QTest::addColumn<QList<int>>("sourceOrder");
        QTest::addColumn<QStringList>("expected");
        // Scores: Heliotrope gardens 5, Marine biology 3, the other two 2.
        QTest::newRow("ties in source order")
                << QList<int> {3, 1, 2, 0}
                << QStringList {"Heliotrope gardens", "Marine biology", "Tidal pools",
                                "Heliotrope dyes"};
        QTest::newRow("ties in the other order")
                << QList<int> {2, 3, 1, 0}
                << QStringList {"Heliotrope gardens", "Marine biology", "Heliotrope dyes",
                                "Tidal pools"};
    }

    void searchedRowsSortByScore()
    {
        QFETCH(QList<int>, sourceOrder);
        QFETCH(QStringList, expected);
        Setup setup;
        DocumentListModel reordered;
        // No sort value is given, so the score is the one thing that can order the rows.
        for (int i : sourceOrder)
            reordered.addDocument(setup.documents.at(i));
        setup.filter.setSourceModel(&reordered);
        // A word that no document holds puts the filter into its searched state with no hits,
        // ready for the result made below.
        QVERIFY(setup.search(QStringLiteral("zyxwvut")));

        SearchResult result;
        const QList<int> scores {5, 3, 2, 2};
        for (int i = 0; i < setup.documents.size(); ++i)
            result.addResult(SearchEngineFixture::uuidOf(setup.documents.at(i)), {}, scores.at(i));
        setup.filter.searchResultReady(result);
        // Descending order must turn the scores round but not the ties, which stay in source
        // order.
        setup.filter.sort(0, Qt::DescendingOrder);
        QCOMPARE(shownTitles(setup.filter), expected);
    }

    void withoutASearchEmptySortValuesComeFirstInSourceOrder()
    {
        Setup setup;
        DocumentListModel source;
        // The rows go in as b, three empty ones, a and a fourth empty one. That last one must move
        // up past a and b, yet stay behind the other three.
        source.addDocument(makeDocument({{DocumentEnums::TitleField, "b"}}), QStringLiteral("b"));
        for (const char *title : {"first empty", "second empty", "third empty"})
            source.addDocument(makeDocument({{DocumentEnums::TitleField, title}}), QString());
        source.addDocument(makeDocument({{DocumentEnums::TitleField, "a"}}), QStringLiteral("a"));
        source.addDocument(makeDocument({{DocumentEnums::TitleField, "fourth empty"}}), QString());
        setup.filter.setSourceModel(&source);
        setup.filter.setSortRole(filterSortRole);
        setup.filter.sort(0, Qt::AscendingOrder);
        QCOMPARE(shownTitles(setup.filter),
                 (QStringList {"first empty", "second empty", "third empty", "fourth empty", "a",
                               "b"}));
    }

    void basicDocumentString_data()
    {
        QTest::addColumn<QVariantHash>("fields");
        QTest::addColumn<QString>("expected");
        const QString nature = QStringLiteral("Nature");
        // The dash stands between parts that exist; with no authors the line must not begin with
        // one.
        QTest::newRow("year and publication, no authors")
                << QVariantHash {{"title", "Tides"}, {"year", 2001}, {"publication", nature}}
                << "<b>Tides</b><br><font color=\"#005500\">2001 - Nature</font>";
        // The second line remains even when it is empty, so a document takes two lines whatever
        // fields it has.
        QTest::newRow("nothing but the title") << QVariantHash {{"title", "Tides"}}
                                               << "<b>Tides</b><br><font color=\"#005500\"></font>";
        QTest::newRow("publication alone")
                << QVariantHash {{"title", "Tides"}, {"publication", nature}}
                << "<b>Tides</b><br><font color=\"#005500\">Nature</font>";
        // Characters with a meaning in HTML are escaped in both values, or a title could change
        // the layout of the cell.
        QTest::newRow("markup in values shows as typed")
                << QVariantHash {{"title", "a<b & \"c\""}, {"publication", "<i>J</i>"}}
                << "<b>a&lt;b &amp; &quot;c&quot;</b><br><font color=\"#005500\">"
                   "&lt;i&gt;J&lt;/i&gt;</font>";
    }

    void basicDocumentString()
    {
        QFETCH(QVariantHash, fields);
        QFETCH(QString, expected);
        // A missing year is passed as 0 and a missing publication as an invalid value; neither may
        // show up in the text.
        const Document::Pointer document
                = makeDocument({{DocumentEnums::TitleField, fields.value("title")},
                                {DocumentEnums::YearField, fields.value("year", 0)},
                                {DocumentEnums::PublicationField, fields.value("publication")}});
        QCOMPARE(SearchFilter::formatBasicDocumentString(document), expected);
    }

    void authorsAndLongValuesAreShortened()
    {
        const QList<QStringList> authors {{"Rosalind", "Elsie", "Franklin"},
                                          {"Maurice", "Wilkins"}};
        const QString longPublication = QString(80, QLatin1Char('p'));
        const Document::Pointer document
                = makeDocument({{DocumentEnums::TitleField, "DNA"},
                                {DocumentEnums::AuthorsField, QVariant::fromValue(authors)},
                                {DocumentEnums::YearField, 1953},
                                {DocumentEnums::PublicationField, longPublication}});
        // The first author is written in full and the following ones with initials. Both names fit
        // here, so they are expected unshortened.
        const QString authorText
                = NameParser::formatName(authors.at(0), NameParser::FirstLastOutput)
                + QStringLiteral("; ")
                + NameParser::formatName(authors.at(1), NameParser::InitialsLastOutput);
        QCOMPARE(authorText.left(18), QStringLiteral("Rosalind Elsie Fra"));

        const QString html = SearchFilter::formatBasicDocumentString(document);
        const QString prefix = QStringLiteral("<b>DNA</b><br><font color=\"#005500\">");
        QVERIFY(html.startsWith(prefix + authorText + " - 1953 - "));
        // " - 1953 - " is 10 characters long: 3 for each dash with its spaces and 4 for the year.
        const QString publication = html.mid(prefix.size() + authorText.size() + 10);
        QVERIFY(publication.endsWith(QStringLiteral("</font>")));
        // The closing tag takes up 7 characters. What is left of the 80 letters may be 60 at most,
        // any mark of the cut included.
        QVERIFY(publication.size() - 7 <= 60);
        QVERIFY(publication.startsWith(QStringLiteral("ppp")));

        // The first name alone is 21 characters long, so three such names cannot fit into 40.
        const QList<QStringList> many {{"Alexandra", "Bartholomew"},
                                       {"Christopher", "Davidson"},
                                       {"Evangeline", "Fitzgerald"}};
        const Document::Pointer crowded
                = makeDocument({{DocumentEnums::TitleField, "T"},
                                {DocumentEnums::AuthorsField, QVariant::fromValue(many)}});
        const QString crowdedHtml = SearchFilter::formatBasicDocumentString(crowded);
        // The text begins after the bracket that closes the opening font tag. With neither year
        // nor publication set, it consists of authors alone.
        const int authorsStart
                = crowdedHtml.indexOf(QLatin1Char('>'), crowdedHtml.indexOf("<font")) + 1;
        QVERIFY(crowdedHtml.indexOf("</font>") - authorsStart <= 40);
    }

    void theResultColumnShowsTheBestFields()
    {
        Setup setup;
        QVERIFY(setup.search(QStringLiteral("zyxwvut")));
        const Document::Pointer document = setup.documents.at(0);
        SearchResult result;
        // Four fields match but two are shown. The title already heads the cell, and the note
        // gives way to the abstract and the tags.
        result.addResult(SearchEngineFixture::uuidOf(document),
                         {{DocumentEnums::TitleField, QStringLiteral("<b>Helio</b>trope")},
                          {DocumentEnums::NoteField, QStringLiteral("a note")},
                          {DocumentEnums::TagsField, QStringLiteral("<b>sun</b>")},
                          {DocumentEnums::AbstractField, QStringLiteral("an abstract")}},
                         4);
        // Snippets arrive as finished HTML and go in as they are: escaping them again would show
        // their tags as text.
        result.setFullTextSnippet(SearchEngineFixture::uuidOf(document), QStringLiteral("page &amp; <b>text</b>"));
        setup.filter.searchResultReady(result);
        QCOMPARE(setup.filter.rowCount(), 1);

        const QModelIndex cell = setup.filter.index(0, SearchFilter::SearchResultColumn);
        // The form of arg() with two values replaces both markers in one pass, so a percent sign
        // in a caption or snippet is not taken for a marker.
        const QString field = QStringLiteral("<br><font color=\"#888888\">%1: </font>%2");
        const DocumentEnums::Type type = document->type();
        // The abstract comes first although it is the last of the matches: the order is the
        // filter's, not the result's.
        const QString expected
                = QStringLiteral("<html>") + SearchFilter::formatBasicDocumentString(document)
                + field.arg(FieldDescriptor::fieldCaption(DocumentEnums::AbstractField, type),
                            QStringLiteral("an abstract"))
                + field.arg(FieldDescriptor::fieldCaption(DocumentEnums::TagsField, type),
                            QStringLiteral("<b>sun</b>"))
                + QStringLiteral(
                          "<br><font color=\"#333333\">page &amp; <b>text</b></font></html>");
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), expected);
        // The key is the number of lines: title, details, two fields and the full text snippet
        // make 5.
        QCOMPARE(cell.data(RichTextDelegate::HeightCacheKeyRole).toInt(), 5);
        QCOMPARE(cell.data(RichTextDelegate::DisplayHintsRole).toInt(), 2);
        // Other columns are the source's.
        QCOMPARE(setup.filter.index(0, 1).data(filterSortRole).toString(),
                 QStringLiteral("Heliotrope gardens"));
    }

    void aTitleThatLooksLikeMarkupAddsNoLines()
    {
        Setup setup;
        DocumentListModel source;
        source.addDocument(makeDocument({{DocumentEnums::TitleField, "one<br>two"}}));
        source.addDocument(Document::Pointer());
        setup.filter.setSourceModel(&source);
        const QModelIndex cell = setup.filter.index(0, SearchFilter::SearchResultColumn);
        QVERIFY(cell.data().toString().contains(QStringLiteral("one&lt;br&gt;two")));
        // Title and details make 2 lines. A count that took the typed <br> for a line break would
        // come to 3 and leave the row too high.
        QCOMPARE(cell.data(RichTextDelegate::HeightCacheKeyRole).toInt(), 2);
        // A row without a document is not formatted.
        const QModelIndex empty = setup.filter.index(1, SearchFilter::SearchResultColumn);
        QVERIFY(!empty.data().isValid());
        QCOMPARE(empty.data(RichTextDelegate::HeightCacheKeyRole).toInt(), 0);
    }

    void chooseSnippetFieldsPrefersAbstractAndTags()
    {
        const QList<SearchResult::FieldMatch> matches {
                {DocumentEnums::YearField, "2001"},  {DocumentEnums::PublicationField, "p"},
                {DocumentEnums::AuthorsField, "a"},  {DocumentEnums::UrlsField, "u"},
                {DocumentEnums::KeywordsField, "k"}, {DocumentEnums::TitleField, "t"}};
        // With neither abstract nor tags among the matches, the next in rank are taken: keywords,
        // fifth in the list, before authors, third in it. The number stays at two.
        const QList<SearchResult::FieldMatch> chosen = chooseSnippetFields(matches);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).field, DocumentEnums::KeywordsField);
        QCOMPARE(chosen.at(1).field, DocumentEnums::AuthorsField);
        // A title is no snippet even when it is the sole match.
        QVERIFY(chooseSnippetFields({{DocumentEnums::TitleField, "t"}}).isEmpty());
    }

    void suggestionsGiveTheAlternativeText()
    {
        Setup setup;
        QVERIFY(setup.search(QStringLiteral("TEH  cat")));
        // Null until a result brings suggestions.
        QVERIFY(setup.filter.alternativeSearchText().isNull());
        SearchResult result;
        // The suggestion is keyed in lower case but has to apply to TEH as well. The two spaces
        // become one in the new text, while the text as typed stays untouched.
        result.setSuggestedReplacements({{QStringLiteral("teh"), QStringLiteral("the")}});
        result.setErrorText(QStringLiteral("index busy"));
        setup.filter.searchResultReady(result);
        QCOMPARE(setup.filter.alternativeSearchText(), QStringLiteral("the cat"));
        QCOMPARE(setup.filter.errorText(), QStringLiteral("index busy"));
        QCOMPARE(setup.filter.searchText(), QStringLiteral("TEH  cat"));
    }
};

CORVANTA_TEST_CLASS(SearchFilterTest)

#include "tst_SearchFilter.moc"
