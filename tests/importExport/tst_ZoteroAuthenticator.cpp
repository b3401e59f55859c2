#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroOAuthSite.h"
#include "common/ZoteroWebLibrary.h"
#include "importExport/OpenTestLibrary.h"

#include "importExport/ZoteroAuthenticator.h"
#include "localData/EventLog.h"
#include "network/NetworkAccess.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

#include <QNetworkReply>
#include <QOAuth1>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The stand-in library and web site, an open library store, the log, and
// one authoriser with spies on its signals.
struct ZoteroGrant
{
    // The spies are attached here, before any test can start a grant, so no signal is missed.
    ZoteroGrant()
        : authenticator(&access)
        , browser(&authenticator, &ZoteroAuthenticator::authorizeWithBrowser)
        , succeeded(&authenticator, &ZoteroAuthenticator::authorizationSucceeded)
        , failed(&authenticator, &ZoteroAuthenticator::authenticationFailed)
    {
        // The library's log records from the program's start on.
        library->eventLog()->recordEvent(Event(Event::StartApplication));
    }
    // The API key lives in the credential store of the data folder, which
    // outlives the library.
    ~ZoteroGrant() { library->writeSetting(Settings::Zotero_ApiKey, QVariant()); }
    // The authenticator and the spies refer to members of this very object, so a copy would watch
    // the wrong one, and its destructor would clear the stored key a second time.
    ZoteroGrant(const ZoteroGrant &) = delete;
    ZoteroGrant &operator=(const ZoteroGrant &) = delete;

    int events(Event::Type type) const { return library->eventLog()->eventsOfType(type).size(); }
    int successEvents() const { return events(Event::ZoteroApiAuthorizationSucceded); }
    int failureEvents() const { return events(Event::ZoteroApiAuthorizationFailed); }

    // Writes directly to the library's settings, past the authenticator, to set up an account
    // linked earlier.
    void storeCredentials(const QVariant &userId, const QVariant &apiKey)
    {
        library->writeSetting(Settings::Zotero_ApiUserId, userId);
        library->writeSetting(Settings::Zotero_ApiKey, apiKey);
    }

    // Starts the grant and waits for the address to open in the browser.
    QUrl start()
    {
        authenticator.getCredentialsFromApiAndSave();
        // wait() notices only a signal emitted after it begins, which holds here because the
        // address follows the site's reply to the token request. A timeout or a second address
        // gives an empty URL, which callers must check.
        if (!browser.wait(TestTime::scaled(10000)) || browser.count() != 1)
            return QUrl();
        return browser.at(0).at(0).toUrl();
    }

    // Acts as the browser: opens the address, where the user allows
    // access, and returns the application link the site sends it back to.
    static QString visit(const QUrl &url) { return ZoteroOAuthSite::visit(url); }

    // What the link handling hands on: the link's text after its host.
    static QString afterHost(const QString &link)
    {
        const QString prefix = QStringLiteral("corvanta://zoteroapiauthentication");
        // A link with another beginning gives an empty string, so a wrong scheme or host shows up
        // in the callers' checks for emptiness.
        return link.startsWith(prefix) ? link.mid(prefix.size()) : QString();
    }

    // The whole grant up to the callback, which the test hands on itself.
    QString callbackText()
    {
        const QUrl url = start();
        return url.isEmpty() ? QString() : afterHost(visit(url));
    }

    // Counts occurrences of the text in the captured log, so a part of a line is enough.
    int logLines(const QString &line) const { return log.text().count(line); }

    // The order of these members matters. The hosts are built on site, the authenticator on access
    // and the spies on the authenticator; members are built from top to bottom and destroyed in
    // reverse, so each one outlives those that use it.
    ZoteroWebLibrary site;
    const ZoteroApiHost apiHost {site};
    const ZoteroOAuthSite oauthSite {site};
    OpenTestLibrary library;
    LogCapture log;
    NetworkAccess access;
    ZoteroAuthenticator authenticator;
    QSignalSpy browser;
    QSignalSpy succeeded;
    QSignalSpy failed;
};

// Counted, not just searched for: a normal grant logs it twice, and an access reply without an
// account adds a third.
const char ZoteroMissingTokensLine[]
        = "ZoteroAuthenticator: tokens received without userId or without oauth_token_secret";

} // namespace

// Linking a Zotero account: Qt's OAuth 1.0a client against the stand-in web
// site over HTTPS, the test acting as the browser, the credentials kept in a
// real library store's settings.
class ZoteroAuthenticatorTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can record an argument only if its type is registered. The spies on
    // settingChanged need this for the key that comes before the value.
    void initTestCase() { qRegisterMetaType<Settings::Key>("Settings::Key"); }

    void wholeGrantStoresTheAccessReply_data()
    {
        QTest::addColumn<bool>("alreadyLinked");
        QTest::newRow("first link") << false;
        // Starts with an old account in the settings, which the new grant must replace completely.
        QTest::newRow("linked before") << true;
    }

    void wholeGrantStoresTheAccessReply()
    {
        QFETCH(bool, alreadyLinked);
        ZoteroGrant grant;
        if (alreadyLinked)
            grant.storeCredentials(QStringLiteral("12"), QStringLiteral("oldKey"));

        const QUrl authorize = grant.start();
        QVERIFY(authorize.isValid());
        QCOMPARE(authorize.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(authorize.path(), QStringLiteral("/oauth/authorize"));
        const auto items = QUrlQuery(authorize).queryItems();
        QStringList names;
        for (const auto &item : items)
            names.append(item.first);
        // The order is checked too, because the checks below address the parameters by index.
        QCOMPARE(names,
                 (QStringList {"oauth_token", "notes_access", "library_access", "write_access"}));
        QVERIFY(items.at(0).second.startsWith(QLatin1String("request")));
        QCOMPARE(items.at(1).second, QStringLiteral("1"));
        QCOMPARE(items.at(2).second, QStringLiteral("1"));
        QCOMPARE(items.at(3).second, QStringLiteral("1"));
        // The OAuth client is reached as a child object of the authenticator, which lets the test
        // check all three endpoints without sending anything to them.
        auto *client = grant.authenticator.findChild<QOAuth1 *>();
        QVERIFY(client);
        for (const QUrl &endpoint : {client->temporaryCredentialsUrl(), client->authorizationUrl(),
                                     client->tokenCredentialsUrl()}) {
            QCOMPARE(endpoint.scheme(), QStringLiteral("https"));
            QCOMPARE(QUrlQuery(endpoint).queryItemValue(QStringLiteral("v")), QStringLiteral("3"));
        }
        // Existing credentials cause one warning but do not stop the grant.
        QCOMPARE(grant.logLines(QLatin1String("Authenticate called even though credentials are "
                                              "available.")),
                 alreadyLinked ? 1 : 0);

        const QString link = grant.visit(authorize);
        QVERIFY(link.contains(QLatin1String("oauth_verifier=")));
        // Only hands over the link's text. The access request and its reply follow through the
        // event loop, so the result has to be waited for.
        grant.authenticator.setReceveidOAuth1Callback(ZoteroGrant::afterHost(link));
        QVERIFY(grant.log.text().contains(QLatin1String("Callback using Corvanta link received")));
        QTRY_COMPARE(grant.succeeded.count(), 1);

        QCOMPARE(grant.authenticator.userId(), grant.site.userId());
        QCOMPARE(grant.authenticator.apiKey(), grant.site.apiKey().toLatin1());
        QVERIFY(grant.authenticator.settingsHaveCredentials());
        // The key is kept in the encrypted credential store, not the library's
        // plain settings.
        QCOMPARE(DatabaseSettingStoreEncrypted().readSecret(Settings::Zotero_ApiKey).toString(),
                 grant.site.apiKey());
        QVERIFY(!grant.library->settingStore()
                         ->value(QStringLiteral("ZoteroSync/apiKey"), QVariant())
                         .isValid());
        QCOMPARE(grant.library->settingStore()
                         ->value(QStringLiteral("ZoteroSync/apiUserId"), QVariant())
                         .toString(),
                 grant.site.userId());
        QCOMPARE(grant.successEvents(), 1);
        QCOMPARE(grant.failureEvents(), 0);
        QCOMPARE(grant.failed.count(), 0);
        // The temporary credentials and the callback carry no account.
        QCOMPARE(grant.logLines(QLatin1String(ZoteroMissingTokensLine)), 2);
        QVERIFY(grant.log.text().contains(
                QLatin1String("ZoteroAuthenticator: tokens received, authenticationSucceeded")));
        for (const QByteArray &path : {QByteArray("/oauth/request"), QByteArray("/oauth/access")}) {
            const QList<TestHttpServer::Request> sent = grant.site.api.requestsTo(path);
            // One request for each step; a repeated one would mean that the exchange was started
            // twice.
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.at(0).target.endsWith("?v=3"));
        }

        // No key, token secret or verifier in the log.
        const QString log = grant.log.text();
        QVERIFY(!log.contains(grant.site.apiKey()));
        QVERIFY(!log.contains(ZoteroWebLibrary::oauthClientSecret()));
        QVERIFY(!log.contains(QUrlQuery(QUrl(link)).queryItemValue("oauth_verifier")));
        // The token secrets are not at hand in this test, so they are looked for by their shape
        // and not by value.
        QVERIFY(!log.contains(QRegularExpression(QStringLiteral("secret[2-9A-Z]{8}"))));
        // Lets events that are already queued run, so that a second success signal would still be
        // counted.
        QTest::qWait(0);
        QCOMPARE(grant.succeeded.count(), 1);
    }

    void refusedGrantLeavesNoCredentials_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("clientSecret");
        QTest::addColumn<bool>("refusedBySite");
        QTest::newRow("site refuses") << ZoteroWebLibrary::oauthClientId()
                                      << ZoteroWebLibrary::oauthClientSecret() << true;
        QTest::newRow("wrong client secret") << ZoteroWebLibrary::oauthClientId()
                                             << QStringLiteral("00000000000000000000") << false;
        // Without a client id nothing is sent at all, which the request count of 0 below confirms.
        // The failure must be reported all the same.
        QTest::newRow("no client registered") << QString() << QString() << false;
    }

    void refusedGrantLeavesNoCredentials()
    {
        QFETCH(QString, clientId);
        QFETCH(QString, clientSecret);
        QFETCH(bool, refusedBySite);
        ZoteroGrant grant;
        // Puts the row's client id and secret in place. The authenticator below is created
        // afterwards, unlike the one inside grant, and therefore needs spies of its own.
        const ZoteroOAuthSite client(grant.site, clientId, clientSecret);
        ZoteroAuthenticator authenticator(&grant.access);
        QSignalSpy failed(&authenticator, &ZoteroAuthenticator::authenticationFailed);
        QSignalSpy browser(&authenticator, &ZoteroAuthenticator::authorizeWithBrowser);
        // An old account is stored first, so the checks below show that a refused grant also
        // removes earlier credentials and does not merely add none.
        grant.storeCredentials(QStringLiteral("12"), QStringLiteral("oldKey"));
        if (refusedBySite)
            grant.site.api.script("/oauth/request",
                                  {TestHttpServer::text(401, "oauth_problem=consumer_key_refused",
                                                        "application/x-www-form-urlencoded")});

        authenticator.getCredentialsFromApiAndSave();
        QTRY_COMPARE(failed.count(), 1);

        QVERIFY(!authenticator.settingsHaveCredentials());
        QVERIFY(authenticator.userId().isEmpty());
        QVERIFY(authenticator.apiKey().isEmpty());
        QCOMPARE(grant.failureEvents(), 1);
        QCOMPARE(grant.successEvents(), 0);
        // The refusal comes at the first step, before there is an address to open.
        QCOMPARE(browser.count(), 0);
        QCOMPARE(grant.site.api.requestsTo("/oauth/request").size(), clientId.isEmpty() ? 0 : 1);
        // With no request there is no network error to log, so that row is left out.
        if (!clientId.isEmpty())
            QVERIFY(grant.log.text().contains(
                    QLatin1String("ZoteroAuthenticator requestFailed: NetworkError")));
        QTest::qWait(0);
        QCOMPARE(failed.count(), 1);
    }

    void accessReplyWithoutAccountStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Each row lacks one of the two values needed; either gap alone must keep the account from
        // being stored.
        QTest::newRow("no userID") << QByteArray("oauth_token=k1&oauth_token_secret=k1");
        QTest::newRow("no oauth_token_secret") << QByteArray("oauth_token=k1&userID=77");
    }

    void accessReplyWithoutAccountStoresNothing()
    {
        QFETCH(QByteArray, reply);
        ZoteroGrant grant;
        // Scripted before the callback is handed over, since that is what sets off the access
        // request.
        grant.site.api.script(
                "/oauth/access",
                {TestHttpServer::text(200, reply, "application/x-www-form-urlencoded")});
        const QString callback = grant.callbackText();
        QVERIFY(!callback.isEmpty());
        grant.authenticator.setReceveidOAuth1Callback(callback);

        // Temporary credentials, callback and access reply: none names an
        // account.
        QTRY_COMPARE(grant.logLines(QLatin1String(ZoteroMissingTokensLine)), 3);
        // An incomplete reply ends the grant without either signal and without an event. The third
        // log line above is therefore what the test waits for.
        QCOMPARE(grant.succeeded.count(), 0);
        QCOMPARE(grant.failed.count(), 0);
        QCOMPARE(grant.successEvents() + grant.failureEvents(), 0);
        // Nothing that looks like credentials, the temporary token included.
        QVERIFY(!grant.authenticator.settingsHaveCredentials());
        QVERIFY(grant.authenticator.apiKey().isEmpty());
        QVERIFY(grant.authenticator.userId().isEmpty());
    }

    void callbackWithoutVerifierIsRefused()
    {
        ZoteroGrant grant;
        QString callback = grant.callbackText();
        QVERIFY(callback.contains(QLatin1String("&oauth_verifier=")));
        // Cuts the text at the verifier, so the token before it stays intact and only the verifier
        // can be the reason for the failure.
        callback.truncate(callback.indexOf(QLatin1String("&oauth_verifier=")));

        grant.authenticator.setReceveidOAuth1Callback(callback);
        QTRY_COMPARE(grant.failed.count(), 1);

        QVERIFY(grant.log.text().contains(
                QLatin1String("OAuth verifier missing in the Zotero callback response")));
        // The access request still goes out once: the missing verifier is logged but does not hold
        // the request back.
        QCOMPARE(grant.site.api.requestsTo("/oauth/access").size(), 1);
        QCOMPARE(grant.succeeded.count(), 0);
        QCOMPARE(grant.failureEvents(), 1);
        // The temporary token was never kept where the API key goes.
        QVERIFY(!grant.authenticator.settingsHaveCredentials());
        QVERIFY(grant.authenticator.apiKey().isEmpty());
    }

    void callbackCannotBringItsOwnAccount_data()
    {
        QTest::addColumn<bool>("accessGranted");
        QTest::newRow("site grants access") << true;
        QTest::newRow("site refuses access") << false;
    }

    // Any web page can open an application link; one with the right token
    // that names an account of its own must not bind the library to it.
    void callbackCannotBringItsOwnAccount()
    {
        QFETCH(bool, accessGranted);
        ZoteroGrant grant;
        if (!accessGranted)
            grant.site.api.script("/oauth/access",
                                  {TestHttpServer::text(401, "oauth_problem=permission_denied",
                                                        "application/x-www-form-urlencoded")});
        // Records every write and not just the final state. A forged value that was stored for a
        // moment and then replaced by the real one would be missed by reading the settings at the
        // end.
        QSignalSpy changes(grant.library->settings(), &Settings::settingChanged);
        const QString callback = grant.callbackText();
        QVERIFY(!callback.isEmpty());

        // The genuine token and verifier stay in front, so the callback is accepted as far as they
        // go and only the added account is in question.
        grant.authenticator.setReceveidOAuth1Callback(
                callback + QStringLiteral("&userID=666&oauth_token_secret=forgedKey"));
        // Waits for whichever signal comes, so an unexpected result fails in the next check at
        // once and not by a timeout.
        QTRY_COMPARE(grant.succeeded.count() + grant.failed.count(), 1);

        QCOMPARE(grant.succeeded.count(), accessGranted ? 1 : 0);
        for (const QList<QVariant> &change : changes) {
            // Argument 1 of the signal is the new value.
            const QString value = change.at(1).toString();
            QVERIFY2(value != QLatin1String("666") && value != QLatin1String("forgedKey"),
                     qPrintable(value));
        }
        QCOMPARE(grant.authenticator.userId(), accessGranted ? grant.site.userId() : QString());
        QCOMPARE(grant.authenticator.apiKey(),
                 accessGranted ? grant.site.apiKey().toLatin1() : QByteArray());
        QVERIFY(!grant.log.text().contains(QLatin1String("forgedKey")));
    }

    // A link that arrives while the token request is on its way, after the
    // verifier was taken, is no answer of the service: whatever it names is
    // never stored.
    void callbackDuringTokenRequestStoresNothing()
    {
        ZoteroGrant grant;
        // Kept by copy in the lambda, because setHandler() replaces it. The new handler passes
        // every request on and only delays the access reply, which opens the gap for the second
        // callback.
        const TestHttpServer::Handler original = grant.site.api.handler();
        grant.site.api.setHandler([original](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = original(request);
            if (request.path() == "/oauth/access")
                response.delayMs = TestTime::scaled(1500);
            return response;
        });
        QSignalSpy changes(grant.library->settings(), &Settings::settingChanged);
        const QString callback = grant.callbackText();
        QVERIFY(!callback.isEmpty());

        grant.authenticator.setReceveidOAuth1Callback(callback);
        // The second callback must not be sent earlier: only when the request has reached the site
        // is it certain that the first callback's verifier was taken.
        QTRY_COMPARE(grant.site.api.requestsTo("/oauth/access").size(), 1);
        grant.authenticator.setReceveidOAuth1Callback(
                callback + QStringLiteral("&userID=666&oauth_token_secret=forgedKey"));
        // The waiting time is scaled like the delay, so the reply has room to arrive on slow
        // machines too.
        QTRY_COMPARE_WITH_TIMEOUT(grant.succeeded.count() + grant.failed.count(), 1,
                                  TestTime::scaled(10000));
        // Gives a late write caused by the second callback time to appear among the recorded
        // changes.
        QTest::qWait(200);

        for (const QList<QVariant> &change : changes) {
            const QString value = change.at(1).toString();
            QVERIFY2(value != QLatin1String("666") && value != QLatin1String("forgedKey"),
                     qPrintable(value));
        }
        QCOMPARE(grant.succeeded.count(), 1);
        QCOMPARE(grant.authenticator.userId(), grant.site.userId());
        QCOMPARE(grant.authenticator.apiKey(), grant.site.apiKey().toLatin1());
        // Still one request: the second callback did not start another exchange.
        QCOMPARE(grant.site.api.requestsTo("/oauth/access").size(), 1);
    }

    void settingsOfTheOpenLibrary()
    {
        ZoteroGrant grant;
        // Shares only the network access with the first authenticator. Whatever it sees of the
        // other's changes must have come through the library's settings.
        ZoteroAuthenticator other(&grant.access);
        QVERIFY(!grant.authenticator.settingsHaveCredentials());
        QVERIFY(!grant.authenticator.readZoteroApiSyncEnabled());

        // An empty user id counts as stored (an empty key cannot be: the
        // credential store drops empty secrets).
        grant.storeCredentials(QString(""), QStringLiteral("k"));
        QVERIFY(other.settingsHaveCredentials());
        grant.storeCredentials(QStringLiteral("77"), QStringLiteral("k3y"));
        grant.authenticator.writeZoteroApiSyncEnabled(true);
        QVERIFY(other.readZoteroApiSyncEnabled());
        QCOMPARE(other.userId(), QStringLiteral("77"));
        QCOMPARE(other.apiKey(), QByteArray("k3y"));
        QCOMPARE(grant.library->readSetting(Settings::Zotero_ApiSyncEnabled).toBool(), true);

        // Forgetting alone leaves the stored credentials in place; deleting them is the separate
        // step below.
        grant.authenticator.forgetCredentials();
        QVERIFY(other.settingsHaveCredentials());

        // Disconnecting, in the preference page's order.
        grant.authenticator.deleteCredentialsFromSettings();
        grant.authenticator.forgetCredentials();
        grant.authenticator.writeZoteroApiSyncEnabled(false);
        QVERIFY(!other.settingsHaveCredentials());
        QVERIFY(other.userId().isEmpty());
        QVERIFY(other.apiKey().isEmpty());
        QVERIFY(!other.readZoteroApiSyncEnabled());
        QVERIFY(grant.log.text().contains(
                QLatin1String("ZoteroAuthenticator: deleting credentials from settings")));
    }

    void noOpenLibraryHasNoCredentials()
    {
        // No library is opened here, so there are no settings to read from or write to.
        NetworkAccess access;
        ZoteroAuthenticator authenticator("4f0c9a1be27d6c3058aa", "9d760490069442d6493f", &access);
        QVERIFY(!authenticator.settingsHaveCredentials());
        QVERIFY(authenticator.userId().isEmpty());
        QVERIFY(authenticator.apiKey().isEmpty());
        authenticator.deleteCredentialsFromSettings();
        authenticator.writeZoteroApiSyncEnabled(true);
        // The write before this has no store to go to, so the setting still reads as off.
        QVERIFY(!authenticator.readZoteroApiSyncEnabled());
    }
};

CORVANTA_TEST_CLASS(ZoteroAuthenticatorTest)
#include "tst_ZoteroAuthenticator.moc"
