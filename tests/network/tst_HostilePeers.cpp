#include "common/ApiTestEnvironment.h"
#include "common/HostilePeer.h"
#include "common/ResidentMemoryWatch.h"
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
#include "remote/ZoteroApiRequestItems.h"
#include "shared/settings/Settings.h"
#include "updateDownloader/UpdateDownloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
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
        switch (path) {
        case ApiCall: {
            auto request = std::make_shared<OpenApiRequestServiceStatus>(
                    access, peer.url(QStringLiteral("/status")));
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
            raw->download(peer.url(QStringLiteral("/file.pdf")));
            return [downloader] {};
        }
        case PlainReply: {
            // As the style fetcher and the update check read their answers.
            const NetworkReply::Pointer reply
                    = NetworkReply::create(access->get(QNetworkRequest(peer.url())));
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
                    QStringLiteral("127.0.0.1:%1").arg(peer.url().port()), QStringLiteral("1.2.3"),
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

CORVANTA_TEST_CLASS(HostilePeersTest)
#include "tst_HostilePeers.moc"
