/*
 * Serves a bookmark tree to item views through a parallel tree of mirror nodes, since a bookmark
 * knows neither its row nor its parent. setBookmarks mirrors just the top level; deeper levels are
 * mirrored when index or rowCount first asks for a node's children. A valid index carries a raw
 * pointer to its mirror, from which parent, data and node read, so indexes hold only until the
 * next setBookmarks or the end of the model.
 */
#include "DocumentBookmarksModel.h"

DocumentBookmarksModel::Node::Node(const DocumentBookmarkNode::Pointer &bookmark, int row,
                                   Node *parent)
    : bookmark(bookmark)
    , row(row)
    , parent(parent)
{ }

DocumentBookmarksModel::Node::~Node()
{
    qDeleteAll(childNodes);
}

QList<DocumentBookmarksModel::Node *> DocumentBookmarksModel::Node::children()
{
    // Empty means either not mirrored yet or a leaf, so a leaf asks its bookmark again on each
    // call. Once filled, the list stays as it is: children given to the bookmark later do not show
    // until setBookmarks builds new mirrors.
    if (childNodes.isEmpty()) {
        const QList<DocumentBookmarkNode::Pointer> bookmarks = bookmark->children();
        for (int i = 0; i < bookmarks.size(); ++i)
            childNodes.append(new Node(bookmarks.at(i), i, this));
    }
    return childNodes;
}

DocumentBookmarksModel::DocumentBookmarksModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

DocumentBookmarksModel::~DocumentBookmarksModel()
{
    qDeleteAll(m_rootNodes);
}

QModelIndex DocumentBookmarksModel::index(int row, int column, const QModelIndex &parent) const
{
    QList<Node *> nodes;
    if (!parent.isValid()) {
        nodes = m_rootNodes;
    } else if (Node *parentNode = internalNode(parent)) {
        nodes = parentNode->children();
    }
    if (row < 0 || row >= nodes.size() || column < 0)
        return QModelIndex();
    return createIndex(row, column, nodes.at(row));
}

QModelIndex DocumentBookmarksModel::parent(const QModelIndex &index) const
{
    Node *node = internalNode(index);
    if (!node || !node->parent)
        return QModelIndex();
    // The row is the parent's own place among its siblings, not the child's; the column is 0, the
    // one that has children.
    return createIndex(node->parent->row, 0, node->parent);
}

int DocumentBookmarksModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_rootNodes.size();
    // Only the first column has children, as a tree view expects.
    if (parent.column() != 0)
        return 0;
    Node *node = internalNode(parent);
    return node ? node->children().size() : 0;
}

int DocumentBookmarksModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant DocumentBookmarksModel::data(const QModelIndex &index, int role) const
{
    Node *node = internalNode(index);
    if (!node || role != Qt::DisplayRole)
        return QVariant();
    return node->bookmark->title();
}

void DocumentBookmarksModel::setBookmarks(const DocumentBookmarkNode::Pointer &root)
{
    // The mirrors must go inside the reset, because indexes held by views point to them. A null
    // root leaves an empty model.
    beginResetModel();
    qDeleteAll(m_rootNodes);
    m_rootNodes.clear();
    m_root = root;
    if (m_root) {
        const QList<DocumentBookmarkNode::Pointer> children = m_root->children();
        for (int i = 0; i < children.size(); ++i)
            m_rootNodes.append(new Node(children.at(i), i, nullptr));
    }
    endResetModel();
}

DocumentBookmarkNode::Pointer DocumentBookmarksModel::node(const QModelIndex &index) const
{
    Node *mirror = internalNode(index);
    return mirror ? mirror->bookmark : DocumentBookmarkNode::Pointer();
}

DocumentBookmarksModel::Node *DocumentBookmarksModel::internalNode(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

#include "moc_DocumentBookmarksModel.cpp"
