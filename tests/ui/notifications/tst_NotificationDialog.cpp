/*
 * Checks a dialog that presents one notification: its text in a label, its busy state as a spinner
 * and, in one mode, its visibility. The tests hold on to the notification, change its text or busy
 * flag and read the child widgets in the next statement, so they depend on changes arriving
 * synchronously. While the notification is busy the user must not be able to close the dialog;
 * dismissing it from code still works. The static waiting dialog blocks its caller, so its checks
 * are queued on a timer before the call.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/notifications/LoadDataStoreNotification.h"
#include "ui/notifications/NotificationDialog.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

class NotificationDialogTest : public QObject
{
    Q_OBJECT

private:
    // Relies on the message label being the first QLabel that findChild() meets; a label placed
    // ahead of it would be read instead.
    static QString shownText(const NotificationDialog &dialog)
    {
        return dialog.findChild<QLabel *>()->text();
    }

    // The widget is shown and hidden, while the throbber inside it is started and stopped. The
    // tests look at both, since a hidden widget could still be animating.
    static ThrobberWidget *spinner(const NotificationDialog &dialog)
    {
        return dialog.findChild<ThrobberWidget *>();
    }

private slots:
    void isANotificationView()
    {
        NotificationDialog dialog(Notification::create(QStringLiteral("Working"), false));
        QObject *object = &dialog;
        // The static cast gives the expected address, which differs from the dialog's own address
        // if the view is not its first base.
        QCOMPARE(qobject_cast<NotificationView *>(object),
                 static_cast<NotificationView *>(&dialog));
        QVERIFY(object->inherits("NotificationView"));
        QCOMPARE(dialog.windowTitle(), QCoreApplication::applicationName());
        QCOMPARE(spinner(dialog)->size(), QSize(20, 20));
    }

    void showOnBusyFollowsTheBusyState()
    {
        const Notification::Pointer notification
                = Notification::create(QStringLiteral("Loading"), false);
        NotificationDialog dialog(notification);
        dialog.setShowOnBusy(true);
        // Switching the mode on for an idle notification shows nothing; the next change to busy
        // does.
        QVERIFY(!dialog.isVisible());

        notification->setBusy(true);
        QVERIFY(dialog.isVisible());
        QVERIFY(spinner(dialog)->isVisible());
        QVERIFY(spinner(dialog)->throbber()->isActive());
        QCOMPARE(shownText(dialog), QStringLiteral("Loading"));

        notification->setBusy(false);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!spinner(dialog)->throbber()->isActive());

        notification->setBusy(true);
        QVERIFY(dialog.isVisible());
        // Dismissing lets go of the notification too: the throbber stops and the label empties
        // although the notification itself is still busy.
        dialog.dismissNotification();
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.currentNotification());
        QCOMPARE(shownText(dialog), QString());
        QVERIFY(!spinner(dialog)->throbber()->isActive());
    }

    void withoutShowOnBusyTheOwnerShowsIt()
    {
        const Notification::Pointer notification
                = Notification::create(QStringLiteral("Wait"), true);
        NotificationDialog dialog(notification);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QVERIFY(spinner(dialog)->isVisible());
        // Without the mode, the end of the work hides the spinner and leaves the dialog to its
        // owner.
        notification->setBusy(false);
        QVERIFY(dialog.isVisible());
        QVERIFY(spinner(dialog)->isHidden());
    }

    void closeButtonAndEscapeDoNothingWhileBusy_data()
    {
        QTest::addColumn<bool>("showOnBusy");
        QTest::newRow("shown by its owner") << false;
        QTest::newRow("shown while busy") << true;
    }

    void closeButtonAndEscapeDoNothingWhileBusy()
    {
        QFETCH(bool, showOnBusy);
        // Both rows have to reach a visible dialog with a busy notification. With showOnBusy the
        // notification starts idle and setBusy(true) opens the dialog; without it the notification
        // starts busy and show() opens it.
        const Notification::Pointer notification
                = Notification::create(QStringLiteral("Busy"), !showOnBusy);
        NotificationDialog dialog(notification);
        dialog.setModal(true);
        dialog.setShowOnBusy(showOnBusy);
        if (showOnBusy)
            notification->setBusy(true);
        else
            dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        // close() returns false when the dialog ignores the close event. Escape arrives as a key
        // press instead, so it needs its own check.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(spinner(dialog)->throbber()->isActive());

        if (showOnBusy) {
            // Hidden once the work ends; shown again for the next.
            notification->setBusy(false);
            QVERIFY(!dialog.isVisible());
            notification->setBusy(true);
            QVERIFY(dialog.isVisible());
            dialog.dismissNotification();
            QVERIFY(!dialog.isVisible());
            return;
        }
        // Once idle, both ways out work again: Escape first, then close() after another show().
        notification->setBusy(false);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
    }

    void labelFollowsOnlyTheShownNotification()
    {
        const Notification::Pointer first = Notification::create(QStringLiteral("First"), false);
        NotificationDialog dialog(first);
        first->setText(QStringLiteral("First, later"));
        QCOMPARE(shownText(dialog), QStringLiteral("First, later"));

        const Notification::Pointer second = Notification::create(QStringLiteral("Second"), false);
        dialog.addNotification(second);
        QCOMPARE(dialog.currentNotification(), second);
        QCOMPARE(shownText(dialog), QStringLiteral("Second"));
        // The replaced one is no longer shown: its changes stay out.
        first->setText(QStringLiteral("Stale"));
        first->setBusy(true);
        QCOMPARE(shownText(dialog), QStringLiteral("Second"));
        QVERIFY(spinner(dialog)->isHidden());

        // After a dismissal, even the notification shown last has no way to the label.
        dialog.dismissNotification();
        second->setText(QStringLiteral("Forgotten"));
        QCOMPARE(shownText(dialog), QString());

        // A null notification leaves the dialog as it was.
        dialog.addNotification(first);
        dialog.addNotification(Notification::Pointer());
        // The text and busy state of the first notification changed while it was replaced; adding
        // it again takes over its present state.
        QCOMPARE(shownText(dialog), QStringLiteral("Stale"));
        QVERIFY(spinner(dialog)->throbber()->isActive());
    }

    void waitingDialogEndsWithTheSignalOrTheTimeOut_data()
    {
        // Times are in milliseconds. With -1 the script timer is not started, so its signal does
        // not come; in the last row the wait ends at 100, well before the signal at 3000.
        QTest::addColumn<int>("signalAfter");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("expected");
        QTest::newRow("signal first") << 50 << 5000 << true;
        QTest::newRow("time-out first") << -1 << 100 << false;
        QTest::newRow("signal too late") << 3000 << 100 << false;
    }

    void waitingDialogEndsWithTheSignalOrTheTimeOut()
    {
        QFETCH(int, signalAfter);
        QFETCH(int, timeout);
        QFETCH(bool, expected);

        QTimer script;
        script.setSingleShot(true);
        if (signalAfter >= 0)
            script.start(signalAfter);
        QString text;
        bool spinning = false;
        // Runs inside the event loop of the blocking call below, at 10 ms and so before the
        // earliest end at 50 ms. A failing check leaves just this lambda; if no dialog is found,
        // text stays empty and spinning false, and the checks after the call fail as well.
        QTimer::singleShot(10, [&] {
            auto *dialog = qobject_cast<NotificationDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            text = shownText(*dialog);
            spinning = spinner(*dialog)->throbber()->isActive();
            // The user cannot close it while it waits, nor press it away.
            QVERIFY(!dialog->close());
            QTest::keyClick(dialog, Qt::Key_Escape);
            QCOMPARE(QApplication::activeModalWidget(), dialog);
        });
        QElapsedTimer clock;
        clock.start();
        const bool result = NotificationDialog::showWaitingDialog(
                nullptr, QStringLiteral("Installing"), &script, SIGNAL(timeout()), timeout);
        QCOMPARE(result, expected);
        QCOMPARE(text, QStringLiteral("Installing"));
        QVERIFY(spinning);
        // Unscaled, 2500 lies below both the 5000 time-out of the first row and the 3000 signal of
        // the last, so the call must have ended with the earlier event.
        QVERIFY(clock.elapsed() < TestTime::scaled(2500));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void loadDataStoreNotificationNamesTheLibrary()
    {
        const LoadDataStoreNotification notification(QStringLiteral("Library"));
        QCOMPARE(notification.text(), QStringLiteral("Loading database for 'Library'"));
        QVERIFY(!notification.isBusy());
        QVERIFY(notification.icon().isNull());
        QCOMPARE(notification.closeActionText(), QStringLiteral("Close"));
    }
};

CORVANTA_TEST_CLASS(NotificationDialogTest)
#include "tst_NotificationDialog.moc"
