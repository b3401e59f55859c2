// Document sync against the tests' web service on 127.0.0.1: a first full
// sync of 10,000 documents into an empty library, and an incremental sync of
// 100 changes (50 on the server, 50 local) in that library. Each is set
// against a plain run of the same HTTP transfers whose answers are parsed and
// written through a local store, without sync rows, merge bases or merging:
// "ratio" is the sync's time over that plain run's.

#include "LibraryLoadFixture.h"

#include "common/StatefulWebService.h"
#include "data/sync/LeavingOutSteps.h"

#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "remote/OApiRequestDocuments.h"
#include "remote/OApiRequestTrash.h"
#include "remote/OpenApiConversionUtils.h"
#include "services/database/IDatabaseService.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Both sides must end with this many documents, or the benchmark reports an error instead of a
// time. A sync runs through SyncedLibrary and the matching transfers through PlainTransfers, each
// with its own account and directory but against the one shared service. The two times and request
// counts then meet in reportAgainstPlain.
const int syncBenchmarkDocuments = 10000;
// Page size of the plain listings. With full pages, 10,000 documents take 100 requests, and one
// more for the empty page that ends the listing.
const int syncBenchmarkPageSize = 100;
const int syncBenchmarkInFlight = 10;

// The id, year, volume and tags follow from the index alone: index 47 gives id d000047, year 2007,
// volume 48 and the tag "topic 7". The uuid in client_data is new on each call, so two calls with
// one index do not give equal records.
QVariantMap syncBenchmarkRecord(int index)
{
    const Document::Pointer document = LibraryLoadFixture::libraryLoadDocument(index);
    QVariantMap record {
            {QStringLiteral("id"), QStringLiteral("d%1").arg(index, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("title"), document->fieldValue<QString>(DocumentEnums::TitleField)},
            {QStringLiteral("type"), QStringLiteral("journal")},
            {QStringLiteral("source"),
             document->fieldValue<QString>(DocumentEnums::PublicationField)},
            {QStringLiteral("year"), 1990 + index % 30},
            {QStringLiteral("volume"), QString::number(index % 90 + 1)},
            {QStringLiteral("pages"), document->fieldValue<QString>(DocumentEnums::PagesField)},
            {QStringLiteral("abstract"),
             document->fieldValue<QString>(DocumentEnums::AbstractField)},
            {QStringLiteral("identifiers"),
             QVariantMap {
                     {QStringLiteral("doi"), QStringLiteral("10.1000/example.%1").arg(index)}}},
            {QStringLiteral("tags"),
             QVariantList {QStringLiteral("reading"), QStringLiteral("topic %1").arg(index % 40)}},
            {QStringLiteral("authors"),
             QVariantList {QVariantMap {{QStringLiteral("first_name"), QStringLiteral("Ann")},
                                        {QStringLiteral("last_name"),
                                         QStringLiteral("Lee %1").arg(index)}},
                           QVariantMap {{QStringLiteral("first_name"), QStringLiteral("Bo")},
                                        {QStringLiteral("last_name"), QStringLiteral("Berg")}}}},
            {QStringLiteral("client_data"),
             JsonUtils::formatJson(QVariantMap {{QStringLiteral("dorazer_id"),
                                                 Corvanta::Uuid::createUuid().toString(
                                                         Corvanta::Uuid::WithoutCurlyBrackets)}},
                                   false)}};
    return record;
}

QString syncBenchmarkToken(const QDateTime &time)
{
    // The Z in the pattern is plain text, not a conversion, so the time has to be in UTC before it
    // is formatted: 12:00 at +02:00 becomes 10:00:00.000Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
}

// The synced library of a fresh account over the service, its file steps
// left out (the service serves no files).
struct SyncedLibrary
{
    SyncedLibrary()
    {
        // A new profile uuid for each instance keeps the accounts of several libraries in one
        // process apart.
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        // Annotation steps are left out along with the file steps, so the measured time covers
        // neither.
        store.reset(new RemoteDataStore(
                dir.path(), account, nullptr, {},
                QSharedPointer<SyncActionFactory>(new LeavingOutSteps(
                        LeavingOutSteps::fileSteps() + LeavingOutSteps::annotationSteps()))));
    }
    // The store goes first, while its directory still exists. The database service is shared by
    // the process, so its database and error handler are cleared afterwards and do not outlast
    // this library.
    ~SyncedLibrary()
    {
        store.reset();
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // Milliseconds of one full sync; negative when it failed.
    double sync()
    {
        // wait() below runs an event loop in which the sync proceeds, and it counts a signal that
        // arrives during that wait. After 600,000 ms, ten minutes, it gives up and the result is
        // -1.
        QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
        QElapsedTimer timer;
        timer.start();
        store->sync(SyncManager::FullSync);
        if (!finished.wait(600000))
            return -1;
        // Read before the outcome is checked, so the check is not timed. Nanoseconds over 1e6 are
        // milliseconds: 2,500,000 ns give 2.5.
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // A sync can finish without having succeeded; that counts as failed too.
        return store->syncManager()->syncSucceeded() ? elapsed : -1;
    }

    QTemporaryDir dir;
    Account account;
    QScopedPointer<RemoteDataStore> store;
};

// The same transfers, plainly: the listings page by page through the
// program's request classes, each page converted and written through a
// local store in one transaction; the local changes sent as updates, as
// many in flight as the sync keeps.
struct PlainTransfers
{
    // Changed and Removed use the same request class and differ in which argument carries the
    // token; Trash has its own request class. Pages of Changed and Trash are written to the store,
    // pages of Removed are only fetched.
    enum Listing { Changed, Removed, Trash };

    PlainTransfers()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        // The store is made here, before a caller starts its timer, so creating the database is
        // not part of the plain run's time.
        store.reset(new LocalDataStore(dir.path(), account, account.newDatabaseKey(), nullptr,
                                       LibraryLoadFixture::makeLoader()));
    }

    // Every page of one listing since the token; false when a request failed.
    bool list(Listing listing, const QString &since)
    {
        // The requests answer asynchronously; this loop keeps the method from returning until the
        // last page or a failure. That is also why the lambdas may capture the locals by
        // reference.
        QEventLoop loop;
        bool failed = false;
        // Declared ahead of its value because the two lambdas need each other: page asks next for
        // the following page, and next connects page to the request.
        std::function<void(const QString &)> next;
        const auto page = [&](const OApiUserDocuments &records, const ApiRequest::ReplyHeaders &) {
            if (listing != Removed)
                write(records, listing == Trash);
            // Only an empty page ends the listing; a short one is followed by another request. The
            // last id of a page is the marker from which the next one continues.
            if (records.isEmpty())
                loop.quit();
            else
                next(records.last().id());
        };
        // A failure stops the listing at once. Pages written before it stay in the store and in
        // byServerId.
        const auto fail = [&](const ApiError &) {
            failed = true;
            loop.quit();
        };
        const Option<QString> all(QStringLiteral("all"));
        next = [&](const QString &marker) {
            ++requests;
            if (listing == Trash) {
                auto *request = new OApiRequestTrash;
                // Each request deletes itself once finished, through the event loop, so no one
                // else has to own it.
                QObject::connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
                QObject::connect(request, &OApiRequestTrash::getDocumentsResult, page);
                QObject::connect(request, &OApiRequestTrash::getDocumentsFailed, fail);
                request->getDocuments(syncBenchmarkPageSize, marker, all, QString(), since);
                return;
            }
            auto *request = new OApiRequestDocuments;
            QObject::connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
            QObject::connect(request, &OApiRequestDocuments::getDocumentsResult, page);
            QObject::connect(request, &OApiRequestDocuments::getDocumentsFailed, fail);
            // The token goes last to ask for removals and last but one to ask for changes. Both
            // are strings, so swapping them would compile and list something else.
            if (listing == Removed)
                request->getDocuments(syncBenchmarkPageSize, marker, QString(), QString(),
                                      QString(), since);
            else
                request->getDocuments(syncBenchmarkPageSize, marker, all, QString(), since,
                                      QString());
        };
        // An empty marker asks for the first page.
        next(QString());
        loop.exec();
        return !failed;
    }

    // Writes one page in a single transaction. Documents not seen before are collected and added
    // together at the end; known ones are updated in place, so a record listed again does not
    // become a second document.
    void write(const OApiUserDocuments &records, bool trashed)
    {
        Group *library = store->groupFromId(0);
        QList<Document::Pointer> added;
        store->startTransaction();
        for (const OApiUserDocument &record : records) {
            const Document::Pointer document
                    = OpenApiConversionUtils::userDocumentApiToLocal(record);
            // Set before fields() is read below, so that a known document gets the mark as well
            // when it turns up in the trash.
            document->setFieldValue(DocumentEnums::DeletionPendingField, trashed);
            const Document::Pointer known = byServerId.value(record.id());
            if (!known) {
                // Entered at once, not after the page, so that the same id later in this page is
                // found as known.
                byServerId.insert(record.id(), document);
                added.append(document);
                continue;
            }
            const QHash<DocumentEnums::Field, QVariant> fields = document->fields();
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                // The converted document is a separate object with its own uuid. Copying that over
                // would change the identity of the document already in the library.
                if (it.key() != DocumentEnums::UuidField)
                    known->setFieldValue(it.key(), it.value());
            }
        }
        library->addDocuments(added);
        store->endTransaction();
    }

    // Sends each title as an update of its server document and writes the
    // answer's title back; false when a request failed.
    bool send(const QHash<QString, QString> &titles)
    {
        QEventLoop loop;
        bool failed = false;
        // Ids not sent yet. An id leaves the list when its request starts, so none is sent twice.
        QStringList waiting = titles.keys();
        int running = 0;
        std::function<void()> fill;
        // Tops up the requests to the limit. With 50 titles, 10 start at once and each that
        // finishes makes room for one more, until the list is empty.
        fill = [&] {
            while (running < syncBenchmarkInFlight && !waiting.isEmpty()) {
                const QString id = waiting.takeFirst();
                // Only the changed key, as the sync sends it.
                const QVariantMap change {{QStringLiteral("title"), titles.value(id)}};
                auto *request = new OApiRequestDocuments;
                QObject::connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
                // The id is captured by value because it belongs to one pass of the loop and is
                // gone when the answer comes; the other captures live until the event loop ends.
                // The id must have been listed before, since byServerId supplies the document to
                // write to.
                QObject::connect(
                        request, &OApiRequestDocuments::updateDocumentResult,
                        [&, id](const OApiUserDocument &result, const ApiRequest::ReplyHeaders &) {
                            store->startTransaction();
                            byServerId.value(id)->setFieldValue(DocumentEnums::TitleField,
                                                                result.title());
                            store->endTransaction();
                        });
                // A failed update is only noted. The remaining titles are still sent, and the
                // method returns false at the end.
                QObject::connect(request, &OApiRequestDocuments::updateDocumentFailed,
                                 [&failed](const ApiError &) { failed = true; });
                // The count goes down on finished, not in the result handler, so that a failed
                // request frees its place too. The loop ends only when nothing is running and
                // nothing is waiting.
                QObject::connect(request, &ApiRequest::finished, [&] {
                    --running;
                    if (running == 0 && waiting.isEmpty())
                        loop.quit();
                    else
                        fill();
                });
                ++running;
                ++requests;
                request->updateDocument(change, id, Option<QString>());
            }
        };
        fill();
        // With no titles nothing was started, and no answer would ever end the loop.
        if (running > 0)
            loop.exec();
        return !failed;
    }

    // Declared before the store, so it is destroyed after it: the store is released while its
    // directory still exists.
    QTemporaryDir dir;
    Account account;
    QScopedPointer<LocalDataStore> store;
    // Filled by write() and read by send(), so a listing has to come before any updates.
    QHash<QString, Document::Pointer> byServerId;
    // Counts page requests and updates alike. It runs on over several calls until a caller sets it
    // to zero.
    int requests = 0;
};

// The sync's time is the iteration's; the plain run's and the requests of
// both go alongside.
void reportAgainstPlain(benchmark::State &state, double syncMs, double plainMs, int syncRequests,
                        int plainRequests)
{
    // The library takes seconds: 1500 ms are passed as 1.5.
    state.SetIterationTime(syncMs / 1000.0);
    // The counters are assigned, not summed, so the report shows those of the last iteration,
    // while the iteration times add up. A sync of 3000 ms against a plain run of 2000 ms gives a
    // ratio of 1.5.
    state.counters["plain_ms"] = plainMs;
    state.counters["ratio"] = syncMs / plainMs;
    state.counters["sync_requests"] = syncRequests;
    state.counters["plain_requests"] = plainRequests;
}

// The service with the benchmark's documents.
StatefulWebService &syncBenchmarkService()
{
    // Filled on the first call and shared by both benchmarks until the process ends. The
    // incremental one changes titles but adds no documents, so the expected count holds in either
    // order.
    static StatefulWebService *service = nullptr;
    if (!service) {
        service = new StatefulWebService;
        for (int i = 0; i < syncBenchmarkDocuments; ++i)
            service->putDocument(syncBenchmarkRecord(i));
    }
    return *service;
}

void BM_FirstFullSync(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    StatefulWebService &service = syncBenchmarkService();
    for (auto _ : state) {
        // The server counts all requests since it started, so the sync's own are the difference
        // between two readings.
        const int before = service.api.server.requestCount();
        // A new library in each iteration, so that every sync starts from empty. Its construction
        // falls outside the time that sync() returns.
        SyncedLibrary library;
        const double syncMs = library.sync();
        const int syncRequests = service.api.server.requestCount() - before;
        if (syncMs < 0
            || library.store->groupFromId(0)->documents().size() != syncBenchmarkDocuments) {
            state.SkipWithError("the sync failed");
            return;
        }

        PlainTransfers plain;
        QElapsedTimer timer;
        timer.start();
        // A first sync lists no deletions: none made before its listing count.
        const bool listed = plain.list(PlainTransfers::Changed, QString())
                && plain.list(PlainTransfers::Trash, QString());
        const double plainMs = double(timer.nsecsElapsed()) / 1e6;
        // The map holds one entry for each server id over both listings, so its size is the number
        // of different documents received.
        if (!listed || plain.byServerId.size() != syncBenchmarkDocuments) {
            state.SkipWithError("the plain transfers failed");
            return;
        }
        reportAgainstPlain(state, syncMs, plainMs, syncRequests, plain.requests);
    }
}
// With manual time only the value given to SetIterationTime counts; building the libraries and the
// plain run do not.
BENCHMARK(BM_FirstFullSync)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void BM_IncrementalSync100Changes(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    StatefulWebService &service = syncBenchmarkService();
    SyncedLibrary library;
    PlainTransfers plain;
    // Brings both sides to the same starting state before the measured loop. The plain side needs
    // it too, because its updates look documents up by server id.
    if (library.sync() < 0
        || library.store->groupFromId(0)->documents().size() != syncBenchmarkDocuments
        || !plain.list(PlainTransfers::Changed, QString())) {
        state.SkipWithError("the first sync failed");
        return;
    }
    const QStringList serverIds = service.documents().keys();
    // Raised before its first use. Round 1 takes ids 100 to 149 for the server and 150 to 199 for
    // the local edits, round 2 starts at 200. The 10,000 ids therefore last for 99 rounds.
    int round = 0;
    for (auto _ : state) {
        ++round;
        // 50 server changes and 50 local edits, on different documents.
        const QString since = syncBenchmarkToken(service.clock());
        for (int i = 0; i < 50; ++i)
            service.changeDocument(serverIds.at(round * 100 + i),
                                   {{QStringLiteral("title"),
                                     QStringLiteral("Server title %1.%2").arg(round).arg(i)}});
        QHash<QString, QString> localTitles;
        for (int i = 0; i < 50; ++i) {
            const QString serverId = serverIds.at(round * 100 + 50 + i);
            // Finds the local document by its server id, which works only after the first sync has
            // linked the two.
            const Document::Pointer document = library.store->documentFromRemoteUuid(serverId);
            const QString title = QStringLiteral("Local title %1.%2").arg(round).arg(i);
            document->setFieldValue(DocumentEnums::TitleField, title);
            localTitles.insert(serverId, title);
        }
        // Closes the transaction of the local edits before sync() starts its timer.
        library.store->commitAutoTransaction();

        const int before = service.api.server.requestCount();
        const double syncMs = library.sync();
        const int syncRequests = service.api.server.requestCount() - before;
        if (syncMs < 0) {
            state.SkipWithError("the sync failed");
            return;
        }

        // The plain run lists the same changes and sends the same edits.
        plain.requests = 0;
        QElapsedTimer timer;
        timer.start();
        // The steps run in this order and stop at the first that fails.
        const bool done = plain.list(PlainTransfers::Changed, since)
                && plain.list(PlainTransfers::Removed, since)
                && plain.list(PlainTransfers::Trash, since) && plain.send(localTitles);
        const double plainMs = double(timer.nsecsElapsed()) / 1e6;
        if (!done) {
            state.SkipWithError("the plain transfers failed");
            return;
        }
        reportAgainstPlain(state, syncMs, plainMs, syncRequests, plain.requests);
    }
}
// Three iterations use the ids 100 to 399, well within the list.
BENCHMARK(BM_IncrementalSync100Changes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

} // namespace
