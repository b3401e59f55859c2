/*
 * Draws text cells without a widget: widget returns null and both hooks are empty, so paint alone
 * sets the look, handing paintDefault an adjusted copy of the option.
 */
#include "entryView/BasicCellDelegate.h"

#include <QFontMetrics>
#include <QTableView>

BasicCellDelegate::BasicCellDelegate(bool alignRight, const QMargins &margins)
    : m_alignRight(alignRight)
    , m_margins(margins)
{ }

BasicCellDelegate::~BasicCellDelegate() = default;

QWidget *BasicCellDelegate::widget()
{
    return nullptr;
}

int BasicCellDelegate::height()
{
    const QFontMetrics metrics = view() ? view()->fontMetrics() : QFontMetrics(QFont());
    // A font height of 16, leading of 2 and margins of 4 above and below give 32 + 2 + 8 = 42.
    return metrics.height() * 2 + metrics.leading() + m_margins.top() + m_margins.bottom();
}

void BasicCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QRect &,
                              const EntryColumnInfo &, int, int, const Entry &)
{
    QStyleOptionViewItem copy(option);
    copy.displayAlignment = Qt::AlignTop | (m_alignRight ? Qt::AlignRight : Qt::AlignLeft);
    paintDefault(painter, copy, m_margins);
}

void BasicCellDelegate::onInit(QWidget *, QTableView *) { }

void BasicCellDelegate::onUpdateEntry(const Entry &, int, int) { }
