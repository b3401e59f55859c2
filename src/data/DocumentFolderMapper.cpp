/*
 * Reads and writes the rows that link documents to folders, each with a status stored as the name
 * DocumentMapper gives for the enum value. The link lists go through one row reader, which serves
 * both the mapper's cached queries and a load-ahead worker with a query of its own. The methods
 * that change rows return the result of exec: true says that the statement ran, not that a row
 * matched. Sync answers are confirmed by statements that check the row's present status, while the
 * mark and delete methods act whatever the status is.
 */
#include "DocumentFolderMapper.h"

#include "data/DocumentMapper.h"
#include "data/LoadSlicer.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteQuery.h"

namespace {

// Shared by the cached query and the worker's own query, so that both ways of loading give the
// same links.
const char NotRemovedLinksSql[]
        = "SELECT documentId, folderId FROM DocumentFolders WHERE status != :status";

// The links of the query's rows, to their end, or until stop is set (the
// load's slicer says when where none is given); false when a step failed
// or the reading stopped.
bool readLinks(SqlQuery *query, const std::atomic<bool> *stop,
               QList<DocumentFolderMapper::Link> *links)
{
    while (query->next()) {
        // Tested for each row before it is read, so a stop takes effect within one row. Relaxed
        // order is enough for a flag that only tells this loop to end.
        if (stop ? stop->load(std::memory_order_relaxed) : !LoadSlicer::pass())
            return false;
        // Lives until the end of the loop's pass, so both columns of the row are read under it.
        const SqliteQuery::RowLock lock(*query);
        links->append({query->intValue(0), query->intValue(1)});
    }
    // next() gives false at the end of the rows and after a failed step alike; the result code
    // tells the two apart.
    return query->lastResultCode() == 0;
}

} // namespace

DocumentFolderMapper::DocumentFolderMapper(SqliteDatabase::Pointer database,
                                           SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

DocumentFolderMapper::~DocumentFolderMapper() = default;

QList<DocumentFolderMapper::Link>
DocumentFolderMapper::documentFolders(RemoteEnums::RemoteStatusType status)
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT documentId, folderId FROM DocumentFolders WHERE status = :status"));
    query->bindValue(":status", DocumentMapper::statusName(status));
    return execAndReadDocumentFolderQuery(query);
}

QList<DocumentFolderMapper::Link> DocumentFolderMapper::documentFoldersNotRemoved()
{
    SqlQuery *query = cachedQuery(QString::fromLatin1(NotRemovedLinksSql));
    query->bindValue(":status", DocumentMapper::statusName(RemoteEnums::ObjectRemoved));
    return execAndReadDocumentFolderQuery(query);
}

std::unique_ptr<DocumentFolderMapper::LinksAhead>
DocumentFolderMapper::documentFoldersNotRemovedAhead()
{
    return LinksAhead::start(database(), [](const SqliteDatabase::Pointer &reader,
                                            const std::atomic<bool> &stop, QList<Link> *links) {
        // The worker gets a query of its own on the reader connection, since the cached ones
        // belong to the mapper's connection. The first step that fails ends the chain, and the
        // load reports false.
        SqlQuery query(reader, nullptr);
        return query.prepare(QString::fromLatin1(NotRemovedLinksSql))
                && query.bindValue(":status",
                                   DocumentMapper::statusName(RemoteEnums::ObjectRemoved))
                && query.exec() && readLinks(&query, &stop, links);
    });
}

QList<DocumentFolderMapper::Link>
DocumentFolderMapper::execAndReadDocumentFolderQuery(SqlQuery *query)
{
    QList<Link> links;
    // A failed exec gives an empty list. When a later step fails, or the load's slicer ends the
    // reading, the list holds the links read until then.
    if (query->exec())
        readLinks(query, nullptr, &links);
    return links;
}

bool DocumentFolderMapper::linkDocumentAndFolder(int documentId, int folderId, bool unchanged)
{
    // OR REPLACE works through a uniqueness constraint of the table: without one that covers the
    // pair, linking twice would add a second row. The new row carries only the status chosen here,
    // so a pending removal of the same pair is forgotten.
    SqlQuery *query = cachedQuery(
            QStringLiteral("INSERT OR REPLACE INTO DocumentFolders (documentId, folderId, status) "
                           "VALUES (:documentId, :folderId, :status)"));
    query->bindValue(":documentId", documentId);
    query->bindValue(":folderId", folderId);
    query->bindValue(":status",
                     DocumentMapper::statusName(unchanged ? RemoteEnums::ObjectUnchanged
                                                          : RemoteEnums::ObjectCreated));
    return query->exec();
}

// Changes an existing row only: a pair without a row stays without one, and no error comes of it.
// The present status is not looked at, so an answer from the server belongs in the confirm methods
// instead.
bool DocumentFolderMapper::markDocumentFolderAs(int documentId, int folderId,
                                                RemoteEnums::RemoteStatusType status)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("UPDATE DocumentFolders SET status = :status WHERE "
                                         "documentId = :documentId AND folderId = :folderId"));
    query->bindValue(":status", DocumentMapper::statusName(status));
    query->bindValue(":documentId", documentId);
    query->bindValue(":folderId", folderId);
    return query->exec();
}

bool DocumentFolderMapper::markDocumentFolderAsUnmodified(int documentId, int folderId)
{
    return markDocumentFolderAs(documentId, folderId, RemoteEnums::ObjectUnchanged);
}

bool DocumentFolderMapper::markDocumentFolderAsRemoved(int documentId, int folderId)
{
    return markDocumentFolderAs(documentId, folderId, RemoteEnums::ObjectRemoved);
}

bool DocumentFolderMapper::deleteDocumentFolder(int documentId, int folderId)
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "DELETE FROM DocumentFolders WHERE documentId = :documentId AND folderId = :folderId"));
    query->bindValue(":documentId", documentId);
    query->bindValue(":folderId", folderId);
    return query->exec();
}

// Example: document 7 is put in folder 3 and the link is sent. If it is marked removed before the
// answer comes, the condition on the status matches no row, and documentFolders(ObjectRemoved)
// still lists the link for its removal to be sent.
bool DocumentFolderMapper::confirmDocumentFolderPut(int documentId, int folderId)
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "UPDATE DocumentFolders SET status = :status WHERE documentId = :documentId AND "
            "folderId = :folderId AND status != :removed"));
    query->bindValue(":status", DocumentMapper::statusName(RemoteEnums::ObjectUnchanged));
    query->bindValue(":removed", DocumentMapper::statusName(RemoteEnums::ObjectRemoved));
    query->bindValue(":documentId", documentId);
    query->bindValue(":folderId", folderId);
    return query->exec();
}

// The mirror case: document 7 is taken out of folder 3, then linked again before the answer comes.
// linkDocumentAndFolder has by then replaced the removed row with a created one, so nothing is
// deleted and the new link survives.
bool DocumentFolderMapper::confirmDocumentFolderRemoval(int documentId, int folderId)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("DELETE FROM DocumentFolders WHERE documentId = :documentId AND "
                           "folderId = :folderId AND status = :removed"));
    query->bindValue(":removed", DocumentMapper::statusName(RemoteEnums::ObjectRemoved));
    query->bindValue(":documentId", documentId);
    query->bindValue(":folderId", folderId);
    return query->exec();
}

// Drops the folder's links whatever their status, so no row marked removed is left for a sync to
// find.
bool DocumentFolderMapper::deleteDocumentsFromFolder(int folderId)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("DELETE FROM DocumentFolders WHERE folderId = :id"));
    query->bindValue(":id", folderId);
    return query->exec();
}

int DocumentFolderMapper::localFolderIdFromUuid(const QString &folderUuid)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT folderId FROM RemoteFolders WHERE remoteUuid = :folderUuid"));
    query->bindValue(":folderUuid", folderUuid);
    int folderId = 0;
    readQueryInt(query, &folderId);
    return folderId;
}

QList<int> DocumentFolderMapper::documentsFromFolder(const QString &folderUuid)
{
    // An unknown uuid gives folder id 0, and the query then looks for links of folder 0. Links
    // marked removed are listed too, as the status is not part of the condition.
    const int folderId = localFolderIdFromUuid(folderUuid);
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT documentId FROM DocumentFolders WHERE folderId = :folderId"));
    query->bindValue(":folderId", folderId);
    QList<int> documents;
    readQueryListInt(query, &documents);
    return documents;
}

QList<int> DocumentFolderMapper::documentsFromFolderWithStatus(int folderId,
                                                               RemoteEnums::RemoteStatusType status)
{
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT documentId FROM DocumentFolders WHERE "
                                                 "folderId = :folderId AND status = :status"));
    query->bindValue(":folderId", folderId);
    query->bindValue(":status", DocumentMapper::statusName(status));
    QList<int> documents;
    readQueryListInt(query, &documents);
    return documents;
}

void DocumentFolderMapper::readQueryInt(SqlQuery *query, int *result)
{
    // Without a row, or when exec fails, the caller's value stays as it was; localFolderIdFromUuid
    // relies on this for its 0.
    if (query->exec() && query->next()) {
        *result = query->value(0).toInt();
        // Only the first row is wanted. A statement left standing on a row would keep SQLite's
        // read open, so it is reset here rather than at its next use.
        query->reset();
    }
}

void DocumentFolderMapper::readQueryListInt(SqlQuery *query, QList<int> *result)
{
    if (!query->exec())
        return;
    // Appends to what the list already holds. A value that does not convert to a number is added
    // as 0.
    while (query->next())
        result->append(query->value(0).toInt());
}

QDebug operator<<(QDebug debug, const DocumentFolderMapper::Link &link)
{
    QDebugStateSaver saver(debug);
    // The numbers printed are the link's local integer ids, the folder's first.
    debug.nospace() << "DocumentFolderMapper::DocumentFolder(folderUuid " << link.folderId
                    << ", documentUuid " << link.documentId << ") ";
    return debug;
}
