// The window's link handler chain and the controller through which links
// and other parts of the program steer the window.

#include "ui/MainWindow.h"

#include "ui_MainWindow.h"

#include "data/FolderDocumentsFilter.h"
#include "data/RemoteDataStore.h"
#include "ui/DocumentsView.h"
#include "ui/FilterViewsController.h"
#include "ui/FolderPresenter.h"
#include "ui/MainWindowController.h"
#include "ui/MainWindowLinkHandler.h"

// The document view must already exist, since the connection at the end takes its pointer at once.
// The lambdas instead read the window's members each time they are called, so the controller sees
// a store or presenter that is replaced later.
void MainWindow::setupLinkRouting()
{
    // Links wait in the handler's queue until the window is ready.
    m_linkHandler = new MainWindowLinkHandler(this);
    // Makes the window the handler's QObject owner, so it is deleted along with the window.
    m_linkHandler->setParent(this);

    MainWindowController::Window window;
    window.widget = this;
    window.dataStore = [this] { return m_store.data(); };
    window.libraryGroup = [this] { return libraryGroup(); };
    window.tabController = [this] { return m_tabViewController; };
    window.libraryNotificationBar = [this] { return ui->libraryNotificationBar; };
    window.notificationBar = [this] { return ui->notificationBar; };
    window.rightPaneSplitter = [this] { return ui->rightPaneSplitter; };
    window.detailsNotesPane = [this] { return ui->detailsNotesPane; };
    window.filterViewsController = [this]() -> ViewsControllerBase * {
        return m_filterViewsController;
    };
    window.documentsView = [this] { return m_documentsView.data(); };
    window.collectionFilterProxy = [this]() -> QAbstractItemModel * {
        return m_folderDocumentsFilter;
    };
    window.viewMode = [this] { return int(m_viewMode); };
    window.selectFilter = [this](Filter *filter) {
        // Either part may be absent, so each is checked by itself. The folder side is told first,
        // then the filter views.
        if (m_folderPresenter)
            m_folderPresenter->selectFilter(filter);
        if (m_filterViewsController)
            m_filterViewsController->setFilter(filter);
    };
    window.openDocumentFile = [this](const Document::Pointer &document, const DocumentFile &file) {
        openDocumentFile(document, file, DocumentFileFetcher::ViewerType(0));
    };
    window.highlightAndScrollTo = [this](const QList<Document::Pointer> &documents) {
        // The proxy is refreshed before the view looks for the documents, so that rows from a
        // pending change can be found and scrolled to.
        m_folderDocumentsFilter->ensureUpToDate();
        return m_documentsView->highlightAndScrollTo(documents);
    };
    window.updateRecentlyRead = [this] { updateRecentlyRead(); };
    m_mainWindowController = new MainWindowController(window);
    m_mainWindowController->setObjectName(QStringLiteral("MainWindowController"));
    // The handler gets its controller only now, because the controller needs the completed set of
    // accessors first.
    m_linkHandler->setMainWindowController(m_mainWindowController);
    m_mainWindowController->datastoreChanged();

    // Queued, so the metadata tab is selected from the event loop, after the code that emitted the
    // signal has returned.
    connect(m_documentsView.data(), &DocumentsView::showDocumentEditor, m_mainWindowController,
            &MainWindowController::selectMetadataTab, Qt::QueuedConnection);
}
