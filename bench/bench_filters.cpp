// Counts of a collections tree of 200 folders over a library of 100,000
// records when 1,000 records are added: the batched re-count the group runs
// against recounting each record in every node, side by side.

#include "data/Document.h"
#include "data/Filter.h"
#include "data/Folder.h"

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

    bool accepts(Document::Pointer) const override { return true; }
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

void BM_FolderCountsAfterAdding1000(benchmark::State &state)
{
    Document::initClass();
    BenchFilterTree tree;
    const QList<Document::Pointer> library = tree.makeDocuments(benchFilterLibrarySize, 0);
    tree.library.adjustCount(library);

    double batchedSeconds = 0;
    double perDocumentSeconds = 0;
    for (auto _ : state) {
        const QList<Document::Pointer> added
                = tree.makeDocuments(benchFilterAddedCount, benchFilterLibrarySize);

        QElapsedTimer timer;
        timer.start();
        tree.library.adjustCount(added);
        const double batched = timer.nsecsElapsed() / 1e9;
        const QList<int> batchedCounts = tree.counts();
        tree.forget(added);

        timer.restart();
        for (const Document::Pointer &document : added)
            BenchFilterTree::recountEachDocument(&tree.library, document);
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
BENCHMARK(BM_FolderCountsAfterAdding1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseManualTime();

} // namespace
