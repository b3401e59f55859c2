// Sorting and narrowing the documents list of the generated library of
// 100,000 documents: a sort proxy over the documents model sorted by its
// sort values (title, authors, added) next to std::sort of the same keys in
// a vector; the main window's chain (collection filter, field-query and
// search-box filters, column filter) sorted through the column filter next
// to std::sort of the same keys with one collator; the first paint of the
// documents table over that chain next to the library's load, and the first
// paint of the documents view (its column filter, header and delegates) in
// the table and citations modes next to the same load; and the
// selected-collection proxy on a folder holding half the documents next to
// a plain loop asking the same filters; each reports the ratio, and the
// model's resident memory per row.

#include "LibraryLoadFixture.h"

#include "common/DocumentsViewSetup.h"

#include "data/DocumentsModel.h"
#include "data/search/SearchFilter.h"
#include "libCorvanta/TableView.h"
#include "shared/ColumnFilter.h"
#include "data/Folder.h"
#include "data/FolderDocumentsFilter.h"
#include "data/Group.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentMapper.h"
#include "data/RemoteDataStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteUtils.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"

#include <QCollator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSortFilterProxyModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The generated library opened once as the program opens it, by the synced
// store, with its documents model and a folder "Half" above half of the
// generated folders.
struct OpenedLibrary
{
    OpenedLibrary()
    {
        // The synced store files each document in its group by the
        // document's sync row: the generated documents get theirs, as
        // documents of the personal library after a sync.
        {
            SqliteDatabase::Pointer db = LocalDatabaseHandler::loadDatabase(
                    generated.dir.path(), generated.account, generated.name(),
                    DatabaseLoaderImpl::schemaPaths(), nullptr);
            SqliteUtils::exec(
                    db,
                    QStringLiteral("INSERT INTO RemoteDocuments (documentId, groupId, "
                                   "status, inTrash) SELECT id, 0, '%1', 0 FROM "
                                   "Documents")
                            .arg(DocumentMapper::statusName(RemoteEnums::ObjectUnchanged)));
            LocalDatabaseHandler::unloadDatabase(db);
        }
        QElapsedTimer loadTimer;
        loadTimer.start();
        store.reset(new RemoteDataStore(generated.dir.path(), generated.account));
        QElapsedTimer folderTimer;
        folderTimer.start();
        Group *library = store->groupFromId(0);
        const QList<Folder *> folders = library->topLevelFolders();
        half = new Folder(QStringLiteral("Half"), nullptr, library, nullptr, false);
        library->addFolders({half});
        for (int i = 0; i < folders.size() / 2; ++i)
            folders.at(i)->setParentFolder(half);
        const qint64 folderNanoseconds = folderTimer.nsecsElapsed();

        const double before = LibraryLoadFixture::residentMegabytes();
        model.reset(new DocumentsModel(store.data()));
        // The folder above is not part of a load: it is taken off.
        loadSeconds = (loadTimer.nsecsElapsed() - folderNanoseconds) / 1e9;
        modelBytesPerRow = (LibraryLoadFixture::residentMegabytes() - before) * 1024 * 1024
                / qMax(1, model->rowCount());
    }

    LibraryLoadFixture generated;
    QScopedPointer<RemoteDataStore> store;
    QScopedPointer<DocumentsModel> model;
    Folder *half = nullptr;
    double modelBytesPerRow = 0;
    // The store opened and the documents model built.
    double loadSeconds = 0;
};

OpenedLibrary &openedLibrary()
{
    LibraryLoadFixture::ensureApplication();
    static OpenedLibrary library;
    return library;
}

// A figure over a library that did not load would measure nothing.
bool libraryLoaded(benchmark::State &state, const OpenedLibrary &library)
{
    if (library.model->rowCount() == LibraryLoadFixture::documentCount)
        return true;
    state.SkipWithError("the generated library did not load into the documents model");
    return false;
}

// The order of the sort proxy's own comparison for the kinds of sort value
// the model gives.
bool sortKeyLessThan(const QVariant &left, const QVariant &right)
{
    if (left.userType() == QMetaType::QDateTime && right.userType() == QMetaType::QDateTime)
        return left.toDateTime() < right.toDateTime();
    if (left.userType() == QMetaType::QString && right.userType() == QMetaType::QString)
        return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
    return left.toString() < right.toString();
}

void BM_SortDocumentsBySortRole(benchmark::State &state)
{
    OpenedLibrary &library = openedLibrary();
    if (!libraryLoaded(state, library))
        return;
    const auto field = static_cast<DocumentEnums::Field>(state.range(0));
    const int column = library.model->columnForField(field);
    std::vector<QVariant> keys;
    keys.reserve(library.model->rowCount());
    for (int row = 0; row < library.model->rowCount(); ++row)
        keys.push_back(library.model->index(row, column).data(DocumentsModel::SortRole));

    QSortFilterProxyModel proxy;
    proxy.setSortRole(DocumentsModel::SortRole);
    proxy.setSourceModel(library.model.data());
    double proxySeconds = 0;
    double vectorSeconds = 0;
    for (auto _ : state) {
        proxy.sort(-1);
        QElapsedTimer proxyTimer;
        proxyTimer.start();
        proxy.sort(column);
        const double proxyTime = proxyTimer.nsecsElapsed() / 1e9;

        std::vector<QVariant> copy = keys;
        QElapsedTimer vectorTimer;
        vectorTimer.start();
        std::sort(copy.begin(), copy.end(), sortKeyLessThan);
        benchmark::DoNotOptimize(copy.data());
        vectorSeconds += vectorTimer.nsecsElapsed() / 1e9;
        proxySeconds += proxyTime;
        state.SetIterationTime(proxyTime);
    }
    const double iterations = double(state.iterations());
    state.counters["proxy_ms"] = proxySeconds / iterations * 1000;
    state.counters["std_sort_ms"] = vectorSeconds / iterations * 1000;
    state.counters["proxy_to_std_sort_ratio"] = proxySeconds / vectorSeconds;
    state.counters["rows"] = proxy.rowCount();
    state.counters["model_bytes_per_row"] = library.modelBytesPerRow;
}
BENCHMARK(BM_SortDocumentsBySortRole)
        ->Arg(DocumentEnums::TitleField)
        ->Arg(DocumentEnums::AuthorsField)
        ->Arg(DocumentEnums::AddedField)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

// The main window's documents list: the collection filter on the whole
// library, the field-query filter (flags 5), the search-box filter (flags
// 127) sorting by the sort role with locale-aware comparison, and the
// column filter of the table.
struct DocumentsListChain
{
    // Over the library's documents model unless given another.
    explicit DocumentsListChain(OpenedLibrary &library, DocumentsModel *documents = nullptr)
    {
        folderFilter.setSourceModel(documents ? documents : library.model.data());
        folderFilter.setFilterObject(library.store->groupFromId(0));
        folderFilter.ensureUpToDate();
        fieldFilter.setSearchFlags(SearchEngine::SearchFlags(0x05));
        fieldFilter.setSourceModel(&folderFilter);
        searchFilter.setSearchFlags(SearchEngine::SearchFlags(0x7F));
        searchFilter.setSortRole(DocumentsModel::SortRole);
        searchFilter.setSortLocaleAware(true);
        searchFilter.setSourceModel(&fieldFilter);
        columns.setSourceModel(&searchFilter);
    }

    static QList<int> tableColumns()
    {
        return {DocumentEnums::FavouriteField,      DocumentEnums::ReadField,
                DocumentEnums::AttachmentIconField, DocumentEnums::AuthorsField,
                DocumentEnums::TitleField,          DocumentEnums::YearField,
                DocumentEnums::PublicationField,    DocumentEnums::AddedField};
    }

    static QList<int> searchColumns()
    {
        return {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                DocumentEnums::AttachmentIconField, DocumentEnums::SearchResultField};
    }

    FolderDocumentsFilter folderFilter;
    SearchFilter fieldFilter;
    SearchFilter searchFilter;
    ColumnFilter columns;
};

// A sort value as std::sort compares it: numbers, times, or text by one
// collator; empty values first.
struct DocumentsListSortKey
{
    int kind = 0; // 0 empty, 1 number, 2 time, 3 text
    int number = 0;
    QDateTime time;
    QString text;
};

DocumentsListSortKey documentsListSortKey(const QVariant &value)
{
    DocumentsListSortKey key;
    if (!value.isValid() || value.toString().isEmpty())
        return key;
    if (value.userType() == QMetaType::Int) {
        key.kind = 1;
        key.number = value.toInt();
    } else if (value.userType() == QMetaType::QDateTime) {
        key.kind = 2;
        key.time = value.toDateTime();
    } else {
        key.kind = 3;
        key.text = value.toString();
    }
    return key;
}

void BM_SortDocumentsListChain(benchmark::State &state)
{
    OpenedLibrary &library = openedLibrary();
    if (!libraryLoaded(state, library))
        return;
    const auto field = static_cast<DocumentEnums::Field>(state.range(0));
    const bool relevance = field == DocumentEnums::SearchResultField;
    DocumentsListChain chain(library);
    chain.columns.setColumns(relevance ? DocumentsListChain::searchColumns()
                                       : DocumentsListChain::tableColumns());
    if (relevance) {
        // A search whose result holds every document, scores spread over
        // a few values.
        SearchResult result;
        for (int row = 0; row < library.model->rowCount(); ++row) {
            const Document::Pointer document
                    = DocumentsModel::document(library.model->index(row, 0));
            result.addResult(document->fieldValue<QString>(DocumentEnums::UuidField), {}, row % 17);
        }
        chain.searchFilter.setFilterFixedString(QStringLiteral("everything"));
        chain.searchFilter.searchResultReady(result);
    }
    const int proxyColumn = chain.columns.columns().indexOf(field);
    const Qt::SortOrder order = relevance ? Qt::DescendingOrder : Qt::AscendingOrder;

    // The same keys, read once, for the reference sort.
    std::vector<DocumentsListSortKey> keys;
    keys.reserve(chain.fieldFilter.rowCount());
    for (int row = 0; row < chain.fieldFilter.rowCount(); ++row) {
        const QModelIndex index = chain.fieldFilter.index(row, field);
        if (relevance) {
            DocumentsListSortKey key;
            key.kind = 1;
            key.number = row % 17;
            keys.push_back(key);
        } else {
            keys.push_back(documentsListSortKey(index.data(DocumentsModel::SortRole)));
        }
    }
    QCollator collator;
    const auto less
            = [&collator](const DocumentsListSortKey &left, const DocumentsListSortKey &right) {
                  if (left.kind != right.kind)
                      return left.kind < right.kind;
                  switch (left.kind) {
                  case 1:
                      return left.number < right.number;
                  case 2:
                      return left.time < right.time;
                  case 3:
                      return collator.compare(left.text, right.text) < 0;
                  default:
                      return false;
                  }
              };

    double proxySeconds = 0;
    double vectorSeconds = 0;
    for (auto _ : state) {
        chain.searchFilter.sort(-1);
        QElapsedTimer proxyTimer;
        proxyTimer.start();
        chain.columns.sort(proxyColumn, order);
        const double proxyTime = proxyTimer.nsecsElapsed() / 1e9;

        std::vector<DocumentsListSortKey> copy = keys;
        QElapsedTimer vectorTimer;
        vectorTimer.start();
        std::sort(copy.begin(), copy.end(), less);
        benchmark::DoNotOptimize(copy.data());
        vectorSeconds += vectorTimer.nsecsElapsed() / 1e9;
        proxySeconds += proxyTime;
        state.SetIterationTime(proxyTime);
    }
    const double iterations = double(state.iterations());
    state.counters["chain_ms"] = proxySeconds / iterations * 1000;
    state.counters["std_sort_ms"] = vectorSeconds / iterations * 1000;
    state.counters["chain_to_std_sort_ratio"] = proxySeconds / vectorSeconds;
    state.counters["rows"] = chain.columns.rowCount();
}
BENCHMARK(BM_SortDocumentsListChain)
        ->Arg(DocumentEnums::TitleField)
        ->Arg(DocumentEnums::AuthorsField)
        ->Arg(DocumentEnums::AddedField)
        ->Arg(DocumentEnums::YearField)
        ->Arg(DocumentEnums::SearchResultField)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

// Shows a documents list at the window's size and grabs its first paint,
// with what it reads and lays out of the rows; the seconds since the timer
// started.
double documentsListFirstPaintSeconds(QWidget &table, const QElapsedTimer &timer)
{
    table.resize(1200, 800);
    table.show();
    const QImage frame = table.grab().toImage();
    const double time = timer.nsecsElapsed() / 1e9;
    benchmark::DoNotOptimize(frame.constBits());
    return time;
}

void reportDocumentsListFirstPaint(benchmark::State &state, double paintSeconds,
                                   const OpenedLibrary &library)
{
    const double iterations = double(state.iterations());
    state.counters["first_paint_ms"] = paintSeconds / iterations * 1000;
    state.counters["load_ms"] = library.loadSeconds * 1000;
    state.counters["first_paint_to_load_ratio"] = paintSeconds / iterations / library.loadSeconds;
}

// From the chain's construction to the first paint of the table in the
// table mode (sorted by authors, as that mode starts), next to the load.
void BM_DocumentsTableFirstPaint(benchmark::State &state)
{
    OpenedLibrary &library = openedLibrary();
    if (!libraryLoaded(state, library))
        return;
    double paintSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DocumentsListChain chain(library);
        chain.columns.setColumns(DocumentsListChain::tableColumns());
        Corvanta::TableView table;
        table.setModel(&chain.columns);
        table.setSortingEnabled(true);
        table.sortByColumn(DocumentsListChain::tableColumns().indexOf(DocumentEnums::AuthorsField),
                           Qt::AscendingOrder);
        const double time = documentsListFirstPaintSeconds(table, timer);
        paintSeconds += time;
        state.SetIterationTime(time);
    }
    reportDocumentsListFirstPaint(state, paintSeconds, library);
}
BENCHMARK(BM_DocumentsTableFirstPaint)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

// The documents model of the citations mode once the style registry has
// stored every document's formatted citation: the citation column reads it.
class FormattedCitationsModel : public DocumentsModel
{
public:
    explicit FormattedCitationsModel(DataStore *store)
        : DocumentsModel(store)
    {
        const int column = columnForField(DocumentEnums::CitationField);
        for (int row = 0; row < rowCount(); ++row) {
            const Document::Pointer document = DocumentsModel::document(index(row, column));
            document->setFieldValue(
                    DocumentEnums::CitationField,
                    QStringLiteral("%1 (%2). <i>%3</i>. %4.")
                            .arg(document->fieldValue<QString>(DocumentEnums::AuthorsField),
                                 document->fieldValue<QString>(DocumentEnums::YearField),
                                 document->fieldValue<QString>(DocumentEnums::TitleField),
                                 document->fieldValue<QString>(DocumentEnums::PublicationField)));
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole
            && index.column() == columnForField(DocumentEnums::CitationField))
            return DocumentsModel::document(index)->fieldValue<QString>(
                    DocumentEnums::CitationField);
        return DocumentsModel::data(index, role);
    }
};

// From the chain's construction to the first paint of the documents view
// in a mode (sorted as the mode starts), next to the load.
void BM_DocumentsViewFirstPaint(benchmark::State &state)
{
    OpenedLibrary &library = openedLibrary();
    if (!libraryLoaded(state, library))
        return;
    const auto mode = static_cast<DocumentsView::ViewMode>(state.range(0));
    DocumentsModel *model = library.model.data();
    static QScopedPointer<FormattedCitationsModel> citations;
    if (mode == DocumentsView::CitationsView) {
        if (!citations)
            citations.reset(new FormattedCitationsModel(library.store.data()));
        model = citations.data();
    }
    double paintSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DocumentsListChain chain(library, model);
        // The view brings its own column filter.
        chain.columns.setSourceModel(nullptr);
        DocumentsTableView table;
        DocumentsView view(&table, nullptr, nullptr);
        configureDocumentsViewAsMainWindow(view);
        view.setDocumentsModel(&chain.searchFilter);
        view.setViewMode(mode);
        const double time = documentsListFirstPaintSeconds(table, timer);
        paintSeconds += time;
        state.SetIterationTime(time);
        state.counters["rows"] = view.rowCount();
    }
    reportDocumentsListFirstPaint(state, paintSeconds, library);
}
BENCHMARK(BM_DocumentsViewFirstPaint)
        ->Arg(DocumentsView::TableView)
        ->Arg(DocumentsView::CitationsView)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

void BM_FolderDocumentsFilterOnHalfTheLibrary(benchmark::State &state)
{
    OpenedLibrary &library = openedLibrary();
    if (!libraryLoaded(state, library))
        return;
    QList<Filter *> filters {library.half};
    for (Filter *child : library.half->childFilters())
        filters.append(child);

    FolderDocumentsFilter proxy;
    proxy.setSourceModel(library.model.data());
    double proxySeconds = 0;
    double loopSeconds = 0;
    int shown = 0;
    for (auto _ : state) {
        proxy.setFilterObject(nullptr);
        QElapsedTimer proxyTimer;
        proxyTimer.start();
        proxy.setFilterObject(library.half);
        const double proxyTime = proxyTimer.nsecsElapsed() / 1e9;
        shown = proxy.rowCount();

        QElapsedTimer loopTimer;
        loopTimer.start();
        int accepted = 0;
        for (int row = 0; row < library.model->rowCount(); ++row) {
            const Document::Pointer document
                    = DocumentsModel::document(library.model->index(row, 0));
            for (Filter *filter : qAsConst(filters)) {
                if (filter->accepts(document)) {
                    ++accepted;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(accepted);
        loopSeconds += loopTimer.nsecsElapsed() / 1e9;
        proxySeconds += proxyTime;
        state.SetIterationTime(proxyTime);
    }
    const double iterations = double(state.iterations());
    state.counters["proxy_ms"] = proxySeconds / iterations * 1000;
    state.counters["loop_ms"] = loopSeconds / iterations * 1000;
    state.counters["proxy_to_loop_ratio"] = proxySeconds / loopSeconds;
    state.counters["rows_shown"] = shown;
    state.counters["model_bytes_per_row"] = library.modelBytesPerRow;
}
BENCHMARK(BM_FolderDocumentsFilterOnHalfTheLibrary)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

} // namespace
