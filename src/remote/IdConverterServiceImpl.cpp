#include "remote/IdConverterServiceImpl.h"

#include "openapi/OApiIdToUuidList.h"
#include "remote/OApiRequestIds.h"
#include "shared/log/ApplicationLog.h"

IdConverterServiceImpl::IdConverterServiceImpl(IdConverterMapper *mapper, OApiRequestIds *ids,
                                               QObject *parent)
    : IdConverterService(parent)
    , m_mapper(mapper)
    , m_ids(ids)
{
    connect(m_ids, &OApiRequestIds::convertIdsToUuidsResult, this,
            &IdConverterServiceImpl::idToUuidSuccess);
    connect(m_ids, &OApiRequestIds::convertIdsToUuidsFailed, this,
            &IdConverterService::migrationFailed);
}

QString IdConverterServiceImpl::apiStringForEntity(IdConverterMapper::EntityType type)
{
    switch (type) {
    case IdConverterMapper::DocumentEntity:
        return QStringLiteral("document");
    case IdConverterMapper::GroupEntity:
        return QStringLiteral("group");
    }
    return QString();
}

void IdConverterServiceImpl::migrateIds()
{
    // A run after a failed one starts again from the mapper's list.
    m_pending.clear();
    m_results.clear();
    for (const IdConverterMapper::EntityType type : m_entityTypes) {
        const QList<quint64> ids = m_mapper->fetchIdsToMigrate(type);
        for (const quint64 id : ids)
            m_pending.insert(LegacyId {id, type});
    }
    processNextBatch();
}

int IdConverterServiceImpl::recordedCount() const
{
    int count = 0;
    for (const auto &results : m_results)
        count += results.size();
    return count;
}

void IdConverterServiceImpl::processNextBatch()
{
    const int done = recordedCount();
    emit migrationProgress(done, done + m_pending.size());

    OApiIdToUuidList batch;
    for (auto it = m_pending.begin(); it != m_pending.end() && batch.size() < BATCH_SIZE;) {
        OApiIdToUuid item;
        item.setType(apiStringForEntity(it->type));
        item.setId(it->id);
        batch.append(item);
        it = m_pending.erase(it);
    }

    if (!batch.isEmpty()) {
        m_ids->convertIdsToUuids(batch);
        return;
    }

    // Written only now, so that a failed batch leaves the database as it was
    // and a later run starts over from the mapper's list.
    for (const IdConverterMapper::EntityType type : m_entityTypes)
        m_mapper->saveUuids(m_results.value(type), type);
    m_results.clear();
    emit migrationCompleted();
}

void IdConverterServiceImpl::idToUuidSuccess(const OApiIdToUuidMap &uuidResult)
{
    for (auto it = uuidResult.cbegin(); it != uuidResult.cend(); ++it) {
        const QString &key = it.key();
        IdConverterMapper::EntityType type;
        if (key.startsWith(QLatin1Char('g'))) {
            type = IdConverterMapper::GroupEntity;
        } else if (key.startsWith(QLatin1Char('u'))) {
            type = IdConverterMapper::DocumentEntity;
        } else {
            LOG << "Unsupported entity type in ID" << key;
            continue;
        }
        bool ok = false;
        const quint64 id = key.midRef(1).toULongLong(&ok, 10);
        if (!ok) {
            LOG << "Failed to parse legacy ID" << key;
            continue;
        }
        m_results[type].insert(id, it.value().id());
    }
    processNextBatch();
}

void IdConverterServiceImpl::idsToUuidsFailed(const ApiError &apiError)
{
    emit migrationFailed(apiError);
}

#include "moc_IdConverterServiceImpl.cpp"
