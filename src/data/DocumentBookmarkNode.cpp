/*
 * Recursively counts the bookmarks below a node or turns them into nested variant lists and maps.
 */
#include "DocumentBookmarkNode.h"

int DocumentBookmarkNode::countNodes(int depth) const
{
    // Depth 0 still counts direct children: three children give 3, as each one's own call gets -1.
    // The node itself is never counted.
    if (depth < 0)
        return 0;
    int count = 0;
    for (const Pointer &child : m_children)
        count += 1 + child->countNodes(depth - 1);
    return count;
}

QVariant DocumentBookmarkNode::toVariant(RootType rootType) const
{
    QVariantList children;
    for (const Pointer &child : m_children)
        children.append(child->toVariant(NotRoot));
    // A root yields only the list, so its own title and target are dropped.
    if (rootType != NotRoot)
        return children;

    QVariantMap map;
    map.insert(QStringLiteral("title"), m_title);
    if (m_target.type() == PdfLinkTarget::Url)
        map.insert(QStringLiteral("url"), m_target.url().toString());
    else
        map.insert(QStringLiteral("page"), m_target.pageNumber());
    if (!children.isEmpty())
        map.insert(QStringLiteral("children"), children);
    return map;
}
