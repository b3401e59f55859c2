/*
 * Checks the main window as it stands right after it opens, and in one case what is left once it
 * closes. Each test builds its own MainWindowFixture and finds widgets, menus and actions by
 * object name, so a renamed object in the form fails here. Tests of names, texts and stored state
 * call open(); those that read pixels or on-screen visibility call show(). Menus are compared as
 * whole ordered lists. The styling test runs once per row of its data function, with the platform
 * scope set up before the window.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/chrome/SearchField.h"
#include "ui/StylingPlatformScope.h"
#include "ui/chrome/ToolBarActionWidget.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QtTest>

// The window's form as a user first sees it: names, texts, menus and the
// platform styling of its panes.
class MainWindowFormTest : public QObject
{
    Q_OBJECT

private slots:
    void windowOverRealLibraryBuildsAndTearsDown()
    {
        MainWindowFixture fixture;
        // Added before the window opens, so that the window starts over a library with content in
        // it.
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept paper"));
        MainWindow *window = fixture.open();

        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Corvanta Dorazer"));
        QVERIFY(window->dataStore());
        QVERIFY(qobject_cast<RemoteDataStore *>(window->dataStore())->isOpen());
        // A comparison of pointers: the window and the global service have to share one store
        // object, and a second store opened over the same file would fail.
        QCOMPARE(IDatabaseService::instance()->dataStore().data(), window->dataStore());
        QVERIFY(window->eventLog());
        QCOMPARE(window->centralWidget(), fixture.find("centralWidget"));
        // QCOMPARE takes two arguments of one type, hence the casts to the QWidget pointer that
        // find() gives.
        QCOMPARE(static_cast<QWidget *>(window->statusBar()), fixture.find("statusBar"));
        QCOMPARE(static_cast<QWidget *>(window->menuBar()), fixture.find("menubar"));

        // Taken while the window lives. A QPointer turns null when its object is destroyed, so the
        // check after close() shows that the store was deleted, not merely dropped from the
        // service.
        QPointer<QObject> store(window->dataStore());
        fixture.close();
        QVERIFY(store.isNull());
        QVERIFY(!IDatabaseService::instance()->dataStore());
        // No connection of the window is left on the library file: the last
        // one to close took the write-ahead log back into it.
        const QFileInfo wal(fixture.library.path() + QStringLiteral("-wal"));
        // A missing log and an empty one both pass: neither holds pages still to be merged. A
        // failure prints the size left over.
        QVERIFY2(!wal.exists() || wal.size() == 0, qPrintable(QString::number(wal.size())));
    }

    void formTexts()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();

        QCOMPARE(fixture.find("noDocsLabel")->property("text").toString(),
                 QStringLiteral("No docs."));
        QStringList titles;
        for (QAction *action : window->menuBar()->actions())
            titles.append(action->text());
        // Titles are compared with their access keys (the ampersands) and in order; "Go" has none.
        QCOMPARE(titles, (QStringList {"&File", "&Edit", "&View", "Go", "&Tools", "&Help"}));

        // Separators are written as a dash, so the list below fixes the grouping as well as the
        // order: "actionEmptyTrash" has to be followed by a separator before "actionImportMenu".
        QStringList fileEntries;
        auto *menuFile = fixture.find<QMenu>("menuFile");
        for (QAction *action : menuFile->actions())
            fileEntries.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(fileEntries,
                 (QStringList {"actionImportFile", "actionImportFolder", "actionWatchFolder",
                               "actionManualEntry", "actionEmptyTrash", "-", "actionImportMenu",
                               "actionExport", "actionManualMerge", "-", "actionCloseViewerTab",
                               "actionExportWithAnnotations", "actionViewerPrint", "-",
                               "removeDocumentAction", "removeDocumentActionTrashContext",
                               "restoreDocumentAction", "removeFromFolderAction",
                               "renameDocumentAction", "synchronizeAction", "-",
                               "actionSignOut", "actionQuit"}));
        auto *importFile = fixture.find<QAction>("actionImportFile");
        QCOMPARE(importFile->text(), QStringLiteral("Add Files..."));
        QCOMPARE(importFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(fixture.find<QAction>("actionImportFolder")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        QCOMPARE(fixture.find<QAction>("actionQuit")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Q")));
        // A widget without a locale of its own follows its parent or the default, which could
        // differ from one machine to the next.
        QCOMPARE(menuFile->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void viewActionsAndStackRightAfterSetup()
    {
        MainWindowFixture fixture;
        QVERIFY(fixture.open());

        // An exclusive group has one checked action at a time, so checkedAction() names the view
        // mode, and the page on top of the stack has to agree with it.
        auto *group = fixture.find<QActionGroup>("viewAsActionGroup");
        QVERIFY(group->isExclusive());
        QCOMPARE(group->checkedAction(), fixture.find<QAction>("actionViewAsEntries"));
        QCOMPARE(fixture.find<QStackedWidget>("libraryViewStack")->currentWidget(),
                 fixture.find("libraryViewDocuments"));
        // isHidden() tells the widget's own state; isVisible() would be false for all three
        // whenever the window itself is off screen.
        QVERIFY(fixture.find("deduplicationView")->isHidden());
        QVERIFY(fixture.find("noDocsLabel")->isHidden());
        QVERIFY(fixture.find("libraryMessage")->isHidden());
    }

    // Each platform's rules select on the "os" property of the two framed
    // panes above the list; with Linux styling only the base rules apply.
    void platformStyling_data()
    {
        // The enum travels as an int, which QTest fetches without a registered metatype, and the
        // test casts it back.
        QTest::addColumn<int>("os");
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("sideBorders");
        QTest::addColumn<bool>("topBorder");
        QTest::newRow("linux") << int(Platform::Linux) << "linux" << false << false;
        QTest::newRow("windows") << int(Platform::Windows) << "windows" << true << false;
        QTest::newRow("mac") << int(Platform::Mac) << "mac" << false << true;
    }

    void platformStyling()
    {
        QFETCH(int, os);
        QFETCH(QString, property);
        QFETCH(bool, sideBorders);
        QFETCH(bool, topBorder);
        // Declared above the fixture, so the platform is set before the window is built and stays
        // set until the window is gone, as locals are destroyed in reverse order.
        StylingPlatformScope styling {Platform::OperatingSystem(os)};
        MainWindowFixture fixture;
        QVERIFY(fixture.show(QSize(900, 600)));

        QWidget *frame = fixture.find("topMiddleFrame");
        QCOMPARE(frame->property("os").toString(), property);
        QCOMPARE(fixture.find("centralSearchFieldFrame")->property("os").toString(), property);

        // Empty, the frame would be too low to show its borders.
        frame->setFixedHeight(40);
        QTRY_COMPARE(frame->height(), 40);
        const QImage image = frame->grab().toImage();
        // More than 2 pixels each way keeps the sample points apart: at a width of 3 they are
        // columns 0, 1 and 2, and at a height of 3 the middle row 1 is clear of the top row.
        QVERIFY(image.width() > 2 && image.height() > 2);
        const QColor windowsBorder(QStringLiteral("#787878"));
        const QColor macBorder(QStringLiteral("#B1B1B1"));
        const int middle = image.height() / 2;
        // Comparing each result with its flag tests absence as well as presence: in the "linux"
        // row all three must be false. The sides are sampled at mid-height and the top at
        // mid-width, so that no sample falls on a corner where two borders could meet.
        QCOMPARE(image.pixelColor(0, middle) == windowsBorder, sideBorders);
        QCOMPARE(image.pixelColor(image.width() - 1, middle) == windowsBorder, sideBorders);
        QCOMPARE(image.pixelColor(image.width() / 2, 0) == macBorder, topBorder);
    }

    void toolBarShowsTheCommandsAndTheSearch()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        MainToolBarBase *mainToolBar = window->mainToolBar();
        auto *toolBar = fixture.find<QToolBar>("mainWindowToolbar");
        QVERIFY(toolBar);
        QCOMPARE(mainToolBar->qtWidget(), toolBar);
        QVERIFY(toolBar->isVisible());

        // Thirteen buttons (coloured annotations are off), the search field
        // and the profile area.
        int placed = 0;
        // Counts the actions whose widget casts to ToolBarActionWidget; separators and other
        // widgets add 0. The sum expected is 13 + 1 + 1 = 15.
        for (QAction *action : toolBar->actions())
            placed += qobject_cast<ToolBarActionWidget *>(toolBar->widgetForAction(action)) ? 1 : 0;
        QCOMPARE(placed, 15);
        QVERIFY(toolBar->isAncestorOf(mainToolBar->searchField()));
        QVERIFY(mainToolBar->searchField()->isVisible());
        for (ActionFactory::Action id : {ActionFactory::NewDocument, ActionFactory::Synchronize,
                                         ActionFactory::Help, ActionFactory::Select,
                                         ActionFactory::Pan, ActionFactory::ZoomIn}) {
            QWidget *button = mainToolBar->getActionButtonWidget(id);
            QVERIFY2(button && toolBar->isAncestorOf(button), qPrintable(QString::number(id)));
        }

        // The viewer's tools wait for a viewer tab; the library's commands show.
        QTRY_VERIFY(!mainToolBar->getActionButtonWidget(ActionFactory::Pan)->isVisible());
        QVERIFY(!mainToolBar->getActionButtonWidget(ActionFactory::ZoomIn)->isVisible());
        QVERIFY(mainToolBar->getActionButtonWidget(ActionFactory::Synchronize)->isVisible());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file: its
// meta-object code is compiled in from there.
CORVANTA_TEST_CLASS(MainWindowFormTest)
#include "tst_MainWindowForm.moc"
