// Opening a library of 100,000 documents (typical fields, three authors,
// two tags, one attached file and one folder link each) in an encrypted
// library database: the time to construct the library store, local and
// synced, next to a raw scan of the same rows (the store's load statements
// stepped to the end, no objects built), their ratio, the resident memory
// the store adds, the longest time the opening keeps the event loop from
// running, and where the time went: the stages the loading notification
// names, each with the time from its start to the next one's.

#include "LibraryLoadFixture.h"

#include "data/LocalDataStore.h"
#include "data/RemoteDataStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <QMap>
#include <QRegularExpression>

#include <functional>

#include <malloc.h>

namespace {

// Bytes the allocator has handed out and not got back.
double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Runs work from the event loop, beside a timer that ticks every
// millisecond; returns the longest gap between two ticks, in seconds.
double longestEventLoopBlock(const std::function<void()> &work)
{
    QEventLoop loop;
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTick.nsecsElapsed() / 1e9);
        sinceTick.restart();
    });
    QTimer::singleShot(20, [&] {
        work();
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
    });
    sinceTick.start();
    ticker.start();
    loop.exec();
    return longest;
}

// The stages of a load, from the progress lines of its notification: each
// stage's name (the line without its count) and the time from its first
// line to the next stage's.
struct LoadStageTimes
{
    explicit LoadStageTimes(const Notification::Pointer &loading)
    {
        clock.start();
        // Compiled once: the lines come inside the timed load.
        static const QRegularExpression counts(QStringLiteral("[0-9,.]"));
        QObject::connect(loading.data(), &Notification::textChanged, [this](const QString &text) {
            const int lineBreak = text.indexOf(QLatin1Char('\n'));
            // Before and after the progress lines: opening, set-up, the
            // steps that are not sliced.
            const QString stage = lineBreak < 0
                    ? QStringLiteral("outside stages")
                    : text.mid(lineBreak + 1)
                              .remove(counts)
                              .trimmed();
            if (stage == current)
                return;
            mark();
            current = stage;
        });
    }

    // Ends the stage running.
    void mark()
    {
        const qint64 now = clock.nsecsElapsed();
        if (!current.isEmpty())
            milliseconds[current] += (now - since) / 1e6;
        since = now;
    }

    QElapsedTimer clock;
    qint64 since = 0;
    QString current = QStringLiteral("outside stages");
    QMap<QString, double> milliseconds;
};

// The library's size: CORVANTA_LIBRARY_LOAD_DOCUMENTS sets a smaller one,
// for a profile under an instruction counter.
int fixtureDocuments()
{
    bool ok = false;
    const int documents = qEnvironmentVariableIntValue("CORVANTA_LIBRARY_LOAD_DOCUMENTS", &ok);
    return ok && documents > 0 ? documents : LibraryLoadFixture::documentCount;
}

// Each library is written once, when a benchmark first needs it.
const LibraryLoadFixture &fixtureOf(LibraryLoadFixture::Kind kind)
{
    if (kind == LibraryLoadFixture::Synced) {
        static const LibraryLoadFixture synced(LibraryLoadFixture::Synced, fixtureDocuments());
        return synced;
    }
    static const LibraryLoadFixture local(LibraryLoadFixture::Local, fixtureDocuments());
    return local;
}

void measureStoreConstruction(benchmark::State &state, LibraryLoadFixture::Kind kind)
{
    LibraryLoadFixture::ensureApplication();
    const LibraryLoadFixture &fixture = fixtureOf(kind);
    double scanSeconds = 0;
    double storeSeconds = 0;
    double residentDelta = 0;
    double heapDelta = 0;
    double longestBlock = 0;
    int loadedDocuments = 0;
    QMap<QString, double> stages;
    for (auto _ : state) {
        QElapsedTimer scanTimer;
        scanTimer.start();
        benchmark::DoNotOptimize(fixture.rawScan());
        const double scan = scanTimer.nsecsElapsed() / 1e9;

        const double before = LibraryLoadFixture::residentMegabytes();
        const double heapBefore = heapInUseMegabytes();
        double construction = 0;
        LocalDataStore *store = nullptr;
        const Notification::Pointer loading = Notification::create(QString(), false);
        LoadStageTimes iterationStages(loading);
        longestBlock = qMax(longestBlock, longestEventLoopBlock([&] {
                                QElapsedTimer storeTimer;
                                storeTimer.start();
                                iterationStages.clock.start();
                                store = fixture.openStore(loading);
                                construction = storeTimer.nsecsElapsed() / 1e9;
                                iterationStages.mark();
                            }));
        for (auto it = iterationStages.milliseconds.cbegin();
             it != iterationStages.milliseconds.cend(); ++it)
            stages[it.key()] += it.value();
        // The first opening shows what the store holds; later ones reuse
        // memory the allocator kept.
        residentDelta = qMax(residentDelta, LibraryLoadFixture::residentMegabytes() - before);
        heapDelta = qMax(heapDelta, heapInUseMegabytes() - heapBefore);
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
    // What the store holds, whatever memory the allocator kept from before.
    state.counters["store_heap_MB"] = heapDelta;
    state.counters["resident_MB"] = LibraryLoadFixture::residentMegabytes();
    state.counters["longest_block_ms"] = longestBlock * 1000;
    state.counters["documents"] = loadedDocuments;
    state.counters["store_heap_KB_per_document"]
            = loadedDocuments ? heapDelta * 1024 / loadedDocuments : 0;
    // Each stage's mean time, named by its progress line.
    for (auto it = stages.cbegin(); it != stages.cend(); ++it) {
        const QString name = QStringLiteral("stage ") + it.key();
        state.counters[name.simplified().replace(QLatin1Char(' '), QLatin1Char('_')).toStdString()
                       + "_ms"]
                = it.value() / iterations;
    }
}

void BM_LibraryStoreConstruction(benchmark::State &state)
{
    measureStoreConstruction(state, LibraryLoadFixture::Local);
}
BENCHMARK(BM_LibraryStoreConstruction)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

void BM_SyncedStoreConstruction(benchmark::State &state)
{
    measureStoreConstruction(state, LibraryLoadFixture::Synced);
}
BENCHMARK(BM_SyncedStoreConstruction)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

} // namespace
