// Sorting and narrowing the documents list of the generated library of
// 100,000 documents: a sort proxy over the documents model sorted by its
// sort values (title, authors, added) next to std::sort of the same keys in
// a vector, and the selected-collection proxy on a folder holding half the
// documents next to a plain loop asking the same filters; each reports the
// ratio, and the model's resident memory per row.

#include "LibraryLoadFixture.h"

#include "data/DocumentsModel.h"
#include "data/Folder.h"
#include "data/FolderDocumentsFilter.h"
#include "data/Group.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentMapper.h"
#include "data/RemoteDataStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDateTime>
#include <QElapsedTimer>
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
        store.reset(new RemoteDataStore(generated.dir.path(), generated.account));
        Group *library = store->groupFromId(0);
        const QList<Folder *> folders = library->topLevelFolders();
        half = new Folder(QStringLiteral("Half"), nullptr, library, nullptr, false);
        library->addFolders({half});
        for (int i = 0; i < folders.size() / 2; ++i)
            folders.at(i)->setParentFolder(half);

        const double before = LibraryLoadFixture::residentMegabytes();
        model.reset(new DocumentsModel(store.data()));
        modelBytesPerRow = (LibraryLoadFixture::residentMegabytes() - before) * 1024 * 1024
                / qMax(1, model->rowCount());
    }

    LibraryLoadFixture generated;
    QScopedPointer<RemoteDataStore> store;
    QScopedPointer<DocumentsModel> model;
    Folder *half = nullptr;
    double modelBytesPerRow = 0;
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
