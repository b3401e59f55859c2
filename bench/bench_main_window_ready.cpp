// Opening the main window over a synced library of 100,000 documents
// (LibraryLoadFixture's library), offscreen: the time from constructing the
// window to its mainWindowBecameReady, next to constructing the synced store
// alone on the same file, their ratio, and the resident memory of each.
// The window is signed in as the file's account, with the tests' stateful web
// service as its server, the way the window tests open it.

#include "LibraryLoadFixture.h"

#include "common/StatefulWebService.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "ui/mainWindow/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

static const LibraryLoadFixture &mainWindowReadyLibrary()
{
    static const LibraryLoadFixture synced(LibraryLoadFixture::Synced);
    return synced;
}

void BM_MainWindowReady(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LibraryLoadFixture::ensureApplication();
    const LibraryLoadFixture &library = mainWindowReadyLibrary();
    StatefulWebService service;
    if (!LibraryLoadFixture::signInAs(library)) {
        state.SkipWithError("the window would not open the library's file");
        return;
    }

    double storeSeconds = 0;
    double windowSeconds = 0;
    double storeResident = 0;
    double windowResident = 0;
    int windowDocuments = 0;
    for (auto _ : state) {
        // The store's load alone, on the same file.
        double before = LibraryLoadFixture::residentMegabytes();
        QElapsedTimer storeTimer;
        storeTimer.start();
        LocalDataStore *store = library.openStore();
        const double storeLoad = storeTimer.nsecsElapsed() / 1e9;
        storeResident = qMax(storeResident, LibraryLoadFixture::residentMegabytes() - before);
        delete store;

        // The window, from construction to ready.
        before = LibraryLoadFixture::residentMegabytes();
        QElapsedTimer windowTimer;
        windowTimer.start();
        auto *window = new MainWindow(nullptr);
        bool ready = false;
        QObject::connect(window, &MainWindow::mainWindowBecameReady, [&ready] { ready = true; });
        window->show();
        const double toReady = windowTimer.nsecsElapsed() / 1e9;
        windowResident = qMax(windowResident, LibraryLoadFixture::residentMegabytes() - before);
        windowDocuments = window->dataStore() ? window->dataStore()->groupFromId(0)
                                                        ->documents()
                                                        .size()
                                              : 0;
        delete window;
        LibraryLoadFixture::releaseWindowStore();
        if (!ready) {
            state.SkipWithError("the window did not become ready");
            return;
        }

        state.SetIterationTime(toReady);
        storeSeconds += storeLoad;
        windowSeconds += toReady;
    }
    const double iterations = double(state.iterations());
    state.counters["window_ready_ms"] = windowSeconds / iterations * 1000;
    state.counters["store_load_ms"] = storeSeconds / iterations * 1000;
    state.counters["window_to_store_ratio"] = windowSeconds / storeSeconds;
    state.counters["window_resident_MB"] = windowResident;
    state.counters["store_resident_MB"] = storeResident;
    state.counters["resident_MB"] = LibraryLoadFixture::residentMegabytes();
    state.counters["documents"] = windowDocuments;
}
BENCHMARK(BM_MainWindowReady)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
