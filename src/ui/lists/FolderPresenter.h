#pragma once

#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>

#include "data/Document.h"

class EventLog;
class Filter;
class FilterViewsController;
class FiltersModel;
class FiltersView;
class FolderDocumentsFilter;
class FolderSortModel;
class Group;
class GroupSettingsWidget;
class QAction;
class QMenu;
class QSettings;

// The logic behind the collections tree: turns its selection into the
// current collection (the documents list, the header and the views follow
// it) and carries out the collection commands: create, rename and remove
// folders, open the settings, check drops onto My Publications.
class FolderPresenter : public QObject
{
    Q_OBJECT

public:
    enum DocumentGroupType { FolderCollection = 0, GroupCollection = 1 };

    // The search presenter may be null; it is told of each new collection
    // through its setFilter(Filter*).
    FolderPresenter(FiltersModel *filtersModel, FolderSortModel *sortModel,
                    FolderDocumentsFilter *documentsFilter, FiltersView *foldersView,
                    GroupSettingsWidget *groupSettings, QObject *searchPresenter,
                    QAction *newFolder, QAction *newGroup, QAction *remove, QAction *rename,
                    QAction *editSettings, QMenu *contextMenu,
                    FilterViewsController *viewsController, EventLog *eventLog, QObject *parent);

    Filter *currentFilter() const;
    Filter *currentDocumentsFilter() const;
    bool isRecentlyReadSelected() const;
    bool isTrashSelected() const;
    bool isWebViewSelected() const;
    bool isMyPublicationsSelected() const;
    bool isTemplateFilterSelected() const;
    bool isWritableGroupSelected() const;

    void selectAllDocuments();
    void updateFilterContextMenuActions();
    void readSettings(const QSettings &settings);
    void writeSettings(QSettings *settings);
    void setEventLog(EventLog *eventLog) { m_eventLog = eventLog; }
    void setClosingApplication(bool closing) { m_closingApplication = closing; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void filterSelected(Filter *filter);
    void openSyncSettings();
    void closeSyncSettings();
    void selectedGroupPermissionsChanged(Filter *filter);

public slots:
    void addFolder();
    void addSharedGroup();
    void folderRemoved();
    QModelIndex selectFilter(Filter *filter);

public:
    // Asks before documents go under My Publications; true when they may.
    bool confirmAddToFilter(Filter *filter, const QList<Document::Pointer> &documents);

private slots:
    void onFoldersViewSelectionChanged(const QItemSelection &selected,
                                       const QItemSelection &deselected);
    void selectAllDocumentsIfNoSelection();
    void foldersViewClicked(const QModelIndex &index);
    void beginFolderViewEdit(const QModelIndex &index);
    void renameContextFolder();
    void removeCurrentFilter();
    void toggleEditSettingsPane();
    void createFolder(const QString &name);
    void folderContextMenuRequested(const QPoint &position);
    void handleDocumentDrop(Filter *filter);
    void notifyPermissionsChanged();
    void newSubFolder(Filter *parent);
    void filterViewsChanged();
    void filterRenameEvent(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void noteDisplacedCollection(const QModelIndex &parent, int first, int last);
    void reselectDisplacedCollection();

private:
    void updateFilterContextMenuActionText(Filter *filter);
    void editCreateCollection(DocumentGroupType type);
    void recordUserInteraction(const QString &action, const QString &method);
    // The first node of the tree, breadth first, whose collection is wanted.
    QModelIndex findInTree(const std::function<bool(Filter *)> &wanted) const;
    // Walks up from the current collection; true when one of the class is met.
    template<class T>
    bool currentChainHas() const;
    // Tells the window's parts of the collection that became current.
    void announceCurrentFilter();
    bool liesBelowServices(const Filter *filter) const;

    FiltersModel *m_filtersModel;
    FolderSortModel *m_sortModel;
    FolderDocumentsFilter *m_documentsFilter;
    FiltersView *m_foldersView;
    GroupSettingsWidget *m_groupSettings;
    QPointer<QObject> m_searchPresenter;
    QAction *m_newFolderAction;
    QAction *m_newGroupAction;
    QAction *m_removeAction;
    QAction *m_renameAction;
    QAction *m_editSettingsAction;
    QMenu *m_contextMenu;
    FilterViewsController *m_viewsController;
    Group *m_currentGroup = nullptr;
    bool m_closingApplication = false;
    EventLog *m_eventLog;
    QMutex m_editMutex;
    QList<Filter *> m_filtersBeingEdited;
    QPointer<Filter> m_viewsFollowed;
    QPointer<Filter> m_announced;
    // A custom view's group lies below the services node, which is no row
    // of the tree: selected, it is the current collection while the tree
    // shows no selection.
    QPointer<Filter> m_selectedOutsideTree;
    // The shown collection while the model takes its row out to put it
    // back at once (a group re-sorted after its permissions, ownership or
    // privacy changed): it is selected again where it lands.
    QPointer<Filter> m_displaced;
};
