#pragma once

#include "localData/MapperBase.h"
#include "localData/NotDuplicatesManager.h"

// Stores the not-duplicate decisions in the table "NotDuplicates" of the
// library database. It only saves and loads: the questions are answered by
// the in-memory keeper built from fetchAll().
class NotDuplicatesMapper : public MapperBase, public NotDuplicatesManager
{
public:
    NotDuplicatesMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    ~NotDuplicatesMapper() override;

    bool areNotDuplicates(const QString &uuid1, const QString &uuid2) const override;
    QStringList filterCluster(const QStringList &uuids) const override;
    void save(const QString &uuid, const QSet<QString> &otherUuids) override;
    using NotDuplicatesManager::save;
    QHash<QString, QSet<QString>> fetchAll() override;

    // Drops pairs naming a document that no longer exists.
    void cleanup();
};
