/*
 * Reads and writes two tables: CanonicalDocuments holds the catalogue records, and
 * DocumentCanonicalIds ties a document id to a record's row with the time of linking. Callers know
 * records by uuid while the link table uses row ids, so save hands back the row id that
 * saveCanonicalLink needs, and the reads that follow a link join the tables. A read that fails
 * looks the same to the caller as one that finds nothing.
 */
#include "CanonicalDocumentMapper.h"

#include <QDateTime>

#include "shared/sqlite/SqlQuery.h"

CanonicalDocumentMapper::CanonicalDocumentMapper(SqliteDatabase::Pointer database,
                                                 SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

// Looks the uuid up first, so that a known record keeps its row id and the links that point to it
// still hold.
int CanonicalDocumentMapper::save(const CanonicalDocument &document)
{
    const int existing = canonicalDocumentMapperUuidId(document.id());
    if (existing != 0) {
        SqlQuery *query = cachedQuery(QStringLiteral(
                "UPDATE CanonicalDocuments SET uuid = :uuid, catalogUrl = :catalogUrl, downloadUrl "
                "= :downloadUrl, lastModified = :lastModified WHERE uuid = :uuid"));
        // The shared helper binds four names, so the UPDATE and the INSERT must both use exactly
        // these.
        queryBindValues(query, document);
        query->exec();
        return existing;
    }
    SqlQuery *query = cachedQuery(QStringLiteral(
            "INSERT INTO CanonicalDocuments (uuid, catalogUrl, downloadUrl, lastModified) VALUES "
            "(:uuid, :catalogUrl, :downloadUrl, :lastModified)"));
    queryBindValues(query, document);
    // The last row id of a failed insert belongs to another row.
    if (!query->exec())
        return 0;
    return static_cast<int>(database()->lastInsertRowId());
}

CanonicalDocument CanonicalDocumentMapper::fetch(const QString &canonicalId)
{
    if (canonicalId.isEmpty())
        return CanonicalDocument();
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT catalogUrl, downloadUrl, lastModified FROM "
                                         "CanonicalDocuments WHERE uuid = :canonicalId"));
    query->bindValue(":canonicalId", canonicalId);
    if (!query->exec() || !query->next())
        return CanonicalDocument();
    // The metadata is not stored, so a record read back has none, even if the saved one did.
    CanonicalDocument document(canonicalId);
    document.setCatalogUrl(QUrl(query->value(0).toString(), QUrl::TolerantMode));
    document.setDownloadUrl(QUrl(query->value(1).toString(), QUrl::TolerantMode));
    document.setLastModified(query->value(2).toULongLong());
    // Only one row is read, so the statement is reset here rather than left standing in the middle
    // of its result.
    query->reset();
    return document;
}

QList<int> CanonicalDocumentMapper::fetchDocumentIds(const QString &canonicalId)
{
    QList<int> ids;
    // The inner joins also leave out links whose record or document row is gone.
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT documentId FROM DocumentCanonicalIds JOIN CanonicalDocuments ON "
            "DocumentCanonicalIds.canonicalId = CanonicalDocuments.id JOIN Documents ON "
            "DocumentCanonicalIds.documentId = Documents.id WHERE CanonicalDocuments.uuid = "
            ":canonicalId AND Documents.deletionPending = :deletionPending"));
    query->bindValue(":canonicalId", canonicalId);
    query->bindValue(":deletionPending", false);
    if (!query->exec())
        return ids;
    while (query->next())
        ids.append(query->value(0).toInt());
    return ids;
}

QString CanonicalDocumentMapper::fetchCanonicalId(int documentId, uint *linkTime)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT uuid,timestamp FROM DocumentCanonicalIds JOIN "
                           "CanonicalDocuments ON CanonicalDocuments.id = "
                           "DocumentCanonicalIds.canonicalId WHERE documentId = :documentId"));
    query->bindValue(":documentId", documentId);
    if (!query->exec() || !query->next())
        return QString();
    const QString uuid = query->value(0).toString();
    // The time is written only when a row was found, so the caller's start value survives
    // otherwise: the cache passes 0 and then sees a link that is too old. Callers that don't need
    // the time pass null.
    if (linkTime)
        *linkTime = query->value(1).toUInt();
    query->reset();
    return uuid;
}

void CanonicalDocumentMapper::saveCanonicalLink(int documentId, int canonicalRowId)
{
    // OR REPLACE acts on a uniqueness conflict, so one link per document depends on documentId
    // being unique in the table. Linking again also renews the timestamp, from which the cache
    // reckons the link's age.
    SqlQuery *query = cachedQuery(QStringLiteral(
            "INSERT OR REPLACE INTO DocumentCanonicalIds (documentId,canonicalId,timestamp) VALUES "
            "(:documentId,:canonicalId,:timestamp)"));
    query->bindValue(":documentId", documentId);
    query->bindValue(":canonicalId", canonicalRowId);
    query->bindValue(":timestamp", static_cast<qint64>(QDateTime::currentSecsSinceEpoch()));
    query->exec();
}

void CanonicalDocumentMapper::removeCanonicalLink(int documentId)
{
    // Only the link goes; the record's row stays, since other documents may be linked to it.
    SqlQuery *query = cachedQuery(
            QStringLiteral("DELETE FROM DocumentCanonicalIds WHERE documentId = :documentId"));
    query->bindValue(":documentId", documentId);
    query->exec();
}

int CanonicalDocumentMapper::canonicalDocumentMapperUuidId(const QString &canonicalId)
{
    // The uuid comes from the web service: bound, never pasted into the text.
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT id from CanonicalDocuments WHERE uuid = :uuid"));
    query->bindValue(":uuid", canonicalId);
    if (!query->exec() || !query->next())
        return 0;
    const int id = query->value(0).toInt();
    query->reset();
    return id;
}

void CanonicalDocumentMapper::queryBindValues(SqlQuery *query, const CanonicalDocument &document)
{
    query->bindValue(":uuid", document.id());
    query->bindValue(":catalogUrl", document.catalogUrl().toString());
    query->bindValue(":downloadUrl", document.downloadUrl().toString());
    query->bindValue(":lastModified", static_cast<qulonglong>(document.lastModified()));
}
