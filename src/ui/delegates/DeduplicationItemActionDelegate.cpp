/*
 * Lays out the clickable spots of a duplicates row and turns clicks on them into signals. Each
 * spot is tied to a column through the action-to-column map, so a cell gets just the actions
 * registered for its column, plus the content area. Top-level rows stand for sets and can carry
 * the arrow and the Merge button; the file icon depends on the row's document having files. The
 * rectangles are computed directly from the cell size, without the base class's horizontal layout.
 */
#include "ui/delegates/DeduplicationItemActionDelegate.h"

#include <QFontMetrics>
#include <QTreeView>

DeduplicationItemActionDelegate::DeduplicationItemActionDelegate(QObject *parent)
    : ItemActionDelegate(parent)
{ }

QString DeduplicationItemActionDelegate::mergeText()
{
    return tr("Merge");
}

// Text plus 24 by 10 pixels of padding, limited to leave 4 pixels free in each direction, then
// centred. With a 100 x 30 cell, a text 40 wide and a font 15 high, the button is 64 x 25 at (18,
// 2).
QRect DeduplicationItemActionDelegate::mergeButtonRect(const QSize &cell,
                                                      const QFontMetrics &metrics)
{
    const int width = qMin(cell.width() - 4, metrics.horizontalAdvance(mergeText()) + 24);
    const int height = qMin(cell.height() - 4, metrics.height() + 10);
    return QRect((cell.width() - width) / 2, (cell.height() - height) / 2, width, height);
}

// Gives a null pointer for an invalid index, and also when the role holds no document, so callers
// must test the result.
Document::Pointer DeduplicationItemActionDelegate::documentForIndex(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return Document::Pointer();
    return index.data(Qt::UserRole + 1).value<Document::Pointer>();
}

QList<ViewAction> DeduplicationItemActionDelegate::layoutActions(const QModelIndex &index,
                                                                 const QSize &size,
                                                                 const QRect &) const
{
    QList<ViewAction> actions;
    // A 16 x 16 square around the middle: in a 22 x 20 cell it runs from (3, 2) to (18, 17), both
    // corners included.
    const QRect icon(QPoint(size.width() / 2 - 8, size.height() / 2 - 8),
                     QPoint(size.width() / 2 + 7, size.height() / 2 + 7));
    // A column that was never registered reads as -1, which matches no valid index, so that action
    // is simply left out.
    if (actionInColumn(ExpandAction, index.column()) && !index.parent().isValid()) {
        ViewAction action(index, ExpandAction, ViewAction::Clickable);
        action.rect = icon;
        action.cursorShape = Qt::ArrowCursor;
        actions.append(action);
    }
    if (actionInColumn(OpenFileAction, index.column())) {
        const Document::Pointer document = documentForIndex(index);
        if (document && !document->files().isEmpty()) {
            ViewAction action(index, OpenFileAction, ViewAction::Clickable);
            action.rect = icon;
            action.toolTip = tr("Open File");
            action.cursorShape = Qt::PointingHandCursor;
            actions.append(action);
        }
    }
    // An opened set shows its documents below it: that is where the user
    // compares them, and where the set offers to merge them.
    if (actionInColumn(MergeAction, index.column()) && !index.parent().isValid() && m_view
        && m_view->isExpanded(index.sibling(index.row(), 0))) {
        ViewAction action(index, MergeAction, ViewAction::Clickable);
        // Measured with the view's font, not the font of a cell's style option. Whatever draws the
        // button must use the same font and size, or the clickable area and the picture drift
        // apart.
        action.rect = mergeButtonRect(size, QFontMetrics(m_view->font()));
        action.toolTip = tr("Merge the documents of this set");
        action.cursorShape = Qt::ArrowCursor;
        actions.append(action);
    }
    // Added for every cell: the input delegate looks for the action of type 0 to find where the
    // content goes.
    ViewAction content(index, ContentAction, ViewAction::DisplayOnly);
    content.rect = QRect(0, 0, size.width(), size.height());
    content.cursorShape = Qt::PointingHandCursor;
    actions.append(content);
    return actions;
}

void DeduplicationItemActionDelegate::paint(QPainter *, const QStyleOptionViewItem &,
                                            const ViewAction &) const
{
    // The row painter draws the arrow, the icon and the button.
}

void DeduplicationItemActionDelegate::actionClicked(const QAbstractItemView *,
                                                    const ViewAction &action, const QPoint &)
{
    const QModelIndex index = action.index;
    const Document::Pointer document = documentForIndex(index);
    if (action.type == ExpandAction)
        emit expand(index);
    else if (action.type == OpenFileAction)
        emit openFile(document);
    else if (action.type == MergeAction)
        emit merge(index);
}

bool DeduplicationItemActionDelegate::hitTest(const QAbstractItemView *view,
                                              const ViewAction &action, const QPoint &pos) const
{
    return ItemActionDelegate::hitTest(view, action, pos);
}

#include "moc_DeduplicationItemActionDelegate.cpp"
