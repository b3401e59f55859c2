#include "TableView.h"

#include <QHoverEvent>

namespace Corvanta {

TableView::TableView(QWidget *parent)
    : QTableView(parent)
{
    setMouseTracking(true);
}

TableView::~TableView() = default;

QModelIndex TableView::hoveredIndex() const
{
    return m_hoveredIndex;
}

bool TableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHoveredIndex(indexAt(static_cast<QHoverEvent *>(event)->pos()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHoveredIndex(QModelIndex());
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void TableView::setHoveredIndex(const QModelIndex &index)
{
    if (index == m_hoveredIndex)
        return;
    const int oldRow = m_hoveredIndex.isValid() ? m_hoveredIndex.row() : -1;
    m_hoveredIndex = index;
    // Delegates may paint the whole hovered row, so both rows are repainted.
    for (int row : {oldRow, index.isValid() ? index.row() : -1}) {
        if (row >= 0)
            viewport()->update(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    }
}

} // namespace Corvanta

#include "moc_TableView.cpp"
