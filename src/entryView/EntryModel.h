/*
 * Declares the model between a provider and the views: reads and edits go through to the provider,
 * while changes come back through two slots. Only the column descriptions and the row count are
 * cached, so both change in step with the begin and end signals that views rely on. Until
 * setProvider() is called there are no columns and data() returns nothing.
 */
#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include "entryView/EntryColumnInfo.h"

class EntryDelegateFactory;
class EntryProvider;

// Adapts one EntryProvider to Qt's table model; keeps no copy of the rows and
// asks the provider for every value. Rows follow the provider's queued count.
class EntryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // ColumnListRole and DelegateFactoryRole are answered by headerData(), the others by data().
    // Those from +100 up give a bool about the whole row.
    enum Role {
        EntryRole = Qt::UserRole + 1,
        ColumnListRole = Qt::UserRole + 2,
        ColumnInfoRole = Qt::UserRole + 3,
        DelegateFactoryRole = Qt::UserRole + 4,
        FirstColumnYesRole = Qt::UserRole + 100,
        HasIconRole = Qt::UserRole + 101,
        SecondColumnYesRole = Qt::UserRole + 102,
    };

    explicit EntryModel(QObject *parent = nullptr);
    ~EntryModel() override;

    // Not owned; must not be null.
    void setProvider(EntryProvider *provider);
    // Null until the first setProvider().
    EntryProvider *provider() const { return m_provider; }

    // The size hint of an existing column.
    QSize activeColumnSize(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void onEntriesChanged(int startIndex, int count);
    void onEntryCountChanged(int entryCount);

private:
    bool hasColumn(int column) const { return column >= 0 && column < m_columns.size(); }

    EntryProvider *m_provider = nullptr;
    // Owned, and replaced by each setProvider().
    EntryDelegateFactory *m_delegateFactory = nullptr;
    // Read once in setProvider(); columns the provider changes later do not show up by themselves.
    QVector<EntryColumnInfo> m_columns;
    // May lag behind the provider's own count, because its signal is queued.
    int m_rowCount = 0;
};
