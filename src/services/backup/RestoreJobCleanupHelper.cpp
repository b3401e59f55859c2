#include "RestoreJobCleanupHelper.h"

#include <QStringList>

#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"

namespace {

// Tables some libraries lack: a failure here is logged by the database
// layer and the clean-up goes on.
void restoreCleanupPerTable(const SqliteDatabase::Pointer &database, const QString &statement,
                            const QStringList &tables)
{
    for (const QString &table : tables) {
        SqliteQuery query(database);
        query.exec(statement.arg(table));
    }
}

} // namespace

bool RestoreJobCleanupHelper::cleanup(const SqliteDatabase::Pointer &database)
{
    SqlTransaction transaction(database);
    try {
        ExceptionSqlQuery query(database);
        query.exec(QStringLiteral("DELETE from LastReadStates"));
        // The documents of shared groups; evaluated afresh wherever used, so
        // it must be used before their RemoteDocuments rows go.
        query.exec(QStringLiteral("CREATE TEMP VIEW RemovedDocumentIds AS SELECT documentId "
                                  "FROM RemoteDocuments WHERE groupId != 0"));
        query.exec(QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId IN "
                                  "(SELECT id FROM FileHighlights WHERE documentId IN "
                                  "(SELECT documentId FROM RemovedDocumentIds))"));
        restoreCleanupPerTable(database,
                               QStringLiteral("DELETE FROM %1 WHERE documentId IN "
                                              "(SELECT documentId FROM RemovedDocumentIds)"),
                               {"FileHighlights", "DocumentUrls", "DocumentFoldersBase",
                                "DocumentContributors", "DocumentKeywords", "DocumentFolders",
                                "DocumentReferences", "DocumentTags", "DocumentZotero",
                                "DocumentCanonicalIds", "DocumentNotes", "DocumentVersion",
                                "DocumentDetailsBase", "DocumentFiles", "FileNotes"});
        query.exec(QStringLiteral("DELETE FROM RemoteFolders WHERE groupId != 0"));
        query.exec(QStringLiteral("DELETE FROM SyncTokens WHERE groupId > 0"));
        // Deletions are asked for again from the epoch.
        query.exec(QStringLiteral("UPDATE SyncTokens SET token = '1970-01-01T00:00:00Z' "
                                  "WHERE type = 'FilesDeleted' OR type = 'DocumentsDeleted' "
                                  "OR type = 'AnnotationsDeleted'"));
        restoreCleanupPerTable(database,
                               QStringLiteral("UPDATE %1 SET status = 'ObjectCreated' "
                                              "WHERE status != 'ObjectRemoved'"),
                               {"DocumentFolders", "RemoteFolders", "RemoteDocuments",
                                "RemoteDocumentNotes", "RemoteFileNotes", "RemoteFileHighlights"});
        query.exec(QStringLiteral("UPDATE RemoteDocuments SET remoteUuid = Null "
                                  "WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteDocuments SET remoteId = 0 WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE DocumentFiles SET remoteFileUuid = ''"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET remoteUuid = Null "
                                  "WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET remoteId = Null WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET parentRemoteId = Null "
                                  "WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET version = 0 WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFileNotes SET revision = 0"));
        query.exec(QStringLiteral("UPDATE RemoteFileHighlights SET revision = 0"));
        // Pending deletions are dropped; the status reset above spared them.
        restoreCleanupPerTable(database,
                               QStringLiteral("DELETE from %1 WHERE status = '%2'")
                                       .arg(QStringLiteral("%1"), QStringLiteral("ObjectRemoved")),
                               {"RemoteFolders", "RemoteDocumentNotes", "RemoteFileNotes",
                                "RemoteDocuments", "RemoteFileHighlights"});
        query.exec(
                QStringLiteral("DELETE from RemoteDocumentNotes WHERE "
                               "RemoteDocumentNotes.uuid NOT IN (SELECT uuid FROM DocumentNotes)"));
        query.exec(QStringLiteral("DELETE from FileNotes WHERE uuid NOT IN "
                                  "(SELECT uuid FROM RemoteFileNotes)"));
        query.exec(QStringLiteral("DELETE from RemoteFileNotes WHERE uuid NOT IN "
                                  "(SELECT uuid FROM FileNotes)"));
        query.exec(QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId IN "
                                  "(SELECT id FROM FileHighlights WHERE uuid NOT IN "
                                  "(SELECT uuid FROM RemoteFileHighlights))"));
        query.exec(QStringLiteral("DELETE from FileHighlights WHERE FileHighlights.uuid NOT IN "
                                  "(SELECT uuid FROM RemoteFileHighlights)"));
        query.exec(QStringLiteral("DELETE from RemoteFileHighlights WHERE uuid NOT IN "
                                  "(SELECT uuid FROM FileHighlights)"));
        query.exec(QStringLiteral("DELETE FROM ZoteroDocumentsApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroFilesApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroFoldersApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroInformationApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroNotesApi"));
        query.exec(QStringLiteral("DELETE from Documents WHERE id IN "
                                  "(SELECT documentId FROM RemovedDocumentIds)"));
        query.exec(QStringLiteral("DELETE from Groups WHERE id > 0"));
        query.exec(QStringLiteral("UPDATE Groups SET status = 'ObjectModified' WHERE id = 0"));
        query.exec(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId != 0"));
        query.exec(QStringLiteral("DELETE FROM RemoteDocumentNotes WHERE RemoteDocumentNotes.uuid "
                                  "IN (SELECT uuid FROM DocumentNotes "
                                  "WHERE length(DocumentNotes.text) = 0)"));
        query.exec(
                QStringLiteral("DELETE FROM DocumentNotes WHERE length(DocumentNotes.text) = 0"));
        query.exec(QStringLiteral("DROP VIEW RemovedDocumentIds"));
    } catch (const ExceptionSqlQuery::Exception &exception) {
        LOG << "RestoreJobCleanupHelper::cleanup failed:" << exception.error()
            << "\nQuery:" << exception.query;
        transaction.rollback();
        transaction.end();
        return false;
    }
    return transaction.end();
}
