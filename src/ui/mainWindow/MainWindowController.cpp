/*
 * Carries out requests to show a document, group, folder, filter, style or pane, reaching the
 * window through m_window. The slots that select by id first try a selectExisting method; when it
 * fails, park() may be given a hash of strings that names the action and its arguments, and starts
 * a sync. The store's reports arrive in syncProgressChanged, which replays the hashes through
 * processWaitingAction. For that, datastoreChanged has to have connected the current store.
 * Numeric id lookups can run an event loop, so the store is read again after them.
 */
#include "ui/mainWindow/MainWindowController.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "citationFormat/CslStyles.h"
#include "citationFormat/OpenApiStyleRepositoryClient.h"
#include "data/FavouritesFilter.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RecentlyAddedFilter.h"
#include "data/RemoteDataStore.h"
#include "data/UngroupedFilter.h"
#include "libCorvanta/Uuid.h"
#include "remote/InstantIdConverter.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/DocumentsView.h"
#include "ui/mainWindow/HighlightAndScrollToLater.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/mainWindow/ViewsControllerBase.h"

// The struct is copied, so its functions have to be set before construction; one assigned to the
// caller's struct later is not seen here. The parts they return may still appear later.
MainWindowController::MainWindowController(const Window &window)
    : BaseMainWindowController(window.widget)
    , m_window(window)
{ }

MainWindowController::~MainWindowController() = default;

RemoteDataStore *MainWindowController::store() const
{
    return part(m_window.dataStore);
}

void MainWindowController::selectFilter(Filter *filter)
{
    if (m_window.selectFilter)
        m_window.selectFilter(filter);
}

bool MainWindowController::isDocumentPropertiesPaneVisible() const
{
    SplitterToggle *splitter = part(m_window.rightPaneSplitter);
    return splitter && splitter->isCollapsablePaneVisible();
}

// Calls itself again through the timer for as long as the library bar shows a notification, so the
// check of the view mode is reached only once the bar is empty or absent.
void MainWindowController::showDocumentView()
{
    if (MainWindowTabViewController *tabs = part(m_window.tabController))
        tabs->selectTab(0);
    NotificationBar *bar = part(m_window.libraryNotificationBar);
    if (bar && bar->currentNotification()) {
        // The notice covers the list: take it away and look again once the
        // bar has closed.
        bar->dismissNotification();
        QTimer::singleShot(showDocumentViewDelay, this, &MainWindowController::showDocumentView);
        return;
    }
    // Mode 0 keeps the filter the user has chosen. Any other mode, such as 2 for the trash, is
    // left by selecting all documents.
    if (m_window.viewMode && m_window.viewMode() != 0)
        selectFilterBySlug(QStringLiteral("all-documents"));
}

void MainWindowController::setDocumentPropertiesPaneVisibility(bool visible)
{
    SplitterToggle *splitter = part(m_window.rightPaneSplitter);
    if (!splitter)
        return;
    if (visible)
        splitter->ensureCollapsablePaneIsVisible();
    else
        splitter->ensureCollapsablePaneIsNotVisible();
}

// The pane is opened before its view is switched, so the chosen view is not left inside a
// collapsed pane.
void MainWindowController::selectMetadataTab()
{
    setDocumentPropertiesPaneVisibility(true);
    if (DetailsNotesPane *pane = part(m_window.detailsNotesPane))
        pane->setCurrentView(DetailsNotesPane::DetailsView);
}

void MainWindowController::selectTagsAndNotesTab()
{
    setDocumentPropertiesPaneVisibility(true);
    if (DetailsNotesPane *pane = part(m_window.detailsNotesPane))
        pane->setCurrentView(DetailsNotesPane::NotesView);
}

// Returns false for an unknown slug, an absent library or a filter the library does not have; in
// these cases the current selection stays as it is.
bool MainWindowController::selectFilterBySlug(const QString &slug)
{
    LibraryGroup *library = part(m_window.libraryGroup);
    if (!library)
        return false;
    Filter *filter = nullptr;
    if (slug == QLatin1String("all-documents"))
        filter = library->allDocumentsFilter();
    else if (slug == QLatin1String("recently-added"))
        filter = library->recentlyAddedFilter();
    else if (slug == QLatin1String("my-publications"))
        filter = library->myPublicationsFilter();
    else if (slug == QLatin1String("favorites") || slug == QLatin1String("favourites"))
        filter = library->favouritesFilter();
    else if (slug == QLatin1String("unsorted"))
        filter = library->ungroupedFilter();
    if (!filter)
        return false;
    selectFilter(filter);
    return true;
}

void MainWindowController::selectFilterByName(const QString &filterName)
{
    LibraryGroup *library = part(m_window.libraryGroup);
    if (!library)
        return;
    // The displayed name has to match exactly, including case. If two filters share a name, the
    // first one in the library's order is selected.
    for (Filter *child : library->childFilters()) {
        if (child->data(Qt::DisplayRole) == QVariant(filterName)) {
            selectFilter(child);
            return;
        }
    }
}

// Created on first use and owned by the controller. The QPointer turns null if the converter is
// destroyed, and the next call then makes a new one.
InstantIdConverter *MainWindowController::idConverter()
{
    if (!m_idConverter)
        m_idConverter = new InstantIdConverter(this);
    return m_idConverter;
}

// Accepts a UUID or a decimal number and returns a null pointer for anything else. Only the
// numeric form needs the converter, which first turns the number into a remote UUID.
Document::Pointer MainWindowController::findDocument(const QString &id)
{
    RemoteDataStore *remote = store();
    if (!remote)
        return {};
    bool isUuid = false;
    const Corvanta::Uuid uuid = Corvanta::Uuid::fromString(id, &isUuid);
    if (isUuid) {
        // The remote UUID is tried first, then the same value as a local one. The two lookups take
        // different spellings, without and with curly brackets, so the parsed value is written out
        // anew for each and the spelling in the request does not matter.
        const Document::Pointer document = remote->documentFromRemoteUuid(
                uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        if (document)
            return document;
        return remote->documentFromUuid(uuid.toString(Corvanta::Uuid::WithCurlyBrackets));
    }
    bool isNumber = false;
    // Base 10 is fixed, so "42" is looked up while "0x2a" is refused.
    const qulonglong number = id.toULongLong(&isNumber, 10);
    if (!isNumber)
        return {};
    const QString remoteUuid = idConverter()->remoteDocumentUuidFromRemoteId(number);
    // The lookup waits in an event loop: the store may have gone meanwhile.
    remote = store();
    if (remoteUuid.isEmpty() || !remote)
        return {};
    return remote->documentFromRemoteUuid(remoteUuid);
}

Group *MainWindowController::findGroup(const QString &id)
{
    RemoteDataStore *remote = store();
    if (!remote)
        return nullptr;
    bool isUuid = false;
    const Corvanta::Uuid uuid = Corvanta::Uuid::fromString(id, &isUuid);
    if (isUuid)
        return remote->groupFromRemoteUuid(uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets));
    bool isNumber = false;
    const qulonglong number = id.toULongLong(&isNumber, 10);
    if (!isNumber)
        return nullptr;
    const QString remoteUuid = idConverter()->remoteGroupUuidFromRemoteId(number);
    // The converter's lookup can outlive the store here too, so the pointer read at the top must
    // not be used after it.
    remote = store();
    if (remoteUuid.isEmpty() || !remote)
        return nullptr;
    return remote->groupFromRemoteUuid(remoteUuid);
}

// Returns false only before anything in the window has changed, that is, when the store or the
// document is missing. The caller can then park the request without a half-made selection.
bool MainWindowController::selectExistingDocumentById(const QString &id,
                                                      const QString &fileToOpen)
{
    if (!store())
        return false;
    const Document::Pointer document = findDocument(id);
    if (!document)
        return false;

    DocumentFile chosen;
    if (!fileToOpen.isEmpty()) {
        // The first match wins. A request names either a file's exact hash or the word "pdf",
        // which takes any file whose local URL ends in those letters whatever their case: a file
        // called Paper.PDF matches.
        for (const DocumentFile &file : document->files()) {
            if (file.hash() == fileToOpen
                || (fileToOpen == QLatin1String("pdf")
                    && file.localFile().toString().toLower().endsWith(QLatin1String("pdf")))) {
                chosen = file;
                break;
            }
        }
    }
    // The default-constructed file stands for no choice, so the list is shown when no file was
    // asked for, when none matched and when there is no function to open one.
    if (chosen.isValid() && m_window.openDocumentFile)
        m_window.openDocumentFile(document, chosen);
    else
        showDocumentView();

    // Comes after showDocumentView, which may select all documents; in the reverse order that
    // selection would replace the group's.
    selectFilter(document->group());
    if (ViewsControllerBase *views = part(m_window.filterViewsController))
        views->setCurrentTab(1);

    const QList<Document::Pointer> documents {document};
    // Tried at once, with a later retry only if that fails. The retry object gets the controller
    // as its parent and so cannot outlive it.
    if (m_window.highlightAndScrollTo && !m_window.highlightAndScrollTo(documents))
        new HighlightAndScrollToLater(highlightRetryDelay, m_window.highlightAndScrollTo,
                                      documents, this);
    return true;
}

void MainWindowController::selectDocumentById(const QString &id, const QString &,
                                              const QString &fileToOpen)
{
    // The document's own group is selected, whatever group the link named.
    if (!store() || selectExistingDocumentById(id, fileToOpen))
        return;
    // Only an id that findDocument could read is worth a sync. "42" or a UUID is parked, while
    // "abc" is dropped here because no sync could make it resolvable.
    bool readable = false;
    Corvanta::Uuid::fromString(id, &readable);
    if (!readable)
        id.toULongLong(&readable, 10);
    if (!readable)
        return;
    park(SynchronizeJob::GetNewAndModifiedDocuments,
         {{QStringLiteral("action"), QStringLiteral("selectExistingDocumentById")},
          {QStringLiteral("id"), id},
          {QStringLiteral("fileToOpen"), fileToOpen}});
}

bool MainWindowController::selectExistingGroupById(const QString &groupIdString,
                                                   const QString &tabName)
{
    if (!store())
        return false;
    Group *group = findGroup(groupIdString);
    if (!group)
        return false;
    selectFilter(group);
    // A name's position is its tab index, so the order matters: "documents" gives 1, the index
    // selectExistingDocumentById uses as well.
    static const QStringList tabs {QStringLiteral("overview"), QStringLiteral("documents"),
                                   QStringLiteral("members")};
    const int index = tabs.indexOf(tabName);
    if (index < 0)
        return false;
    if (ViewsControllerBase *views = part(m_window.filterViewsController))
        views->setCurrentTab(index);
    return true;
}

void MainWindowController::selectGroupById(const QString &groupIdString, const QString &tabName)
{
    if (!store() || selectExistingGroupById(groupIdString, tabName))
        return;
    park(SynchronizeJob::GetGroups,
         {{QStringLiteral("action"), QStringLiteral("selectExistingGroupById")},
          {QStringLiteral("groupId"), groupIdString},
          {QStringLiteral("tabName"), tabName}});
}

bool MainWindowController::selectExistingFolderByRemoteUuid(const QString &folderRemoteUuid)
{
    RemoteDataStore *remote = store();
    if (!remote)
        return false;
    Folder *folder = remote->folderFromRemoteUuid(folderRemoteUuid);
    if (!folder)
        return false;
    // The filter is selected before the row, so that row 0 is meant for the folder's list and not
    // for the one shown before.
    selectFilter(folder);
    selectDocumentRow(0);
    return true;
}

void MainWindowController::selectFolderById(const QString &folderRemoteUuid)
{
    if (!store() || selectExistingFolderByRemoteUuid(folderRemoteUuid))
        return;
    // The action string is a key that processWaitingAction compares, not the name of a method.
    // Both places have to be changed together, or the request is dropped without a message.
    park(SynchronizeJob::GetFolders,
         {{QStringLiteral("action"), QStringLiteral("selectExistingFolderById")},
          {QStringLiteral("folderId"), folderRemoteUuid}});
}

// The request is stored before the sync starts, so a report that arrives during syncAll() already
// finds it. Requests under the same step are appended and replayed in the order they came.
void MainWindowController::park(SynchronizeJob::Action action, const QVariantHash &request)
{
    m_waitingActions[action].append(request);
    if (RemoteDataStore *remote = store())
        remote->syncAll();
}

void MainWindowController::syncProgressChanged(QSet<SynchronizeJob::Action>,
                                               QSet<SynchronizeJob::Action>,
                                               QSet<SynchronizeJob::Action> todo)
{
    // The loop runs over a copy because it removes entries from the member, which would invalidate
    // an iterator into it.
    const QHash<SynchronizeJob::Action, QList<QVariant>> waiting = m_waitingActions;
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        if (todo.contains(it.key()))
            continue;
        // Off the list before the replay: a replay may start another sync
        // whose reports arrive while this one runs.
        m_waitingActions.remove(it.key());
        for (const QVariant &request : it.value())
            processWaitingAction(request);
    }
}

// The selectExisting methods are called directly and their results ignored. An object that is
// still absent after the sync therefore ends the request; going through the public slots would
// park it again and start one sync after another.
void MainWindowController::processWaitingAction(const QVariant &request)
{
    const QVariantHash hash = request.toHash();
    const QString action = hash.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("selectExistingDocumentById"))
        selectExistingDocumentById(hash.value(QStringLiteral("id")).toString(),
                                   hash.value(QStringLiteral("fileToOpen")).toString());
    else if (action == QLatin1String("selectExistingGroupById"))
        selectExistingGroupById(hash.value(QStringLiteral("groupId")).toString(),
                                hash.value(QStringLiteral("tabName")).toString());
    else if (action == QLatin1String("selectExistingFolderById"))
        selectExistingFolderByRemoteUuid(hash.value(QStringLiteral("folderId")).toString());
}

void MainWindowController::selectDocumentRow(int row)
{
    if (DocumentsView *view = part(m_window.documentsView))
        view->selectRow(row);
}

void MainWindowController::selectMainTab(int index)
{
    if (MainWindowTabViewController *tabs = part(m_window.tabController))
        tabs->selectTab(index);
}

// Counts top-level rows only, and gives 0 when there is no model.
int MainWindowController::currentDocumentsCount() const
{
    QAbstractItemModel *proxy = part(m_window.collectionFilterProxy);
    return proxy ? proxy->rowCount(QModelIndex()) : 0;
}

bool MainWindowController::isWidgetVisible(const QString &name) const
{
    if (!m_window.widget)
        return false;
    // The name is the widget's object name, searched through all levels below the window.
    // isVisible() is also false when a parent is hidden, so a widget on a page that is not showing
    // does not count.
    const QWidget *widget = m_window.widget->findChild<QWidget *>(name);
    return widget && widget->isVisible();
}

void MainWindowController::raiseWindow()
{
    QWidget *window = m_window.widget;
    // Some window systems keep a minimised window the active one.
    if (!window || (QApplication::activeWindow() == window && !window->isMinimized()))
        return;
    // A minimised window is restored first, since activating it does not by itself bring it back
    // on screen.
    if (window->isMinimized())
        window->showNormal();
    window->activateWindow();
    window->raise();
}

void MainWindowController::zoteroApiOAuth1Callback(const QString &callback)
{
    // Without the preferences' Zotero page the callback has nowhere to go.
    if (m_window.zoteroApiOAuth1Callback)
        m_window.zoteroApiOAuth1Callback(callback);
}

void MainWindowController::datastoreChanged()
{
    RemoteDataStore *remote = store();
    // Called again for the same store, this returns before connecting twice, which would double
    // each report. The QPointer becomes null when a store is destroyed, so a new store at the same
    // address is not mistaken for the old one.
    if (!remote || remote == m_connectedStore)
        return;
    m_connectedStore = remote;
    connect(remote, &RemoteDataStore::progressChanged, this,
            &MainWindowController::syncProgressChanged);
    connect(remote, &RemoteDataStore::syncFinished, this, [this] {
        if (m_window.updateRecentlyRead)
            m_window.updateRecentlyRead();
        // The sync's queue never reports the groups step done (that step
        // runs in a queue of its own), so whatever still waits is replayed
        // once the whole sync is over.
        syncProgressChanged({}, {}, {});
    });
}

// Each request has a fetcher of its own. The slot that receives its result, selectStyle or
// showStyleError, finds it through sender() and deletes it.
void MainWindowController::useStyleId(const QString &styleId)
{
    auto *fetcher = new StylesFetcher(new OpenApiStyleRepositoryClient, this);
    connect(fetcher, &StylesFetcher::downloadCslFromUrlError, this,
            &MainWindowController::showStyleError);
    connect(fetcher, &StylesFetcher::styleInstalled, this, &MainWindowController::selectStyle);
    fetcher->downloadAndAddCsl(styleId);
}

void MainWindowController::selectStyle(const QString &styleId)
{
    auto *fetcher = qobject_cast<StylesFetcher *>(sender());
    CslStyles::StyleConfig config;
    config.styleId = styleId;
    config.showAccess = 1;
    // The selection has to be set before the notification, because notificationUsingStyle reads
    // the selected style back to find its name.
    CslStyles::instance()->setSelectedStyle(config, CslStyles::CommitSelection);
    notificationUsingStyle();
    if (fetcher)
        fetcher->deleteLater();
}

void MainWindowController::notificationUsingStyle()
{
    const CslStyles::Pointer styles = CslStyles::instance();
    notify(tr("Style selected - %1").arg(styles->nameFromStyleId(styles->selectedStyleId())));
}

void MainWindowController::showStyleError(StylesFetcher::DownloadFromUrlError error,
                                          const QString &styleId)
{
    auto *fetcher = qobject_cast<StylesFetcher *>(sender());
    notify(tr("Cannot install - %1. Error: %2")
                   .arg(styleId, StylesFetcher::downloadFromUrlErrorUserString(error)));
    // deleteLater() is needed because the fetcher is still emitting the signal that led here;
    // deleting it at once would destroy the sender in the middle of its own call.
    if (fetcher)
        fetcher->deleteLater();
}

// Without a notification bar the text is dropped, so callers need no check of their own.
void MainWindowController::notify(const QString &text)
{
    if (NotificationBar *bar = part(m_window.notificationBar))
        bar->addNotification(Notification::Pointer(new Notification(QIcon(), text, false)));
}

#include "moc_MainWindowController.cpp"
