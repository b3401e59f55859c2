#pragma once

#include <QList>
#include <QString>

#include "data/CanonicalDocument.h"
#include "localData/MapperBase.h"

class SqlQuery;

// Stores catalogue records and the link of each library document to its
// record, so that a known link needs no question to the web service.
class CanonicalDocumentMapper : public MapperBase
{
public:
    CanonicalDocumentMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    // Updates the row of the record's uuid or inserts one; the row id.
    int save(const CanonicalDocument &document);
    // A record with an empty id when none is stored.
    CanonicalDocument fetch(const QString &canonicalId);
    // Documents waiting for deletion are left out.
    QList<int> fetchDocumentIds(const QString &canonicalId);
    // A null string, and the time untouched, for a document without a link.
    QString fetchCanonicalId(int documentId, uint *linkTime);
    // Replaces an earlier link of the document.
    void saveCanonicalLink(int documentId, int canonicalRowId);
    void removeCanonicalLink(int documentId);
    // 0 when the uuid is not stored.
    int canonicalDocumentMapperUuidId(const QString &canonicalId);
    static void queryBindValues(SqlQuery *query, const CanonicalDocument &document);
};
