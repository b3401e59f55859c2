#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <functional>

#include "citationFormat/StylesFetcher.h"
#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/sync/SynchronizeJob.h"
#include "ui/mainWindow/BaseMainWindowController.h"

class DetailsNotesPane;
class DocumentsView;
class Filter;
class Group;
class InstantIdConverter;
class LibraryGroup;
class MainWindowTabViewController;
class NotificationBar;
class QAbstractItemModel;
class QWidget;
class RemoteDataStore;
class SplitterToggle;
class ViewsControllerBase;

// Steers the main window for links and the rest of the program. A request
// for a document, group or folder the store does not hold yet is parked
// under the sync step that brings such objects, a full sync is started, and
// the request is replayed once that step has finished.
class MainWindowController : public BaseMainWindowController
{
    Q_OBJECT

public:
    // What the controller reaches of its window. Parts the window builds
    // later are read through the functions each time they are needed; an
    // unset function or a null result means the part is absent.
    struct Window
    {
        QWidget *widget = nullptr;
        std::function<RemoteDataStore *()> dataStore;
        std::function<LibraryGroup *()> libraryGroup;
        std::function<MainWindowTabViewController *()> tabController;
        std::function<NotificationBar *()> libraryNotificationBar;
        std::function<NotificationBar *()> notificationBar;
        std::function<SplitterToggle *()> rightPaneSplitter;
        std::function<DetailsNotesPane *()> detailsNotesPane;
        std::function<ViewsControllerBase *()> filterViewsController;
        std::function<DocumentsView *()> documentsView;
        // The documents of the selected collection before any search.
        std::function<QAbstractItemModel *()> collectionFilterProxy;
        // 0 the library's documents list, 1 a viewer tab, 2 the trash, 3 a web view.
        std::function<int()> viewMode;
        std::function<void(Filter *)> selectFilter;
        // Opens the file in the built-in viewer.
        std::function<void(const Document::Pointer &, const DocumentFile &)> openDocumentFile;
        // False when the documents could not be highlighted.
        std::function<bool(const QList<Document::Pointer> &)> highlightAndScrollTo;
        std::function<void()> updateRecentlyRead;
        // Hands an OAuth 1.0a callback to the Zotero preferences page; false
        // when there is no such page.
        std::function<bool(const QString &)> zoteroApiOAuth1Callback;
    };

    // The window widget becomes the controller's parent.
    explicit MainWindowController(const Window &window);
    ~MainWindowController() override;

    bool isDocumentPropertiesPaneVisible() const override;

    // How long a failed highlight waits for its one retry, and how long
    // showDocumentView waits after dismissing a notice.
    static const int highlightRetryDelay = 500;
    static const int showDocumentViewDelay = 400;

public slots:
    void showDocumentView() override;
    void setDocumentPropertiesPaneVisibility(bool visible) override;
    void selectMetadataTab() override;
    void selectTagsAndNotesTab() override;
    void selectFolderById(const QString &folderRemoteUuid) override;
    void useStyleId(const QString &styleId) override;
    void raiseWindow() override;
    void selectGroupById(const QString &groupIdString, const QString &tabName) override;
    void selectDocumentById(const QString &id, const QString &groupId,
                            const QString &fileToOpen) override;
    bool selectFilterBySlug(const QString &slug) override;
    void selectFilterByName(const QString &filterName) override;
    void selectDocumentRow(int row) override;
    void selectMainTab(int index) override;
    int currentDocumentsCount() const override;
    bool isWidgetVisible(const QString &name) const override;

    void zoteroApiOAuth1Callback(const QString &callback);
    // Follows the sync progress of the window's store; called whenever the
    // window opens another one.
    void datastoreChanged();

private slots:
    void showStyleError(StylesFetcher::DownloadFromUrlError downloadFromUrlErrorUserString,
                        const QString &styleId);
    void selectStyle(const QString &styleId);
    void syncProgressChanged(QSet<SynchronizeJob::Action> done,
                             QSet<SynchronizeJob::Action> doing,
                             QSet<SynchronizeJob::Action> todo);

private:
    template<class T>
    static T *part(const std::function<T *()> &part)
    {
        return part ? part() : nullptr;
    }
    RemoteDataStore *store() const;
    Document::Pointer findDocument(const QString &id);
    Group *findGroup(const QString &id);
    InstantIdConverter *idConverter();
    bool selectExistingDocumentById(const QString &id, const QString &fileToOpen);
    bool selectExistingGroupById(const QString &groupIdString, const QString &tabName);
    bool selectExistingFolderByRemoteUuid(const QString &folderRemoteUuid);
    void park(SynchronizeJob::Action action, const QVariantHash &request);
    void processWaitingAction(const QVariant &request);
    void notificationUsingStyle();
    void notify(const QString &text);
    void selectFilter(Filter *filter);

    Window m_window;
    QHash<SynchronizeJob::Action, QList<QVariant>> m_waitingActions;
    QPointer<InstantIdConverter> m_idConverter;
    QPointer<RemoteDataStore> m_connectedStore;
};
