#pragma once

#include <QList>
#include <QObject>

#include "ui/delegates/ViewAction.h"

class QAbstractItemView;
class QPainter;
class QSize;
class QStyleOptionViewItem;

// Turns a row of a view into its row actions (icons, badges, spinners and
// the content area), paints them, hit-tests them and reacts to clicks. The
// item input delegate calls it for every paint, size, hover and click.
class ItemActionDelegate : public QObject
{
    Q_OBJECT

public:
    struct LayoutOption
    {
        // Free at the left and at the right edge.
        int margin = 0;
        // Between neighbouring actions left of the content.
        int spacing = 0;
    };

    explicit ItemActionDelegate(QObject *parent = nullptr);

    // size is what the content wants (1 x 1 when only positions matter);
    // rect is the cell, null while the row is only being measured.
    virtual QList<ViewAction> layoutActions(const QModelIndex &index, const QSize &size,
                                            const QRect &rect) const = 0;
    // The painter's origin is the cell's top left corner; the option has
    // State_MouseOver exactly when the pointer is over this action.
    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const ViewAction &action) const = 0;
    // A left-button release on a clickable action; pos in row coordinates.
    virtual void actionClicked(const QAbstractItemView *view, const ViewAction &action,
                               const QPoint &pos)
            = 0;
    virtual bool hitTest(const QAbstractItemView *view, const ViewAction &action,
                         const QPoint &pos) const;

    // Places the actions before the content from the left, the content after
    // them, and the actions after the content at the right edge (or, while
    // measuring, after the content).
    void layoutHorizontally(QList<ViewAction> &actions, const QSize &size,
                            const LayoutOption &option) const;
};
