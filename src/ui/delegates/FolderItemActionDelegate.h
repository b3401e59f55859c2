#pragma once

#include <QHash>

#include "ui/delegates/ItemActionDelegate.h"

class Filter;
class Throbber;

// The row actions of the collections tree: indentation and branch arrows,
// a spinner while a collection is busy, the unread badge of subscribed
// folders and the warning icon of frozen groups.
class FolderItemActionDelegate : public ItemActionDelegate
{
    Q_OBJECT

public:
    enum ActionType {
        ContentAction = 0,
        SpinnerAction = 1,
        UnreadBadgeAction = 2,
        FrozenGroupAction = 3,
        SpacerAction = 5,
        BranchAction = 6
    };

    explicit FolderItemActionDelegate(QObject *parent = nullptr);

    QList<ViewAction> layoutActions(const QModelIndex &index, const QSize &size,
                                    const QRect &rect) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const ViewAction &action) const override;
    void actionClicked(const QAbstractItemView *view, const ViewAction &action,
                       const QPoint &pos) override;

    // Starting marks the collection busy (it does not count up: one end
    // after any number of starts ends it).
    void incrementActivityIndicator(Filter *filter);
    void decrementActivityIndicator(Filter *filter);
    void decrementAllActivityIndicators();
    void disconnectFilter(Filter *filter);

signals:
    void toggleBranch(QModelIndex index);

private slots:
    void filterRemoved();

private:
    void addMacBranchIndicator(QList<ViewAction> &actions, const QModelIndex &index,
                               const QRect &rect) const;
    void forgetFilter(QObject *filter);

    Throbber *m_throbber;
    QHash<Filter *, int> m_activityCounts;
};

// The number of valid ancestors of the index: 0 for a top-level row.
int itemLevel(const QModelIndex &index);
