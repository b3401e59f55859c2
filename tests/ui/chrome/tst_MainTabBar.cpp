/*
 * Drives the main tab bar with synthetic mouse and key events and checks when it shows, which tabs
 * it offers to close and which tab the shortcuts select. A small window helper puts the unclosable
 * library tab at index 0 and viewer tabs from index 1, so the expected indexes follow from the
 * number of viewer tabs. Platform-dependent behaviour is chosen through StylingPlatformScope,
 * created before the widgets. The last test leaves the bar aside and checks how a tab stack
 * controller clears, restores or replaces the selection in a list of collections.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/StylingPlatformScope.h"
#include "ui/UiMouse.h"

#include "ui/mainWindow/LibraryTabStackController.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/chrome/TabBarShortcuts.h"
#include "ui/chrome/TabCloseButton.h"

#include <QListView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

// Lets the enum serve as a test data column and be fetched by QFETCH.
Q_DECLARE_METATYPE(Platform::OperatingSystem)

namespace {

// A window with the tab bar on top, the library tab made unclosable as the
// main window makes it, and viewer tabs after it.
struct TabBarWindow
{
    // Shown at the end, with its tabs in place: TabBarWindow(2) has the library at 0 and papers at
    // 1 and 2. The default of 0 leaves the library alone.
    explicit TabBarWindow(int viewerTabs = 0)
    {
        window.resize(600, 200);
        auto *layout = new QVBoxLayout(&window);
        bar = new MainTabBar(&window);
        layout->addWidget(bar);
        layout->addStretch();
        bar->addTab(QStringLiteral("Library"));
        bar->setTabClosable(0, false);
        for (int i = 0; i < viewerTabs; ++i)
            bar->addTab(QStringLiteral("Paper %1").arg(i + 1));
        window.show();
    }
    // isVisibleTo tells whether the bar would show along with the window, so the answer does not
    // depend on the window being exposed yet.
    bool barShown() const { return bar->isVisibleTo(&window); }

    QWidget window;
    MainTabBar *bar;
};

// Renders the widget into an image instead of reading the screen, so other windows on top do not
// affect the colour.
QColor tabBarTestPixel(QWidget *widget, const QPoint &at)
{
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

// A slot ending in _data fills a table, and the slot of the same name without the suffix runs once
// for each row.
class MainTabBarTest : public QObject
{
    Q_OBJECT

private slots:
    void shownWithMoreThanOneTabOutsideFullScreen()
    {
        TabBarWindow tabs;
        QVERIFY(!tabs.barShown());
        tabs.bar->addTab(QStringLiteral("Paper"));
        QVERIFY(tabs.barShown());
        tabs.bar->removeTab(1);
        QVERIFY(!tabs.barShown());

        // Full screen starts with one tab and the bar already hidden; growing to three tabs must
        // not bring it back until the mode ends.
        tabs.bar->setFullScreenMode(true);
        tabs.bar->addTab(QStringLiteral("Paper"));
        tabs.bar->addTab(QStringLiteral("Web page"));
        QVERIFY(!tabs.barShown());
        tabs.bar->setFullScreenMode(false);
        QVERIFY(tabs.barShown());
    }

    void middleClickClosesViewerTabsOnly_data()
    {
        QTest::addColumn<Platform::OperatingSystem>("styling");
        QTest::newRow("mac") << Platform::Mac;
        QTest::newRow("linux") << Platform::Linux;
    }

    void middleClickClosesViewerTabsOnly()
    {
        QFETCH(Platform::OperatingSystem, styling);
        StylingPlatformScope scope(styling);
        TabBarWindow tabs(1);
        QVERIFY(QTest::qWaitForWindowExposed(&tabs.window, TestTime::scaled(5000)));
        QSignalSpy closeRequests(tabs.bar, &QTabBar::tabCloseRequested);

        // A middle click on the library tab and a left click on a viewer tab must both leave the
        // count at 0; the third click combines the middle button with a closable tab.
        QTest::mouseClick(tabs.bar, Qt::MiddleButton, Qt::NoModifier,
                          tabs.bar->tabRect(0).center());
        QCOMPARE(closeRequests.count(), 0);
        QTest::mouseClick(tabs.bar, Qt::LeftButton, Qt::NoModifier, tabs.bar->tabRect(1).center());
        QCOMPARE(closeRequests.count(), 0);
        QTest::mouseClick(tabs.bar, Qt::MiddleButton, Qt::NoModifier,
                          tabs.bar->tabRect(1).center());
        QCOMPARE(closeRequests.count(), 1);
        QCOMPARE(closeRequests.first().first().toInt(), 1);
        QVERIFY(!tabs.bar->showCloseButtonOnTab(0));
        QVERIFY(tabs.bar->showCloseButtonOnTab(1));
        // Tabs 0 and 1 exist, so 7 is out of range and must yield false.
        QVERIFY(!tabs.bar->showCloseButtonOnTab(7));
    }

    // Under the Mac look only the closable tab under the mouse shows its
    // close button, and that button asks for its own tab to close.
    void closeButtonFollowsTheMouse()
    {
        StylingPlatformScope scope(Platform::Mac);
        TabBarWindow tabs(2);
        QVERIFY(QTest::qWaitForWindowExposed(&tabs.window, TestTime::scaled(5000)));
        QSignalSpy closeRequests(tabs.bar, &QTabBar::tabCloseRequested);
        auto button = [&tabs](int tab) {
            return qobject_cast<TabCloseButton *>(tabs.bar->tabButton(tab, QTabBar::LeftSide));
        };
        // All three tabs carry a button, the library's included; being closable decides whether it
        // can show.
        QVERIFY(button(0) && button(1) && button(2));
        QVERIFY(!button(1)->isVisible() && !button(2)->isVisible());

        QTest::mouseMove(tabs.bar, tabs.bar->tabRect(0).center());
        QVERIFY(!button(0)->isVisible());
        // A zero maximum size keeps the library's hidden button from taking room in the tab.
        QCOMPARE(button(0)->maximumSize(), QSize(0, 0));

        QTest::mouseMove(tabs.bar, tabs.bar->tabRect(1).center());
        QVERIFY(button(1)->isVisible());
        QVERIFY(!button(2)->isVisible());

        QTest::mouseMove(tabs.bar, tabs.bar->tabRect(2).center());
        QVERIFY(!button(1)->isVisible());
        QVERIFY(button(2)->isVisible());

        QTest::mouseClick(button(2), Qt::LeftButton);
        QCOMPARE(closeRequests.count(), 1);
        QCOMPARE(closeRequests.first().first().toInt(), 2);

        // Moving to the unclosable tab must hide the last button too, not just moving to another
        // closable one.
        QTest::mouseMove(tabs.bar, tabs.bar->tabRect(0).center());
        QVERIFY(!button(2)->isVisible());
    }

    // There are three tabs, indexes 0 to 2. Ctrl+9 means the last tab, so it gives 2 and not a
    // ninth tab; Ctrl+5 has no target and leaves the start index. Next and previous wrap: from 2
    // forward to 0, from 0 back to 2.
    void shortcutsSelectTabs_data()
    {
        QTest::addColumn<Platform::OperatingSystem>("styling");
        QTest::addColumn<int>("start");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("expected");

        const auto linux = Platform::Linux;
        const auto mac = Platform::Mac;
        QTest::newRow("Ctrl+9 the last") << linux << 0 << QKeySequence("Ctrl+9") << 2;
        QTest::newRow("Ctrl+3 the third") << linux << 0 << QKeySequence("Ctrl+3") << 2;
        QTest::newRow("Ctrl+1 the library") << linux << 2 << QKeySequence("Ctrl+1") << 0;
        QTest::newRow("Ctrl+5 nothing new") << linux << 1 << QKeySequence("Ctrl+5") << 1;
        QTest::newRow("next from the last") << linux << 2 << QKeySequence("Ctrl+Tab") << 0;
        QTest::newRow("previous from the library")
                << linux << 0 << QKeySequence("Ctrl+Shift+Tab") << 2;
        QTest::newRow("page down") << linux << 0 << QKeySequence("Ctrl+PgDown") << 1;
        QTest::newRow("page up") << linux << 0 << QKeySequence("Ctrl+PgUp") << 2;
        // In Qt's key names on a Mac, Ctrl is the Command key and Meta the Control key, hence Meta
        // for the Tab pair.
        QTest::newRow("mac Ctrl+9") << mac << 0 << QKeySequence("Ctrl+9") << 2;
        QTest::newRow("mac next") << mac << 2 << QKeySequence("Meta+Tab") << 0;
        QTest::newRow("mac previous") << mac << 0 << QKeySequence("Meta+Shift+Tab") << 2;
        QTest::newRow("mac arrow right") << mac << 1 << QKeySequence("Ctrl+Alt+Right") << 2;
        QTest::newRow("mac arrow left") << mac << 1 << QKeySequence("Ctrl+Alt+Left") << 0;
    }

    void shortcutsSelectTabs()
    {
        QFETCH(Platform::OperatingSystem, styling);
        QFETCH(int, start);
        QFETCH(QKeySequence, keys);
        QFETCH(int, expected);
        StylingPlatformScope scope(styling);
        TabBarWindow tabs(2);
        new TabBarShortcuts(tabs.bar);
        // Qt matches window shortcuts only in the active window, so being exposed is not enough
        // here.
        tabs.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tabs.window, TestTime::scaled(5000)));
        tabs.bar->setCurrentIndex(start);

        QTest::keySequence(&tabs.window, keys);
        QCOMPARE(tabs.bar->currentIndex(), expected);
    }

    // Pressed, then the mouse-over picture while dragged out with the button
    // held, and pressed again when the mouse comes back.
    void closeButtonShowsItsState()
    {
        StylingPlatformScope scope(Platform::Mac);
        QWidget window;
        auto *button = new TabCloseButton(&window);
        button->resize(button->sizeHint());
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QCOMPARE(button->sizeHint(), QSize(14, 14));

        const QImage mouseOver(QStringLiteral(":/images/mac/tab-close-button-mouseover.png"));
        const QImage pressed(QStringLiteral(":/images/mac/tab-close-button-mousedown.png"));
        // A probe point inside the 14 by 14 button. The check below makes sure the two pictures
        // differ there; otherwise the later colour comparisons could not tell the states apart.
        const QPoint onTheDisk(7, 2);
        QVERIFY(pressed.pixelColor(onTheDisk) != mouseOver.pixelColor(onTheDisk));

        QEvent enter(QEvent::HoverEnter);
        QApplication::sendEvent(button, &enter);
        QCOMPARE(button->state(), TabCloseButton::MouseOver);
        QCOMPARE(tabBarTestPixel(button, onTheDisk), mouseOver.pixelColor(onTheDisk));

        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
        QCOMPARE(button->state(), TabCloseButton::Pressed);
        QCOMPARE(tabBarTestPixel(button, onTheDisk), pressed.pixelColor(onTheDisk));

        // x = 30 is outside the 14 pixel width while the left button is still held, so the state
        // falls back to mouse-over; (6, 6) is inside again and restores pressed.
        sendUiMouse(button, QEvent::MouseMove, QPoint(30, 7), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(button->state(), TabCloseButton::MouseOver);
        QCOMPARE(tabBarTestPixel(button, onTheDisk), mouseOver.pixelColor(onTheDisk));

        sendUiMouse(button, QEvent::MouseMove, QPoint(6, 6), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(button->state(), TabCloseButton::Pressed);
        QCOMPARE(tabBarTestPixel(button, onTheDisk), pressed.pixelColor(onTheDisk));

        // A move without the button and the release change nothing.
        sendUiMouse(button, QEvent::MouseMove, QPoint(30, 7), Qt::NoButton, Qt::NoButton);
        QCOMPARE(button->state(), TabCloseButton::Pressed);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        QCOMPARE(button->state(), TabCloseButton::Pressed);

        // The end of the hover is what returns the button to normal, since the release above left
        // it pressed.
        QEvent leave(QEvent::HoverLeave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(button->state(), TabCloseButton::Normal);
    }

    void otherPageHidesTheCollectionSelection_data()
    {
        QTest::addColumn<bool>("userChoosesMeanwhile");
        QTest::newRow("back to the list") << false;
        QTest::newRow("collection chosen meanwhile") << true;
    }

    void otherPageHidesTheCollectionSelection()
    {
        QFETCH(bool, userChoosesMeanwhile);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *folders = new QListView(&window);
        folders->setObjectName(QStringLiteral("foldersView"));
        QStandardItemModel model;
        for (const char *name : {"All Documents", "Recently Added", "Favourites"})
            model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        folders->setModel(&model);
        auto *stack = new QStackedWidget(&window);
        stack->setObjectName(QStringLiteral("libraryTabStack"));
        auto *documents = new QWidget;
        documents->setObjectName(QStringLiteral("layoutWidget"));
        stack->addWidget(documents);
        layout->addWidget(folders);
        layout->addWidget(stack);
        LibraryTabStackController controller(stack, folders, documents);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view.
        auto clickRow = [folders, &model](int row) {
            QTest::mouseClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier,
                              folders->visualRect(model.index(row, 0)).center());
        };
        auto selectedRows = [folders] {
            QList<int> rows;
            for (const QModelIndex &index : folders->selectionModel()->selectedIndexes())
                rows.append(index.row());
            return rows;
        };
        clickRow(1);
        QCOMPARE(selectedRows(), QList<int>({1}));

        // Showing another page clears the list's selection. Row 1 has to be remembered meanwhile,
        // because going back to the documents brings it back.
        auto *webPage = new QWidget;
        controller.showWidget(webPage);
        QVERIFY(controller.isCurrentWidget(webPage));
        QVERIFY(selectedRows().isEmpty());

        // A click on row 2 switches to the documents by itself and wins over the remembered row 1;
        // returning through showWidget restores row 1.
        if (userChoosesMeanwhile) {
            clickRow(2);
            QVERIFY(controller.isCurrentWidget(documents));
            QCOMPARE(selectedRows(), QList<int>({2}));
        } else {
            controller.showWidget(documents);
            QCOMPARE(selectedRows(), QList<int>({1}));
        }
        // hideWidget takes the page out of the stack but does not destroy it, so the test deletes
        // it.
        controller.hideWidget(webPage);
        QCOMPARE(stack->indexOf(webPage), -1);
        delete webPage;
    }
};

CORVANTA_TEST_CLASS(MainTabBarTest)
#include "tst_MainTabBar.moc"
