#pragma once

#include <QPersistentModelIndex>
#include <QRect>
#include <QString>

// One area of a view's row that the item action delegates lay out, paint and
// hit-test: an icon, a badge, or the content where the row's text goes.
struct ViewAction
{
    enum InteractionMode { DisplayOnly = 0, Clickable = 1 };

    ViewAction() = default;
    ViewAction(const QModelIndex &modelIndex, int actionType, InteractionMode mode)
        : index(modelIndex)
        , type(actionType)
        , clickable(mode == Clickable)
    { }

    // In the row's own coordinates.
    QRect rect;
    QPersistentModelIndex index;
    // 0 is the content; other numbers are each delegate's own.
    int type = -1;
    bool clickable = false;
    // The row is repainted while an animated action shows.
    bool animated = false;
    QString toolTip;
    // Shown while the pointer is over a clickable action.
    int cursorShape = Qt::PointingHandCursor;
};
