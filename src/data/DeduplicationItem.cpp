/*
 * Builds the tree of duplicates from parent and child pointers, where each item finds its row by
 * searching its parent's list.
 */
#include "data/DeduplicationItem.h"

DeduplicationItem::DeduplicationItem() : m_parentItem(nullptr) { }

DeduplicationItem::DeduplicationItem(const Information &information, DeduplicationItem *parent)
    : m_information(information)
    , m_parentItem(parent)
{ }

DeduplicationItem::~DeduplicationItem()
{
    qDeleteAll(m_childItems);
}

DeduplicationItem *DeduplicationItem::DeduplicationRootItem()
{
    auto *root = new DeduplicationItem();
    root->m_isHeader = true;
    return root;
}

void DeduplicationItem::appendChild(DeduplicationItem *child)
{
    m_childItems.append(child);
}

void DeduplicationItem::deleteChild(DeduplicationItem *child)
{
    // The caller now owns the child, whose parent pointer stays set.
    m_childItems.removeOne(child);
}

DeduplicationItem *DeduplicationItem::child(int row) const
{
    return m_childItems.value(row, nullptr);
}

int DeduplicationItem::row() const
{
    if (!m_parentItem)
        return 0;
    // Gives -1 once the item was taken out of its parent.
    return m_parentItem->m_childItems.indexOf(const_cast<DeduplicationItem *>(this));
}
