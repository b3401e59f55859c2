/*
 * Checks how an account's server, URLs, database key and credentials follow from constructor
 * arguments, the global settings, the session held in memory and the encrypted store. The
 * settings, the session and the store are shared by the whole process, so values written by one
 * test reach the next unless they are removed. cleanup() drops the session, while settings and
 * stored credentials are removed by the tests that wrote them. The one check that expects the
 * program to end runs askForTheWebEndpoint in a child process.
 */
#include "common/TestRegistry.h"

#include "shared/account/Account.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/account/InMemoryOAuth2Session.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Body of the child that sessions() starts. The endpoint call is expected to end the process, so
// returning 0 means that it came back, and the parent then fails on its "not 0" check.
int askForTheWebEndpoint()
{
    // No override is set here, so the request goes through the session's default handling, which
    // accepts Api in the other tests but not Web.
    InMemoryOAuth2Session session;
    session.endpoint(DefaultEndpoints::Web);
    return 0;
}

// Makes an empty file at the path, cutting an existing one to nothing. The tests that use it need
// the file's name on disk, not its content.
void touch(const QString &path)
{
    // QFile creates no folders, so the open would fail in a data folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

// The first name is the one that runChild() takes in sessions(); the two must stay equal.
CORVANTA_TEST_CHILD(askForTheWebEndpoint, askForTheWebEndpoint)

class AccountTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one. A
    // session e-mail left behind would hide the stored one in fromSettings().
    void cleanup() { Account::deleteSession(); }

    void servers()
    {
        // Without arguments the account stands for the live server.
        const Account account;
        QCOMPARE(account.server(), QStringLiteral("www.corvanta.com"));
        QCOMPARE(account.serverUrl(), QStringLiteral("https://www.corvanta.com"));
        QVERIFY(account.isLiveAccount());
        QVERIFY(!Account(QString(), Account::devServer()).isLiveAccount());

        // An account built from a QUrl keeps plain http, even for a host that is not loopback,
        // while the same kind of host read from the settings is turned to https (see
        // hostSettings_data). scheme() answers https all the same.
        const Account plain(QStringLiteral("ada@example.org"), QUrl(QStringLiteral("http://local.test")));
        QCOMPARE(plain.serverUrl(), QStringLiteral("http://local.test"));
        QCOMPARE(plain.scheme(), QStringLiteral("https"));
        QCOMPARE(plain.toString(), QStringLiteral("ada@example.org-local.test"));
        QCOMPARE(plain.uniqueIdentifier().size(), 20);
        // The API address does not follow the account's own server: x.test still gives the live
        // API host.
        QCOMPARE(Account(QString(), QStringLiteral("x.test")).oapi2ServerUrl(),
                 QStringLiteral("https://api.corvanta.com"));
        // A server given as text gets https. The port stays in serverUrl() and is dropped from
        // server().
        const Account local(QString(), QStringLiteral("127.0.0.1:4431"));
        QCOMPARE(local.serverUrl(), QStringLiteral("https://127.0.0.1:4431"));
        QCOMPARE(local.server(), QStringLiteral("127.0.0.1"));
    }

    void hostSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("loopback address, http and a port")
                << "http://127.0.0.1:8765" << "http://127.0.0.1:8765" << "127.0.0.1";
        QTest::newRow("localhost, http and a port")
                << "http://localhost:8765" << "http://localhost:8765" << "localhost";
        QTest::newRow("loopback URL's path dropped")
                << "http://127.0.0.1:8765/api/" << "http://127.0.0.1:8765" << "127.0.0.1";
        QTest::newRow("loopback over http without a port")
                << "http://127.0.0.1" << "https://127.0.0.1" << "127.0.0.1";
        QTest::newRow("another host over http")
                << "http://dorazer.example.org:8765" << "https://dorazer.example.org:8765"
                << "dorazer.example.org";
        // The whole host has to match. A test on the first characters would take this name for the
        // local machine and leave its traffic unencrypted.
        QTest::newRow("a host that only starts like a loopback one")
                << "http://127.0.0.1.example.org:8765" << "https://127.0.0.1.example.org:8765"
                << "127.0.0.1.example.org";
        QTest::newRow("bare host") << "dorazer.example.org" << "https://dorazer.example.org"
                                   << "dorazer.example.org";
        QTest::newRow("host and port") << "127.0.0.1:4431" << "https://127.0.0.1:4431"
                                       << "127.0.0.1";
        QTest::newRow("https URL") << "https://127.0.0.1:4431" << "https://127.0.0.1:4431"
                                   << "127.0.0.1";
    }

    // Puts one value through each reader of the server settings, which must agree on the resulting
    // URL.
    void hostSettings()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        QFETCH(QString, host);
        Settings *settings = Settings::global();
        // The same value goes under the web and the API key, so one expected URL serves
        // serverUrl(), oapi2ServerUrl() and the session's endpoint.
        settings->setValue(Settings::CorvantaWeb_Server, value, Settings::RunOnlyStorage);
        settings->setValue(Settings::CorvantaWeb_OpenApiServer, value, Settings::RunOnlyStorage);
        // With an e-mail in the session, fromSettings() also takes the uuid from there, and the
        // database key below is built from that uuid.
        Account::setEmailSession(QStringLiteral("ada@example.org"));
        Account::setProfileUuidSession(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));

        const Account account = Account::fromSettings();
        QCOMPARE(account.serverUrl(), url);
        // The library's file name does not depend on the port.
        QCOMPARE(account.server(), host);
        QCOMPARE(account.newDatabaseKey(),
                 QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@") + host);
        QVERIFY(!account.isLiveAccount());
        QCOMPARE(account.oapi2ServerUrl(), url);
        // The reference host differs from every expected URL, so a result that came from it
        // instead of the setting would fail.
        QCOMPARE(Account::serverFromSettings(Settings::CorvantaWeb_Server,
                                             QUrl(QStringLiteral("http://reference.test"))),
                 url);
        // A new session has no endpoint of its own and therefore reads the setting.
        InMemoryOAuth2Session session;
        QCOMPARE(session.endpoint(DefaultEndpoints::Api).toString(QUrl::FullyEncoded), url);
        // cleanup() does not touch the settings, so both keys are removed here for the tests that
        // follow.
        settings->remove(Settings::CorvantaWeb_Server);
        settings->remove(Settings::CorvantaWeb_OpenApiServer);
    }

    // Two accounts are the same only if e-mail, uuid and server all agree. Each step below changes
    // one of them.
    void sameness()
    {
        Account a(QStringLiteral("ada@example.org"), QStringLiteral("x.test"));
        // The comparison minds capitals: "Ada" and "ada" are different accounts.
        Account b(QStringLiteral("Ada@example.org"), QStringLiteral("x.test"));
        QVERIFY(!a.isSameAs(b));
        b.setEmail(a.email());
        QVERIFY(a == b);
        // A uuid on one side only is enough to tell them apart, although e-mail and server still
        // agree.
        b.setProfileUuid(QStringLiteral("u"));
        QVERIFY(!(a == b));
        QVERIFY(!(a == Account(a.email(), QUrl(QStringLiteral("https://y.test")))));
    }

    // The key is "uuid@host", or "email@host" in the obsolete form. databaseKey() picks between
    // them by looking at the files in the data folder.
    void databaseKeys()
    {
        Account account = Account::accountFromUserUuidServer(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"),
                                                             QStringLiteral("www.example.test"));
        account.setEmail(QStringLiteral("ada@example.org"));
        QCOMPARE(account.obsoleteDatabaseKey(), QStringLiteral("ada@example.org@www.example.test"));
        QCOMPARE(account.newDatabaseKey(), QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@www.example.test"));
        // Neither file exists yet, and the uuid form is the default.
        QCOMPARE(account.databaseKey(),
                 QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@www.example.test"));

        // A library file named after the address, from before uuids, is still used.
        const QString folder = Locations::dataLocation();
        const QString emailFile
                = folder + QStringLiteral("/ada@example.org@www.example.test.sqlite");
        // Both files are created, so the next check shows that the e-mail file wins over the uuid
        // file, and is not just used when the other is absent.
        touch(folder
              + QStringLiteral("/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@www.example.test.sqlite"));
        touch(emailFile);
        QCOMPARE(account.databaseKey(), QStringLiteral("ada@example.org@www.example.test"));
        // The same account object changes its answer once the file is gone, so the choice is made
        // anew from the disk at each call.
        QVERIFY(QFile::remove(emailFile));
        QCOMPARE(account.databaseKey(),
                 QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@www.example.test"));

        // An empty uuid leaves the "@" in front of the host.
        QCOMPARE(Account().newDatabaseKey(), QStringLiteral("@www.corvanta.com"));
        // A "%" in an address stays as it is, whatever follows it.
        QCOMPARE(Account(QStringLiteral("a%1b%2@example.org"), QStringLiteral("h.test")).obsoleteDatabaseKey(),
                 QStringLiteral("a%1b%2@example.org@h.test"));
    }

    // A library name is a uuid, "@" and the host; a monitor name is a uuid and "-monitor". Capital
    // hex digits count as well, and a name that starts with an e-mail address is neither form.
    void databaseKeyForms_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("monitor");
        QTest::newRow("uuid") << "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@www.example.test.sqlite" << true << false;
        QTest::newRow("capitals") << "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0@www.example.test.sqlite" << true << false;
        QTest::newRow("e-mail") << "ada@example.org@www.example.test.sqlite" << false << false;
        QTest::newRow("monitor") << "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0-monitor.sqlite" << false << true;
        QTest::newRow("not at the start") << "x0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@h" << false << false;
    }

    void databaseKeyForms()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, library);
        QFETCH(bool, monitor);
        QCOMPARE(Account::isNewFormatDatabaseKey(fileName), library);
        QCOMPARE(Account::isNewFormatMonitorDatabaseKey(fileName), monitor);
    }

    void fromSettings()
    {
        {
            // The store object ends with this block, so the account below has to find the values
            // in what was written.
            DatabaseSettingStoreEncrypted credentials;
            credentials.writeEmail(QStringLiteral("stored@example.org"));
            credentials.writeUserUuid(QStringLiteral("stored-uuid"));
        }
        Account stored = Account::fromSettings();
        QCOMPARE(stored.email(), QStringLiteral("stored@example.org"));
        QCOMPARE(stored.profileUuid(), QStringLiteral("stored-uuid"));
        QCOMPARE(stored.server(), QStringLiteral("www.corvanta.com"));

        // A run-only e-mail wins, with its uuid taken as it is, even empty.
        Account::setEmailSession(QStringLiteral("run@example.org"));
        const Account run = Account::fromSettings();
        QCOMPARE(run.email(), QStringLiteral("run@example.org"));
        QVERIFY(run.profileUuid().isEmpty());
        Account::deleteSession();
        QVERIFY(Account::emailSession().isEmpty());
        // The stored e-mail is back, so the session had only hidden it and not overwritten it.
        QCOMPARE(Account::fromSettings().email(), QStringLiteral("stored@example.org"));
        // Stored credentials would outlast this test, since cleanup() clears only the session.
        DatabaseSettingStoreEncrypted().deleteAllFromDatabase();
    }

    // Workers (sync, imports, backups) build the account while the GUI
    // thread signs in or out: each reads a whole e-mail the session held.
    void sessionReadFromWorkersWhileItChanges()
    {
        // The two addresses differ in length and text, so a mix of both, or a cut one, matches
        // neither.
        const QStringList emails {QStringLiteral("first@example.org"),
                                  QStringLiteral("second.and.longer@example.org")};
        // Set before the first worker starts; otherwise a worker could read an account without a
        // session e-mail and count it as wrong.
        Account::setEmailSession(emails.first());
        std::atomic<bool> stop {false};
        std::atomic<int> wrong {0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 3; ++i) {
            // The workers only count mismatches. A Qt Test macro in here would return from the
            // lambda and not from the test, so the count is compared on the test's thread.
            workers.emplace_back([&] {
                while (!stop) {
                    if (!emails.contains(Account::fromSettings().email()))
                        ++wrong;
                }
            });
        }
        // The last round is 1999, an odd number, so the session ends with emails.at(1) and the
        // uuid "1999", as checked below.
        for (int round = 0; round < 2000; ++round) {
            Account::setEmailSession(emails.at(round % 2));
            Account::setProfileUuidSession(QString::number(round));
        }
        // Must come before the joins, since the workers loop until they see it. Each thread has to
        // be joined before the vector goes, because destroying a joinable std::thread ends the
        // program.
        stop = true;
        for (std::thread &worker : workers)
            worker.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(Account::emailSession(), emails.at(1));
        QCOMPARE(Account::profileUuidSession(), QStringLiteral("1999"));
    }

    // One value is written for this run only and the other with the default storage; the deletion
    // has to reach both.
    void credentialsLeaveTheSettings()
    {
        Settings *settings = Settings::global();
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, QStringLiteral("token"), Settings::RunOnlyStorage);
        settings->setValue(Settings::CorvantaWeb_UserEmail, QStringLiteral("a@b"));
        Account::deleteCredentialsFromSettings(settings);
        QVERIFY(settings->value(Settings::CorvantaWeb_OAuth2RefreshToken).toString().isEmpty());
        QVERIFY(settings->value(Settings::CorvantaWeb_UserEmail).toString().isEmpty());
    }

    void sessions()
    {
        InMemoryOAuth2Session session;
        // The identifier stays null until the first clear(), and each clear() gives another one.
        QVERIFY(session.identifier().isNull());
        session.setAccessToken(QStringLiteral("a"));
        session.setRefreshToken(QStringLiteral("r"));
        session.clear();
        // Null and not just empty: clear() leaves no token object with empty text.
        QVERIFY(session.accessToken().isNull());
        QVERIFY(session.refreshToken().isNull());
        const QUuid first = session.identifier();
        QVERIFY(!first.isNull());
        session.clear();
        QVERIFY(session.identifier() != first);

        // Follows the setting until an override is set.
        Settings::global()->setValue(Settings::CorvantaWeb_OpenApiServer, QStringLiteral("api.one.test"), Settings::RunOnlyStorage);
        // The session already exists when the setting changes, and changes again below, so
        // endpoint() reads the setting at each call.
        QCOMPARE(session.endpoint(DefaultEndpoints::Api), QUrl(QStringLiteral("https://api.one.test")));
        Settings::global()->setValue(Settings::CorvantaWeb_OpenApiServer, QStringLiteral("api.two.test"), Settings::RunOnlyStorage);
        QCOMPARE(session.endpoint(DefaultEndpoints::Api), QUrl(QStringLiteral("https://api.two.test")));
        // The override is used as given, with plain http and its port, and the setting no longer
        // counts.
        session.setEndpoint(QUrl(QStringLiteral("http://127.0.0.1:8080")));
        QCOMPARE(session.endpoint(DefaultEndpoints::Api), QUrl(QStringLiteral("http://127.0.0.1:8080")));
        Settings::global()->remove(Settings::CorvantaWeb_OpenApiServer);

        QByteArray standardError;
        // The request ends the whole process, so it is made in a child, and its message is read
        // from the child's standard error.
        QVERIFY(TestRegistry::runChild(QStringLiteral("askForTheWebEndpoint"), &standardError) != 0);
        QVERIFY(standardError.contains("Invalid OAuth2 session endpoint"));
    }
};

CORVANTA_TEST_CLASS(AccountTest)
#include "tst_Account.moc"
