#include "services/farewell/ZoteroItemType.h"

#include <QVariantMap>

ZoteroItemType::ZoteroItemType(const QString &itemType)
    : m_itemType(itemType)
{ }

QString ZoteroItemType::itemType() const
{
    return m_itemType;
}

const std::set<QString> &ZoteroItemType::fields() const
{
    return m_fields;
}

void ZoteroItemType::addField(const QString &field)
{
    m_fields.insert(field);
}

bool ZoteroItemType::hasField(const QString &field) const
{
    return m_fields.count(field) > 0;
}

QList<QVariant> ZoteroItemType::creatorTypes() const
{
    return m_creatorTypes;
}

void ZoteroItemType::setCreatorTypes(const QList<QVariant> &creatorTypes)
{
    m_creatorTypes = creatorTypes;
}

bool ZoteroItemType::allowsCreatorType(const QString &creatorType) const
{
    for (const QVariant &entry : m_creatorTypes) {
        if (entry.toMap().value(QStringLiteral("creatorType")).toString() == creatorType)
            return true;
    }
    return false;
}
