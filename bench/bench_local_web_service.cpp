// A library of 10,000 documents sent to the web service by a first full sync:
// to the local web service program (its state in SQLite, each change
// committed before it is answered) and to the tests' in-memory service.
// "ratio" is the program's time over the in-memory service's.

#include "LibraryLoadFixture.h"

#include "common/LocalWebServiceProcess.h"
#include "common/ScopedEnvironment.h"
#include "common/StatefulWebService.h"
#include "data/sync/LeavingOutSteps.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int localServiceBenchDocuments = 10000;

// A library of the benchmark's documents that syncs documents only.
struct LocalServiceBenchLibrary
{
    explicit LocalServiceBenchLibrary(const QString &profileUuid)
    {
        account.setProfileUuid(profileUuid);
        // The account gets its profile uuid before this, as the store is handed the account here.
        // The factory is told to leave out the file, annotation and folder steps.
        store.reset(new RemoteDataStore(
                dir.path(), account, nullptr, {},
                QSharedPointer<SyncActionFactory>(new LeavingOutSteps(
                        LeavingOutSteps::fileSteps() + LeavingOutSteps::annotationSteps()
                        + LeavingOutSteps::folderSteps()))));
        // Only sync() may start a sync; an hourly one could send documents before the clock runs.
        store->suspendAutoHourlySync();
        QList<Document::Pointer> added;
        // The index alone picks the document, so both services are sent the same set.
        for (int i = 0; i < localServiceBenchDocuments; ++i)
            added.append(LibraryLoadFixture::libraryLoadDocument(i));
        store->groupFromRemoteUuid(QString())->addDocuments(added);
        // Committed now, so that writing the new documents locally is not left to the timed sync.
        store->commitAutoTransaction();
        documents = added;
    }
    // Members are destroyed after this body, so the store is reset by hand while its database is
    // still set. The database service is shared by the process and must be cleared before the next
    // library opens.
    ~LocalServiceBenchLibrary()
    {
        store.reset();
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // Milliseconds of one full sync that sent every document; negative
    // when it failed.
    double sync()
    {
        QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
        QElapsedTimer timer;
        timer.start();
        store->sync(SyncManager::FullSync);
        // Waits up to 30 minutes while the event loop runs. The signal says only that the sync
        // ended, so the manager is asked whether it succeeded.
        if (!finished.wait(1800000) || !store->syncManager()->syncSucceeded())
            return -1;
        // Read before the check below, which would otherwise add to the time.
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // One document without a remote uuid fails the run, so a time for a partial upload is
        // never reported.
        for (const Document::Pointer &document : qAsConst(documents)) {
            if (store->remoteUuidFromDocument(document).isEmpty())
                return -1;
        }
        return elapsed;
    }

    // Declared first and so destroyed last: the folder outlives the store that works in it.
    QTemporaryDir dir;
    Account account;
    QScopedPointer<RemoteDataStore> store;
    QList<Document::Pointer> documents;
};

double uploadToInMemoryService()
{
    StatefulWebService service;
    LocalServiceBenchLibrary library(
            Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    return library.sync();
}

// Starts the program on an empty folder, signs in, and asks for the profile id that the library's
// account must carry. The library is declared last, so it is gone before the session and the
// process are.
double uploadToLocalService()
{
    QTemporaryDir home;
    LocalWebServiceProcess service(home.path());
    if (!service.start())
        return -1;
    const QVariantMap tokens = localWebServiceSignIn(service.port(),
                                                     QStringLiteral("bench@example.org"),
                                                     QStringLiteral("bench-password"))
                                       .json();
    const QVariantMap profile = localWebServiceRequest(
                                        service.port(), "GET", "/profiles/me/",
                                        {localWebServiceBearer(
                                                tokens.value(QStringLiteral("access_token"))
                                                        .toString())})
                                        .json();
    // The client sends its token over plain HTTP only to a stand-in.
    ScopedEnvironment environment;
    environment.set("TEST_FAKE_PLATFORM_ENDPOINT", "1");
    ApiTestEnvironment api(tokens.value(QStringLiteral("access_token")).toString(),
                           tokens.value(QStringLiteral("refresh_token")).toString());
    // Set before the library is built, so the sync goes to the program's own address.
    api.session().setEndpoint(service.url());
    LocalServiceBenchLibrary library(profile.value(QStringLiteral("id")).toString());
    return library.sync();
}

void BM_UploadLibraryToLocalService(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        // One upload after the other: the first library is destroyed on return, which frees the
        // shared database service for the second.
        const double memoryMs = uploadToInMemoryService();
        const double programMs = uploadToLocalService();
        // Checked before the division, as a failed upload returns -1.
        if (memoryMs < 0 || programMs < 0) {
            state.SkipWithError("a sync failed");
            return;
        }
        // The benchmark library takes seconds: 4500 ms is set as 4.5. Filling the library and
        // signing in are left out.
        state.SetIterationTime(programMs / 1000.0);
        state.counters["in_memory_ms"] = memoryMs;
        state.counters["ratio"] = programMs / memoryMs;
    }
}
BENCHMARK(BM_UploadLibraryToLocalService)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();

} // namespace
