#include "common/LocalWebServiceProcess.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "startup/ProgramStartHome.h"

#include "data/Document.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

#include <QtTest>

// The program binary, signed in through the encrypted account database,
// against the local web service: what `make run` starts, without a user.
class ProgramSmokeRunTest : public QObject
{
    Q_OBJECT

private:
    static int freeLocalPort() { return TestHttpServer::freeListeningPort(); }

    // The sign-in the wizard would store, written where the program reads it;
    // the account holds one document on the service.
    static bool storeSignIn(const QString &dataFolder, quint16 servicePort, const QString &email,
                            QString *profileUuid)
    {
        const QVariantMap tokens
                = localWebServiceSignIn(servicePort, email, QStringLiteral("pw")).json();
        const QString refreshToken = tokens.value(QStringLiteral("refresh_token")).toString();
        const QString accessToken = tokens.value(QStringLiteral("access_token")).toString();
        const LocalWebServiceAnswer created = localWebServiceRequest(
                servicePort, "POST", "/documents/",
                {localWebServiceBearer(accessToken), {"Content-Type", "application/json"}},
                R"({"title":"Waiting on the service","type":"journal"})");
        if (created.status != 201)
            return false;
        *profileUuid = localWebServiceRequest(servicePort, "GET", "/profiles/me/",
                                              {localWebServiceBearer(accessToken)})
                               .json()
                               .value(QStringLiteral("id"))
                               .toString();
        if (refreshToken.isEmpty() || profileUuid->isEmpty())
            return false;
        Settings::global()->setValue(Settings::General_UserDataPath, dataFolder,
                                     Settings::RunOnlyStorage);
        {
            DatabaseSettingStoreEncrypted store;
            store.writeUserUuid(*profileUuid);
            store.writeEmail(email);
            store.writeRefreshToken(refreshToken);
        }
        Settings::global()->remove(Settings::General_UserDataPath);
        return true;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void signedInRunSyncsAndQuits()
    {
        ProgramStartHome home;
        LocalWebServiceProcess service(home.path("service"));
        QVERIFY2(service.start(), service.errorOutput().constData());
        const QString dataFolder = home.path("data") + QStringLiteral("/library");
        QVERIFY(QDir().mkpath(dataFolder));
        QString profileUuid;
        QVERIFY(storeSignIn(dataFolder, service.port(), QStringLiteral("smoke@example.org"),
                            &profileUuid));

        const QString server = service.url().toString();
        const QStringList arguments {
            QStringLiteral("--setting"), QStringLiteral("General_UserDataPath:") + dataFolder,
            QStringLiteral("--setting"), QStringLiteral("CorvantaWeb_OpenApiServer:") + server,
            QStringLiteral("--setting"), QStringLiteral("CorvantaWeb_Server:") + server,
            QStringLiteral("--setting"),
            QStringLiteral("General_HttpServerPort:%1").arg(freeLocalPort())};

        // The window opens on the stored sign-in and its first sync brings
        // the service's document. Nothing but "--quit" ends a run without a
        // user, so this one is stopped once the sync is done.
        QProcess first;
        QVERIFY(home.startUntil(first, arguments, QStringLiteral("sync completed")));
        // A sync asked for while another runs follows it at once: stop only
        // when none is running.
        const auto syncsRunning = [&home] {
            const QString log = home.log();
            return log.count(QStringLiteral("starting sync"))
                    - log.count(QStringLiteral("sync completed"))
                    - log.count(QStringLiteral("sync failed"));
        };
        QTRY_COMPARE_WITH_TIMEOUT(syncsRunning(), 0, 30000);
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(syncsRunning(), 0, 30000);
        home.killHard(first);
        QVERIFY(home.log().contains(QStringLiteral("Main window ready: MainWindow")));
        Account account = Account::accountFromUserUuidServer(profileUuid, QStringLiteral("127.0.0.1"));
        account.setEmail(QStringLiteral("smoke@example.org"));
        {
            RemoteDataStore store(dataFolder, account);
            QVERIFY(store.isOpen());
            QStringList titles;
            for (const Document::Pointer &document : store.groupFromId(0)->documents())
                titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
            QCOMPARE(titles, QStringList {QStringLiteral("Waiting on the service")});
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);

        // With "--quit" the window opens and the program shuts down cleanly.
        QCOMPARE(home.run(arguments + QStringList {QStringLiteral("--quit")}), 0);
        QCOMPARE(home.log().count(QStringLiteral("Main window ready: MainWindow")), 2);
        QCOMPARE(home.setting(QStringLiteral("CrashReport/lastRunExitedCleanly")).toBool(), true);
        // The service's address was for this run only.
        QVERIFY(!home.settingKeys().contains(QStringLiteral("CorvantaWeb/server")));
        QVERIFY(!home.settingKeys().contains(QStringLiteral("CorvantaWeb/openApiServer")));
    }
};

CORVANTA_TEST_CLASS(ProgramSmokeRunTest)
#include "tst_ProgramSmokeRun.moc"
