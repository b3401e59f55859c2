#include "SyncTokenMapper.h"

#include "data/StoredEnumText.h"
#include "shared/sqlite/SqlQuery.h"

const char *const SyncTokenMapper::DELETED_RESET_TIMESTAMP = "2013-01-01T00:00:00Z";

QExplicitlySharedDataPointer<SyncTokenMapper>
SyncTokenMapper::create(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
{
    return QExplicitlySharedDataPointer<SyncTokenMapper>(
            new SyncTokenMapper(database, errorHandler));
}

SyncTokenMapper::SyncTokenMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

SyncTokenMapper::~SyncTokenMapper() = default;

void SyncTokenMapper::reset(TokenType type)
{
    const QString name = StoredEnumText::key(type);
    SqlQuery *query = name.contains(QLatin1String("Deleted"))
            ? cachedQuery(QStringLiteral("UPDATE SyncTokens SET token = '%1' WHERE type = '%2'")
                                  .arg(QLatin1String(DELETED_RESET_TIMESTAMP), name))
            : cachedQuery(QStringLiteral("DELETE FROM SyncTokens WHERE type = '%2'").arg(name));
    query->exec();
}
