#include "ui/lists/DocumentsTableView.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSet>

#include "data/DocumentsModel.h"
#include "ui/lists/DocumentsView.h"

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
    // Documents cannot be dropped onto their own list.
    if (event->type() == QEvent::Drop && isDropOfOwnRows(static_cast<QDropEvent *>(event)))
        return true;
    if (event->type() == QEvent::ToolTip && m_documentsView
        && m_documentsView->handleToolTipEvent(event))
        return true;
    return Corvanta::TableView::viewportEvent(event);
}

bool DocumentsTableView::isDropOfOwnRows(const QDropEvent *event) const
{
    const QObject *source = event->source();
    if (source == this || source == viewport())
        return true;
    // A drop names its source only while this process runs the drag; the
    // documents it carries tell where they come from otherwise. Taking in
    // rows the list already shows would still touch them (a group restores
    // documents pending deletion when it accepts them).
    const QList<Document::Pointer> documents
            = DocumentsModel::documentListFromMimeData(event->mimeData());
    if (documents.isEmpty() || !model())
        return false;
    QSet<Document *> dropped;
    for (const Document::Pointer &document : documents)
        dropped.insert(document.data());
    for (int row = 0; row < model()->rowCount() && !dropped.isEmpty(); ++row)
        dropped.remove(DocumentsModel::document(model()->index(row, 0)).data());
    return dropped.isEmpty();
}

int DocumentsTableView::sizeHintForColumn(int column) const
{
    const int cap = int(0.7f * float(width()));
    return qMin(Corvanta::TableView::sizeHintForColumn(column), cap);
}

#include "moc_DocumentsTableView.cpp"
