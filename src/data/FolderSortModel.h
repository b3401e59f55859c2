#pragma once

#include <QSortFilterProxyModel>

class SharedGroup;

// Orders the collections tree for its view: standard filters in a fixed
// order by kind, shared groups by access, everything else by name; hides
// filters that omit themselves while empty.
class FolderSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FolderSortModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    // 1 private, 2 writable, 3 read-only.
    static int sharedGroupSortKey(const SharedGroup *group);

public slots:
    // Repaints the row whose extra data changed in the source.
    void sourceExtraDataChanged(const QModelIndex &index);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
