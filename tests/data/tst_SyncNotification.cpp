/*
 * Checks how a sync problem becomes a notification: its texts, its buttons and the signals sent
 * when an action is triggered. A notification is built either from a given type, texts and
 * severity, or from a SyncError and a provider, where type and texts are worked out from the
 * error. Two table tests cover these two ways, and a third follows the signals. The test for
 * errors puts a server host into the global settings, because the texts name it, and takes it out
 * again.
 */
#include "common/TestRegistry.h"

#include "data/sync/SyncNotification.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QtTest>

using ActionIds = QList<int>;

namespace {

// Serves both as the configured server and as a part of the expected texts, so the two cannot
// drift apart.
const QString host = QStringLiteral("sync.example.org");

// Builds the error a failed request would leave behind. An empty message makes the notification
// fall back on the name of the network error, followed by the status if there is one: 401 gives
// "AuthenticationRequiredError (401)", while 0 gives just "ConnectionRefusedError".
ApiError apiError(int status, QNetworkReply::NetworkError code, const QString &message,
                  const QString &traceId = QString(), const QString &friendly = QString())
{
    ApiError error(NetworkError(status, code), ApiError::CommandFailed, message);
    error.setTraceId(traceId);
    error.setFriendlyMessage(friendly);
    return error;
}

// Keeps the order of the actions, so comparing the result checks the order of the buttons as well
// as their wording.
QStringList labelsOf(const Notification &notification)
{
    QStringList labels;
    for (const auto &action : notification.actions())
        labels << action.second;
    return labels;
}

} // namespace

// Holds no state between tests: each one builds its own notification, and only the server setting
// reaches beyond a test.
class SyncNotificationTest : public QObject
{
    Q_OBJECT

private slots:
    // The type decides the first button and the severity decides whether help is offered. A wrong
    // login gives action 0 and a connection problem gives action 1, while a conflict or an unknown
    // type adds nothing. Get Help, action 2, comes last and is left out at Info, so a login
    // problem has {0, 2} as a warning but {0} at Info.
    void buttonsFollowTypeAndSeverity_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("severity");
        QTest::addColumn<ActionIds>("actions");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("conflict, warning")
                << int(SyncNotification::SyncConflict) << int(SyncNotification::UserWarning)
                << ActionIds {2} << QStringList {QStringLiteral("Get Help")};
        // With no button from the type and no help at Info, the list of actions is empty.
        QTest::newRow("conflict, info")
                << int(SyncNotification::SyncConflict) << int(SyncNotification::Info)
                << ActionIds {} << QStringList {};
        QTest::newRow("connection")
                << int(SyncNotification::ConnectionSettings) << int(SyncNotification::UserWarning)
                << ActionIds {1, 2}
                << QStringList {QStringLiteral("Connection Settings"), QStringLiteral("Get Help")};
        QTest::newRow("login, not fatal")
                << int(SyncNotification::WrongLogin) << int(SyncNotification::UserWarningNotFatal)
                << ActionIds {0, 2}
                << QStringList {QStringLiteral("Change Account Settings"),
                                QStringLiteral("Get Help")};
        QTest::newRow("login, info")
                << int(SyncNotification::WrongLogin) << int(SyncNotification::Info) << ActionIds {0}
                << QStringList {QStringLiteral("Change Account Settings")};
        QTest::newRow("unknown, info")
                << int(SyncNotification::Unknown) << int(SyncNotification::Info) << ActionIds {}
                << QStringList {};
    }

    void buttonsFollowTypeAndSeverity()
    {
        QFETCH(int, type);
        QFETCH(int, severity);
        QFETCH(ActionIds, actions);
        QFETCH(QStringList, labels);

        // The table carries the enums as int, so they are cast back here. Texts, type and severity
        // must come back unchanged from this constructor, whatever buttons are chosen.
        SyncNotification notification(SyncNotification::MessageType(type),
                                      QStringLiteral("Summary"), QStringLiteral("Details"),
                                      SyncNotification::Severity(severity),
                                      SyncNotification::ZoteroProvider);
        ActionIds ids;
        QStringList texts;
        for (const auto &action : notification.actions()) {
            ids << action.first;
            texts << action.second;
        }
        QCOMPARE(ids, actions);
        QCOMPARE(texts, labels);
        QCOMPARE(notification.text(), QStringLiteral("Summary"));
        QCOMPARE(notification.detailsText(), QStringLiteral("Details"));
        QCOMPARE(int(notification.type()), type);
        QCOMPARE(int(notification.severity()), severity);
        QCOMPARE(notification.apiProvider(), SyncNotification::ZoteroProvider);
        QVERIFY(notification.icon().isNull());
        QVERIFY(!notification.isBusy());
    }

    // An empty helpSummary means that the help is expected to open with the same text as the
    // notification. The details column holds the plain message and is empty if there was none,
    // whereas helpDetails then holds the name of the network error.
    void textsFollowTheError_data()
    {
        QTest::addColumn<SyncError>("error");
        QTest::addColumn<int>("provider");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("helpSummary");
        QTest::addColumn<QString>("helpDetails");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("labels");

        const QStringList help {QStringLiteral("Get Help")};
        // A friendly message replaces the whole standard sentence, and its double space is reduced
        // to one. The trace id is added to the help details only, not to the text or to the plain
        // details.
        QTest::newRow("friendly message with trace id")
                << SyncError(SynchronizeJob::GetFolders,
                             apiError(400, QNetworkReply::ProtocolInvalidOperationError,
                                      QStringLiteral("bad folder"), QStringLiteral("t-1"),
                                      QStringLiteral("Folder names  must be unique.")))
                << int(SyncNotification::CorvantaProvider) << int(SyncNotification::Unknown)
                << QStringLiteral("Folder names must be unique.") << QString()
                << QStringLiteral("bad folder. Error ID: t-1") << QStringLiteral("bad folder")
                << help;
        // Status 0 means that no HTTP answer came, so the user is pointed to the connection
        // settings. The text ends with the reason, while the help summary stops before it because
        // the reason is handed over separately as details.
        QTest::newRow("no connection")
                << SyncError(apiError(0, QNetworkReply::ConnectionRefusedError, QString()))
                << int(SyncNotification::CorvantaProvider)
                << int(SyncNotification::ConnectionSettings)
                << QStringLiteral("There was a problem connecting to %1 to sync your library: "
                                  "ConnectionRefusedError")
                           .arg(host)
                << QStringLiteral("There was a problem connecting to %1 to sync your library.")
                           .arg(host)
                << QStringLiteral("ConnectionRefusedError") << QString()
                << QStringList {QStringLiteral("Connection Settings"), QStringLiteral("Get Help")};
        // The message from the server is not part of the text here, it appears only in the
        // details. Zotero is addressed by name, and the advice is about permissions and
        // reconnecting.
        QTest::newRow("Zotero refuses the key")
                << SyncError(apiError(401, QNetworkReply::AuthenticationRequiredError,
                                      QStringLiteral("Invalid key")))
                << int(SyncNotification::ZoteroProvider) << int(SyncNotification::WrongLogin)
                << QStringLiteral("Corvanta Dorazer was unable to connect with your account at "
                                  "Zotero. Please check the permissions / reconnect.")
                << QStringLiteral("There was a problem logging in to your account at Zotero")
                << QStringLiteral("Invalid key") << QStringLiteral("Invalid key")
                << QStringList {QStringLiteral("Change Account Settings"),
                                QStringLiteral("Get Help")};
        // The same status and type as in the row before, but another provider: the text names the
        // configured host and asks for username and password instead.
        QTest::newRow("web service refuses the login")
                << SyncError(apiError(401, QNetworkReply::AuthenticationRequiredError, QString()))
                << int(SyncNotification::CorvantaProvider) << int(SyncNotification::WrongLogin)
                << QStringLiteral("Corvanta Dorazer was unable to connect with your account at "
                                  "%1. Please check your username and password.")
                           .arg(host)
                << QStringLiteral("There was a problem logging in to your account at %1").arg(host)
                << QStringLiteral("AuthenticationRequiredError (401)") << QString()
                << QStringList {QStringLiteral("Change Account Settings"),
                                QStringLiteral("Get Help")};
        // There is no ApiError behind this one. The bare reason is used in the text and in both
        // kinds of details.
        QTest::newRow("reason alone")
                << SyncError(QStringLiteral("failed to save"))
                << int(SyncNotification::CorvantaProvider) << int(SyncNotification::Unknown)
                << QStringLiteral("Sorry, there was a problem syncing your %1 library: failed to "
                                  "save")
                           .arg(host)
                << QStringLiteral("There was a problem syncing your library.")
                << QStringLiteral("failed to save") << QStringLiteral("failed to save") << help;
        // The message contains what look like placeholders, and they have to survive. The expected
        // text is joined with + because arg(host) on the complete string would replace the %1 in
        // the message too, turning "50%1" into "50sync.example.org".
        QTest::newRow("client error with trace id")
                << SyncError(apiError(422, QNetworkReply::UnknownContentError,
                                      QStringLiteral("50%1 done %2"), QStringLiteral("t-2")))
                << int(SyncNotification::CorvantaProvider) << int(SyncNotification::Unknown)
                << QStringLiteral("Sorry, there was a problem syncing your ") + host
                        + QStringLiteral(" library: 50%1 done %2. Error ID: t-2")
                << QStringLiteral("There was a problem syncing your library.")
                << QStringLiteral("50%1 done %2. Error ID: t-2") << QStringLiteral("50%1 done %2")
                << help;
        // Status 503 changes the wording from "there was a problem" to "we had a problem", and the
        // help summary changes with it.
        QTest::newRow("server error")
                << SyncError(apiError(503, QNetworkReply::ServiceUnavailableError, QString()))
                << int(SyncNotification::ZoteroProvider) << int(SyncNotification::Unknown)
                << QStringLiteral("Sorry, we had a problem syncing your Zotero library: "
                                  "ServiceUnavailableError (503)")
                << QStringLiteral("Corvanta's services had a problem while syncing your library.")
                << QStringLiteral("ServiceUnavailableError (503)") << QString() << help;
        // The text is escaped, so the tag is shown as characters and does not become a link. Both
        // kinds of details keep the message as it came, so escaping must not be applied to them.
        QTest::newRow("markup in server texts stays text")
                << SyncError(apiError(400, QNetworkReply::ProtocolInvalidOperationError,
                                      QStringLiteral("<a href='https://x.test'>fix</a>")))
                << int(SyncNotification::CorvantaProvider) << int(SyncNotification::Unknown)
                << QStringLiteral("Sorry, there was a problem syncing your %1 library: "
                                  "&lt;a href='https://x.test'&gt;fix&lt;/a&gt;")
                           .arg(host)
                << QStringLiteral("There was a problem syncing your library.")
                << QStringLiteral("<a href='https://x.test'>fix</a>")
                << QStringLiteral("<a href='https://x.test'>fix</a>") << help;
        // A friendly message is escaped too. With no message beside it, the help details fall back
        // to the error name and status while the plain details stay empty.
        QTest::newRow("markup in a friendly message stays text")
                << SyncError(apiError(400, QNetworkReply::ProtocolInvalidOperationError, QString(),
                                      QString(), QStringLiteral("<b>Stop</b>")))
                << int(SyncNotification::CorvantaProvider) << int(SyncNotification::Unknown)
                << QStringLiteral("&lt;b&gt;Stop&lt;/b&gt;") << QString()
                << QStringLiteral("ProtocolInvalidOperationError (400)") << QString() << help;
    }

    void textsFollowTheError()
    {
        QFETCH(SyncError, error);
        QFETCH(int, provider);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, helpSummary);
        QFETCH(QString, helpDetails);
        QFETCH(QString, details);
        QFETCH(QStringList, labels);
        // Has to be set before the notification is built, as the expected texts contain the host.
        Settings::global()->setValue(Settings::CorvantaWeb_Server, host);

        SyncNotification notification(error, SyncNotification::ApiProvider(provider));
        QCOMPARE(notification.text(), text);
        QCOMPARE(int(notification.type()), type);
        // Errors are reported as a user warning in each row, which is why Get Help is among the
        // expected labels throughout.
        QCOMPARE(notification.severity(), SyncNotification::UserWarning);
        QCOMPARE(notification.detailsText(), details);
        QCOMPARE(labelsOf(notification), labels);
        QVERIFY(notification.icon().isNull());

        // The spy is attached before the trigger, since it records only what is emitted
        // afterwards.
        QSignalSpy help(&notification, &SyncNotification::showHelp);
        notification.trigger(SyncNotification::GetHelpAction);
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.first().at(0).toString(), helpSummary.isEmpty() ? text : helpSummary);
        QCOMPARE(help.first().at(1).toString(), helpDetails);
        // The third argument hands the original error on to the help. It is wrapped in an Option,
        // so its presence is checked before the value is read, and the two errors are compared
        // through their strings.
        const auto handed = help.first().at(2).value<Option<SyncError>>();
        QVERIFY(handed.hasValue());
        QCOMPARE(handed.value().toString(), error.toString());
        // The settings are global and outlive the row, so the host is removed for whatever runs
        // next.
        Settings::global()->remove(Settings::CorvantaWeb_Server);
    }

    // Each known action sends its own signal first and the general triggered signal after it. One
    // shared list collects both, which makes that order visible.
    void actionsHandTheUserOn()
    {
        SyncNotification notification(SyncNotification::WrongLogin, QStringLiteral("Summary"),
                                      QStringLiteral("Details"), SyncNotification::UserWarning,
                                      SyncNotification::CorvantaProvider);
        QStringList events;
        connect(&notification, &SyncNotification::showSignIn, this,
                [&] { events << QStringLiteral("sign in"); });
        connect(&notification, &SyncNotification::showConnectionSettings, this,
                [&] { events << QStringLiteral("connection"); });
        // The signal also carries the error as a third argument. Qt lets a receiver take fewer
        // arguments than the signal has, so it is simply left out here.
        connect(&notification, &SyncNotification::showHelp, this,
                [&](const QString &summary, const QString &details) {
                    events << QStringLiteral("help %1/%2").arg(summary, details);
                });
        connect(&notification, &Notification::triggered, this,
                [&](int id) { events << QStringLiteral("triggered %1").arg(id); });

        // Connection Settings is no button of a wrong login, yet triggering action 1 still sends
        // its signal: trigger() does not depend on the buttons on offer. Number 7 belongs to no
        // action and gives only the general signal.
        for (int id : {0, 1, 2, 7})
            notification.trigger(id);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro argument at the commas inside the braces.
        QCOMPARE(events,
                 (QStringList {QStringLiteral("sign in"), QStringLiteral("triggered 0"),
                               QStringLiteral("connection"), QStringLiteral("triggered 1"),
                               QStringLiteral("help Summary/Details"),
                               QStringLiteral("triggered 2"), QStringLiteral("triggered 7")}));
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below it.
CORVANTA_TEST_CLASS(SyncNotificationTest)
#include "tst_SyncNotification.moc"
