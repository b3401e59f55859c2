/*
 * Builds the nodes of a page's tree; each deletes its children, so deleting the root frees the
 * whole tree.
 */
#include "textExtraction/PageSegmentNode.h"

PageSegmentNode::PageSegmentNode(const QRectF &boundingRect, const QVector<PageItem> &items)
    : m_boundingRect(boundingRect)
    , m_items(items)
{ }

PageSegmentNode::~PageSegmentNode()
{
    qDeleteAll(m_children);
}

void PageSegmentNode::addChild(PageSegmentNode *node)
{
    m_children.append(node);
}

void PageSegmentNode::shrinkBoundingRect()
{
    // Starts null, and a null rectangle united with another yields the other unchanged.
    QRectF rect;
    for (const PageItem &item : qAsConst(m_items))
        rect |= item.rect;
    m_boundingRect = rect;
}
