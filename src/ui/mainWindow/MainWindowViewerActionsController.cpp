/*
 * Turns triggers of the shared viewer actions into calls on the PDF widget of the current tab, and
 * keeps the buttons' checks, looks and enabled states in line with it. Zoom and rotation act on
 * that widget alone and do nothing when no viewer is in front. The tool is a single value, m_tool,
 * which setPdfTool passes on to all viewer tabs. Highlight and note triggers first try to use text
 * that is already selected, and change the tool only if there is none. The select and highlight
 * buttons have no tool of their own: they trigger the menu entry they currently show.
 */
#include "ui/mainWindow/MainWindowViewerActionsController.h"

#include <QAction>
#include <QMenu>

#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/mainWindow/MainWindowViewerActions.h"
#include "ui/widgets/ColorMenuSelector.h"
#include "ui/widgets/PopoverWidget.h"

// The bundle must already be filled, since its actions are connected unchecked, and it must
// outlive the controller, which keeps only the pointer. The colour menu alone may be missing.
MainWindowViewerActionsController::MainWindowViewerActionsController(
        MainWindowViewerActions *actions, MainWindowTabViewController *tabs, QWidget *window,
        QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_actions(actions)
    , m_window(window)
{
    // Signal to signal: full screen, copy and paste are not handled here but passed on for others
    // to connect to.
    connect(m_actions->fullScreenAction, &QAction::triggered, this,
            &MainWindowViewerActionsController::toggleFullScreenViewer);
    // These slot names are strings resolved at run time. A renamed slot still compiles, but its
    // action then does nothing except for a warning when the controller is constructed.
    connectAction(m_actions->zoomInAction, SLOT(increaseViewerZoom()));
    connectAction(m_actions->zoomOutAction, SLOT(decreaseViewerZoom()));
    connectAction(m_actions->rotateClockwiseAction, SLOT(rotateViewerClockwise()));
    connectAction(m_actions->rotateAnticlockwiseAction, SLOT(rotateViewerAnticlockwise()));
    connectAction(m_actions->panAction, SLOT(activatePanMode()));
    connectAction(m_actions->zoomModeFitPageAction, SLOT(viewerSetZoomModeFitPage()));
    connectAction(m_actions->zoomModeFitWidthAction, SLOT(viewerSetZoomModeFitWidth()));
    connectAction(m_actions->zoomModeCustom, SLOT(viewerSetZoomModeCustom()));
    connectAction(m_actions->selectAction, SLOT(activateDefaultSelectionMode()));
    connectAction(m_actions->selectRectangleAction, SLOT(activateRectangleSelectionMode()));
    connectAction(m_actions->selectFlowAction, SLOT(activateFlowSelectionMode()));
    connectAction(m_actions->selectColorAction, SLOT(applyColorToSelectedAnnotation()));
    connectAction(m_actions->highlightAction, SLOT(activateDefaultHighlightMode()));
    connectAction(m_actions->highlightTextAction, SLOT(activateHighlightTextMode()));
    connectAction(m_actions->highlightRectangleAction, SLOT(activateHighlightRectangleMode()));
    connectAction(m_actions->addNoteAction, SLOT(activateStickyNoteMode()));
    connect(m_actions->copyAction, &QAction::triggered, this,
            &MainWindowViewerActionsController::copy);
    connect(m_actions->pasteAction, &QAction::triggered, this,
            &MainWindowViewerActionsController::paste);
    if (m_actions->colorMenu) {
        connect(m_actions->colorMenu, &ColorMenuSelector::colorChanged, this,
                &MainWindowViewerActionsController::selectedColor);
    }
}

void MainWindowViewerActionsController::connectAction(QAction *action, const char *member)
{
    // Direct, so the handler has finished by the time the trigger returns; applyToTextSelection
    // relies on this when it goes back to the selection tool.
    connect(action, SIGNAL(triggered()), this, member, Qt::DirectConnection);
}

// Looked up afresh on each call, so no widget of a closed tab is held on to. Callers must expect
// null, as on the library tab.
PdfWidget *MainWindowViewerActionsController::currentPdfWidget() const
{
    PdfViewer *viewer = m_tabs ? m_tabs->currentViewerTab() : nullptr;
    return viewer ? viewer->pdfWidget() : nullptr;
}

// Called after each zoom change and when a viewer tab comes to the front. Without a PDF widget the
// buttons keep their last state.
void MainWindowViewerActionsController::updateZoomButtons()
{
    PdfWidget *widget = currentPdfWidget();
    if (!widget)
        return;
    m_actions->zoomInAction->setEnabled(!widget->maxZoomedIn());
    m_actions->zoomOutAction->setEnabled(!widget->maxZoomedOut());
}

// Makes a menu button show the chosen entry. The text must be copied exactly, because
// activateDefaultActionForMenuAction finds the entry by it. The check matters for select and
// highlight, which are made checkable.
void MainWindowViewerActionsController::setCurrentActionForMenuAction(QAction *menuAction,
                                                                      QAction *action)
{
    menuAction->setIcon(action->icon());
    menuAction->setText(action->text());
    menuAction->setIconText(action->iconText());
    menuAction->setChecked(true);
}

// If the highlight button shows the rectangle entry, a click finds that entry by its text and
// triggers it, which ends in activateHighlightRectangleMode. The first match wins; without a menu
// or a match nothing happens.
void MainWindowViewerActionsController::activateDefaultActionForMenuAction(QAction *menuAction)
{
    if (!menuAction->menu())
        return;
    const QList<QAction *> entries = menuAction->menu()->actions();
    for (QAction *entry : entries) {
        if (entry->text() == menuAction->text()) {
            entry->activate(QAction::Trigger);
            return;
        }
    }
}

void MainWindowViewerActionsController::setPdfTool(PdfWidget::ToolMode tool)
{
    // Also ends the echo: setToolMode below may make a viewer report the change, which calls this
    // method again with the same tool. That is why m_tool is set before the loop.
    if (tool == m_tool)
        return;
    m_tool = tool;
    if (PdfWidget *widget = currentPdfWidget())
        widget->clearAnnotationSelection();
    updateToolbarActions();
    // All open PDFs share one tool.
    for (int index = 0; index < m_tabs->tabCount(); ++index) {
        if (PdfViewer *viewer = m_tabs->viewerTab(index))
            viewer->pdfWidget()->setToolMode(tool);
    }
}

// Derives each check from m_tool alone, so it can be called at any time to undo a stray toggle.
// For HighlightRectangleMode the rectangle entry and the highlight button are checked and the
// other tools are not. setChecked emits no triggered, so no handler runs.
void MainWindowViewerActionsController::updateToolbarActions()
{
    m_actions->panAction->setChecked(m_tool == PdfWidget::PanMode);
    m_actions->selectAction->setChecked(m_tool == PdfWidget::RectangleSelectionMode
                                        || m_tool == PdfWidget::FlowSelectionMode);
    m_actions->selectFlowAction->setChecked(m_tool == PdfWidget::FlowSelectionMode);
    m_actions->selectRectangleAction->setChecked(m_tool == PdfWidget::RectangleSelectionMode);
    m_actions->highlightTextAction->setChecked(m_tool == PdfWidget::HighlightTextMode);
    m_actions->highlightRectangleAction->setChecked(m_tool == PdfWidget::HighlightRectangleMode);
    m_actions->highlightAction->setChecked(m_tool == PdfWidget::HighlightRectangleMode
                                           || m_tool == PdfWidget::HighlightTextMode);
    m_actions->addNoteAction->setChecked(m_tool == PdfWidget::StickyNoteMode);
}

void MainWindowViewerActionsController::stepViewerZoom(void (PdfWidget::*step)())
{
    PdfWidget *widget = currentPdfWidget();
    if (!widget)
        return;
    // A single step leaves the fit modes, so the zoom button switches to the custom entry.
    setCurrentActionForMenuAction(m_actions->zoomAction, m_actions->zoomModeCustom);
    (widget->*step)();
    // Must follow the step: whether a limit is reached depends on the new zoom.
    updateZoomButtons();
}

void MainWindowViewerActionsController::increaseViewerZoom()
{
    stepViewerZoom(&PdfWidget::zoomIn);
}

void MainWindowViewerActionsController::decreaseViewerZoom()
{
    stepViewerZoom(&PdfWidget::zoomOut);
}

// Shared by fit width and custom zoom. Fit page has its own handler because it also restores the
// page.
void MainWindowViewerActionsController::setZoomMode(QAction *entry, PdfViewState::ZoomMode mode)
{
    PdfWidget *widget = currentPdfWidget();
    if (!widget)
        return;
    setCurrentActionForMenuAction(m_actions->zoomAction, entry);
    widget->setZoomMode(mode);
    updateZoomButtons();
}

void MainWindowViewerActionsController::viewerSetZoomModeFitPage()
{
    PdfWidget *widget = currentPdfWidget();
    if (!widget)
        return;
    setCurrentActionForMenuAction(m_actions->zoomAction, m_actions->zoomModeFitPageAction);
    // A new zoom keeps the page that was shown.
    const int page = widget->pageNumber();
    // The page number has to be read before this call, as the new mode may move the view; goToPage
    // then returns to it.
    widget->setZoomMode(PdfViewState::FitPage);
    widget->goToPage(page);
    updateZoomButtons();
}

void MainWindowViewerActionsController::viewerSetZoomModeFitWidth()
{
    setZoomMode(m_actions->zoomModeFitWidthAction, PdfViewState::FitWidth);
}

void MainWindowViewerActionsController::viewerSetZoomModeCustom()
{
    setZoomMode(m_actions->zoomModeCustom, PdfViewState::CustomZoom);
}

void MainWindowViewerActionsController::rotateViewerClockwise()
{
    if (PdfWidget *widget = currentPdfWidget())
        widget->rotateClockwise();
}

void MainWindowViewerActionsController::rotateViewerAnticlockwise()
{
    if (PdfWidget *widget = currentPdfWidget())
        widget->rotateAnticlockwise();
}

void MainWindowViewerActionsController::activatePanMode()
{
    setPdfTool(PdfWidget::PanMode);
}

void MainWindowViewerActionsController::activateFlowSelectionMode()
{
    setPdfTool(PdfWidget::FlowSelectionMode);
    setCurrentActionForMenuAction(m_actions->selectAction, m_actions->selectFlowAction);
    // Needed even if the tool has not changed. Clicking a checked entry unchecks it, and
    // setPdfTool returns early for the same tool without refreshing anything, so button and entry
    // are checked again here.
    m_actions->selectFlowAction->setChecked(true);
}

void MainWindowViewerActionsController::activateRectangleSelectionMode()
{
    setPdfTool(PdfWidget::RectangleSelectionMode);
    setCurrentActionForMenuAction(m_actions->selectAction, m_actions->selectRectangleAction);
    m_actions->selectRectangleAction->setChecked(true);
}

void MainWindowViewerActionsController::activateDefaultSelectionMode()
{
    activateDefaultActionForMenuAction(m_actions->selectAction);
}

void MainWindowViewerActionsController::activateDefaultHighlightMode()
{
    activateDefaultActionForMenuAction(m_actions->highlightAction);
}

// Applies the given action bar method to the selected text. True means there was a text selection
// and the trigger is used up, even if no action bar was available; the caller must then leave the
// tool alone.
bool MainWindowViewerActionsController::applyToTextSelection(
        void (ViewerSelectionActionBar::*create)())
{
    PdfWidget *widget = currentPdfWidget();
    if (!widget || !widget->hasTextSelection())
        return false;
    const QSharedPointer<ViewerSelectionActionBar> bar = widget->viewerSelectionActionBar();
    if (bar) {
        (bar.data()->*create)();
        // Dismissed only after the annotation has been made; the shared pointer keeps the bar
        // alive meanwhile.
        if (PopoverWidget *popover = bar->actionBar())
            popover->dismiss();
    }
    // The click may have toggled the highlight or note button although the tool is unchanged, so
    // the checks are restored from m_tool.
    updateToolbarActions();
    // Back to the selection tool the select button shows.
    activateDefaultActionForMenuAction(m_actions->selectAction);
    return true;
}

void MainWindowViewerActionsController::activateStickyNoteMode()
{
    // With text selected, the click makes a note from it and ends here; with none, the sticky note
    // tool becomes active.
    if (applyToTextSelection(&ViewerSelectionActionBar::createNoteFromSelection))
        return;
    setPdfTool(PdfWidget::StickyNoteMode);
}

void MainWindowViewerActionsController::activateHighlightTextMode()
{
    // Tested first, so choosing highlight with text selected marks that text instead of leaving
    // the user in highlight mode.
    if (applyToTextSelection(&ViewerSelectionActionBar::createHighlightFromSelection))
        return;
    setPdfTool(PdfWidget::HighlightTextMode);
    setCurrentActionForMenuAction(m_actions->highlightAction, m_actions->highlightTextAction);
    m_actions->highlightTextAction->setChecked(true);
}

void MainWindowViewerActionsController::activateHighlightRectangleMode()
{
    if (applyToTextSelection(&ViewerSelectionActionBar::createRectHighlightFromSelection))
        return;
    // Order matters: setPdfTool refreshes the checks from m_tool, and the lines after it put this
    // entry on the highlight button, so the next click on the button repeats it.
    setPdfTool(PdfWidget::HighlightRectangleMode);
    setCurrentActionForMenuAction(m_actions->highlightAction,
                                  m_actions->highlightRectangleAction);
    m_actions->highlightRectangleAction->setChecked(true);
}

// Without a viewer the choice is dropped altogether: neither the button's icon nor the colour for
// new annotations changes.
void MainWindowViewerActionsController::selectedColor(const QColor &color)
{
    PdfWidget *widget = currentPdfWidget();
    if (!widget)
        return;
    const QIcon icon = ColorMenuSelector::colorCircleIcon(color, 16, 16, 7.0, 1);
    // Set on the tool class, not on one widget, so the colour is not tied to the current tab;
    // applyColorToSelectedAnnotation reads it back from there.
    PdfViewerTools::NoteEditTool::setColorForNewAnnotations(color);
    m_actions->selectColorAction->setIcon(icon);
    widget->colorChangedFromToolBar(color);
}

// Clicking the colour button itself, without choosing from its menu, applies the current colour
// again by the same path as a new choice.
void MainWindowViewerActionsController::applyColorToSelectedAnnotation()
{
    selectedColor(PdfViewerTools::NoteEditTool::colorForNewAnnotations());
}

#include "moc_MainWindowViewerActionsController.cpp"
