/*
 * Drives the commands around the window's help and checks what each leaves behind: one dialog, one
 * address handed to the desktop, a log line, or a pane shown or hidden. Each test shows a window
 * from its own MainWindowFixture and reaches actions by name. Two tests put run-only values into
 * the global settings, which outlive the fixture, and take them out again at their end.
 */
#include "common/LogCapture.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"

#include "ui/details/DetailsNotesPane.h"
#include "ui/dialogs/HelpAccessWidget.h"

#include <QAction>
#include <QUrlQuery>
#include <QtTest>

// The window's help dialog, the web pages it opens on the account's server,
// the end of the first run and the details pane toggle.
class MainWindowHelpTest : public QObject
{
    Q_OBJECT

    static QList<HelpAccessWidget *> helpDialogs(MainWindow *window)
    {
        // Looks through all descendants of the window by type and name, so a dialog counts for as
        // long as its object lives, visible or not. An empty list means that it was deleted, not
        // just closed.
        return window->findChildren<HelpAccessWidget *>(QStringLiteral("HelpPageDialog"));
    }

private slots:
    void helpContentsOpensOneDialogAtATime()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QAction *help = window->windowAction(QStringLiteral("helpAction"));
        QVERIFY(help);
        QCOMPARE(help->text(), QStringLiteral("Help Contents"));
        QVERIFY(help->isEnabled());

        // Qt lets a disabled action be triggered from code: twice, all the same.
        help->trigger();
        help->trigger();
        QCOMPARE(helpDialogs(window).size(), 1);

        HelpAccessWidget *dialog = helpDialogs(window).first();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        // The command stays disabled while its dialog is open and comes back once the dialog
        // object is gone.
        QVERIFY(!help->isEnabled());

        QVERIFY(dialog->close());
        // Polled, because the object may be deleted in a later turn of the event loop than the one
        // that closed it.
        QTRY_VERIFY(helpDialogs(window).isEmpty());
        QVERIFY(help->isEnabled());

        help->trigger();
        QCOMPARE(helpDialogs(window).size(), 1);
    }

    void webPagesOpenOnTheAccountsServer_data()
    {
        // The name in "command" is tried as an action's object name first and, where no such
        // action exists, invoked as a method of the window.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::newRow("invite") << "actionInvite"
                                << "/invite/";
        QTest::newRow("add-in") << "openCorvantaCitePage"
                                << "/cite/word/install";
        QTest::newRow("importer") << "actionInstallSnagline"
                                  << "/import";
    }

    void webPagesOpenOnTheAccountsServer()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);
        MainWindowFixture fixture;
        // An address made up for this run: a page that ignored the setting would not match it.
        const QUrl server(QStringLiteral("https://127.0.0.1:%1").arg(fixture.freePort()));
        Settings::global()->setValue(Settings::CorvantaWeb_Server, server.toString(),
                                     Settings::RunOnlyStorage);
        MainWindow *window = fixture.show();
        QVERIFY(window);
        RecordingDesktopOpener desktop;

        // The add-in page has no menu entry where Word is not offered.
        if (QAction *action = window->findChild<QAction *>(command))
            action->trigger();
        else
            QVERIFY(QMetaObject::invokeMethod(window, command.toLatin1().constData()));

        // Removed ahead of the checks, since a failing QCOMPARE returns from the test at once and
        // would skip the removal.
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        QCOMPARE(desktop.opened.size(), 1);
        const QUrl opened = desktop.opened.first();
        // Without its query the address has to be the server's followed by the row's path, such as
        // "/invite/"; the query is looked at for the invite page alone.
        QCOMPARE(opened.adjusted(QUrl::RemoveQuery), QUrl(server.toString() + path));
        if (command == QLatin1String("actionInvite"))
            QCOMPARE(QUrlQuery(opened).queryItemValue(QStringLiteral("utm_campaign")),
                     QStringLiteral("desktop-invite"));
    }

    void firstRunWithoutWelcomeAttachesThePluginDialogAtOnce()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        Settings::global()->setValue(Settings::Feature_WelcomeAndCitationPluginDialog, false,
                                     Settings::RunOnlyStorage);
        // Starts after the window is up, so that a line logged at start-up cannot pass for the one
        // expected from the call.
        LogCapture log;

        QVERIFY(QMetaObject::invokeMethod(window, "onboardingCompleted"));
        // Within the call, with no event handled in between.
        QVERIFY(log.text().contains(QLatin1String("plug-in confirmation requested")));
        // An absence cannot be waited for, so a dialog opened by a later event gets 200 ms to
        // appear.
        QTest::qWait(200);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!(widget->isVisible() && widget->inherits("WelcomeAndCitationPluginDialog")),
                     "the welcome dialog was shown");
        Settings::global()->remove(Settings::Feature_WelcomeAndCitationPluginDialog);
    }

    void ctrlITogglesTheDetailsPane()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        auto *toggle = window->findChild<QAction *>(QStringLiteral("showHidePane"));
        QVERIFY(toggle);
        QCOMPARE(toggle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        // Both conditions count, as a widget squeezed to no width can still report itself visible.
        auto paneOpen = [pane]() { return pane->isVisible() && pane->width() > 0; };
        QTRY_VERIFY(paneOpen());
        QCOMPARE(toggle->text(), QStringLiteral("Show Document Details"));
        // Blanked so that the text checked after the key press must have been set by the toggle,
        // not left from before.
        toggle->setText(QString());

        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(!paneOpen());
        QCOMPARE(toggle->isChecked(), false);
        QCOMPARE(toggle->text(), QStringLiteral("Show Document Details"));
        toggle->setText(QString());

        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(paneOpen());
        // With the pane open, a checkable action has to be checked and one that is not checkable
        // has to be unchecked; both forms pass.
        QCOMPARE(toggle->isChecked(), toggle->isCheckable());
        QCOMPARE(toggle->text(), QStringLiteral("Show Document Details"));
    }
};

CORVANTA_TEST_CLASS(MainWindowHelpTest)

#include "tst_MainWindowHelp.moc"
