#pragma once

#include <QMap>

#include "data/IdConverterMapper.h"

// An in-memory id store for the fake id migration; with fake conversions on
// it makes up uuids from numeric ids and reads the ids back from them.
class FakeIdConverterMapper : public IdConverterMapper
{
public:
    static const char UUID_PREFIX[];

    FakeIdConverterMapper();

    // Known ids without a uuid; an existing entry loses its uuid.
    void addLegacyIds(EntityType type, const QList<quint64> &ids);
    void enableFakeConversions() { m_fakeConversions = true; }

    void saveUuids(const QHash<quint64, QString> &uuids, EntityType type) override;
    QList<quint64> fetchIdsToMigrate(EntityType type) const override;
    quint64 remoteId(const QString &uuid, EntityType type) const override;
    QString remoteUuid(quint64 id, EntityType type) const override;

private:
    QHash<int, QMap<quint64, QString>> m_uuids;
    bool m_fakeConversions = false;
};
