#include "common/LogCapture.h"
#include "common/ShortDownloadLimits.h"
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"
#include "services/FarewellLinkedLibrary.h"

#include "network/NetworkFileLogger.h"
#include "network/NetworkReply.h"
#include "services/farewell/FarewellJobScheduler.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/FarewellSanityCheckJob.h"
#include "services/farewell/FarewellService.h"
#include "services/farewell/Fareweller.h"
#include "services/farewell/WorkPlan.h"
#include "shared/settings/Settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <mutex>

namespace {

TestHttpServer::Response farewellSchemaAnswer(const QVariantList &entries)
{
    // An empty list still becomes a JSON array, not an empty body, so "no item types" reaches the
    // job as a valid answer.
    return TestHttpServer::text(200, QJsonDocument::fromVariant(entries).toJson(),
                                "application/json")
            .header("Zotero-Api-Version", "3");
}

QVariantList farewellItemTypes(const QStringList &names)
{
    // The display name repeats the type name, since the tests compare nothing but the latter.
    QVariantList entries;
    for (const QString &name : names)
        entries.append(QVariantMap {{"itemType", name}, {"localized", name}});
    return entries;
}

QVariantList farewellFields(const QStringList &names)
{
    QVariantList entries;
    for (const QString &name : names)
        entries.append(QVariantMap {{"field", name}, {"localized", name}});
    return entries;
}

QVariantList farewellCreatorTypes(const QStringList &names)
{
    QVariantList entries;
    for (const QString &name : names)
        entries.append(QVariantMap {{"creatorType", name}, {"localized", name}});
    return entries;
}

// The item types a schema request of the stand-in asked about, in order.
QStringList farewellAskedTypes(const ZoteroWebLibrary &library, const QByteArray &path)
{
    QStringList types;
    for (const TestHttpServer::Request &request : library.api.requestsTo(path)) {
        // For "/itemTypeFields?itemType=book" this gives "book". A request without the parameter
        // adds an empty string, so it shows up as a mismatch instead of being dropped.
        const int mark = request.target.indexOf('?');
        types.append(QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1)))
                             .queryItemValue(QStringLiteral("itemType")));
    }
    return types;
}

// What a worker's notifier said, in order, received on the test's thread
// as the Zotero page receives it, and the threads it said it on; done is
// also counted where the export emits it.
class FarewellRecorder : public QObject
{
public:
    explicit FarewellRecorder(const Fareweller &worker)
    {
        // The queued connections hand each text to the recorder's thread once its event loop runs,
        // and in the order emitted, so `said` needs no lock.
        FarewellNotifier *notifier = worker.notifier();
        connect(notifier, &FarewellNotifier::error, this,
                [this](const QString &text) { said.append("error: " + text); },
                Qt::QueuedConnection);
        connect(notifier, &FarewellNotifier::success, this,
                [this](const QString &text) { said.append("success: " + text); },
                Qt::QueuedConnection);
        connect(notifier, &FarewellNotifier::done, this, [this] { said.append("done"); },
                Qt::QueuedConnection);
        // Connected directly, this runs on whichever thread emits the signal, which is what it is
        // there to find out; the set is therefore guarded by the mutex.
        const auto heard = [this] {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_saidOn.insert(QThread::currentThread());
        };
        connect(notifier, &FarewellNotifier::error, notifier, heard, Qt::DirectConnection);
        connect(notifier, &FarewellNotifier::success, notifier, heard, Qt::DirectConnection);
        connect(notifier, &FarewellNotifier::done, notifier, heard, Qt::DirectConnection);
        // The internal notifier is counted apart from the public one, so a test can see that the
        // export has said done before the event loop has delivered it to `said`.
        FarewellNotifierInternal *emitting = worker.internalNotifier();
        connect(emitting, &FarewellNotifier::done, emitting, [this] { ++doneEmitted; },
                Qt::DirectConnection);
    }

    // The threads the notifier emitted on.
    QSet<QThread *> saidOn() const
    {
        // Returns a copy made under the lock, so the caller can compare it while signals may still
        // be arriving.
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_saidOn;
    }

    QStringList said;
    // Atomic because it goes up on the emitting thread and is read by the test without a lock.
    std::atomic<int> doneEmitted {0};

private:
    mutable std::mutex m_mutex;
    QSet<QThread *> m_saidOn;
};

} // namespace

// The start of an export against the stand-in Zotero library on 127.0.0.1:
// the sanity check's schema requests, the trace of the export's network
// access, and the export thread from start to release.
class FarewellExportTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt copies the arguments of a queued signal by their registered type, so ApiError has to be
    // known before one can carry it.
    void initTestCase() { qRegisterMetaType<ApiError>("ApiError"); }

    // Each row gives the item types served, which fields request is refused, and the exact types
    // the job should then have asked about.
    void sanityCheckReadsTheSchema_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("failingFields"); // index of a refused fields request, or -1
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("fieldsAsked");
        QTest::addColumn<QStringList>("creatorsAsked");

        QTest::newRow("no item types") << QStringList() << -1 << true << QStringList()
                                       << QStringList();
        // The exception for "note" is a case-sensitive one: "Note" is an ordinary type whose
        // creators are requested.
        QTest::newRow("note has no creators")
                << QStringList {"note", "Note"} << -1 << true << QStringList {"note", "Note"}
                << QStringList {"Note"};
        // Index 2 is "thesis". Fields are asked before creators for each type, so its creators are
        // not requested, and "report" is not reached at all.
        QTest::newRow("third fields refused")
                << QStringList {"book", "journalArticle", "thesis", "report"} << 2 << false
                << QStringList {"book", "journalArticle", "thesis"}
                << QStringList {"book", "journalArticle"};
    }

    void sanityCheckReadsTheSchema()
    {
        QFETCH(QStringList, types);
        QFETCH(int, failingFields);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, fieldsAsked);
        QFETCH(QStringList, creatorsAsked);

        ZoteroWebLibrary zotero;
        ZoteroApiHost host(zotero);
        FarewellLinkedLibrary library(zotero);
        zotero.api.script("/itemTypes", {farewellSchemaAnswer(farewellItemTypes(types))});
        QList<TestHttpServer::Response> fields;
        QList<TestHttpServer::Response> creators;
        // One answer per type is lined up for both paths, though the job may stop early or skip
        // the creators of "note"; the lists asked for are checked separately. A failingFields of
        // -1 matches no index.
        for (int index = 0; index < types.size(); ++index) {
            if (index == failingFields)
                fields.append(TestHttpServer::text(500, "Schema unavailable")
                                      .header("Zotero-Api-Version", "3"));
            else
                fields.append(farewellSchemaAnswer(farewellFields({"title", "date"})));
            creators.append(farewellSchemaAnswer(farewellCreatorTypes({"author", "editor"})));
        }
        zotero.api.script("/itemTypeFields", fields);
        zotero.api.script("/itemTypeCreatorTypes", creators);

        FarewellNotifierInternal notifier;
        QSignalSpy errors(&notifier, &FarewellNotifier::error);
        // The job is run here by a single runOne() instead of a worker, so its result can be
        // compared directly. Network access has to be switched on before the run and is switched
        // off after it.
        FarewellJobScheduler::Internal scheduler(&notifier);
        auto plan = std::make_shared<WorkPlan>();
        const auto check = std::make_shared<FarewellSanityCheckJob>(plan);
        scheduler.push(check);
        scheduler.manageNetwork(true);
        QCOMPARE(scheduler.runOne(), succeeds);
        scheduler.manageNetwork(false);

        QCOMPARE(zotero.api.requestsTo("/itemTypes").size(), 1);
        QCOMPARE(farewellAskedTypes(zotero, "/itemTypeFields"), fieldsAsked);
        QCOMPARE(farewellAskedTypes(zotero, "/itemTypeCreatorTypes"), creatorsAsked);
        // Every request carried the stored key.
        for (const TestHttpServer::Request &request : zotero.api.requests())
            QCOMPARE(request.header("Zotero-API-Key"), zotero.apiKey().toUtf8());

        // Holds for the refused run too: all four types were listed by the first request before
        // the third fields request failed.
        QCOMPARE(plan->itemTypes.size(), std::size_t(types.size()));
        if (succeeds) {
            QCOMPARE(errors.count(), 0);
            QCOMPARE(check->state(), FarewellJobState::Done);
        } else {
            // The user learns what failed, with the refusal's status.
            QCOMPARE(errors.count(), 1);
            const QString text = errors.at(0).at(0).toString();
            QVERIFY2(text.contains(QStringLiteral("\"thesis\"")) && text.contains("500"),
                     qPrintable(text));
        }
        // What was fetched is the schema the export checks items against.
        if (!fieldsAsked.isEmpty()) {
            const auto first = plan->itemType(types.first());
            QVERIFY(first);
            QVERIFY(first->hasField(QStringLiteral("title")));
        }
        if (!creatorsAsked.isEmpty()) {
            const auto withCreators = plan->itemType(creatorsAsked.first());
            QVERIFY(withCreators->allowsCreatorType(QStringLiteral("editor")));
            // The creator types must stay in the order the server gave them, with "author" first.
            QCOMPARE(withCreators->creatorTypes().first().toMap().value("creatorType"),
                     QVariant(QStringLiteral("author")));
        }
        if (types.contains(QStringLiteral("note")))
            QVERIFY(plan->itemType(QStringLiteral("note"))->creatorTypes().isEmpty());
    }

    void traceOnlyWithVerboseLogging()
    {
        ZoteroWebLibrary zotero;
        ZoteroApiHost host(zotero);
        FarewellLinkedLibrary library(zotero);
        const QString tracePath = NetworkFileLogger::defaultLogPath();
        QFile::remove(tracePath);
        // The run without logging has to come first: the file is removed once before the loop, and
        // a trace from the verbose run would still exist when the quiet one is checked.
        for (const bool verbose : {false, true}) {
            Settings::global()->setValue(Settings::General_VerboseLogging, verbose);
            // With no item types the check ends after this one request, so each round needs just
            // one scripted answer.
            zotero.api.script("/itemTypes", {farewellSchemaAnswer(farewellItemTypes({}))});
            FarewellNotifierInternal notifier;
            FarewellJobScheduler::Internal scheduler(&notifier);
            scheduler.push(std::make_shared<FarewellSanityCheckJob>(std::make_shared<WorkPlan>()));
            scheduler.manageNetwork(true);
            QVERIFY(scheduler.runOne());
            scheduler.manageNetwork(false);
            QCOMPARE(QFile::exists(tracePath), verbose);
        }
        Settings::global()->remove(Settings::General_VerboseLogging);
        // An old file of that name may be there from something else, so the check fails only if it
        // was changed within the last minute.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/net.log"))
                || QFileInfo(QStringLiteral("/tmp/net.log")).lastModified()
                        < QDateTime::currentDateTime().addSecs(-60));
        QFile trace(tracePath);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        // The trace must not be readable by the group or by other users.
        QCOMPARE(trace.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        const QString text = QString::fromUtf8(trace.readAll());
        QVERIFY2(text.contains(QStringLiteral("/itemTypes")), qPrintable(text));
        QVERIFY2(!text.contains(zotero.apiKey()), qPrintable(text));
        // The header's name stays in the trace with its value replaced, which shows that the
        // request was logged and its key left out.
        QVERIFY(text.contains(QStringLiteral("Zotero-API-Key: <hidden>")));
    }

    void twoWorkersTwoNotifiers()
    {
        const auto service = FarewellService::instance();
        QCOMPARE(FarewellService::instance().data(), service.data());
        const auto first = service->createWorker();
        const auto second = service->createWorker();
        QVERIFY(first != second);
        QVERIFY(first->notifier() != second->notifier());
        QCOMPARE(first->notifier()->thread(), QThread::currentThread());

        // A worker not owned by a shared pointer cannot start.
        Fareweller loose;
        // std::bad_weak_ptr is what shared_from_this() throws for an object that no shared pointer
        // owns.
        QVERIFY_EXCEPTION_THROWN(loose.start(), std::bad_weak_ptr);
    }

    void refusedKeyEndsTheRunAndReleasesTheThread()
    {
        LogCapture log;
        ZoteroWebLibrary zotero;
        ZoteroApiHost host(zotero);
        FarewellLinkedLibrary library(zotero, false); // no key: the stand-in refuses
        std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
        FarewellRecorder recorder(*worker);
        // Watches the worker without keeping it alive, so the test can tell when the last owner
        // has let go.
        const std::weak_ptr<Fareweller> released = worker;
        worker->start();
        // From here on the running export has to keep its worker alive, or "done" would not
        // arrive.
        worker.reset(); // as the Zotero page does
        QTRY_VERIFY_WITH_TIMEOUT(recorder.said.contains(QStringLiteral("done")),
                                 TestTime::scaled(20000));
        // One error and one "done": the refusal is reported once and no success follows it.
        QCOMPARE(recorder.said.size(), 2);
        QVERIFY2(recorder.said.at(0).startsWith(QStringLiteral("error: "))
                         && recorder.said.at(0).contains(QStringLiteral("403")),
                 qPrintable(recorder.said.join('\n')));
        QCOMPARE(recorder.said.at(1), QStringLiteral("done"));
        QCOMPARE(recorder.doneEmitted.load(), 1);
        // The thread and its worker go once the run has ended.
        QTRY_VERIFY_WITH_TIMEOUT(released.expired(), TestTime::scaled(10000));
        // The refusal of the first request ends the run, with no repeat and no further step.
        QCOMPARE(zotero.api.requestCount(), 1);
        QVERIFY(log.text().contains(QStringLiteral("Zotero export completed with errors.")));
        // The page hears the export on its own thread, not the export's.
        QCOMPARE(recorder.saidOn(), QSet<QThread *> {QThread::currentThread()});
    }

    void wholeRunSaysSuccessBeforeDone()
    {
        LogCapture log;
        ZoteroWebLibrary zotero;
        zotero.servePublishedSchema();
        ZoteroApiHost host(zotero);
        FarewellLinkedLibrary library(zotero);
        std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
        FarewellRecorder recorder(*worker);
        worker->start();
        worker.reset();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.said.contains(QStringLiteral("done")),
                                 TestTime::scaled(30000));
        // Comparing the whole list settles the order as well: success comes before done, and
        // nothing is said twice.
        QCOMPARE(recorder.said,
                 (QStringList {"success: Zotero export completed successfully.", "done"}));
        QCOMPARE(recorder.doneEmitted.load(), 1);
        // An empty library: the export's root collection and nothing else.
        QCOMPARE(zotero.collections().size(), 1);
        QVERIFY(zotero.collections().first().value("name").toString().startsWith(
                QStringLiteral("Corvanta Library Export - ")));
        QVERIFY(zotero.items().isEmpty());
        QVERIFY(log.text().contains(QStringLiteral("Zotero export completed successfully.")));
        QVERIFY(!log.text().contains(zotero.apiKey()));
        // The library's settings are read on the thread that owns them,
        // once for the whole export, never by the export thread per request.
        QVERIFY(zotero.api.requestCount() > 2);
        // Two reads in all, both made on the test's thread.
        QCOMPARE(library.credentialReads(),
                 (QList<QThread *> {QThread::currentThread(), QThread::currentThread()}));
        QCOMPARE(recorder.saidOn(), QSet<QThread *> {QThread::currentThread()});
    }

    // The collections rows let the schema be read first and hang on a write, so both reading and
    // writing are covered.
    void unansweredCallsEndTheExport_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("reading the item types, at the deadline")
                << QByteArray("/itemTypes") << false;
        QTest::newRow("writing the collections, at the deadline")
                << QByteArray("/users/77/collections") << false;
        QTest::newRow("reading the item types, cancelled") << QByteArray("/itemTypes") << true;
        QTest::newRow("writing the collections, cancelled")
                << QByteArray("/users/77/collections") << true;
    }

    // A call the Zotero server reads and never answers ends the export at
    // the network layer's deadline, or at once when the user cancels; the
    // export says which, and done.
    void unansweredCallsEndTheExport()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, cancel);
        NetworkReply::RequestLimits limits = NetworkReply::requestLimits();
        // The expected message says "0.5 seconds" because of this value. The cancelled rows keep
        // the ordinary limits, so that their end comes from cancel() and not from a shortened
        // deadline.
        if (!cancel)
            limits.firstByteMs = 500;
        // Set up before the worker starts, so the export's requests run under these limits.
        const ShortDownloadLimits shortLimits(limits);
        ZoteroWebLibrary zotero;
        zotero.servePublishedSchema();
        ZoteroApiHost host(zotero);
        FarewellLinkedLibrary library(zotero);
        TestHttpServer::Response hang;
        hang.hang = true;
        zotero.api.script(path, {hang});
        // Not reset after start() as in the other tests, because the handler below still needs the
        // worker to cancel it.
        std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
        FarewellRecorder recorder(*worker);
        QElapsedTimer sinceHang;
        QObject::connect(&zotero.api, &TestHttpServer::requestReceived, &recorder, [&] {
            // Requests to other paths come by first in the collections rows and are skipped. A
            // running clock means the hanging request was already seen, so cancel() is called once
            // at most.
            if (sinceHang.isValid() || zotero.api.requests().last().path() != path)
                return;
            sinceHang.start();
            if (cancel)
                worker->cancel();
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.said.contains(QStringLiteral("done")),
                                 TestTime::scaled(20000));
        // Without this the export could have ended before reaching the path under test, and the
        // elapsed time would mean nothing.
        QVERIFY(sinceHang.isValid());
        const qint64 elapsed = sinceHang.elapsed();
        // Measured from the arrival of the hanging request, not from the start. The deadline rows
        // get 3000 ms because 500 ms of waiting is part of them.
        QVERIFY2(elapsed < TestTime::scaled(cancel ? 1000 : 3000),
                 qPrintable(QString::number(elapsed)));
        QCOMPARE(recorder.said.size(), 2);
        const QString said = recorder.said.first();
        QVERIFY2(said.startsWith(QStringLiteral("error: "))
                         && said.contains(cancel ? QStringLiteral("export was cancelled")
                                                 : QStringLiteral("No answer from 127.0.0.1 "
                                                                  "within 0.5 seconds")),
                 qPrintable(said));
        QCOMPARE(recorder.said.last(), QStringLiteral("done"));
        // A call that got no answer is not sent again, which for the collections also means no
        // second write.
        QCOMPARE(zotero.api.requestsTo(path).size(), 1);
    }

    void quitDuringAnExportEndsIt()
    {
        // A program of its own that quits while its export waits for a reply.
        QByteArray output;
        // Quitting here would end the test program itself, hence the child process. Zero means
        // that all its checks held.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("farewellQuitDuringExport"), &output), 0);
    }
};

namespace {

// Starts an export whose first request never gets an answer, quits the
// program once the request is out, and says what it saw by its exit code.
int farewellQuitDuringExport()
{
    // Each check that fails returns its own number: 1 for done not said exactly once, 2 for a
    // worker released too early, 3 for one not released, 4 for wrong messages, 5 for more than one
    // request, and 6 for the wrong thread.
    ZoteroWebLibrary zotero;
    ZoteroApiHost host(zotero);
    FarewellLinkedLibrary library(zotero);
    TestHttpServer::Response hang;
    hang.hang = true;
    zotero.api.script("/itemTypes", {hang});
    std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
    FarewellRecorder recorder(*worker);
    const std::weak_ptr<Fareweller> released = worker;
    QObject::connect(&zotero.api, &TestHttpServer::requestReceived, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    worker->start();
    worker.reset();
    // Returns once the request has arrived and the queued quit() has run. Up to then the hanging
    // reply keeps the export waiting.
    QCoreApplication::exec();
    // The application object is still here: the thread has ended, having
    // said done.
    if (recorder.doneEmitted.load() != 1)
        return 1;
    if (released.expired())
        return 2; // not yet: its release waits for the event loop
    // What the export said waits for this thread's events, and so does
    // the thread's release.
    for (int round = 0; round < 5 && recorder.said.size() < 2; ++round)
        QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions alone, so they are sent explicitly; without this
    // the worker would still be held at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!released.expired())
        return 3;
    if (recorder.saidOn() != QSet<QThread *> {QThread::currentThread()})
        return 6;
    if (recorder.said.size() != 2 || !recorder.said.at(0).contains(QStringLiteral("quitting"))
        || recorder.said.at(1) != QLatin1String("done"))
        return 4;
    return zotero.api.requestCount() == 1 ? 0 : 5;
}

// Initialised before main() runs, so the child is registered by the time a program looks it up.
// The name has to match the one given to runChild().
const int farewellQuitChildRegistered
        = TestRegistry::addChild("farewellQuitDuringExport", farewellQuitDuringExport);

} // namespace

CORVANTA_TEST_CLASS(FarewellExportTest)
#include "tst_FarewellExport.moc"
