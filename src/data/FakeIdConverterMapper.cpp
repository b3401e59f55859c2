/*
 * Keeps a map from id to uuid per entity type, filled by saveUuids and addLegacyIds and read by
 * the lookups. With fake conversions on, remoteUuid does not consult the maps, nor does remoteId
 * for a uuid with the prefix.
 */
#include "FakeIdConverterMapper.h"

const char FakeIdConverterMapper::UUID_PREFIX[] = "bb64038d-83b6-3c59-b9bc";

FakeIdConverterMapper::FakeIdConverterMapper()
    : IdConverterMapper(SqliteDatabase::create(), nullptr)
{ }

void FakeIdConverterMapper::addLegacyIds(EntityType type, const QList<quint64> &ids)
{
    QMap<quint64, QString> &uuids = m_uuids[type];
    for (const quint64 id : ids)
        uuids.insert(id, QString());
}

void FakeIdConverterMapper::saveUuids(const QHash<quint64, QString> &uuids, EntityType type)
{
    QMap<quint64, QString> saved;
    for (auto it = uuids.constBegin(); it != uuids.constEnd(); ++it)
        saved.insert(it.key(), it.value());
    // Replaces the whole map of this type, so ids absent from the argument are gone afterwards.
    m_uuids[type] = saved;
}

QList<quint64> FakeIdConverterMapper::fetchIdsToMigrate(EntityType type) const
{
    return m_uuids.value(type).keys();
}

quint64 FakeIdConverterMapper::remoteId(const QString &uuid, EntityType type) const
{
    const QString prefix = QString::fromLatin1(UUID_PREFIX);
    // Id 42 becomes the prefix, a dash and 000000000042; the + 1 skips that dash. A tail that is
    // not a number gives 0, as does an unknown uuid.
    if (m_fakeConversions && uuid.startsWith(prefix))
        return uuid.mid(prefix.size() + 1).toULongLong();
    const QMap<quint64, QString> uuids = m_uuids.value(type);
    for (auto it = uuids.constBegin(); it != uuids.constEnd(); ++it) {
        if (it.value() == uuid)
            return it.key();
    }
    return 0;
}

QString FakeIdConverterMapper::remoteUuid(quint64 id, EntityType type) const
{
    if (m_fakeConversions)
        return QStringLiteral("%1-%2")
                .arg(QString::fromLatin1(UUID_PREFIX))
                .arg(id, 12, 10, QLatin1Char('0'));
    return m_uuids.value(type).value(id);
}
