/*
 * Draws a cell's background and places its live widget over it on each paint, so the widget
 * follows the cell when the table scrolls.
 */
#include "entryView/SimpleWidgetCellDelegate.h"

#include <QWidget>

#include <cmath>

SimpleWidgetCellDelegate::~SimpleWidgetCellDelegate() = default;

int SimpleWidgetCellDelegate::height()
{
    return 24;
}

void SimpleWidgetCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QRect &, const EntryColumnInfo &, int, int,
                                     const Entry &)
{
    paintDefaultBackground(painter, option);
    QWidget *w = widget();
    if (!w)
        return;
    if (!m_centerWidget) {
        w->setGeometry(option.rect);
        return;
    }
    const int side = qMin(w->width(), w->height());
    // Halves round up: a square widget of 15 pixels moves by 8.
    const int half = int(std::lround(side * 0.5));
    w->move(option.rect.center() - QPoint(half, half));
}
