/*
 * Builds MainWindow_mac with the styling system switched to Mac and checks its pane button, its
 * way in and out of full screen, its tool bar styles and its default geometry. Each test makes its
 * own fixture and gets its window from showMac, which closes the fixture's library before the
 * window is constructed and hands the window to the fixture. Two tests pass a factory whose tool
 * bar has no widget; it records the calls it gets, so a test can read later what state the window
 * and the helper were in at that moment. The styling value is shared by the whole process, so it
 * is saved before each test and put back after it.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"

#include "libCorvanta/MacFullScreenHelper.h"
#include "shared/system/Platform.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindow_mac.h"
#include "ui/chrome/PushStatusbarButton.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/widgets/WidgetFactory.h"

#include <QAction>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

// A tool bar without a widget of its own, as a platform may have, that
// notes the restores asked of it and what the window was doing then.
class MacTestBareToolBar : public MainToolBarBase
{
    Q_OBJECT

public:
    MacTestBareToolBar(SearchField *searchField, QMainWindow *window)
        : MainToolBarBase(window)
        , m_searchField(searchField)
        , m_window(window)
    {
        // Nowhere to put it: it stays out of sight.
        m_searchField->hide();
    }

    void loadSettings() override { }
    QList<QAction *> populateToolBar(const QHash<ActionFactory::Action, QAction *> &) override
    {
        return {};
    }
    // Keeps the whole sequence of calls: entering and leaving once gives {true, false}, and a
    // doubled call shows up as an extra entry.
    void setFullScreenMode(bool on) override { fullScreenModes.append(on); }
    // Null is the case under test: code that wants the tool bar's height or button style has no
    // widget to ask.
    QWidget *qtWidget() const override { return nullptr; }
    void restoreToolBar() override
    {
        // The constructor takes any QMainWindow, so this cast can give null; the helper's flag is
        // then recorded as false instead of being read through a null pointer.
        auto *mac = qobject_cast<MainWindow_mac *>(m_window);
        // Both flags are sampled at the moment of the call, because they pass: after the switch is
        // over, isChanging() no longer tells whether the restore came during it.
        restores.append({m_window->windowState().testFlag(Qt::WindowFullScreen),
                         mac && mac->fullScreenHelper()->isChanging()});
    }
    SearchField *searchField() const override { return m_searchField; }
    void setEventLog(EventLog *) override { }
    QWidget *getActionButtonWidget(ActionFactory::Action) override { return nullptr; }

    struct Restore
    {
        bool windowFullScreen;
        bool helperChanging;
    };
    // One entry for each restoreToolBar call, in call order, so the size is also the number of
    // restores.
    QList<Restore> restores;
    QList<bool> fullScreenModes;

public slots:
    // The window asks for a refresh after every sync.
    void refresh() { }

private:
    SearchField *m_searchField;
    QMainWindow *m_window;
};

// Gives windows the bare tool bar instead of the usual one.
class MacTestBareToolBarFactory : public WidgetFactory
{
public:
    MainToolBarBase *createMainToolBar(QMenu *, SearchField *searchField,
                                       QMainWindow *window) const override
    {
        return new MacTestBareToolBar(searchField, window);
    }
};

// The macOS window under macOS styling on this desktop: the details pane's
// status bar button, full screen through the helper, the default geometry.
class MainWindowMacTest : public QObject
{
    Q_OBJECT

    static MainWindow_mac *showMac(MainWindowFixture &fixture,
                                   const WidgetFactory *factory = nullptr)
    {
        fixture.library.close();
        auto *window = new MainWindow_mac(factory);
        // The fixture takes the window before it is shown, so the early return below leaves no
        // window without an owner.
        fixture.window.reset(window);
        window->show();
        // A window that is not exposed in time gives null, which is why the tests check the result
        // before they use it.
        if (!QTest::qWaitForWindowExposed(window, TestTime::scaled(5000)))
            return nullptr;
        // Events left over from showing are handled first, so they cannot undo the size set next.
        // The second round lets the new size reach the child widgets before a test measures them.
        QCoreApplication::processEvents();
        window->resize(1280, 800);
        QCoreApplication::processEvents();
        return window;
    }

    static QImage iconImage(const QIcon &icon)
    {
        // One fixed size and one pixel format make QImage's comparison a comparison of pixels;
        // images of different formats are unequal even when they look alike.
        return icon.pixmap(QSize(18, 14)).toImage().convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    void init()
    {
        m_styling = Platform::stylingOperatingSystem();
        Platform::setStylingOperatingSystem(Platform::Mac);
    }
    // Qt Test runs this after a failed test too, so a failure does not leave Mac styling on for
    // the tests that follow.
    void cleanup() { Platform::setStylingOperatingSystem(m_styling); }

    void paneButtonFollowsThePane()
    {
        MainWindowFixture fixture;
        MainWindow_mac *window = showMac(fixture);
        QVERIFY(window);
        PushStatusbarButton *button = window->showHidePaneButton();
        auto *statusBar = fixture.find<QStatusBar>("statusBar");
        QVERIFY(button->isVisible());
        QVERIFY(statusBar->isAncestorOf(button));
        // At the right of the status bar.
        const QRect inBar(button->mapTo(statusBar, QPoint(0, 0)), button->size());
        // If the bar spans the window's 1280 pixels, the button has to start to the right of 960.
        QVERIFY2(inBar.left() > statusBar->width() * 3 / 4, qPrintable(QString::number(inBar.left())));

        auto *action = fixture.find<QAction>("showHidePane");
        auto *splitter = fixture.find<SplitterToggle>("rightPaneSplitter");
        const QImage collapse = iconImage(QIcon(":/icons/misc/actions/right-sidebar-collapse.png"));
        const QImage expand = iconImage(QIcon(":/icons/misc/actions/right-sidebar-expand.png"));
        // These two checks give the later icon comparisons their meaning: a null image would match
        // another null one, and two equal icons would hide a button that never changes.
        QVERIFY(!collapse.isNull());
        QVERIFY(collapse != expand);
        QVERIFY(splitter->isCollapsablePaneVisible());
        QCOMPARE(action->text(), QStringLiteral("Hide Document Details"));
        QCOMPARE(iconImage(button->icon()), collapse);

        // The user drags the handle to the right edge: the pane closes.
        QSplitterHandle *handle = splitter->handle(1);
        // The grip is in the handle's own coordinates. Index 1 is the first handle a user can
        // drag, as QSplitter keeps handle 0 hidden.
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // A splitter handle follows a move only while the event says that the left button is held,
        // so the event is built by hand with that state. Moving by the splitter's full width ends
        // beyond the right edge wherever the handle started.
        QMouseEvent move(QEvent::MouseMove, grip + QPoint(splitter->width(), 0),
                         handle->mapToGlobal(grip + QPoint(splitter->width(), 0)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(splitter->width(), 0));
        QTRY_VERIFY(!splitter->isCollapsablePaneVisible());
        // The text is polled, and the icon is then compared without waiting: by the time the text
        // has changed, the icon must have changed as well.
        QTRY_COMPARE(action->text(), QStringLiteral("Show Document Details"));
        QCOMPARE(iconImage(button->icon()), expand);

        // A click on the button triggers the action.
        QSignalSpy triggered(action, &QAction::triggered);
        // The spy was made after the drag, so the count of one belongs to this click alone.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
    }

    void leavingFullScreenRestoresTheToolBar()
    {
        MainWindowFixture fixture;
        MainWindow_mac *window = showMac(fixture);
        QVERIFY(window);
        MacFullScreenHelper *helper = window->fullScreenHelper();
        // Without the system's own full-screen support the helper has no transition to wait for,
        // which is why isChanging() is expected to be false as soon as setFullScreen returns.
        QVERIFY(!helper->isLionFullScreenSupported());
        QSignalSpy changed(helper, &MacFullScreenHelper::fullScreenChanged);
        auto *toolBar = qobject_cast<QToolBar *>(window->mainToolBar()->qtWidget());
        QVERIFY(toolBar);
        auto *menuBar = fixture.find<QWidget>("menubar");

        window->setFullScreen(true);
        QVERIFY(!helper->isChanging());
        QTRY_VERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
        // The count runs over the whole round trip, one after entering and two after leaving, so a
        // missing or repeated signal fails one of the two checks.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!menuBar->isVisible());
        QVERIFY(window->isViewerFullScreen());

        window->setFullScreen(false);
        QTRY_VERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!helper->isChanging());
        QVERIFY(menuBar->isVisible());
        QVERIFY(toolBar->isVisible());
        QVERIFY(!window->isViewerFullScreen());
    }

    void everyViewModeShowsTextsUnderTheToolBarIcons()
    {
        MainWindowFixture fixture;
        MainWindow_mac *window = showMac(fixture);
        QVERIFY(window);
        auto *toolBar = qobject_cast<QToolBar *>(window->mainToolBar()->qtWidget());
        QVERIFY(toolBar);
        for (MainWindow::ViewMode mode : {MainWindow::PdfViewerMode, MainWindow::TrashMode,
                                          MainWindow::WebPageMode, MainWindow::LibraryMode}) {
            // The style is spoiled before each mode, so the check holds only if setViewMode sets
            // it again. Without this line the first mode's result would carry over to the other
            // three.
            toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
            window->setViewMode(mode);
            QCOMPARE(window->viewMode(), mode);
            QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
    }

    void defaultGeometryLeavesRoomForTheToolBar()
    {
        MainWindowFixture fixture;
        MainWindow_mac *window = showMac(fixture);
        QVERIFY(window);
        // The qualified call bypasses the override and gives the plain rectangle. With a base
        // height of 800 and a tool bar 50 high, the override has to return a height of 750 at the
        // same top left corner.
        const QRect base = window->MainWindow::defaultGeometry();
        QWidget *toolBar = window->mainToolBar()->qtWidget();
        // A height of zero would make the two rectangles equal, and the comparison would prove
        // nothing.
        QVERIFY(toolBar && toolBar->height() > 0);
        QCOMPARE(window->defaultGeometry(),
                 base.adjusted(0, 0, 0, -toolBar->height()));
    }

    void leavingFullScreenRestoresABareToolBar()
    {
        MainWindowFixture fixture;
        const MacTestBareToolBarFactory factory;
        MainWindow_mac *window = showMac(fixture, &factory);
        QVERIFY(window);
        auto *toolBar = qobject_cast<MacTestBareToolBar *>(window->mainToolBar());
        QVERIFY(toolBar);

        window->setFullScreen(true);
        QTRY_VERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
        // Entering full screen passes the mode on to the tool bar but must not restore it.
        QCOMPARE(toolBar->restores.size(), 0);
        QCOMPARE(toolBar->fullScreenModes, QList<bool> {true});

        window->setFullScreen(false);
        QTRY_VERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));
        // Once, after the window left full screen, inside the helper's bracket.
        QCOMPARE(toolBar->restores.size(), 1);
        // The two flags pin the order: the window state changes, then the tool bar is restored,
        // then the helper ends its change. An earlier restore would have recorded windowFullScreen
        // as true, a later one helperChanging as false.
        QVERIFY(!toolBar->restores.first().windowFullScreen);
        QVERIFY(toolBar->restores.first().helperChanging);
        QCOMPARE(toolBar->fullScreenModes, (QList<bool> {true, false}));

        // Escape in full screen leaves it the same way.
        window->setFullScreen(true);
        QTRY_VERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
        // Still the restore from the first round; Escape has to add exactly one more.
        QCOMPARE(toolBar->restores.size(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));
        QCOMPARE(toolBar->restores.size(), 2);
    }

    void withoutAToolBarWidgetTheBaseGeometryAndStylesStay()
    {
        MainWindowFixture fixture;
        const MacTestBareToolBarFactory factory;
        MainWindow_mac *window = showMac(fixture, &factory);
        QVERIFY(window);
        QVERIFY(!window->mainToolBar()->qtWidget());
        QVERIFY(!window->findChild<QToolBar *>(QStringLiteral("mainWindowToolbar")));
        // With no tool bar height to take off, the override has to return the base rectangle
        // unchanged.
        QCOMPARE(window->defaultGeometry(), window->MainWindow::defaultGeometry());

        for (MainWindow::ViewMode mode : {MainWindow::PdfViewerMode, MainWindow::TrashMode,
                                          MainWindow::WebPageMode, MainWindow::LibraryMode}) {
            // There is no button style to compare here; what counts is that each switch goes
            // through with a null widget and the mode is taken.
            window->setViewMode(mode);
            QCOMPARE(window->viewMode(), mode);
        }
    }

private:
    // Overwritten by init() before cleanup() reads it, so the initial value never takes effect.
    Platform::OperatingSystem m_styling = Platform::Linux;
};

// The include that follows brings in moc's output, needed here because the Q_OBJECT classes are
// declared in a source file and not in a header.
CORVANTA_TEST_CLASS(MainWindowMacTest)
#include "tst_MainWindowMac.moc"
