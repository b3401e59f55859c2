/*
 * Presents the filter tree as a one-column item model and turns edits and drops on its rows into
 * renames, folder moves and document copies. Each index carries its Filter pointer, and rows are
 * looked up in the filters' own child lists, so only the top-level list is kept here. The filters'
 * signals drive the row insertions and removals, which have to arrive as matching before and after
 * pairs. Count changes take a slower path: they are gathered as persistent indexes and sent out on
 * a timer. A store switch removes the old groups before the new ones are added.
 */
#include "data/FiltersModel.h"

#include <QApplication>
#include <QFont>
#include <QBrush>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalMapper>
#include <QSize>

#include "data/DataStore.h"
#include "data/DeletedFilter.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/DocumentFile.h"
#include "data/DocumentsModel.h"
#include "data/ExternalLibraryGroup.h"
#include "data/FilterCollection.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/ServicesFilter.h"
#include "data/SharedGroup.h"
#include "data/SpacerEntry.h"
#include "data/TemplateFilter.h"
#include "data/UnconfirmedFilter.h"
#include "data/UngroupedFilter.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/system/Platform.h"
#include "shared/utils/MimeDataParser.h"

namespace {

const char folderListFormat[] = "application/x-corvanta-folder-list";

} // namespace

FiltersModel::FiltersModel(DataStore *dataStore, DocumentCopyMovePolicy *copyMovePolicy,
                           QObject *parent)
    : QAbstractItemModel(parent)
    , m_copyMovePolicy(copyMovePolicy)
{
    // The mapper has to exist before the first connectFilter() call below, which registers each
    // filter with it. It passes the filter whose count changed on to filterCountChanged() as an
    // argument.
    m_countMapper = new QSignalMapper(this);
    connect(m_countMapper, QOverload<QObject *>::of(&QSignalMapper::mapped), this,
            &FiltersModel::filterCountChanged);

    // Counts can change in quick succession while documents load or move, so views are told on
    // this timer's update rather than once per countChanged signal.
    m_countUpdateTimer = new UpdateTimer(this);
    m_countUpdateTimer->setMinimumDelay(100);
    m_countUpdateTimer->setMaximumDelay(10000);
    connect(m_countUpdateTimer, &UpdateTimer::update, this, &FiltersModel::emitCountDataChanged);

    m_macStyling = Platform::stylingOperatingSystem() == Platform::Mac;

    m_trash = new DeletedFilter(this);
    m_servicesFilter = new ServicesFilter(this);
    connectFilter(m_servicesFilter, true);
    m_groupsCollection = new FilterCollection(true, this);
    m_groupsCollection->setLabel(tr("Groups"));
    connectFilter(m_groupsCollection, true);
    m_spacer = new SpacerEntry(this);
    m_spacer->setSizeHint(QSize(200, 10));

    // The fixed entries must be in the list before a store brings its groups: groupAdded() works
    // out its rows on the assumption that the spacers are already there.
    rebuildTopLevelList();
    setDataStore(dataStore);
}

// Connections from the filters end with the model itself.
FiltersModel::~FiltersModel() = default;

void FiltersModel::setDataStore(DataStore *dataStore)
{
    if (dataStore == m_dataStore)
        return;
    // The old store is cut off first, then its groups are taken out through the same path as a
    // normal removal, so attached views see proper row removals.
    if (m_dataStore) {
        disconnect(m_dataStore, nullptr, this, nullptr);
        QList<Group *> groups;
        for (Filter *group : m_libraryGroups + m_externalGroups)
            groups.append(qobject_cast<Group *>(group));
        // The shared groups sit beside the entry that creates one.
        const QList<Filter *> children = m_groupsCollection->childFilters();
        // The cast skips the template entry, which belongs to the collection and stays when the
        // store changes.
        for (Filter *child : children) {
            if (auto *shared = qobject_cast<SharedGroup *>(child))
                groups.append(shared);
        }
        // A failed cast above leaves a null in the list, and groupRemoved() uses its argument
        // without a check.
        groups.removeAll(nullptr);
        groupsRemoved(groups);
        // Documents of the old store, and rows that are gone.
        m_selectedDocument.reset();
        m_pendingDocuments.clear();
        m_changedCountRows.clear();
    }
    m_dataStore = dataStore;
    if (!m_dataStore)
        return;
    // The library and external groups are fetched by their fixed ids 0 and -1; the loop below
    // takes only shared groups from the full list, so neither of the two is added twice.
    if (Group *library = m_dataStore->groupFromId(0))
        groupAdded(library);
    if (Group *external = m_dataStore->groupFromId(-1))
        groupAdded(external);
    const QList<Group *> groups = m_dataStore->groups();
    for (Group *group : groups) {
        if (qobject_cast<SharedGroup *>(group))
            groupAdded(group);
    }
    // Connected after the existing groups were added by hand, so a group reported by the signal is
    // one that came later.
    connect(m_dataStore, &DataStore::groupsAdded, this, &FiltersModel::groupsAdded);
    connect(m_dataStore, &DataStore::groupsRemoved, this, &FiltersModel::groupsRemoved);
}

QString FiltersModel::folderMimeFormat()
{
    return QString::fromLatin1(folderListFormat);
}

// A transparent pixmap still takes up the decoration's room, so a row without an icon keeps its
// text in line with its siblings. It is built on the first call and shared afterwards.
QPixmap FiltersModel::invisibleIcon()
{
    static QPixmap icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        return pixmap;
    }();
    return icon;
}

// Connects or disconnects a filter together with its whole subtree. Unique connections make a
// second call for the same filter harmless, which matters because a subtree may be walked again
// when one of its ancestors is added.
void FiltersModel::connectFilter(Filter *filter, bool connect)
{
    if (!filter)
        return;
    if (connect) {
        QObject::connect(filter, &Filter::aboutToAddChildFilter, this,
                         &FiltersModel::aboutToAddFilter, Qt::UniqueConnection);
        QObject::connect(filter, &Filter::childFilterAdded, this, &FiltersModel::filterAdded,
                         Qt::UniqueConnection);
        QObject::connect(filter, &Filter::aboutToRemoveChildFilter, this,
                         &FiltersModel::aboutToRemoveFilter, Qt::UniqueConnection);
        QObject::connect(filter, &Filter::childFilterRemoved, this, &FiltersModel::filterRemoved,
                         Qt::UniqueConnection);
        QObject::connect(filter, &Filter::dataChanged, this, &FiltersModel::filterDataChanged,
                         Qt::UniqueConnection);
        QObject::connect(filter, &Filter::visibilityChanged, this,
                         &FiltersModel::filterVisibilityChanged, Qt::UniqueConnection);
        QObject::connect(filter, &Filter::countChanged, m_countMapper,
                         QOverload<>::of(&QSignalMapper::map), Qt::UniqueConnection);
        m_countMapper->setMapping(filter, filter);
    } else {
        // This cuts every connection from the filter to the model, including the ones
        // connectGroup() made for a shared group. The mapper is a separate receiver and needs its
        // own disconnect, and its mapping is dropped so that it keeps no entry for the filter.
        filter->disconnect(this);
        filter->disconnect(m_countMapper);
        m_countMapper->removeMappings(filter);
    }
    const QList<Filter *> children = filter->childFilters();
    for (Filter *child : children)
        connectFilter(child, connect);
}

// Sets up what a group needs beyond connectFilter(): a shared group is placed anew when its
// ownership, permissions or privacy change, and the trash is told of groups of every kind.
void FiltersModel::connectGroup(Group *group)
{
    if (auto *shared = qobject_cast<SharedGroup *>(group)) {
        connect(shared, &SharedGroup::isOwnerChanged, this, &FiltersModel::groupSortingChanged,
                Qt::UniqueConnection);
        connect(shared, &Group::permissionsChanged, this, &FiltersModel::groupSortingChanged,
                Qt::UniqueConnection);
        connect(shared, &Group::privacyChanged, this, &FiltersModel::groupSortingChanged,
                Qt::UniqueConnection);
    }
    m_trash->addGroup(group);
}

// The same spacer object stands in several rows, so looking it up by pointer finds only its first
// row. With one library and one external group the rows are: library 0, spacer 1, external 2,
// spacer 3, groups collection 4, spacers 5 and 6, trash 7.
void FiltersModel::rebuildTopLevelList()
{
    m_topLevelFilters.clear();
    m_topLevelFilters << m_libraryGroups << m_spacer << m_externalGroups << m_spacer
                      << m_groupsCollection << m_spacer << m_spacer << m_trash;
}

void FiltersModel::groupAdded(Group *group)
{
    connectGroup(group);
    // Shared groups become children of the collection, whose signals lead to aboutToAddFilter()
    // and filterAdded(); the row insertion is announced there and must not be repeated here.
    if (qobject_cast<SharedGroup *>(group)) {
        m_groupsCollection->addChildFilter(group);
        return;
    }
    connectFilter(group, true);
    const bool external = qobject_cast<ExternalLibraryGroup *>(group);
    // Library groups come first, so a new one goes right after them. An external group also has to
    // pass the spacer and the external groups present: with one library and no external group its
    // row is 1 + 1 + 0 = 2.
    int row = m_libraryGroups.size();
    if (external)
        row += 1 + m_externalGroups.size();
    beginInsertRows(QModelIndex(), row, row);
    (external ? m_externalGroups : m_libraryGroups).append(group);
    // The list has to be rebuilt between begin and end, because rowCount() and index() read it
    // directly.
    rebuildTopLevelList();
    endInsertRows();
}

void FiltersModel::groupRemoved(Group *group)
{
    // Silenced before the row goes, so that a change reported during the removal isn't passed on
    // for a row that is on its way out.
    disconnect(group, &Filter::dataChanged, this, nullptr);
    disconnect(group, &Filter::visibilityChanged, this, nullptr);
    if (qobject_cast<SharedGroup *>(group)) {
        m_groupsCollection->removeChildFilter(group);
    } else {
        // The row is read from the combined list, which already includes the spacers, and has to
        // be taken before the list is rebuilt. A group that isn't listed is skipped without any
        // row signals.
        const int row = m_topLevelFilters.indexOf(group);
        if (row >= 0) {
            beginRemoveRows(QModelIndex(), row, row);
            connectFilter(group, false);
            m_libraryGroups.removeAll(group);
            m_externalGroups.removeAll(group);
            rebuildTopLevelList();
            endRemoveRows();
        }
    }
    m_trash->removeGroup(group);
}

void FiltersModel::groupsAdded(const QList<Group *> &groups)
{
    for (Group *group : groups)
        groupAdded(group);
}

void FiltersModel::groupsRemoved(const QList<Group *> &groups)
{
    for (Group *group : groups)
        groupRemoved(group);
}

// Takes the group out and puts it back, so views get a removal and an insertion instead of a data
// change. The removal may cut the group's connections to the model; connectGroup() makes them
// again on the way back in.
void FiltersModel::groupSortingChanged()
{
    auto *group = qobject_cast<Group *>(sender());
    if (!group)
        return;
    groupsRemoved({group});
    groupsAdded({group});
}

// Changes nothing in the model itself; it only makes attached views drop their indexes and read
// everything again.
void FiltersModel::reset()
{
    beginResetModel();
    endResetModel();
}

// Runs while the child is not yet in its parent's list, as beginInsertRows() requires. sender() is
// null when this is called directly instead of through the signal, hence the fallback to the
// child's own parent.
void FiltersModel::aboutToAddFilter(Filter *child)
{
    auto *parentFilter = qobject_cast<Filter *>(sender());
    if (!parentFilter)
        parentFilter = child->parentFilter();
    // Done before the check below, so a subtree hanging outside the tree is connected as well; its
    // data and count signals are then ignored because index() finds no row for it.
    connectFilter(child, true);
    const QModelIndex parentIndex = index(parentFilter);
    if (!parentFilter || (!parentIndex.isValid() && !m_topLevelFilters.contains(parentFilter)))
        return;
    // The row is the present number of children, which relies on the child being appended at the
    // end.
    const int row = parentFilter->childFilters().size();
    beginInsertRows(parentIndex, row, row);
}

// Tests the parent, as aboutToAddFilter() did, so that an insertion is ended only where one was
// begun. An unmatched endInsertRows() would corrupt the model's state.
void FiltersModel::filterAdded(Filter *child)
{
    auto *parentFilter = qobject_cast<Filter *>(sender());
    if (!parentFilter)
        parentFilter = child->parentFilter();
    if (isFilterInModel(parentFilter))
        endInsertRows();
}

// Notes for filterRemoved() whether a removal was begun: once the child has left its parent, its
// index can no longer tell. The notes form a stack, so a removal that starts inside another one is
// ended first.
void FiltersModel::aboutToRemoveFilter(Filter *child)
{
    const QModelIndex childIndex = index(child);
    if (childIndex.isValid()) {
        beginRemoveRows(childIndex.parent(), childIndex.row(), childIndex.row());
        m_removingRows.append(true);
    } else {
        m_removingRows.append(false);
    }
    connectFilter(child, false);
}

void FiltersModel::filterRemoved(Filter *)
{
    if (m_removingRows.isEmpty())
        return;
    if (m_removingRows.takeLast())
        endRemoveRows();
}

void FiltersModel::filterDataChanged()
{
    const QModelIndex changed = index(qobject_cast<Filter *>(sender()));
    if (changed.isValid())
        emit dataChanged(changed, changed);
}

// A persistent index follows its row when others are inserted or removed before the timer fires,
// and the set keeps a row that changes many times just once.
void FiltersModel::filterCountChanged(QObject *object)
{
    const QModelIndex changed = index(qobject_cast<Filter *>(object));
    if (!changed.isValid())
        return;
    m_changedCountRows.insert(QPersistentModelIndex(changed));
    m_countUpdateTimer->scheduleUpdate();
}

void FiltersModel::emitCountDataChanged()
{
    // The set is copied and emptied before anything is emitted, so a count change caused by a
    // receiver is kept for the next round and doesn't disturb this loop.
    const QSet<QPersistentModelIndex> rows = m_changedCountRows;
    m_changedCountRows.clear();
    for (const QPersistentModelIndex &row : rows) {
        // Rows removed since their count changed have left an invalid index behind.
        if (row.isValid())
            emit extraDataChanged(row, CountRole);
    }
}

QModelIndex FiltersModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= m_topLevelFilters.size())
            return {};
        return createIndex(row, 0, m_topLevelFilters.at(row));
    }
    Filter *parentFilter = filter(parent);
    if (!parentFilter)
        return {};
    const QList<Filter *> children = parentFilter->childFilters();
    if (row >= children.size())
        return {};
    return createIndex(row, 0, children.at(row));
}

QModelIndex FiltersModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // The internal pointer can be used directly because the index was created by this model. A
    // top-level filter has no parent filter, and index() turns that null into the invalid root
    // index.
    auto *childFilter = static_cast<Filter *>(child.internalPointer());
    return index(childFilter ? childFilter->parentFilter() : nullptr);
}

int FiltersModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_topLevelFilters.size();
    if (parent.column() != 0)
        return 0;
    Filter *parentFilter = filter(parent);
    return parentFilter ? parentFilter->childFilters().size() : 0;
}

int FiltersModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FiltersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return tr("Collections");
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags FiltersModel::flags(const QModelIndex &index) const
{
    // Starts from the base class's flags and adjusts them by what the filter allows. Only folders
    // can be dragged, in line with mimeData(), which writes nothing else.
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    Filter *rowFilter = filter(index);
    if (!index.isValid() || !rowFilter)
        return flags | Qt::ItemIsDropEnabled;
    if (rowFilter->canEdit())
        flags |= Qt::ItemIsEditable;
    if (rowFilter->canAddDocuments())
        flags |= Qt::ItemIsDropEnabled;
    if (!rowFilter->canSelect())
        flags &= ~Qt::ItemIsSelectable;
    if (qobject_cast<Folder *>(rowFilter))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QVariant FiltersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Must not go through filter(), which itself asks for FilterRole and would end up here again
    // without end.
    auto *rowFilter = static_cast<Filter *>(index.internalPointer());
    if (!rowFilter)
        return {};
    const bool topLevel = !index.parent().isValid();
    switch (role) {
    // Top-level rows are dressed up as headings: "Groups" becomes "GROUPS" with Mac styling and
    // "<b>Groups</b>" otherwise. Code that compares names therefore asks the filter itself, as
    // indexFromPath() does, or reads EditRole, as setData() does.
    case Qt::DisplayRole:
        if (!topLevel)
            return rowFilter->data(Qt::DisplayRole);
        if (m_macStyling)
            return rowFilter->data(Qt::DisplayRole).toString().toUpper();
        return QStringLiteral("<b>%1</b>").arg(rowFilter->data(Qt::DisplayRole).toString());
    case Qt::DecorationRole: {
        const QIcon icon = rowFilter->icon();
        if (icon.isNull() && !topLevel)
            return invisibleIcon();
        return icon;
    }
    case Qt::FontRole: {
        const QVariant font = rowFilter->data(Qt::FontRole);
        return font.isValid() ? font : QVariant(QApplication::font());
    }
    case Qt::ForegroundRole:
        if (m_macStyling) {
            if (topLevel)
                return QBrush(QColor(80, 93, 108));
            const QVariant own = rowFilter->data(Qt::ForegroundRole);
            return own.isValid() ? own : QVariant(QBrush(QColor(34, 34, 34)));
        }
        if (Platform::stylingOperatingSystem() == Platform::Windows)
            return QBrush(topLevel ? QColor(76, 96, 122) : QColor(34, 34, 34));
        return rowFilter->data(Qt::ForegroundRole);
    case FilterRole:
        return QVariant::fromValue(rowFilter);
    case CountRole:
        return rowFilter->count();
    case UnreadCountRole:
        return rowFilter->unreadCount();
    case CollapsibleRole:
        return qobject_cast<Folder *>(rowFilter) || qobject_cast<SharedGroup *>(rowFilter);
    case ModelRole:
        // Views receive the model as a mutable pointer, while data() is const.
        return QVariant::fromValue(const_cast<FiltersModel *>(this));
    case HighlightRole:
        return showHighlight(rowFilter);
    case HeaderTextRole:
        return topLevel && m_macStyling;
    case SmallFontRole:
        return !topLevel && m_macStyling;
    case PreferredWidthRole:
        return 200;
    case SizeHintPaddingRole:
        return Platform::stylingOperatingSystem() == Platform::Windows ? QSize(0, 7) : QSize(0, 3);
    default:
        return rowFilter->data(role);
    }
}

// Only EditRole leads to a change. The name is trimmed and its inner runs of white space are
// reduced to one space before it is compared, so "My  Papers " counts as "My Papers"; an empty or
// unchanged name is refused.
bool FiltersModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Filter *rowFilter = filter(index);
    if (!index.isValid() || !rowFilter)
        return false;
    const QString name = value.toString().simplified();
    if (role == Qt::EditRole) {
        if (name.isEmpty() || name == rowFilter->data(Qt::EditRole).toString())
            return false;
    }
    // The template row is never renamed: typing into it asks for a new filter through the signal,
    // and the row keeps its own text.
    if (qobject_cast<TemplateFilter *>(rowFilter)) {
        if (role != Qt::EditRole)
            return false;
        emit newFilterRequested(value.toString());
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // Siblings may not share a name, whatever its case: "papers" is refused beside "Papers". The
    // edited row itself is left out, so changing only the case of its own name still works.
    const QModelIndex parentIndex = index.parent();
    const int siblings = rowCount(parentIndex);
    for (int row = 0; row < siblings; ++row) {
        if (row == index.row())
            continue;
        const QString siblingName = this->index(row, 0, parentIndex).data(Qt::EditRole).toString();
        if (siblingName.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return rowFilter->rename(name);
}

Qt::DropActions FiltersModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList FiltersModel::mimeTypes() const
{
    return QStringList {DocumentsModel::mimeFormatTemporaryDocumentList(), folderMimeFormat()}
    + QAbstractItemModel::mimeTypes();
}

// Writes the store ids of the dragged folders, one per line, so folders 12 and 7 become "12\n7";
// decodeFolderIds() reads them back. Rows that aren't folders are skipped, and null is returned
// when nothing is left. The caller owns the result.
QMimeData *FiltersModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_dataStore)
        return nullptr;
    QStringList ids;
    for (const QModelIndex &dragged : indexes) {
        if (auto *folder = qobject_cast<Folder *>(filter(dragged)))
            ids.append(QString::number(m_dataStore->idFromFolder(folder)));
    }
    if (ids.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(folderMimeFormat(), ids.join(QLatin1Char('\n')).toLatin1());
    return data;
}

QList<int> FiltersModel::decodeFolderIds(const QByteArray &data)
{
    QList<int> ids;
    const QList<QByteArray> pieces = data.split('\n');
    for (const QByteArray &piece : pieces)
        ids.append(piece.toInt(nullptr, 10));
    return ids;
}

// Ids whose folder is unknown to the store or absent from this tree are dropped, so the result can
// be shorter than the list of ids.
QList<Folder *> FiltersModel::decodeFolderList(const QMimeData *data) const
{
    QList<Folder *> folders;
    if (!data)
        return folders;
    const QList<int> ids = decodeFolderIds(data->data(folderMimeFormat()));
    for (int id : ids) {
        if (Folder *folder = findFolder(id))
            folders.append(folder);
    }
    return folders;
}

// The store turns the id into a folder, and the tree is then searched for that very object, so a
// folder the store knows but the tree doesn't show gives null.
Folder *FiltersModel::findFolder(int id) const
{
    Folder *wanted = m_dataStore ? m_dataStore->folderFromId(id) : nullptr;
    if (!wanted)
        return nullptr;
    for (Filter *topLevel : m_topLevelFilters) {
        if (Folder *found = findFolder(topLevel, wanted))
            return found;
    }
    return nullptr;
}

Folder *FiltersModel::findFolder(Filter *root, Folder *wanted) const
{
    if (root == wanted)
        return wanted;
    const QList<Filter *> children = root->childFilters();
    for (Filter *child : children) {
        if (Folder *found = findFolder(child, wanted))
            return found;
    }
    return nullptr;
}

// Looks only at the action and the data formats; the target is judged later, in dropAction() and
// dropMimeData().
bool FiltersModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                   const QModelIndex &) const
{
    if (action == Qt::IgnoreAction)
        return false;
    return MimeDataParser::mimeDataSupportsMimeType(data, mimeTypes());
}

// Gives the dragged folder if the drop is allowed, otherwise null: exactly one folder must
// resolve, the target must be a folder or a group, and both must be in the same group.
// dropAction() and dropFolder() share this test, so the action offered matches what is carried
// out.
Folder *FiltersModel::dropSourceFolder(Filter *target, const QMimeData *data) const
{
    const QList<Folder *> folders = decodeFolderList(data);
    if (folders.size() != 1 || !target)
        return nullptr;
    if (!qobject_cast<Folder *>(target) && !qobject_cast<Group *>(target))
        return nullptr;
    Folder *folder = folders.first();
    if (folder->ascendToGroup() != target->ascendToGroup())
        return nullptr;
    return folder;
}

Qt::DropAction FiltersModel::dropAction(Filter *target, const QMimeData *data) const
{
    if (!data)
        return Qt::IgnoreAction;
    if (!data->hasFormat(folderMimeFormat())) {
        return data->hasFormat(DocumentsModel::mimeFormatTemporaryDocumentList())
                ? Qt::CopyAction
                : Qt::IgnoreAction;
    }
    return dropSourceFolder(target, data) ? Qt::MoveAction : Qt::IgnoreAction;
}

bool FiltersModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction || !parent.isValid() || !data)
        return false;
    if (data->hasFormat(DocumentsModel::mimeFormatTemporaryDocumentList()))
        return dropDocuments(data, parent);
    if (data->hasFormat(folderMimeFormat())) {
        dropFolder(data, parent);
        return true;
    }
    return false;
}

void FiltersModel::dropFolder(const QMimeData *data, const QModelIndex &parentIndex)
{
    Filter *target = filter(parentIndex);
    Folder *folder = dropSourceFolder(target, data);
    if (!folder)
        return;
    Group *group = folder->ascendToGroup();
    if (group && group->isReadOnly())
        return;
    // A group as target makes the cast null, which leaves the folder without a parent folder,
    // directly under the group.
    folder->setParentFolder(qobject_cast<Folder *>(target));
    emit filterDropped(folder);
}

bool FiltersModel::dropDocuments(const QMimeData *data, const QModelIndex &parentIndex)
{
    // Lives until the function returns, so it spans the copying as well as the slots run directly
    // by the signals below.
    DataStore::Transaction transaction(m_dataStore);
    Filter *target = filter(parentIndex);
    m_pendingDocuments = DocumentsModel::documentListFromMimeData(data);
    // Set anew for each drop, so a refusal of an earlier one doesn't carry over.
    m_acceptPendingDocuments = true;
    if (!target)
        return false;
    // One document from an external library group is enough to refuse the whole drop; nothing has
    // been added at this point.
    for (const Document::Pointer &document : qAsConst(m_pendingDocuments)) {
        if (qobject_cast<ExternalLibraryGroup *>(document->group()))
            return false;
    }
    if (auto *folder = qobject_cast<Folder *>(target)) {
        if (folder->isReadOnly())
            return false;
    }
    // The flag is read again right after the signal, so a slot that wants to stop the drop has to
    // run directly, before emit returns.
    emit aboutToAddDocuments(target);
    if (!m_acceptPendingDocuments)
        return false;
    DocumentCopyMovePolicy::CopyMap map;
    if (m_copyMovePolicy)
        m_copyMovePolicy->addToFilter(m_pendingDocuments, target, &map);
    emit afterDocumentsAdded(map, target);
    copyDownloadableAttachments(map);
    return true;
}

// The map is taken by value, so dropping entries here leaves the caller's untouched. An entry with
// a copy stays only if its source document has a file worth fetching.
void FiltersModel::copyDownloadableAttachments(QHash<Document::Pointer, Document::Pointer> map)
{
    for (auto it = map.begin(); it != map.end();) {
        if (!it.value()) {
            ++it;
            continue;
        }
        // One file is enough: it must be missing on disk, known remotely by file uuid or catalog
        // id, and free of a download restriction. A document with one local file and one that
        // exists only remotely is therefore kept.
        bool fetchable = false;
        const QList<DocumentFile> files = it.key()->files();
        for (const DocumentFile &file : files) {
            const QUrl local = file.localFile();
            const bool presentLocally = local.isValid() && !local.isEmpty()
                    && QFileInfo::exists(file.localFilePath());
            const bool presentRemotely
                    = !file.remoteFileUuid().isEmpty() || !file.catalogDocumentId().isEmpty();
            if (!presentLocally && presentRemotely && !file.isDownloadRestricted()) {
                fetchable = true;
                break;
            }
        }
        // Erasing invalidates the iterator, so the loop goes on from the one that erase() returns.
        it = fetchable ? std::next(it) : map.erase(it);
    }
    emit attachmentCopyRequested(map);
}

// Asks through the role instead of reading the internal pointer, so it also works for an index of
// a proxy model that passes FilterRole on. An invalid index gives null.
Filter *FiltersModel::filter(const QModelIndex &index)
{
    return index.data(FilterRole).value<Filter *>();
}

// Finds the row by searching the parent's children or the top-level list, so the cost grows with
// the number of siblings. A null filter, or one outside the tree, gives an invalid index.
QModelIndex FiltersModel::index(const Filter *filter) const
{
    if (!isFilterInModel(filter))
        return {};
    Filter *parentFilter = filter->parentFilter();
    int row = -1;
    if (parentFilter)
        row = parentFilter->childFilters().indexOf(const_cast<Filter *>(filter));
    else
        row = m_topLevelFilters.indexOf(const_cast<Filter *>(filter));
    if (row < 0)
        return {};
    return createIndex(row, 0, const_cast<Filter *>(filter));
}

// Walks up the parent chain until it meets a top-level entry; a chain that ends without one
// belongs to a detached subtree.
bool FiltersModel::isFilterInModel(const Filter *filter) const
{
    for (const Filter *current = filter; current; current = current->parentFilter()) {
        if (m_topLevelFilters.contains(const_cast<Filter *>(current)))
            return true;
    }
    return false;
}

Filter *FiltersModel::allDocumentsFilter() const
{
    for (Filter *group : m_libraryGroups) {
        if (auto *library = qobject_cast<LibraryGroup *>(group))
            return library->allDocumentsFilter();
    }
    return nullptr;
}

FilterCollection *FiltersModel::filterCollectionForGroup(Group *group) const
{
    return qobject_cast<SharedGroup *>(group) ? m_groupsCollection : nullptr;
}

// Descends one level for each part that matches a display text. A part without a match is passed
// over and the next one is looked for at the same level, so "/A/gone/" ends at A. If nothing
// matches, the first top-level row is returned.
QModelIndex FiltersModel::indexFromPath(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QModelIndex current;
    for (const QString &part : parts) {
        const int rows = rowCount(current);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex candidate = index(row, 0, current);
            Filter *candidateFilter = filter(candidate);
            if (candidateFilter && candidateFilter->data(Qt::DisplayRole).toString() == part) {
                current = candidate;
                break;
            }
        }
    }
    return current.isValid() ? current : index(0, 0);
}

void FiltersModel::setSelectedDocument(const Document::Pointer &document)
{
    // The rows highlighted before and after the change are both needed: the first must lose their
    // highlight and the second must gain it. Passing null searches the whole tree.
    const QModelIndexList before = highlightFilters(nullptr);
    m_selectedDocument = document;
    const QModelIndexList after = highlightFilters(nullptr);
    for (const QModelIndex &changed : before)
        emit extraDataChanged(changed, Qt::BackgroundRole);
    for (const QModelIndex &changed : after)
        emit extraDataChanged(changed, Qt::BackgroundRole);
}

QModelIndexList FiltersModel::highlightFilters(Filter *root) const
{
    QModelIndexList indexes;
    if (m_selectedDocument)
        collectHighlights(root, &indexes);
    return indexes;
}

// Tests the descendants of root but not root itself. Children are visited even when their parent
// refuses the document, since a folder can hold it below a node that accepts nothing, such as the
// groups collection.
void FiltersModel::collectHighlights(Filter *root, QModelIndexList *indexes) const
{
    const QList<Filter *> children = root ? root->childFilters() : m_topLevelFilters;
    for (Filter *child : children) {
        if (child->accepts(m_selectedDocument))
            indexes->append(index(child));
        collectHighlights(child, indexes);
    }
}

bool FiltersModel::showHighlight(Filter *filter) const
{
    if (!m_selectedDocument || !filter)
        return false;
    // Narrower than collectHighlights(), which takes any accepting row: a group that accepts the
    // document isn't highlighted, only folders and the three special filters named here are.
    const bool highlightable = qobject_cast<Folder *>(filter)
            || qobject_cast<UnconfirmedFilter *>(filter)
            || qobject_cast<MyPublicationsFilter *>(filter)
            || qobject_cast<UngroupedFilter *>(filter);
    return highlightable && filter->accepts(m_selectedDocument);
}

#include "moc_FiltersModel.cpp"
