// The connections between the window's models, presenters, controllers and
// widgets, made once at the end of construction, and the small handlers
// they reach.
#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>

#include "ui_MainWindow.h"

#include "citationFormat/CslStyles.h"
#include "citationFormat/StylesFetcher.h"
#include "data/DocumentMetadataLookupCommand.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FolderSortModel.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "httpServer/HttpServerController.h"
#include "importExport/MetadataFetcherImpl.h"
#include "localData/EventUtils.h"
#include "organizer/Organizer.h"
#include "remote/MetadataLookupServiceImpl.h"
#include "ui/lists/CustomDocumentsViewPresenter.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentDetailsReviewPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/lists/DocumentsView.h"
#include "ui/links/ExternalLinkHandler.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/lists/ImportDropHandler.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/chrome/StatusBar.h"
#include "ui/mainWindow/MainWindowController.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/lists/RecommenderViewPresenter.h"
#include "ui/lists/SearchFilterPresenter.h"
#include "ui/mainWindow/UpdateCheckController.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/jobs/JobTracker.h"
#include "ui/menus/CitationStylesMenuController.h"
#include "ui/menus/CopyDocumentAsMenu.h"
#include "ui/menus/HelpMenuController.h"
#include "wordProcessorIntegration/PluginServer.h"

// Queued unless said otherwise: a sender may emit in the middle of changing
// its own state, and the receiver must see it only after that change is
// complete.
void MainWindow::connectObjects()
{
    // A queued call copies its arguments into an event, and Qt can do that only for types its meta
    // system knows. With an unregistered type it prints a warning at run time and the call is
    // lost, so the registrations come before the connections.
    qRegisterMetaType<PdfLinkTarget>("PdfLinkTarget");
    qRegisterMetaType<Qt::ApplicationState>("Qt::ApplicationState");
    // The sync notices and the Zotero progress arrive queued by name too.
    qRegisterMetaType<QSharedPointer<SyncNotification>>("QSharedPointer<SyncNotification>");
    // One type is registered under two names. Connections made by signature look a type up by its
    // spelling, and zoteroApiSynchronising() declares its parameter in the long form, so the alias
    // alone would not be found.
    qRegisterMetaType<ZoteroApiSyncJob::Pointer>("ZoteroApiSyncJob::Pointer");
    qRegisterMetaType<ZoteroApiSyncJob::Pointer>("QExplicitlySharedDataPointer<ZoteroApiSyncJob>");

    // Queued calls to receivers in the same thread are delivered in the order they were posted,
    // and one signal posts them in the order of its connections. Where a signal has two receivers
    // below, the order of the connect calls is therefore the order in which they act.
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    // The pointers here and below are read once, now. An object created or replaced after this
    // method has run gets no connection, and a second run would make every handler fire twice.
    PropertiesContextMapper *mapper = m_propertiesContextMapper;
    DetailsNotesPane *pane = ui->detailsNotesPane;
    HelpMenuController *help = m_helpMenuController.data();
    // showRestoreBackupMenu() asks the controller for this menu again and refills it. The
    // connections below belong to this one object, so they work only as long as the controller
    // keeps returning the same menu.
    QMenu *restoreMenu = help->restoreBackupMenu();
    // The import command's third argument has a default the signals lack.
    const auto importDropped = [this](const QList<QUrl> &urls, const QString &referrer) {
        importUrls(urls, referrer);
    };

    connect(ui->widgetSelectorBarFilter, &WidgetSelectorBar::visibilityChange, this,
            &MainWindow::filterVisibilityChange, queued);
    // The tool bar's refresh and the tree's row update are not public: by
    // signature.
    if (m_store)
        connect(m_store.data(), SIGNAL(syncFinished()), m_mainToolBar, SLOT(refresh()), queued);
    // Drops reported by the folder filter, connected further down, run the same lambda. Giving the
    // window as context object makes Qt drop the connection when the window is destroyed, so the
    // captured pointer is not used after that.
    connect(m_importDropHandler, &ImportDropHandler::importFromUrls, this, importDropped, queued);
    connect(m_jobTracker, &JobTracker::allJobsFinished, this, &MainWindow::allImportJobsFinished,
            queued);
    // The footer's own message: Qt's temporary message would hide the whole
    // footer, its buttons and the job progress with it.
    connect(m_jobTracker, &JobTracker::displaySummary, ui->statusBar,
            QOverload<const QString &, int>::of(&StatusBar::showMessage), queued);
    connect(m_jobTracker, &JobTracker::canceled, this, &MainWindow::cancelSync, queued);
    // A tab change takes two queued steps to reach the window: the tab bar tells the mapper, and
    // the mapper's own signal then calls setDocReadWriteMode(). Code that runs straight after
    // changing the tab still sees the old mode.
    connect(ui->mainTabBar, &QTabBar::currentChanged, mapper,
            &PropertiesContextMapper::setCurrentTabIndex, queued);
    connect(mapper, &PropertiesContextMapper::currentDocTabIndexChanged, this,
            &MainWindow::setDocReadWriteMode, queued);
    if (m_copyDocumentAsMenu)
        connect(mapper, &PropertiesContextMapper::activeDocumentsChanged, m_copyDocumentAsMenu,
                &CopyDocumentAsMenu::setDocuments, queued);
    // The mapper is the source of the active documents for both the copy menu and the details
    // pane, so the two follow the same selection.
    connect(mapper, &PropertiesContextMapper::activeDocumentsChanged, pane,
            &DetailsNotesPane::setSelectedDocuments, queued);
    // One click has two effects: the mapper confirms the document first, then the review panel is
    // hidden.
    connect(pane, &DetailsNotesPane::confirmDocumentClicked, mapper,
            &PropertiesContextMapper::confirmDocument, queued);
    connect(pane, &DetailsNotesPane::confirmDocumentClicked, pane->detailsReviewPanel(),
            &QWidget::hide, queued);
    connect(pane, &DetailsNotesPane::searchByTitleClicked, this, &MainWindow::searchButtonClicked,
            queued);
    // openViewerTab() is overloaded, so its address alone is ambiguous. QOverload names the
    // parameter list wanted, here the file followed by its document.
    connect(m_tabViewController, &MainWindowTabViewController::requestForOpeningTabSignal, this,
            QOverload<const DocumentFile &, const Document::Pointer &>::of(
                    &MainWindow::openViewerTab),
            queued);
    connect(m_tabViewController, &MainWindowTabViewController::showAnnotationsInViewer, this,
            &MainWindow::showAnnotationsInViewer, queued);
    connect(m_tabViewController, &MainWindowTabViewController::showBookmarkInViewer, this,
            &MainWindow::openBookmarkTarget, queued);
    connect(ui->headerWidget, &GroupSettingsWidget::settingsVisibilityChanged, this,
            &MainWindow::headerWidgetVisibilityChanged, queued);
    connect(ui->headerWidget, &GroupSettingsWidget::selectFilter, m_folderPresenter,
            &FolderPresenter::selectFilter, queued);
    connect(ui->headerWidget, &GroupSettingsWidget::synchronizeSettings, this,
            &MainWindow::synchronize, queued);
    // The deduplication view and the documents view report their selections to separate handlers,
    // while the delete key and opening a file lead to the same handlers from either view.
    connect(ui->deduplicationView, &DeduplicationView::userSelectionChanged, this,
            &MainWindow::onDocumentsViewSelectionChangedDeduplicationView, queued);
    connect(ui->deduplicationView, &DeduplicationView::openFile, this,
            QOverload<const Document::Pointer &>::of(&MainWindow::openDocumentFile), queued);
    connect(ui->deduplicationView, &DeduplicationView::updateStatusMessage, this,
            &MainWindow::setStatusMessage, queued);
    connect(ui->deduplicationView, &DeduplicationView::deleteKeyPressed, this,
            &MainWindow::removeCurrentDocuments, queued);
    connect(ui->deduplicationView, &QWidget::customContextMenuRequested, this,
            &MainWindow::duplicateContextMenuRequested, queued);
    // value() gives null for an action that is not in the table, and the connection is then left
    // out.
    if (QAction *notDuplicates = m_windowActions.value(ActionFactory::NotDuplicates))
        connect(notDuplicates, &QAction::triggered, ui->deduplicationView,
                &DeduplicationView::notADuplicate, queued);
    connect(m_citationStylesMenuController.data(),
            &CitationStylesMenuController::showCitationStyleDialog, this,
            &MainWindow::showCitationStyleDialog, queued);
    // The fetcher is both the captured pointer and the context object. When it is destroyed Qt
    // removes the connection with it, so the lambda cannot run on a dangling pointer.
    connect(
            CslStyles::instance().data(), &CslStyles::downloadStyleId, m_stylesFetcher,
            [fetcher = m_stylesFetcher](const QString &styleId,
                                        CslStyles::ActionPostDownload action) {
                fetcher->downloadStyle(styleId, action);
            },
            queued);
    connect(CslStyles::instance().data(), &CslStyles::styleChanged, this,
            &MainWindow::citationStyleChanged, queued);
    connect(help, &HelpMenuController::createBackup, this, &MainWindow::createBackup, queued);
    // At once: the entries must be there before the menu shows, and the
    // hourly backup must wait from the first moment it is open.
    connect(restoreMenu, &QMenu::aboutToShow, this, &MainWindow::showRestoreBackupMenu,
            Qt::AutoConnection);
    // This undoes the suspension made on opening. Without it automatic backups would stay
    // suspended after the menu was closed.
    connect(restoreMenu, &QMenu::aboutToHide, this, &MainWindow::hideRestoreBackupMenu,
            Qt::AutoConnection);
    // Being queued, this runs after the direct aboutToHide handler, so automatic backups have been
    // resumed by the time an entry is acted on. The action pointer still holds then, because the
    // entries stay in the menu until the next opening clears them.
    connect(restoreMenu, &QMenu::triggered, this, &MainWindow::restoreBackupAction, queued);
    connect(help, &HelpMenuController::showResetDialog, this, &MainWindow::showResetDialog,
            queued);
    connect(m_httpServerController.data(), &HttpServerController::handleLink, this,
            &MainWindow::handleLink, queued);
    // Update downloads go to the same tracker as the organizer's jobs, so they count towards its
    // allJobsFinished signal too.
    connect(m_updateCheckController, &UpdateCheckController::downloadStarted, m_jobTracker,
            &JobTracker::addJob, queued);
    connect(help, &HelpMenuController::checkForUpdates, m_updateCheckController,
            &UpdateCheckController::checkForUpdates, queued);
    connect(m_folderDocumentsFilter, &FolderDocumentsFilter::urlsDropped, this, importDropped,
            queued);
    connect(m_documentsView.data(), &DocumentsView::documentSelectionChanged, this,
            &MainWindow::onDocumentsViewSelectionChangedDocumentsView, queued);
    connect(m_documentsView.data(), &DocumentsView::documentContextMenuRequested, this,
            &MainWindow::documentContextMenuRequested, queued);
    connect(m_documentsView.data(), &DocumentsView::openFile, this,
            QOverload<const Document::Pointer &>::of(&MainWindow::openDocumentFile), queued);
    connect(m_documentsView.data(), &DocumentsView::showDocumentEditor, windowController(),
            &MainWindowController::selectMetadataTab, queued);
    connect(m_documentsView.data(), &DocumentsView::deleteKeyPressed, this,
            &MainWindow::removeCurrentDocuments, queued);
    if (m_filtersModel)
        connect(m_filtersModel, &FiltersModel::attachmentCopyRequested, this,
                &MainWindow::copyAttachments, queued);
    connect(m_folderItemActionDelegate, &FolderItemActionDelegate::toggleBranch, ui->foldersView,
            &FiltersView::toggleBranch, queued);
    // The order of this connection and the next matters: the sort model is invalidated first, and
    // the view then updates its rows against the new order and filtering.
    connect(m_filtersModel, &FiltersModel::filterVisibilityChanged, m_folderSortModel,
            &QSortFilterProxyModel::invalidate, queued);
    // A connection by signature is checked only at run time. Renaming the signal or the slot still
    // compiles, and the view then stops updating with no more than a warning in the log.
    connect(m_filtersModel, SIGNAL(filterVisibilityChanged()), ui->foldersView,
            SLOT(updateRowVisibility()), queued);
    // The organizer is optional; without one its job and error reports are simply not connected.
    if (m_organizer) {
        connect(m_organizer.data(), &Organizer::jobStarted, m_jobTracker, &JobTracker::addJob,
                queued);
        connect(m_organizer.data(), &Organizer::filesNotOrganized, this,
                &MainWindow::showFilesNotOrganized, queued);
    }
    // A queued call hands nothing back to the sender. The plugin server's emit returns before the
    // window has acted on the request, so a result cannot be expected at that point.
    connect(m_pluginServer, &PluginServerBase::requestDocuments, this,
            &MainWindow::showSendToSocketButtons, queued);
    connect(m_pluginServer, &PluginServerBase::requestCitationStyle, this,
            &MainWindow::getCitationStyleForPlugin, queued);
    connect(m_pluginServer, &PluginServerBase::requestCitationStylePresentationType, this,
            &MainWindow::getCitationStylePresentationType, queued);
    connect(m_pluginServer, &PluginServerBase::importDocuments, this,
            &MainWindow::importDocumentsFromPlugin, queued);
    connect(m_searchFilterPresenter, &SearchFilterPresenter::selectAllDocuments, this,
            &MainWindow::selectAllDocuments, queued);
    DeduplicationFilterPresenter *duplicates = m_deduplicationFilterPresenter;
    connect(duplicates, &DeduplicationFilterPresenter::toggleDocumentDetailsVisible, this,
            &MainWindow::showHidePane, queued);
    connect(duplicates, &DeduplicationFilterPresenter::enableSearchAndFilter, this,
            &MainWindow::enableSearchAndFilter, queued);
    connect(duplicates, &DeduplicationFilterPresenter::deduplicationVisible, this,
            &MainWindow::updateActionStates, queued);
    // Documents chosen through the presenter go to the general selection handler, not to the one
    // used for the deduplication view's own selection.
    connect(duplicates, &DeduplicationFilterPresenter::selectedDocuments, this,
            &MainWindow::onDocumentsSelectionChanged, queued);

    // The custom documents views; opening one tells the others, at once.
    const QList<CustomDocumentsViewPresenter *> customViews {m_recommenderViewPresenter};
    // Each presenter gets the three window connections once, and every ordered pair gets one for
    // opened(). With two presenters A and B that makes A to B and B to A; with the single one
    // listed now, the inner loop connects nothing. A new presenter needs only to be added to the
    // list.
    for (CustomDocumentsViewPresenter *presenter : customViews) {
        connect(presenter, &CustomDocumentsViewPresenter::enableSearchAndFilter, this,
                &MainWindow::enableSearchAndFilter, queued);
        connect(presenter, &CustomDocumentsViewPresenter::viewUpdated, this,
                &MainWindow::updateViewStatus, queued);
        connect(presenter, &CustomDocumentsViewPresenter::attachmentCopyRequested, this,
                &MainWindow::copyAttachments, queued);
        for (CustomDocumentsViewPresenter *other : customViews) {
            // The receiving slot is protected: by signature.
            if (other != presenter)
                connect(presenter, SIGNAL(opened(Group *)), other,
                        SLOT(anotherCustomDocumentsViewOpened(Group *)), Qt::AutoConnection);
        }
    }

    connect(m_folderPresenter, &FolderPresenter::openSyncSettings, this,
            &MainWindow::openSyncSettings, queued);
    connect(m_folderPresenter, &FolderPresenter::closeSyncSettings, this,
            &MainWindow::closeSyncSettings, queued);
    connect(m_folderPresenter, &FolderPresenter::filterSelected, this,
            &MainWindow::onFilterSelected, queued);
    // A change of permissions in the selected group runs the same handler as selecting a filter,
    // so whatever depends on the selection is worked out again without the user choosing it anew.
    connect(m_folderPresenter, &FolderPresenter::selectedGroupPermissionsChanged, this,
            &MainWindow::onFilterSelected, queued);

    // libraryGroup() may return null, and is asked only here. A library group that appears later
    // would not have its duration changes followed.
    if (LibraryGroup *library = libraryGroup())
        connect(library, &Group::recentlyAddedDurationChanged, this,
                &MainWindow::updateRecentlyAddedFilterSettings, queued);

    // A view mode asked for while another event is handled is applied after it.
    connect(this, &MainWindow::setDocumentsViewModeSignal, this, &MainWindow::setDocumentsViewMode,
            queued);
}

// Joins the parts of the details pane to each other and to the window. The pane's widgets must
// exist already, since the editor, the notes widget and the review panel are fetched from it here.
// Like connectObjects(), it must run only once.
void MainWindow::connectWidgets()
{
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    DetailsNotesPane *pane = ui->detailsNotesPane;
    DocumentEditor *editor = pane->documentEditor();

    // The three-argument overload is chosen so that the viewer type requested in the editor
    // reaches openDocumentFile(); the document lists use the overload that takes just a document.
    connect(editor, &DocumentEditor::fileOpenRequested, this,
            QOverload<const Document::Pointer &, const DocumentFile &,
                      DocumentFileFetcher::ViewerType>::of(&MainWindow::openDocumentFile),
            queued);
    connect(editor, &DocumentEditor::openFolderRequested, this,
            QOverload<const Document::Pointer &, const DocumentFile &>::of(
                    &MainWindow::openContextFolder),
            queued);
    connect(ui->rightPaneSplitter, &QSplitter::splitterMoved, this, &MainWindow::updateShowHidePane,
            queued);
    // A field the editor changes by itself is passed to the notes widget as well, so that it does
    // not go on holding the earlier value.
    connect(editor, &DocumentEditor::automaticFieldChange, pane->notesWidget(),
            &NotesWidgetBase::setFieldValue, queued);
    // Both outcomes go to the review panel. With only one connected, the panel would not hear of
    // the end of some searches.
    connect(editor, &DocumentEditor::searchSucceeded, pane->detailsReviewPanel(),
            &DocumentDetailsReviewPanel::searchSucceeded, queued);
    connect(editor, &DocumentEditor::searchFailed, pane->detailsReviewPanel(),
            &DocumentDetailsReviewPanel::searchFailed, queued);
    // The container dialog may be absent, in which case there is no drop dialog to listen to.
    if (MyPublicationsContainerDialog *publications
        = m_filterViewsController->myPublicationsContainerDialog())
        connect(publications->dragDropDialog(), &MyPublicationsDragDropDialog::importFiles, this,
                &MainWindow::showImportFileDialog, queued);
}

// Wires up one notification and shows it. The same showSignIn signal leads to signOut() or to the
// Zotero settings depending on the provider, and stays unconnected for any other provider. Pass
// each notification only once: a second call would connect it again, and one press would run its
// handler twice.
void MainWindow::showSyncNotification(QSharedPointer<SyncNotification> notification)
{
    if (!notification)
        return;
    // The raw pointer serves only as the sender. A connection does not keep the notification
    // alive, and disappears when it is destroyed.
    SyncNotification *raw = notification.data();
    // Automatic: the button's press reaches the window at once.
    if (raw->apiProvider() == SyncNotification::CorvantaProvider)
        connect(raw, &SyncNotification::showSignIn, this, &MainWindow::signOut);
    else if (raw->apiProvider() == SyncNotification::ZoteroProvider)
        connect(raw, &SyncNotification::showSignIn, this, &MainWindow::showZoteroSettings);
    connect(raw, &SyncNotification::showConnectionSettings, this, &MainWindow::showProxySettings);
    connect(raw, &SyncNotification::showHelp, this, &MainWindow::showSyncErrorHelp);
    // Each notification gets a link handler of its own, held by a shared pointer.
    notification->setLinkHandler(QSharedPointer<GenericLinkHandler>(new ExternalLinkHandler()));
    // Added last, so that its signals and its link handler are in place before the user can press
    // anything.
    ui->notificationBar->addNotification(notification);
}

// Shows a Zotero sync in the job tracker. The presence of a job decides, not the flag: a call
// without one is ignored whatever synchronising says.
void MainWindow::zoteroApiSynchronising(bool synchronising,
                                        QExplicitlySharedDataPointer<ZoteroApiSyncJob> job)
{
    Q_UNUSED(synchronising)
    if (!job)
        return;
    // The text is handed over as a template, with %1 and %2 still in it; filling them in here
    // would fix the step at its first value. The tracker takes a list, so the single job is
    // wrapped in one.
    m_jobTracker->jobsStarted(QList<ZoteroApiSyncJob::Pointer>({job}),
                              tr("Synchronizing Zotero - Step %1 of %2"));
}

void MainWindow::filterVisibilityChange(bool visible)
{
    // A window over a store that failed to open has no log to record in.
    if (EventLog *log = eventLog())
        EventUtils::recordFilterViewVisibilityChange(log, visible);
}

// Looks up metadata for the selection as a command on the undo stack, so it takes its place among
// the user's other steps.
void MainWindow::lookupMetadataForSelectedDocuments()
{
    if (!m_documentsView)
        return;
    // The list is the window's own copy of the selection at this moment. Selecting something else
    // afterwards does not change which documents the command was given.
    const QList<Document::Pointer> documents = m_documentsView->selectedDocuments();
    // Pushing a command for no documents would leave an undo step that does nothing.
    if (documents.isEmpty())
        return;
    // Each lookup has a fetcher of its own, apart from the window's.
    QSharedPointer<MetadataLookupService> service(new MetadataLookupServiceImpl());
    // The fetcher receives the service and the command receives the fetcher, all through shared
    // pointers, so the chain can outlast this method without the window keeping a reference.
    QSharedPointer<MetadataFetcher> fetcher(new MetadataFetcherImpl(service));
    // push() takes ownership of the command and calls its redo() at once, so no separate start is
    // needed. It also discards any steps that had been undone and could still be redone.
    m_undoStack->push(new DocumentMetadataLookupCommand(documents, fetcher, eventLog()));
}
