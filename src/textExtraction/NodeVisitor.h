#pragma once

class PageSegmentNode;

// Called for each node of a segmented page in a walk; returns false to stop
// the walk.
class NodeVisitor
{
public:
    virtual ~NodeVisitor();
    virtual bool visit(PageSegmentNode *node) = 0;
};
