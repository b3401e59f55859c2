/*
 * Drives the viewer's tool, zoom, rotation and colour actions through menu entries, tool bar
 * clicks and mouse drags, and checks what reaches the PDF tabs. A test builds its own fixture,
 * which puts the shared actions and their controller on top of the tabs, and in most cases opens a
 * tab with openCurrent() before it acts. Results are read back from the tab's widget, from the
 * text and checked state of the group actions, and from the highlights in the library store.
 * Several tests open a second tab to tell shared state, such as the tool, from per-tab state, such
 * as the rotation.
 */
#include "common/TestRegistry.h"
#include "ui/ViewerTabsFixture.h"

#include "data/AnnotationService.h"
#include "localData/PdfHighlight.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "ui/mainWindow/MainWindowViewerActions.h"
#include "ui/mainWindow/MainWindowViewerActionsController.h"
#include "ui/actions/ActionFactory.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ColorMenuSelector.h"
#include "ui/widgets/PopoverWidget.h"

#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The viewer actions and their controller over the window's tabs, with the
// select, highlight and colour buttons on a tool bar as the window shows them.
struct ViewerActionsFixture : ViewerTabsFixture
{
    ViewerActionsFixture()
        : actions(&window, &factory)
        , viewerActions(&actions, controller.data(), &window)
        , toolBar(new QToolBar(&window))
    {
        // The window shows each group's default entry on its button.
        showEntry(actions.zoomAction, actions.zoomModeFitWidthAction);
        showEntry(actions.selectAction, actions.selectFlowAction);
        showEntry(actions.highlightAction, actions.highlightTextAction);
        window.layout()->addWidget(toolBar);
        // The bar holds the action that actionForWidget() returns for it, not the shared action.
        // clickButton() therefore has to ask with the same bar, and it finds a button for these
        // four actions only.
        for (QAction *action : {actions.selectAction, actions.highlightAction,
                                actions.selectColorAction, actions.zoomInAction})
            toolBar->addAction(static_cast<SharedAction *>(action)->actionForWidget(toolBar));
        // Four pages leave room for fitPageKeepsThePage() to go to page 3.
        path = writePdf(QStringLiteral("text.pdf"), 4);
        document = addDocument({path});
    }
    // The colour for new annotations is static and outlives the fixture.
    // colourOfNewAndSelectedAnnotations() sets it to red, which would carry over into later tests
    // without this reset.
    ~ViewerActionsFixture()
    {
        PdfViewerTools::NoteEditTool::setColorForNewAnnotations(Annotation::defaultColor());
    }

    // Copies the entry's look once, with no lasting link between the two actions. The tests
    // compare the group's text() with an entry's text() to tell which entry the button shows.
    static void showEntry(QAction *menuAction, QAction *entry)
    {
        menuAction->setIcon(entry->icon());
        menuAction->setText(entry->text());
        menuAction->setIconText(entry->iconText());
    }

    // Opens a tab on the document's file and makes it current; the tab
    // takes the shared tool as the window's viewer factory gives it.
    int openCurrent()
    {
        const int index = openViewer(document, path);
        // Every tab opened here starts with the mode the controller currently holds; a tab opened
        // by openViewer() alone does not get it from this fixture.
        widget(index)->setToolMode(viewerActions.pdfToolMode());
        // A custom zoom of 1.0 gives the zoom tests a fixed start that does not depend on the
        // window's size.
        widget(index)->setZoomMode(PdfViewState::CustomZoom);
        widget(index)->setZoom(1.0);
        tabBar->setCurrentIndex(index);
        // Lets work queued by the tab change run before the test uses the actions.
        QCoreApplication::processEvents();
        return index;
    }

    // Clicks the button as a user would, so the action must be one that the constructor put on the
    // bar. A failed check returns from this helper only, and the calling test goes on.
    void clickButton(QAction *action)
    {
        QWidget *button
                = toolBar->widgetForAction(static_cast<SharedAction *>(action)->actionForWidget(toolBar));
        QVERIFY(button);
        // The main part of the button, not its menu arrow.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    }

    // The entry of a group's menu, as the user picks it there.
    static QAction *menuEntry(QMenu *menu, QAction *shared)
    {
        return static_cast<SharedAction *>(shared)->actionForWidget(menu);
    }

    // Drags across "Alpha beta" on page 1, as the user selects text.
    void selectText(int index)
    {
        // The drag starts and ends one pixel inside the outer edges of the two words. With "Alpha"
        // starting at x 100 and "beta" ending at x 180, it runs from 101 to 179, so both end
        // points still lie on the words.
        PdfWidgetImpl *view = widget(index);
        const QRect from = wordRect(view, path, QStringLiteral("Alpha"));
        const QRect to = wordRect(view, path, QStringLiteral("beta"));
        QVERIFY(from.isValid() && to.isValid());
        drag(view, QPoint(from.left() + 1, from.center().y()), QPoint(to.right() - 1, to.center().y()));
    }

    // Counts the rows of the whole library, whatever file or tab they belong to. That works
    // because each fixture has its own count starting at 0, as highlightOverSelectedText() checks
    // first.
    int storedHighlights() const
    {
        return store.one(QStringLiteral("SELECT COUNT(*) FROM FileHighlights")).toInt();
    }

    // The declaration order matters: actions is built from the factory and viewerActions from
    // actions, and they are destroyed the other way round.
    ActionFactory factory;
    MainWindowViewerActions actions;
    MainWindowViewerActionsController viewerActions;
    // Owned by the window, which is its parent.
    QToolBar *toolBar;
    QString path;
    Document::Pointer document;
};

} // namespace

// The viewer commands of the tool bar and menus acting on the current tab.
class MainWindowViewerActionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first fixture adds a document.
    void initTestCase() { Document::initClass(); }

    void menusHoldTheirEntries()
    {
        ViewerActionsFixture f;
        // Collects object names in menu order, so the comparisons below notice an extra or moved
        // entry as well as a missing one, while a reworded entry does not matter.
        const auto texts = [](QMenu *menu) {
            QStringList result;
            for (QAction *action : menu->actions())
                result << action->objectName();
            return result;
        };
        QCOMPARE(texts(f.actions.selectionMenu),
                 QStringList({QStringLiteral("selectFlowAction"),
                              QStringLiteral("selectRectangleAction")}));
        QCOMPARE(texts(f.actions.highlightMenu),
                 QStringList({QStringLiteral("highlightTextAction"),
                              QStringLiteral("highlightRectangleAction")}));
        QCOMPARE(texts(f.actions.zoomModeMenu),
                 QStringList({QStringLiteral("zoomModeFitPageAction"),
                              QStringLiteral("zoomModeFitWidthAction"),
                              QStringLiteral("zoomModeCustom")}));
        QCOMPARE(f.actions.selectAction->menu(), f.actions.selectionMenu);
        QCOMPARE(f.actions.selectColorAction->menu(), f.actions.colorMenu);
        // The test has opened no tab yet, so these are the starting values: the group and its flow
        // entry are both checked, and the controller already has a mode to give to the first tab.
        QVERIFY(f.actions.selectAction->isChecked());
        QVERIFY(f.actions.selectFlowAction->isChecked());
        QVERIFY(!f.actions.highlightAction->isChecked());
        QCOMPARE(f.viewerActions.pdfToolMode(), PdfWidget::FlowSelectionMode);
        QVERIFY(f.actions.editMenuSeparator->isSeparator());
    }

    // Choosing the current tool again keeps the selected annotation; another
    // tool drops it and reaches every open tab.
    void toolsAreSharedByAllTabs()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int first = f.openCurrent();
        // This tab is not made through openCurrent(), so a tool found on it later must have been
        // sent to it by the controller.
        const int second = f.openViewer(f.document, f.writePdf(QStringLiteral("two.pdf"), 2));
        // The highlight is put into the selection model directly, without a click on the page. Its
        // hash is that of the first tab's file.
        const Annotation::Pointer highlight(
                PdfHighlight::create({PdfRect(1, QRectF(72, 690, 100, 20))},
                                     ViewerTabsFixture::hashOf(f.path), QString(), QDateTime(),
                                     Annotation::Linked, QString(), QColor())
                        .data());
        f.widget(first)->annotationSelection()->select({highlight});

        f.actions.selectFlowAction->trigger();
        QCOMPARE(f.widget(first)->annotationSelection()->selection().size(), 1);
        QCOMPARE(f.viewerActions.pdfToolMode(), PdfWidget::FlowSelectionMode);

        // Leaving the selection tools has to uncheck the group action too, or the bar would show
        // two tools as active.
        f.actions.panAction->trigger();
        QVERIFY(f.widget(first)->annotationSelection()->selection().isEmpty());
        QCOMPARE(f.widget(first)->toolMode(), PdfWidget::PanMode);
        QCOMPARE(f.widget(second)->toolMode(), PdfWidget::PanMode);
        QVERIFY(f.actions.panAction->isChecked());
        QVERIFY(!f.actions.selectAction->isChecked());

        // A pick in the menu does three things at once: it sets the mode in the tabs, checks the
        // group again and puts the picked entry's text on the group.
        f.menuEntry(f.actions.selectionMenu, f.actions.selectRectangleAction)->trigger();
        QCOMPARE(f.widget(second)->toolMode(), PdfWidget::RectangleSelectionMode);
        QCOMPARE(f.actions.selectAction->text(), f.actions.selectRectangleAction->text());
        QVERIFY(f.actions.selectAction->isChecked());
        QVERIFY(!f.actions.panAction->isChecked());
    }

    // Highlight text over selected text makes one highlight in the library
    // file and returns to the selection tool; the highlight button keeps the
    // entry it showed.
    void highlightOverSelectedText()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int tab = f.openCurrent();
        // The highlight button shows the rectangle entry from its last use.
        f.menuEntry(f.actions.highlightMenu, f.actions.highlightRectangleAction)->trigger();
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::HighlightRectangleMode);
        const QString rectangleText = f.actions.highlightRectangleAction->text();
        QCOMPARE(f.actions.highlightAction->text(), rectangleText);
        // The select button still shows the flow entry, so a plain click leads back to flow
        // selection, which the drag below needs.
        f.clickButton(f.actions.selectAction);
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::FlowSelectionMode);

        f.selectText(tab);
        QVERIFY(f.widget(tab)->hasTextSelection());
        // Selecting text alone stores nothing, so the one row found later comes from the menu
        // entry.
        QCOMPARE(f.storedHighlights(), 0);
        f.menuEntry(f.actions.highlightMenu, f.actions.highlightTextAction)->trigger();

        QCOMPARE(f.storedHighlights(), 1);
        // With text selected the entry acts at once and uses the selection up. The mode stays on
        // flow selection, so the next drag selects text again instead of highlighting it.
        QVERIFY(!f.widget(tab)->hasTextSelection());
        QCOMPARE(f.viewerActions.pdfToolMode(), PdfWidget::FlowSelectionMode);
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::FlowSelectionMode);
        QCOMPARE(f.actions.selectAction->text(), f.actions.selectFlowAction->text());
        QVERIFY(f.actions.selectAction->isChecked());
        // The one-off use must not replace the rectangle entry on the button, or the next click
        // there would start another tool than the one last chosen.
        QCOMPARE(f.actions.highlightAction->text(), rectangleText);
        QVERIFY(!f.actions.highlightAction->isChecked());
        QVERIFY(!f.actions.highlightTextAction->isChecked());
        // The bar belongs to a selection, and none is left.
        QVERIFY(!f.widget(tab)->viewerSelectionActionBar()->actionBar()->isVisible());
    }

    // A click on a group's button repeats the entry it shows.
    void buttonsRepeatTheirEntry()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int tab = f.openCurrent();
        // The first click uses the entry that the fixture's constructor put on the button, before
        // any menu pick.
        f.clickButton(f.actions.highlightAction);
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::HighlightTextMode);
        QVERIFY(f.actions.highlightAction->isChecked());
        QVERIFY(!f.actions.selectAction->isChecked());

        // After these two picks both groups show their rectangle entry. The clicks below must
        // bring back those entries and not the defaults, so the select button gives
        // RectangleSelectionMode instead of FlowSelectionMode.
        f.menuEntry(f.actions.selectionMenu, f.actions.selectRectangleAction)->trigger();
        f.menuEntry(f.actions.highlightMenu, f.actions.highlightRectangleAction)->trigger();
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::HighlightRectangleMode);
        f.clickButton(f.actions.selectAction);
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::RectangleSelectionMode);
        f.clickButton(f.actions.highlightAction);
        QCOMPARE(f.widget(tab)->toolMode(), PdfWidget::HighlightRectangleMode);
        QVERIFY(f.actions.highlightRectangleAction->isChecked());
        // The entries of both groups exclude each other: checking one in the highlight menu
        // unchecks the one in the selection menu.
        QVERIFY(!f.actions.selectRectangleAction->isChecked());
    }

    void zoomStepsStopAtTheLargest()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int tab = f.openCurrent();
        QCOMPARE(f.widget(tab)->zoom(), 1.0);
        // The action has to be enabled before each of the seven clicks, and the seventh reaches
        // the largest zoom. The step number is printed when it is disabled too early.
        for (int step = 1; step <= 7; ++step) {
            QVERIFY2(f.actions.zoomInAction->isEnabled(), qPrintable(QString::number(step)));
            f.clickButton(f.actions.zoomInAction);
        }
        QVERIFY(f.widget(tab)->maxZoomedIn());
        QVERIFY(!f.actions.zoomInAction->isEnabled());
        // A zoom step leaves the fitted modes, so the zoom group shows the custom entry.
        QCOMPARE(f.actions.zoomAction->text(), f.actions.zoomModeCustom->text());
        f.actions.zoomOutAction->trigger();
        QVERIFY(f.actions.zoomInAction->isEnabled());
        // Seven factors of 1.2 from 1.0 make about 3.58, and one step out has to end below that.
        // It also enables zooming in again.
        QVERIFY(f.widget(tab)->zoom() < 1.2 * 1.2 * 1.2 * 1.2 * 1.2 * 1.2 * 1.2);
    }

    void fitPageKeepsThePage()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int tab = f.openCurrent();
        f.widget(tab)->setZoom(2.0);
        // Changing the scale changes the height of the pages above, so an unchanged scroll offset
        // would not be enough to keep page 3 in view.
        f.widget(tab)->goToPage(3);
        QCOMPARE(f.widget(tab)->pageNumber(), 3);
        f.menuEntry(f.actions.zoomModeMenu, f.actions.zoomModeFitPageAction)->trigger();
        QCOMPARE(f.widget(tab)->zoomMode(), PdfViewState::FitPage);
        QCOMPARE(f.widget(tab)->pageNumber(), 3);
        QCOMPARE(f.actions.zoomAction->text(), f.actions.zoomModeFitPageAction->text());
        f.menuEntry(f.actions.zoomModeMenu, f.actions.zoomModeFitWidthAction)->trigger();
        QCOMPARE(f.widget(tab)->zoomMode(), PdfViewState::FitWidth);
        QCOMPARE(f.actions.zoomAction->text(), f.actions.zoomModeFitWidthAction->text());
    }

    void rotationTurnsOnlyTheCurrentTab()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        // Both tabs show the same file, so a rotation kept per file instead of per tab would show
        // up in the other one.
        const int other = f.openViewer(f.document, f.path);
        const int tab = f.openCurrent();
        f.actions.rotateClockwiseAction->trigger();
        QCOMPARE(f.widget(tab)->rotation(), 1);
        QCOMPARE(f.widget(other)->rotation(), 0);
        // Rotation counts quarter turns from 0 to 3 and wraps around: from 1, two turns back give
        // 0 and then 3.
        f.actions.rotateAnticlockwiseAction->trigger();
        f.actions.rotateAnticlockwiseAction->trigger();
        QCOMPARE(f.widget(tab)->rotation(), 3);
    }

    // On the library tab zoom, rotation and colour commands do nothing.
    void commandsNeedAViewerTab()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int tab = f.openCurrent();
        // Tab 0 is the library, so there is no current PDF widget, while the viewer tab stays open
        // behind it and can be checked for unwanted changes.
        f.tabBar->setCurrentIndex(0);
        QVERIFY(!f.viewerActions.currentPdfWidget());
        const QString zoomText = f.actions.zoomAction->text();
        const QColor before = PdfViewerTools::NoteEditTool::colorForNewAnnotations();
        // The key changes when an icon is replaced, so an equal key afterwards shows that the
        // button was not repainted in another colour.
        const qint64 iconKey = f.actions.selectColorAction->icon().cacheKey();
        for (QAction *action : {f.actions.zoomInAction, f.actions.zoomOutAction,
                                f.actions.rotateClockwiseAction, f.actions.zoomModeFitPageAction,
                                f.actions.selectColorAction})
            action->trigger();
        // Needs at least six entries in the colour menu, because at() does not accept an index
        // beyond the end.
        f.actions.colorMenu->actions().at(5)->trigger();
        QCOMPARE(f.widget(tab)->zoom(), 1.0);
        QCOMPARE(f.widget(tab)->rotation(), 0);
        QCOMPARE(f.widget(tab)->zoomMode(), PdfViewState::CustomZoom);
        QCOMPARE(f.actions.zoomAction->text(), zoomText);
        QCOMPARE(PdfViewerTools::NoteEditTool::colorForNewAnnotations(), before);
        QCOMPARE(f.actions.selectColorAction->icon().cacheKey(), iconKey);
    }

    // A colour picked in the menu colours new annotations and the button; a
    // click on the button gives it to the selected highlight.
    void colourOfNewAndSelectedAnnotations()
    {
        ViewerActionsFixture f;
        QVERIFY(f.show());
        const int tab = f.openCurrent();
        // The highlight is made before red is chosen, so red can reach it only through the later
        // click on the colour button.
        f.selectText(tab);
        f.actions.highlightTextAction->trigger();
        QCOMPARE(f.storedHighlights(), 1);

        QAction *red = nullptr;
        for (QAction *entry : f.actions.colorMenu->actions()) {
            if (entry->text() == QLatin1String("Red"))
                red = entry;
        }
        QVERIFY(red);
        red->trigger();
        const QColor chosen = Annotation::defaultColorValue(Annotation::RedColor);
        QCOMPARE(PdfViewerTools::NoteEditTool::colorForNewAnnotations(), chosen);
        // The middle pixel of the 16 by 16 icon is compared without its alpha value.
        const QImage icon = f.actions.selectColorAction->icon().pixmap(16, 16).toImage();
        QCOMPARE(icon.pixelColor(8, 8).rgb(), chosen.rgb());

        // Click the highlight to select it, then the colour button.
        PdfWidgetImpl *view = f.widget(tab);
        const QRect word = ViewerTabsFixture::wordRect(view, f.path, QStringLiteral("Alpha"));
        // Highlighting has returned to flow selection, in which a click on a highlight selects it.
        // The middle of "Alpha" lies inside the highlighted range.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, word.center());
        QVERIFY(view->isHighlightSelected());
        f.clickButton(f.actions.selectColorAction);
        const QList<Annotation::Pointer> stored
                = f.store->annotationService()->annotationsForFile(ViewerTabsFixture::hashOf(f.path)).values();
        // Still one annotation, so the click recoloured the highlight and did not add a second
        // one.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->color(false).rgb(), chosen.rgb());
    }
};

// The class uses Q_OBJECT inside a .cpp, so its moc output has to be included after the class.
CORVANTA_TEST_CLASS(MainWindowViewerActionsTest)
#include "tst_MainWindowViewerActions.moc"
