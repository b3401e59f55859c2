#pragma once

#include <QVariant>

#include "data/IdConverterMapper.h"

// Numeric ids and uuids in the sync tables of the library database. Failing
// statements are reported by the query layer; the reads then return what
// they collected, and a save that failed is undone and remembered.
class IdConverterMapperImpl : public IdConverterMapper
{
public:
    using IdConverterMapper::IdConverterMapper;

    void saveUuids(const QHash<quint64, QString> &uuids, EntityType type) override;
    QList<quint64> fetchIdsToMigrate(EntityType type) const override;
    quint64 remoteId(const QString &uuid, EntityType type) const override;
    QString remoteUuid(quint64 id, EntityType type) const override;

    static QString tableNameForEntity(EntityType type);
    // SQLite's text of the first save that failed; null while all went
    // through.
    QString saveError() const { return m_saveError; }

private:
    QVariant lookup(const QString &table, const QString &selectColumn, const QString &whereColumn,
                    const QVariant &value) const;

    QString m_saveError;
};
