/*
 * Drives the group creation panel with simulated keys and clicks, from naming a group to inviting
 * people, and checks both what the user sees and what reaches the test web service. A test builds
 * a fixture, which shows the panel, then types through it and clicks the buttons. Results come
 * back on three routes: the service's stored groups and invitations, the finished signal caught by
 * a spy, and an event log where a test passes one in. Replies arrive through the event loop, so
 * outcomes of a press are awaited with the QTRY macros before plain comparisons look at the
 * details.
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
#include "ui/groups/GroupCreateWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

// The panel over the stateful web service, with fresh group and profile
// services for each test.
struct GroupCreateFixture
{
    // Without a log the panel is built with a null one, which most tests use; a log passed in must
    // outlive the fixture, because the panel gets only its address.
    explicit GroupCreateFixture(EventLog *log = nullptr)
        : panel(log)
        , finished(&panel, &GroupBaseWidget::finished)
    {
        panel.show();
        // Focus and key events need a window that is really on screen, so nothing is typed before
        // it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));
    }

    // A substitute profile service in place of the real one.
    ProfileServiceSubstitute *substituteProfiles()
    {
        // The Pointer made below wraps this same object, so callers use the returned address to
        // set answers and must not delete it. The panel already exists by then, so the tests rely
        // on it asking for the profile service at the press of Create, not at construction.
        auto *profiles = new ProfileServiceSubstitute(QStringLiteral("self-1"));
        IProfileService::setOverwritten(IProfileService::Pointer(profiles));
        return profiles;
    }

    QLineEdit *nameEdit() { return panel.findChild<QLineEdit *>(QStringLiteral("lineEditGroupName")); }
    QLineEdit *invitesEdit()
    {
        return panel.findChild<QLineEdit *>(QStringLiteral("lineEditInvitePeople"));
    }
    QPushButton *button(const char *name)
    {
        // Widgets are found by object name, so renaming one in the form makes this return null and
        // the callers, which don't check, crash.
        return panel.findChild<QPushButton *>(QLatin1String(name));
    }
    QString page()
    {
        return panel.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))
                ->currentWidget()
                ->objectName();
    }
    // Types into an edit as a user would and lets the queued handler run.
    void type(QLineEdit *edit, const QString &text)
    {
        // Selecting everything and pressing Backspace empties the edit first, so the text replaces
        // what was there; on an empty edit both do nothing. The characters then go in one by one,
        // so the panel sees each intermediate text, not just the last.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::qWait(20);
    }
    // Names the group and goes on to the invitation page.
    void createGroup(const QString &name)
    {
        type(nameEdit(), name);
        QTest::mouseClick(button("buttonCreate"), Qt::LeftButton);
        // Creation takes requests to the service, so the page changes some time after the click.
        // The macro leaves with a bare return when it fails, which is why this helper returns
        // void.
        QTRY_COMPARE(page(), QStringLiteral("page2Invite"));
    }

    // Members are built in this order and destroyed in reverse: the fresh services and the web
    // service are there before the panel and go after it, and the spy, which needs the panel's
    // address, comes last.
    FreshGroupServices::Scope services;
    StatefulWebService service;
    GroupCreateWidget panel;
    QSignalSpy finished;
};

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row with a new fixture.
class GroupCreateWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void nameRuleDrivesCreate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // The rows pin both edges of the rule: 99 characters pass and 100 do not. The word
        // "Invalid" is refused only as an exact match, so another case or a trailing blank makes
        // it acceptable, and blanks count as characters because the name is not trimmed before the
        // check.
        QTest::newRow("99 characters") << QString(99, QLatin1Char('n')) << true;
        QTest::newRow("100 characters") << QString(100, QLatin1Char('n')) << false;
        QTest::newRow("Invalid") << QStringLiteral("Invalid") << false;
        QTest::newRow("invalid") << QStringLiteral("invalid") << true;
        QTest::newRow("Invalid and a blank") << QStringLiteral("Invalid ") << true;
        QTest::newRow("two blanks") << QStringLiteral("  ") << true;
    }

    void nameRuleDrivesCreate()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        GroupCreateFixture f;
        f.type(f.nameEdit(), name);
        // Shows that the edit took the whole text. Were it cut to a maximum length, the row of 100
        // characters would test a shorter name.
        QCOMPARE(f.nameEdit()->text(), name);
        QCOMPARE(f.button("buttonCreate")->isEnabled(), enabled);
    }

    void opensOnTheNamingPageWithoutEvents()
    {
        FakeEventLog log;
        GroupCreateFixture f(&log);
        QTest::qWait(20);
        QCOMPARE(f.panel.objectName(), QStringLiteral("GroupCreateWidget"));
        QCOMPARE(f.page(), QStringLiteral("page1Create"));
        QVERIFY(f.nameEdit()->text().isEmpty());
        QVERIFY(!f.button("buttonCreate")->isEnabled());
        // The wait above gives queued handlers time to run, so this shows that opening the panel
        // records nothing by itself.
        QCOMPARE(log.count(), 0);
    }

    void createsAPrivateOwnedGroupThenInvites()
    {
        FakeEventLog log;
        GroupCreateFixture f(&log);
        f.type(f.nameEdit(), QStringLiteral("Reading club"));
        QTest::mouseClick(f.button("buttonCreate"), Qt::LeftButton);
        // Create is disabled while the request is under way, which keeps a second click from
        // making a second group.
        QTRY_VERIFY(!f.button("buttonCreate")->isEnabled());
        QTRY_COMPARE(f.page(), QStringLiteral("page2Invite"));

        QCOMPARE(f.service.api.server.requestsTo(StatefulWebService::selfProfilePath()).size(), 1);
        QCOMPARE(f.service.groups.size(), 1);
        const QVariantMap created = f.service.groups.first();
        QCOMPARE(created.value(QStringLiteral("name")).toString(), QStringLiteral("Reading club"));
        QCOMPARE(created.value(QStringLiteral("access_level")).toString(),
                 QStringLiteral("private"));
        QCOMPARE(created.value(QStringLiteral("role")).toString(), QStringLiteral("owner"));
        // The panel must hold the id the service assigned, since the invitation below is addressed
        // with it.
        QCOMPARE(f.panel.group().remoteUuid, created.value(QStringLiteral("id")).toString());
        QVERIFY(f.panel.group().group);
        // With no address typed there is nothing to send, so the button starts out disabled.
        QVERIFY(!f.button("buttonInvite")->isEnabled());

        // Two addresses with blanks around them and a trailing separator.
        f.type(f.invitesEdit(), QStringLiteral("  ann@example.org ; bob@lab.example.com  ;"));
        // The text splits at the semicolons into three parts. The last is empty and is dropped,
        // and the other two lose their blanks, so the button is enabled and two recipients are
        // sent.
        QVERIFY(f.button("buttonInvite")->isEnabled());
        QTest::mouseClick(f.button("buttonInvite"), Qt::LeftButton);
        QTRY_COMPARE(f.finished.count(), 1);
        // The signal carries a Filter pointer and the panel holds a group, so the cast gives both
        // sides the one type that QCOMPARE requires.
        QCOMPARE(f.finished.first().first().value<Filter *>(),
                 static_cast<Filter *>(f.panel.group().group));
        QCOMPARE(f.service.groupInvitations.size(), 1);
        QCOMPARE(f.service.groupInvitations.first().first, f.panel.group().remoteUuid);
        const QVariantList recipients = f.service.groupInvitations.first()
                                                .second.toMap()
                                                .value(QStringLiteral("recipients"))
                                                .toList();
        QCOMPARE(recipients.size(), 2);
        QCOMPARE(recipients.at(0).toMap().value(QStringLiteral("email")).toString(),
                 QStringLiteral("ann@example.org"));
        QCOMPARE(recipients.at(1).toMap().value(QStringLiteral("email")).toString(),
                 QStringLiteral("bob@lab.example.com"));

        QStringList actions;
        for (int i = 0; i < log.count(); ++i) {
            QCOMPARE(log.fetchEvent(i).type(), Event::UserInteraction);
            QCOMPARE(log.fetchEvent(i).get(Event::Location).toString(),
                     QStringLiteral("GroupCreateWidget"));
            actions.append(log.fetchEvent(i).get(Event::Action).toString());
        }
        // Typing changes the text many times, so the test asks only that the change events occur,
        // not how often. The click on Create must be recorded exactly once, and the click on the
        // invite button must come last.
        QVERIFY(actions.contains(QStringLiteral("GroupNameChanged")));
        QVERIFY(actions.contains(QStringLiteral("InvitePeopleChanged")));
        QCOMPARE(actions.count(QStringLiteral("onCreateButtonClicked")), 1);
        QCOMPARE(actions.last(), QStringLiteral("InvitePeopleClicked"));
    }

    void addressRuleDrivesSendInvites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("only separators") << QStringLiteral(";;;") << false << QStringList();
        QTest::newRow("only blanks") << QStringLiteral("   ") << false << QStringList();
        QTest::newRow("no dot after the at sign")
                << QStringLiteral("ann@example") << false << QStringList();
        QTest::newRow("one good, one without dot")
                << QStringLiteral("ann@example.org;bob@lab") << false << QStringList();
        QTest::newRow("address, comma, more text")
                << QStringLiteral("ann@example.org, and friends") << true
                << QStringList({QStringLiteral("ann@example.org, and friends")});
        QTest::newRow("display name and angle brackets")
                << QStringLiteral("Ann Lee <ann@example.org>") << true
                << QStringList({QStringLiteral("Ann Lee <ann@example.org>")});
        // Sent as a record value, never as part of a query.
        QTest::newRow("quote and query text")
                << QStringLiteral("x'OR'1@a.b?c=d&e") << true
                << QStringList({QStringLiteral("x'OR'1@a.b?c=d&e")});
    }

    void addressRuleDrivesSendInvites()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QStringList, sent);
        GroupCreateFixture f;
        f.createGroup(QStringLiteral("Lab"));
        f.type(f.invitesEdit(), text);
        QCOMPARE(f.button("buttonInvite")->isEnabled(), enabled);
        // A disabled button ignores clicks, so waiting for the finished signal would only time
        // out.
        if (!enabled)
            return;
        QTest::mouseClick(f.button("buttonInvite"), Qt::LeftButton);
        QTRY_COMPARE(f.finished.count(), 1);
        // The addresses travel in the body only, never in the request's target.
        const QList<TestHttpServer::Request> requests = f.service.api.server.requests();
        QCOMPARE(f.service.groupInvitations.size(), 1);
        // The loop covers the profile lookup and the group creation as well, not only the
        // invitation.
        for (const TestHttpServer::Request &request : requests)
            QVERIFY2(!request.target.contains('@'), request.target.constData());
        QStringList emails;
        for (const QVariant &recipient : f.service.groupInvitations.first()
                                                 .second.toMap()
                                                 .value(QStringLiteral("recipients"))
                                                 .toList())
            emails.append(recipient.toMap().value(QStringLiteral("email")).toString());
        QCOMPARE(emails, sent);
    }

    void invitationFailureEndsWithTheGroup()
    {
        GroupCreateFixture f;
        // The refusal is set up beforehand; only one of the two addresses is refused, so the box
        // can be checked for naming that one and leaving out the other.
        f.service.refusedInvitations = QStringList({QStringLiteral("bob@lab.example.com")});
        f.createGroup(QStringLiteral("Lab"));
        f.type(f.invitesEdit(), QStringLiteral("ann@example.org;bob@lab.example.com"));
        MessageBoxWatcher boxes;
        QTest::mouseClick(f.button("buttonInvite"), Qt::LeftButton);
        QTRY_COMPARE(f.finished.count(), 1);
        // No waiting is needed: the box comes before the finished signal. The panel still ends
        // with the group, which exists whether or not the invitations went out.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Invite Members Failed"));
        QVERIFY(boxes.text().contains(QStringLiteral("bob@lab.example.com")));
        QVERIFY(!boxes.text().contains(QStringLiteral("ann@example.org")));
        QCOMPARE(f.finished.first().first().value<Filter *>(),
                 static_cast<Filter *>(f.panel.group().group));
    }

    void lookupWithoutProfileOrMessage_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        // The enum travels as an int, a type QFETCH handles without registration, and is cast back
        // in the test. Both rows end the lookup without a message from the service, so the panel
        // has to supply its own text.
        QTest::newRow("no profile")
                << int(ProfileServiceSubstitute::AnswerSelfProfile)
                << QStringLiteral("Unable to look up your User Profile, please check your "
                                  "connection settings.");
        QTest::newRow("failure without message")
                << int(ProfileServiceSubstitute::FailSelfProfile)
                << QStringLiteral("Unknown issue while creating group");
    }

    void lookupWithoutProfileOrMessage()
    {
        QFETCH(int, answer);
        QFETCH(QString, message);
        GroupCreateFixture f;
        f.substituteProfiles()->selfAnswer = ProfileServiceSubstitute::SelfAnswer(answer);
        f.type(f.nameEdit(), QStringLiteral("Lab"));
        MessageBoxWatcher boxes;
        QTest::mouseClick(f.button("buttonCreate"), Qt::LeftButton);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Create Group Failed"));
        QCOMPARE(boxes.text(), message);
        QTRY_VERIFY(f.button("buttonCreate")->isEnabled());
        QCOMPARE(f.page(), QStringLiteral("page1Create"));
        // A failed lookup stops the process before a group is made, and the user stays on the
        // naming page with Create enabled again.
        QVERIFY(f.service.groups.isEmpty());
    }

    void creationFailureShowsOnlyAGivenMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << 409 << QByteArray(R"({"message": "That name is taken"})")
                                 << QStringLiteral("That name is taken");
        // Unlike a failed profile lookup, a failed creation without a message has no text to fall
        // back on, so an empty shown column means that no box may appear.
        QTest::newRow("empty message") << 500 << QByteArray() << QString();
    }

    void creationFailureShowsOnlyAGivenMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        GroupCreateFixture f;
        f.service.fault(StatefulWebService::groupsPath(), 1, TestHttpServer::text(status, body));
        f.type(f.nameEdit(), QStringLiteral("Lab"));
        MessageBoxWatcher watcher;
        QTest::mouseClick(f.button("buttonCreate"), Qt::LeftButton);
        // Waiting for the request comes first because the button is also enabled before the click
        // is handled; checking that alone could succeed too early.
        QTRY_COMPARE(f.service.api.server.requestsTo(StatefulWebService::groupsPath()).size(), 1);
        QTRY_VERIFY(f.button("buttonCreate")->isEnabled());
        // Leaves time for an unwanted box to turn up, since its absence can't be awaited.
        QTest::qWait(50);
        QCOMPARE(watcher.count(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            QCOMPARE(watcher.title(), QStringLiteral("Create Group Failed"));
            QCOMPARE(watcher.text(), shown);
        }
        QCOMPARE(f.page(), QStringLiteral("page1Create"));
        // The typed name survives the failure, so the user can try again without retyping it.
        QCOMPARE(f.nameEdit()->text(), QStringLiteral("Lab"));
        QVERIFY(f.service.groups.isEmpty());
    }

    void cancelAndSkipFinish()
    {
        {
            // The blocks keep the two fixtures apart: the first is gone, with its services, before
            // the second installs its own. The log is declared ahead of the fixture so that it
            // outlives the panel.
            FakeEventLog log;
            GroupCreateFixture f(&log);
            QTest::mouseClick(f.button("buttonCancel"), Qt::LeftButton);
            QTRY_COMPARE(f.finished.count(), 1);
            // Cancelling on the first page finishes with null, as no group exists yet.
            QCOMPARE(f.finished.first().first().value<Filter *>(), nullptr);
            QCOMPARE(log.count(), 1);
            QCOMPARE(log.fetchEvent(0).get(Event::Action).toString(),
                     QStringLiteral("onCancelButtonClicked"));
        }
        {
            GroupCreateFixture f;
            f.createGroup(QStringLiteral("Lab"));
            QTest::mouseClick(f.button("buttonSkip"), Qt::LeftButton);
            QTRY_COMPARE(f.finished.count(), 1);
            QVERIFY(f.panel.group().group);
            // Skipping comes after creation, so the signal carries the new group although nobody
            // was invited.
            QCOMPARE(f.finished.first().first().value<Filter *>(),
                     static_cast<Filter *>(f.panel.group().group));
            QVERIFY(f.service.groupInvitations.isEmpty());
        }
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it, once the class is complete.
CORVANTA_TEST_CLASS(GroupCreateWidgetTest)
#include "tst_GroupCreateWidget.moc"
