/*
 * Clicks the help menu's entries and checks where each request ends up: a URL in the recording
 * browser, a signal of the controller, the injected about box, or the stored update channel. A
 * test builds its own window, menu and controller, so the settings store is what carries over
 * between menus. The channel test uses that to show that a second menu picks up the stored choice,
 * and cleanup() removes the value again.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"

#include "ui/MenuClicks.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "ui/menus/HelpMenuController.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

// The "&Help" menu, clicked as a user does, over the settings store of a
// temporary home and a recording browser.
class HelpMenuControllerTest : public QObject
{
    Q_OBJECT

    static QMenu *subMenu(QMenu *menu, const QString &title)
    {
        // Gives null both when the entry is missing and when it has no sub-menu.
        QAction *action = MenuClicks::entry(menu, title);
        return action ? action->menu() : nullptr;
    }

private slots:
    // The channel test ends with "preview" stored. Left in place, it would make a later menu start
    // with the opt-out text, and entriesInOrder() expects the opt-in one.
    void cleanup() { Settings::global()->remove(Settings::General_UpdateChannel); }

    void entriesInOrder()
    {
        QMainWindow window;
        QMenu menu;
        HelpMenuController controller(&menu, &window);
        QCOMPARE(MenuClicks::entryTexts(&menu),
                 QStringList({"Help Guides", "-", "Corvanta Website", "FAQ", "Contact Support",
                              "Check for Updates", "-", "Create Backup...", "Restore Backup", "-",
                              "Reset Corvanta Dorazer", "-", "Privacy Policy",
                              "Terms and Conditions", "About Corvanta Dorazer"}));
        QCOMPARE(MenuClicks::entryTexts(subMenu(&menu, QStringLiteral("Check for Updates"))),
                 QStringList({"Check Now", "Opt-in to Experimental Releases"}));
        // The controller must hand out the very menu shown under "Restore Backup", so that
        // whatever is added through the accessor appears there.
        QCOMPARE(controller.restoreBackupMenu(), subMenu(&menu, QStringLiteral("Restore Backup")));
        // Covers the top-level entries; a failure prints the text of the one that has a shortcut.
        for (const QAction *action : menu.actions())
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    }

    void webPagesOpenInTheBrowser_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("tracked"); // the service's own web site
        QTest::newRow("guides") << "Help Guides"
                                << "www.corvanta.com"
                                << "/guides" << true;
        QTest::newRow("web site") << "Corvanta Website"
                                  << "www.corvanta.com"
                                  << "/" << true;
        QTest::newRow("faq") << "FAQ"
                             << "support.corvanta.com"
                             << "/app/home/supporthub/corvanta/" << false;
        QTest::newRow("support") << "Contact Support"
                                 << "support.corvanta.com"
                                 << "/app/contact/supporthub/corvanta" << false;
        QTest::newRow("privacy") << "Privacy Policy"
                                 << "www.vantmoor.com"
                                 << "/legal/privacy-policy" << false;
        QTest::newRow("terms") << "Terms and Conditions"
                               << "www.vantmoor.com"
                               << "/legal/vantmoor-website-terms-and-conditions" << false;
    }

    void webPagesOpenInTheBrowser()
    {
        QFETCH(QString, entry);
        QFETCH(QString, host);
        QFETCH(QString, path);
        QFETCH(bool, tracked);
        // Created before the click, because the URL is afterwards read from its list instead of
        // reaching a real browser.
        RecordingDesktopOpener browser;
        QMainWindow window;
        QMenu menu;
        HelpMenuController controller(&menu, &window);
        QVERIFY(MenuClicks::clickEntry(&menu, entry));
        QCOMPARE(browser.opened.size(), 1);
        const QUrl url = browser.opened.first();
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), host);
        // Compared character by character, trailing slash included: the FAQ path ends in one and
        // the support path does not.
        QCOMPARE(url.path(), path);
        const QUrlQuery query(url);
        if (tracked) {
            // A tracked page carries one parameter and nothing else. With an application version
            // of 1.2 its value would be "1.2-Mac-x64-HelpMenuAction".
            QCOMPARE(query.queryItems().size(), 1);
            QCOMPARE(query.queryItemValue(QStringLiteral("dorazer")),
                     QCoreApplication::applicationVersion()
                             + QStringLiteral("-Mac-x64-HelpMenuAction"));
        } else {
            // Pages outside the service's own web site must not receive the version or any other
            // parameter.
            QVERIFY2(query.isEmpty(), qPrintable(url.toString()));
        }
    }

    void commandsLeaveAsSignals()
    {
        QMainWindow window;
        QMenu menu;
        HelpMenuController controller(&menu, &window);
        QWidget *aboutParent = nullptr;
        // The callback takes the place of a dialog and only notes the parent widget it was given,
        // so nothing opens that would have to be closed.
        controller.setAboutBox([&aboutParent](QWidget *parent) { aboutParent = parent; });
        QSignalSpy updates(&controller, &HelpMenuController::checkForUpdates);
        QSignalSpy backup(&controller, &HelpMenuController::createBackup);
        QSignalSpy reset(&controller, &HelpMenuController::showResetDialog);

        // "Check Now" sits in the sub-menu, so it has to be clicked there. The count of exactly
        // one below also shows that none of the other three commands asks for an update check.
        QVERIFY(MenuClicks::clickEntry(subMenu(&menu, QStringLiteral("Check for Updates")),
                                       QStringLiteral("Check Now")));
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("Create Backup...")));
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("Reset Corvanta Dorazer")));
        QVERIFY(MenuClicks::clickEntry(&menu, QStringLiteral("About Corvanta Dorazer")));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(backup.count(), 1);
        QCOMPARE(reset.count(), 1);
        // The about box must be parented to the window passed to the controller, not to the menu.
        QCOMPARE(aboutParent, &window);
    }

    void theChannelToggleSwitchesBackAndChecksEachTime()
    {
        QMainWindow window;
        QMenu menu;
        HelpMenuController controller(&menu, &window);
        // Looked up once and used for both clicks, so the test expects the toggle to change its
        // text within the same sub-menu.
        QMenu *updatesMenu = subMenu(&menu, QStringLiteral("Check for Updates"));
        QSignalSpy updates(&controller, &HelpMenuController::checkForUpdates);
        // Reads below the Settings layer, with an invalid default. That way a value that was never
        // stored can be told apart from a stored one.
        SettingStore *store = Settings::global()->store();
        const QString key = Settings::keyName(Settings::General_UpdateChannel);

        QVERIFY(MenuClicks::clickEntry(updatesMenu,
                                       QStringLiteral("Opt-in to Experimental Releases")));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(store->value(key, QVariant()).toString(), QStringLiteral("preview"));
        QCOMPARE(MenuClicks::entryTexts(updatesMenu).last(),
                 QStringLiteral("Opt-out of Experimental Releases"));

        QVERIFY(MenuClicks::clickEntry(updatesMenu,
                                       QStringLiteral("Opt-out of Experimental Releases")));
        QCOMPARE(updates.count(), 2);
        store->sync();
        // Opting out removes the value instead of writing another channel name. The count of 2
        // above shows that leaving the channel triggers an update check just as joining it does.
        QVERIFY(!store->value(key, QVariant()).isValid());
        QCOMPARE(MenuClicks::entryTexts(updatesMenu).last(),
                 QStringLiteral("Opt-in to Experimental Releases"));

        // A new menu reads the stored channel.
        store->setValue(key, QStringLiteral("preview"));
        QMenu again;
        // Nothing is clicked in this menu, so its opt-out text can come only from the value stored
        // just before.
        HelpMenuController reread(&again, &window);
        QCOMPARE(
                MenuClicks::entryTexts(subMenu(&again, QStringLiteral("Check for Updates"))).last(),
                QStringLiteral("Opt-out of Experimental Releases"));
    }
};

CORVANTA_TEST_CLASS(HelpMenuControllerTest)
#include "tst_HelpMenuController.moc"
