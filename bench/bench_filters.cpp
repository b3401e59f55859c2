// Counts of a collections tree of 200 folders over a library of 100,000
// records when 1,000 records are added: the batched re-count the group runs
// against recounting each record in every node, side by side. Then the same
// with the real personal library, every standard entry and the trash, and
// what the documents list following it pays when records leave or change.

#include "LibraryLoadFixture.h"
#include "data/DeletedFilter.h"
#include "data/Document.h"
#include "data/DocumentsModel.h"
#include "data/FakeDataStore.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int benchFilterLibrarySize = 100000;
const int benchFilterAddedCount = 1000;
const int benchFilterTopFolders = 20;
const int benchFilterSubFolders = 9; // 20 top folders with 9 each: 200 folders

// Stands for the group: accepts every record and passes changes down.
class BenchLibraryFilter : public Filter
{
public:
    BenchLibraryFilter()
        : Filter(QStringLiteral("library"), nullptr)
    { }

    bool accepts(const Document::Pointer &) const override { return true; }
};

struct BenchFilterTree
{
    BenchFilterTree()
    {
        for (int top = 0; top < benchFilterTopFolders; ++top) {
            folders.push_back(std::make_unique<Folder>(QStringLiteral("Topic %1").arg(top),
                                                       &library, nullptr, nullptr, false));
            Folder *parent = folders.back().get();
            for (int sub = 0; sub < benchFilterSubFolders; ++sub)
                folders.push_back(std::make_unique<Folder>(QStringLiteral("Part %1").arg(sub),
                                                           parent, nullptr, nullptr, false));
        }
    }

    QList<Document::Pointer> makeDocuments(int count, int offset)
    {
        QList<Document::Pointer> documents;
        documents.reserve(count);
        for (int i = 0; i < count; ++i) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::ReadField, (offset + i) % 3 == 0);
            document->addToFolder(folders[size_t(offset + i) % folders.size()].get());
            documents.append(document);
        }
        return documents;
    }

    // Every node re-counts every record on its own, as a change of one
    // record does.
    static void recountEachDocument(Filter *node, const Document::Pointer &document)
    {
        for (Filter *child : node->childFilters())
            recountEachDocument(child, document);
        node->adjustCount(document);
    }

    void forget(const QList<Document::Pointer> &documents)
    {
        for (const Document::Pointer &document : documents)
            library.documentRemovalRequested(document);
    }

    QList<Document::Pointer> makeAdded()
    {
        return makeDocuments(benchFilterAddedCount, benchFilterLibrarySize);
    }

    void addBatched(const QList<Document::Pointer> &documents) { library.adjustCount(documents); }

    void addEach(const QList<Document::Pointer> &documents)
    {
        for (const Document::Pointer &document : documents)
            recountEachDocument(&library, document);
    }

    QList<int> counts() const
    {
        QList<int> result {library.count(), library.unreadCount()};
        for (const auto &folder : folders)
            result << folder->count() << folder->unreadCount();
        return result;
    }

    BenchLibraryFilter library;
    std::vector<std::unique_ptr<Folder>> folders;
};

// Times adding the records batched and one at a time, checks that both give
// the same counts, and reports both times and their ratio.
template<typename Tree>
void benchBatchedAgainstPerDocument(benchmark::State &state, Tree &tree)
{
    double batchedSeconds = 0;
    double perDocumentSeconds = 0;
    for (auto _ : state) {
        const QList<Document::Pointer> added = tree.makeAdded();

        QElapsedTimer timer;
        timer.start();
        tree.addBatched(added);
        const double batched = timer.nsecsElapsed() / 1e9;
        const QList<int> batchedCounts = tree.counts();
        tree.forget(added);

        timer.restart();
        tree.addEach(added);
        const double perDocument = timer.nsecsElapsed() / 1e9;
        if (tree.counts() != batchedCounts) {
            state.SkipWithError("batched and per-record counts differ");
            break;
        }
        tree.forget(added);

        state.SetIterationTime(batched);
        batchedSeconds += batched;
        perDocumentSeconds += perDocument;
    }
    const double iterations = double(state.iterations());
    state.counters["batched_ms"] = batchedSeconds / iterations * 1e3;
    state.counters["per_document_ms"] = perDocumentSeconds / iterations * 1e3;
    state.counters["batched_share"] = batchedSeconds / perDocumentSeconds;
}

void BM_FolderCountsAfterAdding1000(benchmark::State &state)
{
    Document::initClass();
    BenchFilterTree tree;
    const QList<Document::Pointer> library = tree.makeDocuments(benchFilterLibrarySize, 0);
    tree.library.adjustCount(library);
    benchBatchedAgainstPerDocument(state, tree);
}
BENCHMARK(BM_FolderCountsAfterAdding1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseManualTime();

// The personal library with all of its standard entries, 200 folders and
// the trash following it.
struct BenchLibrary
{
    BenchLibrary()
        : library(nullptr, &store)
        , trash(nullptr)
    {
        trash.addGroup(&library);
        for (int top = 0; top < benchFilterTopFolders; ++top) {
            auto *parent = new Folder(QStringLiteral("Topic %1").arg(top), &library, &library,
                                      nullptr, false);
            folders.append(parent);
            for (int sub = 0; sub < benchFilterSubFolders; ++sub)
                folders.append(new Folder(QStringLiteral("Part %1").arg(sub), parent, parent,
                                          nullptr, false));
        }
    }

    static QList<Document::Pointer> makeDocuments(int count, int offset)
    {
        const QDateTime now = QDateTime::currentDateTime();
        QList<Document::Pointer> documents;
        documents.reserve(count);
        for (int i = offset; i < offset + count; ++i) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::ReadField, i % 3 == 0);
            document->setFieldValue(DocumentEnums::FavouriteField, i % 7 == 0);
            document->setFieldValue(DocumentEnums::ConfirmedField, i % 5 != 0);
            if (i % 11 == 0)
                document->setFieldValue(DocumentEnums::PrivacyField,
                                        QVariant::fromValue(DocumentEnums::PublishedDocument));
            document->setFieldValue(DocumentEnums::AddedField, now.addDays(-(i % 60)));
            documents.append(document);
        }
        return documents;
    }

    QList<Document::Pointer> makeAdded()
    {
        return makeDocuments(benchFilterAddedCount, benchFilterLibrarySize);
    }

    // Adds the records and files each in a folder, in one count batch.
    void addBatched(const QList<Document::Pointer> &documents)
    {
        const Filter::CountBatchScope batch;
        library.addDocuments(documents);
        for (int i = 0; i < documents.size(); ++i)
            documents[i]->addToFolder(folders.at(i % folders.size()));
    }

    // The same, one record at a time, as a loop of single additions would.
    void addEach(const QList<Document::Pointer> &documents)
    {
        for (int i = 0; i < documents.size(); ++i) {
            library.addDocument(documents[i]);
            documents[i]->addToFolder(folders.at(i % folders.size()));
        }
    }

    void forget(const QList<Document::Pointer> &documents)
    {
        const Filter::CountBatchScope batch;
        for (const Document::Pointer &document : documents) {
            for (Folder *folder : document->folders())
                document->removeFromFolder(folder);
        }
        library.removeDocuments(documents);
    }

    QList<int> counts() const
    {
        QList<int> result;
        QList<Filter *> nodes {const_cast<LibraryGroup *>(&library),
                               const_cast<DeletedFilter *>(&trash)};
        for (int i = 0; i < nodes.size(); ++i) {
            result << nodes[i]->count() << nodes[i]->unreadCount();
            nodes += nodes[i]->childFilters();
        }
        return result;
    }

    FakeDataStore store;
    LibraryGroup library;
    DeletedFilter trash;
    QList<Folder *> folders;
};

void BM_StandardFilterCountsAfterAdding1000(benchmark::State &state)
{
    // The library reads its settings and profile through the application: a
    // GUI one, since the search benchmark draws PDFs in the same process.
    LibraryLoadFixture::ensureApplication();
    BenchLibrary library;
    library.addBatched(BenchLibrary::makeDocuments(benchFilterLibrarySize, 0));
    benchBatchedAgainstPerDocument(state, library);
}
BENCHMARK(BM_StandardFilterCountsAfterAdding1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseManualTime();

// Closing the library: the personal library, its entries, folders and the
// trash let go of 100,000 records (as when the program quits or the user
// signs out).
void BM_LeaveLibraryOf100000(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        auto library = std::make_unique<BenchLibrary>();
        library->addBatched(BenchLibrary::makeDocuments(benchFilterLibrarySize, 0));
        QElapsedTimer timer;
        timer.start();
        library.reset();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_LeaveLibraryOf100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Removing 10,000 records from a library of 100,000 at once (emptying a
// large trash): the personal library, its entries, folders and the trash let
// go of them; with the documents list of the main window following the
// library, the list drops the rows and leaves the records too.
void benchRemove10000Of100000(benchmark::State &state, bool withDocumentsList)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        BenchLibrary library;
        const QList<Document::Pointer> documents
                = BenchLibrary::makeDocuments(benchFilterLibrarySize, 0);
        library.addBatched(documents);
        std::unique_ptr<DocumentsModel> list;
        if (withDocumentsList) {
            library.store.setGroups({&library.library});
            list = std::make_unique<DocumentsModel>(&library.store);
        }
        QList<Document::Pointer> removed;
        for (int i = 0; i < documents.size(); i += 10)
            removed.append(documents.at(i));
        QElapsedTimer timer;
        timer.start();
        library.forget(removed);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (list && list->rowCount() != documents.size() - removed.size())
            state.SkipWithError("the documents list kept removed rows");
    }
}

void BM_Remove10000Of100000(benchmark::State &state)
{
    benchRemove10000Of100000(state, false);
}
BENCHMARK(BM_Remove10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Remove10000Of100000WithDocumentsList(benchmark::State &state)
{
    benchRemove10000Of100000(state, true);
}
BENCHMARK(BM_Remove10000Of100000WithDocumentsList)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

// A sync or an import changing 10,000 records of a library of 100,000 (one
// field each): every change reaches the library, its entries and folders;
// with the documents list of the main window following the library, the
// list also finds the record's row.
void benchModify10000Of100000(benchmark::State &state, bool withDocumentsList)
{
    LibraryLoadFixture::ensureApplication();
    BenchLibrary library;
    const QList<Document::Pointer> documents
            = BenchLibrary::makeDocuments(benchFilterLibrarySize, 0);
    library.addBatched(documents);
    std::unique_ptr<DocumentsModel> list;
    int changedCells = 0;
    if (withDocumentsList) {
        library.store.setGroups({&library.library});
        list = std::make_unique<DocumentsModel>(&library.store);
        QObject::connect(list.get(), &QAbstractItemModel::dataChanged,
                         [&changedCells] { ++changedCells; });
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        changedCells = 0;
        QElapsedTimer timer;
        timer.start();
        // Spread over the whole list, so no change is near the last one.
        for (int i = 0; i < documents.size(); i += 10)
            documents.at(i)->setFieldValue(DocumentEnums::TitleField,
                                           QStringLiteral("Changed %1 %2").arg(round).arg(i));
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (list && changedCells != documents.size() / 10)
            state.SkipWithError("the documents list missed changed rows");
    }
}

void BM_Modify10000Of100000(benchmark::State &state)
{
    benchModify10000Of100000(state, false);
}
BENCHMARK(BM_Modify10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Modify10000Of100000WithDocumentsList(benchmark::State &state)
{
    benchModify10000Of100000(state, true);
}
BENCHMARK(BM_Modify10000Of100000WithDocumentsList)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

} // namespace
