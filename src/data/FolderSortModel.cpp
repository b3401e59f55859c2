/*
 * Sorts and filters the rows of a FiltersModel for display. lessThan tries its criteria in turn:
 * source position for spacers and rows without a filter, access for two shared groups, then place
 * in kindOrder, and finally the displayed name. filterAcceptsRow drops the omitted filters, and
 * extraDataChanged of the source is passed on as a dataChanged of this model.
 */
#include "data/FolderSortModel.h"

#include "data/Filter.h"
#include "data/FiltersModel.h"
#include "data/SharedGroup.h"
#include "data/SpacerEntry.h"

namespace {

// The kinds of the collections tree in the order they are shown; kinds not
// listed go after them, by name.
const char *const kindOrder[]
        = {"ServicesFilter",       "WhatsNew",           "Literature Search",   "All Documents",
           "RecentlyAddedFilter",  "RecentlyReadFilter", "FavouritesFilter",    "ImporterFilter",
           "LibraryGroup",         "FilterCollection",   "DeletedFilter",       "UnconfirmedFilter",
           "MyPublicationsFilter", "UngroupedFilter",    "DeduplicationFilter", "Folder",
           "SharedGroup",          "TemplateFilter"};

} // namespace

FolderSortModel::FolderSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void FolderSortModel::setSourceModel(QAbstractItemModel *model)
{
    // A former source left connected would send indexes of a model that mapFromSource no longer
    // maps.
    if (auto *previous = qobject_cast<FiltersModel *>(sourceModel()))
        disconnect(previous, &FiltersModel::extraDataChanged, this,
                   &FolderSortModel::sourceExtraDataChanged);
    if (auto *filters = qobject_cast<FiltersModel *>(model))
        connect(filters, &FiltersModel::extraDataChanged, this,
                &FolderSortModel::sourceExtraDataChanged);
    QSortFilterProxyModel::setSourceModel(model);
}

int FolderSortModel::sharedGroupSortKey(const SharedGroup *group)
{
    // Tested first, so a private group gets 1 even when it is read-only.
    if (group->isPrivate())
        return 1;
    return group->isReadOnly() ? 3 : 2;
}

void FolderSortModel::sourceExtraDataChanged(const QModelIndex &index)
{
    const QModelIndex mapped = mapFromSource(index);
    // A row filtered out here maps to an invalid index and has nothing to repaint.
    if (mapped.isValid())
        emit dataChanged(mapped, mapped);
}

bool FolderSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const Filter *filter = FiltersModel::filter(sourceModel()->index(sourceRow, 0, sourceParent));
    return !filter || !filter->isOmitted();
}

bool FolderSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Filter *l = FiltersModel::filter(left);
    const Filter *r = FiltersModel::filter(right);
    if (!l || !r)
        return left.row() < right.row();
    // A spacer has no meaningful name to sort by, so it is compared by its row in the source.
    if (qobject_cast<const SpacerEntry *>(l) || qobject_cast<const SpacerEntry *>(r))
        return left.row() < right.row();

    const auto *leftGroup = qobject_cast<const SharedGroup *>(l);
    const auto *rightGroup = qobject_cast<const SharedGroup *>(r);
    if (leftGroup && rightGroup) {
        const int leftKey = sharedGroupSortKey(leftGroup);
        const int rightKey = sharedGroupSortKey(rightGroup);
        // Groups of equal access fall through to the comparisons below.
        if (leftKey != rightKey)
            return leftKey < rightKey;
    }

    // The kind may stand in either of the first two parts of the object name. With "LibraryGroup"
    // on the left and "Folder:7" on the right, the loop reaches LibraryGroup first, only the left
    // matches, and the left sorts before.
    const QStringList leftParts = l->objectName().split(QLatin1Char(':'));
    const QStringList rightParts = r->objectName().split(QLatin1Char(':'));
    const QString leftFirst = leftParts.value(0);
    const QString leftSecond = leftParts.value(1);
    const QString rightFirst = rightParts.value(0);
    const QString rightSecond = rightParts.value(1);
    for (const char *kind : kindOrder) {
        const QLatin1String entry(kind);
        const bool leftMatches = leftFirst == entry || leftSecond == entry;
        const bool rightMatches = rightFirst == entry || rightSecond == entry;
        // Two filters of one kind are ordered by name, as are two whose kinds are both unlisted
        // and let the loop run out.
        if (leftMatches && rightMatches)
            break;
        if (leftMatches)
            return true;
        if (rightMatches)
            return false;
    }
    return l->data(Qt::DisplayRole)
                   .toString()
                   .compare(r->data(Qt::DisplayRole).toString(), Qt::CaseInsensitive)
            < 0;
}

#include "moc_FolderSortModel.cpp"
