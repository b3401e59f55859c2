/*
 * Sets up a table view and keeps its visible rows, shown columns and sort order in step with the
 * header, the scroll bar and the model. The constructor wires header and scroll bar signals to
 * slots here; init() adds the model's signals and has to run after the model is set. A visible row
 * range goes to the delegate first and then out as scrollChanged(). When the header's section
 * count changes, the column infos read from the model decide resize modes, delegates and default
 * sort.
 */
#include "entryView/EntryView.h"

#include <QAction>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

#include "entryView/EntryDelegateFactory.h"
#include "entryView/EntryHeaderView.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryViewDelegate.h"

EntryView::EntryView(QWidget *parent)
    : Corvanta::TableView(parent)
{
    // Must come first: the delegate's constructor installs its own header with
    // setHorizontalHeader(), and the calls and connections below have to reach that one.
    m_delegate = new EntryViewDelegate(this);
    horizontalHeader()->show();
    verticalHeader()->hide();
    m_delegate->setRowHeightPolicy(EntryViewDelegate::UniformRowHeightAuto);
    m_delegate->setHeaderHeightPolicy(EntryViewDelegate::AutoHeaderHeight);

    QHeaderView *header = horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &EntryView::showColumnsMenu);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &EntryView::columnSortChanged);
    connect(header, &QHeaderView::sectionCountChanged, this, &EntryView::columnNumbersChanged);
    connect(header, &QHeaderView::sectionMoved, this, &EntryView::columnPositionChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EntryView::updateVisibleRows);

    setItemDelegate(m_delegate);
    setCornerButtonEnabled(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
}

EntryView::~EntryView()
{
    // The menu is created without a parent, so the view has to delete it. It is null until first
    // shown, which delete accepts.
    delete m_columnsMenu;
    // The item delegate has no QObject parent; it goes with the view.
    setItemDelegate(nullptr);
    delete m_delegate;
}

void EntryView::init()
{
    // Run this once per model: a second call would connect the slots again, and each change would
    // be handled twice.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &EntryView::updateVisibleRows);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &EntryView::updateVisibleRows);
    connect(model(), &QAbstractItemModel::dataChanged, m_delegate, &EntryViewDelegate::dataChanged);
}

void EntryView::setVariableRowHeight()
{
    m_delegate->setRowHeightPolicy(EntryViewDelegate::VariableRowHeight);
}

void EntryView::setUniformRowHeight(int height)
{
    m_delegate->setRowHeightPolicy(EntryViewDelegate::UniformRowHeight, height);
}

void EntryView::setUniformRowHeightAuto()
{
    m_delegate->setRowHeightPolicy(EntryViewDelegate::UniformRowHeightAuto);
}

int EntryView::uniformRowHeight() const
{
    // Section 0 stands for all rows, since the delegate sets the resize mode on the whole vertical
    // header. The delegate's sizeHint() takes -1 as the sign that it must work out a height
    // itself.
    if (verticalHeader()->sectionResizeMode(0) == QHeaderView::Fixed)
        return verticalHeader()->defaultSectionSize();
    return -1;
}

void EntryView::setHeaderHeight(int height)
{
    m_delegate->setHeaderHeightPolicy(EntryViewDelegate::FixedHeaderHeight, height);
}

void EntryView::setHeaderHeightAuto()
{
    m_delegate->setHeaderHeightPolicy(EntryViewDelegate::AutoHeaderHeight);
}

int EntryView::headerHeight() const
{
    return m_delegate->headerHeight();
}

void EntryView::setStretchColumnsToFit(bool on)
{
    if (on == m_stretchColumnsToFit)
        return;
    m_stretchColumnsToFit = on;
    // Only the last column reacts at once; the others keep their widths until stretchColumns()
    // next runs.
    updateLastColumnStretch();
}

// With interactive columns of 100 and 300, a fixed one of 60 and 660 available, the space to share
// is 600, and the 100-wide column, if it is not the last, becomes 100 / 400 * 600 = 150.
void EntryView::stretchColumns(int availableWidth)
{
    QHeaderView *header = horizontalHeader();
    const QList<int> visible = visibleColumnIndices();
    int interactiveTotal = 0;
    int fixedTotal = 0;
    for (int column : visible) {
        if (header->sectionResizeMode(column) == QHeaderView::Interactive)
            interactiveTotal += header->sectionSize(column);
        else
            fixedTotal += header->sectionSize(column);
    }
    // Keeps the division below from dividing by zero, as when no interactive column is visible.
    if (interactiveTotal <= 0)
        return;

    const QVector<EntryColumnInfo> columns = allColumnInfos();
    const int space = availableWidth - fixedTotal;
    const int lastVisible = visible.isEmpty() ? -1 : visible.last();
    for (int column : visible) {
        if (header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue;
        const int minimum = columns.value(column).sizeHint.width();
        // The last column may be stretched by the header: it counts with its
        // own reference width.
        const int weight = column == lastVisible ? minimum : header->sectionSize(column);
        const int width
                = static_cast<int>(static_cast<float>(weight) / static_cast<float>(interactiveTotal)
                                   * static_cast<float>(space));
        // The size hint's width is a floor, so the columns together can end up wider than the
        // available width.
        header->resizeSection(column, std::max(minimum, width));
    }
}

void EntryView::updateLastColumnStretch()
{
    QHeaderView *header = horizontalHeader();
    int last = -1;
    // Walks inwards from the right edge to the first section that is not hidden. Columns can be
    // moved, so the highest logical index need not be the last on screen.
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            last = logical;
    }
    // A last column sized to its contents keeps that size. Testing last first also keeps -1 out of
    // sectionResizeMode().
    header->setStretchLastSection(last >= 0 && m_stretchColumnsToFit
                                  && header->sectionResizeMode(last) == QHeaderView::Interactive);
}

int EntryView::hoverRow() const
{
    // The delegate asks for this while painting, to highlight the whole row and not just the cell
    // under the mouse.
    const QModelIndex index = hoveredIndex();
    return index.isValid() ? index.row() : -1;
}

QVector<EntryColumnInfo> EntryView::allColumnInfos() const
{
    if (!model())
        return {};
    // Section 0 answers for the whole table: a position in the list is a logical column number. A
    // model that returns nothing for this role gives an empty list.
    return model()
            ->headerData(0, Qt::Horizontal, EntryModel::ColumnListRole)
            .value<QVector<EntryColumnInfo>>();
}

QList<int> EntryView::visibleColumnIndices() const
{
    const QHeaderView *header = horizontalHeader();
    QList<int> columns;
    // Sections standing as 2, 0, 1 on screen with 0 hidden give the list 2, 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

void EntryView::showColumnsMenu(const QPoint &point)
{
    auto *menu = new QMenu;
    // The actions are children of their menu and go with it.
    delete m_columnsMenu;
    m_columnsMenu = menu;

    QHeaderView *header = horizontalHeader();
    const QVector<EntryColumnInfo> columns = allColumnInfos();
    QList<QAction *> actions;
    for (int column = 0; column < columns.size(); ++column) {
        const EntryColumnInfo &info = columns.at(column);
        if (info.hasFlag(EntryColumnInfo::ColumnNotInMenu))
            continue;
        auto *action = new QAction(info.title, menu);
        action->setCheckable(true);
        // The logical column travels with the action; the sort below and columnSelectionChanged()
        // read it back.
        action->setData(column);
        // Set before toggled is connected; otherwise each visible column would call
        // columnSelectionChanged() while the menu is being built.
        action->setChecked(!header->isSectionHidden(column));
        action->setEnabled(!info.hasFlag(EntryColumnInfo::ColumnAlwaysVisible));
        connect(action, &QAction::toggled, this, &EntryView::columnSelectionChanged);
        actions.append(action);
    }
    // The infos come in logical order, while the menu follows the order on screen, with hidden
    // columns at the place they keep in the header.
    std::stable_sort(actions.begin(), actions.end(), [header](QAction *a, QAction *b) {
        return header->visualIndex(a->data().toInt()) < header->visualIndex(b->data().toInt());
    });
    menu->addActions(actions);
    menu->popup(header->viewport()->mapToGlobal(point));
}

void EntryView::columnSelectionChanged(bool columnOn)
{
    // The column is known only through the action that sent the signal, so a direct call does
    // nothing.
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // This goes first, because both calls after it look at which sections are hidden.
    horizontalHeader()->setSectionHidden(action->data().toInt(), !columnOn);
    updateLastColumnStretch();
    stretchColumns(width());
}

void EntryView::columnSortChanged(int columnIndex, Qt::SortOrder order)
{
    // Stops the reset at the end of this method from leading to another reset.
    if (columnIndex < 0)
        return;
    const QVector<EntryColumnInfo> columns = allColumnInfos();
    if (columns.value(columnIndex).hasFlag(EntryColumnInfo::ColumnSortable)) {
        horizontalHeader()->setSortIndicatorShown(true);
        emit sortColumnChanged(columnIndex, order == Qt::AscendingOrder);
        return;
    }
    // Comes back here with -1.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void EntryView::columnNumbersChanged(int oldCount, int newCount)
{
    if (oldCount == newCount || !model())
        return;
    // Pools and header delegates of the former columns have to go before new ones are built.
    m_delegate->clear();
    QHeaderView *header = horizontalHeader();
    const QVector<EntryColumnInfo> columns = allColumnInfos();
    auto *factory = model()->headerData(0, Qt::Horizontal, EntryModel::DelegateFactoryRole)
                            .value<EntryDelegateFactory *>();
    int sortSection = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // The list index is used as the section number, so the model must not list more columns than
    // the header has sections.
    for (int column = 0; column < columns.size(); ++column) {
        const EntryColumnInfo &info = columns.at(column);
        header->setSectionResizeMode(column,
                                     info.hasFlag(EntryColumnInfo::ColumnResizeToContents)
                                             ? QHeaderView::ResizeToContents
                                             : QHeaderView::Interactive);
        m_delegate->setColumnDelegates(column, info.headerDelegateName, info.cellDelegateName,
                                       factory);
        // If several columns carry a default sort flag, the last one wins; within one column,
        // ascending goes before descending.
        if (info.hasFlag(EntryColumnInfo::ColumnDefaultSortAscending)) {
            sortSection = column;
            sortOrder = Qt::AscendingOrder;
        } else if (info.hasFlag(EntryColumnInfo::ColumnDefaultSortDescending)) {
            sortSection = column;
            sortOrder = Qt::DescendingOrder;
        }
    }
    if (sortSection >= 0) {
        header->setSortIndicatorShown(true);
        // The header's signal takes this to columnSortChanged(), so a default sort is announced
        // like one chosen by the user, and a column that is not sortable loses the indicator
        // there.
        header->setSortIndicator(sortSection, sortOrder);
    }
    updateLastColumnStretch();
    stretchColumns(width());
    emit columnsChanged(visibleColumnIndices());
}

void EntryView::columnPositionChanged(int /*logicalIndex*/, int /*oldVisualIndex*/,
                                      int /*newVisualIndex*/)
{
    // The move may have put another column at the right edge, so the stretch is settled before
    // listeners hear of the new order.
    updateLastColumnStretch();
    emit columnsChanged(visibleColumnIndices());
}

void EntryView::updateVisibleRows()
{
    int y = height() - horizontalHeader()->height() - 2 * lineWidth() - 1;
    if (horizontalScrollBar()->isVisible())
        y -= horizontalScrollBar()->height();
    const QHeaderView *vertical = verticalHeader();
    const int first = vertical->visualIndexAt(0);
    int last = -1;
    if (y > 0) {
        last = vertical->visualIndexAt(y);
        while (last == -1 && y > 1) {
            --y;
            last = vertical->visualIndexAt(y);
        }
    }
    const int start = first == -1 ? 0 : first;
    // Both ends count: rows 5 to 14 make 10. A table without rows is reported as start 0, count 0.
    const int count = first == -1 ? 0 : last - first + 1;
    // The delegate goes first, so its pools have been adjusted to the new range when listeners
    // react.
    m_delegate->scrollChanged(start, count);
    emit scrollChanged(start, count);
}

void EntryView::resizeEvent(QResizeEvent *event)
{
    // Height decides which rows show and width how columns share the space, so each is redone only
    // when it changed.
    if (event->size().height() != event->oldSize().height())
        updateVisibleRows();
    if (m_stretchColumnsToFit && event->size().width() != event->oldSize().width())
        stretchColumns(viewport()->width());
    Corvanta::TableView::resizeEvent(event);
}

bool EntryView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Drop) {
        // The source is null for a drag from another application; such drops, and those from other
        // widgets, go on to the base class.
        const QObject *source = static_cast<QDropEvent *>(event)->source();
        // Rows dropped on their own view would only be copied onto themselves.
        if (source && (source == this || source == viewport()))
            return true;
    }
    return Corvanta::TableView::viewportEvent(event);
}

#include "moc_EntryView.cpp"
