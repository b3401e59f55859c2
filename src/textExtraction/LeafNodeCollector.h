#pragma once

#include <QList>

#include "textExtraction/NodeVisitor.h"

// Collects the leaves of a walk in the order they are visited.
class LeafNodeCollector : public NodeVisitor
{
public:
    bool visit(PageSegmentNode *node) override;
    QList<PageSegmentNode *> leaves() const { return m_leaves; }

private:
    QList<PageSegmentNode *> m_leaves;
};
