/*
 * Builds the main window around one library store and takes both apart again when the window is
 * destroyed. The constructor lays out the form and its actions first, then setupDataStore opens
 * the store and stacks the models on it, and after that come the plug-in server, presenters,
 * search engine and sync objects, which are handed those models and m_store. Documents pass from
 * CitationsDocumentsModel through a folder filter and two search filters to the documents view,
 * while side models feed the filter tree and the editor's completers. The store is published
 * through IDatabaseService, whose shared pointer owns it; m_store merely refers to it. The
 * destructor stops whatever may still write or search before unloadRemoteDataStore lets the store
 * go, and drops the form after that.
 */
#include "ui/mainWindow/MainWindow.h"

#include <QApplication>
#include <QCompleter>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <QSettings>
#include <QStandardItemModel>
#include <QUndoStack>

#include <memory>

#include "ui_MainWindow.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CitationsDocumentsModel.h"
#include "citationFormat/CslStyles.h"
#include "citationFormat/OpenApiStyleRepositoryClient.h"
#include "citationFormat/StylesFetcher.h"
#include "data/CanonicalDocumentService.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/ExternalLibraryGroup.h"
#include "importExport/ZoteroApiSync.h"
#include "data/FieldDescriptor.h"
#include "data/FieldsModel.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FolderSortModel.h"
#include "data/LibraryGroup.h"
#include "data/RecentlyReadFilter.h"
#include "data/RemoteDataStore.h"
#include "importExport/ImportExportManager.h"
#include "data/ServiceScheduler.h"
#include "data/search/SearchFilter.h"
#include "data/search/SqliteSearchEngine.h"
#include "entryView/DocEntryProvider.h"
#include "entryView/EntryController.h"
#include "entryView/EntryView.h"
#include "httpServer/HttpServerController.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/MetadataFetcherImpl.h"
#include "importExport/ZoteroSync.h"
#include "localData/AbbreviationsStore.h"
#include "localData/ActionEventLogger.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "network/NetworkAccess.h"
#include "organizer/Organizer.h"
#include "remote/MetadataLookupServiceImpl.h"
#include "services/backup/BackupService.h"
#include "services/database/IDatabaseService.h"
#include "shared/eventloop/StatusMessage.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "importExport/watchFolders/MonitoredFolders.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/lists/DocumentsView.h"
#include "ui/dialogs/ErrorDialog.h"
#include "ui/details/FieldsTreeView.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FiltersViewEditDelegate.h"
#include "ui/lists/FolderPresenter.h"
#include "data/GenericLinkHandler.h"
#include "ui/lists/ImportDropHandler.h"
#include "ui/mainWindow/InactivityDetector.h"
#include "ui/mainWindow/LibraryTabStackController.h"
#include "ui/notifications/LoadDataStoreNotification.h"
#include "ui/chrome/MainToolBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/mainWindow/MainWindowViewerActionsController.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/notifications/NotificationDialog.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/webViews/QJMigrationDialog.h"
#include "ui/chrome/SearchField.h"
#include "ui/lists/SelectedDocumentsMapper.h"
#include "ui/webViews/ShowQJMigration.h"
#include "ui/startup/StartupManager.h"
#include "ui/mainWindow/UpdateCheckController.h"
#include "ui/dialogs/UpdateFoundDialog.h"
#include "ui/webViews/UrlRequestInterceptor.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/actions/ActionFactory.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/delegates/ItemInputDelegate.h"
#include "ui/dialogs/DebugDialog.h"
#include "ui/jobs/JobTracker.h"
#include "ui/menus/CitationStylesMenuController.h"
#include "ui/menus/GoMenuController.h"
#include "ui/menus/HelpMenuController.h"
#include "ui/menus/PdfWidgetPageNavigation.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/ProxySettingsForm.h"
#include "ui/widgets/ComboBoxNoWheel.h"
#include "ui/widgets/ComboHeaderView.h"
#include "ui/widgets/CompleterDelegate.h"
#include "ui/widgets/RichTextDelegate.h"
#include "wordPluginInstaller/OpenOfficePluginInstallerThread.h"
#include "wordProcessorIntegration/CitationHttpCommand.h"
#include "wordProcessorIntegration/MessageBoxErrorHandler.h"
#include "wordProcessorIntegration/PluginServer.h"

// The order of the steps matters, because many calls pass on a member's value as it is at that
// moment. setupPresenters, for example, hands over m_newFolderAction, which connectActions makes,
// and m_folderSortModel, which setupDataStore makes. A step moved up would still compile, but
// would pass on a pointer that has not been set yet.
MainWindow::MainWindow(const WidgetFactory *factory, QWidget *parent)
    : QMainWindow(parent)
    , m_widgetFactory(factory)
    , ui(new Ui_MainWindow())
    , m_undoStack(new QUndoStack(this))
    , m_organizer(new Organizer(Settings::global()), &QObject::deleteLater)
    , m_actionEventLogger(new ActionEventLogger(this))
    , m_urlRequestInterceptor(new UrlRequestInterceptor(this))
    , m_updateCheckController(new UpdateCheckController(this))
    , m_metadataLookupService(new MetadataLookupServiceImpl())
    , m_metadataFetcher(new MetadataFetcherImpl(m_metadataLookupService))
{
    // Comes before the form is built, so that no widget of the form can be the first to create the
    // web profile while the system locale is in force.
    setupWebEngine();

    m_duplicateFinder.reset(DuplicateDocumentsFinder::buildDefault(nullptr));

    // The pointers in ui refer to widgets from this call on, so every use of ui-> has to stay
    // below it.
    ui->setupUi(this);
    // Makes m_mainToolBar, whose search field setupMainTabBar reads further down.
    setupTopLevelLayout();

    m_entryController.reset(new EntryController(this));
    ui->libraryViewDocumentsLayout->addWidget(m_entryController->view());
    m_entryController->view()->hide();

    const Account settingsAccount = Account::fromSettings();
    m_monitoredFolders = new MonitoredFolders(Locations::dataLocation(), settingsAccount,
                                              settingsAccount.profileUuid() + "-monitor", this);

    // The view has no documents yet; setupDocumentsModelView gives it the last filter of the chain
    // once the store is open.
    m_documentsView.reset(
            new DocumentsView(ui->documentsTableView, m_entryController.data(), nullptr));

    // Stays without a model until setupFiltersModelView can build the field models over the folder
    // filter.
    m_fieldsTreeView = new FieldsTreeView(ui->verticalSplitter);
    ui->widgetSelectorBarFilter->setWidget(WidgetSelectorBar::VisibleWidget(2), m_fieldsTreeView);

    // Needed this early because setupDataStore passes it to the catalogue link badge. Its own
    // store is set further down, when there is one.
    m_canonicalDocumentService.reset(new CanonicalDocumentService(this));
    m_importDropHandler = new ImportDropHandler(this);

    setupMainTabBar();

    ui->rightPaneSplitter->setStretchFactor(0, 1);
    ui->centralPaneVerticalLayout->setContentsMargins(0, 0, 0, 0);
    ui->rightPaneSplitter->setPanes(ui->layoutWidget1, ui->detailsNotesPane);
    ui->leftPaneSplitterLayout->setContentsMargins(0, 0, 0, 0);
    // Extra space goes to the second pane when the window grows, and the two calls below keep
    // either pane from being dragged shut.
    ui->leftPaneSplitter->setStretchFactor(1, 1);
    ui->leftPaneSplitter->setCollapsible(0, false);
    ui->leftPaneSplitter->setCollapsible(1, false);
    ui->libraryNotificationBar->setAttribute(Qt::WA_StyledBackground);
    ui->notificationBar->setFlashingEnabled(true);

    setupPlatformStylingOnWidgets();

    m_jobTracker = new JobTracker(this);
    m_jobTracker->setAutoHide(true);
    m_jobTracker->setProgressBarHeight(15);
    ui->statusBar->addWidgetAfterHandle(m_jobTracker);

    // Before anything of the window goes to the network.
    ProxySettingsForm::setApplicationProxy();

    m_actionFactory.reset(new ActionFactory());
    connectActions(m_actionFactory.data());
    setupViewerTabs();

    // eventLog() returns null until this line has run, so whatever takes the log or one of the
    // models is set up below it.
    setupDataStore();

    m_mainToolBar->setEventLog(eventLog());
    ui->headerWidget->setEventLog(eventLog());

    if (m_entryController) {
        m_docEntryProvider = new DocEntryProvider(m_documentsModel, m_searchFilter, this);
        m_entryController->setProvider(m_docEntryProvider);
    }

    m_abbreviationsStore.reset(new AbbreviationsStore(eventLog()));
    CslStyles::instance()->setAbbreviationsStore(m_abbreviationsStore.data());
    CslStyles::instance()->setEventLog(eventLog());

    m_stylesUpdater->updateAllStylesIfNeeded();

    // setupSearchEngine hands its engine straight to m_pluginServer, so the server has to be made
    // first.
    setupPluginServer();
    setupWordProcessorIntegration();
    FieldDescriptor::initialiseDefaultUserFields();
    setupPresenters();
    setupSearchEngine();
    setupSelection();
    setupPluginRequests();

    m_canonicalDocumentService->setDataStore(m_store.data());
    setupActionStates();

    DetailsNotesPane *pane = ui->detailsNotesPane;
    m_propertiesContextMapper = new PropertiesContextMapper(
            pane->notesWidget(), pane->documentEditor(), pane->documentEditorDeduplication(),
            pane->bookmarksWidget(), m_tabViewController, pane, pane->detailsReviewPanel(),
            pane->detailsDeduplicationPanel(), pane->detailsReadOnlyPanel(), ui->headerWidget,
            ui->deduplicationView, ui->statusBar, IDatabaseService::instance()->dataStore().data(),
            m_undoStack, this);
    // Gives the panes a defined starting state, a null document on tab 0, before the viewer and
    // window commands are connected.
    m_propertiesContextMapper->setDocument(0, Document::Pointer());
    m_propertiesContextMapper->setCurrentTabIndex(0);
    connectViewerCommands();
    setupWindowCommands();

    // Has to follow setupSearchEngine: the engine is read from m_searchFilter here, and before
    // that call the filter would have none to give.
    if (auto *store = qobject_cast<LocalDataStore *>(m_store.data())) {
        m_zoteroSync = new ZoteroSync(libraryGroup(), store,
                                      m_searchFilter ? m_searchFilter->searchEngine() : nullptr,
                                      QSharedPointer<ZoteroLibrary>());
        m_zoteroSync->setSqlitePath(
                Settings::global()->value(Settings::Zotero_SqliteFilePath).toString());
        // The sync object is made whether or not the user has switched it on; the stored setting
        // is simply passed to it. The path goes in first, so it is known by the time the switch
        // arrives.
        m_zoteroSync->setEnabledStartup(
                Settings::global()->value(Settings::Zotero_SyncEnabled).toBool());
    }
    // Made over a store that really opened, unlike the sync above. After a failed open this block
    // is skipped, so code that uses zoteroApiSync() has to allow for there being no object.
    if (m_store && m_store->isOpen()) {
        m_zoteroApiSync = new ZoteroApiSync(externalGroup(), m_store.data(),
                                            NetworkAccess::sharedNetworkAccess(), this);
        // Queued, so the notice is put up from the event loop and not in the middle of the sync's
        // own call that emitted the signal. Errors and warnings share one slot.
        connect(m_zoteroApiSync, &ZoteroApiSync::error, this, &MainWindow::showSyncNotification,
                Qt::QueuedConnection);
        connect(m_zoteroApiSync, &ZoteroApiSync::warning, this, &MainWindow::showSyncNotification,
                Qt::QueuedConnection);
        connect(m_zoteroApiSync, &ZoteroApiSync::synchronising, this,
                &MainWindow::zoteroApiSynchronising);
    }

    BackupService::instance()->startAutoBackups();

    ui->libraryMessage->hide();
    ui->deduplicationView->setDuplicateDocumentsFinder(m_duplicateFinder);
    ui->deduplicationView->setUndoStack(m_undoStack);
    ui->deduplicationView->hide();
    ui->noDocsLabel->hide();

    m_citationStylesMenuController.reset(
            new CitationStylesMenuController(ui->menuCitationStyle, m_documentsModel));
    m_helpMenuController.reset(new HelpMenuController(ui->helpMenu, this));
    // The page commands go to the PDF of the current viewer tab.
    const auto pages = std::make_shared<PdfWidgetPageNavigation>([this]() -> PdfWidget * {
        return m_viewerActionsController ? m_viewerActionsController->currentPdfWidget() : nullptr;
    });
    // The callback shares ownership of pages, so the navigation object lives as long as the
    // callback does. With no PDF in the current tab it returns null in place of a navigation that
    // has no widget to act on.
    m_goMenuController.reset(new GoMenuController(
            ui->menuGo,
            [pages]() -> ViewerPageNavigation * {
                return pages->hasWidget() ? pages.get() : nullptr;
            },
            this));

    // windowHandle() is null until the native window exists, which is usual while the window is
    // still being constructed; the primary screen is used then. If there is no screen either, an
    // empty rectangle is recorded.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (EventLog *log = eventLog())
        EventUtils::recordApplicationStartupEvent(log, screen ? screen->geometry() : QRect());

    m_citationStylesFetcher = new StylesFetcher(new OpenApiStyleRepositoryClient(nullptr));

    // Comes late because its citation command takes the plug-in server, the duplicate finder, the
    // styles fetcher and the event log, all of which must exist by now.
    m_httpServerController.reset(
            new HttpServerController(HttpServer::DefaultListeningPort, this, ui->notificationBar));
    m_httpServerController->addCommand(new CitationHttpCommand(
            m_pluginServer, QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler()),
            m_duplicateFinder, m_citationStylesFetcher, eventLog()));
    // Fields are read for plug-in requests, any number of them: the warning
    // of another CSL schema goes to the window's bar, where the next one
    // takes the place of the last, never to a box per field.
    const QPointer<NotificationBar> schemaWarnings = ui->notificationBar;
    // The prompt is registered on the class, not on an object of this window, so it can be called
    // after the bar is gone. It therefore holds a guarded pointer that turns null when the bar is
    // deleted.
    CitationCluster::setSchemaWarningPrompt([schemaWarnings](const QString &message) {
        if (!schemaWarnings)
            return;
        // Queued to the bar, so the caller that is reading a field does not wait for the notice
        // and the bar is touched from its own thread.
        QMetaObject::invokeMethod(
                schemaWarnings,
                [schemaWarnings, message] {
                    // Checked a second time because the bar may be deleted between queuing and
                    // running. The text is escaped since the bar can show rich text, as the bold
                    // words in the temporary database notice do: an angle bracket in the message
                    // is then displayed and not taken for a tag.
                    if (schemaWarnings)
                        schemaWarnings->addNotification(
                                Notification::create(message.toHtmlEscaped(), false));
                },
                Qt::QueuedConnection);
    });

    // As an event filter it sees the window's events before the window's own handlers do.
    m_inactivityDetector = new InactivityDetector(eventLog(), this);
    installEventFilter(m_inactivityDetector);

    // The connecting steps stand at the end, when the objects made above exist and can be used as
    // senders or receivers.
    connectDocumentRemoval();
    connectContextDocuments();
    connectImport();
    connectStatus();
    setupLifecycle();
    connectSync();
    connectDialogs();

    // Allows icons in menus explicitly on other platforms; on the Mac the attribute keeps the
    // value it already has.
    if (Platform::stylingOperatingSystem() != Platform::Mac)
        QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);

    connectObjects();
    connectWidgets();
    connectHelpCommands();
    connectProgramParts();
}

// The order runs from the outside in: first the sources of new work are stopped, then waiting
// documents are filed, then searches and services end, and then the store is released. The form
// goes after that because earlier steps still reach its widgets. A step that needs the event log
// or the store has to stay above unloadRemoteDataStore.
MainWindow::~MainWindow()
{
    // Deleted outright after its close asked for a deferred delete: the
    // waits below run the event loop, which would otherwise hand that delete
    // to the window while it is taken apart.
    QCoreApplication::removePostedEvents(this, QEvent::DeferredDelete);
    // While the window is whole: its close handler would otherwise run from
    // the base class's destructor, after the window's members are gone.
    delete m_helpDialog.data();
    // Waits for 20 seconds at most and returns at once if the thread has already ended. After the
    // limit the destructor carries on either way.
    if (m_openOfficePluginInstallerThread)
        m_openOfficePluginInstallerThread->wait(20000);
    if (m_store && m_store->isOpen())
        m_store->cancelSync();
    // Has to run while the store and the editor panes given to the mapper are both still alive.
    m_propertiesContextMapper->finalSave();
    if (m_deduplicationFilterPresenter)
        m_deduplicationFilterPresenter->hideDeduplication();

    // The flag is cleared on the way out and not at start-up, so code that reads it during the
    // first session still sees true. On later exits nothing is written.
    if (Settings::global()->value(Settings::General_FirstRun).toBool())
        Settings::global()->setValue(Settings::General_FirstRun, false, Settings::PersistentStorage,
                                     Settings::SyncNow);

    ui->libraryNotificationBar->close();
    m_closing = true;
    if (m_folderPresenter)
        m_folderPresenter->setClosingApplication(true);
    // The log belongs to the store, so the closing event has to be recorded before the store is
    // unloaded. The text is the window size: a width of 1280 and a height of 800 give 1280x800.
    if (EventLog *log = eventLog())
        EventUtils::recordCloseApplicationEvent(log,
                                                QStringLiteral("%1x%2").arg(width()).arg(height()));

    // Answers a citation request still shown in the window with an empty cluster, while the
    // plug-in server is there to send it.
    if (m_actionStateManager.stateEnabled(ActionStateManager::PluginActionsVisible))
        cancelSendCitationToPlugin();
    if (m_citationStyleDialog && m_citationStyleDialog->isVisible())
        m_citationStyleDialog->close();

    // Ends the HTTP commands before the log, the store and the other objects they were given are
    // taken down.
    m_httpServerController.reset();

    // Stops a running pass at its next item, before the store it writes goes.
    delete m_zoteroSync.data();

    // Guarded: a collection may hold another, which goes with it. Imports
    // that said they were finished may still have documents waiting for the
    // store: they are written now, the watched folders' ones too.
    QList<QPointer<ImportJobCollection>> importCollections;
    // findChildren searches the whole tree below the window, so a collection held by another one
    // is listed in its own right. Deleting the outer one also deletes the inner one, whose entry
    // in the list then turns null.
    for (ImportJobCollection *collection : findChildren<ImportJobCollection *>())
        importCollections.append(collection);
    // A pass of its own: each collection files its documents before the first one is deleted, as
    // deleting one can take others with it.
    for (const QPointer<ImportJobCollection> &collection : qAsConst(importCollections)) {
        if (collection)
            collection->fileWaitingDocuments();
    }
    // No import of a watched folder may report to a window being taken apart.
    stopFolderMonitoring();
    for (const QPointer<ImportJobCollection> &collection : qAsConst(importCollections))
        delete collection.data();
    // Only now: a collection, the watched folders' ones among them, may
    // still file the documents its last duplicate search found while it is
    // deleted.
    delete m_documentCopyMovePolicy;
    m_documentCopyMovePolicy = nullptr;

    // No search may still be reading when the store is released, hence the wait after the cancel.
    // The engine is shared, so this also covers searches begun by the field filter, the editor or
    // the plug-in server.
    if (m_searchFilter && m_searchFilter->searchEngine()) {
        m_searchFilter->searchEngine()->cancel();
        m_searchFilter->searchEngine()->waitForFinished();
    }
    if (m_serviceScheduler)
        m_serviceScheduler->cancelAll();

    // The badge is part of the form and outlives the service, which is destroyed just below, so
    // its pointer has to be cleared first.
    if (auto *badge = qobject_cast<CatalogLinkBadge *>(
                ui->detailsNotesPane->documentEditor()->catalogLinkBadge()))
        badge->setCanonicalDocumentService(nullptr);
    m_canonicalDocumentService.reset();

    // The collections tree would lay itself out again for every group the
    // store takes apart while it is deleted.
    ui->foldersView->setModel(nullptr);

    // The style collection outlives the window: it must not keep the
    // abbreviations and the event log that go with this window's store, or
    // the next window (after a restart or sign-in) reaches freed objects.
    CslStyles::instance()->setAbbreviationsStore(nullptr);
    CslStyles::instance()->setEventLog(nullptr);
    m_abbreviationsStore.reset();

    // From here on eventLog() and dataStore() return null. The returned key is of no use at this
    // point.
    unloadRemoteDataStore();
    // The import manager outlives the window; its fetcher does not.
    if (m_importExportDialogProvider && m_importExportDialogProvider->importExportManager())
        m_importExportDialogProvider->importExportManager()->setMetadataFetcher(nullptr);

    // The window has let go of the library by now, so the store does not stay open on its account
    // during a prompt.
    m_updateCheckController->promptToInstallOnExit();

    Settings::global()->setValue(Settings::General_LastRunPlatform,
                                 Platform::operatingSystemVersionString(),
                                 Settings::PersistentStorage, Settings::SyncNow);

    delete m_serviceScheduler;
    m_serviceScheduler = nullptr;
    // Frees the struct of pointers, not the widgets: those are children of the window and go with
    // the base class. No line below may use ui.
    delete ui;
    ui = nullptr;

    // Keeps this session's cookies from carrying over to the next window, which may belong to
    // another account after a sign-in.
    NetworkAccess::clearAllCookies();
}

// The log is the store's own, so the pointer is good for no longer than the store. It is null
// before the store is made and again after unloadRemoteDataStore; callers test it or pass the null
// on.
EventLog *MainWindow::eventLog()
{
    return m_store ? m_store->eventLog() : nullptr;
}

DataStore *MainWindow::dataStore() const
{
    return m_store.data();
}

// Looks up group 0 in the store published by the service, not through m_store. Gives null when no
// store is published, when the store has no such group, or when the group is of another type.
LibraryGroup *MainWindow::libraryGroup() const
{
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    return store ? dynamic_cast<LibraryGroup *>(store->groupFromId(0)) : nullptr;
}

ZoteroApiSync *MainWindow::zoteroApiSync() const
{
    return m_zoteroApiSync;
}

// Works like libraryGroup(), but for group -1, and gives null in the same three cases.
ExternalLibraryGroup *MainWindow::externalGroup()
{
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    return store ? dynamic_cast<ExternalLibraryGroup *>(store->groupFromId(-1)) : nullptr;
}

// The services filter belongs to the filters model, so there is none to return before
// setupFoldersModelView has made that model.
ServicesFilter *MainWindow::servicesFilter() const
{
    return m_filtersModel ? m_filtersModel->servicesFilter() : nullptr;
}

// Copies the mapper's read-only state, inverted, into the action states: a read-only document
// switches the writable state off. The mapper has to exist, so this cannot be called before the
// constructor has made it.
void MainWindow::setDocReadWriteMode()
{
    m_actionStateManager.setStateEnabled(ActionStateManager::WritableGroupSelected,
                                         !m_propertiesContextMapper->isDocReadOnly());
}

// Adds to a running total and does not replace it: an import of 3 documents followed by one of 2
// leaves 5.
void MainWindow::importCompleted(const QList<Document::Pointer> &documents)
{
    m_importedDocumentsCount += documents.size();
}

// Form and chrome

void MainWindow::setupWebEngine()
{
    // The profile is made under the C locale: the web engine takes its
    // number formats from the locale in force when it is first created.
    const QLocale systemLocale = QLocale::system();
    // A German system locale, for instance, writes one and a half as 1,5 where the C locale writes
    // 1.5. The switch is kept as short as possible, since the default locale applies to the whole
    // program.
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    m_urlRequestInterceptor->installOnDefaultProfile();
    // Leaves the system locale as the default, whatever the default was before the call.
    QLocale::setDefault(systemLocale);
}

void MainWindow::setupTopLevelLayout()
{
    setCentralWidget(ui->centralWidget);
    setMenuBar(ui->menubar);
    setStatusBar(ui->statusBar);
    // The constructor accepts a null factory; the shared instance is used then.
    const WidgetFactory *factory = m_widgetFactory ? m_widgetFactory : WidgetFactory::instance();
    m_mainToolBar
            = factory->createMainToolBar(ui->menuToolbar, factory->createSearchField(this), this);
}

void MainWindow::setupMainTabBar()
{
    // Takes the search field from the tool bar, so setupTopLevelLayout has to have run.
    m_tabViewController = new MainWindowTabViewController(
            ui->mainTabBar, ui->stackedWidget, ui->detailsNotesPane, ui->rightPaneSplitter,
            m_mainToolBar->searchField(), this);
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        ui->filterViewsBar->setShape(QTabBar::TriangularNorth);
        ui->filterViewsBar->setAttribute(Qt::WA_Hover);
        ui->filterViewsBar->setDocumentMode(true);
    }
}

void MainWindow::setupPlatformStylingOnWidgets()
{
    const QString os = Platform::stylingOperatingSystemIconPrefix();
    // The widgets are of different classes, and a braced list in a range loop needs a single
    // element type, hence the casts. Style sheets can then select on the "os" property of these
    // widgets.
    for (QWidget *widget : {static_cast<QWidget *>(ui->topMiddleFrame),
                            static_cast<QWidget *>(ui->centralSearchFieldFrame),
                            static_cast<QWidget *>(ui->noDocsLabel)})
        setStylePropertyRecursive(widget, "os", os);
}

// The collection actions are kept in members because FolderPresenter, made much later in
// setupPresenters, takes them as constructor arguments.
void MainWindow::connectActions(ActionFactory *factory)
{
    // The viewer's actions first: the tool bar, filled last, shows some of them.
    createViewerActions(factory, this);
    connectViewerActions();
    // The collection commands the collections presenter drives.
    m_newFolderAction = factory->createSharedAction(ActionFactory::NewFolder, this);
    m_newGroupAction = factory->createSharedAction(ActionFactory::NewGroup, this);
    m_removeCollectionAction = factory->createSharedAction(ActionFactory::RemoveCollection, this);
    m_renameCollectionAction = factory->createSharedAction(ActionFactory::RenameFolder, this);
    m_editSettingsAction = factory->createSharedAction(ActionFactory::EditSettings, this);
    // Left empty here and handed to FolderPresenter together with the actions.
    m_folderContextMenu = new QMenu(this);
    connectWindowActions(factory);
}

// Store opening

void MainWindow::setupDataStore()
{
    m_account = Account::fromSettings();
    // Returns even when the library could not be opened. The steps below then run over a store
    // whose isOpen() is false, which is why some of them test for it.
    openRemoteDataStore(m_account);

    // Two separate fetchers, each with its own client: the constructor starts the update of the
    // installed styles on the second one and leaves the first alone.
    m_stylesFetcher = new StylesFetcher(new OpenApiStyleRepositoryClient(nullptr), this);
    m_stylesUpdater = new StylesFetcher(new OpenApiStyleRepositoryClient(nullptr), this);

    // The order of these four follows the data: the first makes the documents model and the folder
    // filter, the second reads the folder filter, and the last reads the documents model.
    // dataStoreChanged comes after them, when the models it may concern exist.
    setupDocumentsModelView();
    setupFiltersModelView();
    setupFoldersModelView();
    setupAutoCompleteModelView();
    dataStoreChanged(m_store.data());

    // The library's own organiser: its settings live in the library, and
    // the store's hooks and the sync downloads go through it.
    if (m_store && m_store->organizer())
        m_organizer = m_store->organizer();
    // Placed after the swap so that the editor gets the organiser that stays. Without one from the
    // store, that is the organiser the constructor made from the global settings.
    ui->detailsNotesPane->documentEditor()->setOrganizer(m_organizer.data());

    ui->headerWidget->setAccount(m_account);
    ui->detailsNotesPane->setAccount(m_account);

    if (auto *badge = qobject_cast<CatalogLinkBadge *>(
                ui->detailsNotesPane->documentEditor()->catalogLinkBadge()))
        badge->setCanonicalDocumentService(m_canonicalDocumentService.data());

    if (m_store)
        m_qjMigration.reset(new ShowQJMigration(ui->notificationBar, m_store->settingStore(), {}));

    ui->actionSignOut->setText(tr("Sign Out (%1)").arg(m_account.email()));

    if (const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore())
        store->readGroupsSettings();
}

// Loads the store behind a modal progress dialog and then publishes it through the database
// service. The same notification object goes to the dialog and to the store's constructor, so the
// loading code can report through what the user sees. The dialog closes with the inner block.
void MainWindow::openRemoteDataStore(const Account &account)
{
    const IDatabaseService::Pointer databaseService = IDatabaseService::instance();
    QSharedPointer<Notification> loading(new LoadDataStoreNotification(account.email()));
    {
        // During construction the window is not visible yet, so the dialog gets no parent and
        // stands on its own.
        NotificationDialog dialog(Notification::Pointer(), isVisible() ? this : nullptr);
        dialog.setModal(true);
        dialog.setShowOnBusy(true);
        dialog.addNotification(loading);

        QSharedPointer<DataStore> store;
        {
            const StatusMessage status(tr("Loading sync data..."));
            // The shared pointer alone owns the store: as a child of the window
            // too it would be freed twice when a queued hand-over still holds
            // the pointer at teardown.
            m_store = new RemoteDataStore(Locations::dataLocation(), account, nullptr, loading);
            // The shared pointer takes ownership here. m_store must not be deleted directly or
            // wrapped in a second shared pointer, as the store would then be freed twice.
            store = QSharedPointer<DataStore>(m_store.data());
        }
        // Runs before the store is published, but does not prevent that: a store that failed to
        // open is handed to the service as well and serves its temporary library.
        checkDataStoreLoaded(m_store.data());
        // The service now keeps the store alive, because the local pointer ends with this block.
        databaseService->setDataStore(store);
    }
}

// Chooses the reaction to a failed open. A newer schema leads to a notice and work on a temporary
// library; the upgrade, lock and open failures ask for a restart with a message; an ID migration
// error first tests the connection to find the right message. Other codes are passed over. In each
// case control returns and the window's construction goes on.
void MainWindow::checkDataStoreLoaded(LocalDataStore *store)
{
    if (store->isOpen())
        return;
    const DatabaseLoader::OpenError error = store->openError();
    switch (error.code) {
    case DatabaseLoader::OpenError::NewerSchemaError:
        // No restart is asked for, since the same program version would meet the same newer
        // database again.
        createTemporaryDatabase(
                store,
                tr("Your local database could not be loaded because it was created with a newer "
                   "version of Corvanta (you are currently using version %1)\n\nPlease make sure "
                   "you have installed and are running the latest version of Corvanta.")
                        .arg(QCoreApplication::applicationVersion()));
        break;
    case DatabaseLoader::OpenError::UpgradeError:
        restartWithWarning(OnBoardingMessage::DatabaseUnwritable);
        break;
    case DatabaseLoader::OpenError::LockedError:
        restartWithWarning(OnBoardingMessage::DatabaseLocked);
        break;
    case DatabaseLoader::OpenError::OpenFailedError:
        restartWithWarning(OnBoardingMessage::DatabaseUnreadable);
        break;
    case DatabaseLoader::OpenError::IdMigrationError: {
        auto *tester = new ConnectionTester(this);
        // Connected before the test starts, so that a result reported at once is not missed.
        connect(tester, &ConnectionTester::testFinished, this, &MainWindow::connectionTestFinished);
        tester->startTest();
        break;
    }
    default:
        break;
    }
}

// Finishes the ID migration case of checkDataStoreLoaded. If the Qt backend could connect, the
// message says that a connection is needed to update the local database; if not, that a connection
// is needed at all. Both ways end in the restart request.
void MainWindow::connectionTestFinished(ConnectionTester::TestResult result)
{
    // This program's only network library is Qt's (backend type 1).
    restartWithWarning(result.isBackendOk(NetworkAccess::QtBackend)
                               ? OnBoardingMessage::ConnectionNeededToUpdateLocalDatabase
                               : OnBoardingMessage::ConnectionNeeded);
}

// Without a start-up manager the request ends as a line in the log, and the program carries on
// with the store it has.
void MainWindow::restartWithWarning(OnBoardingMessage::Message message)
{
    // Queued by the start-up manager: construction finishes first.
    if (StartupManager *startup = StartupManager::instance())
        startup->restartWithWarning(message, false);
    else
        qWarning() << "No start-up manager to restart with message" << message;
}

// Tells the user and creates nothing itself: the store is already working on its temporary library
// by then. The dialog also carries the store's own error text, and the notice in the bar repeats
// the warning for the time after the dialog is closed.
void MainWindow::createTemporaryDatabase(LocalDataStore *store, const QString &message)
{
    const QString summary = message
            + tr("\n\nA temporary empty database has been created instead. Any changes made will "
                 "not be saved. Your existing data has been left intact.");
    ErrorDialog::errorDialog(summary, store->openError().message, 5000, this);
    ui->notificationBar->addNotification(Notification::Pointer(new Notification(
            QIcon(),
            tr("There was a problem opening your database. A temporary database was created "
               "instead. Please note that <b>changes will not be saved</b>. Please check that "
               "you are running the latest version of Corvanta Dorazer."),
            false)));
}

// Returns the key of the store it released, or an empty string if there was none. A second call
// therefore does nothing, since m_store is cleared at the end of the first.
QString MainWindow::unloadRemoteDataStore()
{
    if (!m_store)
        return QString();
    // The dialog has to let go of the organiser before the window gives up its own reference
    // below.
    if (m_preferencesDialog)
        m_preferencesDialog->setOrganizer(nullptr);
    if (m_organizer) {
        // Running work of the organiser may still need the store, so it is finished before
        // anything is detached.
        m_organizer->waitForFinished();
        m_organizer.reset();
    }
    // Read now because m_store is cleared before the return.
    const QString key = m_store->key();
    // Announced while the store still exists, so that whatever is attached to it can detach from a
    // live object.
    dataStoreChanged(nullptr);
    // Drops the owning reference. The store is destroyed here unless someone else still holds the
    // shared pointer.
    IDatabaseService::instance()->setDataStore(QSharedPointer<DataStore>());
    // Needed for the case that the store lives on through another reference: the window must
    // report no store either way.
    m_store.clear();
    return key;
}

// Looks for nothing more than an @ in the saved e-mail setting. A missing or empty value gives
// false, and text that contains an @ gives true, without a password being checked or a server
// being asked.
bool MainWindow::hasValidLogin()
{
    return Settings::global()
            ->value(Settings::CorvantaWeb_UserEmail)
            .toString()
            .contains(QLatin1Char('@'), Qt::CaseSensitive);
}

// Models and views over the store

void MainWindow::setupDocumentsModelView()
{
    m_documentsModel
            = new CitationsDocumentsModel(IDatabaseService::instance()->dataStore().data(), this);
    // A store that did not open has no service to offer here, so the model gets a null pointer
    // explicitly.
    m_documentsModel->setRecentlyReadService(m_store && m_store->isOpen()
                                                     ? m_store->recentlyReadService()
                                                     : QSharedPointer<RecentlyReadService>());
    // On the constructor's pass the server has not been made yet; setupPluginServer hands it the
    // model later. The test matters if the models are set up again while a server exists.
    if (m_pluginServer)
        m_pluginServer->setDocumentsModel(m_documentsModel);

    // Start of the filter chain, in which each stage sees just what the one before lets through.
    // Of 100 documents the folder may leave 20, a chosen author or tag 6 of those, and the search
    // text 2 of those 6. The view shows the last stage, so its rows are not rows of
    // m_documentsModel and have to be mapped back through all three.
    m_folderDocumentsFilter = new FolderDocumentsFilter(this);
    m_folderDocumentsFilter->setSourceModel(m_documentsModel);

    m_fieldValueFilter = new SearchFilter(this);
    m_fieldValueFilter->setSearchFlags(SearchEngine::SearchFlags(5));
    m_fieldValueFilter->setSourceModel(m_folderDocumentsFilter);

    m_searchFilter = new SearchFilter(this);
    m_searchFilter->setSourceModel(m_fieldValueFilter);
    // Sorts by the value the model returns for this role and not by the displayed text.
    m_searchFilter->setSortRole(Qt::UserRole + 1);
    m_searchFilter->setSortLocaleAware(true);
    m_searchFilter->setSearchFlags(SearchEngine::SearchFlags(127));

    m_documentsView->setDocumentsModel(m_searchFilter);
    m_selectedDocumentsMapper = new SelectedDocumentsMapper(m_documentsView.data());

    // In all three calls the last argument is one of the columns listed before it; keep it so when
    // a list is changed.
    m_documentsView->setColumns(DocumentsView::CitationsView,
                                {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                                 DocumentEnums::AttachmentIconField, DocumentEnums::CitationField,
                                 DocumentEnums::AddedFieldShort},
                                DocumentEnums::CitationField);
    m_documentsView->setColumns(DocumentsView::SearchView,
                                {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                                 DocumentEnums::AttachmentIconField,
                                 DocumentEnums::SearchResultField},
                                DocumentEnums::SearchResultField);
    m_documentsView->setColumns(DocumentsView::TableView,
                                {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                                 DocumentEnums::AttachmentIconField, DocumentEnums::AuthorsField,
                                 DocumentEnums::TitleField, DocumentEnums::YearField,
                                 DocumentEnums::PublicationField, DocumentEnums::AddedField},
                                DocumentEnums::AuthorsField);
    m_documentsView->setReadOnlyHiddenColumns(
            {DocumentEnums::FavouriteField, DocumentEnums::ReadField});

    setupDocumentViewsActions();
}

void MainWindow::setupDocumentViewsActions()
{
    using Delegate = LibraryItemActionDelegate;
    // Actions are tied to fields and not to column numbers, so one set of calls serves all three
    // modes although their column lists differ. The attachment field carries two of the actions.
    for (DocumentsView::ViewMode mode :
         {DocumentsView::CitationsView, DocumentsView::SearchView, DocumentsView::TableView}) {
        m_documentsView->setActionColumn(mode, Delegate::ToggleFavourite,
                                         DocumentEnums::FavouriteField);
        m_documentsView->setActionColumn(mode, Delegate::ToggleRead, DocumentEnums::ReadField);
        m_documentsView->setActionColumn(mode, Delegate::OpenFile,
                                         DocumentEnums::AttachmentIconField);
        m_documentsView->setActionColumn(mode, Delegate::FileIcon,
                                         DocumentEnums::AttachmentIconField);
        m_documentsView->setActionColumn(mode, Delegate::AddToLibrary,
                                         DocumentEnums::PresentInLibraryField);
    }
}

void MainWindow::setupFiltersModelView()
{
    m_filterTypeComboBox = new ComboBoxNoWheel();
    // QT_TR_NOOP marks the texts for the translators and leaves them as they are; the tr() call in
    // the loop does the translating when the items are added.
    const QList<QPair<const char *, DocumentEnums::Field>> entries {
            {QT_TR_NOOP("Filter by Authors"), DocumentEnums::AuthorsField},
            {QT_TR_NOOP("Filter by Author Keywords"), DocumentEnums::KeywordsField},
            {QT_TR_NOOP("Filter by My Tags"), DocumentEnums::TagsField},
            {QT_TR_NOOP("Filter by Publications"), DocumentEnums::PublicationField},
    };
    for (const auto &entry : entries)
        m_filterTypeComboBox->addItem(QIcon(), tr(entry.first), QVariant::fromValue(entry.second));
    // Sorts the translated texts, so the rows depend on the language. In English the author
    // keywords come before the authors, although they are added after them. Read the field from an
    // item's data, not from its row number.
    m_filterTypeComboBox->model()->sort(0, Qt::AscendingOrder);
    // The entries begin with the same words, so cutting them on the left keeps the part that tells
    // them apart.
    m_filterTypeComboBox->view()->setTextElideMode(Qt::ElideLeft);

    // One model for each entry of the combo box, stored by field. These have a catch-all row,
    // which the completer models leave out because it is not a value to complete.
    for (DocumentEnums::Field field :
         {DocumentEnums::TagsField, DocumentEnums::AuthorsField, DocumentEnums::KeywordsField,
          DocumentEnums::PublicationField})
        m_filterFieldsModels.insert(
                field, new FieldsModel(field, m_undoStack, FieldsModel::CatchAllRow, this));
    for (FieldsModel *model : qAsConst(m_filterFieldsModels)) {
        model->setDynamicUpdate(true);
        // Attached at the folder stage, before the field value and search filters. The tree thus
        // lists the values of the current folder, and choosing one of them or typing a search does
        // not shrink the list it was chosen from.
        model->setSourceModel(m_folderDocumentsFilter);
    }

    m_fieldsTreeView->setDragEnabled(true);
    m_fieldsTreeView->setAcceptDrops(true);
    m_fieldsTreeView->setDropIndicatorShown(true);
    // In this mode Qt takes moves that begin in the same view and no drops from elsewhere.
    m_fieldsTreeView->setDragDropMode(QAbstractItemView::InternalMove);
    m_fieldsTreeView->setModel(m_filterFieldsModels.value(DocumentEnums::TagsField));
    auto *header = new ComboHeaderView(m_fieldsTreeView);
    header->setComboBox(m_filterTypeComboBox);
    m_fieldsTreeView->setHeader(header);
}

void MainWindow::setupFoldersModelView()
{
    // Shares the window's undo stack. The destructor deletes it by hand, after the import
    // collections, because those may still file documents through it.
    m_documentCopyMovePolicy = new DocumentCopyMovePolicy(m_undoStack);
    // Also over a store that failed to open: the user works on its temporary
    // library, as the notice says, and the tree needs a store to list it.
    m_filtersModel = new FiltersModel(m_store.data(), m_documentCopyMovePolicy, this);

    // The tree has a single item delegate, which is given separate ones for actions, drawing and
    // editing. The edit delegate also receives the other two, so they have to be made before it.
    auto *inputDelegate = new ItemInputDelegate(this);
    m_folderItemActionDelegate = new FolderItemActionDelegate(inputDelegate);
    auto *renderDelegate = new RichTextDelegate(inputDelegate);
    inputDelegate->setActionDelegate(m_folderItemActionDelegate);
    inputDelegate->setRenderDelegate(renderDelegate);
    inputDelegate->setEditDelegate(
            new FiltersViewEditDelegate(m_folderItemActionDelegate, renderDelegate, this));
    inputDelegate->addView(ui->foldersView);
    ui->foldersView->setItemDelegate(inputDelegate);

    // The view works on this proxy, so its indexes need mapping before they are used with
    // m_filtersModel. Sorting is set up before the source is attached, and the dynamic flag keeps
    // rows in order when groups are added or renamed.
    m_folderSortModel = new FolderSortModel(this);
    m_folderSortModel->setDynamicSortFilter(true);
    m_folderSortModel->sort(0, Qt::AscendingOrder);
    m_folderSortModel->setSourceModel(m_filtersModel);
    ui->foldersView->setModel(m_folderSortModel);
}

void MainWindow::setupAutoCompleteModelView()
{
    for (DocumentEnums::Field field :
         {DocumentEnums::CityField, DocumentEnums::KeywordsField, DocumentEnums::PublisherField,
          DocumentEnums::PublicationField, DocumentEnums::TagsField})
        m_autoCompleteFieldsModels.insert(
                field, new FieldsModel(field, m_undoStack, FieldsModel::NoCatchAllRow, this));
    for (FieldsModel *model : qAsConst(m_autoCompleteFieldsModels)) {
        // Reads the unfiltered documents model, unlike the filter tree: a tag used in another
        // folder is still suggested while this folder is open.
        model->setSourceModel(m_documentsModel);
        model->setDynamicUpdate(true);
    }

    DocumentEditor *editor = ui->detailsNotesPane->documentEditor();
    editor->setAutoCompleteFieldsModels(m_autoCompleteFieldsModels);

    auto *tagsCompleter
            = new QCompleter(m_autoCompleteFieldsModels.value(DocumentEnums::TagsField), this);
    new CompleterDelegate(tagsCompleter, tagsCompleter);
    editor->setTagsCompleter(tagsCompleter);

    // Authors are kept out of the map above because the editor takes its people model through a
    // separate setter.
    m_peopleAutoCompleteModel = new FieldsModel(DocumentEnums::AuthorsField, m_undoStack,
                                                FieldsModel::NoCatchAllRow, this);
    m_peopleAutoCompleteModel->setSourceModel(m_documentsModel);
    editor->setPeopleEditAutoCompleteFieldsModel(m_peopleAutoCompleteModel);
}

// Services built on the store

void MainWindow::setupPluginServer()
{
    // Receives the store, the account and the log as they are now, so setupDataStore has to have
    // run.
    m_pluginServer = new PluginServer(nullptr, this, m_account, m_store.data(), eventLog());
    m_pluginServer->setUserAccount(m_account);
    m_pluginServer->setDocumentsModel(m_documentsModel);
}

void MainWindow::setupWordProcessorIntegration()
{
    // The Word plug-in bridge finds the program through this key.
    QSettings(GlobalSettingStore::fileName(), QSettings::NativeFormat)
            .setValue(QStringLiteral("ExecutablePath"), QCoreApplication::applicationFilePath());
    // No citation request is open at the start. The destructor tests this same state to decide
    // whether one has to be cancelled.
    m_actionStateManager.setStateEnabled(ActionStateManager::PluginActionsVisible, false);
}

void MainWindow::setupPresenters()
{
    // May be null, when the published store has no library group; the test at the end of this
    // method allows for that.
    LibraryGroup *library = libraryGroup();

    m_filterViewsController = new FilterViewsController(ui->filterViewsBar, ui->libraryViewStack,
                                                        ui->libraryViewDocuments,
                                                        ui->detailsNotesPane, m_account, this);
    m_filterViewsController->setDataStore(m_store.data());
    m_filterViewsController->setDropHandler(m_importDropHandler);

    m_libraryTabStackController = new LibraryTabStackController(
            ui->libraryTabStack, ui->foldersView, ui->layoutWidget, this);

    // Ties together what earlier steps made: the models from setupFoldersModelView, the actions
    // and menu from connectActions, and the filter views controller from just above.
    m_folderPresenter = new FolderPresenter(
            m_filtersModel, m_folderSortModel, m_folderDocumentsFilter, ui->foldersView,
            ui->headerWidget, nullptr, m_newFolderAction, m_newGroupAction,
            m_removeCollectionAction, m_renameCollectionAction, m_editSettingsAction,
            m_folderContextMenu, m_filterViewsController, eventLog(), this);
    m_folderPresenter->setObjectName(QStringLiteral("FolderPresenter"));

    ui->headerWidget->setFolderPresenter(m_folderPresenter);
    ui->headerWidget->setStackedWidget(ui->viewsStackedWidget);

    if (library && m_store)
        library->addChildFilter(new RecentlyReadFilter(m_store->recentlyReadService(), this));
}

void MainWindow::setupSearchEngine()
{
    // One engine serves both filters, the editor and the plug-in server. It gets its store before
    // it is handed out, so none of them can start a search without one.
    m_searchEngine = new SqliteSearchEngine(this);
    m_searchEngine->setDataStore(m_store.data());
    m_fieldValueFilter->setSearchEngine(m_searchEngine);
    m_searchFilter->setSearchEngine(m_searchEngine);
    ui->detailsNotesPane->documentEditor()->setSearchEngine(m_searchEngine);
    m_pluginServer->setSearchEngine(m_searchEngine);
}

// Replies with an empty cluster, so the word processor is not left waiting for a citation, and
// then hides the plug-in actions. The state is switched off even when there is no server to reply
// through.
void MainWindow::cancelSendCitationToPlugin()
{
    if (m_pluginServer)
        m_pluginServer->returnCitationClusterOverSocket(CitationCluster::emptyCluster(Account()),
                                                        false);
    m_actionStateManager.setStateEnabled(ActionStateManager::PluginActionsVisible, false);
}

#include "moc_MainWindow.cpp"
