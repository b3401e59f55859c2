#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "data/DocumentsMerger.h"

// A node of the duplicates tree: the root, a set of duplicates (its merge
// preview) or one library document of a set. Owns its children.
class DeduplicationItem
{
public:
    // Where one field of a merge preview came from.
    struct FieldInformation
    {
        DocumentEnums::FieldSource source = DocumentEnums::MergeSuggestedSource;
        QVariant value;
    };

    // The record of one row.
    struct Information
    {
        Document::Pointer document;
        QHash<DocumentEnums::Field, DocumentsMerger::MergedField> mergedFields;
        QStringList fileHashes;
        QHash<DocumentEnums::Field, FieldInformation> fieldSources;
        int similarity = 0;
    };

    DeduplicationItem();
    DeduplicationItem(const Information &information, DeduplicationItem *parent);
    ~DeduplicationItem();
    DeduplicationItem(const DeduplicationItem &) = delete;
    DeduplicationItem &operator=(const DeduplicationItem &) = delete;

    static DeduplicationItem *DeduplicationRootItem();

    void appendChild(DeduplicationItem *child);
    // Takes the child out of the list without destroying it.
    void deleteChild(DeduplicationItem *child);
    DeduplicationItem *child(int row) const;
    int childCount() const { return m_childItems.size(); }
    QList<DeduplicationItem *> childItems() const { return m_childItems; }
    int columnCount() const { return 5; }
    int row() const;
    DeduplicationItem *parentItem() const { return m_parentItem; }
    bool isHeader() const { return m_isHeader; }

    Information &information() { return m_information; }
    Information information() const { return m_information; }
    void setInformation(const Information &information) { m_information = information; }

private:
    QList<DeduplicationItem *> m_childItems;
    QList<QVariant> m_itemData;
    Information m_information;
    DeduplicationItem *m_parentItem;
    bool m_isHeader = false;
};

Q_DECLARE_METATYPE(DeduplicationItem::Information)
