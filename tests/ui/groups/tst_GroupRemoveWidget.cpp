/*
 * Checks the panel that asks for confirmation before a group is deleted, left or no longer
 * followed. The fixture puts two groups in the test web service and prepares a local record for
 * the first, and a test opens the panel on that record with its own spy and, where needed, an
 * event log. The user's role in the group decides the texts and the request path. Pressing remove
 * goes to the service and ends in the finished signal or, on failure, in a message box with the
 * panel still open; cancelling finishes without a request.
 */
#include "common/MessageBoxWatcher.h"
#include "common/ProfileServiceSubstitute.h"
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/sync/FreshGroupServices.h"

#include "data/Group.h"
#include "localData/Event.h"
#include "localData/FakeEventLog.h"
#include "services/groups/GroupService.h"
#include "ui/groups/GroupRemoveWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// A group of the stateful service, in the user's role, as the collection
// settings panel hands it to the remove panel.
struct GroupRemoveFixture
{
    // The role is the one thing that varies between tests; the names and ids are fixed, and the
    // expected texts and paths are spelled out from them.
    explicit GroupRemoveFixture(Group::Role role)
        : group(QStringLiteral("Lab notes"), nullptr, nullptr, false)
    {
        FreshGroupServices::install();
        // The id "self-1" given to the substitute is the one that must turn up in the path when a
        // member leaves: /groups/v2/g1/members/self-1/.
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("self-1"))));
        // The second group is never touched. It shows that a removal takes out g1 alone.
        service.groups = {StatefulWebService::groupRecord(QStringLiteral("g1"),
                                                          QStringLiteral("Lab notes"),
                                                          QStringLiteral("self-1")),
                          StatefulWebService::groupRecord(QStringLiteral("g2"),
                                                          QStringLiteral("Other"),
                                                          QStringLiteral("self-1"))};
        group.setName(QStringLiteral("Lab notes"));
        group.setRole(role);
        record.remoteUuid = QStringLiteral("g1");
        // The record points at the fixture's own member and does not own it, so the fixture has to
        // outlive a panel built from the record.
        record.group = &group;
    }
    // Undoes the install in the constructor, so the services don't carry over into the next test.
    // A panel declared after the fixture is already destroyed by then.
    ~GroupRemoveFixture() { FreshGroupServices::remove(); }

    // Reads the service's current list in its order, so a call before and one after a removal can
    // differ.
    QStringList listedIds() const
    {
        QStringList ids;
        for (const QVariantMap &listed : service.groups)
            ids.append(listed.value(QStringLiteral("id")).toString());
        return ids;
    }

    StatefulWebService service;
    Group group;
    RemoteGroup record;
};

class GroupRemoveWidgetTest : public QObject
{
    Q_OBJECT

private:
    static QPushButton *button(QWidget &panel, const char *name)
    {
        return panel.findChild<QPushButton *>(QLatin1String(name));
    }
    static QString labelText(QWidget &panel, const char *name)
    {
        // The label is used without a null check, so the name has to exist in the form.
        return panel.findChild<QLabel *>(QLatin1String(name))->text();
    }

private slots:
    void textsAndRemovalFollowTheRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("removalPath");
        const QString leave = QStringLiteral("Are you sure you wish to leave Lab notes?");
        const QString leaveText = QStringLiteral("Are you sure you wish to leave this group?");
        const QString leavePath = QStringLiteral("/groups/v2/g1/members/self-1/");
        // There are three kinds of removal. An owner deletes the group itself, a follower goes
        // through the followers path, and the remaining three roles share the texts and the path
        // for leaving, where the user's own id is part of the path.
        QTest::newRow("owner") << int(Group::Owner)
                               << QStringLiteral("Are you sure you wish to delete Lab notes?")
                               << QStringLiteral("This group will be permanently deleted for all "
                                                 "members. This action cannot be undone.")
                               << QStringLiteral("Delete group")
                               << QStringLiteral("/groups/v2/g1/");
        QTest::newRow("follower")
                << int(Group::Follower) << QStringLiteral("Stop following Lab notes?")
                << QStringLiteral("Are you sure you wish to stop following this group?")
                << QStringLiteral("Stop following") << QStringLiteral("/groups/v2/g1/followers/");
        QTest::newRow("member") << int(Group::Member) << leave << leaveText
                                << QStringLiteral("Leave group") << leavePath;
        QTest::newRow("admin") << int(Group::Admin) << leave << leaveText
                               << QStringLiteral("Leave group") << leavePath;
        QTest::newRow("invited") << int(Group::Invited) << leave << leaveText
                                 << QStringLiteral("Leave group") << leavePath;
    }

    void textsAndRemovalFollowTheRole()
    {
        QFETCH(int, role);
        QFETCH(QString, question);
        QFETCH(QString, explanation);
        QFETCH(QString, action);
        QFETCH(QString, removalPath);
        GroupRemoveFixture f{Group::Role(role)};
        FakeEventLog log;
        // Declared after the fixture and the log, so it is destroyed before both; it was given the
        // address of the log and a record that points into the fixture.
        GroupRemoveWidget panel(f.record, &log);
        QSignalSpy finished(&panel, &GroupBaseWidget::finished);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));

        QCOMPARE(panel.objectName(), QStringLiteral("GroupRemoveWidget"));
        QCOMPARE(labelText(panel, "labelTitle"), question);
        // The question serves as window title as well as heading, and both have to follow the
        // role.
        QCOMPARE(panel.windowTitle(), question);
        QCOMPARE(labelText(panel, "labelConfirmRemoveGroup"), explanation);
        QCOMPARE(button(panel, "remove")->text(), action);

        // The member list asked for at construction arrives and changes nothing.
        QTRY_COMPARE(f.service.api.server.requestsTo("/groups/v2/g1/members/").size(), 1);
        // The request has reached the server, but the reply still has to be handled; only after
        // this wait do the repeated comparisons show that it left the texts alone.
        QTest::qWait(50);
        QCOMPARE(labelText(panel, "labelTitle"), question);
        QCOMPARE(panel.windowTitle(), question);
        QCOMPARE(button(panel, "remove")->text(), action);

        QTest::mouseClick(button(panel, "remove"), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<Filter *>(), static_cast<Filter *>(&f.group));
        // Comparing the whole list proves that there was exactly one removal request, not just
        // that the expected one is among them.
        QCOMPARE(f.service.groupRemovals, QStringList({removalPath}));
        QCOMPARE(f.listedIds(), QStringList({QStringLiteral("g2")}));
        // A second finished signal would come late if at all, so the count is checked again after
        // a pause.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);

        // One event in all: neither building and showing the panel nor the arriving member list is
        // recorded.
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.fetchEvent(0).type(), Event::UserInteraction);
        QCOMPARE(log.fetchEvent(0).get(Event::Location).toString(),
                 QStringLiteral("GroupRemoveWidget"));
        QCOMPARE(log.fetchEvent(0).get(Event::Action).toString(),
                 QStringLiteral("onRemoveButtonClicked"));
    }

    void failureWithoutMessagesNamesTheGroupAndAllowsRetry()
    {
        // The role matters here: an owner's removal goes to /groups/v2/g1/, the path that is made
        // to fail below, while other roles use longer paths.
        GroupRemoveFixture f{Group::Owner};
        GroupRemoveWidget panel(f.record, nullptr);
        QSignalSpy finished(&panel, &GroupBaseWidget::finished);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));
        QPushButton *remove = button(panel, "remove");

        // The server fails the first removal with no message of its own.
        f.service.fault("/groups/v2/g1/", 1, TestHttpServer::text(500, QByteArray()));
        MessageBoxWatcher boxes;
        QTest::mouseClick(remove, Qt::LeftButton);
        // The button is disabled while the request runs and enabled again after the failure, so a
        // removal can't be sent twice but can be retried.
        QTRY_VERIFY(!remove->isEnabled());
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Remove Group Failed"));
        QCOMPARE(boxes.text(),
                 QStringLiteral("Unknown issue when removing group: Lab notes, the group has "
                                "not been removed."));
        QTRY_VERIFY(remove->isEnabled());
        // A failure must not end the panel, and the service still has both groups.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(f.listedIds(), QStringList({QStringLiteral("g1"), QStringLiteral("g2")}));

        // A second press removes it.
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        // Still the one box from the first attempt: the fault applied to a single request, and
        // success shows no message.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(f.listedIds(), QStringList({QStringLiteral("g2")}));
    }

    void cancelHandsOnTheGroupAndRecordsWithALog()
    {
        GroupRemoveFixture f{Group::Member};
        FakeEventLog log;
        GroupRemoveWidget panel(f.record, &log);
        QSignalSpy finished(&panel, &GroupBaseWidget::finished);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));
        QTest::mouseClick(button(panel, "cancel"), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        // The group still exists after cancelling, so the signal carries it, unlike cancelling the
        // creation panel, which has none to give.
        QCOMPARE(finished.first().first().value<Filter *>(), static_cast<Filter *>(&f.group));
        QVERIFY(f.service.groupRemovals.isEmpty());
        QCOMPARE(log.count(), 1);
        // Cancel is recorded under its own action name, and as the only event.
        QCOMPARE(log.fetchEvent(0).get(Event::Action).toString(),
                 QStringLiteral("onCancelButtonClicked"));
    }
};

CORVANTA_TEST_CLASS(GroupRemoveWidgetTest)
#include "tst_GroupRemoveWidget.moc"
