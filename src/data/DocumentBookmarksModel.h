#pragma once

#include "data/DocumentBookmarkNode.h"

#include <QAbstractItemModel>

// Shows a PDF outline tree in a one-column tree view: the root's children
// are the top-level rows, each row's text is its node's title.
class DocumentBookmarksModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Mirrors one tree node for the model; children are mirrored on first
    // use and owned.
    class Node
    {
    public:
        Node(const DocumentBookmarkNode::Pointer &bookmark, int row, Node *parent);
        ~Node();
        Node(const Node &) = delete;
        Node &operator=(const Node &) = delete;

        QList<Node *> children();

        DocumentBookmarkNode::Pointer bookmark;
        int row = 0;
        Node *parent = nullptr;
        QList<Node *> childNodes;
    };

    explicit DocumentBookmarksModel(QObject *parent = nullptr);
    ~DocumentBookmarksModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setBookmarks(const DocumentBookmarkNode::Pointer &root);
    DocumentBookmarkNode::Pointer bookmarks() const { return m_root; }

    DocumentBookmarkNode::Pointer node(const QModelIndex &index) const;
    Node *internalNode(const QModelIndex &index) const;

private:
    QList<Node *> m_rootNodes;
    DocumentBookmarkNode::Pointer m_root;
};
