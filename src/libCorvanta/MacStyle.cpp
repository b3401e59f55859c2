#include "MacStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace Corvanta {

MacStyle::MacStyle(QStyle *base)
    : ProxyStyle(base)
{ }

QBrush MacStyle::standardBrush(StandardBrush brush, QStyle::State state)
{
    const QPalette palette = QApplication::palette();
    const QPalette::ColorGroup group
            = (state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    switch (brush) {
    case SourceListGroupHeaderBrush:
        // Headers are a quieter grey than the rows under them.
        return palette.brush(group, QPalette::Dark);
    }
    return palette.brush(group, QPalette::WindowText);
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
    const qreal size = qMin(rect.width(), rect.height()) * 0.4;
    const QPointF centre = QRectF(rect).center();
    QPolygonF arrow;
    if (state & QStyle::State_Open)
        arrow << centre + QPointF(-size / 2, -size / 4) << centre + QPointF(size / 2, -size / 4)
              << centre + QPointF(0, size / 2);
    else
        arrow << centre + QPointF(-size / 4, -size / 2) << centre + QPointF(size / 2, 0)
              << centre + QPointF(-size / 4, size / 2);
    const QPalette palette = QApplication::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush((state & QStyle::State_Selected) ? palette.color(QPalette::HighlightedText)
                                                       : palette.color(QPalette::Dark));
    painter->drawPolygon(arrow);
    painter->restore();
}

} // namespace Corvanta

#include "moc_MacStyle.cpp"
