#pragma once

#include <QRectF>
#include <QVector>

#include "textExtraction/PageItem.h"

// A block of a segmented page: its rectangle, its items and either no
// children (a leaf) or the two halves of a cut. Owns its children.
class PageSegmentNode
{
public:
    PageSegmentNode(const QRectF &boundingRect, const QVector<PageItem> &items);
    ~PageSegmentNode();
    PageSegmentNode(const PageSegmentNode &) = delete;
    PageSegmentNode &operator=(const PageSegmentNode &) = delete;

    QRectF boundingRect() const { return m_boundingRect; }
    QVector<PageItem> items() const { return m_items; }
    QVector<PageSegmentNode *> children() const { return m_children; }
    // Takes ownership.
    void addChild(PageSegmentNode *node);
    // The union of the items' rectangles; the null rectangle without items.
    void shrinkBoundingRect();

private:
    QRectF m_boundingRect;
    QVector<PageItem> m_items;
    QVector<PageSegmentNode *> m_children;
};
