/*
 * Draws and measures table cells by handing them to per-column cell delegates, which are pooled
 * for the visible rows only. The view reports its row range through scrollChanged(), and the pools
 * are then adjusted and filled with the entries from the model. Painting and size hints look up
 * the delegate of a cell and fall back to simpler behaviour when there is none. Row and header
 * heights are either set by the caller or taken from the tallest delegate, as the two height
 * policies say.
 */
#include "entryView/EntryViewDelegate.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>

#include "entryView/CellDelegatePool.h"
#include "entryView/Entry.h"
#include "entryView/EntryCellDelegate.h"
#include "entryView/EntryColumnInfo.h"
#include "entryView/EntryDelegateCustomStyle.h"
#include "entryView/EntryDelegateFactory.h"
#include "entryView/EntryHeaderDelegate.h"
#include "entryView/EntryHeaderView.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryView.h"

EntryViewDelegate::EntryViewDelegate(EntryView *view, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
    , m_header(new EntryHeaderView(view, this))
{
    // From here on the view's horizontalHeader() returns this header, so code that configures the
    // header has to run after this constructor.
    view->setHorizontalHeader(m_header);
    // Until the columns set their own modes.
    m_header->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    m_style = new EntryDelegateCustomStyle(this);
    // For the style sheets.
    m_header->setProperty("system", QStringLiteral("mac"));
    view->setProperty("system", QStringLiteral("mac"));
}

EntryViewDelegate::~EntryViewDelegate()
{
    // Only the pools are deleted here; header delegates are merely referenced by their hash.
    qDeleteAll(m_cellPools);
}

void EntryViewDelegate::clear()
{
    // The visible row range is kept, so pools built afterwards by setColumnDelegates() can be
    // filled for the rows on screen at once.
    m_rowCustomHeights.clear();
    qDeleteAll(m_cellPools);
    m_cellPools.clear();
    m_headerDelegates.clear();
}

void EntryViewDelegate::setColumnDelegates(int column, const QString &headerDelegateName,
                                           const QString &cellDelegateName,
                                           EntryDelegateFactory *factory)
{
    // take() gives null for a column without a pool, which delete accepts. With a null factory the
    // column stays without one and is painted and edited by QStyledItemDelegate.
    delete m_cellPools.take(column);
    if (factory) {
        auto *pool = new CellDelegatePool(m_view->viewport(), column, cellDelegateName, factory);
        // The pool is new, so all its rows need their entries, not just those reported as added.
        updateCellDelegates(pool, column, true);
        m_cellPools.insert(column, pool);
    }
    m_headerDelegates.remove(column);
    if (factory) {
        // The factory may return null; paintHeaderSection() then returns false for this column.
        if (EntryHeaderDelegate *delegate
            = factory->createHeaderDelegate(headerDelegateName, column)) {
            delegate->init(m_view, m_view);
            m_headerDelegates.insert(column, delegate);
        }
    }
}

void EntryViewDelegate::updateCellDelegates(CellDelegatePool *pool, int column, bool all)
{
    // The pool is moved to the current range before its rows are read below, so firstRow() and
    // rowCount() already describe the new state.
    const QList<int> newRows = pool->adjustRows(m_firstVisibleRow, m_visibleRowCount, m_view);
    if (all) {
        // A pool with first row 5 and a count of 3 refreshes rows 5, 6 and 7.
        for (int row = pool->firstRow(); row < pool->firstRow() + pool->rowCount(); ++row)
            updateCellDelegate(pool, row, column);
    } else {
        for (int row : newRows)
            updateCellDelegate(pool, row, column);
    }
}

void EntryViewDelegate::updateCellDelegate(CellDelegatePool *pool, int row, int column)
{
    EntryCellDelegate *delegate = pool->delegateForRow(row);
    if (!delegate || !m_view->model())
        return;
    const QModelIndex index = m_view->model()->index(row, column);
    // The range can briefly reach past the model's rows, for instance after a removal; a row
    // without a valid index keeps its delegate unchanged.
    if (index.isValid())
        delegate->updateEntry(index.data(EntryModel::EntryRole).value<Entry>(), row, column);
}

void EntryViewDelegate::updateAllCellDelegates(bool all)
{
    for (auto it = m_cellPools.cbegin(); it != m_cellPools.cend(); ++it)
        updateCellDelegates(it.value(), it.key(), all);
}

EntryCellDelegate *EntryViewDelegate::delegateForCell(const QModelIndex &index) const
{
    // Null means that the column has no pool or the pool has no delegate for this row. paint() and
    // sizeHint() each have a fallback for that.
    const CellDelegatePool *pool = m_cellPools.value(index.column());
    return pool ? pool->delegateForRow(index.row()) : nullptr;
}

void EntryViewDelegate::scrollChanged(int startIndex, int numRows)
{
    if (startIndex == m_firstVisibleRow && numRows == m_visibleRowCount)
        return;
    const bool countChanged = numRows != m_visibleRowCount;
    // Both fields must be set before the update, because updateCellDelegates() reads the range
    // from them.
    m_firstVisibleRow = startIndex;
    m_visibleRowCount = numRows;
    updateAllCellDelegates(false);
    // Plain scrolling keeps the count and ends here; heights are measured again only when the
    // number of visible rows changes.
    if (!countChanged)
        return;
    if (m_rowHeightPolicy == UniformRowHeightAuto)
        setRowHeightFromDelegates();
    if (m_headerHeightPolicy == AutoHeaderHeight)
        setHeaderHeightFromDelegates();
}

void EntryViewDelegate::dataChanged()
{
    updateAllCellDelegates(true);
}

void EntryViewDelegate::setRowCustomHeight(int row, int height)
{
    // The hash has to change before the row is resized below, since resizing asks sizeHint(),
    // which reads it.
    if (height < 0)
        m_rowCustomHeights.remove(row);
    else
        m_rowCustomHeights.insert(row, height);
    // A uniform height is fixed: resizing a row to its contents would break it.
    if (m_view->verticalHeader()->sectionResizeMode(row) != QHeaderView::Fixed)
        m_view->resizeRowToContents(row);
}

// UniformRowHeightAuto is only recorded here. It takes effect when setRowHeightFromDelegates()
// next runs, from scrollChanged() or updateAutoRowAndHeaderHeight(), since the delegates may not
// exist yet.
void EntryViewDelegate::setRowHeightPolicy(RowHeightPolicy policy, int height)
{
    m_rowHeightPolicy = policy;
    QHeaderView *vertical = m_view->verticalHeader();
    if (policy == UniformRowHeight) {
        vertical->setSectionResizeMode(QHeaderView::Fixed);
        vertical->setDefaultSectionSize(height);
    } else if (policy == VariableRowHeight) {
        vertical->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
}

void EntryViewDelegate::setRowHeightFromDelegates() const
{
    int height = 0;
    // One delegate per column is enough, as all rows get the same height. Columns of 24, 30 and 18
    // pixels give rows of 30.
    for (const CellDelegatePool *pool : m_cellPools) {
        if (EntryCellDelegate *delegate = pool->delegateAt(0))
            height = qMax(height, delegate->height());
    }
    // Without any delegate to measure, the rows keep the mode and size they have.
    if (height > 0) {
        QHeaderView *vertical = m_view->verticalHeader();
        // The fixed mode makes the view's uniformRowHeight() return a real height, and sizeHint()
        // then stops asking the delegates.
        vertical->setSectionResizeMode(QHeaderView::Fixed);
        vertical->setDefaultSectionSize(height);
    }
}

void EntryViewDelegate::setHeaderHeightPolicy(HeaderHeightPolicy policy, int height)
{
    m_headerHeightPolicy = policy;
    // The automatic policy waits for setHeaderHeightFromDelegates(), and the height argument is
    // ignored.
    if (policy == FixedHeaderHeight)
        m_header->setHeight(height);
}

void EntryViewDelegate::setHeaderHeightFromDelegates()
{
    int height = 0;
    for (EntryHeaderDelegate *delegate : qAsConst(m_headerDelegates))
        height = qMax(height, delegate->height());
    // With no header delegates the current height stays, so the header does not collapse to zero.
    if (height > 0)
        m_header->setHeight(height);
}

int EntryViewDelegate::headerHeight() const
{
    return m_header->height();
}

// Measures again on request, for when delegate heights change while the number of visible rows
// does not. Heights set by the caller are left alone.
void EntryViewDelegate::updateAutoRowAndHeaderHeight()
{
    if (m_rowHeightPolicy == UniformRowHeightAuto)
        setRowHeightFromDelegates();
    if (m_headerHeightPolicy == AutoHeaderHeight)
        setHeaderHeightFromDelegates();
}

bool EntryViewDelegate::paintHeaderSection(QPainter *painter, const QStyleOptionHeader &option,
                                           int section)
{
    EntryHeaderDelegate *delegate = m_headerDelegates.value(section);
    if (!delegate || !m_view->model())
        return false;
    // The list is indexed by section once more below, so the model has to return the full column
    // list whichever section is asked.
    const auto columns = m_view->model()
                                 ->headerData(section, Qt::Horizontal, EntryModel::ColumnListRole)
                                 .value<QVector<EntryColumnInfo>>();
    delegate->paintSection(painter, option, columns.value(section), section);
    return true;
}

void EntryViewDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QMargins &margins) const
{
    // Without margins one pass draws everything. With margins the background is drawn first over
    // the full cell, and the contents follow on top, moved in by the margins.
    if (margins.isNull()) {
        paintCellHelper(m_view->style(), painter, option);
        return;
    }
    paintCellBackground(painter, option);
    paintCellContents(painter, option, margins);
}

void EntryViewDelegate::paintCellBackground(QPainter *painter,
                                            const QStyleOptionViewItem &option) const
{
    // Works on a copy stripped of text and icon, so the contents pass does not draw them a second
    // time.
    QStyleOptionViewItem background(option);
    background.features = QStyleOptionViewItem::None;
    background.text.clear();
    background.icon = QIcon();
    paintCellHelper(m_view->style(), painter, background);
}

void EntryViewDelegate::paintCellContents(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QMargins &margins) const
{
    // The margins are state of the one style object shared by all cells; they are reset after
    // drawing so that they do not leak into the next cell.
    m_style->setItemViewItemMargins(margins);
    paintCellHelper(m_style, painter, QStyleOptionViewItem(option));
    m_style->setItemViewItemMargins(QMargins());
}

void EntryViewDelegate::paintCellHelper(QStyle *style, QPainter *painter,
                                        const QStyleOptionViewItem &option) const
{
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, m_view);
}

void EntryViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const Entry entry = index.data(EntryModel::EntryRole).value<Entry>();
    // Rows stay empty until the provider fills their entries.
    if (!entry.isValid())
        return;
    EntryCellDelegate *delegate = delegateForCell(index);
    // Returns before painter->save(), so save and restore stay paired.
    if (!delegate) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // Replaces a font that initStyleOption() may have taken from the model.
    cell.font = m_view->font();
    if (m_view->selectionBehavior() == QAbstractItemView::SelectRows) {
        // The option marks only the cell under the mouse; in row selection each cell of the
        // hovered row gets the state.
        if (index.row() == m_view->hoverRow())
            cell.state |= QStyle::State_MouseOver;
        const int columns = index.model()->columnCount();
        if (columns == 1)
            cell.viewItemPosition = QStyleOptionViewItem::OnlyOne;
        else if (index.column() == 0)
            cell.viewItemPosition = QStyleOptionViewItem::Beginning;
        else if (index.column() == columns - 1)
            cell.viewItemPosition = QStyleOptionViewItem::End;
        else
            cell.viewItemPosition = QStyleOptionViewItem::Middle;
    }
    // Keeps the style from drawing a focus frame around a single cell.
    cell.state &= ~QStyle::State_HasFocus;
    const auto column = index.data(EntryModel::ColumnInfoRole).value<EntryColumnInfo>();
    delegate->paint(painter, cell, QRect(QPoint(0, 0), m_view->viewport()->size()), column,
                    index.row(), index.column(), entry);
    painter->restore();
}

QSize EntryViewDelegate::sizeHint(const QStyleOptionViewItem & /*option*/,
                                  const QModelIndex &index) const
{
    const QVariant hint = index.data(Qt::SizeHintRole);
    // Without a hint both sides are -1, so any height found below wins in qMax().
    const QSize size = hint.isValid() ? hint.toSize() : QSize(-1, -1);
    if (m_view->uniformRowHeight() >= 0)
        return size;
    const auto custom = m_rowCustomHeights.constFind(index.row());
    // The custom height replaces the delegate's but not the model's hint. With a hint of 20 and a
    // custom height of 40 the row gets 40; with a hint of 50 it gets 50.
    if (custom != m_rowCustomHeights.cend())
        return QSize(size.width(), qMax(size.height(), custom.value()));
    int delegateHeight = -1;
    if (EntryCellDelegate *delegate = delegateForCell(index)) {
        delegateHeight = delegate->height();
    } else if (const CellDelegatePool *pool = m_cellPools.value(index.column())) {
        // A row outside the pool borrows the height of row 0, if the pool holds that row;
        // otherwise the model's hint stands alone.
        if (EntryCellDelegate *first = pool->delegateForRow(0))
            delegateHeight = first->height();
    }
    return QSize(size.width(), qMax(size.height(), delegateHeight));
}

QWidget *EntryViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // Pooled columns edit through their delegates' own widgets.
    if (m_cellPools.contains(index.column()))
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void EntryViewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor)) {
        const Entry entry = index.data(EntryModel::EntryRole).value<Entry>();
        // The text comes from the entry, not from the edit role that the base class would read.
        lineEdit->setText(entry.data(index.column()));
    }
}

void EntryViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    const auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    model->setData(index, lineEdit ? lineEdit->text() : QString(), Qt::EditRole);
}

void EntryViewDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex & /*index*/) const
{
    // Leaves a 2-pixel rim of the cell visible on each side: a 100 by 24 cell gets a 96 by 20
    // editor.
    editor->setGeometry(option.rect.adjusted(2, 2, -2, -2));
}

#include "moc_EntryViewDelegate.cpp"
