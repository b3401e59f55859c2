#pragma once

#include <QBrush>
#include <QStyle>

#include "ProxyStyle.h"

class QPainter;

namespace Corvanta {

// The application style of the Mac look, here a proxy over the platform's
// style, with the few standard fills and lines the widgets ask it for.
class MacStyle : public ProxyStyle
{
    Q_OBJECT

public:
    enum StandardBrush {
        // The background of a source-list tree, under its group headers.
        SourceListGroupHeaderBrush = 0
    };
    enum Edge { TopEdge = 0, LeftEdge = 1, BottomEdge = 2, RightEdge = 3 };
    // The values of the item view's own (protected) drop indicator position.
    enum DropIndicatorPosition { OnItem = 0, AboveItem = 1, BelowItem = 2, OnViewport = 3 };

    explicit MacStyle(QStyle *base = nullptr);

    static QBrush standardBrush(StandardBrush brush, QStyle::State state);
    // A one-pixel separator along one edge of the rectangle.
    static void drawSeparatorLine(QPainter *painter, const QRect &rect, Edge edge);
    // A tree row under a drag: a rounded border around the row (a line
    // between rows for a drop above or below it).
    static void drawTreeViewDropTarget(const QStyleOption &option, QPainter *painter, bool selected,
                                       DropIndicatorPosition position);
    static void drawTreeViewDropTargetBackground(QPainter *painter, const QRect &rect);
    // A source-list disclosure triangle centred in the rectangle: pointing
    // down with State_Open, else to the right.
    static void drawTreeViewBranch(QPainter *painter, const QRect &rect, QStyle::State state);
};

} // namespace Corvanta
