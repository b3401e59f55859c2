// Searching a library of 10,000 documents with 1,000 attached PDFs of
// generated text: the time to index the PDFs (next to pdftotext over the same
// files) and to index it all once through the search engine, then a fixed
// mix of queries (one word, a prefix as typed, two words, a phrase, a field
// and an OR) typed into the search filter of a documents list, timed until
// the rows a list shows first are ready (order, scores and the snippets of
// those rows), next to asyncSearch run to its finished() (every excerpt made,
// and excerpts left to the rows shown) and to the same
// expressions run as bare SQLite MATCH queries on the same index files.

#include "LibraryLoadFixture.h"
#include "common/GeneratedText.h"
#include "data/DocumentFile.h"
#include "data/DocumentSearchParser.h"
#include "data/DocumentSearchUtils.h"
#include "data/DocumentsModel.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/ProfileDataDir.h"
#include "data/search/IndexingQueue.h"
#include "data/search/SearchFilter.h"
#include "data/search/SqliteSearchEngine.h"
#include "libCorvanta/Uuid.h"
#include "shared/jobs/TaskThread.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/utils/SecureHash.h"
#include "textExtraction/FullTextCache.h"
#include "textExtraction/SqliteFtsUtils.h"
#include "textExtraction/SqliteFullTextIndex.h"
#include "textExtraction/SqliteSearchIndex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

const int searchBenchDocuments = 10000;
const int searchBenchPdfs = 1000;
const int searchBenchRounds = 20;
// The rows a documents list shows without scrolling.
const int searchBenchRowsInView = 25;

const char *const searchBenchWords[] = {
        "protein",  "folding", "enzyme",  "kinase",   "membrane", "receptor", "neuron",
        "synapse",  "cortex",  "genome",  "sequence", "variant",  "climate",  "ocean",
        "sediment", "glacier", "carbon",  "nitrogen", "catalyst", "polymer",  "lattice",
        "photon",   "quantum", "entropy", "network",  "learning", "gradient", "tensor",
        "survey",   "cohort",  "trial",   "placebo",  "dosage",   "outcome",  "species",
        "habitat",  "pollen",  "fungus",  "virus",    "antibody", "vaccine",  "signal",
};
const int searchBenchWordCount = int(sizeof(searchBenchWords) / sizeof(searchBenchWords[0]));

// The queries as a user types them in the search box.
const char *const searchBenchQueries[] = {
        "protein", // one word
        "prot", // a prefix, as typed so far
        "enzyme kinase", // two words
        "\"protein folding\"", // a phrase
        "author:Smith", // a field
        "glacier OR sediment", // an alternative
};

// Deterministic text: words of a stream seeded by n.
QString searchBenchText(int seed, int words)
{
    return generatedText(searchBenchWords, searchBenchWordCount, seed, words);
}

bool searchBenchWritePdf(const QString &path, int seed)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QRect(40, 40, 500, 740), Qt::TextWordWrap,
                         searchBenchText(seed * 3 + page, 250));
    }
    return painter.end();
}

double percentile(QVector<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int index = qBound(0, int(fraction * (values.size() - 1) + 0.5), values.size() - 1);
    return values.at(index);
}

void searchBenchSpin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The library in an encrypted library database, written through the store.
struct SearchBenchLibrary
{
    SearchBenchLibrary()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        store.reset(new LocalDataStore(dir.path(), account, account.newDatabaseKey(), nullptr,
                                       QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(
                                               Notification::Pointer(), {}))));
        QList<Document::Pointer> documents;
        for (int i = 0; i < searchBenchDocuments; ++i) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, searchBenchText(i, 8));
            document->setFieldValue(DocumentEnums::AbstractField, searchBenchText(i + 50000, 60));
            document->setFieldValue(
                    DocumentEnums::AuthorsField,
                    QList<QStringList> {{QStringLiteral("Ann"),
                                         i % 25 == 0 ? QStringLiteral("Smith")
                                                     : QStringLiteral("Lee%1").arg(i % 700)},
                                        {QStringLiteral("Bo"), QStringLiteral("Berg")}});
            document->setFieldValue(DocumentEnums::PublicationField,
                                    QStringLiteral("Journal %1").arg(i % 90));
            document->setFieldValue(DocumentEnums::YearField, 1980 + i % 40);
            document->setTags({QLatin1String(searchBenchWords[i % searchBenchWordCount])});
            if (i < searchBenchPdfs) {
                const QString path = dir.filePath(QStringLiteral("file-%1.pdf").arg(i));
                if (searchBenchWritePdf(path, i)) {
                    pdfPaths.append(path);
                    document->setFiles(
                            {DocumentFile(SecureHash(QCryptographicHash::Sha1).fileHash(path),
                                          QUrl::fromLocalFile(path))});
                    ++pdfs;
                }
            }
            documents.append(document);
        }
        store->startTransaction();
        store->groupFromId(0)->addDocuments(documents);
        store->endTransaction();
    }

    // Indexes everything once, the files the engine's file check finds
    // included; returns the seconds it took.
    double index()
    {
        QElapsedTimer timer;
        timer.start();
        engine.setDataStore(store.data());
        do {
            engine.updateIndex();
            engine.taskThread()->waitForDone();
            // The file check reports through the event loop.
            QCoreApplication::processEvents();
        } while (!engine.indexingQueue()->changedDocumentFiles().isEmpty());
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Lets the field index commit what it gathered, for the bare reader.
        searchBenchSpin(1500);
        return seconds;
    }

    double searchMs(const QList<SearchParameters> &query, SearchEngine::SearchFlags extraFlags = {})
    {
        QElapsedTimer timer;
        timer.start();
        const SearchJob::Pointer job = engine.asyncSearch(
                query, SearchEngine::SearchMetadata | SearchEngine::SearchFullText | extraFlags);
        if (!job)
            return 0;
        QEventLoop loop;
        bool finished = false;
        QObject::connect(job.data(), &WorkerJob::finished, &loop, [&loop, &finished] {
            finished = true;
            loop.quit();
        });
        job->start();
        if (!finished)
            loop.exec();
        const double ms = timer.nsecsElapsed() / 1e6;
        lastResult = job->result();
        lastCount = lastResult.count();
        return ms;
    }

    // The PDFs alone put into a page index of their own, text extraction
    // included (an empty cache of their own); returns the seconds.
    double indexPdfs()
    {
        QTemporaryDir indexDir;
        SqliteFullTextIndex index(indexDir.filePath(QStringLiteral("pages.sqlite")),
                                  SqlDatabaseKey(Corvanta::Uuid::createUuid()));
        FullTextCache cache(indexDir.filePath(QStringLiteral("cache")));
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : qAsConst(pdfPaths))
            SqliteSearchEngine::IndexFileTask(&index, path, &cache).run();
        return timer.nsecsElapsed() / 1e9;
    }

    // pdftotext over the same files, one process per file; -1 without it.
    double pdftotext()
    {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : qAsConst(pdfPaths)) {
            QProcess process;
            process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
            if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0) {
                return -1;
            }
        }
        return timer.nsecsElapsed() / 1e9;
    }

    QTemporaryDir dir;
    Account account;
    QScopedPointer<LocalDataStore> store;
    SqliteSearchEngine engine;
    QStringList pdfPaths;
    int pdfs = 0;
    int lastCount = 0;
    SearchResult lastResult;
};

// Documents whose presence or score differs between two results.
int searchBenchDifferences(const SearchResult &a, const SearchResult &b)
{
    int differences = 0;
    for (const QString &uuid : a.uuids()) {
        if (!b.contains(uuid) || b.score(uuid) != a.score(uuid))
            ++differences;
    }
    for (const QString &uuid : b.uuids()) {
        if (!a.contains(uuid))
            ++differences;
    }
    return differences;
}

// The search box of a documents list: a search filter over a documents model
// of the library, sorted by relevance as the list shows it.
struct SearchBenchList
{
    explicit SearchBenchList(SearchBenchLibrary *library)
        : model(library->store.data())
    {
        filter.setSearchEngine(&library->engine);
        filter.setSearchFlags(SearchEngine::SearchFlags(0x7F));
        filter.setSourceModel(&model);
        filter.setSortRole(DocumentsModel::SortRole);
        filter.setDynamicSortFilter(true);
        filter.sort(SearchFilter::SearchResultColumn, Qt::DescendingOrder);
    }

    // From the text given to the filter until the rows in view are ready:
    // the search finished, the rows ordered and their texts made.
    double searchMs(const QString &text)
    {
        QElapsedTimer timer;
        timer.start();
        filter.setFilterFixedString(text);
        if (filter.searchInProgress()) {
            QEventLoop loop;
            QObject::connect(&filter, &SearchFilter::searchFinished, &loop, [&] {
                if (!filter.searchInProgress())
                    loop.quit();
            });
            loop.exec();
        }
        rows = filter.rowCount();
        const int shown = qMin(rows, searchBenchRowsInView);
        // As a view paints them: asking for the texts asks for the excerpts.
        for (int row = 0; row < shown; ++row)
            filter.data(filter.index(row, SearchFilter::SearchResultColumn));
        const auto pending = [&] {
            for (int row = 0; row < shown; ++row) {
                if (filter.snippetsPending(filter.index(row, 0)))
                    return true;
            }
            return false;
        };
        if (pending()) {
            QEventLoop loop;
            QObject::connect(&filter, &QAbstractItemModel::dataChanged, &loop, [&] {
                if (!pending())
                    loop.quit();
            });
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        shownText.clear();
        for (int row = 0; row < shown; ++row)
            shownText
                    += filter.data(filter.index(row, SearchFilter::SearchResultColumn)).toString();
        return timer.nsecsElapsed() / 1e6;
    }

    DocumentsModel model;
    SearchFilter filter;
    int rows = 0;
    QString shownText;
};

// Every MATCH of the query on both index files, stepped to the end.
struct SearchBenchBareReader
{
    explicit SearchBenchBareReader(DataStore *store)
    {
        ProfileDataDir dataDir(store);
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(store->account().profileUuid()));
        fields = SqliteDatabase::create(dataDir.filePath(QStringLiteral("search-index.sqlite")),
                                        SqliteDatabase::ReadOnly, &key);
        pages = SqliteDatabase::create(dataDir.filePath(QStringLiteral("pages-index.sqlite")),
                                       SqliteDatabase::ReadOnly, &key);
    }

    static qint64 run(SqliteDatabase::Pointer db, const QString &sql,
                      const QVector<SqliteFtsUtils::MatchAlternative> &alternatives)
    {
        qint64 rows = 0;
        for (const SqliteFtsUtils::MatchAlternative &alternative : alternatives) {
            SqliteQuery query(db);
            query.prepare(sql);
            query.bindValue(":query", alternative.expression);
            if (!query.exec())
                continue;
            while (query.next())
                ++rows;
        }
        return rows;
    }

    double searchMs(const QList<SearchParameters> &query)
    {
        QElapsedTimer timer;
        timer.start();
        rows = run(
                fields,
                QStringLiteral("SELECT docid FROM DocumentFullText "
                               "WHERE DocumentFullText MATCH :query"),
                SqliteSearchIndex::ftsSearchQuery(DocumentSearchUtils::toSqliteSearchQuery(query)));
        rows += run(pages, QStringLiteral("SELECT docid FROM PageFullText WHERE text MATCH :query"),
                    SqliteFtsUtils::parseMatchExpression(
                            DocumentSearchUtils::toSqliteFullTextQuery(query)));
        return timer.nsecsElapsed() / 1e6;
    }

    SqliteDatabase::Pointer fields;
    SqliteDatabase::Pointer pages;
    qint64 rows = 0;
};

void BM_SearchEngineQueryMix(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("the PDFs are drawn with QPdfWriter, which needs a QGuiApplication");
        return;
    }
    Document::initClass();

    SearchBenchLibrary library;
    const double pdfSeconds = library.indexPdfs();
    const double pdftotextSeconds = library.pdftotext();
    const double indexSeconds = library.index();
    SearchBenchBareReader bare(library.store.data());
    SearchBenchList list(&library);

    DocumentSearchParser parser;
    library.engine.setupQueryParser(&parser);
    QList<QList<SearchParameters>> queries;
    for (const char *text : searchBenchQueries)
        queries.append(parser.parse(QString::fromUtf8(text)));

    QVector<double> listMs;
    QVector<double> engineMs;
    QVector<double> onDemandMs;
    QVector<double> bareMs;
    int found = 0;
    int differences = 0;
    qint64 listRows = 0;
    for (auto _ : state) {
        QElapsedTimer round;
        round.start();
        for (int i = 0; i < searchBenchRounds; ++i) {
            for (int q = 0; q < queries.size(); ++q) {
                listMs.append(list.searchMs(QString::fromUtf8(searchBenchQueries[q])));
                listRows += list.rows;
                engineMs.append(library.searchMs(queries.at(q)));
                found += library.lastCount;
                const SearchResult complete = library.lastResult;
                onDemandMs.append(library.searchMs(queries.at(q), SearchEngine::SnippetsOnDemand));
                differences += searchBenchDifferences(complete, library.lastResult);
                bareMs.append(bare.searchMs(queries.at(q)));
            }
        }
        state.SetIterationTime(round.nsecsElapsed() / 1e9);
    }
    state.counters["pdf_index_s"] = pdfSeconds;
    state.counters["pdftotext_s"] = pdftotextSeconds;
    state.counters["pdf_index_per_pdftotext"]
            = pdftotextSeconds > 0 ? pdfSeconds / pdftotextSeconds : 0;
    state.counters["index_s"] = indexSeconds;
    state.counters["documents_per_s"] = searchBenchDocuments / indexSeconds;
    state.counters["first_rows_p50_ms"] = percentile(listMs, 0.5);
    state.counters["first_rows_p95_ms"] = percentile(listMs, 0.95);
    // Each query kind on its own: the goal holds for every one of them.
    for (int q = 0; q < queries.size(); ++q) {
        QVector<double> kindMs;
        for (int i = q; i < listMs.size(); i += queries.size())
            kindMs.append(listMs.at(i));
        state.counters["kind" + std::to_string(q) + "_p50_ms"] = percentile(kindMs, 0.5);
        state.counters["kind" + std::to_string(q) + "_p95_ms"] = percentile(kindMs, 0.95);
    }
    state.counters["rows_per_query"] = listMs.isEmpty() ? 0 : double(listRows) / listMs.size();
    state.counters["engine_p50_ms"] = percentile(engineMs, 0.5);
    state.counters["engine_p95_ms"] = percentile(engineMs, 0.95);
    // The same search leaving the excerpts to the rows shown.
    state.counters["engine_on_demand_p50_ms"] = percentile(onDemandMs, 0.5);
    state.counters["engine_on_demand_p95_ms"] = percentile(onDemandMs, 0.95);
    state.counters["bare_match_p50_ms"] = percentile(bareMs, 0.5);
    state.counters["bare_match_p95_ms"] = percentile(bareMs, 0.95);
    state.counters["queries"] = engineMs.size();
    state.counters["hits_per_query"] = engineMs.isEmpty() ? 0 : double(found) / engineMs.size();
    // Hits found or scored differently with excerpts left to the rows shown;
    // must be 0.
    state.counters["on_demand_differences"] = differences;
    state.counters["pdfs"] = library.pdfs;
}
BENCHMARK(BM_SearchEngineQueryMix)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
