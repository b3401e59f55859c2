/*
 * Sits between item views and three helpers: an action delegate for the clickable parts, a render
 * delegate for the content and an edit delegate for editors. It filters the events of each added
 * view's viewport, finds the cell under the pointer, translates positions into that cell and
 * passes them to the actions. Layouts are not cached: painting, measuring, hovering, clicking and
 * tooltips each ask the action delegate again. The hovered index, its view and the hovered
 * action's rectangle are shared between the hover handling, which sets them, and painting, which
 * highlights from them. Without a helper, its part is skipped or left to QStyledItemDelegate.
 */
#include "ui/delegates/ItemInputDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include "ui/delegates/ItemActionDelegate.h"

ItemInputDelegate::ItemInputDelegate(QObject *parent)
    : StyledItemDelegate(parent)
{ }

// The filter goes on the viewport because that is the widget which receives an item view's mouse
// events. WA_Hover is what makes Qt send it the HoverMove events handled in eventFilter. The
// unique connection keeps a second call for the same view from connecting twice.
void ItemInputDelegate::addView(QAbstractItemView *view)
{
    view->viewport()->installEventFilter(this);
    view->viewport()->setAttribute(Qt::WA_Hover);
    m_views.append(view);
    // The animation step and the hover state reach views later: a view
    // destroyed without removeView must leave both.
    connect(view, &QObject::destroyed, this, &ItemInputDelegate::viewDestroyed,
            Qt::UniqueConnection);
}

void ItemInputDelegate::removeView(QAbstractItemView *view)
{
    // Reaches through the view to its viewport, so the view must still be alive here.
    view->viewport()->removeEventFilter(this);
    m_views.removeAll(view);
    if (!m_views.contains(view))
        disconnect(view, &QObject::destroyed, this, &ItemInputDelegate::viewDestroyed);
}

void ItemInputDelegate::viewDestroyed(QObject *view)
{
    // Compared by address only: the view is being destroyed.
    m_views.removeAll(static_cast<QAbstractItemView *>(view));
    // The next hover move would otherwise ask the old view for the rectangle of the cell just
    // left.
    if (static_cast<QObject *>(m_hoverView) == view) {
        m_hoverView = nullptr;
        m_hoverIndex = QPersistentModelIndex();
        m_hoverActionRect = QRect();
    }
}

// Replaces the helper for editors; null returns to the built-in ones. The previous delegate is
// disconnected but not deleted. commitData is passed straight on, while closeEditor goes through
// editorClosed so that the editor is forgotten first.
void ItemInputDelegate::setEditDelegate(QAbstractItemDelegate *delegate)
{
    if (m_editDelegate)
        disconnect(m_editDelegate, nullptr, this, nullptr);
    m_editDelegate = delegate;
    if (!delegate)
        return;
    connect(delegate, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &ItemInputDelegate::editorClosed);
}

// Serves two kinds of watched objects: editors made by createEditor, whose events go to the
// delegate that made them, and viewports, whose parent is the view. Returning true keeps the event
// from the view.
bool ItemInputDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_editors.contains(widget)) {
        // The cast is there because eventFilter is public in QObject; the virtual call still
        // reaches the delegate's own override.
        if (m_editDelegate)
            return static_cast<QObject *>(m_editDelegate)->eventFilter(watched, event);
        return QStyledItemDelegate::eventFilter(watched, event);
    }

    auto *view = watched ? qobject_cast<QAbstractItemView *>(watched->parent()) : nullptr;
    if (!view)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex cell = view->indexAt(mouse->localPos().toPoint());
        if (!cell.isValid())
            return false;
        const QRect rect = view->visualRect(cell);
        // Same event, with the local position moved to cell coordinates: a press at (45, 70) on a
        // cell at (40, 60) becomes (5, 10).
        QMouseEvent cellEvent(mouse->type(), mouse->localPos() - QPointF(rect.topLeft()),
                              mouse->windowPos(), mouse->screenPos(), mouse->button(),
                              mouse->buttons(), mouse->modifiers());
        return mouseEvent(view, cell, rect, &cellEvent);
    }
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex cell = view->indexAt(help->pos());
        if (!cell.isValid())
            return false;
        const QRect rect = view->visualRect(cell);
        return showToolTip(cell, rect, help->pos() - rect.topLeft(), help->globalPos(), view);
    }
    case QEvent::HoverMove: {
        auto *hover = static_cast<QHoverEvent *>(event);
        const QModelIndex cell = view->indexAt(hover->pos());
        if (!cell.isValid())
            return false;
        QEvent::Type type = QEvent::HoverMove;
        // The pointer has changed cells. The old cell gets its leave event first, while
        // m_hoverIndex and m_hoverView still point at it, because hoverEvent needs that cell's
        // origin to repaint its highlight.
        if (m_hoverIndex != cell) {
            if (m_hoverIndex.isValid() && m_hoverView) {
                const QRect oldRect = m_hoverView->visualRect(m_hoverIndex);
                if (oldRect.isValid()) {
                    // Relative to the old cell this position normally lies outside it, so no
                    // action is hit and the stored highlight is cleared.
                    QHoverEvent leave(QEvent::HoverLeave, hover->posF() - oldRect.topLeft(),
                                      hover->oldPosF() - oldRect.topLeft(), hover->modifiers());
                    hoverEvent(m_hoverView, m_hoverIndex, oldRect, &leave);
                    updateCursor(m_hoverView);
                }
            }
            type = QEvent::HoverEnter;
        }
        // Set before the new cell is handled; painting compares against this index to decide on
        // the highlight.
        m_hoverIndex = cell;
        m_hoverView = view;
        const QRect rect = view->visualRect(cell);
        QHoverEvent cellEvent(type, hover->posF() - rect.topLeft(),
                              hover->oldPosF() - rect.topLeft(), hover->modifiers());
        const bool used = hoverEvent(view, cell, rect, &cellEvent);
        updateCursor(view);
        return used;
    }
    default:
        return false;
    }
}

// Offers the event to the clickable actions under the pointer, laid out for the cell's actual
// size. Presses, double clicks and releases on such an action are consumed; moves are not.
bool ItemInputDelegate::mouseEvent(const QAbstractItemView *view, const QModelIndex &index,
                                   const QRect &rect, QMouseEvent *event)
{
    if (!m_actionDelegate)
        return false;
    const QList<ViewAction> actions = m_actionDelegate->layoutActions(index, rect.size(), rect);
    const QPoint pos = event->localPos().toPoint();
    for (const ViewAction &action : actions) {
        if (!action.clickable || !m_actionDelegate->hitTest(view, action, pos))
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // Only the left button triggers the action. A release of another button over it is
            // still consumed, so the view does not see it.
            if (event->button() == Qt::LeftButton)
                m_actionDelegate->actionClicked(view, action, pos);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Taken, so the view neither selects, drags nor edits from it.
            return true;
        default:
            // Leaves the switch, not the loop: a mouse move checks the remaining actions and ends
            // in false.
            break;
        }
    }
    return false;
}

// Finds the clickable action under the pointer, repaints what changed and remembers the cursor for
// updateCursor. It returns false in every case, so the view still gets its hover event.
bool ItemInputDelegate::hoverEvent(const QAbstractItemView *view, const QModelIndex &index,
                                   const QRect &rect, QHoverEvent *event)
{
    if (!m_actionDelegate)
        return false;
    const QList<ViewAction> actions = m_actionDelegate->layoutActions(index, rect.size(), rect);
    const QPoint pos = event->pos();
    QRect hovered;
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (const ViewAction &action : actions) {
        if (action.clickable && m_actionDelegate->hitTest(view, action, pos)) {
            // There is no break, so where clickable actions overlap, the later one in the list
            // wins.
            hovered = action.rect;
            shape = Qt::CursorShape(action.cursorShape);
        }
    }
    // Repaints just the old and the new action, and nothing while the pointer stays within one.
    // Both rectangles are moved by the origin of the same cell, so a highlight of another cell
    // must be cleared by a leave event beforehand.
    if (hovered != m_hoverActionRect) {
        const QPoint cellOrigin = view->visualRect(index).topLeft();
        if (m_hoverActionRect.isValid())
            view->viewport()->update(m_hoverActionRect.translated(cellOrigin));
        if (hovered.isValid())
            view->viewport()->update(hovered.translated(cellOrigin));
        m_hoverActionRect = hovered;
    }
    m_cursor = QCursor(shape);
    return false;
}

void ItemInputDelegate::updateCursor(QWidget *widget)
{
    // Comparing shapes first avoids setting the cursor again on each pointer move.
    if (widget && widget->cursor().shape() != m_cursor.shape())
        widget->setCursor(m_cursor);
}

bool ItemInputDelegate::showToolTip(const QModelIndex &index, const QRect &rect, const QPoint &pos,
                                    const QPoint &globalPos, QWidget *widget)
{
    if (!m_actionDelegate)
        return false;
    const QList<ViewAction> actions = m_actionDelegate->layoutActions(index, rect.size(), rect);
    for (const ViewAction &action : actions) {
        // Actions that are not clickable can have a tooltip too. If none matches, false lets the
        // view handle the event, for example with the model's own tooltip.
        if (action.rect.contains(pos) && !action.toolTip.isEmpty()) {
            QToolTip::showText(globalPos, action.toolTip, widget, QRect());
            return true;
        }
    }
    return false;
}

QRect ItemInputDelegate::contentActionRect(const QList<ViewAction> &actions)
{
    for (const ViewAction &action : actions) {
        if (action.type == 0)
            return action.rect;
    }
    return QRect();
}

// The base class is named explicitly: this class's own sizeHint calls contentSize, and a plain
// call would recurse without end.
QSize ItemInputDelegate::contentSize(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    return m_renderDelegate ? m_renderDelegate->sizeHint(option, index)
                            : QStyledItemDelegate::sizeHint(option, index);
}

// Paints in three layers: the background over the whole cell, then the actions, then the content
// in the rectangle the layout left for it. A changed order would let the background cover the
// actions.
void ItemInputDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);

    if (m_renderDelegate)
        m_renderDelegate->drawBackground(painter, opt, index);
    else
        drawBackground(painter, opt, index);

    if (m_actionDelegate) {
        const QList<ViewAction> actions
                = m_actionDelegate->layoutActions(index, contentSize(opt, index), opt.rect);
        const QRect content = contentActionRect(actions);
        bool animated = false;
        for (const ViewAction &action : actions) {
            QStyleOptionViewItem actionOption(opt);
            // The hovered action is recognised by its rectangle, so painting and hovering must lay
            // the cell out alike for the highlight to show.
            if (m_hoverIndex == index && action.rect == m_hoverActionRect)
                actionOption.state |= QStyle::State_MouseOver;
            else
                actionOption.state &= ~QStyle::State_MouseOver;
            painter->save();
            // Action rectangles are relative to the cell, so the origin is moved to its corner,
            // and restored before the next action.
            painter->translate(opt.rect.topLeft());
            m_actionDelegate->paint(painter, actionOption, action);
            painter->restore();
            animated = animated || action.animated;
        }
        if (animated) {
            // The timer starts only when the set is empty, so one shot serves all animated cells
            // painted within its 100 milliseconds. This test must come before the insert. The
            // const_cast is needed because paint is const while the slot is not.
            if (m_pendingAnimations.isEmpty())
                QTimer::singleShot(100, const_cast<ItemInputDelegate *>(this),
                                   &ItemInputDelegate::executePendingAnimations);
            m_pendingAnimations.insert(index);
        }
        // Back from cell to view coordinates, as the content is painted without the moved origin.
        opt.rect = content.translated(opt.rect.topLeft());
    }

    if (m_renderDelegate) {
        // The background is already on screen and would paint over the actions if drawn again. The
        // delegate's own setting is put back afterwards.
        const bool drawsBackground = m_renderDelegate->drawBackground();
        m_renderDelegate->setDrawBackground(false);
        m_renderDelegate->paint(painter, opt, index);
        m_renderDelegate->setDrawBackground(drawsBackground);
    } else {
        QStyledItemDelegate::paint(painter, opt, index);
    }
}

// Drives the animation one step at a time. Each cell still showing a spinner enters itself again
// when repainted, which starts the next timer; cells that are no longer painted drop out, and with
// none left the animation stops.
void ItemInputDelegate::executePendingAnimations()
{
    for (QAbstractItemView *view : qAsConst(m_views)) {
        QRect region;
        for (const QPersistentModelIndex &index : qAsConst(m_pendingAnimations)) {
            // Cells of several views share the set, so each view is asked only about indexes of
            // its own model.
            if (index.model() == view->model())
                region |= view->visualRect(index);
        }
        if (!region.isEmpty())
            view->viewport()->update(region);
    }
    // update() merely schedules the repaint, so clearing here cannot lose cells entered by it.
    m_pendingAnimations.clear();
}

QSize ItemInputDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QSize content = contentSize(opt, index);
    if (!m_actionDelegate)
        return content;
    // The null rect tells the action delegate that the row is being measured. In the collections
    // tree, content of 100 x 20 between a 10-pixel spacer and a 5-pixel gap comes out as 115 x 21,
    // including the extra pixel the layout adds to the content.
    const QList<ViewAction> actions = m_actionDelegate->layoutActions(index, content, QRect());
    QRect bounds;
    for (int i = 0; i < actions.size(); ++i) {
        const QRect &rect = actions.at(i).rect;
        // As long as the bounds are invalid the next rectangle replaces them, so an empty one at
        // the start does not distort the union.
        bounds = i == 0 || !bounds.isValid() ? rect : bounds.united(rect);
    }
    return QSize(bounds.right() - bounds.left() + 1, bounds.bottom() - bounds.top() + 1);
}

QWidget *ItemInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = m_editDelegate ? m_editDelegate->createEditor(parent, option, index)
                                     : QStyledItemDelegate::createEditor(parent, option, index);
    // Remembered so that eventFilter can tell editors from viewports; the view installs its
    // delegate as event filter on the editors it opens. A null editor is not recorded.
    if (editor)
        m_editors.insert(editor);
    return editor;
}

// This and the next methods must use the same helper that created the editor, since only that one
// knows the widget's type. Changing the edit delegate while an editor is open would break this.
void ItemInputDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (m_editDelegate)
        m_editDelegate->setEditorData(editor, index);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ItemInputDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    if (m_editDelegate)
        m_editDelegate->setModelData(editor, model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void ItemInputDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    if (m_editDelegate)
        m_editDelegate->updateEditorGeometry(editor, option, index);
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

// Mouse events consumed by an action in eventFilter do not get this far, so a click on an icon
// does not reach the editing code.
bool ItemInputDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (m_editDelegate)
        return m_editDelegate->editorEvent(event, model, option, index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void ItemInputDelegate::editorClosed(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Forgotten before the signal goes out, because the view disposes of the editor in response
    // and a stale address must not stay in the set.
    m_editors.remove(editor);
    emit closeEditor(editor, hint);
}

#include "moc_ItemInputDelegate.cpp"
