#pragma once

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include "textExtraction/PageItem.h"

class NodeVisitor;
class PageSegmentNode;

// One end of an item's extent along an axis: +1 where it begins, -1 where it
// ends.
struct ProjectionPoint
{
    double position = 0;
    int delta = 0;
};

// Splits the text items of a page into a tree of blocks by recursive cuts
// along the widest empty gap, and answers reading-order questions over the
// tree. Page coordinates grow upward: a greater y is higher on the page.
class PageSegmenter
{
public:
    // The root has exactly rect and all items; the caller owns it.
    PageSegmentNode *segmentBlock(const QRectF &rect, const QVector<PageItem> &items);
    // The leaves in reading order; a root without children is its own leaf.
    QList<PageSegmentNode *> readingOrder(PageSegmentNode *root);
    QVector<PageItem> itemsInReadingOrder(const QVector<PageItem> &items);
    // The item at or after the point in reading order; invalid when none.
    PageItem nextItemInReadingOrder(PageSegmentNode *root, QPointF point);
    QString treeToString(PageSegmentNode *root);

    // The pieces of the algorithm, open to checks and tests.
    static QVector<ProjectionPoint> projectionProfile(const QVector<PageItem> &items,
                                                      Qt::Orientation orientation);
    // (cut position, gap width) of the widest gap; (-1, -1) when none.
    static QPair<double, double> selectCut(const QVector<ProjectionPoint> &points);
    static bool verticalPartition(const QRectF &itemRect, double cut);
    static bool horizontalPartition(const QRectF &itemRect, double cut);
    static void partitionItems(const QVector<PageItem> &items, QVector<PageItem> *first,
                               QVector<PageItem> *second, double cut, bool vertical);
    static QPair<QRectF, QRectF> splitRect(const QRectF &rect, double cut, bool vertical);
    // (start, end) of the overlap of two ranges; (0, 0) when they do not
    // overlap by a positive length.
    static QPair<double, double> lineOverlap(double a1, double a2, double b1, double b2);
    static QPair<double, double> xOverlap(const QRectF &r1, const QRectF &r2);
    static QPair<double, double> yOverlap(const QRectF &r1, const QRectF &r2);
    static bool visitInReadingOrder(PageSegmentNode *node, NodeVisitor *visitor);
    static bool readingOrderLessThan(const PageSegmentNode *a, const PageSegmentNode *b);
    static bool itemReadingOrderLessThan(const PageItem &p, const PageItem &q);
    static bool projPointPosLessThan(const ProjectionPoint &a, const ProjectionPoint &b);
    static PageSegmentNode *nodeAtPoint(PageSegmentNode *node, QPointF point);
    static bool hasColumnLayout(const PageSegmentNode *node);
    static bool fuzzyContains(const QRectF &outer, const QRectF &inner);
    static bool rectContainsItems(const QRectF &rect, const QVector<PageItem> &items);
    static QString rectCoordStr(const QRectF &rect);

private:
    void segmentBlock(PageSegmentNode *node, int depth);
    void appendTree(QString *text, PageSegmentNode *node, int depth);
};
