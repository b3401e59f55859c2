#include "common/ApiTestEnvironment.h"
#include "common/HostilePeer.h"
#include "common/ResidentMemoryWatch.h"
#include "common/ScopedEnvironment.h"
#include "common/ShortDownloadLimits.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "importExport/ZoteroApiRequestPaginator.h"
#include "network/FileDownloader.h"
#include "network/NetworkAccess.h"
#include "network/NetworkReply.h"
#include "openapi/ZoteroApiItemList.h"
#include "remote/OpenApiRequestServiceStatus.h"
#include "remote/ZoteroApiRequestTypes.h"
#include "remote/ZoteroApiRequestItems.h"
#include "shared/settings/Settings.h"
#include "updateDownloader/UpdateDownloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

#include <functional>

// Every way the program asks a server for something, against servers that
// never end their answer in one way or another: each request ends within
// its limits, holds no more than its size limit, and says which limit
// ended it and at which host. The limits are the ones every request starts
// with, shortened so that each case takes about a second.
class HostilePeersTest : public QObject
{
    Q_OBJECT

public:
    enum Path { ApiCall, ZoteroListing, FileDownload, PlainReply, UpdateCheck };
    Q_ENUM(Path)

private:
    struct Outcome
    {
        bool ended = false;
        bool failed = false;
        QString text;
    };

    static NetworkReply::RequestLimits shortLimits()
    {
        NetworkReply::RequestLimits limits;
        limits.firstByteMs = 300;
        limits.stallMs = 300;
        limits.stallMinBytes = 1024;
        limits.overallMs = 800;
        limits.minBytesPerSecond = qint64(8) * 1024 * 1024;
        limits.memoryBytes = qint64(1024) * 1024;
        limits.fileBytes = qint64(1024) * 1024;
        return limits;
    }

    // What the peer's slow ways come to at this scale: a byte every 100 ms
    // and 1.5 KiB every 200 ms, enough for the stall watch (1 KiB in
    // 300 ms), so that only the whole request's deadline ends it.
    static HostilePeer::Timing peerTiming()
    {
        HostilePeer::Timing timing;
        timing.byteIntervalMs = 100;
        timing.trickleIntervalMs = 200;
        timing.trickleBytes = 1536;
        return timing;
    }

    // Starts the request of the path; done() is called once with how it ended.
    static std::function<void()> start(Path path, NetworkAccess *access, const HostilePeer &peer,
                                       const std::function<void(bool, QString)> &done)
    {
        return start(path, access, peer.url(), done);
    }

public:
    // The same, of a peer at root (its address with the path "/"), for a
    // process of the program's code alone.
    static std::function<void()> start(Path path, NetworkAccess *access, const QUrl &root,
                                       const std::function<void(bool, QString)> &done)
    {
        const auto at = [&root](const char *where) {
            return root.resolved(QUrl(QString::fromLatin1(where)));
        };
        switch (path) {
        case ApiCall: {
            auto request = std::make_shared<OpenApiRequestServiceStatus>(
                    access, at("/status"));
            QObject::connect(request.get(), &OApiRequestServiceStatus::statusResult,
                             [done](const OApiServiceStatusList &) { done(false, QString()); });
            QObject::connect(request.get(), &OApiRequestServiceStatus::statusFailed,
                             [done](const ApiError &error) { done(true, error.toString()); });
            request->status();
            return [request] {};
        }
        case ZoteroListing: {
            using Pager = ZoteroApiRequestPaginator<ZoteroApiRequestItems, ZoteroApiItemList>;
            auto pager = std::make_shared<Pager>(access, &ZoteroApiRequestItems::getItemsResult);
            pager->request()->setUserId(QStringLiteral("77"));
            pager->request()->setApiKey(QStringLiteral("hostile-key"));
            QObject::connect(pager->notifier().data(), &PageNotifier::finished,
                             [done] { done(false, QString()); });
            QObject::connect(pager->notifier().data(), &PageNotifier::failed,
                             [done](const QString &text) { done(true, text); });
            QObject::connect(pager->request(), &ZoteroApiRequestItems::getItemsFailed,
                             [done](const ApiError &error) { done(true, error.toString()); });
            pager->request()->getItems(0, 1, 25);
            return [pager] {};
        }
        case FileDownload: {
            auto downloader = std::make_shared<FileDownloader>(access);
            FileDownloader *raw = downloader.get();
            QObject::connect(raw, &FileDownloader::downloadCompleted,
                             [done](const FileDownloader::FileInfo &info) {
                                 // A file kept may never exceed the limit.
                                 done(QFileInfo(info.filePath).size()
                                              > NetworkReply::requestLimits().fileBytes,
                                      info.filePath);
                             });
            QObject::connect(raw, &FileDownloader::downloadFailed,
                             [done, raw] { done(true, raw->error()); });
            raw->download(at("/file.pdf"));
            return [downloader] {};
        }
        case PlainReply: {
            // As the style fetcher and the update check read their answers.
            const NetworkReply::Pointer reply
                    = NetworkReply::create(access->get(QNetworkRequest(root)));
            NetworkReply *raw = reply.data();
            QObject::connect(raw, &NetworkReply::finished, [done, raw] {
                QIODevice *content = raw->content();
                const qint64 held = content && content->isOpen() ? content->bytesAvailable() : 0;
                if (held > NetworkReply::requestLimits().memoryBytes)
                    done(true, QStringLiteral("held %1 bytes").arg(held));
                else
                    done(raw->hadError(), raw->errorString());
            });
            return [reply] {};
        }
        case UpdateCheck: {
            auto downloader = std::make_shared<UpdateDownloader>(
                    QStringLiteral("127.0.0.1:%1").arg(root.port()), QStringLiteral("1.2.3"),
                    QDir(QDir::tempPath()), nullptr, Account(), UpdateDownloader::SilentCheck,
                    UpdateDownloader::ReleaseChannel);
            UpdateDownloader *raw = downloader.get();
            QObject::connect(raw, &UpdateDownloader::changelogFound,
                             [done] { done(false, QString()); });
            QObject::connect(raw, &UpdateDownloader::changelogNotFound,
                             [done] { done(true, QStringLiteral("not found")); });
            QObject::connect(raw, &UpdateDownloader::changelogCheckFailed,
                             [done](const QString &text) { done(true, text); });
            raw->checkForUpdate();
            return [downloader] {};
        }
        }
        return [] {};
    }

    // The limits of packedAndFramedAnswersHoldLittle: the usual ones, the
    // same for memory and files, with time enough for a slow answer.
    static NetworkReply::RequestLimits usualLimits()
    {
        NetworkReply::RequestLimits usual = NetworkReply::requestLimits();
        usual.memoryBytes = qint64(32) * 1024 * 1024;
        usual.fileBytes = usual.memoryBytes;
        usual.overallMs = 20000;
        return usual;
    }

private:
    QSslConfiguration m_sslDefaults;

private slots:
    void initTestCase()
    {
        m_sslDefaults = QSslConfiguration::defaultConfiguration();
        TestHttpServer::trustTestCertificate();
    }
    // The classes that run after this one expect the certificate untrusted.
    void cleanupTestCase() { QSslConfiguration::setDefaultConfiguration(m_sslDefaults); }

    void everyRequestEnds_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("path");
        // A fragment of the failure's text; empty: any end will do.
        QTest::addColumn<QString>("said");
        const struct
        {
            HostilePeer::Behaviour behaviour;
            const char *name;
            const char *said;
        } peers[] = {
                {HostilePeer::EndlessBody, "endless body", "larger than the limit of"},
                {HostilePeer::ByteAtIntervals, "a byte now and then", "too slowly"},
                {HostilePeer::HeadersThenSilence, "headers then silence", "too slowly"},
                {HostilePeer::NeverAnswers, "never answers", "No answer from 127.0.0.1 within"},
                {HostilePeer::RepeatingPages, "pages that repeat", ""},
                {HostilePeer::LargerThanAnnounced, "more body than announced", ""},
                {HostilePeer::SlowTrickle, "slow trickle", "did not finish its answer within"},
        };
        const struct
        {
            Path path;
            const char *name;
        } paths[] = {{ApiCall, "web service call"},
                     {ZoteroListing, "Zotero listing"},
                     {FileDownload, "file download"},
                     {PlainReply, "plain reply"},
                     {UpdateCheck, "update check"}};
        for (const auto &peer : peers) {
            for (const auto &path : paths) {
                QString said = QString::fromLatin1(peer.said);
                if (peer.behaviour == HostilePeer::RepeatingPages && path.path == ZoteroListing)
                    said = QStringLiteral("repeats objects it had sent already");
                QTest::addRow("%s, %s", peer.name, path.name)
                        << int(peer.behaviour) << int(path.path) << said;
            }
        }
    }

    void everyRequestEnds()
    {
        QFETCH(int, behaviour);
        QFETCH(int, path);
        QFETCH(QString, said);
        const ShortDownloadLimits limits(shortLimits());
        const ApiTestEnvironment environment; // the web service's session
        HostilePeer peer(HostilePeer::Behaviour(behaviour), peerTiming());
        Settings::global()->setValue(Settings::Zotero_ApiServer, peer.url().toString(),
                                     Settings::RunOnlyStorage);
        NetworkAccess access;

        Outcome outcome;
        QEventLoop loop;
        ResidentMemoryWatch memory;
        QElapsedTimer clock;
        clock.start();
        std::function<void()> keep
                = start(Path(path), &access, peer, [&](bool failed, const QString &text) {
                      if (outcome.ended)
                          return;
                      outcome = {true, failed, text};
                      loop.quit();
                  });
        QTimer::singleShot(TestTime::scaled(8000), &loop, &QEventLoop::quit);
        if (!outcome.ended)
            loop.exec();
        const qint64 elapsed = clock.elapsed();
        const qint64 grown = memory.stop();
        keep = nullptr;
        Settings::global()->remove(Settings::Zotero_ApiServer);

        QVERIFY2(outcome.ended, "the request did not end");
        // The longest limit at this scale is the whole request's 0.93 s.
        QVERIFY2(elapsed < TestTime::scaled(2500), qPrintable(QString::number(elapsed)));
        // A limit of 1 MiB: Qt's buffers, the TLS layer and the test's own
        // allocations come on top, the peer's 128 MiB never.
        QVERIFY2(grown < qint64(48) * 1024 * 1024, qPrintable(QString::number(grown)));
        if (!said.isEmpty()) {
            QVERIFY2(outcome.failed, qPrintable(outcome.text));
            QVERIFY2(outcome.text.contains(said), qPrintable(outcome.text));
        }
        // A listing asks for no page after the one that repeated.
        if (behaviour == HostilePeer::RepeatingPages && path == ZoteroListing)
            QCOMPARE(peer.requests(), 2);
    }

    void slowAnswersWithoutALengthEndEarly_data()
    {
        QTest::addColumn<int>("path");
        QTest::newRow("web service call") << int(ApiCall);
        QTest::newRow("Zotero listing") << int(ZoteroListing);
        QTest::newRow("file download") << int(FileDownload);
        QTest::newRow("plain reply") << int(PlainReply);
    }

    // An answer without a length that keeps coming, fast enough for the
    // stall watch but slower than the lowest rate, ends soon after the
    // request's own time, not after the time its size limit would take at
    // that rate (here 512 s in memory, over an hour for a file).
    void slowAnswersWithoutALengthEndEarly()
    {
        QFETCH(int, path);
        NetworkReply::RequestLimits limits = shortLimits();
        limits.minBytesPerSecond = qint64(64) * 1024;
        limits.memoryBytes = qint64(32) * 1024 * 1024;
        limits.fileBytes = 262144000;
        const ShortDownloadLimits shortened(limits);
        const ApiTestEnvironment environment;
        HostilePeer peer(HostilePeer::SlowTrickle, peerTiming());
        Settings::global()->setValue(Settings::Zotero_ApiServer, peer.url().toString(),
                                     Settings::RunOnlyStorage);
        const auto resetServer
                = qScopeGuard([] { Settings::global()->remove(Settings::Zotero_ApiServer); });
        NetworkAccess access;
        Outcome outcome;
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        std::function<void()> keep
                = start(Path(path), &access, peer, [&](bool failed, const QString &text) {
                      if (outcome.ended)
                          return;
                      outcome = {true, failed, text};
                      loop.quit();
                  });
        QTimer::singleShot(TestTime::scaled(8000), &loop, &QEventLoop::quit);
        if (!outcome.ended)
            loop.exec();
        const qint64 elapsed = clock.elapsed();
        keep = nullptr;
        QVERIFY2(outcome.ended, "the request did not end");
        QVERIFY2(elapsed < TestTime::scaled(3000), qPrintable(QString::number(elapsed)));
        QVERIFY2(outcome.failed, qPrintable(outcome.text));
        QVERIFY2(outcome.text.contains(QStringLiteral("did not finish its answer within")),
                 qPrintable(outcome.text));
    }

    void packedAndFramedAnswersHoldLittle_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("path");
        // What a packed answer unpacks to.
        QTest::addColumn<qint64>("unpacked");
        // A fragment of the failure's text; empty: the answer is had.
        QTest::addColumn<QString>("said");
        const qint64 gibibyte = qint64(1024) * 1024 * 1024;
        const QString tooLarge = QStringLiteral("larger than the limit of");
        for (const bool secure : {false, true}) {
            const char *scheme = secure ? "https" : "http";
            for (const int path : {int(PlainReply), int(FileDownload)}) {
                const char *where = path == PlainReply ? "in memory" : "to a file";
                // Unpacked as it comes, counted unpacked: ends at the limit.
                QTest::addRow("gzip, 1 GiB in 1 MB, %s, %s", scheme, where)
                        << int(HostilePeer::GzipBomb) << secure << path << gibibyte << tooLarge;
                QTest::addRow("deflate, 1 GiB in 1 MB, %s, %s", scheme, where)
                        << int(HostilePeer::DeflateBomb) << secure << path << gibibyte << tooLarge;
                // Qt reads so little of such a body per turn (over plain
                // http above all) that it may end at the request's time
                // limit instead; what it holds meanwhile is the point.
                QTest::addRow("one-byte chunks with long extensions, %s, %s", scheme, where)
                        << int(HostilePeer::ChunkExtensions) << secure << path << qint64(0)
                        << QStringLiteral("or too slow");
            }
        }
        // Packed beyond the limit itself: ends there.
        QTest::addRow("gzip, 64 GiB in 66 MB, http, in memory")
                << int(HostilePeer::GzipBomb) << false << int(PlainReply) << 64 * gibibyte
                << tooLarge;
        QTest::addRow("deflate, 64 GiB in 66 MB, https, to a file")
                << int(HostilePeer::DeflateBomb) << true << int(FileDownload) << 64 * gibibyte
                << tooLarge;
    }

    // What an answer may hold is what the caller is handed: an answer packed
    // (asked for or not) is unpacked as it comes, never beyond the limit,
    // and a body in one-byte chunks costs little more than the body. The
    // limits are the usual ones, the same for memory and files. The request
    // runs in a process of the program's code alone, so that what it grows
    // by is the program's: the peer, with its own buffers and thread, stays
    // in this one.
    void packedAndFramedAnswersHoldLittle()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, secure);
        QFETCH(int, path);
        QFETCH(qint64, unpacked);
        QFETCH(QString, said);
        HostilePeer::Timing timing;
        timing.sendCap = qint64(1) << 40;
        timing.unpackedBytes = unpacked;
        const qint64 chunkedBody = qint64(2) * 1024 * 1024;
        timing.chunkedBodyBytes = chunkedBody;
        HostilePeer peer(HostilePeer::Behaviour(behaviour), timing, secure);

        ScopedEnvironment environment;
        environment.set("CORVANTA_HOSTILE_PEER", peer.url().toEncoded());
        environment.set("CORVANTA_HOSTILE_PATH", QByteArray::number(path));
        QProcess client;
        TestRegistry::startChild(QStringLiteral("hostilePeerClient"), &client);
        const bool exited = client.waitForFinished(TestTime::scaled(90000));
        if (!exited) {
            client.kill();
            client.waitForFinished();
        }
        const QByteArray error = client.readAllStandardError();
        QVERIFY2(exited && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
                 error.constData());
        // The growth, whether it failed, and its text, a line each.
        const QList<QByteArray> lines = client.readAllStandardOutput().split('\n');
        QVERIFY2(lines.size() >= 3, error.constData());
        const qint64 grown = lines.at(0).toLongLong();
        const bool failed = lines.at(1) == "1";
        const QString text = QString::fromUtf8(lines.at(2));

        const qint64 allowed = behaviour == HostilePeer::ChunkExtensions
                ? 8 * chunkedBody
                : 2 * usualLimits().memoryBytes;
        QVERIFY2(grown < allowed, qPrintable(QStringLiteral("grew %1 bytes").arg(grown)));
        if (said.isEmpty()) {
            QVERIFY2(!failed, qPrintable(text));
        } else if (said == QLatin1String("or too slow")) {
            QVERIFY2(!failed || text.contains(QStringLiteral("did not finish its answer within")),
                     qPrintable(text));
        } else {
            QVERIFY2(failed, qPrintable(text));
            QVERIFY2(text.contains(said), qPrintable(text));
        }
    }

    void credentialsStayWithTheirOrigin_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("Zotero listing") << 0 << QByteArray("zotero-key-1");
        QTest::newRow("Zotero item types, as the export reads them")
                << 1 << QByteArray("zotero-key-1");
        QTest::newRow("Zotero file") << 2 << QByteArray("zotero-key-1");
        QTest::newRow("web service call") << 3 << QByteArray("access-1");
    }

    // A server that sends the caller to another origin (here another port
    // of the same address) never sees the caller's key or token: the first
    // hop carries it, the one elsewhere no header with it at all.
    void credentialsStayWithTheirOrigin()
    {
        QFETCH(int, call);
        QFETCH(QByteArray, secret);
        ApiTestEnvironment environment; // its server is the origin
        TestHttpServer elsewhere(true);
        elsewhere.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "[]", "application/json")
                    .header("Zotero-Api-Version", "3")
                    .header("Last-Modified-Version", "5");
        });
        const QByteArray other = elsewhere.url().toEncoded();
        environment.server.setHandler([other](const TestHttpServer::Request &request) {
            return TestHttpServer::redirect(301, other.left(other.size() - 1) + request.target);
        });
        Settings::global()->setValue(Settings::Zotero_ApiServer,
                                     environment.server.url().toString(), Settings::RunOnlyStorage);
        const auto resetServer
                = qScopeGuard([] { Settings::global()->remove(Settings::Zotero_ApiServer); });
        NetworkAccess access;

        std::shared_ptr<QObject> keep;
        switch (call) {
        case 0: {
            auto request = std::make_shared<ZoteroApiRequestItems>(&access);
            request->setUserId(QStringLiteral("77"));
            request->setApiKey(QString::fromLatin1(secret));
            request->getItems(0, 1, 25);
            keep = request;
            break;
        }
        case 1: {
            auto request = std::make_shared<ZoteroApiRequestTypes>(&access);
            request->setApiKey(QString::fromLatin1(secret));
            request->getItemTypes();
            keep = request;
            break;
        }
        case 2: {
            auto downloader = std::make_shared<FileDownloader>(&access);
            CallDetails::HttpHeaders headers;
            headers.insert(QStringLiteral("Zotero-API-Key"), QString::fromLatin1(secret));
            downloader->addHeaders(headers);
            downloader->download(environment.server.url(QStringLiteral("/users/77/items/F/file")));
            keep = downloader;
            break;
        }
        default: {
            auto request = std::make_shared<OpenApiRequestServiceStatus>(
                    &access, environment.server.url(QStringLiteral("/status")));
            request->status();
            keep = request;
            break;
        }
        }
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere.requestCount() > 0, TestTime::scaled(10000));
        QTest::qWait(50);

        const QList<TestHttpServer::Request> first = environment.server.requests();
        QVERIFY(!first.isEmpty());
        const auto carries = [&secret](const TestHttpServer::Request &request) {
            for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it) {
                if (it.value().contains(secret))
                    return it.key();
            }
            return QByteArray();
        };
        QVERIFY2(!carries(first.first()).isEmpty(), "the origin's own request lacks the secret");
        for (const TestHttpServer::Request &request : elsewhere.requests())
            QVERIFY2(carries(request).isEmpty(), carries(request).constData());
    }

    // A call that needs other limits names them in its attributes: they
    // replace the ones every request starts with, for that call alone.
    void aCallsOwnLimitsReplaceTheDefaults()
    {
        HostilePeer peer(HostilePeer::NeverAnswers, peerTiming());
        Settings::global()->setValue(Settings::Zotero_ApiServer, peer.url().toString(),
                                     Settings::RunOnlyStorage);
        const auto resetServer
                = qScopeGuard([] { Settings::global()->remove(Settings::Zotero_ApiServer); });
        NetworkAccess access;
        ZoteroApiRequestItems request(&access);
        request.setApiKey(QStringLiteral("hostile-key"));
        QSignalSpy failed(&request, &ApiRequest::callFailed);
        NetworkReply::RequestLimits own = NetworkReply::requestLimits();
        own.firstByteMs = 200;
        CallDetails::Attributes attributes;
        attributes.limits = own;
        QElapsedTimer clock;
        clock.start();
        request.call(QStringLiteral("get"), QStringLiteral("/users/77/items"), attributes);
        QVERIFY(failed.wait(TestTime::scaled(5000)));
        QVERIFY2(clock.elapsed() < TestTime::scaled(2000),
                 qPrintable(QString::number(clock.elapsed())));
        const QString text = failed.first().at(1).value<ApiError>().toString();
        QVERIFY2(text.contains(QStringLiteral("No answer from 127.0.0.1 within 0.2 seconds")),
                 qPrintable(text));
        // The next call starts with the usual limits again.
        QCOMPARE(NetworkReply::requestLimits().firstByteMs, 30000);
    }
};

namespace {

// The request of a row of packedAndFramedAnswersHoldLittle, against the
// peer the parent serves: prints how much the process grew while it ran,
// whether it failed, and its text.
int hostilePeerClient()
{
    TestHttpServer::trustTestCertificate();
    const ShortDownloadLimits limits(HostilePeersTest::usualLimits());
    const QUrl root = QUrl::fromEncoded(qgetenv("CORVANTA_HOSTILE_PEER"));
    const auto path = HostilePeersTest::Path(qEnvironmentVariableIntValue("CORVANTA_HOSTILE_PATH"));
    NetworkAccess access;
    bool ended = false;
    bool failed = false;
    QString text;
    QEventLoop loop;
    ResidentMemoryWatch memory;
    std::function<void()> keep = HostilePeersTest::start(
            path, &access, root, [&](bool itFailed, const QString &itsText) {
                if (ended)
                    return;
                ended = true;
                failed = itFailed;
                text = itsText;
                loop.quit();
            });
    QTimer::singleShot(TestTime::scaled(60000), &loop, &QEventLoop::quit);
    if (!ended)
        loop.exec();
    const qint64 grown = memory.stop();
    keep = nullptr;
    if (!ended) {
        fprintf(stderr, "the request did not end\n");
        return 1;
    }
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    printf("%lld\n%d\n%s\n", grown, failed ? 1 : 0, text.toUtf8().constData());
    return 0;
}

} // namespace

CORVANTA_TEST_CHILD(hostilePeerClient, hostilePeerClient)

CORVANTA_TEST_CLASS(HostilePeersTest)
#include "tst_HostilePeers.moc"
