#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "data/IdConverterMapper.h"
#include "openapi/OApiIdToUuidMap.h"
#include "remote/IdConverterService.h"

class OApiRequestIds;

// The id migration over the web API's ids resource: asks the mapper which
// documents and groups still have only a number, converts them in batches of
// at most 500 and writes all uuids back once every batch has been answered.
// Neither the mapper nor the request is owned.
class IdConverterServiceImpl : public IdConverterService
{
    Q_OBJECT

public:
    struct LegacyId
    {
        quint64 id = 0;
        IdConverterMapper::EntityType type = IdConverterMapper::DocumentEntity;

        bool operator==(const LegacyId &other) const
        {
            return id == other.id && type == other.type;
        }
    };

    static const int BATCH_SIZE = 500;

    IdConverterServiceImpl(IdConverterMapper *mapper, OApiRequestIds *ids,
                           QObject *parent = nullptr);

    void migrateIds() override;
    IdConverterMapper *mapper() const override { return m_mapper; }

    // The kind's name on the wire; empty for an unknown kind.
    static QString apiStringForEntity(IdConverterMapper::EntityType type);

private slots:
    void idToUuidSuccess(const OApiIdToUuidMap &uuidResult);
    void idsToUuidsFailed(const ApiError &apiError);

private:
    void processNextBatch();
    int recordedCount() const;

    IdConverterMapper *m_mapper;
    OApiRequestIds *m_ids;
    const QList<IdConverterMapper::EntityType> m_entityTypes {IdConverterMapper::DocumentEntity,
                                                              IdConverterMapper::GroupEntity};
    QSet<LegacyId> m_pending;
    QHash<IdConverterMapper::EntityType, QHash<quint64, QString>> m_results;
};

inline uint qHash(const IdConverterServiceImpl::LegacyId &legacyId, uint seed = 0)
{
    return qHash(legacyId.id, seed) ^ qHash(int(legacyId.type), seed);
}
