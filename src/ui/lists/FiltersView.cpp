/*
 * Shows the collections tree and keeps open the rows that may not be collapsed. Double clicks and
 * the arrow, plus and minus keys ask canCollapseItem() first, and itemCollapsed() reopens a row
 * that was closed some other way. During a drag, dragMoveEvent() records the target in m_dropIndex
 * and m_dropIndicatorRect, and on the Mac the painting functions read them to mark it. Painting,
 * colours and the drop mark differ by the platform being styled.
 */
#include "ui/lists/FiltersView.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyleFactory>

#include "data/Filter.h"
#include "data/FiltersModel.h"
#include "libCorvanta/MacStyle.h"
#include "shared/system/Platform.h"
#include "ui/AppStyle.h"
#include "ui/lists/FiltersViewStyle.h"

FiltersView::FiltersView(QSplitter *parent)
    : QTreeView(parent)
    , m_dropIndicatorRect(0, 0, -1, -1)
{
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setHeaderHidden(true);
    setExpandsOnDoubleClick(true);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A closed branch opens after the pointer has rested on it for 500 ms during a drag.
    setAutoExpandDelay(500);
    setIndentation(0);

    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        setProperty("CORVANTA_MAC_PLACES_BAR", true);
        QPalette sourceList = palette();
        sourceList.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(Qt::white));
        // Active and inactive windows get brushes of their own; paintEvent() chooses between them
        // by the state of the window.
        sourceList.setBrush(
                QPalette::Active, QPalette::Base,
                Corvanta::MacStyle::standardBrush(Corvanta::MacStyle::SourceListGroupHeaderBrush,
                                                  QStyle::State_Active));
        sourceList.setBrush(
                QPalette::Inactive, QPalette::Base,
                Corvanta::MacStyle::standardBrush(Corvanta::MacStyle::SourceListGroupHeaderBrush,
                                                  QStyle::State_None));
        setPalette(sourceList);
    }
    setFont(AppStyle::font(AppStyle::PaneFont));
    // A proxy style owns its base, and the view's style belongs to the whole
    // application: the proxy gets a style of the same kind of its own.
    QStyle *base = QStyleFactory::create(Corvanta::ProxyStyle::baseForStyle(style())->objectName());
    setStyle(new FiltersViewStyle(base, this));

    // Queued, so that the row is expanded again after the tree has finished collapsing it and not
    // in the middle of that work.
    connect(this, &QTreeView::collapsed, this, &FiltersView::itemCollapsed, Qt::QueuedConnection);
}

void FiltersView::toggleBranch(const QModelIndex &index)
{
    setExpanded(index, !isExpanded(index));
}

// A row without children counts as collapsible, so its clicks and keys get their normal handling.
// An invalid index gives false, as it has neither data nor a model.
bool FiltersView::canCollapseItem(const QModelIndex &index) const
{
    return index.data(FiltersModel::CollapsibleRole).toBool()
            || (index.model() && !index.model()->hasChildren(index));
}

void FiltersView::itemCollapsed(const QModelIndex &index)
{
    if (!canCollapseItem(index))
        expand(index);
}

void FiltersView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a fixed row, or on the empty area below the rows, is dropped whole and so
    // does not reach the base class at all.
    if (canCollapseItem(indexAt(event->pos())))
        QTreeView::mouseDoubleClickEvent(event);
}

QModelIndex FiltersView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // QTreeView collapses and expands from inside moveCursor(), so for fixed rows the base must
    // not be called. Returning the current index leaves the cursor where it is.
    if ((action == MoveLeft || action == MoveRight) && !canCollapseItem(currentIndex()))
        return currentIndex();
    return QTreeView::moveCursor(action, modifiers);
}

void FiltersView::keyPressEvent(QKeyEvent *event)
{
    // Dropped without being ignored, so the key does not go on to the parent widget either.
    if ((event->key() == Qt::Key_Minus || event->key() == Qt::Key_Plus)
        && !canCollapseItem(currentIndex()))
        return;
    QTreeView::keyPressEvent(event);
}

bool FiltersView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool started = QAbstractItemView::edit(index, trigger, event);
    // The event is null when editing is started by code, hence the check. For this trigger Qt
    // returns true once editing is scheduled and opens the editor after the double click interval,
    // so the signal comes before the editor.
    if (started && trigger == SelectedClicked && event
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        emit beginSelectedClickedEdit(index);
    return started;
}

bool FiltersView::isEditingItem(const QModelIndex &index) const
{
    // The view's state tells that an editor is open but not on which row; the current index is
    // taken for that row.
    return state() == EditingState && selectionModel() && index == selectionModel()->currentIndex();
}

void FiltersView::updateRowVisibility()
{
    QAbstractItemModel *itemModel = model();
    if (!itemModel)
        return;
    // Looks at the children of top-level rows; the top-level rows themselves and deeper levels are
    // not visited.
    for (int row = 0; row < itemModel->rowCount(); ++row) {
        const QModelIndex parent = itemModel->index(row, 0);
        for (int child = 0; child < itemModel->rowCount(parent); ++child) {
            const Filter *filter = FiltersModel::filter(itemModel->index(child, 0, parent));
            // Never shown again: a filter that hid itself stays out of the way.
            if (filter && filter->isInvisible())
                setRowHidden(child, parent, true);
        }
    }
}

void FiltersView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QVector<int> &)
{
    // Painting depends on more than the roles a change names.
    QTreeView::dataChanged(topLeft, bottomRight, QVector<int>());
    // Two invalid indexes would compare equal, so validity is tested as well. A change of a single
    // cell repaints its area directly.
    if (topLeft.isValid() && topLeft == bottomRight)
        viewport()->update(visualRect(topLeft));
}

// Paints nothing, which keeps the tree's own arrows and lines from appearing beside those of the
// delegate.
void FiltersView::drawBranches(QPainter *, const QRect &, const QModelIndex &) const { }

void FiltersView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    // Drawn before the row so that the row's icon and text lie on top. Positions between rows get
    // no background.
    if (Platform::stylingOperatingSystem() == Platform::Mac && state() == DraggingState
        && index == m_dropIndex && dropIndicatorPosition() == OnItem)
        Corvanta::MacStyle::drawTreeViewDropTargetBackground(painter, option.rect);
    QTreeView::drawRow(painter, option, index);
}

void FiltersView::paintEvent(QPaintEvent *event)
{
    if (Platform::stylingOperatingSystem() != Platform::Mac) {
        QTreeView::paintEvent(event);
        return;
    }
    {
        // The inner block ends this painter before the base class opens its own: two painters must
        // not be active on the viewport at once.
        QPainter painter(viewport());
        const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        painter.fillRect(QRect(0, 0, width(), height()),
                         viewport()->palette().brush(group, viewport()->backgroundRole()));
    }
    QTreeView::paintEvent(event);
    // Comes after the base painting so that the mark lies over the rows. The rectangle can outlast
    // a drag, so the state is checked too.
    if (m_dropIndicatorRect.isValid() && state() == DraggingState) {
        QPainter painter(viewport());
        QStyleOption option;
        option.initFrom(this);
        option.rect = m_dropIndicatorRect;
        const bool selected = selectionModel()
                && selectionModel()->isSelected(indexAt(m_dropIndicatorRect.center()));
        // The cast relies on both enums numbering the positions alike.
        Corvanta::MacStyle::drawTreeViewDropTarget(
                option, &painter, selected,
                static_cast<Corvanta::MacStyle::DropIndicatorPosition>(dropIndicatorPosition()));
    }
}

void FiltersView::dragMoveEvent(QDragMoveEvent *event)
{
    // Cleared first, so that a move the base class refuses leaves no mark from the previous
    // position. A rectangle with width and height -1 is invalid, and paintEvent() skips it.
    m_dropIndicatorRect = QRect(0, 0, -1, -1);
    m_dropIndex = QModelIndex();
    QTreeView::dragMoveEvent(event);
    if (event->dropAction() == Qt::IgnoreAction)
        return;

    m_dropIndex = indexAt(event->pos());
    auto *filtersModel = m_dropIndex.data(FiltersModel::ModelRole).value<FiltersModel *>();
    Filter *filter = FiltersModel::filter(m_dropIndex);
    // The model of the row under the pointer has the last word on the action. Where there is no
    // model or filter, the answer of the base class stands.
    if (filtersModel && filter) {
        event->setDropAction(filtersModel->dropAction(filter, event->mimeData()));
        if (event->dropAction() == Qt::IgnoreAction) {
            event->ignore();
            m_dropIndex = QModelIndex();
        }
    }
    // For a refused row the index is invalid by now, and visualRect() gives an empty rectangle, so
    // no mark is drawn.
    m_dropIndicatorRect = visualRect(m_dropIndex);
}

// Static, so it reads the application's palette and not the one the constructor sets on a view.
QColor FiltersView::rowHighlightColor()
{
    switch (Platform::stylingOperatingSystem()) {
    case Platform::Mac:
        return QColor(233, 239, 245);
    case Platform::Windows:
        return QApplication::palette().brush(QPalette::AlternateBase).color();
    default:
        return QApplication::palette().color(QPalette::Mid);
    }
}

#include "moc_FiltersView.cpp"
