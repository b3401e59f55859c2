#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

#include "ui/widgets/ItemViewEditState.h"

class QSplitter;

// The collections tree on the left of the main window. The personal library
// and the other top-level rows with children stay expanded; a click on the
// selected row renames it in place; drags show where they would land only
// over rows that take them.
class FiltersView : public QTreeView, public ItemViewEditState
{
    Q_OBJECT

public:
    explicit FiltersView(QSplitter *parent = nullptr);

    bool isEditingItem(const QModelIndex &index) const override;
    bool canCollapseItem(const QModelIndex &index) const;

    // The shade of rows that hold the selected document.
    static QColor rowHighlightColor();
    // The folder action delegate draws the branch arrows.
    static bool useCustomBranches() { return true; }

    QRect dropIndicatorRect() const { return m_dropIndicatorRect; }
    QModelIndex dropIndex() const { return m_dropIndex; }

signals:
    void beginSelectedClickedEdit(QModelIndex index);

public slots:
    void toggleBranch(const QModelIndex &index);

protected slots:
    virtual void updateRowVisibility();
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;

private slots:
    virtual void itemCollapsed(const QModelIndex &index);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;

private:
    QRect m_dropIndicatorRect;
    QPersistentModelIndex m_dropIndex;
};
