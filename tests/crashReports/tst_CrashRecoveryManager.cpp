/*
 * Starts the crash report upload for a run that has crashed and follows it against a local web API
 * until it succeeds, gives up or is still waiting. Constructing the manager makes the archive and
 * then either uploads it or, while the session has no refresh token, asks for a delay. The test's
 * clock stores the requested retry, so a test decides when the time has passed. The manager
 * deletes itself when it is finished, which the tests see through a QPointer; one that is still
 * waiting is deleted by the test.
 */
#include "crashReports/CrashRecoveryManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "crashReports/CrashHandler.h"
#include "libCorvanta/QZipReader.h"
#include "shared/account/Account.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"

// Stands for the single-shot timer: remembers each requested delay and lets
// the test say when it has passed.
class CrashRecoveryClock
{
public:
    // The returned function captures this clock, so the clock must exist for as long as the
    // manager may ask for a delay. Milliseconds are noted as whole minutes, for example 300000 as
    // 5.
    CrashRecoveryManager::RetryTimer timer()
    {
        return [this](int delayMs, const std::function<void()> &retry) {
            delays.append(delayMs / 60000);
            m_pending = retry;
        };
    }
    bool hasPending() const { return bool(m_pending); }
    void fire()
    {
        // The retry is taken out before it runs, because it may ask for the next delay straight
        // away and clearing afterwards would throw that request out. With nothing pending the call
        // does nothing.
        const std::function<void()> retry = m_pending;
        m_pending = nullptr;
        if (retry)
            retry();
    }

    QList<int> delays; // in minutes
private:
    std::function<void()> m_pending;
};

// A data folder of its own per test, a signed-in account whose last run
// crashed, and the web API on 127.0.0.1.
class CrashRecoveryManagerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    GlobalSettingStore m_counterStore;
    // It works on m_counterStore through a pointer and is declared after it, so it is destroyed
    // first.
    std::unique_ptr<CrashHandler> m_counter;

    static int count(const QString &text, const QString &line) { return text.count(line); }

    static QString reportDir()
    {
        return Locations::dataLocation() + QStringLiteral("/crash-reports");
    }
    static QStringList reports()
    {
        // A folder that does not exist gives an empty list, so a count of 0 does not tell the two
        // cases apart.
        return QDir(reportDir()).entryList(QStringList(QStringLiteral("*.zip")), QDir::Files);
    }

    // Lets the replies arrive and any deferred deletion happen.
    static void settle() { QTest::qWait(50); }

    static void waitForRequests(const ApiTestEnvironment &api, int requests)
    {
        // The count has to match exactly, so a request too many fails as well. The macro runs the
        // event loop while it waits, which lets the transfers go on, and a failure returns from
        // this helper only.
        QTRY_COMPARE_WITH_TIMEOUT(api.server.requestsTo("/crash_reports/").size(), requests, 10000);
    }

private slots:
    void init()
    {
        // The counters share the settings file: it is emptied first.
        m_counterStore.clear();
        m_data.reset(new QTemporaryDir);
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path());
        Account::setEmailSession(QStringLiteral("ada@example.org"));
        Account::setProfileUuidSession(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        // This mark makes the counter see a crashed last run; it has to be stored before the
        // counter is built and started.
        m_counterStore.setValue(QStringLiteral("CrashReport/lastRunExitedCleanly"), false);
        m_counter.reset(new CrashHandler(&m_counterStore, QString(), QStringLiteral("2.0")));
        m_counter->notifyStartup();
    }

    void cleanup()
    {
        m_counter.reset();
        Account::deleteSession();
        m_counterStore.clear();
        m_data.reset();
    }

    void waitsForASessionWithoutEverGivingUp()
    {
        // An access token without a refresh token is not enough to send, so the manager can only
        // wait.
        ApiTestEnvironment api(QStringLiteral("access-1"), QString());
        LogCapture log;
        CrashRecoveryClock clock;
        QPointer<CrashRecoveryManager> manager
                = new CrashRecoveryManager(m_counter.get(), clock.timer());
        QCOMPARE(count(log.text(), QStringLiteral("Not yet ready to send crash report.")), 1);
        QVERIFY(!manager->isSendingReport());
        for (int i = 0; i < 8; ++i)
            clock.fire();
        settle();
        // The constructor asks for the first delay and the eight calls of fire() for one each,
        // which makes nine. After 1, 2, 5, 10, 20 and 50 minutes the last step repeats, so waiting
        // for a session never runs out.
        QCOMPARE(clock.delays, (QList<int> {1, 2, 5, 10, 20, 50, 50, 50, 50}));
        QCOMPARE(count(log.text(), QStringLiteral("Not yet ready to send crash report.")), 9);
        QVERIFY(manager);
        QCOMPARE(api.server.requestCount(), 0);
        // Nine looks at the session still left a single archive.
        QCOMPARE(reports().size(), 1);
        delete manager;
    }

    void failingServiceIsTriedSevenTimes()
    {
        ApiTestEnvironment api;
        api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(500, "{}", "application/json");
        });
        LogCapture log;
        CrashRecoveryClock clock;
        QPointer<CrashRecoveryManager> manager
                = new CrashRecoveryManager(m_counter.get(), clock.timer());
        QVERIFY(manager->isSendingReport());
        for (int attempt = 1; attempt <= 7; ++attempt) {
            waitForRequests(api, attempt);
            // The first attempt starts with construction and each of the six delays allows one
            // more. The seventh failure asks for no delay, so there is nothing to fire after it.
            if (attempt < 7) {
                QTRY_VERIFY(clock.hasPending());
                clock.fire();
            }
        }
        QTRY_VERIFY(!manager);
        QCOMPARE(clock.delays, (QList<int> {1, 2, 5, 10, 20, 50}));
        const QString text = log.text();
        QCOMPARE(count(text, QStringLiteral("Failed to upload crash report with error: ")), 7);
        QCOMPARE(count(text, QStringLiteral("Scheduling a retry.")), 6);
        QCOMPARE(count(text, QStringLiteral("Too many retries. Giving up.")), 1);
        // The decision to give up has to come after the last failure and not in place of it.
        QVERIFY(text.indexOf(QStringLiteral("Too many retries. Giving up."))
                > text.lastIndexOf(QStringLiteral("Failed to upload crash report")));
        // Every attempt sent the same archive.
        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/crash_reports/");
        for (const TestHttpServer::Request &request : sent)
            QCOMPARE(request.body, sent.first().body);
    }

    void waitsUseUpTheSchedule()
    {
        ApiTestEnvironment api(QStringLiteral("access-1"), QString());
        api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(500, "{}", "application/json");
        });
        LogCapture log;
        CrashRecoveryClock clock;
        QPointer<CrashRecoveryManager> manager
                = new CrashRecoveryManager(m_counter.get(), clock.timer());
        // Still without a session, this retry moves on to the second delay, so 1 and 2 are spent
        // before the first upload.
        clock.fire();
        QCOMPARE(clock.delays, (QList<int> {1, 2}));
        api.session().setRefreshToken(QStringLiteral("refresh-1"));
        // The first upload follows the delay of 2 minutes. Failures one to four ask for 5, 10, 20
        // and 50, and the fifth finds the schedule used up. Waiting and failing thus share one
        // schedule: five uploads here, against seven when the session is there from the start.
        for (int failure = 1; failure <= 5; ++failure) {
            QVERIFY(clock.hasPending());
            clock.fire();
            waitForRequests(api, failure);
            if (failure < 5)
                QTRY_VERIFY(clock.hasPending());
        }
        QTRY_VERIFY(!manager);
        QCOMPARE(clock.delays, (QList<int> {1, 2, 5, 10, 20, 50}));
        QCOMPARE(count(log.text(), QStringLiteral("Scheduling a retry.")), 4);
        QCOMPARE(count(log.text(), QStringLiteral("Too many retries. Giving up.")), 1);
    }

    void deletedArchiveFailsLikeAnyUpload()
    {
        ApiTestEnvironment api(QStringLiteral("access-1"), QString());
        LogCapture log;
        CrashRecoveryClock clock;
        QPointer<CrashRecoveryManager> manager
                = new CrashRecoveryManager(m_counter.get(), clock.timer());
        QCOMPARE(reports().size(), 1);
        // The missing refresh token has held the upload back, which leaves time to delete the
        // archive before it is first read.
        QVERIFY(QFile::remove(reportDir() + QLatin1Char('/') + reports().first()));
        api.session().setRefreshToken(QStringLiteral("refresh-1"));
        // The unreadable file fails inside this call, so the log and the next delay can be checked
        // without running the event loop.
        clock.fire();
        QVERIFY(QRegularExpression(QStringLiteral("Failed to upload crash report with error: "
                                                  "+Unable to read report file "))
                        .match(log.text())
                        .hasMatch());
        QCOMPARE(clock.delays, (QList<int> {1, 2}));
        clock.fire();
        QCOMPARE(clock.delays, (QList<int> {1, 2, 5}));
        settle();
        // The failures used up delays like refused uploads would, yet nothing was sent to the
        // server.
        QCOMPARE(api.server.requestCount(), 0);
        QVERIFY(manager);
        delete manager;
    }

    void successEndsTheManagerAndKeepsTheArchive()
    {
        ApiTestEnvironment api(QStringLiteral("access-tok-31b2"),
                               QStringLiteral("refresh-tok-e4c8"));
        api.server.script("/crash_reports/",
                          {TestHttpServer::text(201, R"({"id":"cr-42"})", "application/json")});
        LogCapture log;
        CrashRecoveryClock clock;
        QPointer<CrashRecoveryManager> manager
                = new CrashRecoveryManager(m_counter.get(), clock.timer());
        waitForRequests(api, 1);
        QTRY_VERIFY(!manager);
        QVERIFY(!clock.hasPending());
        const QString text = log.text();
        QVERIFY(QRegularExpression(
                        QStringLiteral("Successfully uploaded crash report with id: +cr-42"))
                        .match(text)
                        .hasMatch());

        // The upload leaves the archive on disk, and the comparison below shows that the request
        // body is the file's bytes with nothing around them.
        QCOMPARE(reports().size(), 1);
        QFile archive(reportDir() + QLatin1Char('/') + reports().first());
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const TestHttpServer::Request request = api.server.requestsTo("/crash_reports/").first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.body, archive.readAll());

        // The entries are unpacked before the search, because compression could hide a token from
        // a search through the raw bytes.
        Corvanta::QZipReader zip(archive.fileName());
        QByteArray content;
        const auto entries = zip.fileInfoList();
        for (const auto &entry : entries)
            content += zip.fileData(entry.filePath);
        // Neither token may turn up in the unpacked entries, the request body or the log.
        for (const QByteArray &token :
             {QByteArray("access-tok-31b2"), QByteArray("refresh-tok-e4c8")}) {
            QVERIFY(!content.contains(token));
            QVERIFY(!request.body.contains(token));
            QVERIFY(!text.contains(QString::fromLatin1(token)));
        }
    }

    void noArchiveNoUpload()
    {
        ApiTestEnvironment api;
        // A plain file in the place of the report folder keeps that folder from being created. It
        // stays on disk after the temporary QFile object has closed it.
        QVERIFY(QFile(reportDir()).open(QIODevice::WriteOnly));
        LogCapture log;
        CrashRecoveryClock clock;
        QPointer<CrashRecoveryManager> manager
                = new CrashRecoveryManager(m_counter.get(), clock.timer());
        // Without an archive there is nothing to repeat, so the manager ends at once and asks for
        // no delay.
        QTRY_VERIFY(!manager);
        settle();
        QVERIFY(log.text().contains(QStringLiteral("Failed to create crash report dir")));
        QVERIFY(!clock.hasPending());
        QCOMPARE(api.server.requestCount(), 0);
    }
};

CORVANTA_TEST_CLASS(CrashRecoveryManagerTest)
#include "tst_CrashRecoveryManager.moc"
