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
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "ui/mainWindow/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <benchmark/benchmark.h>

static const LibraryLoadFixture &mainWindowReadyLibrary()
{
    static const LibraryLoadFixture synced(LibraryLoadFixture::Synced);
    return synced;
}

// Signs in as the library's account: the window derives the file's name and
// key from the e-mail, profile uuid and server of Account::fromSettings().
static bool signInToMainWindowReadyLibrary(const LibraryLoadFixture &library)
{
    Account::setEmailSession(QStringLiteral("bench@example.org"));
    Account::setProfileUuidSession(library.account.profileUuid());
    Settings *settings = Settings::global();
    settings->setValue(Settings::General_UserDataPath, library.dir.path(),
                       Settings::RunOnlyStorage);
    settings->setValue(Settings::CorvantaWeb_UserEmail, QStringLiteral("bench@example.org"),
                       Settings::RunOnlyStorage);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    settings->setValue(Settings::General_HttpServerPort, probe.serverPort(),
                       Settings::RunOnlyStorage);
    return Account::fromSettings().databaseKey() == library.name();
}

// Lets the requests the window started (style updates) end against the
// service, which they must before it goes: a reply delivered during the
// program's exit would reach objects already destroyed.
static void releaseMainWindowReadyStore()
{
    IDatabaseService::instance()->setDataStore({});
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_MainWindowReady(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LibraryLoadFixture::ensureApplication();
    const LibraryLoadFixture &library = mainWindowReadyLibrary();
    StatefulWebService service;
    if (!signInToMainWindowReadyLibrary(library)) {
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
        releaseMainWindowReadyStore();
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
