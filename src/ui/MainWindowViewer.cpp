// The window's viewer commands: the shared viewer actions and their
// controller, the viewer made for each tab, the view mode that follows the
// current tab, find and the selection clipboard.

#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QClipboard>

#include "data/RemoteDataStore.h"
#include "localData/EventUtils.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfViewerEventUtils.h"
#include "pdfViewer/PdfWidget.h"
#include "ui/MainToolBarBase.h"
#include "ui/SearchField.h"
#include "ui/SearchFilterPresenter.h"
#include "ui/MainWindowTabViewController.h"
#include "ui/MainWindowViewerActionsController.h"
#include "ui/PropertiesContextMapper.h"

// The order matters: the actions must be filled in before the controller is given their address,
// and m_tabViewController must already exist. Without a toolbar or search field, the search
// connections are left out.
void MainWindow::setupViewerTabs(ActionFactory *factory)
{
    createViewerActions(factory, this);
    connectViewerActions();
    connectViewerTabs();
    if (SearchField *search = m_mainToolBar ? m_mainToolBar->searchField() : nullptr) {
        connect(search, &SearchField::searchUpdated, this, &MainWindow::updateSearch);
        connect(search, &SearchField::returnPressed, this, &MainWindow::searchFieldReturnPressed);
    }
}

void MainWindow::createViewerActions(ActionFactory *factory, QWidget *widget)
{
    // Built from the standard key, this sequence holds just the platform's primary Close shortcut,
    // replacing whatever shortcuts the action had.
    ui->actionCloseViewerTab->setShortcuts({QKeySequence(QKeySequence::Close)});
    MainWindowViewerActions::initialize(m_viewerActions, widget, factory);
    // Each menu button shows its default choice.
    const auto showEntry = [](QAction *menuAction, QAction *entry) {
        menuAction->setIcon(entry->icon());
        menuAction->setText(entry->text());
        menuAction->setIconText(entry->iconText());
    };
    showEntry(m_viewerActions.zoomAction, m_viewerActions.zoomModeFitWidthAction);
    showEntry(m_viewerActions.selectAction, m_viewerActions.selectFlowAction);
    showEntry(m_viewerActions.highlightAction, m_viewerActions.highlightTextAction);
    m_viewerActions.selectAction->setChecked(true);
}

void MainWindow::connectViewerActions()
{
    // The old controller goes first, so that calling this again does not leave two of them acting
    // on the same actions. Deleting null does nothing on the first call. The new one keeps working
    // on m_viewerActions by address, so that member must stay in place.
    delete m_viewerActionsController;
    m_viewerActionsController = new MainWindowViewerActionsController(
            &m_viewerActions, m_tabViewController, this, this);
}

// The properties context mapper must be set, as it is used unchecked for the undo context and
// stack. The store may be missing; the viewer then gets null services. The new viewer belongs to
// the given parent, if there is one.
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
            // From here on a tool change made in this viewer reaches the controller that the tabs
            // share.
            connect(widget, &PdfWidget::toolModeChanged, m_viewerActionsController,
                    &MainWindowViewerActionsController::setPdfTool);
        }
    }
    viewer->setEventLog(eventLog());
    return viewer;
}

// Index 0 means the library and every other index the viewer mode. The switch is logged only when
// there is a log and, for a viewer, a document; the mode changes either way.
void MainWindow::setViewModeForTab(int index)
{
    EventLog *log = eventLog();
    const bool library = index == 0;
    if (library) {
        if (log)
            EventUtils::recordSwitchToMainTabEvent(log);
        m_viewMode = LibraryMode;
    } else {
        PdfViewer *viewer = m_tabViewController->viewerTab(index);
        if (log && viewer && viewer->document())
            PdfViewerEventUtils::recordSwitchViewEvent(log, viewer);
        m_viewMode = PdfViewerMode;
        if (m_viewerActionsController)
            m_viewerActionsController->updateZoomButtons();
    }
    // The two states are set as opposites, so exactly one of these views is enabled after each
    // call.
    m_actionStateManager.setStateEnabled(ActionStateManager::LibraryView, library);
    m_actionStateManager.setStateEnabled(ActionStateManager::PdfViewerView, !library);
}

// Does nothing when there is no controller or it has no current PDF widget.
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

void MainWindow::setSelection(const QString &text)
{
    // Selected PDF text can be pasted with the middle button.
    QApplication::clipboard()->setText(text, QClipboard::Selection);
}

// One search field serves all tabs, so the current tab decides where the text goes.
void MainWindow::updateSearch(const QString &searchString)
{
    // The library's search is the search filter presenter's.
    if (m_tabViewController->isLibraryTabSelected()) {
        if (m_searchFilterPresenter)
            m_searchFilterPresenter->startSearch(searchString);
        // Returns even without a presenter, so library text never reaches a PDF widget.
        return;
    }
    if (PdfWidget *widget = m_viewerActionsController
                ? m_viewerActionsController->currentPdfWidget()
                : nullptr)
        widget->setSearchString(searchString);
}

// Return steps to the next match of the string that updateSearch handed over earlier; the text
// itself is not sent again.
void MainWindow::searchFieldReturnPressed()
{
    if (PdfWidget *widget = m_viewerActionsController
                ? m_viewerActionsController->currentPdfWidget()
                : nullptr)
        widget->findMatch(PdfWidget::NextMatch);
}
