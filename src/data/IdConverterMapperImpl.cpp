#include "IdConverterMapperImpl.h"

#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"

QString IdConverterMapperImpl::tableNameForEntity(EntityType type)
{
    switch (type) {
    case DocumentEntity:
        return QStringLiteral("RemoteDocuments");
    case GroupEntity:
        return QStringLiteral("Groups");
    }
    return QString();
}

void IdConverterMapperImpl::saveUuids(const QHash<quint64, QString> &uuids, EntityType type)
{
    // All of a kind or none: the caller must not count a half-saved kind as
    // migrated, and a later run lists the same rows again.
    SqlTransaction transaction(database());
    SqliteQuery query(database());
    bool saved = query.prepare(
            QStringLiteral("UPDATE %1 SET remoteUuid=:remoteUuid WHERE remoteId=:remoteId")
                    .arg(tableNameForEntity(type)));
    for (auto it = uuids.constBegin(); saved && it != uuids.constEnd(); ++it) {
        query.bindValue(":remoteUuid", it.value());
        query.bindValue(":remoteId", it.key());
        saved = query.exec();
    }
    QString error = saved ? QString() : database()->errorText();
    query.finish();
    if (!saved)
        transaction.rollback();
    if (!transaction.end() && saved) {
        saved = false;
        error = database()->errorText();
    }
    if (!saved && m_saveError.isNull())
        m_saveError = error.isEmpty() ? QStringLiteral("Saving the migrated ids failed") : error;
}

QList<quint64> IdConverterMapperImpl::fetchIdsToMigrate(EntityType type) const
{
    QList<quint64> ids;
    SqliteQuery query(database());
    if (!query.exec(QStringLiteral("SELECT remoteId FROM %1 WHERE (remoteUuid IS NULL OR "
                                   "remoteUuid = \"\") AND remoteId != 0 ")
                            .arg(tableNameForEntity(type))))
        return ids;
    while (query.next())
        ids.append(query.value(0).toULongLong());
    return ids;
}

quint64 IdConverterMapperImpl::remoteId(const QString &uuid, EntityType type) const
{
    return lookup(tableNameForEntity(type), QStringLiteral("remoteId"),
                  QStringLiteral("remoteUuid"), uuid)
            .toULongLong();
}

QString IdConverterMapperImpl::remoteUuid(quint64 id, EntityType type) const
{
    return lookup(tableNameForEntity(type), QStringLiteral("remoteUuid"),
                  QStringLiteral("remoteId"), id)
            .toString();
}

QVariant IdConverterMapperImpl::lookup(const QString &table, const QString &selectColumn,
                                       const QString &whereColumn, const QVariant &value) const
{
    SqliteQuery query(database());
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:searchFor")
                               .arg(selectColumn, table, whereColumn)))
        return QVariant();
    query.bindValue(":searchFor", value);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}
