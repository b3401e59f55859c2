// Opening a library of 100,000 documents (typical fields, three authors,
// two tags, one attached file and one folder link each) in an encrypted
// library database: the time to construct the library store next to a raw
// scan of the same rows (the six load statements stepped to the end, no
// objects built), their ratio, and the resident memory the store adds.

#include "LibraryLoadFixture.h"

#include "data/LocalDataStore.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_LibraryStoreConstruction(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    static LibraryLoadFixture fixture;
    double scanSeconds = 0;
    double storeSeconds = 0;
    double residentDelta = 0;
    int loadedDocuments = 0;
    for (auto _ : state) {
        QElapsedTimer scanTimer;
        scanTimer.start();
        benchmark::DoNotOptimize(fixture.rawScan());
        const double scan = scanTimer.nsecsElapsed() / 1e9;

        const double before = LibraryLoadFixture::residentMegabytes();
        QElapsedTimer storeTimer;
        storeTimer.start();
        auto *store = new LocalDataStore(fixture.dir.path(), fixture.account, fixture.name(),
                                         nullptr, LibraryLoadFixture::makeLoader());
        const double construction = storeTimer.nsecsElapsed() / 1e9;
        // The first opening shows what the store holds; later ones reuse
        // memory the allocator kept.
        residentDelta = qMax(residentDelta, LibraryLoadFixture::residentMegabytes() - before);
        loadedDocuments = store->documentsModifiedSince(QDateTime(), {}).size();
        delete store;

        state.SetIterationTime(construction);
        scanSeconds += scan;
        storeSeconds += construction;
    }
    const double iterations = double(state.iterations());
    state.counters["store_ms"] = storeSeconds / iterations * 1000;
    state.counters["raw_scan_ms"] = scanSeconds / iterations * 1000;
    state.counters["store_to_scan_ratio"] = storeSeconds / scanSeconds;
    state.counters["store_resident_MB"] = residentDelta;
    state.counters["resident_MB"] = LibraryLoadFixture::residentMegabytes();
    state.counters["documents"] = loadedDocuments;
}
BENCHMARK(BM_LibraryStoreConstruction)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

} // namespace
