#include "common/FirstFormSearchIndex.h"
#include "common/GeneratedText.h"
#include "common/TestRegistry.h"

#include "data/DocumentSearchParser.h"
#include "data/DocumentsModel.h"
#include "data/SearchEngineFixture.h"
#include "data/search/SearchFilter.h"
#include "data/search/SqliteSearchJob.h"
#include "libCorvanta/Uuid.h"
#include "ui/widgets/RichTextDelegate.h"

#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const searchAsYouTypeWords[] = {
        "protein",  "folding", "enzyme",  "kinase",  "membrane", "glacier",
        "sediment", "carbon",  "polymer", "lattice", "cohort",   "virus",
};
const int searchAsYouTypeWordCount
        = int(sizeof(searchAsYouTypeWords) / sizeof(searchAsYouTypeWords[0]));

QString searchAsYouTypeText(int seed, int words)
{
    return generatedText(searchAsYouTypeWords, searchAsYouTypeWordCount, seed, words);
}

// The documents list under the filters: one row per document, every cell
// answering the document role.
class SearchAsYouTypeList : public QStandardItemModel
{
public:
    SearchAsYouTypeList()
        : QStandardItemModel(0, 3)
    { }

    void addDocument(const Document::Pointer &document)
    {
        QList<QStandardItem *> row;
        for (int column = 0; column < columnCount(); ++column) {
            auto *item = new QStandardItem;
            item->setData(QVariant::fromValue(document), DocumentsModel::DocumentRole);
            item->setData(document->fieldValue<QString>(DocumentEnums::TitleField),
                          DocumentsModel::SortRole);
            row.append(item);
        }
        appendRow(row);
    }
};

} // namespace

class SearchAsYouTypeTest : public QObject
{
    Q_OBJECT

private:
    // Forty documents of generated titles, abstracts, notes, authors and
    // tags, six of them with PDFs of generated pages (two sharing one file,
    // one with two files), indexed by a real engine and listed under search
    // filters.
    struct Library
    {
        QTemporaryDir dir;
        SearchEngineFixture fixture;
        SearchAsYouTypeList source;
        QList<Document::Pointer> documents;
        // A word only the PDFs hold.
        const QString unique = SearchEngineFixture::uniqueWord();

        Library()
        {
            for (int i = 0; i < 40; ++i) {
                const Document::Pointer document = fixture.addDocument(
                        {{DocumentEnums::TitleField, searchAsYouTypeText(i, 5)},
                         {DocumentEnums::AbstractField, searchAsYouTypeText(i + 100, 40)},
                         {DocumentEnums::NoteField, searchAsYouTypeText(i + 200, 6)},
                         // The engine catches up from the time each was modified.
                         {DocumentEnums::ModifiedField,
                          QDateTime::fromSecsSinceEpoch(1600000000 + i, Qt::UTC)},
                         {DocumentEnums::TagsField,
                          QStringList {QLatin1String(
                                  searchAsYouTypeWords[i % searchAsYouTypeWordCount])}},
                         {DocumentEnums::AuthorsField,
                          QVariant::fromValue(QList<QStringList> {
                                  {QStringLiteral("Ann"),
                                   i % 4 == 0 ? QStringLiteral("Smith")
                                              : QStringLiteral("Lee%1").arg(i)}})}});
                documents.append(document);
                source.addDocument(document);
            }
            for (int i = 0; i < 5; ++i) {
                const QString path = dir.filePath(QStringLiteral("file-%1.pdf").arg(i));
                QStringList pages;
                for (int page = 0; page < 3; ++page)
                    pages.append(unique + QLatin1Char(' ') + searchAsYouTypeText(i * 3 + page, 60));
                if (!SearchEngineFixture::writePdf(path, pages))
                    continue;
                fixture.attach(documents.at(i * 7), path);
                // Two documents share the first file; one has two files.
                if (i == 0)
                    fixture.attach(documents.at(39), path);
                if (i == 4)
                    fixture.attach(documents.at(7), path);
            }
            fixture.indexAll();
        }

        void setUp(SearchFilter *filter, bool onDemand)
        {
            filter->setSearchEngine(&fixture.engine);
            filter->setSearchFlags(SearchEngine::SearchFlags(0x7F));
            filter->setSnippetsOnDemand(onDemand);
            filter->setSourceModel(&source);
            filter->setSortRole(DocumentsModel::SortRole);
            filter->sort(SearchFilter::SearchResultColumn, Qt::DescendingOrder);
        }

        QList<SearchParameters> parse(const QString &text)
        {
            DocumentSearchParser parser;
            fixture.engine.setupQueryParser(&parser);
            return parser.parse(text);
        }
    };

    static bool search(SearchFilter *filter, const QString &text)
    {
        QSignalSpy finished(filter, &SearchFilter::searchFinished);
        filter->setFilterFixedString(text);
        while (filter->searchInProgress()) {
            if (!finished.wait(TestTime::scaled(10000)))
                return false;
        }
        return true;
    }

    static bool anyPending(const SearchFilter &filter, int rows)
    {
        for (int row = 0; row < rows; ++row) {
            if (filter.snippetsPending(filter.index(row, 0)))
                return true;
        }
        return false;
    }

    // Reads the first rows as a view paints them and waits for their excerpts.
    static bool showRows(SearchFilter *filter, int rows)
    {
        rows = qMin(rows, filter->rowCount());
        for (int row = 0; row < rows; ++row)
            filter->data(filter->index(row, SearchFilter::SearchResultColumn));
        QSignalSpy changed(filter, &QAbstractItemModel::dataChanged);
        while (anyPending(*filter, rows)) {
            if (!changed.wait(TestTime::scaled(10000)))
                return false;
        }
        return true;
    }

    static QString uuidAt(const SearchFilter &filter, int row)
    {
        const Document::Pointer document = DocumentsModel::document(filter.index(row, 0));
        return document ? SearchEngineFixture::uuidOf(document) : QString();
    }

    // Runs the job to its end; on demand, then has every excerpt made.
    static SearchResult runJob(SearchEngine *engine, const QList<SearchParameters> &query,
                               SearchEngine::SearchFlags flags, bool *pendingBefore)
    {
        const SearchJob::Pointer job = engine->asyncSearch(query, flags);
        if (!job)
            return SearchResult();
        SearchResult result;
        QObject receiver;
        QObject::connect(job.data(), &SearchJob::resultReady, &receiver,
                         [&result](const SearchResult &ready) { result = ready; });
        job->start();
        job->wait();
        *pendingBefore = false;
        for (const QString &uuid : result.uuids())
            *pendingBefore = *pendingBefore || result.snippetsPending(uuid);
        if (!flags.testFlag(SearchEngine::SnippetsOnDemand) || result.count() == 0)
            return result;
        QSignalSpy made(job.data(), &SearchJob::snippetsReady);
        job->makeSnippets(result.uuids());
        if (!made.wait(TestTime::scaled(10000)))
            return SearchResult();
        const SearchResult snippets = made.first().first().value<SearchResult>();
        for (const QString &uuid : snippets.uuids()) {
            result.setSnippets(uuid, snippets.fieldMatches(uuid), snippets.fullTextSnippet(uuid));
        }
        return result;
    }

    // Searches the text through the on-demand filter and through a filter
    // of the complete path, shows every row and compares them row by row.
    static void compareWithCompleteSearch(Library *library, SearchFilter *onDemand,
                                          const QString &text)
    {
        SearchFilter complete;
        library->setUp(&complete, false);
        QVERIFY(search(&complete, text));
        QVERIFY(search(onDemand, text));
        const int rows = complete.rowCount();
        QVERIFY(rows > 2);
        QCOMPARE(onDemand->rowCount(), rows);
        QVERIFY(!anyPending(complete, rows));
        QVERIFY(showRows(onDemand, rows));
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(uuidAt(*onDemand, row), uuidAt(complete, row));
            const QModelIndex expected = complete.index(row, SearchFilter::SearchResultColumn);
            const QModelIndex actual = onDemand->index(row, SearchFilter::SearchResultColumn);
            QCOMPARE(actual.data().toString(), expected.data().toString());
            QCOMPARE(actual.data(RichTextDelegate::HeightCacheKeyRole),
                     expected.data(RichTextDelegate::HeightCacheKeyRole));
        }
    }

    static void addQueryKinds()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one word") << QStringLiteral("protein");
        QTest::newRow("prefix as typed") << QStringLiteral("prot");
        QTest::newRow("two words") << QStringLiteral("enzyme kinase");
        QTest::newRow("phrase") << QStringLiteral("\"protein folding\"");
        QTest::newRow("field") << QStringLiteral("author:Smith");
        QTest::newRow("or") << QStringLiteral("glacier OR sediment");
        // A quoted tag is checked against the document's own tags.
        QTest::newRow("quoted tag") << QStringLiteral("tag:\"glacier\"");
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        qRegisterMetaType<SearchResult>("SearchResult");
    }

    void theEngineGivesTheSameResultOnDemand_data() { addQueryKinds(); }

    // Scores, field excerpts and file snippets of every hit are the ones the
    // complete search makes, once the excerpts are asked for.
    void theEngineGivesTheSameResultOnDemand()
    {
        QFETCH(QString, text);
        Library library;
        const QList<SearchParameters> query = library.parse(text);
        QVERIFY(!query.isEmpty());
        const SearchEngine::SearchFlags flags(0x7F);

        bool pending = false;
        const SearchResult complete = runJob(&library.fixture.engine, query, flags, &pending);
        QVERIFY(!pending);
        QVERIFY(complete.count() > 2);
        const SearchResult onDemand = runJob(&library.fixture.engine, query,
                                             flags | SearchEngine::SnippetsOnDemand, &pending);
        // Before they are asked for, no excerpt was made.
        QVERIFY(pending);

        QCOMPARE(onDemand.count(), complete.count());
        int excerpts = 0;
        int fileSnippets = 0;
        for (const QString &uuid : complete.uuids()) {
            QVERIFY2(onDemand.contains(uuid), qPrintable(uuid));
            QCOMPARE(onDemand.score(uuid), complete.score(uuid));
            QCOMPARE(onDemand.fullTextSnippet(uuid), complete.fullTextSnippet(uuid));
            const QList<SearchResult::FieldMatch> expected = complete.fieldMatches(uuid);
            const QList<SearchResult::FieldMatch> actual = onDemand.fieldMatches(uuid);
            QCOMPARE(actual.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                QCOMPARE(actual.at(i).field, expected.at(i).field);
                QCOMPARE(actual.at(i).text, expected.at(i).text);
            }
            excerpts += expected.size();
            fileSnippets += complete.fullTextSnippet(uuid).isEmpty() ? 0 : 1;
            QVERIFY(!onDemand.snippetsPending(uuid));
        }
        QVERIFY(excerpts > 0);
        // Free words find the files too; a field query finds none of them.
        QCOMPARE(fileSnippets > 0, !text.contains(QLatin1Char(':')));
    }

    void theListShowsTheSameRowsOnDemand_data() { addQueryKinds(); }

    // The old complete path and the new one through the real filter: the
    // same rows in the same order with the same texts.
    void theListShowsTheSameRowsOnDemand()
    {
        QFETCH(QString, text);
        Library library;
        SearchFilter onDemand;
        library.setUp(&onDemand, true);
        compareWithCompleteSearch(&library, &onDemand, text);
    }

    // The excerpts made for one text's rows are not shown for the next
    // text's: each search's rows read as the complete search gives them,
    // the same text searched again included.
    void theNextTextShowsItsOwnExcerpts()
    {
        Library library;
        SearchFilter onDemand;
        library.setUp(&onDemand, true);
        for (const QString &text : {QStringLiteral("protein"), QStringLiteral("enzyme kinase"),
                                    QStringLiteral("protein")}) {
            compareWithCompleteSearch(&library, &onDemand, text);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Excerpts are made for the rows shown and the rows a scroll brings in,
    // not for the rest.
    void onlyTheRowsShownGetTheirExcerpts()
    {
        Library library;
        SearchFilter filter;
        library.setUp(&filter, true);
        QVERIFY(search(&filter, QStringLiteral("protein")));
        const int rows = filter.rowCount();
        QVERIFY(rows > 8);
        for (int row = 0; row < rows; ++row)
            QVERIFY(filter.snippetsPending(filter.index(row, 0)));

        QVERIFY(showRows(&filter, 3));
        QVERIFY(filter.index(0, SearchFilter::SearchResultColumn)
                        .data()
                        .toString()
                        .contains(QLatin1String("<br><font color=\"#888888\">")));
        for (int row = 3; row < rows; ++row)
            QVERIFY(filter.snippetsPending(filter.index(row, 0)));

        // A scroll: the next rows are painted.
        for (int row = 3; row < 6; ++row)
            filter.data(filter.index(row, SearchFilter::SearchResultColumn));
        QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
        QVERIFY(changed.wait(TestTime::scaled(10000)));
        for (int row = 0; row < rows; ++row)
            QCOMPARE(filter.snippetsPending(filter.index(row, 0)), row >= 6);
    }

    // The filter reads each row's document once per search and again after
    // the source changed its rows.
    void rowsTheSourceChangesAreReadAgain()
    {
        Library library;
        SearchFilter filter;
        library.setUp(&filter, true);
        const auto listed = [&filter] {
            QSet<QString> uuids;
            for (int row = 0; row < filter.rowCount(); ++row)
                uuids.insert(uuidAt(filter, row));
            return uuids;
        };
        QVERIFY(search(&filter, QStringLiteral("tag:glacier")));
        const QSet<QString> before = listed();
        QVERIFY(before.size() > 2);

        // A hit leaves the list, and the row it had gets another document.
        int hitRow = -1;
        for (int row = 0; row < library.source.rowCount() && hitRow < 0; ++row) {
            const Document::Pointer document
                    = DocumentsModel::document(library.source.index(row, 0));
            if (before.contains(SearchEngineFixture::uuidOf(document)))
                hitRow = row;
        }
        QVERIFY(hitRow >= 0);
        const QString removed = SearchEngineFixture::uuidOf(library.documents.at(hitRow));
        library.source.removeRow(hitRow);
        QVERIFY(search(&filter, QStringLiteral("tag:sediment")));
        QVERIFY(search(&filter, QStringLiteral("tag:glacier")));
        QCOMPARE(listed(), QSet<QString>(before).subtract({removed}));

        library.source.item(0, 0)->setData(QVariant::fromValue(library.documents.at(hitRow)),
                                           DocumentsModel::DocumentRole);
        QVERIFY(search(&filter, QStringLiteral("tag:sediment")));
        QVERIFY(search(&filter, QStringLiteral("tag:glacier")));
        QVERIFY(listed().contains(removed));
    }

    // A field index left in its first form by an earlier version is made
    // again from the library: searches list the same rows with the same
    // texts as before. (The fixture's store knows no files, so the engine
    // attached again drops the page index: the field index alone is read.)
    void anIndexOfTheFirstFormIsMadeAgain()
    {
        Library library;
        const auto shownRows = [&library](const QString &text) {
            SearchFilter filter;
            library.setUp(&filter, false);
            filter.setSearchFlags(SearchEngine::SearchMetadata);
            QStringList rows;
            if (!search(&filter, text))
                return rows;
            for (int row = 0; row < filter.rowCount(); ++row)
                rows.append(filter.index(row, SearchFilter::SearchResultColumn).data().toString());
            return rows;
        };
        QVector<QStringList> before;
        for (const QString &text : {QStringLiteral("protein"), QStringLiteral("author:Smith"),
                                    QStringLiteral("glacier OR sediment")}) {
            before.append(shownRows(text));
            QVERIFY(before.last().size() > 2);
        }

        SqliteSearchEngine &engine = library.fixture.engine;
        engine.setDataStore(nullptr);
        const QString path = ProfileDataDir(&library.fixture.store)
                                     .filePath(QStringLiteral("search-index.sqlite"));
        QVERIFY(QFile::remove(path));
        QVERIFY(writeFirstFormSearchIndex(path,
                                          SqlDatabaseKey(Corvanta::Uuid::fromString(
                                                  library.fixture.store.account().profileUuid()))));
        engine.setDataStore(&library.fixture.store);
        library.fixture.indexAll();

        int kind = 0;
        for (const QString &text : {QStringLiteral("protein"), QStringLiteral("author:Smith"),
                                    QStringLiteral("glacier OR sediment")}) {
            QCOMPARE(shownRows(text), before.at(kind++));
        }
    }

    // A document the index still holds but the library no longer has is
    // left out of both results, whichever thread merged the hits.
    void aDocumentGoneFromTheLibraryIsLeftOut()
    {
        Library library;
        const QList<SearchParameters> query = library.parse(QStringLiteral("protein"));
        const SearchEngine::SearchFlags flags(0x7F);
        bool pending = false;
        const SearchResult before = runJob(&library.fixture.engine, query,
                                           flags | SearchEngine::SnippetsOnDemand, &pending);
        QVERIFY(before.count() > 2);
        // A hit without a file: its fields found it.
        Document::Pointer gone;
        for (const Document::Pointer &document : qAsConst(library.documents)) {
            if (before.contains(SearchEngineFixture::uuidOf(document))
                && document->files().isEmpty())
                gone = document;
        }
        QVERIFY(gone);
        // The group lets go of it without a word to the engine.
        library.fixture.group.removeDocument(gone);
        QVERIFY(!library.fixture.store.documentFromUuid(SearchEngineFixture::uuidOf(gone)));

        const SearchResult complete = runJob(&library.fixture.engine, query, flags, &pending);
        const SearchResult onDemand = runJob(&library.fixture.engine, query,
                                             flags | SearchEngine::SnippetsOnDemand, &pending);
        QCOMPARE(complete.count(), before.count() - 1);
        QVERIFY(!complete.contains(SearchEngineFixture::uuidOf(gone)));
        QStringList expected = complete.uuids();
        QStringList actual = onDemand.uuids();
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
    }

    // The documents of a file are kept between searches: a file attached
    // to one more document finds it with the next search.
    void aFileFindsTheDocumentsItIsAttachedToLater()
    {
        Library library;
        const QList<SearchParameters> query = library.parse(library.unique);
        const SearchEngine::SearchFlags flags
                = SearchEngine::SearchFlags(0x7F) | SearchEngine::SnippetsOnDemand;
        bool pending = false;
        const SearchResult before = runJob(&library.fixture.engine, query, flags, &pending);
        const QString added = SearchEngineFixture::uuidOf(library.documents.at(2));
        QVERIFY(before.count() > 2);
        QVERIFY(!before.contains(added));

        library.fixture.attach(library.documents.at(2), library.dir.filePath("file-1.pdf"));
        // The store's word on the file queues it for indexing again.
        library.fixture.indexAll();
        const SearchResult after = runJob(&library.fixture.engine, query, flags, &pending);
        QCOMPARE(after.count(), before.count() + 1);
        QVERIFY(after.contains(added));
        QVERIFY(!after.fullTextSnippet(added).isEmpty());
    }

    // Hits that come in several batches make the result one batch of them
    // all makes, whichever batch is the larger: a small first batch (the
    // task's first page) followed by the rest, and the other way round.
    void batchesMakeTheResultOfOne()
    {
        Library library;
        const QList<SearchParameters> query = library.parse(QStringLiteral("protein"));
        const SearchEngine::SearchFlags flags
                = SearchEngine::SearchFlags(0x7F) | SearchEngine::SnippetsOnDemand;
        // A hit the library no longer has is left out wherever it comes.
        const QString gone = Corvanta::Uuid::createUuid().toString(
                Corvanta::Uuid::WithoutCurlyBrackets);
        SqliteSearchJob::Batch small;
        for (int i = 0; i < 4; ++i)
            small.addScored({SearchEngineFixture::uuidOf(library.documents.at(i)), 5, i + 1});
        small.addScored({gone, 3, 99});
        SqliteSearchJob::Batch large;
        // The fourth document comes again, with another score.
        for (int i = 3; i < 30; ++i) {
            large.addScored(
                    {SearchEngineFixture::uuidOf(library.documents.at(i)), 1 + i % 4, i + 1});
        }
        large.addScored({gone, 2, 98});
        SqliteSearchJob::Batch all;
        for (const SqliteSearchJob::Batch *batch : {&small, &large}) {
            for (const SqliteSearchJob::ScoredMatch &match : batch->scored)
                all.addScored(match);
        }

        const auto run = [&](const QList<const SqliteSearchJob::Batch *> &batches) {
            const SearchJob::Pointer job = library.fixture.engine.createSearchJob(query, flags);
            auto *sqliteJob = qobject_cast<SqliteSearchJob *>(job.data());
            if (!sqliteJob)
                return SearchResult();
            for (const SqliteSearchJob::Batch *batch : batches)
                sqliteJob->addBatch(*batch);
            return job->result();
        };
        const SearchResult expected = run({&all});
        QCOMPARE(expected.count(), 30);
        QVERIFY(!expected.contains(gone));
        QCOMPARE(expected.score(SearchEngineFixture::uuidOf(library.documents.at(3))), 4);
        for (const auto &order : {QList<const SqliteSearchJob::Batch *> {&small, &large},
                                  QList<const SqliteSearchJob::Batch *> {&large, &small}}) {
            const SearchResult actual = run(order);
            QCOMPARE(actual.count(), expected.count());
            for (int i = 0; i < 30; ++i) {
                const QString uuid = SearchEngineFixture::uuidOf(library.documents.at(i));
                // The later batch's score holds, as in the batch of all.
                const int score
                        = order.first() == &large && i == 3 ? 5 : expected.score(uuid);
                QCOMPARE(actual.score(uuid), score);
                QVERIFY(actual.snippetsPending(uuid));
            }
        }
    }

    // Five texts typed in quick succession: one search finishes, for the
    // last text, and no result of an older text reaches the list.
    void typingCancelsTheOlderSearches()
    {
        Library library;
        SearchFilter reference;
        library.setUp(&reference, false);
        QVERIFY(search(&reference, QStringLiteral("glacier")));
        QSet<QString> expected;
        for (int row = 0; row < reference.rowCount(); ++row)
            expected.insert(uuidAt(reference, row));
        QVERIFY(!expected.isEmpty());
        library.fixture.engine.waitForFinished();

        SearchFilter filter;
        library.setUp(&filter, true);
        QStringList listed; // every row the list shows at any update
        connect(&filter, &SearchFilter::updated, this, [&] {
            for (int row = 0; row < filter.rowCount(); ++row)
                listed.append(uuidAt(filter, row));
        });
        QSignalSpy searches(&library.fixture.engine, &SearchEngine::searchFinishedSignal);
        QSignalSpy filterFinished(&filter, &SearchFilter::searchFinished);

        for (const QString &text :
             {QStringLiteral("protein"), QStringLiteral("enzyme"), QStringLiteral("kinase"),
              QStringLiteral("polymer"), QStringLiteral("glacier")}) {
            filter.setFilterFixedString(text);
        }
        while (filter.searchInProgress())
            QVERIFY(filterFinished.wait(TestTime::scaled(10000)));
        library.fixture.engine.waitForFinished();
        QCoreApplication::processEvents();

        QCOMPARE(searches.count(), 1);
        QVERIFY(!listed.isEmpty());
        for (const QString &uuid : qAsConst(listed))
            QVERIFY2(expected.contains(uuid), qPrintable(uuid));
        QCOMPARE(filter.rowCount(), expected.size());
    }
};

CORVANTA_TEST_CLASS(SearchAsYouTypeTest)

#include "tst_SearchAsYouType.moc"
