/*
 * Reuses a column's delegates as the window of visible rows moves. adjustRows adds slots when the
 * window outgrows them but never removes one, and delegateForRow finds a row's slot by the same
 * modulo.
 */
#include "entryView/CellDelegatePool.h"

#include <QTableView>
#include <QWidget>

#include "entryView/EntryCellDelegate.h"
#include "entryView/EntryDelegateFactory.h"

CellDelegatePool::CellDelegatePool(QWidget *parent, int column, const QString &delegateName,
                                   EntryDelegateFactory *factory)
    : m_parent(parent)
    , m_column(column)
    , m_delegateName(delegateName)
    , m_factory(factory)
{ }

QList<int> CellDelegatePool::adjustRows(int firstRow, int rowCount, QTableView *view)
{
    // Zero or negative when there are slots enough, and then the loop does not run. Slots the
    // factory failed to supply are tried again at the next call.
    const int attempts = rowCount - m_delegates.size();
    for (int i = 0; i < attempts; ++i) {
        EntryCellDelegate *delegate = m_factory->createCellDelegate(m_delegateName, m_column);
        if (!delegate)
            continue;
        delegate->init(m_parent, view);
        m_delegates.append(delegate);
        deactivateWidget(m_delegates.size() - 1);
    }

    QList<int> newRows;
    const int slotTotal = m_delegates.size();
    QVector<bool> used(slotTotal, false);
    if (slotTotal > 0) {
        for (int row = firstRow; row < firstRow + rowCount; ++row) {
            // This still tests the old window, which is replaced only at the end. With 5 slots,
            // moving from rows 10-14 to 12-16 makes 15 and 16 new; they take slots 0 and 1, which
            // rows 10 and 11 gave up.
            if (containsRow(row))
                continue;
            newRows.append(row);
            const int slot = row % slotTotal;
            used[slot] = true;
            if (QWidget *widget = m_delegates.at(slot)->widget()) {
                widget->setUpdatesEnabled(true);
                widget->show();
            }
        }
    }
    // Widgets of rows that stay visible go too: painting puts them back.
    for (int slot = 0; slot < slotTotal; ++slot) {
        if (!used.at(slot))
            deactivateWidget(slot);
    }

    m_firstRow = firstRow;
    m_rowCount = rowCount;
    return newRows;
}

void CellDelegatePool::deactivateWidget(int slot)
{
    EntryCellDelegate *delegate = m_delegates.value(slot);
    if (!delegate)
        return;
    if (QWidget *widget = delegate->widget())
        widget->move(-9999, -9999);
}

EntryCellDelegate *CellDelegatePool::delegateForRow(int row) const
{
    // The check for no slots also keeps the modulo below from dividing by zero.
    if (!containsRow(row) || m_delegates.isEmpty())
        return nullptr;
    return m_delegates.at(row % m_delegates.size());
}
