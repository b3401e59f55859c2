/*
 * Declares the painter for cells of a duplicates tree. It keeps the view pointer and one height
 * value, and the fixed column widths are static, so other code can size columns without an
 * instance. The painting helpers are const: they change the painter, not the delegate's own
 * fields.
 */
#pragma once

#include <QColor>
#include <QModelIndexList>

#include "ui/widgets/RichTextDelegate.h"

class QTreeView;

// Paints the cells of the duplicates tree: the tint of the selected set,
// separators under the rows of an open set, the set arrow, the file icon
// and the similarity bar.
class DeduplicationDelegate : public RichTextDelegate
{
    Q_OBJECT

public:
    // The relation is read from the first index to the second in isIndex1RelationFromIndex2, so
    // swapping the arguments asks a different question for Child.
    enum RelationShip { Sibling = 0, Child = 1 };

    DeduplicationDelegate(QTreeView *view, QObject *parent = nullptr);

    // Pixels. A 16-pixel icon centred in 22 leaves 3 free on each side.
    static int arrowColumnWidth() { return 22; }
    static int fileColumnWidth() { return 25; }
    static int similarityBarWidth() { return 75; }

    // Stores the value only. No view is told, so a changed height needs a new layout from the
    // caller.
    void setHeight(int height) { m_height = height; }
    int height() const { return m_height; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index, bool selected) const;
    void paintArrow(QPainter *painter, const QRect &rect, const QStyleOptionViewItem &option) const;
    void paintWindowsArrow(QPainter *painter, const QRect &rect,
                           const QStyleOptionViewItem &option) const;
    void paintSimilarityBar(QPainter *painter, const QRect &rect, bool selected, int value) const;
    static void drawRoundedRectWithFilling(QPainter *painter, const QRectF &rect, double xRadius,
                                           double yRadius, const QColor &pen, const QColor &fill);
    bool inSelectedCluster(const QModelIndex &index) const;
    QModelIndexList getModelIndexListFromRow(int row) const;
    bool isIndex1RelationFromIndex2(const QModelIndex &index1, const QModelIndex &index2,
                                    RelationShip relation) const;
    int numberOfColumns() const;

private:
    QTreeView *m_view;
    int m_height = 0;
};
