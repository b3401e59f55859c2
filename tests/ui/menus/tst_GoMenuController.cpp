/*
 * Sends key presses and clicks to a "Go" menu in a real window and checks which navigation calls
 * reach a recording viewer. The controller asks a callback for the current viewer, so a test
 * switches tabs by changing one pointer in its window fixture. Key tests wait until the window is
 * active, because shortcuts are delivered only to an active window. One test also puts the
 * controller's actions under an ActionStateManager to see the menu vanish outside the PDF view.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/MenuClicks.h"
#include "ui/actions/ActionStateGroup.h"
#include "ui/actions/ActionStateManager.h"
#include "ui/actions/UnaryStatePredicate.h"
#include "ui/menus/GoMenuController.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QtTest>

// A viewer tab's PDF that writes down where it was asked to go.
class GoMenuTestViewer : public ViewerPageNavigation
{
public:
    // Stored as a plain number so that it can be compared with the move column of the data table.
    void goToPage(NavigationAction action) override { moves << int(action); }
    void showGoToPageDialog() override { ++dialogs; }

    QList<int> moves;
    int dialogs = 0;
};

// The "Go" menu in a window's menu bar, driven by its keys over the PDF of
// whichever viewer tab is current.
class GoMenuControllerTest : public QObject
{
    Q_OBJECT

    struct Window
    {
        Window()
        {
            menu = window.menuBar()->addMenu(QStringLiteral("Go"));
            // The callback captures this fixture and reads `current` when it is called, not when
            // the controller is built. A fixture must therefore stay where it was constructed; a
            // copy would still answer from the original.
            controller = new GoMenuController(
                    menu, [this] { return current; }, &window);
            window.resize(400, 300);
            window.show();
            QApplication::setActiveWindow(&window);
        }

        QMainWindow window;
        QMenu *menu = nullptr;
        GoMenuController *controller = nullptr;
        // Null stands for a tab without a PDF, such as the library. The tests own the viewers they
        // point this at.
        ViewerPageNavigation *current = nullptr;
    };

private slots:
    void entriesInOrderWithTheirKeys()
    {
        Window go;
        QStringList shown;
        // Writes a separator as "-" and other entries as text, a bar and the shortcut, for example
        // "Next Page|Alt+PgDown". One list comparison then covers order, wording and keys.
        for (const QAction *action : go.menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text() + QLatin1Char('|')
                                      + action->shortcut().toString(QKeySequence::PortableText));
        // These four keys differ between platforms, so the expected strings are computed from Qt's
        // standard keys instead of being written out.
        const QString previous = QKeySequence(QKeySequence::MoveToPreviousPage).toString();
        const QString next = QKeySequence(QKeySequence::MoveToNextPage).toString();
        const QString start = QKeySequence(QKeySequence::MoveToStartOfDocument).toString();
        const QString end = QKeySequence(QKeySequence::MoveToEndOfDocument).toString();
        QCOMPARE(shown,
                 QStringList({QStringLiteral("Page Number...|Ctrl+Alt+G"), QStringLiteral("-"),
                              QStringLiteral("Up|") + previous, QStringLiteral("Down|") + next,
                              QStringLiteral("Next Page|Alt+PgDown"),
                              QStringLiteral("Previous Page|Alt+PgUp"), QStringLiteral("-"),
                              QStringLiteral("First Page|") + start,
                              QStringLiteral("Last Page|") + end}));
        // Without this check a platform lacking one of the keys would give "Up|" on both sides,
        // and the comparison above would pass with no shortcut at all.
        QVERIFY(!previous.isEmpty() && !next.isEmpty() && !start.isEmpty() && !end.isEmpty());

        // The menu's own action comes first, followed by its entries, separators included. Hiding
        // the whole list thus takes the title out of the menu bar along with the entries.
        const QList<QAction *> all = go.controller->menuActions();
        QCOMPARE(all.first(), go.menu->menuAction());
        QCOMPARE(all.mid(1), go.menu->actions());
    }

    void keysActOnTheCurrentViewerTab_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("move"); // -1: the go-to-page dialog
        // The numbers are the integer values of the navigation actions, which the viewer records.
        // They follow the enum and not the menu, where "Next Page" stands before "Previous Page".
        QTest::newRow("page number") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G) << -1;
        QTest::newRow("up") << QKeySequence(QKeySequence::MoveToPreviousPage) << 0;
        QTest::newRow("down") << QKeySequence(QKeySequence::MoveToNextPage) << 1;
        QTest::newRow("previous page") << QKeySequence(Qt::ALT | Qt::Key_PageUp) << 2;
        QTest::newRow("next page") << QKeySequence(Qt::ALT | Qt::Key_PageDown) << 3;
        QTest::newRow("first page") << QKeySequence(QKeySequence::MoveToStartOfDocument) << 4;
        QTest::newRow("last page") << QKeySequence(QKeySequence::MoveToEndOfDocument) << 5;
    }

    void keysActOnTheCurrentViewerTab()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(int, move);
        Window go;
        QVERIFY(QTest::qWaitForWindowActive(&go.window, TestTime::scaled(5000)));
        GoMenuTestViewer first;
        GoMenuTestViewer second;
        // A move of 3 expects the list {3} and no dialog; -1 expects an empty list and one dialog.
        const QList<int> expectedMoves = move < 0 ? QList<int>() : QList<int> {move};
        const int expectedDialogs = move < 0 ? 1 : 0;

        // The library tab is current: nothing to act on, and nothing breaks.
        QTest::keySequence(&go.window, keys);

        go.current = &first;
        QTest::keySequence(&go.window, keys);
        QCOMPARE(first.moves, expectedMoves);
        QCOMPARE(first.dialogs, expectedDialogs);

        // Changing the pointer is enough; the controller is not told about the switch.
        go.current = &second;
        QTest::keySequence(&go.window, keys);
        QCOMPARE(second.moves, expectedMoves);
        QCOMPARE(second.dialogs, expectedDialogs);
        QCOMPARE(first.moves, expectedMoves); // untouched since it stopped being current
    }

    void theWholeMenuFollowsTheViewerState()
    {
        Window go;
        QVERIFY(QTest::qWaitForWindowActive(&go.window, TestTime::scaled(5000)));
        GoMenuTestViewer viewer;
        // The viewer stays current for the whole test. If no move is recorded in the library
        // state, the cause is the hidden menu and not a missing viewer.
        go.current = &viewer;
        ActionStateManager states;
        auto *group = new ActionStateGroup(go.controller->menuActions());
        group->addVisiblePredicate(new UnaryStatePredicate<ActionStateManager::States>(
                UnaryStatePredicate<ActionStateManager::States>::AnyOf,
                ActionStateManager::PdfViewerView));
        states.addStateGroup(group);

        states.setCurrentState(ActionStateManager::LibraryView);
        QVERIFY(!go.menu->menuAction()->isVisible()); // gone from the menu bar
        // Hiding an action also switches off its shortcut, so this key press must not reach the
        // viewer.
        QTest::keySequence(&go.window, QKeySequence(QKeySequence::MoveToEndOfDocument));
        QVERIFY(viewer.moves.isEmpty());

        states.setCurrentState(ActionStateManager::PdfViewerView);
        QVERIFY(go.menu->menuAction()->isVisible());
        QTest::keySequence(&go.window, QKeySequence(QKeySequence::MoveToEndOfDocument));
        // Exactly one move, although the key was pressed twice: the press made in the library
        // state was dropped, not held back until the menu returned.
        QCOMPARE(viewer.moves, QList<int> {ViewerPageNavigation::LastPageAction});
    }

    void clickedEntriesActToo()
    {
        Window go;
        GoMenuTestViewer viewer;
        go.current = &viewer;
        for (const char *text : {"Last Page", "First Page", "Next Page", "Page Number..."})
            QVERIFY2(MenuClicks::clickEntry(go.menu, QLatin1String(text)), text);
        // Last, first and next page in click order; the fourth click opens the dialog and adds no
        // move.
        QCOMPARE(viewer.moves, QList<int>({5, 4, 3}));
        QCOMPARE(viewer.dialogs, 1);
    }
};

CORVANTA_TEST_CLASS(GoMenuControllerTest)
#include "tst_GoMenuController.moc"
