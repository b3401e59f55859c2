/*
 * Runs the account migration from the status request to the stored refresh token, against a local
 * server for the account's host and a second one for a foreign origin. init() builds both servers,
 * the profile service and the settings store afresh for each test or data row, and cleanup() takes
 * them down. The request handler reads the status, script and redirect members when a request
 * arrives, so a test sets them before it triggers the load. The offer tests go from a status
 * answer to a notice in the bar and on to the dialog. The dialog tests load "/migrate/" in a real
 * web view and then look at the settings and the session.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "data/RemoteDataStore.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "libCorvanta/Uuid.h"
#include "remote/OAuth2Authentication.h"
#include "services/profile/ProfileService.h"
#include "shared/account/Account.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/utils/Singleton.h"
#include "ui/webViews/JSQJMigration.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/webViews/QJMigrationDialog.h"
#include "ui/webViews/ShowQJMigration.h"
#include "ui/webViews/WebView.h"
#include "ui/webViews/WebViewQJMigration.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The engine draws in software on the offscreen platform; it decides when it
// first starts.
static void useSoftwareRenderingForMigrationTests()
{
    // A backend already chosen in the environment is kept; only an unset or empty variable gets
    // "software".
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
// Runs during static initialisation, before main(), so the variable is in place before any
// application object or web engine exists to read it.
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForMigrationTests)

namespace {

// Matched with startsWith(), so a path that continues after this text counts as a status request
// too.
const QByteArray migratablePath = "/profiles/me/migratable";

// The script becomes the body of webChannelReadyCallback, so it runs when that function is called
// with the object, not while the page is parsed. An empty script gives a page that leaves the
// object alone.
TestHttpServer::Response migrationPage(const QByteArray &script)
{
    TestHttpServer::Response response
            = TestHttpServer::text(200,
                                   "<html><head><title>migrate</title></head><body><script>"
                                   "function webChannelReadyCallback(object) {"
                                           + script + "}</script>migrate</body></html>",
                                   "text/html");
    // Without this the engine could answer a repeated load from its cache, and
    // showingAgainLoadsAgain() would not see its second request on the server.
    response.header("Cache-Control", "no-store");
    return response;
}

} // namespace

class QJMigrationTest : public QObject
{
    Q_OBJECT

private:
    // The service: the account's web host and API on one https server, the
    // status it answers, the page it serves at "/migrate/"; and a foreign
    // origin.
    std::unique_ptr<ApiTestEnvironment> m_api;
    // Speaks https like the account's server, so the two differ in origin and not in scheme.
    std::unique_ptr<TestHttpServer> m_foreign;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Built on the path of m_dir, so it has to go before the directory does.
    std::unique_ptr<RemoteDataStore> m_store;
    // The same object is registered as the overriding IProfileService, which is why spies on it
    // see the answers to requests that the offer starts.
    ProfileService::Pointer m_profiles;
    QString m_status = QStringLiteral("optional"); // "fail": 500; "none": no status
    QByteArray m_migrateScript;
    bool m_migrateRedirects = false;

    // Answers by path, with the token and status paths first. A path that is not listed gets a
    // page with an empty callback, so a stray load succeeds without touching the object.
    TestHttpServer::Response serve(const TestHttpServer::Request &request)
    {
        if (request.path() == ApiTestEnvironment::tokenPath())
            return ApiTestEnvironment::tokens(QStringLiteral("access-2"), QString());
        if (request.path().startsWith(migratablePath)) {
            if (m_status == QLatin1String("fail"))
                return ApiTestEnvironment::json(500, QVariantMap {{"message", "broken"}});
            QVariantMap body;
            // For "none" the answer is still a 200 with an empty JSON object. That differs from
            // "fail": statusAnswers() expects a notice for the missing status and none for the
            // failed request.
            if (m_status != QLatin1String("none"))
                body.insert(QStringLiteral("status"), m_status);
            return ApiTestEnvironment::json(200, body);
        }
        if (request.path() == "/migrate/") {
            if (m_migrateRedirects)
                return TestHttpServer::redirect(
                        302, m_foreign->url(QStringLiteral("/elsewhere")).toEncoded());
            return migrationPage(m_migrateScript);
        }
        return migrationPage(QByteArray());
    }

    // Hands out the store's own settings, so what an offer or dialog writes through its pointer is
    // what the tests read back here.
    QSharedPointer<SettingStore> settings() const
    {
        return m_store->settingStore().staticCast<SettingStore>();
    }

    // Counts since init() built the server. A test that makes several requests therefore compares
    // with an earlier count, as startAndSettle() does.
    int statusRequests() const
    {
        int count = 0;
        for (const TestHttpServer::Request &request : m_api->server.requests()) {
            if (request.path().startsWith(migratablePath))
                ++count;
        }
        return count;
    }

    // Starts and waits until the answer, if any, reached the offer.
    bool startAndSettle(ShowQJMigration &offer)
    {
        // Taken before the start so that a second call in one test still checks for exactly one
        // new request: with one already made, the total must be two.
        const int before = statusRequests();
        // Both spies exist before start(), so a quick answer is not missed. Either signal ends the
        // wait, since a failed request settles the offer as much as a status does.
        QSignalSpy status(m_profiles.data(), &IProfileService::gotMigrationStatus);
        QSignalSpy failure(m_profiles.data(), &IProfileService::gotMigrationFailure);
        offer.start();
        if (!TestTime::waitFor([&] { return status.count() + failure.count() == 1; }, 10000))
            return false;
        QTest::qWait(50); // the offer hears of it queued
        return statusRequests() == before + 1;
    }

    // The count is a total since the server was built, not a number of new requests: a test that
    // wants the second load passes 2. More requests than asked for also satisfy it.
    static bool waitForRequest(TestHttpServer &server, const QByteArray &path, int count)
    {
        return TestTime::waitFor([&] { return server.requestsTo(path).size() >= count; }, 20000);
    }

private slots:
    // The order matters: the account's server must exist before its port can go into the settings,
    // and the directory before the store that uses its path.
    void init()
    {
        m_status = QStringLiteral("optional");
        m_migrateScript.clear();
        m_migrateRedirects = false;
        // Tests recognise an untouched session by "refresh-1".
        m_api = std::make_unique<ApiTestEnvironment>(QStringLiteral("access-1"),
                                                     QStringLiteral("refresh-1"));
        m_api->server.setHandler(
                [this](const TestHttpServer::Request &request) { return serve(request); });
        // Its page tries the same call as a genuine migration page, with a token that is not
        // empty. If "stolen" is not stored, the reason is the origin and not the form of the call.
        m_foreign = std::make_unique<TestHttpServer>(true);
        m_foreign->setHandler([](const TestHttpServer::Request &) {
            return migrationPage("object.setRefreshToken('stolen');");
        });
        // The port is part of the value because the server does not listen on the default one.
        // Settings::global() outlives the test, so cleanup() removes the entry again.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(m_api->server.serverPort()),
                                     Settings::RunOnlyStorage);
        m_profiles = ProfileService::Pointer(new ProfileService);
        IProfileService::setOverwritten(m_profiles);
        m_dir = std::make_unique<QTemporaryDir>();
        Account account;
        // A new random identifier for each test keeps their profiles apart.
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        m_store = std::make_unique<RemoteDataStore>(m_dir->path(), account);
    }

    void cleanup()
    {
        // The authentication object is a singleton that outlives the test. A token request still
        // running here would lose its server below or carry over into the next test.
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
        // Users go before what they use: the store before its directory, the override before the
        // last local pointer to the service, the setting before the server it names.
        m_store.reset();
        IProfileService::setOverwritten({});
        m_profiles.reset();
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        m_foreign.reset();
        m_api.reset();
        m_dir.reset();
    }

    // "flag" is the QJAccount setting. Only "migrated" sets it, and only that answer ends the
    // asking; the four others that succeed or lack a status, and the failed request, leave the
    // next start free to ask again.
    void statusAnswers_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("asksAgain");
        QTest::newRow("migrated") << "migrated" << false << true << false;
        QTest::newRow("not") << "not" << false << false << true;
        QTest::newRow("optional") << "optional" << true << false << true;
        QTest::newRow("required") << "required" << true << false << true;
        QTest::newRow("no status") << "none" << true << false << true;
        QTest::newRow("request failed") << "fail" << false << false << true;
    }

    void statusAnswers()
    {
        QFETCH(QString, status);
        QFETCH(bool, notice);
        QFETCH(bool, flag);
        QFETCH(bool, asksAgain);
        m_status = status;
        // Owns the bar and is declared before the offer. Locals are destroyed in reverse order, so
        // the offer goes before the bar it points to.
        QWidget window;
        auto *bar = new NotificationBar(&window);
        ShowQJMigration offer(bar, settings(), {});

        QVERIFY(startAndSettle(offer));
        const Notification::Pointer first = bar->currentNotification();
        // The row "required", for example, expects a notice and an unset flag, "migrated" the
        // reverse.
        QCOMPARE(!first.isNull(), notice);
        QCOMPARE(settings()->value(QStringLiteral("CorvantaWeb/QJAccount"), QVariant()).toBool(),
                 flag);

        if (asksAgain) {
            // A second answer adds its own notice, beside the one still shown.
            QVERIFY(startAndSettle(offer));
            QCOMPARE(!bar->currentNotification().isNull(), notice);
            if (notice)
                QVERIFY(bar->currentNotification() != first);
        } else {
            // The flag set by the first answer now stops start() before it sends anything. The
            // pause gives an unwanted request time to arrive, and the total must stay at the one
            // from the first start.
            offer.start();
            QTest::qWait(300);
            QCOMPARE(statusRequests(), 1);
        }
        // A status answer, even "migrated", stores no refresh token; that comes from the migration
        // page alone.
        QVERIFY(settings()
                        ->value(QStringLiteral("CorvantaWeb/oauth2RefreshToken"), QVariant())
                        .isNull());
    }

    void movedAccountIsNotAsked()
    {
        // Set before start(), as a finished migration would have left it. The expected total is 0
        // because init() made a fresh server.
        settings()->setValue(QStringLiteral("CorvantaWeb/QJAccount"), true);
        NotificationBar bar;
        ShowQJMigration offer(&bar, settings(), {});
        offer.start();
        // No signal tells that a request was not made, so the test has to wait a fixed time.
        QTest::qWait(300);
        QCOMPARE(statusRequests(), 0);
        QVERIFY(bar.currentNotification().isNull());
    }

    void noticeTextAndAction()
    {
        QWidget window;
        auto *bar = new NotificationBar(&window);
        ShowQJMigration offer(bar, settings(), {});
        QVERIFY(startAndSettle(offer));
        const Notification::Pointer notice = bar->currentNotification();
        QVERIFY(notice);
        QCOMPARE(notice->text(),
                 QStringLiteral("<p style=\"color: white;\">We are changing the way we "
                                "authenticate Corvanta accounts. Please enter your password to "
                                "authenticate your account.</p>"));
        // The label sits on the notice's close action, so authenticating and closing are the same
        // click. closingTheNoticeOpensTheDialog() presses this very button.
        QCOMPARE(notice->closeActionText(), QStringLiteral("Authenticate Account"));
        QCOMPARE(notice->backgroundColor(), Notification::Blue);
    }

    void closingTheNoticeOpensTheDialog()
    {
        QWidget window;
        // Given a size and shown further down so that the button is laid out and visible for the
        // mouse click.
        window.resize(800, 400);
        auto *bar = new NotificationBar(&window);
        window.show();
        ShowQJMigration offer(bar, settings(), {});
        QVERIFY(startAndSettle(offer));

        QString title;
        TestHttpServer::Request migrate;
        // Acts once the dialog runs, inside its own event loop.
        QTimer watcher;
        // Must be running before the click. If the click does not return until the dialog closes,
        // a timer is the one way for the test to get control while it is open.
        watcher.setInterval(20);
        connect(&watcher, &QTimer::timeout, this, [&] {
            // Gives null while no modal widget is up or when it is of another type; the next tick
            // then looks again.
            auto *dialog = qobject_cast<QJMigrationDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the wait below, during which a further tick could enter this handler
            // a second time.
            watcher.stop();
            title = dialog->windowTitle();
            // On a timeout the request stays empty and the comparison with "GET" fails later. The
            // dialog is closed in either case, so the test does not hang in it.
            if (waitForRequest(m_api->server, "/migrate/", 1))
                migrate = m_api->server.requestsTo("/migrate/").first();
            dialog->close();
        });
        watcher.start();
        QPushButton *action = nullptr;
        for (QPushButton *button : bar->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Authenticate Account"))
                action = button;
        }
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
        // The title is set in the watcher's handler, which closes the dialog before it returns.
        // Once this wait is over, the checks below meet a closed dialog.
        QVERIFY(TestTime::waitFor([&] { return !title.isEmpty(); }, 20000));
        QCOMPARE(title, QStringLiteral("Authenticate Account"));
        // The offer still holds its dialog after closing: it is hidden, not gone.
        QVERIFY(offer.dialog());
        QVERIFY(!offer.dialog()->isVisible());
        QCOMPARE(migrate.method, QByteArray("GET"));
        // The account's own host gets the client's identification as headers.
        // onlyTheAccountPageHandsOver() checks the counterpart, that the foreign server gets none
        // of it.
        QCOMPARE(migrate.header("X-CLIENT-ID"), OAuth2Authentication::clientId().toUtf8());
        QCOMPARE(migrate.header("X-CLIENT-SECRET"), OAuth2Authentication::clientSecret().toUtf8());
    }

    void showingAgainLoadsAgain()
    {
        QJMigrationDialog dialog(settings());
        dialog.show();
        // Waits for the first load to reach the server before hiding; otherwise a load cut short
        // could leave the total one below the 2 expected after the second show().
        QVERIFY(waitForRequest(m_api->server, "/migrate/", 1));
        dialog.hide();
        dialog.show();
        QVERIFY(waitForRequest(m_api->server, "/migrate/", 2));
        QCOMPARE(dialog.migrationView()->size(), QSize(560, 450));
    }

    void pageThatFailsShowsTheOfflinePage()
    {
        // Replaces the address from init() before the dialog is built, so that its load goes to a
        // port that does not answer.
        Settings::global()->setValue(
                Settings::CorvantaWeb_Server,
                QStringLiteral("127.0.0.1:%1").arg(TestHttpServer::closedPort()),
                Settings::RunOnlyStorage);
        QJMigrationDialog dialog(settings());
        QSignalSpy failed(dialog.migrationView(), &WebView::pageLoadingFailed);
        dialog.show();
        QVERIFY(failed.wait(TestTime::scaled(20000)));
        // Polled because the signal only reports the failed load, while the replacement page takes
        // its own time to become the view's URL.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.migrationView()->url(),
                                  WebView::fromLocalFile(QStringLiteral("offline-no-cancel.html")),
                                  10000);
    }

    void pageHandsOverTheToken()
    {
        // Capturing starts before the dialog exists, so the final check for the token covers the
        // whole handover.
        LogCapture log;
        // Calls through the web channel are handled in order. The reply to apiVersion() therefore
        // comes after the token was delivered, and closing from that callback cannot overtake it.
        m_migrateScript = "object.setRefreshToken('fresh-token-7');"
                          "object.apiVersion(function() { object.closeView(); });";
        // Kept for comparison: taking over a token must give the session a new identifier, while a
        // refused one leaves it as it was.
        const QUuid identifier = m_api->session().identifier();
        QJMigrationDialog dialog(settings());
        dialog.show();
        // The checks after this do not wait, so the stored token and the changed session must be
        // there as soon as the flag can be seen.
        QVERIFY(TestTime::waitFor(
                [&] {
                    return settings()
                            ->value(QStringLiteral("CorvantaWeb/QJAccount"), QVariant())
                            .toBool();
                },
                20000));
        QCOMPARE(settings()
                         ->value(QStringLiteral("CorvantaWeb/oauth2RefreshToken"), QVariant())
                         .toString(),
                 QStringLiteral("fresh-token-7"));
        QCOMPARE(m_api->session().refreshToken(), QStringLiteral("fresh-token-7"));
        // "access-1" came from the former sign-in and must not live on. With no access token left,
        // the next web request has to fetch one first, which the end of this test uses.
        QCOMPARE(m_api->session().accessToken(), QString());
        QVERIFY(m_api->session().identifier() != identifier);
        // closeView() closes the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);

        // The next web request renews the session with the new token.
        const int grants = m_api->server.requestsTo(ApiTestEnvironment::tokenPath()).size();
        // Serves merely as a web request that needs an access token; its answer is not looked at.
        m_profiles->getMigrationStatus();
        QVERIFY(waitForRequest(m_api->server, ApiTestEnvironment::tokenPath(), grants + 1));
        const QByteArray grant
                = m_api->server.requestsTo(ApiTestEnvironment::tokenPath()).last().body;
        QVERIFY2(grant.contains("refresh_token=fresh-token-7"), grant.constData());

        QVERIFY(TestTime::waitFor([&] { return !log.text().isEmpty(); }, 5000));
        QVERIFY2(log.text().contains(QLatin1String("Authentication migration")),
                 qPrintable(log.text()));
        QVERIFY(!log.text().contains(QLatin1String("fresh-token-7")));
    }

    void onlyTheAccountPageHandsOver_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("empty token") << "empty";
        QTest::newRow("followed link to another origin") << "link";
        QTest::newRow("redirect to another origin") << "redirect";
    }

    // Covers both sides of the rule: the right page with an empty token, and a usable token while
    // a foreign page shows. Neither may change the settings or the session.
    void onlyTheAccountPageHandsOver()
    {
        QFETCH(QString, setup);
        const QUuid identifier = m_api->session().identifier();
        QJMigrationDialog dialog(settings());
        JSQJMigration *js = dialog.migrationView()->js();
        if (setup == QLatin1String("empty")) {
            // A refused call leaves no trace to wait for. The title changes in the reply to a
            // later call, so "called" proves that the empty token was already dealt with.
            m_migrateScript = "object.setRefreshToken('');"
                              "object.apiVersion(function() { document.title = 'called'; });";
            dialog.show();
            QTRY_COMPARE_WITH_TIMEOUT(dialog.migrationView()->title(), QStringLiteral("called"),
                                      20000);
        } else {
            // With "link" the account's page loads and then moves on by script; with "redirect"
            // the server answers 302 and that page never shows. Both are set up before show()
            // starts the load.
            if (setup == QLatin1String("link"))
                m_migrateScript = "location.href = '"
                        + m_foreign->url(QStringLiteral("/elsewhere")).toEncoded() + "';";
            else
                m_migrateRedirects = true;
            dialog.show();
            QVERIFY(waitForRequest(*m_foreign, "/elsewhere", 1));
            // The port tells the two servers apart. The cast matches the int that QUrl::port()
            // returns, as QCOMPARE needs equal types.
            QTRY_COMPARE_WITH_TIMEOUT(dialog.migrationView()->url().port(),
                                      int(m_foreign->serverPort()), 20000);
            // Leaves the foreign page's own script time to try its call before the direct one
            // below.
            QTest::qWait(300);
            // A call that would reach the object while the foreign page shows.
            js->setRefreshToken(QStringLiteral("stolen"));
            const TestHttpServer::Request foreign = m_foreign->requestsTo("/elsewhere").first();
            QCOMPARE(foreign.header("X-CLIENT-ID"), QByteArray());
            QCOMPARE(foreign.header("X-CLIENT-SECRET"), QByteArray());
            QCOMPARE(foreign.header("Authorization"), QByteArray());
        }
        QVERIFY(!settings()->value(QStringLiteral("CorvantaWeb/QJAccount"), QVariant()).toBool());
        QVERIFY(settings()
                        ->value(QStringLiteral("CorvantaWeb/oauth2RefreshToken"), QVariant())
                        .isNull());
        QCOMPARE(m_api->session().refreshToken(), QStringLiteral("refresh-1"));
        // Checked only for not being empty, so a renewal to "access-2" in the meantime would pass
        // too; a takeover would have cleared it.
        QVERIFY(!m_api->session().accessToken().isEmpty());
        QCOMPARE(m_api->session().identifier(), identifier);
    }
};

CORVANTA_TEST_CLASS(QJMigrationTest)
#include "tst_QJMigration.moc"
