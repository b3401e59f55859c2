/*
 * Drives AccountValidator against a scripted local server and checks which signals it emits, in
 * what number and with what arguments. A validation first asks the token endpoint, then fetches
 * the profile with the new token, so a full success gives two signals and a failed token request
 * gives one. Each test creates the server environment, then the validator and its spies, and only
 * then calls validate(). The token client and the network proxy are shared by all tests, which is
 * why cleanup waits for the one and resets the other.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "network/NetworkAccess.h"
#include "remote/AccountValidator.h"
#include "shared/utils/Singleton.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// The one shared token client, which lives on from test to test and can therefore carry a running
// request over.
OAuth2Authentication *tokenClient()
{
    return Singleton<OAuth2Authentication>::instance();
}

// The password holds "&" and "=", which would split the form body into extra fields if sent
// unescaped.
const Account::Credentials credentials {QStringLiteral("ada@example.org"),
                                        QStringLiteral("p&ss=word")};

const QByteArray profileFixture
        = R"({"id":"p-1","email":"ada@example.org","client_data":"cd","first_name":"Ada"})";

// The signals of one validator, counted.
struct ValidatorOutcomes
{
    // Has to be built before validate() is called, since a spy misses whatever was emitted
    // earlier.
    explicit ValidatorOutcomes(AccountValidator *validator)
        : valid(validator, &AccountValidator::accountValid)
        , invalid(validator, &AccountValidator::accountInvalid)
        , cannot(validator, &AccountValidator::cannotValidate)
        , profile(validator, &AccountValidator::accountAndProfileValid)
    { }

    // Counts all four signals together, so an unexpected signal of another kind also shows in the
    // sum.
    int total() const { return valid.count() + invalid.count() + cannot.count() + profile.count(); }
    // Returns as soon as the count is reached, so more signals may still follow; settle() rules
    // that out.
    bool wait(int count) const
    {
        return TestTime::waitFor([&] { return total() >= count; }, 15000);
    }
    // Exactly this many signals, none following soon after.
    bool settle(int count) const
    {
        if (!wait(count))
            return false;
        // Runs the event loop a little longer so that a surplus signal has time to arrive and
        // break the equality.
        QTest::qWait(50);
        return total() == count;
    }

    QSignalSpy valid;
    QSignalSpy invalid;
    QSignalSpy cannot;
    QSignalSpy profile;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The listener closes when the function returns, so a
    // connection to that number is then refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class AccountValidatorTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also when a check failed and the test
    // returned early.
    void cleanup()
    {
        // Undoes the proxy that the "closed port as proxy" row sets on the shared network access;
        // otherwise later tests would be sent to a dead port.
        NetworkAccess::sharedNetworkAccess()->setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        // A request still running in the shared token client could answer into the next test, so
        // the test does not end before the client is idle.
        QVERIFY(TestTime::waitFor([] { return !tokenClient()->isRunning(); }, 10000));
    }

    void goodCredentials()
    {
        ApiTestEnvironment api {QString(), QString()};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                      QStringLiteral("refresh-2"))});
        api.server.script("/profiles/me/",
                          {TestHttpServer::text(200, profileFixture, "application/json")});
        AccountValidator validator;
        ValidatorOutcomes outcomes(&validator);
        // Each spy records its own signal and cannot tell which of two came first; these
        // connections note the order across both.
        QStringList order;
        connect(&validator, &AccountValidator::accountValid, this,
                [&] { order << QStringLiteral("valid"); });
        connect(&validator, &AccountValidator::accountAndProfileValid, this,
                [&] { order << QStringLiteral("profile"); });

        validator.validate(credentials);
        // Two signals are due: the account is accepted first, and the profile follows once it has
        // been fetched.
        QVERIFY(outcomes.settle(2));
        QCOMPARE(order, QStringList({QStringLiteral("valid"), QStringLiteral("profile")}));
        QCOMPARE(outcomes.valid.first().at(0).value<Account::Credentials>(), credentials);
        // The second argument is the refresh token from the server's answer, the same one the
        // session holds below.
        QCOMPARE(outcomes.valid.first().at(1).toString(), QStringLiteral("refresh-2"));
        QCOMPARE(outcomes.profile.first().at(0).toString(), QStringLiteral("p-1"));
        QCOMPARE(outcomes.profile.first().at(1).toString(), QStringLiteral("ada@example.org"));
        QCOMPARE(api.session().accessToken(), QStringLiteral("access-2"));
        QCOMPARE(api.session().refreshToken(), QStringLiteral("refresh-2"));

        // The password reaches the token endpoint as one form value; the
        // profile is asked for with the new token.
        const TestHttpServer::Request grant
                = api.server.requestsTo(ApiTestEnvironment::tokenPath()).value(0);
        QVERIFY2(grant.body.contains("password=p%26ss%3Dword"), grant.body.constData());
        const QList<TestHttpServer::Request> profile = api.server.requestsTo("/profiles/me/");
        QCOMPARE(profile.size(), 1);
        QCOMPARE(profile.first().header("Authorization"), QByteArray("Bearer access-2"));
    }

    void wrongCredentials()
    {
        ApiTestEnvironment api {QString(), QString()};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {TestHttpServer::text(
                                  400, R"({"error":"invalid_grant","error_description":"Wrong"})",
                                  "application/json")});
        AccountValidator validator;
        ValidatorOutcomes outcomes(&validator);
        validator.validate(credentials);
        // A refused login ends the validation with a single signal, so no profile signal may
        // follow.
        QVERIFY(outcomes.settle(1));
        QCOMPARE(outcomes.invalid.size(), 1);
        QCOMPARE(outcomes.invalid.first().at(0).value<Account::Credentials>(), credentials);
        // The text handed on is the server's error_description, not its error code.
        QCOMPARE(outcomes.invalid.first().at(1).toString(), QStringLiteral("Wrong"));
        QVERIFY(api.session().accessToken().isEmpty());
        // Without a token there is nothing to fetch a profile with, so that endpoint must stay
        // untouched.
        QCOMPARE(api.server.requestsTo("/profiles/me/").size(), 0);
    }

    // What stops the token request, and the reason the validator gives.
    void tokenRequestProblems_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("reason");
        // The first two rows both meet a refused connection. The reason depends on who refuses:
        // the server itself gives ServerProblem, a proxy on the way ConnectionProblem.
        QTest::newRow("closed port") << "closed port" << int(AccountValidator::ServerProblem);
        QTest::newRow("closed port as proxy")
                << "closed proxy" << int(AccountValidator::ConnectionProblem);
        QTest::newRow("untrusted certificate") << "untrusted" << int(AccountValidator::SslProblem);
        QTest::newRow("service unavailable") << "503" << int(AccountValidator::OtherProblem);
    }

    void tokenRequestProblems()
    {
        QFETCH(QString, setup);
        QFETCH(int, reason);

        ApiTestEnvironment api {QString(), QString()};
        // Declared at function level because it must still be there when the request arrives, long
        // after the branch that selects it.
        TestHttpServer untrusted(true);
        untrusted.useUntrustedCertificate();
        // Answers with good tokens on purpose: if the certificate were accepted, the validation
        // would go on to accountValid and the test would fail.
        untrusted.setHandler([](const TestHttpServer::Request &) {
            return ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                              QStringLiteral("refresh-2"));
        });
        if (setup == QLatin1String("closed port")) {
            api.session().setEndpoint(
                    QUrl(QStringLiteral("https://127.0.0.1:%1").arg(closedPort())));
        } else if (setup == QLatin1String("closed proxy")) {
            // The endpoint itself stays reachable here; what fails is the way to it. The setting
            // outlives this test until cleanup() resets it.
            NetworkAccess::sharedNetworkAccess()->setProxy(QNetworkProxy(
                    QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), closedPort()));
        } else if (setup == QLatin1String("untrusted")) {
            api.session().setEndpoint(untrusted.url(QString()));
        } else {
            // Reached by the "503" row, and by any new row whose setup has no branch above.
            api.server.script(ApiTestEnvironment::tokenPath(),
                              {TestHttpServer::text(503, "{}", "application/json")});
        }

        AccountValidator validator;
        ValidatorOutcomes outcomes(&validator);
        validator.validate(credentials);
        QVERIFY(outcomes.settle(1));
        QCOMPARE(outcomes.cannot.size(), 1);
        const QList<QVariant> arguments = outcomes.cannot.first();
        QCOMPARE(arguments.at(0).value<Account::Credentials>(), credentials);
        // Compared as int, as the data column holds it, with the validator's own message shown on
        // a mismatch.
        QVERIFY2(int(arguments.at(1).value<AccountValidator::CannotValidateReason>()) == reason,
                 qPrintable(arguments.at(2).toString()));
        QVERIFY(!arguments.at(2).toString().isEmpty());
        // A token request that failed for whatever reason must leave the session without tokens.
        QVERIFY(api.session().accessToken().isEmpty());
        QVERIFY(api.session().refreshToken().isEmpty());
        // The connection has to break during the handshake, before a request with the password is
        // sent.
        if (setup == QLatin1String("untrusted"))
            QCOMPARE(untrusted.requestCount(), 0);
    }

    // The token step succeeds and the profile step fails, so accountValid is followed by
    // cannotValidate instead of the profile signal.
    void profileFetchFails()
    {
        ApiTestEnvironment api {QString(), QString()};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                      QStringLiteral("refresh-2"))});
        api.server.script(
                "/profiles/me/",
                {TestHttpServer::text(500, R"({"message":"Broken"})", "application/json")});
        AccountValidator validator;
        ValidatorOutcomes outcomes(&validator);
        validator.validate(credentials);
        QVERIFY(outcomes.settle(2));
        QCOMPARE(outcomes.valid.size(), 1);
        QCOMPARE(outcomes.cannot.size(), 1);
        const QList<QVariant> arguments = outcomes.cannot.first();
        QCOMPARE(arguments.at(1).value<AccountValidator::CannotValidateReason>(),
                 AccountValidator::OtherProblem);
        const QString message = arguments.at(2).toString();
        // The prefix tells this failure from one of the token request, which uses the same signal.
        QVERIFY2(message.startsWith(QLatin1String("Cannot fetch profile: ")), qPrintable(message));
        // The tokens stay: the account itself was accepted.
        QCOMPARE(api.session().accessToken(), QStringLiteral("access-2"));
        QCOMPARE(api.session().refreshToken(), QStringLiteral("refresh-2"));
    }

    // The token client announces a renewal with the same validCredentials signal as a login. A
    // validator that is done but still alive must not take it for its own result.
    void laterRenewalReachesNoValidator()
    {
        ApiTestEnvironment api {QString(), QString()};
        // The first answer serves the validation, the second the renewal.
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                      QStringLiteral("refresh-2")),
                           ApiTestEnvironment::tokens(QStringLiteral("access-3"),
                                                      QStringLiteral("refresh-3"))});
        api.server.script("/profiles/me/",
                          {TestHttpServer::text(200, profileFixture, "application/json")});
        AccountValidator validator;
        ValidatorOutcomes outcomes(&validator);
        validator.validate(credentials);
        // The validation must be over before the renewal starts; otherwise the signals of the two
        // could not be told apart.
        QVERIFY(outcomes.wait(2));

        // Listens before the renewal is started, and so proves that it really took place; without
        // that, an unchanged total would mean nothing.
        QSignalSpy renewed(tokenClient(), &OAuth2Authentication::validCredentials);
        tokenClient()->renewAccessToken();
        QVERIFY(renewed.wait(TestTime::scaled(15000)));
        // Gives a wrongly triggered profile request time to reach the server and come back.
        QTest::qWait(100);
        QCOMPARE(outcomes.total(), 2);
        QCOMPARE(api.server.requestsTo("/profiles/me/").size(), 1);
    }

    void secondValidationReplacesFirst()
    {
        ApiTestEnvironment api {QString(), QString()};
        // A handler instead of a script, since the first validation may or may not get its request
        // out before it is replaced, and the number of token requests is therefore open.
        api.server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == ApiTestEnvironment::tokenPath())
                return ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                  QStringLiteral("refresh-2"));
            return TestHttpServer::text(200, profileFixture, "application/json");
        });
        AccountValidator validator;
        ValidatorOutcomes outcomes(&validator);
        const Account::Credentials other {QStringLiteral("bob@example.org"),
                                          QStringLiteral("secret")};
        validator.validate(credentials);
        // No event loop runs between the two calls, so the first validation cannot have delivered
        // a result yet.
        validator.validate(other);
        QVERIFY(outcomes.wait(2));
        // Waits longer than settle() does, so that a late answer to the first validation would
        // still be counted.
        QTest::qWait(200);
        QCOMPARE(outcomes.valid.size(), 1);
        QCOMPARE(outcomes.valid.first().at(0).value<Account::Credentials>(), other);
        QCOMPARE(outcomes.profile.size(), 1);
        // One accountValid and one accountAndProfileValid make 2; anything from the first
        // validation would raise it.
        QCOMPARE(outcomes.total(), 2);
    }
};

CORVANTA_TEST_CLASS(AccountValidatorTest)

#include "tst_AccountValidator.moc"
