#pragma once

#include <QHash>
#include <QRect>

#include "data/Document.h"
#include "ui/delegates/ItemActionDelegate.h"

class QFontMetrics;
class QTreeView;

// The clickable parts of a duplicates row: the arrow that opens a set, the
// icon that opens a document's file, and the Merge button an opened set
// shows in its row, beside the documents the user compares. Paints nothing
// itself.
class DeduplicationItemActionDelegate : public ItemActionDelegate
{
    Q_OBJECT

public:
    enum ActionType {
        ContentAction = 0,
        ExpandAction = 1,
        OpenFileAction = 2,
        MergeAction = 3
    };

    explicit DeduplicationItemActionDelegate(QObject *parent = nullptr);

    // The view whose opened sets show the Merge button; none without it.
    void setTreeView(const QTreeView *view) { m_view = view; }
    static QString mergeText();
    // Where the Merge button sits in a cell of that size.
    static QRect mergeButtonRect(const QSize &cell, const QFontMetrics &metrics);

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
    void merge(QModelIndex index) const;

private:
    QHash<ActionType, int> m_actionColumns;
    const QTreeView *m_view = nullptr;
};
