/*
 * Sets up the table that lists documents and gives the attached documents view first say on delete
 * keys and tooltips. An event that view reports as handled stops there; otherwise the base table
 * gets it. With no documents view set, the base behaviour applies.
 */
#include "ui/DocumentsTableView.h"

#include <QDropEvent>
#include <QKeyEvent>

#include "ui/DocumentsView.h"

DocumentsTableView::DocumentsTableView(QWidget *parent)
    : Corvanta::TableView(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    setSortingEnabled(true);
}

QStyleOptionViewItem DocumentsTableView::viewOptions() const
{
    return Corvanta::TableView::viewOptions();
}

void DocumentsTableView::setDirtyRegion(const QRegion &region)
{
    Corvanta::TableView::setDirtyRegion(region);
}

void DocumentsTableView::keyPressEvent(QKeyEvent *event)
{
    if (m_documentsView && m_documentsView->handleDeleteKeyPress(event))
        return;
    Corvanta::TableView::keyPressEvent(event);
}

bool DocumentsTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Drop) {
        // Documents cannot be dropped onto their own list.
        QObject *source = static_cast<QDropEvent *>(event)->source();
        // Returning true consumes the drop, so the base view never inserts or moves rows. A drag
        // from another program has a null source and passes on.
        if (source == this || source == viewport())
            return true;
    }
    if (event->type() == QEvent::ToolTip && m_documentsView
        && m_documentsView->handleToolTipEvent(event))
        return true;
    return Corvanta::TableView::viewportEvent(event);
}

int DocumentsTableView::sizeHintForColumn(int column) const
{
    // Caps a column's wish at 70% of the view: at width 1000, a hint of 900 becomes 700 and 300
    // stays 300.
    const int cap = int(0.7f * float(width()));
    return qMin(Corvanta::TableView::sizeHintForColumn(column), cap);
}

#include "moc_DocumentsTableView.cpp"
