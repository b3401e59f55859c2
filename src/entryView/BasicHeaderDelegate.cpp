/*
 * Fills a copy of the style option with the column's title, alignment and icon, and leaves the
 * painting to paintDefault.
 */
#include "entryView/BasicHeaderDelegate.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include "entryView/DelegateIcon.h"

BasicHeaderDelegate::BasicHeaderDelegate(bool alignRight, const QString &iconPath)
    : m_alignRight(alignRight)
    , m_icon(delegateIcon(iconPath))
{ }

BasicHeaderDelegate::~BasicHeaderDelegate() = default;

void BasicHeaderDelegate::paintSection(QPainter *painter, const QStyleOptionHeader &option,
                                       const EntryColumnInfo &column, int)
{
    QStyleOptionHeader copy(option);
    copy.text = column.title;
    copy.textAlignment = Qt::AlignTop | (m_alignRight ? Qt::AlignRight : Qt::AlignLeft);
    // Without an icon of its own the delegate leaves the option's icon fields as the caller set
    // them.
    if (!m_icon.isNull()) {
        copy.icon = m_icon;
        copy.iconAlignment = Qt::AlignCenter;
    }
    paintDefault(painter, copy, column.id);
}

int BasicHeaderDelegate::height()
{
    QHeaderView *view = header();
    const QFontMetrics metrics = view ? view->fontMetrics() : QFontMetrics(QFont());
    const QStyle *style = view ? view->style() : nullptr;
    const int margin = style ? style->pixelMetric(QStyle::PM_HeaderMargin) : 0;
    // One text line with the margin above and below: height 16 and margin 4 give 24. Without a
    // header view the margin is 0.
    return metrics.height() + 2 * margin;
}

void BasicHeaderDelegate::onInit(QWidget *, QTableView *) { }
