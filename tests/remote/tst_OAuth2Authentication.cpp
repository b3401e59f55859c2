/*
 * Checks how the token client signs in and renews access tokens, by running it against a scripted
 * HTTP server and comparing the requests sent, the signals emitted and the tokens kept afterwards.
 * Most tests follow one order: set up the environment and its scripted answers, attach the signal
 * spies, start a request, then wait for an outcome before looking at the session. The client, the
 * global settings and the credential store outlive a single test, so what one test changes there
 * has to be undone before the next. Tests of waiting API calls start the renewal indirectly,
 * through a call made without an access token.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "remote/OAuth2Authentication.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/utils/Singleton.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns the same object for every test, so a request still running or a late signal would carry
// over from one test into the next.
OAuth2Authentication *client()
{
    return Singleton<OAuth2Authentication>::instance();
}

// The three outcome signals of the token client, counted.
struct TokenOutcomes
{
    // The spies count only signals emitted after construction, so create this object before
    // starting the request it is meant to observe.
    TokenOutcomes()
        : valid(client(), &OAuth2Authentication::validCredentials)
        , invalid(client(), &OAuth2Authentication::invalidCredentials)
        , problem(client(), &OAuth2Authentication::networkProblem)
    { }

    int total() const { return valid.count() + invalid.count() + problem.count(); }
    // Waits for a total since construction, not for further signals: after one outcome has been
    // seen, wait(2) returns on the next one. Any of the three signals counts, so callers still
    // check which one arrived.
    bool wait(int count = 1) const
    {
        return TestTime::waitFor([&] { return total() >= count; }, 15000);
    }

    QSignalSpy valid;
    QSignalSpy invalid;
    QSignalSpy problem;
};

// Reads the raw bytes of the unencrypted settings file, to search them for secrets. A file that
// can't be opened gives an empty array, in which no text is found.
QByteArray plainSettingsBytes()
{
    QFile file(GlobalSettingStore::fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void removeStoredSignIn()
{
    DatabaseSettingStoreEncrypted credentials;
    credentials.deleteAllFromDatabase();
}

} // namespace

// Qt Test runs the private slots as tests and pairs a table with its test by name, so a table must
// be called like the test plus "_data". With Q_OBJECT in a .cpp file, the moc output has to be
// included at the end.
class OAuth2AuthenticationTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. A request left over from before would send its
    // signal into the new spies and spoil their counts.
    void init() { QVERIFY(!client()->isRunning()); }

    // Runs after each row, also after a failed one. It lets a running request end first, then
    // removes the client settings so that the defaults apply again, and takes back the log level
    // that the log test raises.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor([] { return !client()->isRunning(); }, 10000));
        Settings::global()->remove(Settings::CorvantaWeb_OAuth2ClientId);
        Settings::global()->remove(Settings::CorvantaWeb_OAuth2ClientSecret);
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
    }

    void validEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("shortest") << "a@b" << true;
        QTest::newRow("at sign first") << "@b" << false;
        QTest::newRow("at sign last") << "a@" << false;
        QTest::newRow("none") << "ab" << false;
        QTest::newRow("empty") << "" << false;
        // The rows fit a rule about the first at sign only: it needs text before and after it. In
        // "a@b@" it stands at index 1 with "b@" behind it, so the trailing one does no harm.
        QTest::newRow("second at sign at the end") << "a@b@" << true;
    }

    void validEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmail(email), valid);
    }

    void clientFromConfiguration()
    {
        // Holds only while neither client setting is stored, which is why cleanup() removes both.
        // Of the default secret just the length is compared.
        QCOMPARE(OAuth2Authentication::clientId(), QStringLiteral("6"));
        QCOMPARE(OAuth2Authentication::clientSecret().size(), 20);

        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2ClientId, QStringLiteral("9"));
        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2ClientSecret,
                                     QStringLiteral("Other+Secret&42"));
        QCOMPARE(OAuth2Authentication::clientId(), QStringLiteral("9"));
        QCOMPARE(OAuth2Authentication::clientSecret(), QStringLiteral("Other+Secret&42"));
        // The secret is kept with the other secrets, not in the plain file.
        QVERIFY(!plainSettingsBytes().contains("Other+Secret"));

        // The query already has an item, which must stay in front of the added ones. The & in the
        // secret has to be escaped: left bare, it would end the value at "Other+Secret" and make
        // "42" an item of its own.
        QUrl url(QStringLiteral("https://api.example.org/x?a=1"));
        OAuth2Authentication::addClientInformation(&url);
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>> {
                         {"a", "1"}, {"client_id", "9"}, {"client_secret", "Other+Secret&42"}}));
    }

    // The two grants as the token endpoint receives them.
    void grantForms_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QByteArray>("body");
        // The bodies are compared byte by byte, so field order counts too. The password "p&=+ wä"
        // becomes p%26%3D%2B%20w%C3%A4: the space is %20 and not a plus, and the umlaut is escaped
        // as its two UTF-8 bytes.
        QTest::newRow("sign-in") << true
                                 << QByteArray("client_id=9&client_secret=Se%2Bc%26t"
                                               "&username=a%2Bb%40example.org"
                                               "&password=p%26%3D%2B%20w%C3%A4"
                                               "&grant_type=password&scope=all");
        // A renewal sends no user name or password; its refresh token "refresh+1=" comes from the
        // session and is escaped in the same way.
        QTest::newRow("renewal") << false
                                 << QByteArray("client_id=9&client_secret=Se%2Bc%26t"
                                               "&grant_type=refresh_token"
                                               "&refresh_token=refresh%2B1%3D");
    }

    void grantForms()
    {
        QFETCH(bool, signIn);
        QFETCH(QByteArray, body);

        // The first argument is the session's access token, the second its refresh token.
        // renewAccessToken() takes no argument and finds the token to send here.
        ApiTestEnvironment api {QString(), QStringLiteral("refresh+1=")};
        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2ClientId, QStringLiteral("9"));
        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2ClientSecret,
                                     QStringLiteral("Se+c&t"));
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("a"), QStringLiteral("r"))});
        TokenOutcomes outcomes;
        if (signIn)
            client()->validate(QStringLiteral("a+b@example.org"), QStringLiteral("p&=+ w\u00e4"));
        else
            client()->renewAccessToken();
        // The client must count as running as soon as the call returns, before the event loop has
        // handled any reply.
        QVERIFY(client()->isRunning());
        QVERIFY(outcomes.wait());

        // Also guards the next line, since first() must not be called on an empty list.
        QCOMPARE(api.server.requestCount(), 1);
        const TestHttpServer::Request sent = api.server.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, ApiTestEnvironment::tokenPath());
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!sent.headers.contains("authorization"));
        QVERIFY(!sent.header("User-Agent").isEmpty());
    }

    // The checks on email and password only warn. The request goes out regardless, and it is the
    // server's 401 that leads to the invalid outcome.
    void invalidSignInStillPosts()
    {
        ApiTestEnvironment api;
        api.server.script(ApiTestEnvironment::tokenPath(), {TestHttpServer::text(401, "{}")});
        TokenOutcomes outcomes;
        // Expected messages have to be announced before the call that logs them, and the test
        // fails if one of them doesn't appear.
        QTest::ignoreMessage(QtWarningMsg, "Trying to authenticate with invalid email \"nobody\"");
        QTest::ignoreMessage(QtWarningMsg, "Trying to authenticate with empty password");
        client()->validate(QStringLiteral("nobody"), QString());
        QVERIFY(outcomes.wait());
        QCOMPARE(api.server.requestCount(), 1);
        QCOMPARE(outcomes.invalid.count(), 1);
    }

    // One signal per finished token request, and what the session keeps.
    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("networkError");

        // The status decides first: 400 and 401 mean refused credentials whatever the body holds,
        // 503 is a problem, and 200 is valid only with an access token in a JSON object. The
        // message column matters to "invalid" rows, the network error to "problem" rows.
        QTest::newRow("tokens") << 200
                                << QByteArray(
                                           "{\"access_token\":\"a-2\",\"refresh_token\":\"r-2\"}")
                                << "valid" << QString() << 0;
        QTest::newRow("refused with description")
                << 400
                << QByteArray(
                           "{\"error\":\"invalid_grant\",\"error_description\":\"Wrong password\"}")
                << "invalid"
                << "Wrong password" << 0;
        QTest::newRow("unauthorized without description")
                << 401 << QByteArray("{\"error\":\"invalid_client\"}") << "invalid" << QString()
                << 0;
        QTest::newRow("refused, not JSON")
                << 400 << QByteArray("nope") << "invalid" << QString() << 0;
        // The description in the body must not turn an unavailable server into refused
        // credentials.
        QTest::newRow("unavailable")
                << 503 << QByteArray("{\"error_description\":\"x\"}") << "problem" << QString()
                << int(QNetworkReply::ServiceUnavailableError);
        // The transfer itself succeeded, so the problem signal carries NoError. Receivers can't
        // take that value as a sign of success.
        QTest::newRow("empty 200")
                << 200 << QByteArray() << "problem" << QString() << int(QNetworkReply::NoError);
        QTest::newRow("200 without access token")
                << 200 << QByteArray("{\"refresh_token\":\"r-2\"}") << "problem" << QString()
                << int(QNetworkReply::NoError);
        QTest::newRow("200 that is no object") << 200 << QByteArray("[\"a-2\"]") << "problem"
                                               << QString() << int(QNetworkReply::NoError);
    }

    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, signal);
        QFETCH(QString, message);
        QFETCH(int, networkError);

        // Starts with tokens that differ from the answered ones, so that both a replaced and an
        // untouched session can be told apart.
        ApiTestEnvironment api {QStringLiteral("a-1"), QStringLiteral("r-1")};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {TestHttpServer::text(status, body, "application/json")});
        TokenOutcomes outcomes;
        client()->validateAndSave(QStringLiteral("user@example.org"), QStringLiteral("pw"));
        QVERIFY(outcomes.wait());
        // wait() returns at the first signal. Running the event loop a little longer gives a
        // surplus second signal the chance to show up in the total.
        QTest::qWait(50);
        QCOMPARE(outcomes.total(), 1);

        if (signal == QLatin1String("valid")) {
            QCOMPARE(outcomes.valid.count(), 1);
            QCOMPARE(api.session().accessToken(), QStringLiteral("a-2"));
            QCOMPARE(api.session().refreshToken(), QStringLiteral("r-2"));
            return;
        }
        // A failed sign-in leaves the session as it was.
        QCOMPARE(api.session().accessToken(), QStringLiteral("a-1"));
        QCOMPARE(api.session().refreshToken(), QStringLiteral("r-1"));
        if (signal == QLatin1String("invalid")) {
            QCOMPARE(outcomes.invalid.count(), 1);
            // A spy keeps one argument list per emission, so the first first() picks the emission
            // and the second its first argument.
            const ApiError error = outcomes.invalid.first().first().value<ApiError>();
            QCOMPARE(error.errorType(), ApiError::AuthFailed);
            QCOMPARE(error.errorMessage(), message);
            // A missing status reads as 0 and fails the comparison, as the "invalid" rows expect
            // 400 or 401.
            QCOMPARE(error.httpStatus().valueOr(0), status);
        } else {
            QCOMPARE(outcomes.problem.count(), 1);
            QCOMPARE(outcomes.problem.first().first().value<QNetworkReply::NetworkError>(),
                     QNetworkReply::NetworkError(networkError));
        }
    }

    // Three calls make two requests: the second call comes while the first request is running and
    // is dropped, the third comes after its outcome. The dropped call gets no signal of its own,
    // so two valid outcomes are expected in total.
    void renewalWhileRunningPostsNothing()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response slow
                = ApiTestEnvironment::tokens(QStringLiteral("a-2"), QStringLiteral("r-2"));
        slow.delayMs = 300;
        api.server.script(ApiTestEnvironment::tokenPath(), {slow, slow});
        TokenOutcomes outcomes;
        client()->renewAccessToken();
        client()->renewAccessToken();
        QVERIFY(outcomes.wait());
        client()->renewAccessToken(); // idle again: a new request
        QVERIFY(outcomes.wait(2));
        QCOMPARE(api.server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 2);
        QCOMPARE(outcomes.valid.count(), 2);
    }

    void signInAbortsRenewal()
    {
        ApiTestEnvironment api {QString()};
        // This answer keeps the renewal open, so it can end only by being aborted.
        TestHttpServer::Response hang;
        hang.hang = true;
        api.server.script(
                ApiTestEnvironment::tokenPath(),
                {hang,
                 ApiTestEnvironment::tokens(QStringLiteral("signed-in"), QStringLiteral("r-new"))});
        TokenOutcomes outcomes;
        RecordingApiRequest waiting; // waits for the renewal it started
        waiting.send(QStringLiteral("get"), QStringLiteral("abc"));
        // The renewal must have reached the server before the sign-in starts, because scripted
        // answers are handed out in order; otherwise the sign-in could receive the hanging one.
        // The count of 1 also shows that the waiting call itself has not been sent yet.
        QVERIFY(TestTime::waitFor([&] { return api.server.requestCount() == 1; }, 10000));
        QVERIFY(client()->isRunning());

        client()->validate(QStringLiteral("user@example.org"), QStringLiteral("pw"));
        QVERIFY(waiting.waitForOutcomes(1));
        // Leaves time for a signal from the aborted renewal, which would raise the total to 2.
        QTest::qWait(50);

        // Only the sign-in's outcome is announced, and the waiting call uses it.
        QCOMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.valid.first()
                         .first()
                         .value<OAuth2Authentication::OAuth2Tokens>()
                         .accessToken,
                 QStringLiteral("signed-in"));
        QVERIFY(!waiting.outcomes.first().failed);
        QCOMPARE(api.server.requestsTo("/documents/abc/").first().header("Authorization"),
                 QByteArray("Bearer signed-in"));
    }

    // A renewal's refresh token: kept when the answer names none, stored in
    // the credential store when it replaces the stored one.
    void renewedRefreshToken_data()
    {
        // The session starts each row with "refresh-1", whatever is stored. The store is rewritten
        // only if it holds that same token, while the session takes any new token it is given.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("answered"); // null: the answer has none
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("storedAfter");

        QTest::newRow("replaces the stored sign-in") << "refresh-1"
                                                     << "refresh-2"
                                                     << "refresh-2"
                                                     << "refresh-2";
        QTest::newRow("missing keeps the current one") << "refresh-1" << QString() << "refresh-1"
                                                       << "refresh-1";
        QTest::newRow("a sign-in not kept stays out of the store") << QString() << "refresh-2"
                                                                   << "refresh-2" << QString();
        // The stored "refresh-other" differs from the session's "refresh-1", so it belongs to
        // another sign-in and must survive the renewal.
        QTest::newRow("another stored sign-in is left alone") << "refresh-other"
                                                              << "refresh-2"
                                                              << "refresh-2"
                                                              << "refresh-other";
    }

    void renewedRefreshToken()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answered);
        QFETCH(QString, session);
        QFETCH(QString, storedAfter);

        // The store persists between rows, and a token left by the previous one would break the
        // row that expects none.
        removeStoredSignIn();
        if (!stored.isEmpty()) {
            DatabaseSettingStoreEncrypted credentials;
            credentials.writeRefreshToken(stored);
            QVERIFY(credentials.sync());
        }
        // Without an access token, the API call below has to renew before it can be sent, so its
        // success shows that the new token was put to use.
        ApiTestEnvironment api {QString(), QStringLiteral("refresh-1")};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("access-2"), answered)});
        RecordingApiRequest request;
        request.send(QStringLiteral("get"), QStringLiteral("abc"));
        QVERIFY(request.waitForOutcomes(1));
        QVERIFY(!request.outcomes.first().failed);

        QCOMPARE(api.session().accessToken(), QStringLiteral("access-2"));
        QCOMPARE(api.session().refreshToken(), session);
        // As the next start reads it.
        QCOMPARE(DatabaseSettingStoreEncrypted().readRefreshToken(), storedAfter);
        const QByteArray plain = plainSettingsBytes();
        QVERIFY(!plain.contains("access-2"));
        // The common prefix covers the old, the new and the unrelated stored token in one check.
        QVERIFY(!plain.contains("refresh-"));
        removeStoredSignIn();
    }

    void noSecretInTheLog()
    {
        const QString password = QStringLiteral("Pa55-word-xyz");
        const QString secret = QStringLiteral("ClientSecretValue777");
        const QString access = QStringLiteral("acc-SECRET-1");
        const QString refresh = QStringLiteral("ref-SECRET-1");

        LogCapture log;
        // Raises the amount of logging, so that details left out at the standard level are
        // searched as well.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2ClientSecret, secret);
        ApiTestEnvironment api {QString(), QString()};
        // Sign-in, then a refused renewal whose answer repeats the token, then
        // a form carrying a password and a failed call echoing the token.
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(access, refresh),
                           ApiTestEnvironment::json(400,
                                                    QVariantMap {{"refresh_token", refresh},
                                                                 {"client_secret", secret}})});
        api.server.script(
                "/documents/echo/",
                {ApiTestEnvironment::json(
                        500, QVariantMap {{"access_token", access}, {"password", password}})});
        TokenOutcomes outcomes;
        // The saving variant is needed here: the renewal that follows takes its refresh token from
        // the session.
        client()->validateAndSave(QStringLiteral("user@example.org"), password);
        QVERIFY(outcomes.wait());
        QCOMPARE(api.session().accessToken(), access);
        client()->renewAccessToken();
        QVERIFY(outcomes.wait(2));
        QCOMPARE(outcomes.invalid.count(), 1);

        // The form mixes a secret field with a harmless one, and the scripted 500 answer sends
        // both the password and the access token back.
        RecordingApiRequest request;
        CallDetails::Attributes attributes;
        attributes.parameters.insert(QStringLiteral("password"), password);
        attributes.parameters.insert(QStringLiteral("name"), QStringLiteral("visible-name"));
        request.send(QStringLiteral("post"), QStringLiteral("echo"), attributes);
        QVERIFY(request.waitForOutcomes(1));

        const QString text = log.text();
        // These two checks keep the loop below meaningful, as an empty log would pass it. Finding
        // "visible-name" shows that form fields are logged, so a missing password was really left
        // out or masked.
        QVERIFY2(text.contains(QStringLiteral("Authentication POST")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("visible-name")), qPrintable(text));
        // On a mismatch, the message names the leaked value and prints the whole captured log.
        for (const QString &hidden : {password, secret, access, refresh})
            QVERIFY2(!text.contains(hidden), qPrintable(hidden + QLatin1Char('\n') + text));
    }
};

CORVANTA_TEST_CLASS(OAuth2AuthenticationTest)

#include "tst_OAuth2Authentication.moc"
