/*
 * Remembers which view, row and column a cell delegate serves, and passes height and painting
 * requests to the view's EntryViewDelegate. init() comes first, then updateEntry() for each row
 * served; both store their values before calling the subclass hook, so the hook can already use
 * them. Without a view or a fitting item delegate, the requests do nothing.
 */
#include "entryView/EntryCellDelegate.h"

#include <QTableView>
#include <QVariant>
#include <QWidget>

#include "entryView/EntryViewDelegate.h"

namespace {

EntryViewDelegate *viewDelegateOf(QTableView *view)
{
    // The cast also gives null for a delegate of another type, so callers need just one test.
    return view ? qobject_cast<EntryViewDelegate *>(view->itemDelegate()) : nullptr;
}

} // namespace

EntryCellDelegate::~EntryCellDelegate() = default;

void EntryCellDelegate::init(QWidget *parent, QTableView *view)
{
    m_view = view;
    onInit(parent, view);
}

void EntryCellDelegate::updateEntry(const Entry &entry, int row, int column)
{
    m_row = row;
    m_column = column;
    onUpdateEntry(entry, row, column);
}

QAbstractItemModel *EntryCellDelegate::model() const
{
    return m_view ? m_view->model() : nullptr;
}

void EntryCellDelegate::setRowCustomHeight(int height)
{
    // The row is that of the latest updateEntry() call.
    if (EntryViewDelegate *delegate = viewDelegateOf(m_view))
        delegate->setRowCustomHeight(m_row, height);
}

void EntryCellDelegate::setWidgetStyleSheetClass(const QString &name)
{
    // Style sheets can select on this property; delegates that only paint have no widget.
    if (QWidget *w = widget())
        w->setProperty("class", name);
}

void EntryCellDelegate::paintDefault(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QMargins &margins)
{
    if (EntryViewDelegate *delegate = viewDelegateOf(m_view))
        delegate->paintCell(painter, option, margins);
}

void EntryCellDelegate::paintDefaultContents(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QMargins &margins)
{
    if (EntryViewDelegate *delegate = viewDelegateOf(m_view))
        delegate->paintCellContents(painter, option, margins);
}

void EntryCellDelegate::paintDefaultBackground(QPainter *painter,
                                               const QStyleOptionViewItem &option)
{
    if (EntryViewDelegate *delegate = viewDelegateOf(m_view))
        delegate->paintCellBackground(painter, option);
}
