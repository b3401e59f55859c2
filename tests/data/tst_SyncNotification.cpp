#include "common/TestRegistry.h"

#include "data/sync/SyncNotification.h"

#include <QSignalSpy>
#include <QtTest>

using ActionIds = QList<int>;

class SyncNotificationTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonsFollowTypeAndSeverity_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("severity");
        QTest::addColumn<ActionIds>("actions");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("conflict, warning")
                << int(SyncNotification::SyncConflict) << int(SyncNotification::UserWarning)
                << ActionIds {2} << QStringList {QStringLiteral("Get Help")};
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
        connect(&notification, &SyncNotification::showHelp, this,
                [&](const QString &summary, const QString &details) {
                    events << QStringLiteral("help %1/%2").arg(summary, details);
                });
        connect(&notification, &Notification::triggered, this,
                [&](int id) { events << QStringLiteral("triggered %1").arg(id); });

        for (int id : {0, 1, 2, 7})
            notification.trigger(id);
        QCOMPARE(events,
                 (QStringList {QStringLiteral("sign in"), QStringLiteral("triggered 0"),
                               QStringLiteral("connection"), QStringLiteral("triggered 1"),
                               QStringLiteral("help Summary/Details"),
                               QStringLiteral("triggered 2"), QStringLiteral("triggered 7")}));
    }
};

CORVANTA_TEST_CLASS(SyncNotificationTest)
#include "tst_SyncNotification.moc"
