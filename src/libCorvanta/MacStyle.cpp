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

} // namespace Corvanta

#include "moc_MacStyle.cpp"
