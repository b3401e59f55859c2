#pragma once

#include "localData/PdfLinkTarget.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

// One entry of a PDF outline (or of a list of entities found in a PDF): a
// title, where it leads and its child entries. The root stands for the whole
// document and is never shown.
class DocumentBookmarkNode
{
public:
    using Pointer = QSharedPointer<DocumentBookmarkNode>;

    enum RootType { NotRoot = 0, Root = 1 };

    virtual ~DocumentBookmarkNode() = default;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    PdfLinkTarget target() const { return m_target; }
    void setTarget(const PdfLinkTarget &target) { m_target = target; }

    QList<Pointer> children() const { return m_children; }
    void setChildren(const QList<Pointer> &children) { m_children = children; }

    // The nodes of the first depth + 1 levels below this one; 0 for a
    // negative depth.
    int countNodes(int depth) const;

    // A node as a map ("title", "url" or "page", "children" when it has
    // any); the root as the list of its children's maps.
    QVariant toVariant(RootType rootType) const;

private:
    QString m_title;
    PdfLinkTarget m_target;
    QList<Pointer> m_children;
};

// Trees are built on worker threads and handed to the GUI thread.
Q_DECLARE_METATYPE(DocumentBookmarkNode::Pointer)
