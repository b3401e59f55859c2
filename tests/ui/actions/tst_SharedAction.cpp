/*
 * Exercises a master action and the proxies it hands out, one for each widget. Changes of text,
 * enabled state and visibility flow from the master to its proxies, except for a property that a
 * proxy overrides. Triggering and checking flow the other way, from a proxy to the master, and a
 * checked state goes on from there to the other proxies. With an event log set, a proxy's trigger
 * also records the widget it belongs to.
 */
#include "common/TestRegistry.h"

#include "localData/FakeEventLog.h"
#include "ui/actions/SharedAction.h"

#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

class SharedActionTest : public QObject
{
    Q_OBJECT

private slots:
    void oneProxyPerWidget()
    {
        SharedAction master(QStringLiteral("Sync"), nullptr);
        master.setObjectName(QStringLiteral("sync"));
        QMenu menu;
        QToolBar toolBar;
        QAction *proxy = master.actionForWidget(&menu);
        QCOMPARE(master.actionForWidget(&menu), proxy);
        QVERIFY(master.actionForWidget(&toolBar) != proxy);
        QCOMPARE(proxy->parent(), &master);
        QCOMPARE(proxy->objectName(), QStringLiteral("sync"));
        QCOMPARE(proxy->text(), QStringLiteral("Sync"));

        // Connected once: one trigger of the proxy is one of the master.
        QSignalSpy triggered(&master, &QAction::triggered);
        proxy->trigger();
        QCOMPARE(triggered.count(), 1);
    }

    void proxiesFollowTheMasterButKeepTheirOverrides()
    {
        SharedAction master(QStringLiteral("Sync"), nullptr);
        QMenu menu;
        QToolBar toolBar;
        QAction *inMenu = master.actionForWidget(&menu);
        // Hidden before the tool bar's proxy is asked for, so the override must already be in
        // place when that proxy is first returned.
        master.setVisibleInWidget(&toolBar, false);
        QAction *inToolBar = master.actionForWidget(&toolBar);
        QVERIFY(master.override(inToolBar, QStringLiteral("visible")));

        // Switching off and on makes the master change its visibility twice: the menu's proxy ends
        // visible with it, while the overridden one stays hidden.
        master.setVisible(false);
        master.setVisible(true);
        master.setText(QStringLiteral("Sync Now"));
        master.setEnabled(false);
        QVERIFY(inMenu->isVisible());
        QVERIFY(!inToolBar->isVisible());
        QCOMPARE(inToolBar->text(), QStringLiteral("Sync Now"));
        QVERIFY(!inMenu->isEnabled() && !inToolBar->isEnabled());

        // Dropping the override is followed by a new text, so the proxy is checked after one more
        // change of the master and must then show the master's visible state.
        master.setOverride(inToolBar, QStringLiteral("visible"), false);
        master.setText(QStringLiteral("Sync"));
        QVERIFY(inToolBar->isVisible());
    }

    void shortcutsOfProxiesStayInTheirWidget()
    {
        SharedAction withShortcut(QStringLiteral("Find"), nullptr);
        withShortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
        SharedAction without(QStringLiteral("Sync"), nullptr);
        QMenu menu;
        // A proxy with a shortcut gets the narrower context, so the same key on several proxies is
        // not ambiguous within one window. Without a shortcut it keeps QAction's default, the
        // window context.
        QCOMPARE(withShortcut.actionForWidget(&menu)->shortcutContext(), Qt::WidgetShortcut);
        QCOMPARE(withShortcut.actionForWidget(&menu)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(without.actionForWidget(&menu)->shortcutContext(), Qt::WindowShortcut);
    }

    void checkedStateSpreadsFromAProxy()
    {
        SharedAction master(QStringLiteral("Show Notes"), nullptr);
        master.setCheckable(true);
        QMenu menu;
        QToolBar toolBar;
        QAction *inMenu = master.actionForWidget(&menu);
        QAction *inToolBar = master.actionForWidget(&toolBar);
        QVERIFY(inMenu->isCheckable());

        inMenu->trigger();
        QVERIFY(master.isChecked());
        QVERIFY(inToolBar->isChecked());
        inToolBar->trigger();
        QVERIFY(!master.isChecked());
        QVERIFY(!inMenu->isChecked());
    }

    void masterSeesTheProxysDataAndRecordsThePlace()
    {
        FakeEventLog log;
        SharedAction master(QStringLiteral("Open"), nullptr);
        master.setObjectName(QStringLiteral("openDocument"));
        master.setEventLog(&log);
        QMenu menu;
        menu.setObjectName(QStringLiteral("contextMenu"));
        QAction *proxy = master.actionForWidget(&menu);
        proxy->setData(42);

        QVariant seen;
        // Read inside the slot: 42 was set on the proxy, and the master has to present it while
        // the trigger is being handled.
        connect(&master, &QAction::triggered, &master, [&] { seen = master.data(); });
        proxy->trigger();
        QCOMPARE(seen, QVariant(42));

        // The single entry takes its action from the master's object name and its location from
        // the menu's, which is why both were named above.
        QCOMPARE(log.count(), 1);
        Event expected(Event::UserInteraction);
        expected.set(Event::Action, QStringLiteral("openDocument"))
                .set(Event::Location, QStringLiteral("contextMenu"))
                .set(Event::Method, QStringLiteral("Unverified"));
        QVERIFY(log.fetchEvent(0) == expected);

        // The master's own trigger is not a place's use.
        master.trigger();
        QCOMPARE(log.count(), 1);
    }
};

CORVANTA_TEST_CLASS(SharedActionTest)
#include "tst_SharedAction.moc"
