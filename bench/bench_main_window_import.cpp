// A generated BibTeX file of 2,000 or 20,000 entries imported through the main
// window, offscreen, over a small synced library: the longest time the
// window's event loop does not run from the import's start until a moment
// after its end, the time to the end, the documents the library gained and
// the lines the import wrote to the program's log (standard level).
// The window is signed in and served as in the window-ready benchmark.

#include "LibraryLoadFixture.h"

#include "common/StatefulWebService.h"
#include "data/Group.h"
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

void BM_MainWindowImportBlock(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LibraryLoadFixture::ensureApplication();
    const int entries = int(state.range(0));
    LibraryLoadFixture library(LibraryLoadFixture::Synced, 100);
    StatefulWebService service;
    if (!LibraryLoadFixture::signInAs(library)) {
        state.SkipWithError("the window would not open the library's file");
        return;
    }
    const QString path = writeMainWindowImportFile(library.dir.path(), entries);
    FileDebugLog *log = applicationFileDebugLog();
    const QString previousLog = log->logFilePath();
    const DebugLog::LogLevel previousLevel = log->logLevel();
    log->setLogLevel(DebugLog::Standard);

    double longest = 0;
    double toEnd = 0;
    int gained = 0;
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
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = qMax(gap, sinceTick.nsecsElapsed() / 1e9);
            sinceTick.restart();
        });
        QTimer watch;
        watch.setInterval(20);
        bool ended = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const bool done = personal->documents().size() >= before + entries
                    && window->jobTracker()->activeJobs() == 0
                    && window->findChildren<ImportJobCollection *>().isEmpty();
            if (done && !ended) {
                ended = true;
                toEnd = clock.nsecsElapsed() / 1e9;
                // What the window does just after the end counts too.
                QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            }
            if (clock.elapsed() > 600000)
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
        longest = qMax(longest, gap);
        gained = personal->documents().size() - before;
        state.SetIterationTime(toEnd);
        delete window;
        LibraryLoadFixture::releaseWindowStore();
        if (!ended) {
            state.SkipWithError("the import did not end");
            return;
        }
    }
    log->setLogLevel(previousLevel);
    state.counters["entries"] = entries;
    state.counters["documents_added"] = gained;
    state.counters["longest_block_ms"] = longest * 1000;
    state.counters["to_end_s"] = toEnd;
    state.counters["log_lines"] = double(logLines);
}
BENCHMARK(BM_MainWindowImportBlock)
        ->Arg(2000)
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
