/*
 * Keeps one timestamp text per group and kind of change in SyncTokens, read and written through
 * cached queries. The setters funnel into setSyncTokenFromISODate(): a uuid first becomes a local
 * group id, a date header becomes ISO text, and the value is checked and stored at the end of that
 * path. Kinds are stored by key text, so reading, writing and resetting must spell them alike,
 * through StoredEnumText::key().
 */
#include "SyncTokenMapper.h"

#include "data/StoredEnumText.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/text/DateUtils.h"

const char *const SyncTokenMapper::DELETED_RESET_TIMESTAMP = "2013-01-01T00:00:00Z";
// lastSyncToken() hands this out when it finds no row, and isDefaultToken() compares against this
// exact text.
const char *const SyncTokenMapper::DEFAULT_ISO8601_TIMESTAMP = "1970-01-01T00:00:00Z";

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

SyncTokenMapper::SyncToken SyncTokenMapper::lastSyncToken(int groupId, TokenType type)
{
    SyncToken result;
    result.groupId = groupId;
    result.type = type;
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT token FROM SyncTokens WHERE type = :type and groupId = :groupId "));
    query->bindValue(":type", StoredEnumText::key(type));
    query->bindValue(":groupId", groupId);
    // A failed query is treated like a missing row. Without a row, DocumentsModified yields the
    // 1970 time, while FilesAdded keeps the empty token.
    if (query->exec() && query->next())
        result.token = query->value(0).toString();
    else if (type != FilesAdded)
        result.token = QLatin1String(DEFAULT_ISO8601_TIMESTAMP);
    // The value has been copied into result by now, so the cached query can be released for its
    // next use.
    query->reset();
    return result;
}

SyncTokenMapper::SyncToken SyncTokenMapper::lastSyncTokenFromUuid(const QString &groupUuid,
                                                                  TokenType type)
{
    return lastSyncToken(localGroupId(groupUuid), type);
}

void SyncTokenMapper::setSyncTokenFromDateHeader(int groupId, TokenType type,
                                                 const QString &dateHeader)
{
    setSyncTokenFromISODate(groupId, type, DateUtils::dateHeaderRFC822toISO8601(dateHeader));
}

void SyncTokenMapper::setSyncTokenFromUuid(const QString &groupUuid, TokenType type,
                                           const QString &dateHeader)
{
    setSyncTokenFromDateHeader(localGroupId(groupUuid), type, dateHeader);
}

int SyncTokenMapper::localGroupId(const QString &groupUuid)
{
    if (groupUuid.isEmpty())
        return 0;
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT id FROM Groups WHERE remoteUuid = :remoteGroupUuid"));
    query->bindValue(":remoteGroupUuid", groupUuid);
    // Stays -1 both when no row matches and when the query fails.
    int result = -1;
    if (query->exec() && query->next())
        result = query->value(0).toInt();
    query->reset();
    return result;
}

// True for both fallbacks of lastSyncToken(), the empty text and the 1970 time, and so for a group
// that has no stored token of that kind.
bool SyncTokenMapper::isDefaultToken(const SyncToken &token)
{
    return token.token.isEmpty() || token.token == QLatin1String(DEFAULT_ISO8601_TIMESTAMP);
}

void SyncTokenMapper::setSyncTokenFromISODate(int groupId, TokenType type, const QString &isoDate)
{
    // Parsed before anything is written, so a bad text leaves the previously stored token in
    // place.
    const QDateTime time = DateUtils::fromISO8601(isoDate);
    if (!time.isValid()) {
        LOG << "Sync Token " << isoDate << " of type " << int(type) << " and groupId = " << groupId
            << " is not a valid iso8601 date";
        return;
    }
    // A token says everything before it was had. Once a commit of this
    // connection failed, what it carried is in memory only, and no later run
    // writes it again (it finds nothing new to apply): the tokens stay until
    // the library is opened again, whose first run fetches it anew.
    if (database() && database()->failedCommits() > 0) {
        LOG << "Sync token of type" << int(type) << "and groupId =" << groupId
            << "kept: a commit of the library failed since it was opened";
        return;
    }
    CORVANTA_LOG_AT(DebugLog::Verbose) << "Saving sync Token " << isoDate << " of type "
                                       << int(type) << " and groupId = " << groupId;
    // OR REPLACE acts on a uniqueness conflict: that a group and type keep a single row rests on
    // the table's key, not on this statement.
    SqlQuery *query
            = cachedQuery(QStringLiteral("INSERT OR REPLACE INTO SyncTokens (token, groupId, type) "
                                         "VALUES (:token, :groupId, :type)"));
    query->bindValue(":token", DateUtils::toISO8601(time));
    query->bindValue(":groupId", groupId);
    query->bindValue(":type", StoredEnumText::key(type));
    query->exec();
}

void SyncTokenMapper::reset(TokenType type)
{
    const QString name = StoredEnumText::key(type);
    // The key text decides: FilesDeleted, DocumentsDeleted and AnnotationsDeleted contain
    // "Deleted" and are set to the 2013 time, the other kinds lose their rows. UPDATE creates no
    // row, so a deleted kind that had none still reads as the 1970 time afterwards. In the DELETE
    // text, arg() fills the lowest-numbered marker present, which is why a lone %2 works.
    SqlQuery *query = name.contains(QLatin1String("Deleted"))
            ? cachedQuery(QStringLiteral("UPDATE SyncTokens SET token = '%1' WHERE type = '%2'")
                                  .arg(QLatin1String(DELETED_RESET_TIMESTAMP), name))
            : cachedQuery(QStringLiteral("DELETE FROM SyncTokens WHERE type = '%2'").arg(name));
    query->exec();
}

void SyncTokenMapper::resetAll()
{
    // Walks the enumeration itself, so a kind added to TokenType is reset too without a change
    // here.
    const QMetaEnum types = QMetaEnum::fromType<TokenType>();
    for (int i = 0; i < types.keyCount(); ++i) {
        if (types.value(i) != Unknown)
            reset(static_cast<TokenType>(types.value(i)));
    }
}

#include "moc_SyncTokenMapper.cpp"
