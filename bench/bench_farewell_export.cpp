// A whole export to Zotero of a generated library of 10,000 documents (200
// folders, 3,000 document notes, 1,000 small attached files) to the tests'
// stand-in Zotero library on 127.0.0.1, through the real export thread:
// total time, requests made, the export thread's own processor time (its
// work outside the waits for replies) and its share of the run, and the
// longest gap of the GUI thread's event loop while the export runs, and the
// most processor time the GUI thread spent within one gap. Goals:
// the export's own work at most a fifth of the run, the longest gap under
// 50 ms. The stand-in serves from a thread of its own, so that its work
// does not count as the GUI thread's.

#include "LibraryLoadFixture.h"
#include "ZoteroStandInThread.h"

#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"

#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/FarewellService.h"
#include "services/farewell/Fareweller.h"
#include "shared/settings/Settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <ctime>

#include <benchmark/benchmark.h>

namespace {

const int exportBenchDocuments = 10000;
const int exportBenchTopFolders = 20;
const int exportBenchChildFolders = 9; // under each top folder: 200 folders in all
const int exportBenchNotes = 3000;
const int exportBenchFiles = 1000;

// The library a linked user exports, open as the program has it, with its
// attached files on disk.
struct ExportBenchLibrary
{
    explicit ExportBenchLibrary(const ZoteroWebLibrary &zotero)
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        store = QSharedPointer<RemoteDataStore>(new RemoteDataStore(dir.path(), account));
        store->suspendAutoHourlySync();
        IDatabaseService::instance()->setDataStore(store);
        store->writeSetting(Settings::Zotero_ApiUserId, zotero.userId());
        store->writeSetting(Settings::Zotero_ApiKey, zotero.apiKey().toUtf8());
        Group *library = store->groupFromId(0);
        const QList<Folder *> folders = LibraryLoadFixture::addTopicFolders(
                library, store.data(), exportBenchTopFolders, exportBenchChildFolders);
        QList<Document::Pointer> documents;
        documents.reserve(exportBenchDocuments);
        for (int i = 0; i < exportBenchDocuments; ++i) {
            Document::Pointer document = LibraryLoadFixture::libraryLoadDocument(i);
            if (i < exportBenchFiles) {
                const QString path = files.filePath(QStringLiteral("paper-%1.pdf").arg(i));
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write("%PDF-1.4\n" + QByteArray(2048 + i % 512, char('a' + i % 26))
                               + "\n%%EOF\n");
                document->setFiles({DocumentFile(document->files().value(0).hash(),
                                                 QUrl::fromLocalFile(path))});
            } else {
                document->setFiles({});
            }
            if (i % 10 < 3)
                document->setFieldValue(DocumentEnums::NoteField,
                                        QStringLiteral("Read section %1 again").arg(i));
            documents.append(document);
        }
        store->startTransaction();
        library->addDocuments(documents);
        for (int i = 0; i < documents.size(); ++i)
            folders.at(i % folders.size())->addDocument(documents.at(i));
        store->endTransaction();
    }

    ~ExportBenchLibrary()
    {
        store->writeSetting(Settings::Zotero_ApiUserId, QVariant());
        store->writeSetting(Settings::Zotero_ApiKey, QVariant());
        IDatabaseService::instance()->setDataStore({});
        IDatabaseService::instance()->setDatabase({});
    }

    QTemporaryDir dir;
    QTemporaryDir files;
    Account account;
    QSharedPointer<RemoteDataStore> store;
};

double exportBenchThreadSeconds()
{
    timespec spent {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

void BM_FarewellExport(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        ZoteroStandInThread server(true);
        const ZoteroApiHost host(*server.library);
        const ExportBenchLibrary library(*server.library);

        std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
        std::atomic<double> exportThreadSeconds {0};
        QString outcome;
        QEventLoop loop;
        // Read on the export thread as it says done: its processor time.
        QObject::connect(worker->internalNotifier(), &FarewellNotifier::done,
                         worker->internalNotifier(),
                         [&] { exportThreadSeconds = exportBenchThreadSeconds(); },
                         Qt::DirectConnection);
        QObject::connect(worker->notifier(), &FarewellNotifier::error, &loop,
                         [&](const QString &text) { outcome = text; });
        QObject::connect(worker->notifier(), &FarewellNotifier::success, &loop,
                         [&](const QString &text) { outcome = text; });
        QObject::connect(worker->notifier(), &FarewellNotifier::done, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);

        // The GUI thread's loop ticks every millisecond; the longest gap
        // between ticks is how long something held it. The processor time
        // the thread spent between two ticks tells its own work from waits
        // for a processor on a loaded machine.
        QElapsedTimer tick;
        qint64 longestGap = 0;
        double lastTickSeconds = exportBenchThreadSeconds();
        double longestBusy = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = qMax(longestGap, tick.restart());
            const double now = exportBenchThreadSeconds();
            longestBusy = qMax(longestBusy, now - lastTickSeconds);
            lastTickSeconds = now;
        });

        QElapsedTimer total;
        total.start();
        tick.start();
        lastTickSeconds = exportBenchThreadSeconds();
        ticker.start();
        worker->start();
        worker.reset();
        loop.exec();
        ticker.stop();
        const double seconds = total.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);

        int requests = 0;
        int items = 0;
        int collections = 0;
        server.call([&] {
            requests = server.library->api.requestCount() + server.library->storage.requestCount();
            items = server.library->items().size();
            collections = server.library->collections().size();
        });
        if (outcome != QLatin1String("Zotero export completed successfully."))
            state.SkipWithError(qPrintable(QStringLiteral("export failed: ") + outcome));
        state.counters["total_s"] = seconds;
        state.counters["requests"] = requests;
        state.counters["items"] = items;
        state.counters["collections"] = collections;
        state.counters["export_thread_cpu_s"] = exportThreadSeconds.load();
        state.counters["export_share"] = exportThreadSeconds.load() / seconds;
        state.counters["gui_longest_gap_ms"] = double(longestGap);
        state.counters["gui_longest_busy_ms"] = longestBusy * 1e3;
    }
}

} // namespace

BENCHMARK(BM_FarewellExport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
