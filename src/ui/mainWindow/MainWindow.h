#pragma once

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QUrl>

#include "citationFormat/CslStyles.h"
#include "data/CorvantaWebProfile.h"
#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "data/DocumentFile.h"
#include "data/DocumentFileFetcher.h"
#include "data/NotificationTemplateMap.h"
#include "data/ZoteroApiSyncJob.h"
#include "data/sync/SyncError.h"
#include "data/sync/SyncNotification.h"
#include "data/sync/SynchronizeJob.h"
#include "localData/Annotation.h"
#include "localData/OnBoardingMessage.h"
#include "localData/PdfLinkTarget.h"
#include "network/ConnectionTester.h"
#include "shared/account/Account.h"
#include "shared/utils/Option.h"
#include "ui/links/LinkHandler.h"
#include "ui/mainWindow/MainWindowViewerActions.h"
#include "data/Notification.h"
#include "ui/actions/ActionFactory.h"
#include "ui/actions/ActionStateManager.h"
#include "ui/dialogs/CitationStyleDialog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "wordPluginInstaller/WordProcessorPluginInstaller.h"

class AbbreviationsStore;
class ActionEventLogger;
class ActionFactory;
class ApiError;
class CanonicalDocumentService;
class CitationStylesMenuController;
class CitationsDocumentsModel;
class ComboBoxNoWheel;
class CopyDocumentAsMenu;
class CorvantaUrl;
class DataStore;
class DebugDialog;
class DocEntryProvider;
class DocumentConflictResolver;
class DocumentCopyMovePolicy;
class DocumentsView;
class DuplicateDocumentsFinder;
class EntryController;
class EventLog;
class ExternalLibraryGroup;
class FieldsModel;
class FieldsTreeView;
class Filter;
class FilterViewsController;
class FiltersModel;
class FolderDocumentsFilter;
class FolderItemActionDelegate;
class FolderManagerImport;
class FolderPresenter;
class FolderSortModel;
class GoMenuController;
class HelpMenuController;
class HttpServerController;
class ImportDropHandler;
class ImportExportDialogProvider;
class ImportJobCollection;
class InactivityDetector;
class JobTracker;
class LibraryGroup;
class LibraryTabStackController;
class LocalDataStore;
class MainToolBarBase;
class MainWindowController;
class MainWindowLinkHandler;
class MainWindowTabViewController;
class MainWindowViewerActionsController;
class MetadataFetcherImpl;
class MetadataLookupServiceImpl;
class MonitoredFolders;
class OpenOfficePluginInstallerThread;
class OpenOfficePluginMenus;
class Organizer;
class PdfViewStateMapper;
class PdfViewer;
class PluginServer;
class PreferencesDialog;
class PrintDialog;
class PropertiesContextMapper;
class QAbstractItemView;
class QAction;
class QDialog;
class QMenu;
class QUndoStack;
class RemoteDataStore;
class SearchFilter;
class SearchFilterPresenter;
class SelectedDocumentsMapper;
class ServiceScheduler;
class ServicesFilter;
class ShowQJMigration;
class SqliteSearchEngine;
class StatusBarController;
class StickyNoteConflictResolver;
class StylesFetcher;
class Ui_MainWindow;
class UpdateCheckController;
class UrlRequestInterceptor;
class WidgetFactory;
class WordMenus;
class ZoteroSync;
class ZoteroApiSync;

// Presenters of the store wiring and window commands
class CatalogSearchViewPresenter;
class DeduplicationFilterPresenter;
class Filter;
class RecommenderViewPresenter;
class SearchFilterPresenter;

// The application's single top-level window: it opens the account's library
// store and owns everything built on it, from the item models to the local
// HTTP server.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the central area shows; -1 before the first mode is applied.
    enum ViewMode { LibraryMode = 0, PdfViewerMode = 1, TrashMode = 2, WebPageMode = 3 };
    Q_ENUM(ViewMode)

    explicit MainWindow(const WidgetFactory *factory, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The event log of the window's store, opened or not; null without one.
    Q_INVOKABLE EventLog *eventLog();
    LibraryGroup *libraryGroup() const;
    ExternalLibraryGroup *externalGroup();
    DataStore *dataStore() const;
    Q_INVOKABLE PluginServer *pluginServer() const { return m_pluginServer; }
    DocumentsView *documentsView() const { return m_documentsView.data(); }
    ImportExportDialogProvider *importExportDialogProvider() const
    {
        return m_importExportDialogProvider;
    }
    ViewMode viewMode() const { return m_viewMode; }
    ServicesFilter *servicesFilter() const;
    // The form's widgets and actions, by the object names of the form.
    Ui_MainWindow *form() const { return ui; }
    ActionStateManager &actionStateManager() { return m_actionStateManager; }
    PropertiesContextMapper *propertiesContextMapper() const { return m_propertiesContextMapper; }

    // Whether the signed-in e-mail looks like an address.
    static bool hasValidLogin();

    // Hand-over from the widget factory
    void setImportExportDialogProvider(ImportExportDialogProvider *provider);
    // The window keeps the scheduler and deletes it at teardown.
    void setServiceScheduler(ServiceScheduler *scheduler);
    ServiceScheduler *serviceScheduler() const { return m_serviceScheduler; }
    // View modes, action states, menus and window commands
    virtual void setViewMode(MainWindow::ViewMode mode);
    void addActionGroupVisible(const QList<QAction *> &actions, ActionStateManager::States states);
    void addActionGroupEnable(const QList<QAction *> &actions, ActionStateManager::States states);
    virtual void addStatusBarButtonsQuickshareSwitch();
    // The window's menus by role, for the places that pop them up.
    QMenu *documentContextMenu() const { return m_documentContextMenu; }
    QMenu *duplicatesContextMenu() const { return m_duplicatesContextMenu; }
    QMenu *markAsMenu() const { return m_markAsMenu; }
    QMenu *searchFieldMenu() const { return m_searchFieldMenu; }
    QMenu *documentMenu() const { return m_documentMenu; }
    // A window action by its object name (form or factory action), or null.
    QAction *windowAction(const QString &objectName) const;
    DebugDialog *debugDialog() const { return m_debugDialog.data(); }

    // Start-up hand-over: what StartupManager reaches through the meta-object
public:
    Q_INVOKABLE void addDocumentsToAllDocuments(const QList<Document::Pointer> &documents);
public slots:
    void handleLink(const QString &link);
    void onboardingCompleted();
    void attachWordPluginDialog();

public slots:
    void setDocReadWriteMode();
    // View modes, action states, menus and window commands
    void updateViewStatus();
    void updateActionStates();
    void addSearchField();
    void markContextDocumentsAsRead();
    void markContextDocumentsAsUnread();
    void markContextDocumentsAsFavourite();
    void markContextDocumentsAsNotFavourite();
    void markContextDocumentsAsNeedsReview();
    void markContextDocumentsAsNotNeedsReview();
    void showDebugDialog();
    void importCompleted(const QList<Document::Pointer> &documents);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Window lifecycle and persisted window state
public:
    virtual QRect defaultGeometry() const;
    // The rectangle defaultGeometry() gives inside an available area.
    static QRect defaultGeometryIn(const QRect &available);
    virtual void setWindowFullScreenState(bool fullScreen);
    bool isViewerFullScreen() const { return m_fullScreen; }
    MainToolBarBase *mainToolBar() const { return m_mainToolBar; }
    UpdateCheckController *updateCheckController() const { return m_updateCheckController; }
    WordMenus *wordMenus() const { return m_wordMenus; }
    MainWindowTabViewController *tabViewController() const { return m_tabViewController; }
    JobTracker *jobTracker() const { return m_jobTracker; }
    // Copies the user's Zotero web library into the external group.
    ZoteroApiSync *zoteroApiSync() const;
    FieldsTreeView *fieldsTreeView() const { return m_fieldsTreeView; }
    static QString loadStyleSheet(const QString &path);
signals:
    void mainWindowBecameReady();
    void setDocumentsViewModeSignal(int viewMode);
public slots:
    virtual void updateShowHidePane();
    virtual void setFullScreen(bool fullScreen);
    void adjustLayoutForFullScreen(bool fullScreen);
    void restoreGeometry();
    void ready();
    void synchronize();
    void cancelSync();
    void setDocumentsViewMode(int viewMode);
protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
private:
    void setupLifecycle();
    void configure();
    void loadSettings();
    void saveSplitterStates();
    WordMenus *m_wordMenus = nullptr;
    QAction *m_cancelCitationAction = nullptr;

    // Form and chrome
private:
    void setupWebEngine();
    void setupTopLevelLayout();
    void setupMainTabBar();
    void setupPlatformStylingOnWidgets();
    void connectActions(ActionFactory *factory);

    // Store opening
    void setupDataStore();
    void openRemoteDataStore(const Account &account);
    void checkDataStoreLoaded(LocalDataStore *store);
    void createTemporaryDatabase(LocalDataStore *store, const QString &message);
    QString unloadRemoteDataStore();
    void restartWithWarning(OnBoardingMessage::Message message);
private slots:
    void connectionTestFinished(ConnectionTester::TestResult result);

    // Models and views over the store
private:
    void setupDocumentsModelView();
    void setupDocumentViewsActions();
    void setupFiltersModelView();
    void setupFoldersModelView();
    void setupAutoCompleteModelView();

    // Services built on the store
    void setupPluginServer();
    void setupWordProcessorIntegration();
    void setupPresenters();
    void setupSearchEngine();

    // Word-processor plug-in requests
    void cancelSendCitationToPlugin();

    // View modes, action states, menus and window commands
    void connectWindowActions(ActionFactory *factory);
    void setupDocumentContextMenu(ActionFactory *factory);
    void setupFolderContextMenu();
    void populateToolBar();
    void setupActionStates();
    QAction *createWindowAction(ActionFactory *factory, ActionFactory::Action id, QObject *parent);
    QMenu *m_documentMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QMenu *m_searchFieldMenu = nullptr;
    QMenu *m_documentContextMenu = nullptr;
    QMenu *m_duplicatesContextMenu = nullptr;
    QMenu *m_generalContextMenu = nullptr;
    QMenu *m_markAsMenu = nullptr;
    QHash<QAction *, QString> m_searchFieldTexts;
    QHash<ActionFactory::Action, QAction *> m_windowActions;
    QAction *m_separatorNewFolderAction = nullptr;
    QList<QAction *> m_toolBarActions;
    // The viewer's shared actions for the tool bar, by id, once the viewer
    // actions are made.
    QHash<ActionFactory::Action, QAction *> m_viewerToolBarActions;
    StatusBarController *m_statusBarController = nullptr;

    // Form and chrome
    const WidgetFactory *const m_widgetFactory;
    Ui_MainWindow *ui;
    MainToolBarBase *m_mainToolBar = nullptr;
    MainWindowTabViewController *m_tabViewController = nullptr;
    FieldsTreeView *m_fieldsTreeView = nullptr;
    JobTracker *m_jobTracker = nullptr;
    bool m_firstShowPending = true;
    bool m_firstPaintPending = true;
    bool m_closing = false;
    bool m_fullScreen = false;
    ViewMode m_viewMode = ViewMode(-1);
    QPointer<QWidget> m_widgetGuard;

    // Actions and menus
    QScopedPointer<ActionFactory> m_actionFactory;
    ActionStateManager m_actionStateManager;
    QAction *m_newFolderAction = nullptr;
    QAction *m_newGroupAction = nullptr;
    QAction *m_removeCollectionAction = nullptr;
    QAction *m_renameCollectionAction = nullptr;
    QAction *m_editSettingsAction = nullptr;
    QMenu *m_folderContextMenu = nullptr;
    CopyDocumentAsMenu *m_copyDocumentAsMenu = nullptr;
    QScopedPointer<CitationStylesMenuController> m_citationStylesMenuController;
    QScopedPointer<HelpMenuController> m_helpMenuController;
    QScopedPointer<GoMenuController> m_goMenuController;

    // Store and models
    QPointer<RemoteDataStore> m_store;
    Account m_account;
    CitationsDocumentsModel *m_documentsModel = nullptr;
    FolderDocumentsFilter *m_folderDocumentsFilter = nullptr;
    SearchFilter *m_fieldValueFilter = nullptr;
    SearchFilter *m_searchFilter = nullptr;
    SelectedDocumentsMapper *m_selectedDocumentsMapper = nullptr;
    ComboBoxNoWheel *m_filterTypeComboBox = nullptr;
    QMap<DocumentEnums::Field, FieldsModel *> m_filterFieldsModels;
    DocumentCopyMovePolicy *m_documentCopyMovePolicy = nullptr;
    FiltersModel *m_filtersModel = nullptr;
    FolderItemActionDelegate *m_folderItemActionDelegate = nullptr;
    FolderSortModel *m_folderSortModel = nullptr;
    QMap<DocumentEnums::Field, FieldsModel *> m_autoCompleteFieldsModels;
    FieldsModel *m_peopleAutoCompleteModel = nullptr;
    int m_importedDocumentsCount = 0;
    // Of those, the ones folded into documents that held their file.
    int m_foldedDocumentsCount = 0;
    // Of the imported ones, those whose commit failed.
    int m_notSavedDocumentsCount = 0;
    // What the status line shows that only the user's commands change: the
    // collection and the duplicates view (the collection's count is not).
    struct StatusView
    {
        Filter *filter = nullptr;
        bool duplicates = false;
        bool operator==(const StatusView &other) const
        {
            return filter == other.filter && duplicates == other.duplicates;
        }
    };
    StatusView statusView() const;
    // While an import summary is up, the count waits for it; another
    // collection, the duplicates view or a click or key in the window ends
    // the wait at once.
    void holdImportSummary();
    bool m_importSummaryHeld = false;
    StatusView m_importSummaryView;
    QPointer<QObject> m_importSummaryInput;
    int m_importSummaryCount = 0;
    QUndoStack *m_undoStack;
    QScopedPointer<CanonicalDocumentService> m_canonicalDocumentService;
    QSharedPointer<Organizer> m_organizer;
    QSharedPointer<DuplicateDocumentsFinder> m_duplicateFinder;
    QScopedPointer<AbbreviationsStore> m_abbreviationsStore;
    MonitoredFolders *m_monitoredFolders = nullptr;
    ServiceScheduler *m_serviceScheduler = nullptr;
    ImportExportDialogProvider *m_importExportDialogProvider = nullptr;
    SqliteSearchEngine *m_searchEngine = nullptr;
    QList<Document::Pointer> m_documents;

    // Presenters, controllers and services
    ImportDropHandler *m_importDropHandler = nullptr;
    ActionEventLogger *m_actionEventLogger;
    UrlRequestInterceptor *m_urlRequestInterceptor;
    UpdateCheckController *m_updateCheckController;
    QSharedPointer<MetadataLookupServiceImpl> m_metadataLookupService;
    QScopedPointer<MetadataFetcherImpl> m_metadataFetcher;
    QScopedPointer<EntryController> m_entryController;
    DocEntryProvider *m_docEntryProvider = nullptr;
    QScopedPointer<DocumentsView> m_documentsView;
    FilterViewsController *m_filterViewsController = nullptr;
    LibraryTabStackController *m_libraryTabStackController = nullptr;
    FolderPresenter *m_folderPresenter = nullptr;
    PropertiesContextMapper *m_propertiesContextMapper = nullptr;
    PluginServer *m_pluginServer = nullptr;
    QScopedPointer<HttpServerController> m_httpServerController;
    StylesFetcher *m_stylesFetcher = nullptr;
    StylesFetcher *m_stylesUpdater = nullptr;
    StylesFetcher *m_citationStylesFetcher = nullptr;
    QScopedPointer<ShowQJMigration> m_qjMigration;
    InactivityDetector *m_inactivityDetector = nullptr;
    QScopedPointer<OpenOfficePluginInstallerThread> m_openOfficePluginInstallerThread;
    QScopedPointer<DebugDialog> m_debugDialog;

    // PDF viewer tabs and viewer commands
public:
    MainWindowViewerActions &viewerActions() { return m_viewerActions; }
    MainWindowViewerActionsController *viewerActionsController() const
    {
        return m_viewerActionsController;
    }

public slots:
    void openViewerTab(const QString &path);
    void openViewerTab(const DocumentFile &documentFile, const Document::Pointer &document);
    void openViewerTabFromUuid(const QString &uuid);
    DocumentFileFetcher *openDocumentFile(const Document::Pointer &document);
    DocumentFileFetcher *openDocumentFile(const Document::Pointer &document,
                                          const DocumentFile &file,
                                          DocumentFileFetcher::ViewerType viewer);
    void openBookmarkTarget(const PdfLinkTarget &target);
    void showAnnotationsInViewer(const QList<Annotation::Pointer> &annotations);
    void aboutToCloseViewerTab(int index);
    void printFromViewer();
    void exportSelectedDocuments();
    void setViewModeForTab(int index);
    void findNextInViewer();
    void findPreviousInViewer();
    void setSelection(const QString &text);
    // The search field's text and Return, in a viewer tab.
    void updateSearch(const QString &searchString);
    void searchFieldReturnPressed();

private:
    // The viewer actions and the tab controller's wiring, once at construction.
    void setupViewerTabs();
    void createViewerActions(ActionFactory *factory, QWidget *widget);
    void connectViewerActions();
    // The tab controller's signals and the window's viewer commands.
    void connectViewerTabs();
    PdfViewer *createPdfViewer(const Document::Pointer &document, const QString &fileHash,
                               const QString &localFilePath, PdfViewStateMapper *mapper,
                               QWidget *parent);
    DocumentFileFetcher *createDocumentFileFetcher();

    MainWindowViewerActions m_viewerActions;
    MainWindowViewerActionsController *m_viewerActionsController = nullptr;
    QPointer<PrintDialog> m_printDialog;

    // Deleting, trashing and restoring documents; the document context menu
public slots:
    void removeCurrentDocuments(bool withShift, bool withControl);
    void moveCurrentDocumentsToTrash();
    void removeContextDocument();
    void removeCurrentDocumentsFromFolder();
    void restoreCurrentDocuments();
    void emptyTrash();
    void documentContextMenuRequested(const QPoint &position, QAbstractItemView *view,
                                      const Document::Pointer &document);
    void duplicateContextMenuRequested(const QPoint &position);
    void editContextDocument();
    void renameContextDocument();
    void openContextFolder();
    void openContextFolder(const Document::Pointer &document, const DocumentFile &documentFile);
    void openContextFileInternally();
    void openContextFileExternally();
    DocumentFileFetcher *fetchDocumentFile(const Document::Pointer &document,
                                           const DocumentFile &file);
    void copyAttachments(const QHash<Document::Pointer, Document::Pointer> &copies);
    void organizeAllDocuments();

public:
    void removeDocuments(const QList<Document::Pointer> &documents, bool permanently);
    void popupDocumentContextMenu(const QPoint &position, QAbstractItemView *view,
                                  const Document::Pointer &document);
    void popupGeneralContextMenu(const QPoint &position, QAbstractItemView *view);
    QMenu *generalContextMenu() const { return m_generalContextMenu; }

private:
    // Every document in the trash reads as read-only for being there;
    // restoring leaves alone what would stay read-only afterwards.
    static bool staysReadOnlyOnRestore(const Document::Pointer &document);
    void connectDocumentRemoval();
    void connectContextDocuments();
    bool confirmDocumentRemoval(const QList<Document::Pointer> &documents);
    // The document context menu's own entry of a window action.
    QAction *contextMenuEntry(ActionFactory::Action id) const;
    void setContextMenuEntryEnabled(ActionFactory::Action id, bool enabled);
    void setContextMenuEntryVisible(ActionFactory::Action id, bool visible);
    // Signal wiring and the help, web-page and pane commands
public:
    // The owner's web profile of the personal library; null without one.
    QExplicitlySharedDataPointer<CorvantaWebProfile> currentUserWebProfile() const;

public slots:
    void showSyncNotification(QSharedPointer<SyncNotification> notification);
    void zoteroApiSynchronising(bool synchronising,
                                QExplicitlySharedDataPointer<ZoteroApiSyncJob> job);
    void filterVisibilityChange(bool visible);
    void lookupMetadataForSelectedDocuments();
    void openHelpContext();
    void closeHelpContext();
    void openInviteWebPage();
    void openCorvantaCitePage();
    void openSnaglineWebPageMenu();
    void showHidePane();

private:
    void connectObjects();
    void connectWidgets();
    void connectHelpCommands();
    // The parts made elsewhere that the window hands its store, menus and
    // commands to: the about box, the office plug-in menus, the watched
    // folders, the notification pictures and the preferences.
    void connectProgramParts();
    OpenOfficePluginMenus *m_openOfficePluginMenus = nullptr;
    QPointer<QDialog> m_helpDialog;
    // Import and export commands, status line, notifications and links
public:
    // The common end of every import: follows the jobs and adds what they
    // find to the collection (the personal library for the trash and groups).
    void importToFilter(const QList<ImportJob::Pointer> &jobs, Filter *filter);
    Notification::Pointer
    createNotification(const NotificationTemplateMap::NotificationTemplate &informationMessage);
    // The window's link handlers and controller, made on first use.
    MainWindowLinkHandler *windowLinkHandler();
    MainWindowController *windowController();
public slots:
    void paste();
    void importUrls(const QList<QUrl> &urls, const QString &referrer, bool open = false);
    void importFiles(const QList<QFileInfo> &files, const QString &referrer, bool open = false);
    void importToCurrentFolder(const QList<ImportJob::Pointer> &jobs);
    void trackImportJobs(const QList<ImportJob::Pointer> &jobs);
    void allImportJobsFinished();
    // Once no job runs and every import's documents are in the library.
    void showImportSummary();
    void importCollectionCreated(ImportJobCollection *collection);
    void showImportFileDialog(const QString &defaultFilter, const QString &referrer);
    void showImportFileDialogMenu();
    void showImportFileDialogContext();
    void showImportFileDialogToolBar();
    void showImportDialog(ImportExportDialogProvider::FormatGroups formats,
                          const QString &defaultFilter, const QString &referrer);
    void showImportFolderDialog();
    void addDocumentManually();
    void addDocumentsToCurrentFilter(const QList<Document::Pointer> &documents);
    void showExportDialog();
    // A notice in the window's bar that an export did not write its file.
    void showExportFailure(const QStringList &problems);
    // A notice naming the files the organiser could not copy or rename.
    void showFilesNotOrganized(const QStringList &fileNames);
    void updateStatusMessage();
    void setStatusMessage(const QString &statusMessage);
    void addNotification(const Notification::Pointer &notification);
    // A plain sentence of the start-up's in the window's bar (how a restore
    // went, for a user who stayed signed in through it).
    void showStartupNotice(const QString &text);
    void showMessage(const NotificationTemplateMap::NotificationTemplate &informationMessage);
    // Direct only: the store reads *abort when its signal returns.
    void showSyncWarning(const QString &text, bool *abort);
    void showClearPersonalError(const ApiError &error);
    void batchTrackerFinished();
    void openUrl(const QUrl &url, const QString &title, LinkHandler::Actions action);
    void showJoinCorvantaForm(const QString &referrerTag = QString());
private slots:
    void showSignInFromNotification();
private:
    void connectImport();
    void connectImportDialogProvider();
    void connectStatus();
    void showCollectionStatusAfterJobs();
    Filter *defaultImportFilter() const;
    void prepareImportJobs(const QList<ImportJob::Pointer> &jobs, const QString &referrer,
                           bool open);
    void showImportFileDialogFrom(const QString &referrer);
    // Yes from the user for a link from outside that imports or opens a file.
    bool confirmOutsideLink(const CorvantaUrl &link);
    QPointer<MainWindowController> m_windowController;
    QPointer<MainWindowLinkHandler> m_windowLinkHandler;
    // Viewer commands, edit routing, import suggestions and the user guide
public slots:
    void cut();
    void copy();
    void toggleFullScreenViewer();
    // Offers the other new PDFs of the folder the document's file came from.
    void suggestImportFolderPdfs(const Document::Pointer &document);
    void displayNewOnboardingPopover();

private:
    void connectViewerCommands();
    // The store while its library file is open; null without one, and for
    // the temporary library that stands in for a file that did not open.
    RemoteDataStore *openStore() const;
    // Sync, conflicts, account, backups and dialogs
public:
    PreferencesDialog *preferencesDialog() const;
    CitationStyleDialog *citationStyleDialog() const { return m_citationStyleDialog; }
    FolderManagerImport *folderManagerImport() const;
    // Follows the local Zotero database the settings name; null before the
    // store is set up and after teardown.
    ZoteroSync *zoteroSync() const;
    OpenOfficePluginInstallerThread *openOfficePluginInstallerThread() const
    {
        return m_openOfficePluginInstallerThread.data();
    }
    void dismissLoginNotification();
    void setupFolderMonitoring();
    void stopFolderMonitoring();
    void setupImportFileMenu();
public slots:
    void synchronising(bool isSyncing, SynchronizeJob::Pointer job);
    void resolveSyncConflicts(DocumentConflictResolver *resolver);
    void resolveSyncConflicts(StickyNoteConflictResolver *resolver);
    void showSyncErrorHelp(const QString &summary, const QString &details,
                           const Option<SyncError> &error);
    void updateProxySettings();
    void updateZoteroDbSyncSettings();
    void signOut();
    void showRestoreBackupMenu();
    void hideRestoreBackupMenu();
    void restoreBackupAction(QAction *action);
    void createBackup();
    void showResetDialog();
    void showPreferencesDialog();
    // The page as a number: the link handler asks for it by one.
    void showPreferencesDialog(int tabPage);
    void showProxySettings();
    void showZoteroSettings();
    // The preferences dialog on its watched-folders page, over the library.
    void showWatchFolderDialog();
    void showCitationStyleDialog(CitationStyleDialog::Tab tab);
    void citationStyleChanged(CslStyles::StyleConfig styleConfiguration);
    void sendStyleToPlugin(CslStyles::StyleConfig styleConfiguration,
                           CslStyles::ActionPostSelect actionPostSelect);
    void displayWelcomeAndCitationPluginDialog();
    void showWordProcessorPluginInstalledDialog(
            WordProcessorPluginInstaller::WordProcessorsSuites suite);
private:
    void connectSync();
    void connectDialogs();
    void setupPreferencesDialog();
    void createCitationStyleDialog();
    bool libraryHoldsDocuments() const;
    QPointer<PreferencesDialog> m_preferencesDialog;
    QPointer<ZoteroApiSync> m_zoteroApiSync;
    QPointer<CitationStyleDialog> m_citationStyleDialog;
    QPointer<FolderManagerImport> m_folderManagerImport;
    QPointer<ZoteroSync> m_zoteroSync;
    QAction *m_otherBackupAction = nullptr;
    QMetaObject::Connection m_welcomeDialogWaitConnection;
    // The first sync of this start, which the welcome waits for: due from
    // the first show, running once asked for, over when the store is idle
    // again however it ended (or when it never started).
    enum class StartupSync { Over, Due, Running };
    void startStartupSync(const QPointer<RemoteDataStore> &store);
    void endStartupSyncWhenIdle();
    StartupSync m_startupSync = StartupSync::Over;
    QMetaObject::Connection m_startupSyncConnection;
    bool m_welcomeWaitsForStartupSync = false;
    // Store wiring and window commands
public:
    void dataStoreChanged(RemoteDataStore *store);
    DeduplicationFilterPresenter *deduplicationFilterPresenter() const
    {
        return m_deduplicationFilterPresenter;
    }
    RecommenderViewPresenter *recommenderViewPresenter() const { return m_recommenderViewPresenter; }
public slots:
    void selectFilter(Filter *filter);
    void selectAllDocuments();
    bool highlightAndScrollTo(const QList<Document::Pointer> &documents);
    virtual void startDeduplication();
    void manuallyMergeSelectedDocuments();
    void startCatalogSearch();
    void startRecommender(int type);
    // Hands the window's selected documents to the details pane and to the
    // related documents' panel.
    void updateSelectedDocuments();
    void openSyncSettings();
    void closeSyncSettings();
    void enableSearchAndFilter(bool enabled);
    void headerWidgetVisibilityChanged(bool visible);
private:
    void setupWindowCommands();
    void connectRemoteDataStore(RemoteDataStore *store);
    void addActionEventTracking();
    void connectWindowCommands();
    // The search field's presenter, once the window has one.
    SearchFilterPresenter *findSearchFilterPresenter() const;
    DeduplicationFilterPresenter *m_deduplicationFilterPresenter = nullptr;
    RecommenderViewPresenter *m_recommenderViewPresenter = nullptr;
    // No step of this window makes one; the commands that need it do nothing.
    CatalogSearchViewPresenter *m_catalogSearchViewPresenter = nullptr;
    bool m_libraryNotificationBarWasOpen = false;

    // Collection selection, document selection and search
public:
    void updateFolderMessage(Filter *filter);
    // The type of the selected documents when they share one, else -1.
    int documentsType() const;
    SearchFilterPresenter *searchFilterPresenter() const { return m_searchFilterPresenter; }
    QList<Document::Pointer> selectedDocumentsOfWindow() const { return m_selectedDocuments; }
public slots:
    void onFilterSelected(Filter *filter);
    void onDocumentsSelectionChanged(const QList<Document::Pointer> &selectedDocuments);
    void onDocumentsViewSelectionChangedDeduplicationView();
    void updateRecentlyRead();
    void updateRecentlyReadSorting();
    void updateRecentlyAddedFilterSettings();
    void find();
private:
    void setupSelection();
    void connectSelection();
    void openViewerFindBar();
    void followCollectionCounts(Filter *filter);
    SearchFilterPresenter *m_searchFilterPresenter = nullptr;
    // The shown collection's count changes reach the status line.
    QMetaObject::Connection m_collectionCountConnection;
    QList<Document::Pointer> m_selectedDocuments;
    // One update of the details pane waits for the selection to settle.
    bool m_selectedDocumentsUpdateScheduled = false;
    // The collection's extra columns last given to the list, -1 before any.
    QList<DocumentEnums::Field> m_extraColumnsShown;
    int m_extraColumnsPosition = -1;

    // Word-processor plug-in requests
public:
    // Shows or hides "Cite" and "Cancel" while a plug-in waits for a citation.
    void setPluginActionsVisible(bool visible);
public slots:
    void showSendToSocketButtons(const QStringList &uuids);
    void sendCitationToPlugin();
    void getCitationStylePresentationType();
    void importDocumentsFromPlugin(const QList<Document::Pointer> &documents, Filter *filter);
private:
    void setupPluginRequests();

    // Signal wiring: slots the wiring tables reach
public slots:
    void onDocumentsViewSelectionChangedDocumentsView();
    void searchButtonClicked();
    void getCitationStyleForPlugin(const QString &currentStyle);
};
