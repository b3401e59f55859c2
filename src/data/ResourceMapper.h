#pragma once

#include <QHash>
#include <QString>

#include "data/Resource.h"
#include "localData/MapperBase.h"

class SqlQuery;

// The Resources table of the library database: message icons by id, stored
// as PNG.
class ResourceMapper : public MapperBase
{
public:
    ResourceMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    void save(const Resource &resource);
    void saveAll(const QHash<QString, Resource> &resources);
    // A resource with an empty id when there is none.
    Resource fetch(const QString &id);
    QHash<QString, Resource> fetchAll();

private:
    static Resource readResource(SqlQuery *query);
};
