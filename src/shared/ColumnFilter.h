#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QPersistentModelIndex>
#include <QVector>

// Shows a chosen, ordered list of the columns of a flat source model, rows
// passed through one to one; forwards sorting, headers, drags and drops.
class ColumnFilter : public QAbstractProxyModel
{
    Q_OBJECT

public:
    using SavedIndexes = QList<QPair<QModelIndex, QPersistentModelIndex>>;

    explicit ColumnFilter(QObject *parent = nullptr);
    ~ColumnFilter() override;

    // Source columns in the order shown; a column may be listed twice.
    // Sorts the source again and resets.
    void setColumns(const QList<int> &columns);
    QList<int> columns() const { return m_columns.toList(); }
    // The proxy column of the current sort, or -1 when no column is shown;
    // moves the sort to the first shown column when its own is not shown.
    int currentSortColumn();
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    bool isColumnValid(int column) const { return column >= 0 && column < columnCount(); }

    SavedIndexes savePersistentIndexes() const;
    void restorePersistentIndexes(const SavedIndexes &indexes);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setSourceModel(QAbstractItemModel *model) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private slots:
    void sourceColumnsInserted(const QModelIndex &parent, int start, int end);
    void sourceColumnsRemoved(const QModelIndex &parent, int start, int end);
    void sourceDataChanged(const QModelIndex &from, const QModelIndex &to);
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int start, int end);
    void sourceRowsInserted(const QModelIndex &parent, int start, int end);
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
    void sourceRowsRemoved(const QModelIndex &parent, int start, int end);
    void sourceHeaderDataChanged(Qt::Orientation orientation, int start, int end);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();

private:
    void rebuildColumnMap();
    // The first and last proxy columns showing any of these source columns;
    // false when none is shown.
    bool shownColumns(int sourceStart, int sourceEnd, int *first, int *last) const;

    QVector<int> m_columns;
    QVector<int> m_proxyColumnOfSource;
    SavedIndexes m_savedIndexes;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QMimeData m_dropMimeData;
};
