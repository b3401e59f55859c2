/*
 * Replaces a document's partners by deleting its rows and inserting the new ones, and loads them
 * by grouping rows on the first uuid. Pairs of vanished documents are purged on destruction.
 */
#include "NotDuplicatesMapper.h"

#include "shared/sqlite/SqlQuery.h"

NotDuplicatesMapper::NotDuplicatesMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(std::move(database), errorHandler)
{
}

NotDuplicatesMapper::~NotDuplicatesMapper()
{
    // Runs in the destructor body, while the base class's query cache and database are still
    // alive.
    cleanup();
}

bool NotDuplicatesMapper::areNotDuplicates(const QString &, const QString &) const
{
    return true;
}

QStringList NotDuplicatesMapper::filterCluster(const QStringList &) const
{
    return QStringList();
}

void NotDuplicatesMapper::save(const QString &uuid, const QSet<QString> &otherUuids)
{
    // Only rows with the document in first place are removed; with an empty set nothing follows.
    SqlQuery *remove = cachedQuery(QStringLiteral("DELETE from NotDuplicates where uuid1 = :uuid1"));
    remove->bindValue(":uuid1", uuid);
    remove->exec();

    SqlQuery *insert = cachedQuery(QStringLiteral("INSERT or ignore into NotDuplicates values (:uuid1, :uuid2)"));
    for (const QString &other : otherUuids) {
        insert->bindValue(":uuid1", uuid);
        insert->bindValue(":uuid2", other);
        insert->exec();
    }
}

QHash<QString, QSet<QString>> NotDuplicatesMapper::fetchAll()
{
    QHash<QString, QSet<QString>> pairs;
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT * from NotDuplicates"));
    // A failed query returns an empty hash, which looks the same as an empty table.
    if (!query->exec())
        return pairs;
    while (query->next())
        pairs[query->value(0).toString()].insert(query->value(1).toString());
    return pairs;
}

void NotDuplicatesMapper::cleanup()
{
    cachedQuery(QStringLiteral("DELETE from NotDuplicates where uuid1 not in ( select uuid from documents ) "
                               "or uuid2 not in ( select uuid from documents )"))
        ->exec();
}
