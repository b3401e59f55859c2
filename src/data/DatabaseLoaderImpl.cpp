#include "DatabaseLoaderImpl.h"

// Outside any namespace, as the resource initialiser requires.
static void registerDatabaseSchemaResources()
{
    Q_INIT_RESOURCE(databaseSchema);
}

QStringList DatabaseLoaderImpl::schemaPaths()
{
    registerDatabaseSchemaResources();
    return {QStringLiteral(":/DataStoreSchema.sql"), QStringLiteral(":/RemoteDataStoreSchema.sql")};
}
