/*
 * Tests the service that remembers where a reader stopped in each PDF and shares it with a web
 * service. A test builds a synced library with uploaded files, starts a local HTTP server whose
 * answers RecentlyReadRoute scripts, records positions and then either calls sync() or drives the
 * submit timer by hand. A recorded position is stored as ObjectCreated and becomes ObjectUnchanged
 * when the server has confirmed it. Signals are counted with spies, because posts and listings are
 * answered asynchronously. After a reopen, the service has to be fetched again from the new store.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "data/SyncedFilesLibrary.h"

#include "data/sync/RecentlyReadServiceImpl.h"
#include "localData/PdfViewStateMapperImpl.h"
#include "remote/OAuth2Authentication.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/text/DateUtils.h"
#include "shared/utils/Singleton.h"

#include <QAbstractEventDispatcher>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// Server ids travel in JSON without braces, so both sides of a comparison have to go through this
// form.
QString bare(const Corvanta::Uuid &uuid)
{
    return uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets);
}

// The web service's "recently_read" resource: posts are kept (and answered
// with a server id) unless a failure is scripted; a listing gives `listed`.
class RecentlyReadRoute
{
public:
    // The handler keeps a pointer to this object, so the route has to stay alive and in place
    // while the server may still answer requests.
    explicit RecentlyReadRoute(ApiTestEnvironment &api)
    {
        api.server.setHandler([this](const TestHttpServer::Request &request) {
            // Other paths are refused before anything is stored, so `posted` counts requests to
            // this resource alone.
            if (!request.path().endsWith("/recently_read/"))
                return TestHttpServer::text(404, "no such resource");
            if (request.method == "GET") {
                if (failListing)
                    return TestHttpServer::text(500, "listing broke");
                return ApiTestEnvironment::json(200, listed);
            }
            QVariantMap entry = QJsonDocument::fromJson(request.body).toVariant().toMap();
            // Added before the outcome is decided, so failed posts count as well: one failure and
            // its repeat give a size of 2.
            posted.append(entry);
            if (failingPosts > 0) {
                --failingPosts;
                return TestHttpServer::text(500, "saving broke");
            }
            // The id goes into the answer only; the entry kept in `posted` stays as the client
            // sent it.
            entry.insert(QStringLiteral("id"), bare(Corvanta::Uuid::createUuid()));
            TestHttpServer::Response saved = ApiTestEnvironment::json(201, entry);
            // The entry is already in `posted` while the answer waits, which lets a test act
            // between the arrival of a post and its confirmation.
            saved.delayMs = postDelayMs;
            return saved;
        });
    }

    // The last entry posted for the server file.
    QVariantMap postedFor(const QString &fileId) const
    {
        // Searched from the end, so that a file posted several times gives its newest entry.
        for (int i = posted.size() - 1; i >= 0; --i) {
            if (posted.at(i).value(QStringLiteral("file_id")).toString() == fileId)
                return posted.at(i);
        }
        // An empty map reads as page 0 and an invalid date, so checks on a missing entry fail
        // instead of crashing.
        return {};
    }

    QVariantList listed;
    QList<QVariantMap> posted;
    // Counts down with each post: 1 fails the next post and lets the one after it through.
    int failingPosts = 0;
    // Affects the listing alone; posts are still accepted.
    bool failListing = false;
    // How long a successful post waits for its answer.
    int postDelayMs = 0;
};

} // namespace

// Reading positions of the synced library: recorded here, kept in the
// last-read table, sent to the web service in coalesced bursts and merged
// with the server's list at every sync.
class RecentlyReadServiceTest : public QObject
{
    Q_OBJECT

private:
    // The test clock in milliseconds. It moves only when a test sets it.
    qint64 m_now = 0;

    // A plain pointer that does not keep the service alive. It gives null if the library's store
    // uses another implementation.
    static RecentlyReadServiceImpl *serviceOf(SyncedFilesLibrary &library)
    {
        return qobject_cast<RecentlyReadServiceImpl *>(library.store->recentlyReadService().data());
    }

    // The submit timer runs on the test's clock from here on.
    UpdateTimer *stepClock(RecentlyReadServiceImpl *service)
    {
        m_now = 0;
        // The timer is found as a child object of the service; null is passed on to the caller,
        // which checks it.
        auto *timer = service->findChild<UpdateTimer *>();
        if (timer)
            timer->setClock([this] { return m_now; });
        return timer;
    }

    // Delivers the tick of the timer's running timer with that interval.
    void tick(UpdateTimer *timer, int interval)
    {
        // Sends the timer event straight to the object, so intervals of 5 and 20 seconds need no
        // real waiting. If no timer with that interval is running, nothing is delivered, just as
        // in real use.
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(timer);
        for (const auto &info : timers) {
            if (info.interval == interval) {
                QTimerEvent event(info.timerId);
                QCoreApplication::sendEvent(timer, &event);
                return;
            }
        }
    }

    // The timestamp is the time of the call, so positions made one after another are ordered as
    // they were made. Tests that need a certain age set the timestamp again.
    static PdfViewState position(int documentId, const QString &hash, int page, double x, double y)
    {
        PdfViewState state(QPointF(x, y), quint16(page), PdfViewState::CustomZoom, 1.25f, 0);
        state.setFileId(DocumentFile::Id(documentId, hash));
        state.setTimestamp(QDateTime::currentDateTimeUtc());
        return state;
    }

    // One file under both of its names: document id and hash identify it locally, while the server
    // knows it by serverId.
    struct ReadFile
    {
        int documentId = 0;
        QString hash;
        Corvanta::Uuid serverId;
    };

    // A personal-library document with one uploaded PDF.
    static ReadFile readFile(SyncedFilesLibrary &library, const QByteArray &bytes)
    {
        ReadFile file;
        file.serverId = Corvanta::Uuid::createUuid();
        const DocumentFile attachment = library.presentFile(bytes, bare(file.serverId));
        file.hash = attachment.hash();
        // The bytes double as the title, and the start of the hash goes into the document's remote
        // id, so tests pass different bytes for each file.
        file.documentId = library.addDocument(QString::fromLatin1(bytes), {attachment}, 0,
                                              QStringLiteral("rdoc-") + file.hash.left(8));
        return file;
    }

private slots:
    // Runs after each test. The authentication object is a singleton that outlives the test, and a
    // request still running would reach into the next one.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    // serverMinute and minute count from 10:00, so 5 means 10:05 and -5 means 9:55. The columns
    // between them describe the expected result.
    void mergeActivities_data()
    {
        QTest::addColumn<int>("serverPage");
        QTest::addColumn<int>("serverMinute");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("zoomKept");
        QTest::addColumn<int>("minute");

        // Local: page 3, x 40, y 100, zoom 1.5 at 10:00.
        QTest::newRow("newer on the same page keeps x and zoom")
                << 3 << 5 << 3 << 40.0 << 500.0 << true << 5;
        // The local x of 40 belongs to page 3 and means nothing on page 4, so x falls back to 0
        // and zoom and rotation to their defaults.
        QTest::newRow("newer on another page is taken as it is")
                << 4 << 5 << 4 << 0.0 << 500.0 << false << 5;
        // A tie goes to the local position, because it also knows x, zoom and rotation, which the
        // server does not send.
        QTest::newRow("equal times keep the local one")
                << 4 << 0 << 3 << 40.0 << 100.0 << true << 0;
        QTest::newRow("older server position loses") << 4 << -5 << 3 << 40.0 << 100.0 << true << 0;
    }

    void mergeActivities()
    {
        QFETCH(int, serverPage);
        QFETCH(int, serverMinute);
        QFETCH(int, page);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, zoomKept);
        QFETCH(int, minute);

        const QDateTime ten(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
        const DocumentFile::Id file(4, QStringLiteral("ab12"));
        PdfViewState local(QPointF(40, 100), 3, PdfViewState::CustomZoom, 1.5f, 90);
        local.setFileId(file);
        local.setTimestamp(ten);
        // As the server gives it: page and y only, defaults besides.
        PdfViewState server;
        server.setFileId(file);
        // The server's x of 0 is a filler. In the first row it must not overwrite the local 40,
        // while y 500 replaces 100.
        server.setPosition(PdfPoint(quint16(serverPage), QPointF(0, 500)));
        server.setTimestamp(ten.addSecs(60 * serverMinute));
        server.setStatus(QStringLiteral("ObjectUnchanged"));

        // Both entries have the same file id, so they have to end as a single one.
        const QVector<PdfViewState> merged
                = RecentlyReadService::mergeActivities({local}, {server});
        QCOMPARE(merged.size(), 1);
        const PdfViewState &result = merged.first();
        QCOMPARE(int(result.position().pageNumber()), page);
        QCOMPARE(result.position().point().x(), x);
        QCOMPARE(result.position().point().y(), y);
        QCOMPARE(result.timestamp(), ten.addSecs(60 * minute));
        // zoomKept stands for the whole local view: zoom 1.5, custom mode and a rotation of 90
        // against 1.0, fit width and 0.
        QCOMPARE(result.zoomFactor().value(), zoomKept ? 1.5f : 1.0f);
        QCOMPARE(result.zoomMode().value(),
                 zoomKept ? PdfViewState::CustomZoom : PdfViewState::FitWidth);
        QCOMPARE(result.rotation().value(), zoomKept ? 90 : 0);
    }

    void mergedListIsNewestFirst()
    {
        const QDateTime ten(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
        QVector<PdfViewState> local;
        QVector<PdfViewState> server;
        for (int i = 0; i < 4; ++i) {
            PdfViewState state;
            state.setFileId(DocumentFile::Id(i + 1, QStringLiteral("h")));
            // For i from 0 to 3 this gives 0, 2, 4 and 1 minutes. Even files go to the local list
            // (0, 4) and odd ones to the server's (2, 1), so the right order 4, 2, 1, 0 comes
            // neither from joining the lists nor from keeping their order.
            state.setTimestamp(ten.addSecs(i * 97 % 5 * 60));
            (i % 2 ? server : local).append(state);
        }
        const QVector<PdfViewState> merged = RecentlyReadService::mergeActivities(local, server);
        QCOMPARE(merged.size(), 4);
        for (int i = 1; i < merged.size(); ++i)
            QVERIFY(merged.at(i - 1).timestamp() >= merged.at(i).timestamp());
    }

    void recordPutsThePositionFirstAndKeepsItAtOnce()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        const ReadFile b = readFile(library, "%PDF-1.4 b");
        RecentlyReadServiceImpl *service = serviceOf(library);
        QVERIFY(service);
        UpdateTimer *timer = stepClock(service);
        QVERIFY(timer);
        QSignalSpy updated(service, &RecentlyReadService::updated);

        service->record(position(a.documentId, a.hash, 2, 10, 700));
        service->record(position(b.documentId, b.hash, 1, 0, 300));
        // Each recorded position is announced at once and does not wait for the send.
        QCOMPARE(updated.size(), 2);
        QCOMPARE(service->pendingUpdates(), 2);
        QVERIFY(timer->isUpdatePending());

        // The same place within the tolerance: nothing happens.
        m_now = 1000;
        // One unit lower on the same page. It must not start the delay again either, or small
        // movements would keep putting off the send; a restart would show as a delay of 0 below.
        service->record(position(b.documentId, b.hash, 1, 0, 301));
        QCOMPARE(updated.size(), 2);
        QCOMPARE(timer->elapsedDelay(), qint64(1000));

        // A new place in a file replaces its old one and goes first.
        service->record(position(a.documentId, a.hash, 5, 10, 200));
        QCOMPARE(updated.size(), 3);
        QVector<PdfViewState> list = service->recentActivities();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).fileId(), DocumentFile::Id(a.documentId, a.hash));
        QCOMPARE(int(list.at(0).position().pageNumber()), 5);
        QCOMPARE(list.at(1).fileId(), DocumentFile::Id(b.documentId, b.hash));
        // The lookup by file and the list have to give the same state.
        QCOMPARE(service->findByFileId(DocumentFile::Id(a.documentId, a.hash)).value(), list.at(0));

        // Quitting before anything was sent: the next run still has both,
        // waiting to be sent.
        library.reopen();
        // The service belongs to the store that was just closed, so the old pointer must not be
        // used after a reopen.
        service = serviceOf(library);
        list = service->recentActivities();
        QCOMPARE(list.size(), 2);
        QCOMPARE(int(list.at(0).position().pageNumber()), 5);
        // This status is stored with the position and marks it as unsent, which is how the next
        // run knows what is left to send.
        QCOMPARE(list.at(0).status(), QStringLiteral("ObjectCreated"));

        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        QSignalSpy sent(service, &RecentlyReadService::clientUpdatesSent);
        service->sync();
        // The signal comes once for each confirmed position, hence two for the two files.
        QVERIFY(TestTime::waitFor([&] { return sent.size() == 2; }, 15000));
        QCOMPARE(route.posted.size(), 2);
        // Sent side by side, so they may arrive in either order.
        const QVariantMap sentA = route.postedFor(bare(a.serverId));
        // Page 5 and not 2: the earlier position was replaced before a send, so it does not reach
        // the server.
        QCOMPARE(sentA.value(QStringLiteral("page")).toInt(), 5);
        QCOMPARE(sentA.value(QStringLiteral("vertical_position")).toDouble(), 200.0);
        QVERIFY(DateUtils::fromISO8601(sentA.value(QStringLiteral("date")).toString()).isValid());
    }

    // A viewer or a filter may hold the service after its store has gone
    // (the window closed): a position waiting to be sent then stays in
    // memory, and neither the timer nor a sync reaches the freed store.
    void aServiceHeldBeyondItsStoreTouchesNothing()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        // The shared pointer keeps the service alive after the store is gone, as a viewer would.
        const QSharedPointer<RecentlyReadService> held = library.store->recentlyReadService();
        auto *service = qobject_cast<RecentlyReadServiceImpl *>(held.data());
        QVERIFY(service);
        UpdateTimer *timer = stepClock(service);
        QVERIFY(timer);
        const PdfViewState read = position(a.documentId, a.hash, 3, 0, 120);
        service->record(read);
        QVERIFY(timer->isUpdatePending());

        // Page 3 is committed while the store still exists; the check after the reopen depends on
        // it.
        library.store->commitAutoTransaction();
        library.store.reset();
        QVERIFY(!timer->isUpdatePending());
        m_now = 30000;
        // The clock stands beyond both intervals, so a timer left running would be due and would
        // try to submit.
        tick(timer, 5000);
        tick(timer, 20000);
        service->sync();
        // With no store left, this page 4 goes to memory alone: findByFileId() returns it,
        // recentActivities() is empty, and the reopened library still has page 3.
        service->record(position(a.documentId, a.hash, 4, 0, 10));
        QVERIFY(service->recentActivities().isEmpty());
        QCOMPARE(int(service->findByFileId(read.fileId()).value().position().pageNumber()), 4);
        // A request would go out asynchronously, so the test allows it some time before stating
        // that there was none.
        QTest::qWait(TestTime::scaled(200));
        QVERIFY(route.posted.isEmpty());
        // Counts requests to any path, so a stray one to another resource would show up too.
        QCOMPARE(api.server.requestCount(), 0);

        // What was kept before the store closed is there on the next open.
        library.reopen();
        const QVector<PdfViewState> kept = serviceOf(library)->recentActivities();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(int(kept.first().position().pageNumber()), 3);
    }

    void burstsAreSentTogether()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        const ReadFile b = readFile(library, "%PDF-1.4 b");
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        RecentlyReadServiceImpl *service = serviceOf(library);
        UpdateTimer *timer = stepClock(service);
        QVector<qint64> submittedAt;
        // The signal comes once per position, so a submit of two files adds the same time twice.
        connect(service, &RecentlyReadServiceImpl::clientUpdateSubmitted, this,
                [&] { submittedAt.append(m_now); });

        // Two files 3 s apart: one submit about 5 s after the second.
        service->record(position(a.documentId, a.hash, 1, 0, 10));
        m_now = 3000;
        service->record(position(b.documentId, b.hash, 1, 0, 10));
        m_now = 5000;
        // At 5000 the second position is just 2 s old, so this tick must not send. At 10000 the
        // last one is 7 s old, and both go out together.
        tick(timer, 5000);
        QVERIFY(submittedAt.isEmpty());
        m_now = 10000;
        tick(timer, 5000);
        QCOMPARE(submittedAt, (QVector<qint64> {10000, 10000}));
        // Waits for the answers, so that the next part starts with nothing pending.
        QVERIFY(TestTime::waitFor([&] { return service->pendingUpdates() == 0; }, 15000));
        QCOMPARE(route.posted.size(), 2);

        // A position every 3 s for a minute: one submit about every 20 s.
        submittedAt.clear();
        // The clock time at which each interval was first seen running; the ticks below are
        // counted from it.
        QHash<int, qint64> startedAt;
        // The 5 s timer sends after a pause in reading, the 20 s one limits the wait when no pause
        // comes.
        const QVector<int> intervals {5000, 20000};
        // The loop goes on for 6 s after the last position, which leaves the 5 s timer time to
        // send it.
        for (m_now = 100000; m_now <= 166000; m_now += 1000) {
            // Holds at 100000, 103000 and so on up to 160000. The page grows by one each time,
            // from 33 to 53, so no position is skipped as the same place.
            if (m_now <= 160000 && m_now % 3000 == 1000)
                service->record(position(a.documentId, a.hash, int(m_now / 3000), 0, 10));
            for (int interval : intervals) {
                // Asked again in each round, because records and submits start and stop the
                // timers.
                const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(timer);
                bool running = false;
                for (const auto &info : timers)
                    running = running || info.interval == interval;
                // Forgetting the start makes a timer that runs again later count from its new
                // start.
                if (!running) {
                    startedAt.remove(interval);
                    continue;
                }
                // The first sighting just notes the time. A 20 s timer first seen at 100000 is
                // then ticked at 120000, in the middle of the range allowed for the first submit.
                if (!startedAt.contains(interval))
                    startedAt.insert(interval, m_now);
                else if ((m_now - startedAt.value(interval)) % interval == 0)
                    tick(timer, interval);
            }
        }
        QVERIFY2(submittedAt.size() >= 3, qPrintable(QString::number(submittedAt.size())));
        QVERIFY(submittedAt.first() >= 118000 && submittedAt.first() <= 122000);
        // The range is wider than 20 s exactly, since positions come 3 s apart and the clock moves
        // in steps of 1 s.
        for (int i = 1; i < submittedAt.size(); ++i) {
            const qint64 gap = submittedAt.at(i) - submittedAt.at(i - 1);
            QVERIFY2(gap >= 18000 && gap <= 23000, qPrintable(QString::number(gap)));
        }
        // The last submit carried the last position: nothing is left over.
        QVERIFY(TestTime::waitFor(
                [&] {
                    // Two posts from the first part, then one for each submit, since a single file
                    // is being read here.
                    return route.posted.size() == 2 + submittedAt.size()
                            && service->pendingUpdates() == 0;
                },
                15000));
        // Integer division gives page 53, the position recorded at 160000.
        const bool lastSent = std::any_of(
                route.posted.begin(), route.posted.end(), [](const QVariantMap &entry) {
                    return entry.value(QStringLiteral("page")).toInt() == 160000 / 3000;
                });
        QVERIFY(lastSent);
    }

    void positionRecordedDuringASendIsStillSent()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        RecentlyReadServiceImpl *service = serviceOf(library);
        QSignalSpy sent(service, &RecentlyReadService::clientUpdatesSent);
        QSignalSpy updated(service, &RecentlyReadService::updated);

        service->record(position(a.documentId, a.hash, 1, 0, 10));
        // Starts the send and returns before the answer, which arrives once the test waits in the
        // event loop.
        service->sync();
        // Read on before the server has answered.
        service->record(position(a.documentId, a.hash, 2, 0, 10));
        // Three updates: one for each recorded position and one for the merged listing of the
        // sync.
        QVERIFY(TestTime::waitFor([&] { return sent.size() == 1 && updated.size() == 3; }, 15000));
        const PdfViewState newest
                = service->findByFileId(DocumentFile::Id(a.documentId, a.hash)).value();
        QCOMPARE(int(newest.position().pageNumber()), 2);
        // The answer for page 1 must not confirm page 2. Were the file marked ObjectUnchanged
        // here, the newer position would not be sent.
        QCOMPARE(newest.status(), QStringLiteral("ObjectCreated"));
        QCOMPARE(service->pendingUpdates(), 1);

        service->sync();
        QVERIFY(TestTime::waitFor([&] { return sent.size() == 2; }, 15000));
        QCOMPARE(route.posted.size(), 2);
        QCOMPARE(route.posted.last().value(QStringLiteral("page")).toInt(), 2);
        QCOMPARE(service->pendingUpdates(), 0);
    }

    void positionOnItsWayIsNotSentAgain()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        // Long enough for both further syncs to happen while the first post is unanswered.
        route.postDelayMs = 1500;
        RecentlyReadServiceImpl *service = serviceOf(library);
        QSignalSpy submitted(service, &RecentlyReadServiceImpl::clientUpdateSubmitted);
        QSignalSpy sent(service, &RecentlyReadService::clientUpdatesSent);

        service->record(position(a.documentId, a.hash, 3, 0, 10));
        service->sync();
        QVERIFY(TestTime::waitFor([&] { return route.posted.size() == 1; }, 15000));
        // Syncs while the server has not answered yet: the position is on
        // its way already.
        service->sync();
        service->sync();
        QVERIFY(TestTime::waitFor([&] { return sent.size() == 1; }, 15000));
        // Gives a second post time to arrive, if one had been sent by mistake.
        QTest::qWait(300);
        QCOMPARE(route.posted.size(), 1);
        // The repeated syncs must not even submit the position, so this checks the client's side
        // as well as the server's.
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(service->pendingUpdates(), 0);
        QCOMPARE(service->findByFileId(DocumentFile::Id(a.documentId, a.hash)).value().status(),
                 QStringLiteral("ObjectUnchanged"));

        // A send that failed is no longer on its way: the next sync sends
        // it again.
        route.postDelayMs = 0;
        route.failingPosts = 1;
        QSignalSpy failed(service, &RecentlyReadService::clientUpdateError);
        service->record(position(a.documentId, a.hash, 4, 0, 10));
        service->sync();
        QVERIFY(TestTime::waitFor([&] { return failed.size() == 1; }, 15000));
        service->sync();
        QVERIFY(TestTime::waitFor([&] { return sent.size() == 2; }, 15000));
        // The first position, the failed attempt and its repeat: three posts, of which two were
        // confirmed.
        QCOMPARE(route.posted.size(), 3);
        QCOMPARE(route.posted.last().value(QStringLiteral("page")).toInt(), 4);
    }

    void syncSendsPendingAndMergesTheServersList()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        const ReadFile b = readFile(library, "%PDF-1.4 b");
        // Stored without a server id, so there is no file_id to post it under.
        const DocumentFile never = library.presentFile("%PDF-1.4 never uploaded");
        const int neverId = library.addDocument(QStringLiteral("Local"), {never}, 0,
                                                QStringLiteral("rdoc-local"));
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        RecentlyReadServiceImpl *service = serviceOf(library);

        const QDateTime now = QDateTime::currentDateTimeUtc();
        PdfViewState readA = position(a.documentId, a.hash, 3, 40, 100);
        // The ages decide the merge below: file a was read 600 s ago, file b 60 s ago, and the
        // local-only file just now.
        readA.setTimestamp(now.addSecs(-600));
        service->record(readA);
        PdfViewState readB = position(b.documentId, b.hash, 7, 0, 300);
        readB.setTimestamp(now.addSecs(-60));
        service->record(readB);
        service->record(position(neverId, never.hash(), 2, 0, 50));

        auto entry = [](const Corvanta::Uuid &file, int page, double y, const QDateTime &date) {
            return QVariantMap {{QStringLiteral("id"), bare(Corvanta::Uuid::createUuid())},
                                {QStringLiteral("file_id"), bare(file)},
                                {QStringLiteral("page"), page},
                                {QStringLiteral("vertical_position"), y},
                                {QStringLiteral("date"), DateUtils::toISO8601(date)}};
        };
        // File a is listed twice: the entry from 300 s ago beats the local 600 s, the one from 900
        // s ago loses. The entry for b is older than the local 60 s. The last one is the newest,
        // but its file is not in the library, so it must not appear.
        route.listed = {entry(a.serverId, 3, 500, now.addSecs(-300)),
                        entry(a.serverId, 2, 5, now.addSecs(-900)),
                        entry(b.serverId, 1, 1, now.addSecs(-3600)),
                        entry(Corvanta::Uuid::createUuid(), 9, 9, now)};

        // Created after the records, so the spies count just what the sync causes.
        QSignalSpy updated(service, &RecentlyReadService::updated);
        QSignalSpy sent(service, &RecentlyReadService::clientUpdatesSent);
        QSignalSpy errors(service, &RecentlyReadService::clientUpdateError);
        service->sync();
        QVERIFY(TestTime::waitFor([&] { return updated.size() == 1 && sent.size() == 2; }, 15000));
        QCOMPARE(errors.size(), 0);
        // The attachment that never reached the server is not sent.
        QCOMPARE(route.posted.size(), 2);
        // The position without a server file stays pending; it is neither dropped nor reported as
        // an error.
        QCOMPARE(service->pendingUpdates(), 1);

        const QVector<PdfViewState> list = service->recentActivities();
        QCOMPARE(list.size(), 3);
        // Newest first: the local-only file, then b (60 s), then a with the server's time (300 s).
        QCOMPARE(list.at(0).fileId().documentId, neverId);
        QCOMPARE(list.at(1).fileId().documentId, b.documentId);
        QCOMPARE(int(list.at(1).position().pageNumber()), 7);
        QCOMPARE(list.at(2).fileId().documentId, a.documentId);
        QCOMPARE(int(list.at(2).position().pageNumber()), 3);
        // Both sides are on page 3, so the local x of 40 stays and y comes from the server's newer
        // entry.
        QCOMPARE(list.at(2).position().point().x(), 40.0);
        QCOMPARE(list.at(2).position().point().y(), 500.0);
        QCOMPARE(list.at(2).status(), QStringLiteral("ObjectUnchanged"));

        // Confirmed positions are not sent again; the list reached the table.
        service->sync();
        QVERIFY(TestTime::waitFor([&] { return updated.size() == 2; }, 15000));
        QCOMPARE(route.posted.size(), 2);
        library.reopen();
        const Option<PdfViewState> kept
                = serviceOf(library)->findByFileId(DocumentFile::Id(a.documentId, a.hash));
        QVERIFY(kept.hasValue());
        // 500 is the server's value; the local record alone would have left 100 in the table.
        QCOMPARE(kept.value().position().point().y(), 500.0);
    }

    void failedSendGoesAgainWithTheNextSubmit()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        route.failingPosts = 1;
        RecentlyReadServiceImpl *service = serviceOf(library);
        QSignalSpy errors(service, &RecentlyReadService::clientUpdateError);
        QSignalSpy sent(service, &RecentlyReadService::clientUpdatesSent);
        QSignalSpy updated(service, &RecentlyReadService::updated);

        service->record(position(a.documentId, a.hash, 4, 0, 20));
        service->sync();
        // The listing is merged although the post failed, which gives the second update after the
        // one from record().
        QVERIFY(TestTime::waitFor([&] { return errors.size() == 1 && updated.size() == 2; },
                                  15000));
        QCOMPARE(service->pendingUpdates(), 1);
        // A failed post leaves the status as it was, so the position is picked up again by the
        // next submit.
        QCOMPARE(service->recentActivities().first().status(), QStringLiteral("ObjectCreated"));

        service->sync();
        QVERIFY(TestTime::waitFor([&] { return sent.size() == 1; }, 15000));
        QCOMPARE(route.posted.size(), 2);
        // The repeat carries the same page; nothing was recorded in between.
        QCOMPARE(route.posted.at(1).value(QStringLiteral("page")).toInt(), 4);
        QCOMPARE(service->pendingUpdates(), 0);
    }

    void failedListingChangesNothing()
    {
        SyncedFilesLibrary library;
        const ReadFile a = readFile(library, "%PDF-1.4 a");
        ApiTestEnvironment api;
        RecentlyReadRoute route(api);
        route.failListing = true;
        RecentlyReadServiceImpl *service = serviceOf(library);
        service->setAutoSyncDelay(Option<int>());
        PdfViewState read = position(a.documentId, a.hash, 4, 0, 20);
        service->record(read);
        QSignalSpy failed(service, &RecentlyReadService::updateError);
        QSignalSpy sent(service, &RecentlyReadService::clientUpdatesSent);
        service->sync();
        // Listing and sending are independent: the broken listing is reported through updateError,
        // while the position still reaches the server.
        QVERIFY(TestTime::waitFor([&] { return failed.size() == 1 && sent.size() == 1; }, 15000));
        // A failed listing must not be taken for an empty one, which could cost the local entries.
        QCOMPARE(service->recentActivities().size(), 1);
        QCOMPARE(int(service->recentActivities().first().position().pageNumber()), 4);
    }

    void recentActivitiesShowsTwentyOfThePersonalLibrary()
    {
        SyncedFilesLibrary library;
        QList<ReadFile> files;
        for (int i = 0; i < 22; ++i)
            files.append(readFile(library, "%PDF-1.4 paper " + QByteArray::number(i)));
        const DocumentFile shared = library.presentFile("%PDF-1.4 shared");
        // Group 7 makes this a shared document, unlike the files in group 0.
        const int sharedId = library.addDocument(QStringLiteral("Shared"), {shared}, 7,
                                                 QStringLiteral("rdoc-shared"));
        library.reopen();
        RecentlyReadServiceImpl *service = serviceOf(library);
        service->setAutoSyncDelay(Option<int>());
        for (const ReadFile &file : files)
            service->record(position(file.documentId, file.hash, 1, 0, 10));
        // Read last, so they would stand first.
        const ReadFile readOnly = files.at(3);
        // Changed after its first position was recorded, so the check for read-only has to happen
        // when the list is asked for.
        library.document(readOnly.documentId)->setReadOnlyIfNoGroup(true, QStringLiteral("test"));
        service->record(position(sharedId, shared.hash(), 1, 0, 10));
        service->record(position(readOnly.documentId, readOnly.hash, 2, 0, 10));

        const QVector<PdfViewState> list = service->recentActivities();
        // 22 files less the read-only one leave 21, cut to 20. The filter has to come before the
        // cut: taking the newest 20 first would include the two excluded documents and leave 18.
        QCOMPARE(list.size(), 20);
        for (const PdfViewState &state : list) {
            QVERIFY(state.fileId().documentId != sharedId);
            QVERIFY(state.fileId().documentId != readOnly.documentId);
        }
        // The files were recorded in order, so the last of them is the newest one that may be
        // shown.
        QCOMPARE(list.first().fileId().documentId, files.last().documentId);
    }
};

CORVANTA_TEST_CLASS(RecentlyReadServiceTest)

#include "tst_RecentlyReadService.moc"
