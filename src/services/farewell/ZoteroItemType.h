#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <set>

// One item type of the Zotero web library's schema, as the service reports
// it: the type's name, the names of its fields and the creator types it
// allows. The export checks every item it sends against it.
class ZoteroItemType
{
public:
    explicit ZoteroItemType(const QString &itemType);

    QString itemType() const;

    const std::set<QString> &fields() const;
    void addField(const QString &field);
    bool hasField(const QString &field) const;

    // One map per creator type, each with the key "creatorType".
    QList<QVariant> creatorTypes() const;
    void setCreatorTypes(const QList<QVariant> &creatorTypes);
    bool allowsCreatorType(const QString &creatorType) const;

private:
    QString m_itemType;
    std::set<QString> m_fields;
    QList<QVariant> m_creatorTypes;
};
