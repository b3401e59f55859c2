// The window's viewer commands: the shared viewer actions and their
// controller, the viewer made for each tab, the view mode that follows the
// current tab, full screen, cut and copy, find and the selection clipboard.

#include "ui/mainWindow/MainWindow.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QClipboard>

#include "citationFormat/CitationsDocumentsModel.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/EditAction.h"
#include "localData/EventUtils.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfViewerEventUtils.h"
#include "pdfViewer/PdfWidget.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/mainWindow/MainWindowViewerActionsController.h"
#include "ui/mainWindow/PdfViewerTab.h"
#include "ui/details/PropertiesContextMapper.h"
#include "data/search/SearchFilter.h"
#include "ui/chrome/SearchField.h"
#include "ui/lists/SearchFilterPresenter.h"
#include "ui/chrome/StatusBarController.h"
#include "ui/menus/CopyDocumentAsMenu.h"

// The main tool bar should exist by now: without it the search field stays unconnected, and typing
// in it reaches neither the library search nor the viewer's find.
void MainWindow::setupViewerTabs()
{
    connectViewerTabs();
    if (SearchField *search = m_mainToolBar ? m_mainToolBar->searchField() : nullptr) {
        connect(search, &SearchField::searchUpdated, this, &MainWindow::updateSearch);
        connect(search, &SearchField::returnPressed, this, &MainWindow::searchFieldReturnPressed);
    }
}

// Must run before connectViewerActions, whose controller connects to these actions as soon as it
// is constructed; until they are created here the members are null.
void MainWindow::createViewerActions(ActionFactory *factory, QWidget *widget)
{
    ui->actionCloseViewerTab->setShortcuts({QKeySequence(QKeySequence::Close)});
    MainWindowViewerActions::initialize(m_viewerActions, widget, factory);
    // Each menu button shows its default choice.
    const auto showEntry = [](QAction *menuAction, QAction *entry) {
        menuAction->setIcon(entry->icon());
        menuAction->setText(entry->text());
        menuAction->setIconText(entry->iconText());
    };
    // The copied text does more than label the button. The controller's
    // activateDefaultActionForMenuAction looks for the menu entry with the same text as the
    // button, so a button whose text matches no entry would do nothing when clicked.
    showEntry(m_viewerActions.zoomAction, m_viewerActions.zoomModeFitWidthAction);
    showEntry(m_viewerActions.selectAction, m_viewerActions.selectFlowAction);
    showEntry(m_viewerActions.highlightAction, m_viewerActions.highlightTextAction);
    // setChecked does not emit triggered, so this only marks the button and switches no tool.
    m_viewerActions.selectAction->setChecked(true);

    const MainWindowViewerActions &viewer = m_viewerActions;
    // Looks up the shared actions by factory id. The two fit modes have places of their own here
    // besides being entries of the zoom menu.
    m_viewerToolBarActions = {
            {ActionFactory::Pan, viewer.panAction},
            {ActionFactory::Select, viewer.selectAction},
            {ActionFactory::Highlight, viewer.highlightAction},
            {ActionFactory::AddNote, viewer.addNoteAction},
            {ActionFactory::Copy, viewer.copyAction},
            {ActionFactory::Paste, viewer.pasteAction},
            {ActionFactory::ZoomOut, viewer.zoomOutAction},
            {ActionFactory::ZoomIn, viewer.zoomInAction},
            {ActionFactory::ZoomModeFitPage, viewer.zoomModeFitPageAction},
            {ActionFactory::ZoomModeFitWidth, viewer.zoomModeFitWidthAction},
            {ActionFactory::FullScreen, viewer.fullScreenAction},
            {ActionFactory::SelectColor, viewer.selectColorAction},
    };
}

// Call it after createViewerActions and before the first viewer is made: createPdfViewer shares
// the tool and connects to the controller only if there is one by then.
void MainWindow::connectViewerActions()
{
    // Deleting the old controller also drops its connections. Left alive, it would answer each
    // trigger alongside the new one, and a single click would zoom two steps.
    delete m_viewerActionsController;
    // The controller gets the address of m_viewerActions, not a copy, so it works on the same
    // actions as the window.
    m_viewerActionsController = new MainWindowViewerActionsController(
            &m_viewerActions, m_tabViewController, this, this);
    connect(m_viewerActionsController, &MainWindowViewerActionsController::toggleFullScreenViewer,
            this, &MainWindow::toggleFullScreenViewer);
    connect(m_viewerActionsController, &MainWindowViewerActionsController::copy, this,
            &MainWindow::copy);
}

// The Copy As menu must exist already: it is used unchecked here, whereas copy() tests for it.
void MainWindow::connectViewerCommands()
{
    connect(ui->actionCut, &QAction::triggered, this, &MainWindow::cut);
    connect(ui->actionCopy, &QAction::triggered, this, &MainWindow::copy);
    // Copy As and the fallback of Copy act on the documents of the current
    // tab, which the details mapper hands the menu.
    m_copyDocumentAsMenu->setDocumentsModel(m_documentsModel);
}

// Builds a viewer and wires it to the window, but adds no tab; openViewerTab does that. Undo
// context and undo stack come from the details mapper, and the services are null when there is no
// store.
PdfViewer *MainWindow::createPdfViewer(const Document::Pointer &document, const QString &fileHash,
                                       const QString &localFilePath, PdfViewStateMapper *mapper,
                                       QWidget *parent)
{
    auto *viewer = new PdfViewer(
            document, m_propertiesContextMapper->undoContext(),
            m_propertiesContextMapper->undoStack(), fileHash, localFilePath, mapper,
            m_store ? m_store->annotationService() : nullptr,
            m_store ? m_store->recentlyReadService() : QSharedPointer<RecentlyReadService>(),
            parent);
    PdfWidget *widget = viewer->pdfWidget();
    // A new tab starts with the tool the other tabs share.
    if (widget && m_viewerActionsController)
        widget->setToolMode(m_viewerActionsController->pdfToolMode());
    if (widget) {
        connect(widget, &PdfWidget::textSelected, this, &MainWindow::setSelection);
        if (m_viewerActionsController) {
            // Connected only after setToolMode above, so the starting tool is not reported back.
            // Later a tool changed inside one viewer reaches the other tabs through setPdfTool.
            connect(widget, &PdfWidget::toolModeChanged, m_viewerActionsController,
                    &MainWindowViewerActionsController::setPdfTool);
        }
    }
    connect(viewer, &PdfViewer::toggleFullScreenRequested, this,
            &MainWindow::toggleFullScreenViewer);
    RemoteDataStore *store = openStore();
    viewer->setEventLog(store ? store->eventLog() : nullptr);
    return viewer;
}

// Runs on each change of tab. Index 0 is the library; other indexes are treated as viewer tabs.
// Without an open store there is no event log, and the switch is simply not recorded.
void MainWindow::setViewModeForTab(int index)
{
    RemoteDataStore *store = openStore();
    EventLog *log = store ? store->eventLog() : nullptr;
    if (index == 0) {
        if (log)
            EventUtils::recordSwitchToMainTabEvent(log);
        // The library tab shows what its selected collection asks for.
        if (m_folderPresenter && m_folderPresenter->isTrashSelected())
            setViewMode(TrashMode);
        else if (m_folderPresenter && m_folderPresenter->isWebViewSelected())
            setViewMode(WebPageMode);
        else
            setViewMode(LibraryMode);
        // The field is shared with the viewer's find: back in the library it
        // shows the search whose results the list shows.
        SearchField *search = m_mainToolBar ? m_mainToolBar->searchField() : nullptr;
        const QString listed = m_searchFilter ? m_searchFilter->searchText() : QString();
        // Compared without surrounding blanks, so "cell " in the field stays when the list was
        // searched for "cell", while "figure 2" left over from a find in a PDF is replaced by
        // "cell".
        if (search && search->text().trimmed() != listed.trimmed())
            search->setText(listed);
    } else {
        PdfViewer *viewer = m_tabViewController->viewerTab(index);
        if (log && viewer && viewer->document())
            PdfViewerEventUtils::recordSwitchViewEvent(log, viewer);
        setViewMode(PdfViewerMode);
        // All tabs share the zoom buttons, so whether they are enabled must be worked out anew for
        // the viewer now in front.
        if (m_viewerActionsController)
            m_viewerActionsController->updateZoomButtons();
    }
    // Outside both branches, so the status bar follows a switch to the library as well as one to a
    // viewer.
    if (m_statusBarController)
        m_statusBarController->setPdfSplitter(m_tabViewController->currentPdfViewerTab());
}

void MainWindow::toggleFullScreenViewer()
{
    PdfViewer *viewer = m_tabViewController->currentViewerTab();
    RemoteDataStore *store = openStore();
    EventLog *log = store ? store->eventLog() : nullptr;
    if (windowState().testFlag(Qt::WindowFullScreen)) {
        // A window made full screen otherwise is left as it is.
        if (!m_fullScreen)
            return;
        // Leaving full screen needs no viewer, so the user is not stuck there if the tab has gone;
        // only the event depends on one. Entering, further down, does nothing without a viewer.
        setFullScreen(false);
        if (log && viewer)
            PdfViewerEventUtils::recordFullScreenOut(log, viewer);
        return;
    }
    if (!viewer)
        return;
    setFullScreen(true);
    if (PdfWidget *widget = viewer->pdfWidget())
        widget->showMessage(tr("Press escape to exit fullscreen mode"));
    if (log)
        PdfViewerEventUtils::recordFullScreenIn(log, viewer);
}

void MainWindow::cut()
{
    // The result is ignored: unlike copy(), cut has no fallback on the document.
    EditAction::performAction(EditAction::Cut, this);
}

// Three cases: with the viewer focused and something selected, the selection is copied; with the
// viewer focused and nothing selected, the edit action is skipped and a citation copied; with the
// focus elsewhere, the edit action is tried first and the citation follows only if it reports
// false.
void MainWindow::copy()
{
    PdfWidget *widget = m_viewerActionsController ? m_viewerActionsController->currentPdfWidget()
                                                   : nullptr;
    // The viewer takes the command only for what is selected in it; with
    // nothing selected the tab's document is copied as a citation.
    const bool viewerHasNothing = widget && QApplication::focusWidget() == widget
            && !widget->hasSelection();
    // The order of the two tests matters: performAction already carries out the copy, so it must
    // not be reached when the viewer has nothing to give.
    if (!viewerHasNothing && EditAction::performAction(EditAction::Copy, this))
        return;
    if (m_copyDocumentAsMenu)
        m_copyDocumentAsMenu->copyAsFormattedCitation();
}

// Does nothing on the library tab, where there is no current PDF widget; the same goes for
// findPreviousInViewer.
void MainWindow::findNextInViewer()
{
    if (PdfWidget *widget = m_viewerActionsController
                ? m_viewerActionsController->currentPdfWidget()
                : nullptr)
        widget->findNextMatch();
}

void MainWindow::findPreviousInViewer()
{
    if (PdfWidget *widget = m_viewerActionsController
                ? m_viewerActionsController->currentPdfWidget()
                : nullptr)
        widget->findPreviousMatch();
}

// Called through each viewer's textSelected. It writes to the separate selection clipboard, so
// what the user copied with Copy stays; platforms without such a clipboard ignore it.
void MainWindow::setSelection(const QString &text)
{
    // Selected PDF text can be pasted with the middle button.
    QApplication::clipboard()->setText(text, QClipboard::Selection);
}

// One search field serves two searches, and the current tab decides which: the library's filter or
// the find in the PDF shown. Without a PDF widget the text is dropped.
void MainWindow::updateSearch(const QString &searchString)
{
    // The library's search is the search filter presenter's.
    if (m_tabViewController->isLibraryTabSelected()) {
        if (m_searchFilterPresenter)
            m_searchFilterPresenter->startSearch(searchString);
        return;
    }
    if (PdfWidget *widget = m_viewerActionsController
                ? m_viewerActionsController->currentPdfWidget()
                : nullptr)
        widget->setSearchString(searchString);
}

void MainWindow::searchFieldReturnPressed()
{
    // A web page shows no documents: the results go to the whole library.
    if (m_tabViewController && m_tabViewController->isLibraryTabSelected()) {
        if (m_viewMode == WebPageMode)
            selectAllDocuments();
        return;
    }
    // In a viewer tab updateSearch has already passed on the text, so Return only moves to the
    // next match.
    if (PdfWidget *widget = m_viewerActionsController
                ? m_viewerActionsController->currentPdfWidget()
                : nullptr)
        widget->findMatch(PdfWidget::NextMatch);
}

// Gives null for a missing store as well as for a closed one, so callers need a single test. The
// pointer is borrowed from m_store: fetch it anew for each use and don't keep it.
RemoteDataStore *MainWindow::openStore() const
{
    return m_store && m_store->isOpen() ? m_store.data() : nullptr;
}
