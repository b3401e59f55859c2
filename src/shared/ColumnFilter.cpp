#include "shared/ColumnFilter.h"

#include <QUrl>

#include "libCorvanta/MacWindowUtils.h"

ColumnFilter::ColumnFilter(QObject *parent)
    : QAbstractProxyModel(parent)
{ }

ColumnFilter::~ColumnFilter() = default;

void ColumnFilter::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    // Direct connections: rows and data are read from the source live, so
    // the proxy must announce a source change before a view can read it.
    if (model) {
        connect(model, &QAbstractItemModel::columnsInserted, this,
                &ColumnFilter::sourceColumnsInserted);
        connect(model, &QAbstractItemModel::columnsRemoved, this,
                &ColumnFilter::sourceColumnsRemoved);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFilter::sourceDataChanged);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &ColumnFilter::sourceRowsAboutToBeInserted);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFilter::sourceRowsInserted);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &ColumnFilter::sourceRowsAboutToBeRemoved);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFilter::sourceRowsRemoved);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &ColumnFilter::sourceLayoutAboutToBeChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFilter::sourceLayoutChanged);
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                &ColumnFilter::sourceHeaderDataChanged);
        // A reset source has other rows: views must not keep the old ones.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                &ColumnFilter::beginResetModel);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFilter::endResetModel);
    }
    m_columns.clear();
    m_proxyColumnOfSource.fill(-1, model ? model->columnCount(QModelIndex()) : 0);
    QAbstractProxyModel::setSourceModel(model);
}

void ColumnFilter::setColumns(const QList<int> &columns)
{
    m_columns = columns.toVector();
    rebuildColumnMap();
    sort(currentSortColumn(), m_sortOrder);
    beginResetModel();
    endResetModel();
}

void ColumnFilter::rebuildColumnMap()
{
    for (int source = 0; source < m_proxyColumnOfSource.size(); ++source)
        m_proxyColumnOfSource[source] = m_columns.indexOf(source);
}

int ColumnFilter::currentSortColumn()
{
    if (m_sortColumn >= 0 && m_sortColumn < m_proxyColumnOfSource.size()
        && m_proxyColumnOfSource.at(m_sortColumn) >= 0)
        return m_proxyColumnOfSource.at(m_sortColumn);
    if (m_columns.isEmpty())
        return -1;
    m_sortColumn = m_columns.first();
    return 0;
}

ColumnFilter::SavedIndexes ColumnFilter::savePersistentIndexes() const
{
    SavedIndexes saved;
    const QModelIndexList indexes = persistentIndexList();
    saved.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        saved.append({index, QPersistentModelIndex(mapToSource(index))});
    return saved;
}

void ColumnFilter::restorePersistentIndexes(const SavedIndexes &indexes)
{
    QModelIndexList from;
    QModelIndexList to;
    from.reserve(indexes.size());
    to.reserve(indexes.size());
    for (const auto &pair : indexes) {
        from.append(pair.first);
        to.append(pair.second.isValid() ? mapFromSource(pair.second) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

QModelIndex ColumnFilter::index(int row, int column, const QModelIndex &parent) const
{
    // Out of range is the invalid index, as views and persistent indexes
    // expect.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ColumnFilter::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int ColumnFilter::rowCount(const QModelIndex &parent) const
{
    // A flat table: a cell has no rows below it.
    if (!sourceModel() || parent.isValid())
        return 0;
    return sourceModel()->rowCount(QModelIndex());
}

int ColumnFilter::columnCount(const QModelIndex &) const
{
    return m_columns.size();
}

QVariant ColumnFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Vertical)
        return sourceModel()->headerData(section, orientation, role);
    if (!isColumnValid(section))
        return QVariant();
    return sourceModel()->headerData(m_columns.at(section), orientation, role);
}

bool ColumnFilter::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                 int role)
{
    if (!sourceModel())
        return false;
    if (orientation == Qt::Vertical)
        return sourceModel()->setHeaderData(section, orientation, value, role);
    if (!isColumnValid(section))
        return false;
    return sourceModel()->setHeaderData(m_columns.at(section), orientation, value, role);
}

QStringList ColumnFilter::mimeTypes() const
{
    return sourceModel() ? sourceModel()->mimeTypes() : QStringList();
}

QMimeData *ColumnFilter::mimeData(const QModelIndexList &indexes) const
{
    if (!sourceModel())
        return nullptr;
    QModelIndexList sourceIndexes;
    sourceIndexes.reserve(indexes.size());
    for (const QModelIndex &index : indexes) {
        const QModelIndex source = mapToSource(index);
        if (source.isValid())
            sourceIndexes.append(source);
    }
    return sourceModel()->mimeData(sourceIndexes);
}

bool ColumnFilter::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                const QModelIndex &)
{
    if (!sourceModel())
        return false;
    if (column >= 0)
        column = isColumnValid(column) ? m_columns.at(column) : -1;
    // A drop always targets the whole list.
    if (!data || !data->hasUrls()
        || !data->urls().first().toLocalFile().startsWith(MacWindowUtils::fileReferencePrefix()))
        return sourceModel()->dropMimeData(data, action, row, column, QModelIndex());

    m_dropMimeData.clear();
    QList<QUrl> urls;
    for (const QUrl &url : data->urls())
        urls.append(QUrl(MacWindowUtils::getLocalFilePathFromUrl(url), QUrl::TolerantMode));
    m_dropMimeData.setUrls(urls);
    for (const QString &format : data->formats()) {
        if (format != QLatin1String("text/uri-list"))
            m_dropMimeData.setData(format, data->data(format));
    }
    return sourceModel()->dropMimeData(&m_dropMimeData, action, row, column, QModelIndex());
}

Qt::DropActions ColumnFilter::supportedDropActions() const
{
    return sourceModel() ? sourceModel()->supportedDropActions() : Qt::DropActions();
}

Qt::DropActions ColumnFilter::supportedDragActions() const
{
    return sourceModel() ? sourceModel()->supportedDragActions() : Qt::DropActions();
}

void ColumnFilter::sort(int column, Qt::SortOrder order)
{
    if (!isColumnValid(column))
        return;
    m_sortColumn = m_columns.at(column);
    m_sortOrder = order;
    if (sourceModel())
        sourceModel()->sort(m_sortColumn, order);
}

QModelIndex ColumnFilter::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || proxyIndex.row() < 0 || proxyIndex.column() < 0
        || proxyIndex.column() >= m_columns.size())
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), m_columns.at(proxyIndex.column()), QModelIndex());
}

QModelIndex ColumnFilter::mapFromSource(const QModelIndex &sourceIndex) const
{
    const int column = sourceIndex.column();
    if (column < 0 || column >= m_proxyColumnOfSource.size()
        || m_proxyColumnOfSource.at(column) < 0)
        return QModelIndex();
    return createIndex(sourceIndex.row(), m_proxyColumnOfSource.at(column));
}

bool ColumnFilter::shownColumns(int sourceStart, int sourceEnd, int *first, int *last) const
{
    // The source columns may be shown in any order, or twice: the range spans
    // every proxy column that shows one of them.
    *first = -1;
    *last = -1;
    for (int proxy = 0; proxy < m_columns.size(); ++proxy) {
        const int source = m_columns.at(proxy);
        if (source < sourceStart || source > sourceEnd)
            continue;
        if (*first < 0)
            *first = proxy;
        *last = proxy;
    }
    return *first >= 0;
}

void ColumnFilter::sourceColumnsInserted(const QModelIndex &, int start, int end)
{
    const int count = end - start + 1;
    m_proxyColumnOfSource.insert(qBound(0, start, m_proxyColumnOfSource.size()), count, -1);
    for (int &column : m_columns) {
        if (column >= start)
            column += count;
    }
}

void ColumnFilter::sourceColumnsRemoved(const QModelIndex &, int start, int end)
{
    const int count = end - start + 1;
    const int from = qBound(0, start, m_proxyColumnOfSource.size());
    m_proxyColumnOfSource.remove(from, qBound(0, count, m_proxyColumnOfSource.size() - from));
    // A shown column that the source dropped is dropped from the list too,
    // so every entry stays a column the source has.
    bool droppedShown = false;
    QVector<int> kept;
    kept.reserve(m_columns.size());
    for (int column : qAsConst(m_columns)) {
        if (column > end)
            kept.append(column - count);
        else if (column < start)
            kept.append(column);
        else
            droppedShown = true;
    }
    if (!droppedShown) {
        m_columns = kept;
        return;
    }
    beginResetModel();
    m_columns = kept;
    rebuildColumnMap();
    endResetModel();
}

void ColumnFilter::sourceDataChanged(const QModelIndex &from, const QModelIndex &to)
{
    if (!from.isValid() || !to.isValid())
        return;
    int first = -1;
    int last = -1;
    if (!shownColumns(from.column(), to.column(), &first, &last))
        return;
    emit dataChanged(index(from.row(), first), index(to.row(), last), {});
}

void ColumnFilter::sourceRowsAboutToBeInserted(const QModelIndex &parent, int start, int end)
{
    beginInsertRows(parent, start, end);
}

void ColumnFilter::sourceRowsInserted(const QModelIndex &, int, int)
{
    endInsertRows();
}

void ColumnFilter::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    beginRemoveRows(parent, start, end);
}

void ColumnFilter::sourceRowsRemoved(const QModelIndex &, int, int)
{
    endRemoveRows();
}

void ColumnFilter::sourceHeaderDataChanged(Qt::Orientation orientation, int start, int end)
{
    if (orientation == Qt::Vertical) {
        emit headerDataChanged(Qt::Vertical, start, end);
        return;
    }
    int first = -1;
    int last = -1;
    // A change in no shown section leaves every shown header as it was; an
    // inverted range would be no valid signal.
    if (shownColumns(start, end, &first, &last))
        emit headerDataChanged(Qt::Horizontal, first, last);
}

void ColumnFilter::sourceLayoutAboutToBeChanged()
{
    emit layoutAboutToBeChanged();
    m_savedIndexes = savePersistentIndexes();
}

void ColumnFilter::sourceLayoutChanged()
{
    restorePersistentIndexes(m_savedIndexes);
    emit layoutChanged();
}

#include "moc_ColumnFilter.cpp"
