/*
 * Keeps the childless nodes and lets the walk go on after each.
 */
#include "textExtraction/LeafNodeCollector.h"

#include "textExtraction/PageSegmentNode.h"

bool LeafNodeCollector::visit(PageSegmentNode *node)
{
    if (node->children().isEmpty())
        m_leaves.append(node);
    return true;
}
