#include "RestoreJobCleanupHelper.h"

#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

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

// A setting that names an account, a key, a server or a place on disk, by
// its key or its value: the file's word on any of these is nobody's.
bool restoreCleanupIsForeignSetting(const QString &key, const QString &value)
{
    static const QRegularExpression naming(
            QStringLiteral("server|proxy|oauth|token|secret|password|key|user|account|owner|"
                           "session|path|folder|location|dir|url|host|port|email|debug"),
            QRegularExpression::CaseInsensitiveOption);
    return key.contains(naming) || value.contains(QLatin1String("://"))
            || value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1Char('~'))
            || value.contains(QLatin1Char('\\'));
}

// The path with its links resolved, as far as it exists.
QString restoreCleanupResolved(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest = QLatin1Char('/') + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).absolutePath();
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

// The folders this account's library keeps its files in.
QStringList restoreCleanupLibraryFolders()
{
    QStringList folders {Locations::dataLocation(), Locations::downloadLocation()};
    folders.append(Settings::global()->value(Settings::Organiser_OrganiserLocation).toString());
    QStringList resolved;
    for (const QString &folder : qAsConst(folders)) {
        if (!folder.isEmpty())
            resolved.append(restoreCleanupResolved(folder));
    }
    return resolved;
}

// Whether a stored file URL names a file inside one of the folders; a link
// inside that leads out counts as outside.
bool restoreCleanupIsInside(const QString &storedUrl, const QStringList &folders)
{
    const QUrl url(storedUrl);
    if (!url.isLocalFile())
        return false;
    const QString path = restoreCleanupResolved(url.toLocalFile());
    for (const QString &folder : folders) {
        if (!path.isEmpty() && path.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The keys of the rows the statement selects (key, value) that pass.
QStringList
restoreCleanupSelectedKeys(const SqliteDatabase::Pointer &database, const QString &statement,
                           const std::function<bool(const QString &, const QString &)> &passes)
{
    QStringList keys;
    SqliteQuery query(database);
    if (!query.exec(statement))
        return keys;
    while (query.next()) {
        if (passes(query.value(0).toString(), query.value(1).toString()))
            keys.append(query.value(0).toString());
    }
    return keys;
}

void restoreCleanupDelete(ExceptionSqlQuery &query, const QString &statement,
                          const QStringList &keys)
{
    for (const QString &key : keys) {
        query.prepare(statement);
        query.bindValue(0, key);
        query.exec();
    }
}

} // namespace

bool RestoreJobCleanupHelper::dropForeignRows(const SqliteDatabase::Pointer &database,
                                              ExceptionSqlQuery &query)
{
    int dropped = 0;
    if (SqliteUtils::containsTable(database, QStringLiteral("Settings"))) {
        const QStringList settings = restoreCleanupSelectedKeys(
                database, QStringLiteral("SELECT key, value FROM Settings"),
                restoreCleanupIsForeignSetting);
        restoreCleanupDelete(query, QStringLiteral("DELETE FROM Settings WHERE key = ?"), settings);
        dropped += settings.size();
    }
    if (SqliteUtils::containsTable(database, QStringLiteral("Files"))) {
        const QStringList folders = restoreCleanupLibraryFolders();
        const QStringList files = restoreCleanupSelectedKeys(
                database, QStringLiteral("SELECT hash, localUrl FROM Files"),
                [&folders](const QString &, const QString &url) {
                    return !restoreCleanupIsInside(url, folders);
                });
        // The document keeps its file entry, as one not downloaded yet.
        restoreCleanupDelete(query, QStringLiteral("DELETE FROM Files WHERE hash = ?"), files);
        dropped += files.size();
    }
    if (dropped > 0)
        LOG << "Dropped" << dropped << "settings and file places of the restored library";
    return true;
}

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
        dropForeignRows(database, query);
    } catch (const ExceptionSqlQuery::Exception &exception) {
        LOG << "RestoreJobCleanupHelper::cleanup failed:" << exception.error()
            << "\nQuery:" << exception.query;
        transaction.rollback();
        transaction.end();
        return false;
    }
    return transaction.end();
}
