#include "MacStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QStyleOption>

namespace Corvanta {

MacStyle::MacStyle(QStyle *base)
    : ProxyStyle(base)
{ }

QBrush MacStyle::standardBrush(StandardBrush brush, QStyle::State state)
{
    const bool active = state & QStyle::State_Active;
    switch (brush) {
    case SourceListGroupHeaderBrush:
        // The pale blue-grey of a focused source list, plain grey otherwise.
        return QBrush(active ? QColor(214, 221, 229) : QColor(232, 232, 232));
    }
    return QApplication::palette().brush(active ? QPalette::Active : QPalette::Inactive,
                                         QPalette::WindowText);
}

void MacStyle::drawSeparatorLine(QPainter *painter, const QRect &rect, Edge edge)
{
    painter->save();
    painter->setPen(QPen(QApplication::palette().color(QPalette::Mid), 1));
    switch (edge) {
    case TopEdge:
        painter->drawLine(rect.topLeft(), rect.topRight());
        break;
    case LeftEdge:
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        break;
    case BottomEdge:
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        break;
    case RightEdge:
        painter->drawLine(rect.topRight(), rect.bottomRight());
        break;
    }
    painter->restore();
}

void MacStyle::drawTreeViewDropTarget(const QStyleOption &option, QPainter *painter, bool selected,
                                      DropIndicatorPosition position)
{
    const QPalette &palette = option.palette;
    const QColor color = selected ? palette.color(QPalette::HighlightedText)
                                  : palette.color(QPalette::Highlight);
    const QRect rect = option.rect.adjusted(1, 1, -2, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 2));
    painter->setBrush(Qt::NoBrush);
    switch (position) {
    case AboveItem:
        painter->drawLine(rect.topLeft(), rect.topRight());
        break;
    case BelowItem:
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        break;
    case OnItem:
    case OnViewport:
        painter->drawRoundedRect(rect, 4, 4);
        break;
    }
    painter->restore();
}

void MacStyle::drawTreeViewDropTargetBackground(QPainter *painter, const QRect &rect)
{
    QColor fill = QApplication::palette().color(QPalette::Highlight);
    fill.setAlpha(48);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}

void MacStyle::drawTreeViewBranch(QPainter *painter, const QRect &rect, QStyle::State state)
{
    const QPalette palette = QApplication::palette();
    const QColor color = (state & QStyle::State_Selected) ? palette.color(QPalette::HighlightedText)
                                                          : palette.color(QPalette::Dark);
    const QPointF centre = QRectF(rect).center();
    const qreal half = qMin(qMin(rect.width(), rect.height()), 9) / 2.0;
    QPolygonF triangle;
    if (state & QStyle::State_Open)
        triangle << QPointF(-half, -half / 2) << QPointF(half, -half / 2)
                 << QPointF(0, half * 0.75);
    else
        triangle << QPointF(-half / 2, -half) << QPointF(-half / 2, half)
                 << QPointF(half * 0.75, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPolygon(triangle.translated(centre));
    painter->restore();
}

} // namespace Corvanta

#include "moc_MacStyle.cpp"
