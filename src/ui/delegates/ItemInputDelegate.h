#pragma once

#include <QCursor>
#include <QList>
#include <QPersistentModelIndex>
#include <QRect>
#include <QSet>

#include "ui/delegates/ViewAction.h"
#include "ui/widgets/StyledItemDelegate.h"

class ItemActionDelegate;
class QAbstractItemView;
class QHoverEvent;
class QMouseEvent;

// The item delegate of the collections tree and the documents list. It
// stacks an action delegate (row icons, badges, spinners and their clicks),
// a render delegate (the row's text, painted into the content area) and an
// edit delegate (all editing), and turns the views' viewport events into
// per-cell events in the row's own coordinates.
class ItemInputDelegate : public StyledItemDelegate
{
    Q_OBJECT

public:
    explicit ItemInputDelegate(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // rect is the cell's visual rectangle; the event's position is relative
    // to its top left corner. Both answer whether the event was used.
    virtual bool mouseEvent(const QAbstractItemView *view, const QModelIndex &index,
                            const QRect &rect, QMouseEvent *event);
    virtual bool hoverEvent(const QAbstractItemView *view, const QModelIndex &index,
                            const QRect &rect, QHoverEvent *event);

    // The owner also makes this delegate the view's item delegate.
    void addView(QAbstractItemView *view);
    void removeView(QAbstractItemView *view);
    QList<QAbstractItemView *> views() const { return m_views; }

    void setActionDelegate(ItemActionDelegate *delegate) { m_actionDelegate = delegate; }
    ItemActionDelegate *actionDelegate() const { return m_actionDelegate; }
    void setRenderDelegate(StyledItemDelegate *delegate) { m_renderDelegate = delegate; }
    void setEditDelegate(QAbstractItemDelegate *delegate);

    // The first content action's rectangle, null when there is none.
    static QRect contentActionRect(const QList<ViewAction> &actions);
    void updateCursor(QWidget *widget);
    bool showToolTip(const QModelIndex &index, const QRect &rect, const QPoint &pos,
                     const QPoint &globalPos, QWidget *widget);

private slots:
    void executePendingAnimations();
    void editorClosed(QWidget *editor, QAbstractItemDelegate::EndEditHint hint);

private:
    void viewDestroyed(QObject *view);
    QSize contentSize(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QList<QAbstractItemView *> m_views;
    QPersistentModelIndex m_hoverIndex;
    QAbstractItemView *m_hoverView = nullptr;
    QRect m_hoverActionRect;
    ItemActionDelegate *m_actionDelegate = nullptr;
    StyledItemDelegate *m_renderDelegate = nullptr;
    QAbstractItemDelegate *m_editDelegate = nullptr;
    QCursor m_cursor;
    mutable QSet<QWidget *> m_editors;
    mutable QSet<QPersistentModelIndex> m_pendingAnimations;
};
