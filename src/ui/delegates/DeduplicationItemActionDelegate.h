#pragma once

#include <QHash>

#include "data/Document.h"
#include "ui/delegates/ItemActionDelegate.h"

// The clickable parts of a duplicates row: the arrow that opens a set and
// the icon that opens a document's file. Paints nothing itself.
class DeduplicationItemActionDelegate : public ItemActionDelegate
{
    Q_OBJECT

public:
    enum ActionType { ContentAction = 0, ExpandAction = 1, OpenFileAction = 2 };

    explicit DeduplicationItemActionDelegate(QObject *parent = nullptr);

    void setActionColumn(ActionType type, int column) { m_actionColumns.insert(type, column); }
    int actionColumn(ActionType type) const { return m_actionColumns.value(type, -1); }
    bool actionInColumn(ActionType type, int column) const { return actionColumn(type) == column; }
    static Document::Pointer documentForIndex(const QModelIndex &index);

    QList<ViewAction> layoutActions(const QModelIndex &index, const QSize &size,
                                    const QRect &rect) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const ViewAction &action) const override;
    void actionClicked(const QAbstractItemView *view, const ViewAction &action,
                       const QPoint &pos) override;
    bool hitTest(const QAbstractItemView *view, const ViewAction &action,
                 const QPoint &pos) const override;

signals:
    void openFile(Document::Pointer document) const;
    void expand(QModelIndex index) const;

private:
    QHash<ActionType, int> m_actionColumns;
};
