#pragma once

#include <QList>
#include <QString>
#include <QVector>

class EntryCellDelegate;
class EntryDelegateFactory;
class QTableView;
class QWidget;

// The cell delegates of one column: as many as rows were ever visible at
// once. Row r is served by slot r modulo the slot count while r lies in the
// pool's window. The delegates belong to the provider.
class CellDelegatePool
{
public:
    CellDelegatePool(QWidget *parent, int column, const QString &delegateName,
                     EntryDelegateFactory *factory);

    // Moves the window; returns the rows newly shown, which the caller hands
    // to their delegates.
    QList<int> adjustRows(int firstRow, int rowCount, QTableView *view);
    // Moves the slot's widget out of sight.
    void deactivateWidget(int slot);

    // The delegate serving the row; null outside the window or without slots.
    EntryCellDelegate *delegateForRow(int row) const;
    bool containsRow(int row) const { return row >= m_firstRow && row < m_firstRow + m_rowCount; }
    int slotCount() const { return m_delegates.size(); }
    EntryCellDelegate *delegateAt(int slot) const { return m_delegates.value(slot); }
    int firstRow() const { return m_firstRow; }
    int rowCount() const { return m_rowCount; }

private:
    QWidget *m_parent;
    int m_column;
    QString m_delegateName;
    EntryDelegateFactory *m_factory;
    QVector<EntryCellDelegate *> m_delegates;
    int m_firstRow = 0;
    int m_rowCount = 0;
};
