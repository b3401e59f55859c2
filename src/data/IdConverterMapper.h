#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "localData/MapperBase.h"

// The storage side of the migration from numeric server ids of documents and
// groups to server uuids: lists the ids still to convert and saves the uuids.
class IdConverterMapper : public MapperBase
{
public:
    enum EntityType { DocumentEntity = 0, GroupEntity = 1 };

    using MapperBase::MapperBase;
    virtual ~IdConverterMapper() = default;

    virtual void saveUuids(const QHash<quint64, QString> &uuids, EntityType type) = 0;
    virtual QList<quint64> fetchIdsToMigrate(EntityType type) const = 0;
    // 0 when unknown.
    virtual quint64 remoteId(const QString &uuid, EntityType type) const = 0;
    // A null string when unknown.
    virtual QString remoteUuid(quint64 id, EntityType type) const = 0;
};
