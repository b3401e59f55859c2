/*
 * Keeps one current collection in step between the tree, the documents filter, the settings pane,
 * the search and the tabs, and turns menu actions, clicks, drops and key presses into creating,
 * renaming and removing collections. Selection reports arrive queued at
 * onFoldersViewSelectionChanged, which puts the old selection back, steps down to a first child,
 * or goes on to announceCurrentFilter, where the other parts are told. currentFilter() reads the
 * live selection, so it can be ahead of m_announced, the collection handed out last. m_displaced
 * carries the shown collection over a removal and reinsertion of its rows within one turn of the
 * event loop.
 */
#include "ui/lists/FolderPresenter.h"

#include <QAction>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QQueue>

#include "data/DeletedFilter.h"
#include "data/ExternalLibraryGroup.h"
#include "data/FilterCollection.h"
#include "data/FiltersModel.h"
#include "data/Folder.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FolderSortModel.h"
#include "data/LibraryGroup.h"
#include "data/LocalDataStore.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RecentlyReadFilter.h"
#include "data/ServicesFilter.h"
#include "data/SharedGroup.h"
#include "data/TemplateFilter.h"
#include "data/WebViewFilter.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FiltersView.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/webViews/MyPublicationsWarning.h"

// The settings pane, search presenter, views controller and event log may be null and are tested
// before use; the other pointers are used untested. The tree needs its final model before this
// runs: QAbstractItemView::setModel() installs a new selection model, and the connection made
// below would stay with the old one.
FolderPresenter::FolderPresenter(FiltersModel *filtersModel, FolderSortModel *sortModel,
                                 FolderDocumentsFilter *documentsFilter, FiltersView *foldersView,
                                 GroupSettingsWidget *groupSettings, QObject *searchPresenter,
                                 QAction *newFolder, QAction *newGroup, QAction *remove,
                                 QAction *rename, QAction *editSettings, QMenu *contextMenu,
                                 FilterViewsController *viewsController, EventLog *eventLog,
                                 QObject *parent)
    : QObject(parent)
    , m_filtersModel(filtersModel)
    , m_sortModel(sortModel)
    , m_documentsFilter(documentsFilter)
    , m_foldersView(foldersView)
    , m_groupSettings(groupSettings)
    , m_searchPresenter(searchPresenter)
    , m_newFolderAction(newFolder)
    , m_newGroupAction(newGroup)
    , m_removeAction(remove)
    , m_renameAction(rename)
    , m_editSettingsAction(editSettings)
    , m_contextMenu(contextMenu)
    , m_viewsController(viewsController)
    , m_eventLog(eventLog)
{
    // recordUserInteraction() logs this name as the event's location, so a change here also
    // changes the recorded events.
    setObjectName(QStringLiteral("FolderPresenter"));
    m_foldersView->installEventFilter(this);
    m_renameAction->setEnabled(false);

    // Queued slots run after the view or model has finished its own handling of the change, so
    // they may alter the selection or open an editor. They must read the state afresh, as it can
    // have moved on since the signal.
    const auto queued = Qt::QueuedConnection;
    connect(m_foldersView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderPresenter::onFoldersViewSelectionChanged, queued);
    // This and rowsInserted stay direct: the shown row can be looked up only while it still
    // exists, and it must be selected again before the queued selectAllDocumentsIfNoSelection()
    // forgets it.
    connect(m_sortModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &FolderPresenter::noteDisplacedCollection);
    connect(m_sortModel, &QAbstractItemModel::rowsInserted, this,
            &FolderPresenter::reselectDisplacedCollection);
    connect(m_sortModel, &QAbstractItemModel::rowsRemoved, this,
            &FolderPresenter::selectAllDocumentsIfNoSelection, queued);
    connect(m_sortModel, &QAbstractItemModel::modelReset, this,
            &FolderPresenter::selectAllDocumentsIfNoSelection, queued);
    connect(m_foldersView, &QWidget::customContextMenuRequested, this,
            &FolderPresenter::folderContextMenuRequested, queued);
    connect(m_foldersView, &FiltersView::beginSelectedClickedEdit, this,
            &FolderPresenter::beginFolderViewEdit, queued);
    connect(m_foldersView, &QAbstractItemView::activated, this,
            &FolderPresenter::foldersViewClicked, queued);
    connect(m_foldersView, &QAbstractItemView::clicked, this, &FolderPresenter::foldersViewClicked,
            queued);
    connect(m_filtersModel, &FiltersModel::newFilterRequested, this, &FolderPresenter::createFolder,
            queued);
    // Direct: the model adds the pending documents as soon as the signal
    // returns, so a later answer could not hold them back.
    connect(m_filtersModel, &FiltersModel::aboutToAddDocuments, this,
            &FolderPresenter::handleDocumentDrop, Qt::DirectConnection);
    connect(m_filtersModel, &FiltersModel::filterDropped, this, &FolderPresenter::selectFilter,
            queued);
    connect(m_filtersModel, &FiltersModel::filterVisibilityChanged, this,
            &FolderPresenter::selectAllDocumentsIfNoSelection, queued);
    connect(m_filtersModel, &QAbstractItemModel::dataChanged, this,
            &FolderPresenter::filterRenameEvent, queued);
    connect(m_newFolderAction, &QAction::triggered, this, &FolderPresenter::addFolder, queued);
    connect(m_newGroupAction, &QAction::triggered, this, &FolderPresenter::addSharedGroup, queued);
    connect(m_removeAction, &QAction::triggered, this, &FolderPresenter::removeCurrentFilter,
            queued);
    connect(m_renameAction, &QAction::triggered, this, &FolderPresenter::renameContextFolder,
            queued);
    connect(m_editSettingsAction, &QAction::triggered, this,
            &FolderPresenter::toggleEditSettingsPane, queued);
    if (m_groupSettings && m_viewsController)
        connect(m_groupSettings, &GroupSettingsWidget::showGroupTab, m_viewsController,
                &FilterViewsController::setCurrentTab, Qt::DirectConnection);
}

// An empty selection falls back to m_selectedOutsideTree, the collection that has no row in the
// tree. Several selected rows give null, so callers must expect null even while something is
// selected.
Filter *FolderPresenter::currentFilter() const
{
    const QModelIndexList selected = m_foldersView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return m_selectedOutsideTree.data();
    if (selected.size() != 1)
        return nullptr;
    return FiltersModel::filter(selected.first());
}

// The walk starts at the parent, so the services filter itself gives false, as does a null filter.
bool FolderPresenter::liesBelowServices(const Filter *filter) const
{
    const Filter *services = m_filtersModel->servicesFilter();
    for (const Filter *above = filter ? filter->parentFilter() : nullptr; above;
         above = above->parentFilter()) {
        if (above == services)
            return true;
    }
    return false;
}

// Tests the current collection and its ancestors, so a folder nested two levels below a
// DeletedFilter still counts as trash. With no current collection the result is false.
template<class T>
bool FolderPresenter::currentChainHas() const
{
    for (Filter *filter = currentFilter(); filter; filter = filter->parentFilter()) {
        if (qobject_cast<T *>(filter))
            return true;
    }
    return false;
}

// Gives the collection that new documents should go to. Placeholders and collections that refuse
// documents are replaced by the all-documents filter; if the model has none, the current
// collection comes back even though it refuses them. Null means that no single collection is
// current.
Filter *FolderPresenter::currentDocumentsFilter() const
{
    Filter *current = currentFilter();
    if (!current)
        return nullptr;
    if (currentChainHas<TemplateFilter>() || !current->canAddDocuments()) {
        Filter *all = m_filtersModel->allDocumentsFilter();
        return all ? all : current;
    }
    return current;
}

bool FolderPresenter::isRecentlyReadSelected() const
{
    return currentChainHas<RecentlyReadFilter>();
}

bool FolderPresenter::isTrashSelected() const
{
    return currentChainHas<DeletedFilter>();
}

bool FolderPresenter::isWebViewSelected() const
{
    return currentChainHas<WebViewFilter>();
}

bool FolderPresenter::isMyPublicationsSelected() const
{
    return currentChainHas<MyPublicationsFilter>();
}

bool FolderPresenter::isTemplateFilterSelected() const
{
    return currentChainHas<TemplateFilter>();
}

bool FolderPresenter::isWritableGroupSelected() const
{
    Filter *current = currentFilter();
    Group *group = current ? current->ascendToGroup() : nullptr;
    return group && !group->isReadOnly();
}

void FolderPresenter::recordUserInteraction(const QString &action, const QString &method)
{
    if (!m_eventLog)
        return;
    Event event(Event::UserInteraction);
    event.addAttribute(Event::Action, action)
            .addAttribute(Event::Location, objectName())
            .addAttribute(Event::Method, method);
    m_eventLog->recordEvent(event);
}

// The arguments describe one past change, while the selection model holds the present state. The
// arguments serve to find and restore the rows of that change; what gets announced is read from
// the live selection further down.
void FolderPresenter::onFoldersViewSelectionChanged(const QItemSelection &selected,
                                                    const QItemSelection &deselected)
{
    const QModelIndexList selectedIndexes = selected.indexes();
    const QModelIndexList deselectedIndexes = deselected.indexes();
    Filter *oldFilter = deselectedIndexes.size() == 1
            ? FiltersModel::filter(deselectedIndexes.first())
            : nullptr;
    Filter *newFilter
            = selectedIndexes.size() == 1 ? FiltersModel::filter(selectedIndexes.first()) : nullptr;
    // A node that cannot be selected is in the selection's range but not
    // among its indexes.
    if (selectedIndexes.isEmpty() && !selected.isEmpty())
        newFilter = FiltersModel::filter(selected.first().topLeft());
    if (oldFilter)
        oldFilter->setActive(false);

    QItemSelectionModel *selection = m_foldersView->selectionModel();
    if (newFilter && !newFilter->canSelect()) {
        // The blocker keeps the restoring calls from emitting selectionChanged, which would queue
        // this slot again. The view hears nothing of the restored selection either, hence the
        // explicit viewport update.
        const QSignalBlocker blocker(selection);
        selection->clearSelection();
        selection->select(deselected, QItemSelectionModel::Select);
        m_foldersView->viewport()->update();
        return;
    }
    if (m_groupSettings)
        m_groupSettings->setVisible(true);
    // While the pane reports changed options the user may not leave the collection: the old rows
    // are selected again silently, and hideSettings() is called with the old collection still
    // current.
    if (m_groupSettings && m_groupSettings->optionsChanged()) {
        {
            const QSignalBlocker blocker(selection);
            selection->select(deselected, QItemSelectionModel::Select);
            selection->select(selected, QItemSelectionModel::Deselect);
        }
        m_foldersView->viewport()->update();
        m_groupSettings->hideSettings();
        return;
    }
    const QModelIndexList now = selection->selectedIndexes();
    // A selected row takes over from the collection outside the tree. If the pointer were kept,
    // currentFilter() would return to that collection the next time the selection became empty.
    if (!now.isEmpty())
        m_selectedOutsideTree = nullptr;
    // A selected top-level row hands over to its first child; one without children is announced
    // itself. Selecting the child queues another report, which will announce it, so this call
    // returns early. foldersViewClicked() is called by hand because the user clicked the parent,
    // not the child.
    if (now.size() == 1 && !now.first().parent().isValid()) {
        const QModelIndex child = m_sortModel->index(0, 0, now.first());
        if (child.isValid()) {
            selection->select(child, QItemSelectionModel::ClearAndSelect);
            foldersViewClicked(child);
            return;
        }
    }
    announceCurrentFilter();
}

// Tells the other parts about the current collection, once for each change. It does nothing while
// currentFilter() is null, so they keep showing the previous collection.
void FolderPresenter::announceCurrentFilter()
{
    Filter *current = currentFilter();
    if (!current)
        return;
    // Comes before the comparison with m_announced because the selection handler may just have
    // switched this same collection to inactive.
    current->setActive(true);
    // A queued report of a change already handled names the same collection.
    if (current == m_announced)
        return;
    // Set before the others are called: if one of them leads back here with the same collection
    // still current, the comparison above ends the nested call.
    m_announced = current;

    Group *group = current->ascendToGroup();
    // Moving between two folders of one group leaves these connections alone. On a change of group
    // the old ones go first, so that permission changes of a group no longer shown aren't passed
    // on. The destroyed connection lets folderRemoved() clear m_currentGroup, which the next
    // disconnect would otherwise use after deletion.
    if (group != m_currentGroup) {
        if (m_currentGroup) {
            disconnect(m_currentGroup, &Group::permissionsChanged, this,
                       &FolderPresenter::notifyPermissionsChanged);
            disconnect(m_currentGroup, &QObject::destroyed, this, &FolderPresenter::folderRemoved);
        }
        if (group) {
            connect(group, &Group::permissionsChanged, this,
                    &FolderPresenter::notifyPermissionsChanged, Qt::QueuedConnection);
            connect(group, &QObject::destroyed, this, &FolderPresenter::folderRemoved);
        }
        m_currentGroup = group;
    }

    m_documentsFilter->setFilterObject(current);
    if (m_groupSettings && !current->hideHeaderView())
        m_groupSettings->setVisible(true);

    // One collection's viewsChanged is followed at a time. Without the disconnect, each collection
    // visited would go on calling filterViewsChanged(), and a second visit would call it twice.
    if (m_viewsFollowed)
        disconnect(m_viewsFollowed, &Filter::viewsChanged, this,
                   &FolderPresenter::filterViewsChanged);
    m_viewsFollowed = current;
    connect(current, &Filter::viewsChanged, this, &FolderPresenter::filterViewsChanged);

    if (m_groupSettings)
        m_groupSettings->setFilter(current);
    // The search presenter is known here just as a QObject, so setFilter is looked up by name at
    // run time. It must remain a slot or invokable method taking a Filter pointer; a renamed one
    // would still compile, but the call would fail with a warning.
    if (m_searchPresenter)
        QMetaObject::invokeMethod(m_searchPresenter, "setFilter", Q_ARG(Filter *, current));
    if (m_viewsController)
        m_viewsController->setFilter(current);
    // Emitted last, so that receivers find the documents filter, settings pane, search and views
    // already switched.
    emit filterSelected(current);
}

// Searches the view's model breadth first, so the match nearest the top wins: with top rows A and
// B and a child A1 below A, the order is A, B, A1. The index belongs to the model the view shows
// and can go straight to its selection model. No match gives an invalid index.
QModelIndex FolderPresenter::findInTree(const std::function<bool(Filter *)> &wanted) const
{
    QAbstractItemModel *model = m_foldersView->model();
    QQueue<QModelIndex> queue;
    for (int row = 0; row < model->rowCount(); ++row)
        queue.enqueue(model->index(row, 0));
    while (!queue.isEmpty()) {
        const QModelIndex index = queue.dequeue();
        if (wanted(FiltersModel::filter(index)))
            return index;
        for (int row = 0; row < model->rowCount(index); ++row)
            queue.enqueue(model->index(row, index.column(), index));
    }
    return {};
}

// Returns the row's index, or an invalid one when the collection has no row. For a row in the tree
// the announcement follows later through the queued selection report; a collection below the
// services filter is announced before this returns.
QModelIndex FolderPresenter::selectFilter(Filter *filter)
{
    QItemSelectionModel *selection = m_foldersView->selectionModel();
    if (!filter) {
        m_selectedOutsideTree = nullptr;
        selection->clearSelection();
        return {};
    }
    const QModelIndex index = findInTree([filter](Filter *node) { return node == filter; });
    if (!index.isValid()) {
        // Both steps must precede the announcement: currentFilter() returns this pointer only once
        // the selection is empty. A collection that is neither in the tree nor below the services
        // filter leaves nothing current.
        m_selectedOutsideTree = liesBelowServices(filter) ? filter : nullptr;
        selection->clearSelection();
        // A custom view's group has no row to select: it becomes current
        // here, and its view opens as a click on a row would open it.
        if (m_selectedOutsideTree)
            announceCurrentFilter();
        return {};
    }
    // The current index moves along: the tree selects it again when rows go.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_foldersView->scrollTo(index, QAbstractItemView::EnsureVisible);
    return index;
}

// Goes to the first NoOpFilter in the tree. If there is none, as may happen while the model is
// being filled, the selection stays as it is.
void FolderPresenter::selectAllDocuments()
{
    const QModelIndex index
            = findInTree([](Filter *node) { return qobject_cast<NoOpFilter *>(node) != nullptr; });
    if (!index.isValid())
        return;
    m_foldersView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_foldersView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void FolderPresenter::selectAllDocumentsIfNoSelection()
{
    // A collection taken out and not put back in the same turn is gone.
    m_displaced = nullptr;
    // currentFilter() is also null for several selected rows, so a multiple selection would be
    // replaced too.
    if (!currentFilter())
        selectAllDocuments();
}

// The tree has already moved its selection to a neighbour when this runs;
// the shown collection is the one announced last.
void FolderPresenter::noteDisplacedCollection(const QModelIndex &parent, int first, int last)
{
    // Not while the window takes its tree apart.
    if (!m_announced || m_displaced || m_foldersView->model() != m_sortModel)
        return;
    Filter *shown = m_announced;
    // Climbs from the shown collection to the top, looking for a removed row on the way. Say rows
    // 2 to 4 below P go and the shown collection is a child of row 3: its own parent isn't P, but
    // one step up row 3 lies below P and within 2 to 4, so the collection is noted. A deleted
    // collection is noted as well, and the queued selectAllDocumentsIfNoSelection() forgets it.
    for (QModelIndex index = findInTree([shown](Filter *filter) { return filter == shown; });
         index.isValid(); index = index.parent()) {
        if (index.parent() == parent && index.row() >= first && index.row() <= last) {
            m_displaced = shown;
            return;
        }
    }
}

// Selected again before the presenter has handled the move to the
// neighbour, so that the window is never shown the neighbour.
void FolderPresenter::reselectDisplacedCollection()
{
    if (!m_displaced || m_foldersView->model() != m_sortModel)
        return;
    Filter *shown = m_displaced;
    const QModelIndex index = findInTree([shown](Filter *filter) { return filter == shown; });
    // The inserted rows may be others. m_displaced is kept, so a later insertion in the same turn
    // can still bring the collection back.
    if (!index.isValid())
        return;
    m_displaced = nullptr;
    m_foldersView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void FolderPresenter::updateFilterContextMenuActions()
{
    Filter *current = currentFilter();
    if (!current) {
        m_removeAction->setEnabled(false);
        return;
    }
    // A placeholder directly below a FilterCollection stands for a new group, which is made in the
    // settings pane and not by typing in the tree. The other placeholders become editable.
    if (auto *placeholder = qobject_cast<TemplateFilter *>(current)) {
        if (!qobject_cast<FilterCollection *>(placeholder->parentFilter()))
            placeholder->setCanEdit(true);
    }
    updateFilterContextMenuActionText(current);
    // Follows the text update on purpose of order: canRemove() decides the final state of the
    // remove action, whatever was set before.
    m_removeAction->setEnabled(current->canRemove());
}

void FolderPresenter::updateFilterContextMenuActionText(Filter *filter)
{
    // Switched on first, since an earlier read-only or external collection may have left the
    // action disabled; the branches below switch it off again where needed.
    m_newFolderAction->setEnabled(true);
    m_renameAction->setEnabled(filter->canRename());
    // Tests the collection itself, not its group: a folder inside a shared group takes the last
    // branch and gets the folder wording. The external library branch looks at the group, so it
    // covers the folders inside too, and leaves the texts unchanged.
    if (auto *shared = qobject_cast<SharedGroup *>(filter)) {
        if (shared->isReadOnly())
            m_newFolderAction->setEnabled(false);
        m_removeAction->setText(tr("Remove Group"));
        m_removeAction->setIconText(tr("Remove Group"));
        m_removeAction->setToolTip(tr("Remove the current group"));
        m_renameAction->setText(tr("Rename Group..."));
        m_renameAction->setToolTip(tr("Rename the current group"));
    } else if (qobject_cast<ExternalLibraryGroup *>(filter->ascendToGroup())) {
        m_newFolderAction->setEnabled(false);
        m_newGroupAction->setEnabled(false);
        m_removeAction->setEnabled(false);
        m_renameAction->setEnabled(false);
    } else {
        m_removeAction->setText(tr("Remove Folder"));
        m_removeAction->setIconText(tr("Remove Folder"));
        m_removeAction->setToolTip(tr("Remove the current folder"));
        m_renameAction->setText(tr("Rename Folder..."));
        m_renameAction->setToolTip(tr("Rename the current folder"));
    }
}

// Serves both the clicked and activated signals as well as the step down from a top-level row.
// Rows other than placeholders just refresh the actions, as their selection is handled elsewhere.
void FolderPresenter::foldersViewClicked(const QModelIndex &index)
{
    updateFilterContextMenuActions();
    auto *placeholder = qobject_cast<TemplateFilter *>(FiltersModel::filter(index));
    if (!placeholder)
        return;
    // The clicked entry may not be the current collection yet (the tree
    // hands its selection over later): it is made editable here, so that
    // the first click already opens the name editor.
    if (!qobject_cast<FilterCollection *>(placeholder->parentFilter()))
        placeholder->setCanEdit(true);
    if (placeholder->canEdit()) {
        recordUserInteraction(QStringLiteral("CreateFolder"), QStringLiteral("Unverified"));
        // The cast picks the public edit() of QAbstractItemView that takes an index, whatever
        // FiltersView declares under the same name.
        static_cast<QAbstractItemView *>(m_foldersView)->edit(index);
        return;
    }
    // Reached by a placeholder that can't be edited in place. One with a FilterCollection above it
    // opens the group form.
    for (Filter *filter = placeholder->parentFilter(); filter; filter = filter->parentFilter()) {
        if (qobject_cast<FilterCollection *>(filter)) {
            recordUserInteraction(QStringLiteral("CreateGroup"), QStringLiteral("Unverified"));
            editCreateCollection(GroupCollection);
            return;
        }
    }
}

// A folder or shared group gets a subfolder at once. Anything else, including no current
// collection, leads to the library's own placeholder, where the name is typed first.
void FolderPresenter::addFolder()
{
    Filter *current = currentFilter();
    if (qobject_cast<Folder *>(current) || qobject_cast<SharedGroup *>(current))
        newSubFolder(current);
    else
        editCreateCollection(FolderCollection);
}

void FolderPresenter::addSharedGroup()
{
    editCreateCollection(GroupCollection);
}

// Finds the matching placeholder and moves the tree to it. Folders are then named in the tree,
// while groups are named in the settings pane's form.
void FolderPresenter::editCreateCollection(DocumentGroupType type)
{
    // An open group form keeps the name being typed, and the tree keeps
    // its entry: moving the selection again would put the documents back.
    if (type == GroupCollection && m_groupSettings && m_groupSettings->isCreatingGroup())
        return;
    QModelIndex target;
    QQueue<QModelIndex> queue;
    for (int row = 0; row < m_filtersModel->rowCount(); ++row)
        queue.enqueue(m_filtersModel->index(row, 0));
    while (!queue.isEmpty() && !target.isValid()) {
        const QModelIndex index = queue.dequeue();
        Filter *filter = FiltersModel::filter(index);
        Filter *parent = FiltersModel::filter(index.parent());
        // The kind of placeholder follows from its direct parent: below a LibraryGroup it makes
        // folders, below a FilterCollection it makes groups.
        if (qobject_cast<TemplateFilter *>(filter)
            && ((type == FolderCollection && qobject_cast<LibraryGroup *>(parent))
                || (type == GroupCollection && qobject_cast<FilterCollection *>(parent)))) {
            target = index;
            break;
        }
        for (int row = 0; row < m_filtersModel->rowCount(index); ++row)
            queue.enqueue(m_filtersModel->index(row, 0, index));
    }
    // The search ran over the source model, so the view needs the index mapped to the sort model.
    // If no placeholder was found, the mapped index is invalid.
    const QModelIndex sorted = m_sortModel->mapFromSource(target);
    m_foldersView->scrollTo(sorted, QAbstractItemView::EnsureVisible);
    m_foldersView->setCurrentIndex(sorted);
    if (type == FolderCollection) {
        if (auto *placeholder = qobject_cast<TemplateFilter *>(FiltersModel::filter(sorted)))
            placeholder->setCanEdit(true);
        static_cast<QAbstractItemView *>(m_foldersView)->edit(sorted);
    } else if (m_groupSettings) {
        // The header strip is always shown: asking whether it is visible
        // would never open the form. The form opens after the queued report
        // of the selection made above, whose views would cover it.
        GroupSettingsWidget *settings = m_groupSettings;
        QMetaObject::invokeMethod(
                settings,
                [settings] {
                    // Asked again on delivery, because two requests can be queued before either
                    // runs; the second then finds the form open and leaves the typed name alone.
                    if (!settings->isCreatingGroup())
                        settings->createGroup();
                },
                Qt::QueuedConnection);
    }
}

// Repeats until the name is free or the user cancels. Typing "Papers " beside an existing "papers"
// gives "Papers" after trimming, which matches without regard to case, so the dialog asks again.
// Blanks alone trim to an empty name and also lead to the dialog, whereas an empty argument ends
// the call silently.
void FolderPresenter::createFolder(const QString &typed)
{
    if (typed.isEmpty())
        return;
    QString name = typed.trimmed();
    LibraryGroup *library = nullptr;
    for (int row = 0; row < m_filtersModel->rowCount() && !library; ++row)
        library = qobject_cast<LibraryGroup *>(FiltersModel::filter(m_filtersModel->index(row, 0)));
    if (!library)
        return;
    for (;;) {
        bool used = false;
        for (Filter *child : library->childFilters()) {
            // The placeholder is a child of the library too, but its label must not block a folder
            // name. Just the library's direct children are compared, so a subfolder elsewhere may
            // bear the same name.
            if (!qobject_cast<TemplateFilter *>(child)
                && child->data(Qt::EditRole).toString().toLower() == name.toLower()) {
                used = true;
                break;
            }
        }
        if (!name.isEmpty() && !used) {
            // Made in the library's store, so that the folder is written and
            // comes back at the next start.
            DataStore *store = m_filtersModel->dataStore();
            Folder *folder = nullptr;
            {
                // The inner block ends the transaction before the folder is selected and the
                // dependent views are switched to it.
                DataStore::Transaction transaction(store);
                folder = new Folder(name, library, library, store, false);
                library->addFolders({folder});
            }
            selectFilter(folder);
            return;
        }
        const QString reason = name.isEmpty() ? tr("You did not enter an unused valid name.")
                                              : tr("There is already a folder with that name.");
        bool ok = false;
        const QString entered = QInputDialog::getText(
                m_foldersView, tr("Corvanta Dorazer"),
                QStringLiteral("%1 %2").arg(reason, tr("Enter a unique name for the new folder:")),
                QLineEdit::Normal, name, &ok);
        if (!ok)
            return;
        // Unlike the trimming above, simplified() also reduces inner runs of blanks: "My   Notes"
        // becomes "My Notes". The loop then checks the result like the first name.
        name = entered.simplified();
    }
}

// Creates the folder under a fixed name and opens the name editor on it. Does nothing for a
// read-only shared group or a parent without a group.
void FolderPresenter::newSubFolder(Filter *parent)
{
    auto *shared = qobject_cast<SharedGroup *>(parent);
    if (shared && shared->isReadOnly())
        return;
    Group *group = parent ? parent->ascendToGroup() : nullptr;
    if (!group)
        return;
    DataStore *store = group->dataStore();
    Folder *folder = nullptr;
    {
        DataStore::Transaction transaction(store);
        // A nested folder has the parent folder as its parent, yet is added through the group, as
        // a folder directly below the group is. A parent that is neither a folder nor the group
        // itself creates nothing.
        if (auto *parentFolder = qobject_cast<Folder *>(parent)) {
            folder = new Folder(tr("New Folder"), parentFolder, store, store, false);
            group->addFolders({folder});
        } else if (parent == group) {
            folder = new Folder(tr("New Folder"), group, store, store, false);
            group->addFolders({folder});
        }
    }
    if (!folder)
        return;
    const QModelIndex index = selectFilter(folder);
    // Without a row for the new folder there is nothing to edit; the folder still exists and keeps
    // its initial name.
    if (index.isValid()) {
        m_foldersView->setCurrentIndex(index);
        static_cast<QAbstractItemView *>(m_foldersView)->edit(index);
    }
}

// Works on the view's current index, not on currentFilter(). A finished edit comes back through
// the model's dataChanged, which filterRenameEvent() receives.
void FolderPresenter::renameContextFolder()
{
    static_cast<QAbstractItemView *>(m_foldersView)->edit(m_foldersView->currentIndex());
}

// Remembers which collections had an editor opened, so that filterRenameEvent() can tell a rename
// from the model's other data changes.
void FolderPresenter::beginFolderViewEdit(const QModelIndex &index)
{
    if (Filter *filter = FiltersModel::filter(index))
        m_filtersBeingEdited.append(filter);
}

void FolderPresenter::filterRenameEvent(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A rename changes one cell, so a report over a range is ignored.
    if (topLeft != bottomRight)
        return;
    Filter *filter = FiltersModel::filter(topLeft);
    {
        QMutexLocker locker(&m_editMutex);
        if (!m_filtersBeingEdited.contains(filter))
            return;
    }
    if (!qobject_cast<TemplateFilter *>(filter) && filter && filter->canRename())
        recordUserInteraction(QStringLiteral("RenameFolderOrGroup"), QStringLiteral("Unverified"));
    // The lock was released while the event was logged and is taken again here. removeAll() also
    // drops duplicates, left when editing began more than once on the same collection.
    QMutexLocker locker(&m_editMutex);
    m_filtersBeingEdited.removeAll(filter);
}

// Shared groups are left to the settings pane without a question here. Folders need a confirmation
// whose default answer is No, and collections of an external library are never removed.
void FolderPresenter::removeCurrentFilter()
{
    Filter *current = currentFilter();
    if (!current || qobject_cast<ExternalLibraryGroup *>(current->ascendToGroup()))
        return;
    if (qobject_cast<SharedGroup *>(current)) {
        if (m_groupSettings)
            m_groupSettings->deleteCurrentSharedGroup();
        return;
    }
    const QMessageBox::StandardButton answer
            = QMessageBox::warning(m_foldersView, tr("Remove Folder"),
                                   tr("Remove folder '%1'? This action can not be reversed.")
                                           .arg(current->data(Qt::DisplayRole).toString()),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (m_groupSettings)
        m_groupSettings->dismissAndHide();
    // Moves the selection off the folder before it is deleted; current was read earlier and still
    // names it. With rows A, B and a placeholder, removing A selects B, while removing B goes to
    // all documents, because selecting the placeholder would invite creating a folder. With no row
    // below, the selection is left to the tree.
    const QModelIndexList selected = m_foldersView->selectionModel()->selectedIndexes();
    if (selected.size() == 1) {
        const QModelIndex below
                = selected.first().sibling(selected.first().row() + 1, selected.first().column());
        if (below.isValid()) {
            Filter *next = FiltersModel::filter(below);
            if (!next || qobject_cast<TemplateFilter *>(next))
                selectAllDocuments();
            else
                m_foldersView->selectionModel()->setCurrentIndex(
                        below, QItemSelectionModel::ClearAndSelect);
        }
    }
    DataStore::Transaction transaction(m_filtersModel->dataStore());
    Filter::removeAndDeleteFilter(current);
}

bool FolderPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_foldersView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Setting bit 4 lets one comparison match two keys: Backspace is 0x01000003 and becomes
        // 0x01000007, the value of Delete, which already has the bit. The key obeys the remove
        // action's enabled state, like the menu.
        if ((key | 4) == Qt::Key_Delete && currentFilter() && m_removeAction->isEnabled()) {
            recordUserInteraction(QStringLiteral("RemoveFolderOrGroup"),
                                  QStringLiteral("KeyPress"));
            removeCurrentFilter();
            // Returning true consumes the key press, so the tree doesn't handle it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Asks for closing only when the pane shows the group's settings or its removal. With another form
// open, such as the one for a new group, it asks for the settings to be opened.
void FolderPresenter::toggleEditSettingsPane()
{
    if (m_groupSettings && m_groupSettings->settingsVisible()
        && (m_groupSettings->currentAction() == WebEnums::EditGroupSettings
            || m_groupSettings->currentAction() == WebEnums::RemoveGroup))
        emit closeSyncSettings();
    else
        emit openSyncSettings();
}

void FolderPresenter::folderContextMenuRequested(const QPoint &position)
{
    const bool visible = m_groupSettings && m_groupSettings->settingsVisible();
    m_editSettingsAction->setText(visible ? tr("Hide Settings") : tr("Edit Settings"));
    m_editSettingsAction->setEnabled(m_groupSettings
                                     && m_groupSettings->filterHasSettings(currentFilter()));
    m_editSettingsAction->setVisible(!currentFilter() || !isTrashSelected());
    // The position is relative to the viewport of the view that sent the signal, so that view must
    // do the mapping. A call without such a sender falls back to the tree.
    auto *view = qobject_cast<QAbstractItemView *>(sender());
    if (!view)
        view = m_foldersView;
    m_contextMenu->popup(view->viewport()->mapToGlobal(position));
}

void FolderPresenter::filterViewsChanged()
{
    Filter *current = currentFilter();
    if (current && m_groupSettings && !current->hideHeaderView())
        m_groupSettings->setVisible(true);
}

// Runs queued, so the selection may have changed or emptied since the signal; receivers can get
// null.
void FolderPresenter::notifyPermissionsChanged()
{
    emit selectedGroupPermissionsChanged(currentFilter());
}

void FolderPresenter::folderRemoved()
{
    // The comparison keeps a late report about a former group from clearing the pointer to the
    // present one.
    if (sender() == m_currentGroup)
        m_currentGroup = nullptr;
}

void FolderPresenter::handleDocumentDrop(Filter *filter)
{
    if (!confirmAddToFilter(filter, m_filtersModel->pendingDocuments()))
        m_filtersModel->dontAcceptPendingDocuments();
}

// Returning false refuses the drop, which also happens without a database service or when its
// store isn't a LocalDataStore. Outside MyPublicationsFilter the answer is yes without a question.
bool FolderPresenter::confirmAddToFilter(Filter *filter, const QList<Document::Pointer> &documents)
{
    const IDatabaseService::Pointer databases = IDatabaseService::instance();
    if (!databases)
        return false;
    auto *store = qobject_cast<LocalDataStore *>(databases->dataStore().data());
    if (!store)
        return false;
    bool underMyPublications = false;
    // Includes the target and all its ancestors, so a drop on a collection nested below
    // MyPublicationsFilter asks as well.
    for (Filter *f = filter; f; f = f->parentFilter())
        underMyPublications = underMyPublications || qobject_cast<MyPublicationsFilter *>(f);
    if (!underMyPublications)
        return true;
    auto *library = qobject_cast<LibraryGroup *>(store->groupFromId(0));
    return MyPublicationsWarning::okToAddToMyPublications(
            documents, library ? library->ownerWebProfile() : CorvantaWebProfile::Pointer(),
            m_eventLog, m_foldersView->parentWidget());
}

// The argument is unused: the path comes from the global settings, under the key writeSettings()
// fills. The path yields a source index, which is mapped for the view, and the change of selection
// then switches the other parts.
void FolderPresenter::readSettings(const QSettings &)
{
    m_foldersView->expandToDepth(0);
    const QString path = Settings::global()->value(Settings::View_SelectedFolder).toString();
    const QModelIndex index = m_sortModel->mapFromSource(m_filtersModel->indexFromPath(path));
    m_foldersView->setCurrentIndex(index);
}

void FolderPresenter::writeSettings(QSettings *)
{
    Filter *current = currentFilter();
    // Placeholders and invisible collections aren't worth returning to, so the key is removed;
    // otherwise the path of an earlier session would be restored.
    if (!current || qobject_cast<TemplateFilter *>(current) || current->isInvisible())
        Settings::global()->remove(Settings::View_SelectedFolder);
    else
        Settings::global()->setValue(Settings::View_SelectedFolder, current->path());
}

#include "moc_FolderPresenter.cpp"
