// A generated BibTeX file of 2,000 or 20,000 entries imported through the main
// window, offscreen, over a synced library of 100 documents (or 20,000), then
// synced as a user would once it is filed: the longest time the window's
// event loop does not run from the import's start until a moment after its
// end, and apart until its documents are filed and from then until the sync
// that follows has put every one of them on the service; the time to the end,
// the documents the library gained and the service holds, and the lines the
// import wrote to the program's log (standard level).
// The window is signed in and served as in the window-ready benchmark.
// The lookups case goes on after the import until the metadata lookups of
// its documents (a DOI lookup and a catalogue search each, answered by the
// service on 127.0.0.1 with "no match", served on a thread of its own) have
// all been answered, and gives apart the longest block from the moment its
// documents are all in the library (a sync may still run) to the last answer.

#include "LibraryLoadFixture.h"
#include "StandInThread.h"

#include "common/StatefulWebService.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportJobCollection.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/jobs/JobTracker.h"
#include "ui/mainWindow/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

QString writeMainWindowImportFile(const QString &folder, int entries)
{
    const QString path = folder + QStringLiteral("/import-%1.bib").arg(entries);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        file.write("@article{Imported" + n + ",\n  author = {Sm{\\o}rgrav, Ida and Lee, Ann " + n
                   + "},\n  title = {Measured Effects in Sample " + n
                   + "},\n  journal = {Journal of Tests},\n  year = {" + QByteArray::number(1990 + i % 30)
                   + "},\n  doi = {10.1000/import." + n + "},\n  pages = {" + QByteArray::number(i % 400)
                   + "--" + QByteArray::number(i % 400 + 9) + "}\n}\n\n");
    }
    return path;
}

} // namespace

static void runMainWindowImport(benchmark::State &state, bool throughLookups)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LibraryLoadFixture::ensureApplication();
    const int entries = int(state.range(0));
    LibraryLoadFixture library(LibraryLoadFixture::Synced, int(state.range(1)));
    // The service serves on a thread of its own: its work on the sync's
    // uploads and the lookups is not the window's.
    StandInThread<StatefulWebService> service;
    if (!LibraryLoadFixture::signInAs(library)) {
        state.SkipWithError("the window would not open the library's file");
        return;
    }
    const QString path = writeMainWindowImportFile(library.dir.path(), entries);
    FileDebugLog *log = applicationFileDebugLog();
    const QString previousLog = log->logFilePath();
    const DebugLog::LogLevel previousLevel = log->logLevel();
    log->setLogLevel(DebugLog::Standard);

    // Counted on the service's side: every lookup is one request.
    auto lookups = std::make_shared<std::atomic<int>>(0);
    service.call([&service, lookups] {
        // Each request on a connection of its own cost a TLS handshake on
        // both sides, thousands of them for the sync and the lookups: the
        // service's cost, not the window's.
        service.server->api.server.setKeepAlive(true);
        service.server->intercept = [lookups](const TestHttpServer::Request &request,
                                              TestHttpServer::Response *) {
            if (request.path().startsWith("/metadata"))
                ++*lookups;
            return false;
        };
    });
    const int expectedLookups = 2 * entries;
    // The sync that follows, asked for as a user would once the import is
    // filed and no other sync runs, has ended when the service holds every
    // imported document.
    int onServiceBefore = 0;
    service.call([&service, &onServiceBefore] {
        onServiceBefore = service.server->documents().size();
    });
    auto onService = [&service] {
        int count = 0;
        service.call([&service, &count] { count = service.server->documents().size(); });
        return count;
    };

    // A case whose sync does not end (a service that refuses it, a run
    // slowed down) stops waiting at its limit and reports what it came to
    // (ended 0), so that a whole run of the benchmarks ends.
    // CORVANTA_BENCH_IMPORT_LIMIT_S gives another limit.
    bool given = false;
    const int limitS = qEnvironmentVariableIntValue("CORVANTA_BENCH_IMPORT_LIMIT_S", &given);
    const qint64 limitMs = given && limitS > 0 ? qint64(limitS) * 1000 : 600000;
    double longest = 0;
    double longestAt = 0;
    double filingLongest = 0;
    double filedAfter = 0;
    double syncLongest = 0;
    double syncedAfter = 0;
    bool endedInTime = false;
    bool lookupsEndedInTime = false;
    double lookupsLongest = 0;
    double lookupsTime = 0;
    double toEnd = 0;
    int gained = 0;
    int uploaded = 0;
    qint64 logLines = 0;
    for (auto _ : state) {
        ImportExportManager manager;
        ImportExportDialogProvider provider(&manager);
        auto *window = new MainWindow(nullptr);
        window->setImportExportDialogProvider(&provider);
        window->show();
        Group *personal = window->dataStore() ? window->dataStore()->groupFromId(0) : nullptr;
        if (!personal) {
            delete window;
            state.SkipWithError("the window opened no library");
            return;
        }
        const int before = personal->documents().size();
        // Settle the window's own start before measuring.
        {
            QEventLoop settle;
            QTimer::singleShot(1500, &settle, &QEventLoop::quit);
            settle.exec();
        }

        // A log of the import's own: its lines are the import's.
        const QString logBase = library.dir.filePath(QStringLiteral("import-log"));
        log->setLogFilePath(logBase);
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QElapsedTimer clock;
        double gap = 0;
        // When the longest block ended, from the import's start: the stage
        // it fell in, beside the time the documents were filed.
        double gapAt = 0;
        double lookupsGap = 0;
        // Until the documents are filed: the import's own stage, apart
        // from the sync that follows it.
        double filingGap = 0;
        // From then until the service holds every imported document: the
        // sync's own stage.
        double syncGap = 0;
        bool syncAsked = false;
        bool syncEnded = false;
        bool synced = false;
        double syncedAt = 0;
        bool ended = false;
        // The import's documents are all in the library: the lookups' time
        // starts, whatever else (a sync) still runs.
        bool filed = false;
        double filedAt = 0;
        bool lookupsEnded = false;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double since = sinceTick.nsecsElapsed() / 1e9;
            if (since > gap)
                gapAt = clock.nsecsElapsed() / 1e9;
            gap = qMax(gap, since);
            if (filed)
                lookupsGap = qMax(lookupsGap, since);
            else
                filingGap = qMax(filingGap, since);
            if (filed && !synced)
                syncGap = qMax(syncGap, since);
            sinceTick.restart();
        });
        QTimer watch;
        watch.setInterval(20);
        *lookups = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The import's collections are the window's own children: a
            // search of its whole tree every 20 ms was a good part of the
            // window's thread for the bench alone.
            const bool in = personal->documents().size() >= before + entries
                    && window->findChildren<ImportJobCollection *>(QString(),
                                                                   Qt::FindDirectChildrenOnly)
                               .isEmpty();
            if (in && !filed) {
                filed = true;
                filedAt = clock.nsecsElapsed() / 1e9;
            }
            const bool idle = in && window->jobTracker()->activeJobs() == 0;
            if (idle && !syncAsked) {
                syncAsked = true;
                if (auto *store = qobject_cast<RemoteDataStore *>(window->dataStore()))
                    QObject::connect(store, &RemoteDataStore::syncFinished, &loop,
                                     [&syncEnded] { syncEnded = true; });
                window->synchronize();
            }
            // Asked of the service only once the sync ended: a call that
            // waits on the service's thread, never during a sync.
            if (idle && syncEnded && !synced && onService() >= onServiceBefore + entries) {
                synced = true;
                syncedAt = clock.nsecsElapsed() / 1e9;
            }
            const bool done = idle && synced;
            if (done && !ended) {
                ended = true;
                toEnd = clock.nsecsElapsed() / 1e9;
                // What the window does just after the end counts too.
                if (!throughLookups)
                    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            }
            if (ended && !lookupsEnded && *lookups >= expectedLookups) {
                lookupsEnded = true;
                lookupsTime = clock.nsecsElapsed() / 1e9 - filedAt;
                // The last answer is handled after it is counted.
                QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            }
            if (clock.elapsed() > limitMs)
                loop.quit();
        });
        QTimer::singleShot(0, [&] {
            clock.start();
            window->importFiles({QFileInfo(path)}, QStringLiteral("bench"), false);
        });
        sinceTick.start();
        ticker.start();
        watch.start();
        loop.exec();
        ticker.stop();
        watch.stop();
        log->setLogFilePath(previousLog);
        logLines = 0;
        for (const QString &file : FileDebugLog::findLogs(logBase)) {
            QFile written(file);
            if (written.open(QIODevice::ReadOnly))
                logLines += written.readAll().count('\n');
            written.remove();
        }
        if (gap > longest)
            longestAt = gapAt;
        longest = qMax(longest, gap);
        filingLongest = qMax(filingLongest, filingGap);
        filedAfter = filed ? filedAt : 0;
        syncLongest = qMax(syncLongest, syncGap);
        syncedAfter = synced ? syncedAt : 0;
        endedInTime = ended;
        lookupsEndedInTime = lookupsEnded;
        lookupsLongest = qMax(lookupsLongest, lookupsGap);
        gained = personal->documents().size() - before;
        uploaded = onService() - onServiceBefore;
        state.SetIterationTime(ended ? toEnd : clock.nsecsElapsed() / 1e9);
        delete window;
        LibraryLoadFixture::releaseWindowStore();
    }
    log->setLogLevel(previousLevel);
    state.counters["entries"] = entries;
    state.counters["documents_added"] = gained;
    state.counters["documents_uploaded"] = uploaded;
    state.counters["longest_block_ms"] = longest * 1000;
    state.counters["longest_block_at_s"] = longestAt;
    state.counters["filing_longest_block_ms"] = filingLongest * 1000;
    state.counters["filed_s"] = filedAfter;
    state.counters["sync_longest_block_ms"] = syncLongest * 1000;
    state.counters["synced_s"] = syncedAfter;
    state.counters["ended"] = endedInTime ? 1 : 0;
    state.counters["to_end_s"] = toEnd;
    state.counters["log_lines"] = double(logLines);
    if (throughLookups) {
        state.counters["lookups"] = double(lookups->load());
        state.counters["lookups_ended"] = lookupsEndedInTime ? 1 : 0;
        state.counters["lookups_longest_block_ms"] = lookupsLongest * 1000;
        state.counters["lookups_s"] = lookupsTime;
    }
}

void BM_MainWindowImportBlock(benchmark::State &state)
{
    runMainWindowImport(state, false);
}

void BM_MainWindowImportLookupsBlock(benchmark::State &state)
{
    runMainWindowImport(state, true);
}

BENCHMARK(BM_MainWindowImportBlock)
        ->Args({2000, 100})
        ->Args({20000, 100})
        ->Args({2000, 20000})
        ->Args({20000, 20000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
BENCHMARK(BM_MainWindowImportLookupsBlock)
        ->Args({2000, 100})
        ->Args({2000, 20000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
