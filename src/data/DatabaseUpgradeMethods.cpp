/*
 * Brings an existing library database to newer table layouts step by step and converts or repairs
 * its rows on the way. A step either alters a table in place or rebuilds it: create a table with
 * the prefix New, copy the rows, drop the old table and rename the new one. Later steps build on
 * tables and columns of earlier ones, so the order of versions matters, and many steps are meant
 * for one run, as they create tables without a check or multiply values. Words such as 'true' and
 * 'ObjectCreated' are stored and compared as text, which makes their spelling part of the schema.
 */
#include "DatabaseUpgradeMethods.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <QVector>

#include <initializer_list>

#include "data/DataCleaner.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "data/SqliteTableSchemaModifier.h"
#include "data/SyncTokenMapper.h"
#include "libCorvanta/Uuid.h"
#include "services/backup/BackupService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/text/DateUtils.h"
#include "shared/text/NoteFormatter.h"

namespace {

// An autoincrement counter, 0 when the table has none.
int saveAutoIncrementValue(SqliteDatabase::Pointer database, const QString &table)
{
    // SQLite keeps the highest id an AUTOINCREMENT table has used in SQLITE_SEQUENCE and deletes
    // that row together with the table. A rebuild therefore reads the value before the DROP and
    // restores it at the end.
    ExceptionSqlQueryToLog query(database);
    query.prepare(QStringLiteral("SELECT seq FROM SQLITE_SEQUENCE WHERE name = :table"));
    query.bindValue(":table", table);
    query.exec();
    return query.next() ? query.value(0).toInt() : 0;
}

// Tells from the column names of a result whether a table already has the new layout. The callers
// pass SELECT * with LIMIT 0 or 1, as the names are known without reading the table. The query is
// finished before the return, because an open SELECT would keep SQLite from dropping the table in
// a rebuild that follows.
bool hasResultColumn(ExceptionSqlQueryToLog &query, const QString &sql, const QString &column)
{
    query.exec(sql);
    const bool found = SqliteUtils::columnIndex(&query, column) >= 0;
    query.finish();
    return found;
}

// Runs the statements in the given order through one query object. It opens no transaction, so a
// caller whose statements belong together has to put one around the call.
void execAll(SqliteDatabase::Pointer database, std::initializer_list<const char *> statements)
{
    ExceptionSqlQueryToLog query(database);
    for (const char *sql : statements)
        query.exec(QString::fromLatin1(sql));
}

// Collects the uuids of a table that have no row in its sync table. A set is returned, so a uuid
// shared by several rows counts once; the sync tables have the uuid as primary key and take one
// row for it. The table names are written into the statement and must come from the code.
QSet<QString> findAnnotationsMissingRemoteEntries(SqlQuery *query, const QString &table,
                                                  const QString &remoteTable)
{
    QSet<QString> uuids;
    query->exec(QStringLiteral("SELECT uuid FROM %1 WHERE uuid NOT IN (SELECT uuid FROM %2)")
                        .arg(table, remoteTable));
    while (query->next())
        uuids.insert(query->value(0).toString());
    query->finish();
    return uuids;
}

// Of the rows sharing a uuid the first keeps it. A later row that was never
// uploaded gets a new uuid (and joins the missing set, so it gets a sync row);
// a later row of an uploaded uuid is a copy and goes, while the uuid's sync
// row stays with the row that kept the uuid. Uuids came from the server and
// are only ever bound, never written into a statement.
void findAndReplaceDuplicatedUuids(SqliteDatabase::Pointer database, const QString &table,
                                   const QString &remoteTable, QSet<QString> *missing)
{
    // Say rows 3, 7 and 9 share a uuid and row 3 is read first: it keeps the uuid, while 7 and 9
    // are put into duplicates. If the uuid has no sync row, or one with ObjectCreated, 7 and 9
    // each get a new uuid. If its status is ObjectUnchanged, 7 and 9 are deleted.
    ExceptionSqlQueryToLog query(database);
    QSet<QString> seen;
    QVector<QPair<qint64, QString>> duplicates;
    query.exec(QStringLiteral("SELECT id,uuid FROM %1").arg(table));
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        const QString uuid = query.value(1).toString();
        if (seen.contains(uuid)) {
            LOG << "Found duplicated UUID in " << table << " table " << id << " " << uuid;
            duplicates.append({id, uuid});
        } else {
            seen.insert(uuid);
        }
    }
    // The scan is over before a row is changed; an update of a table that is still being read
    // could bring a changed row up a second time.
    query.finish();

    QVector<QPair<qint64, QString>> toDelete;
    ExceptionSqlQueryToLog status(database);
    status.prepare(QStringLiteral("SELECT status FROM %1 WHERE uuid = :uuid").arg(remoteTable));
    ExceptionSqlQueryToLog update(database);
    update.prepare(QStringLiteral("UPDATE %1 SET uuid = :uuid WHERE id = :id").arg(table));
    for (const auto &duplicate : qAsConst(duplicates)) {
        bool replace = false;
        // A uuid without a sync row was never uploaded, so the later row may take another one. The
        // old uuid stays in the set, because the row that kept it still needs its sync row.
        if (missing->contains(duplicate.second)) {
            LOG << "Duplicate UUID has no entry in " << remoteTable;
            replace = true;
        } else {
            status.bindValue(":uuid", duplicate.second);
            status.exec();
            // ObjectCreated marks an item that exists only here and waits for its upload. Another
            // status means that the server knows the uuid, and the later row then counts as a
            // copy.
            const bool created
                    = status.next() && status.value(0).toString() == QLatin1String("ObjectCreated");
            status.finish();
            if (created) {
                LOG << "Duplicate UUID " << duplicate.second << " has entry in " << remoteTable
                    << " which is not yet synced";
                replace = true;
            } else {
                LOG << "Duplicate UUID " << duplicate.second << " has entry in " << remoteTable
                    << " which is already synced";
                toDelete.append(duplicate);
            }
        }
        if (!replace)
            continue;
        const QString uuid
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithCurlyBrackets);
        LOG << "Replaced UUID " << duplicate.second << " with " << uuid << " in " << table
            << " table";
        update.bindValue(":uuid", uuid);
        update.bindValue(":id", duplicate.first);
        update.exec();
        seen.insert(uuid);
        // Joining the missing set is what gets the new uuid a sync row: the caller writes one for
        // each member once the repair is done.
        missing->insert(uuid);
    }

    for (const auto &duplicate : qAsConst(toDelete)) {
        LOG << "Deleting already-synced item " << duplicate.first << " with UUID "
            << duplicate.second << " from " << table;
        // The rectangles of a highlight refer to it by id and are removed before it; left behind,
        // they would belong to no highlight.
        if (table == QLatin1String("FileHighlights")) {
            query.prepare(QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId = :id"));
            query.bindValue(":id", duplicate.first);
            query.exec();
        }
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(table));
        query.bindValue(":id", duplicate.first);
        query.exec();
    }
}

// Gives every annotation a unique uuid and a sync row.
void fixDuplicatedAnnotationUuids(SqliteDatabase::Pointer database)
{
    const QString highlights = QStringLiteral("FileHighlights");
    const QString remoteHighlights = QStringLiteral("RemoteFileHighlights");
    const QString notes = QStringLiteral("FileNotes");
    const QString remoteNotes = QStringLiteral("RemoteFileNotes");
    ExceptionSqlQueryToLog query(database);
    QSet<QString> missingHighlights
            = findAnnotationsMissingRemoteEntries(&query, highlights, remoteHighlights);
    QSet<QString> missingNotes = findAnnotationsMissingRemoteEntries(&query, notes, remoteNotes);
    if (!missingHighlights.isEmpty())
        LOG << "Found " << missingHighlights.size()
            << " highlights missing an entry in RemoteFileHighlights";
    if (!missingNotes.isEmpty())
        LOG << "Found " << missingNotes.size() << " notes missing an entry in RemoteFileNotes";
    // Both missing sets are complete before the repair starts, because the repair reads them to
    // decide between a new uuid and a deletion and then adds to them. The sync rows are written
    // last, when each uuid belongs to one annotation.
    findAndReplaceDuplicatedUuids(database, highlights, remoteHighlights, &missingHighlights);
    findAndReplaceDuplicatedUuids(database, notes, remoteNotes, &missingNotes);
    DatabaseUpgradeMethods::addMissingRemoteAnnotationEntry(&query, remoteHighlights,
                                                            missingHighlights);
    DatabaseUpgradeMethods::addMissingRemoteAnnotationEntry(&query, remoteNotes, missingNotes);
}

} // namespace

// Rebuilds Folders with an AUTOINCREMENT id and sets its counter by hand. With 7 as the highest id
// in Folders and 9 in RemoteFolders, seq becomes 10 and the next new folder gets 11. The copy
// gives NewFolders a counter row of its own, which the rename carries over to Folders; it is
// deleted first, as SQLITE_SEQUENCE would accept a second row of the same name.
void DatabaseUpgradeMethods::updateFolderTableDefinition(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {"CREATE TABLE NewFolders (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR NOT "
             "NULL, parentId INTEGER NOT NULL)",
             "INSERT INTO NewFolders SELECT id, name, parentId FROM Folders", "DROP TABLE Folders",
             "ALTER TABLE NewFolders RENAME TO Folders",
             "DELETE FROM SQLITE_SEQUENCE WHERE name = 'Folders'"});
    // Never reuse a folder id that the sync table still knows.
    const QString remoteFolders
            = SqliteUtils::containsTable(database, QStringLiteral("RemoteFolders"))
            ? QStringLiteral("UNION SELECT MAX(folderId) AS id FROM RemoteFolders")
            : QString();
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("INSERT INTO SQLITE_SEQUENCE (name, seq) VALUES ('Folders',(SELECT "
                              "MAX(id)+1 FROM (SELECT MAX(id) AS id FROM Folders %1)))")
                       .arg(remoteFolders));
    query.finish();
    transaction.end();
}

// Splits the old DocumentFiles, which held a URL in each row, into Files with one local URL for
// each hash and a new DocumentFiles that says which document has which hash. A Files table that
// exists means the split is done. Rows without a hash or a URL are logged and left out.
void DatabaseUpgradeMethods::updateFilesTableDefinition(SqliteDatabase::Pointer database)
{
    if (SqliteUtils::containsTable(database, QStringLiteral("Files")))
        return;
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("CREATE TABLE Files (hash CHAR[40] PRIMARY KEY,localUrl VARCHAR NOT "
                              "NULL)"));
    query.exec(QStringLiteral("CREATE TABLE NewDocumentFiles (documentId INTEGER NOT NULL,hash "
                              "CHAR[40] NOT NULL,remoteUrl VARCHAR NOT NULL)"));

    // A document keeps one attachment per hash, whether it had a local row,
    // a web row or both; only local URLs are kept.
    QVector<QPair<QString, QUrl>> localFiles;
    QMap<int, QStringList> documentHashes;
    query.exec(QStringLiteral("SELECT hash, url, documentId FROM DocumentFiles"));
    while (query.next()) {
        const QString hash = query.value(0).toString();
        const QUrl url(query.value(1).toString());
        const int documentId = query.value(2).toInt();
        if (hash.isEmpty()) {
            LOG << "ASSERT: (!hash.isEmpty())";
            continue;
        }
        if (url.isEmpty()) {
            LOG << "ASSERT: (!url.isEmpty())";
            continue;
        }
        // Local URLs, including those with the scheme broken, are kept even when the row names no
        // document. A web row without a document has nothing worth keeping and ends here. A local
        // row of document 0 is stored under key 0, which the loop that writes the links skips.
        if (url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("broken")) {
            localFiles.append({hash, url});
        } else if (documentId == 0) {
            LOG << "ASSERT: (documentId != 0)";
            continue;
        }
        QStringList &hashes = documentHashes[documentId];
        if (!hashes.contains(hash))
            hashes.append(hash);
    }
    query.finish();

    // The same hash can be in localFiles several times, once for each document that has the file,
    // but it is the primary key of Files. OR REPLACE lets the last URL win where a plain INSERT
    // would fail.
    query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO Files (hash, localUrl) VALUES (:hash, :localUrl)"));
    for (const auto &file : qAsConst(localFiles)) {
        query.bindValue(":hash", file.first);
        query.bindValue(":localUrl", file.second.toString());
        query.exec();
    }
    query.prepare(QStringLiteral("INSERT INTO NewDocumentFiles (documentId, hash, remoteUrl) "
                                 "VALUES (:documentId, :hash, :remoteUrl)"));
    for (auto it = documentHashes.constBegin(); it != documentHashes.constEnd(); ++it) {
        if (it.key() == 0) {
            LOG << "ASSERT: (documentId != 0)";
            continue;
        }
        for (const QString &hash : it.value()) {
            query.bindValue(":documentId", it.key());
            query.bindValue(":hash", hash);
            query.bindValue(":remoteUrl", QString(QLatin1String("")));
            query.exec();
        }
    }
    query.exec(QStringLiteral("DROP TABLE DocumentFiles"));
    query.exec(QStringLiteral("ALTER TABLE NewDocumentFiles RENAME TO DocumentFiles"));
    query.finish();
    transaction.end();
}

// Also called by the later steps that rebuild DocumentFiles, as dropping a table drops its indexes
// with it. IF NOT EXISTS lets it run on a table that still has them.
void DatabaseUpgradeMethods::addDocumentFilesIndexes(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE INDEX IF NOT EXISTS DocumentFiles_DocumentIdIndex ON "
             "DocumentFiles(documentId)",
             "CREATE INDEX IF NOT EXISTS DocumentFiles_HashIndex ON DocumentFiles(hash)"});
}

// SQLite cannot change a primary key in place, so the table is rebuilt with the pair of documentId
// and remoteId as key: document 4 may occur with remote ids 10 and 11, but not twice with 10.
// SELECT * copies by position, so the new table must list its columns in the order of the old one.
void DatabaseUpgradeMethods::updateRemoteDocumentsPrimaryKey(SqliteDatabase::Pointer database)
{
    if (!SqliteUtils::containsTable(database, QStringLiteral("RemoteDocuments")))
        return;
    SqlTransaction transaction(database);
    execAll(database,
            {"CREATE TABLE NewRemoteDocuments (documentId INTEGER, remoteId INTEGER, groupId "
             "INTEGER NOT NULL, status VARCHAR NOT NULL, PRIMARY KEY(documentId,remoteId))",
             "INSERT INTO NewRemoteDocuments SELECT * FROM RemoteDocuments",
             "DROP TABLE RemoteDocuments",
             "ALTER TABLE NewRemoteDocuments RENAME TO RemoteDocuments"});
    transaction.end();
}

// The message column tells the new layout from the old one: a table that has it keeps its rows,
// another is dropped and created empty. A library without the table is left without it.
void DatabaseUpgradeMethods::updateGroupMembersSchema(SqliteDatabase::Pointer database)
{
    if (!SqliteUtils::containsTable(database, QStringLiteral("GroupMembers")))
        return;
    ExceptionSqlQueryToLog query(database);
    if (hasResultColumn(query, QStringLiteral("SELECT * FROM GroupMembers LIMIT 1"),
                        QStringLiteral("message")))
        return;
    // The old member rows are not converted: the next sync fetches them again.
    query.exec(QStringLiteral("DROP TABLE GroupMembers"));
    query.exec(QStringLiteral("CREATE TABLE GroupMembers (groupId INTEGER NOT NULL,memberId "
                              "INTEGER NOT NULL,memberType CHAR[30] NOT NULL,message VARCHAR NOT "
                              "NULL);"));
}

// Serves lookups from both sides, by local and by server id. It belongs after
// updateRemoteDocumentsPrimaryKey(), whose rebuild would drop indexes created before it.
void DatabaseUpgradeMethods::addRemoteDocumentsIndexes(SqliteDatabase::Pointer database)
{
    if (!SqliteUtils::containsTable(database, QStringLiteral("RemoteDocuments")))
        return;
    execAll(database,
            {"CREATE INDEX IF NOT EXISTS RemoteDocuments_DocumentIdIndex ON "
             "RemoteDocuments(documentId)",
             "CREATE INDEX IF NOT EXISTS RemoteDocuments_RemoteIdIndex ON "
             "RemoteDocuments(remoteId)"});
}

// Indexes both ends of a reference, so that the documents a document refers to, and those that
// refer to it, are found without a scan of the whole table.
void DatabaseUpgradeMethods::addDocumentReferencesIndex(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE INDEX IF NOT EXISTS DocumentReferences_DocumentIdIndex ON "
             "DocumentReferences(documentId)",
             "CREATE INDEX IF NOT EXISTS DocumentReferences_ReferencedDocumentIdIndex ON "
             "DocumentReferences(referencedDocumentId)"});
}

// Attachments that exist become 'false', which is stored as text: a BOOLEAN column has numeric
// affinity in SQLite, and that leaves a word alone. Code that reads the column meets the word and
// not a 0. When the column is there already, the table is not rebuilt.
void DatabaseUpgradeMethods::addUnlinkedFileSupport(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog query(database);
    if (!hasResultColumn(query, QStringLiteral("SELECT * FROM DocumentFiles LIMIT 0"),
                         QStringLiteral("unlinked"))) {
        query.finish();
        execAll(database,
                {"CREATE TABLE NewDocumentFiles(documentId INTEGER NOT NULL,hash CHAR[40] NOT "
                 "NULL,remoteUrl VARCHAR NOT NULL,unlinked BOOLEAN NOT NULL)",
                 "INSERT INTO NewDocumentFiles SELECT documentId, hash, remoteUrl, 'false' FROM "
                 "DocumentFiles",
                 "DROP TABLE DocumentFiles",
                 "ALTER TABLE NewDocumentFiles RENAME TO DocumentFiles"});
    }
    transaction.end();
}

// Replaces numbers that stand where a name belongs: '1' becomes DocumentTranslator, '2' becomes
// DocumentEditor, and other numbers such as '0' become DocumentAuthor. Rows with one of the three
// names are not selected, and text that is no number stays as it is.
void DatabaseUpgradeMethods::fixDocumentContributorType(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog select(database);
    ExceptionSqlQueryToLog update(database);
    select.exec(QStringLiteral(
            "SELECT id,contribution FROM DocumentContributors WHERE contribution NOT IN "
            "('DocumentAuthor','DocumentEditor','DocumentTranslator')"));
    update.prepare(QStringLiteral(
            "UPDATE DocumentContributors SET contribution = :contribution WHERE id = :id"));
    while (select.next()) {
        bool isNumber = false;
        const int code = select.value(1).toString().toInt(&isNumber);
        if (!isNumber)
            continue;
        const char *contribution = code == 1 ? "DocumentTranslator"
                : code == 2                  ? "DocumentEditor"
                                             : "DocumentAuthor";
        update.bindValue(":id", select.value(0));
        update.bindValue(":contribution", QString::fromLatin1(contribution));
        update.exec();
    }
    transaction.end();
}

// Fills only rows where read has no value, so a value set earlier is kept. Where confirmed is NULL
// too, read stays NULL.
void DatabaseUpgradeMethods::copyConfirmedToRead(SqliteDatabase::Pointer database)
{
    execAll(database, {"UPDATE Documents SET read = confirmed WHERE read IS NULL"});
}

// Adds access, sync policy and description columns to Folders and, when the table exists, to
// Groups. Folders and groups that exist start with PrivateAccess and SyncMetadata. One column of
// the new layout serves as the mark, creatorProfileUrl for Folders and description for Groups, and
// a table that has it is not rebuilt.
void DatabaseUpgradeMethods::addWebServiceFields(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    const QString privateAccess = QStringLiteral("PrivateAccess");
    const QString syncMetadata = QStringLiteral("SyncMetadata");
    ExceptionSqlQueryToLog query(database);
    if (!hasResultColumn(query, QStringLiteral("SELECT * FROM Folders LIMIT 0"),
                         QStringLiteral("creatorProfileUrl"))) {
        // Read before the DROP removes it. If ids 1 to 5 were used and folder 5 is deleted, the
        // copied rows alone would set the counter to 4 and the next folder would get id 5 again.
        const int counter = saveAutoIncrementValue(database, QStringLiteral("Folders"));
        query.exec(QStringLiteral(
                "CREATE TABLE NewFolders (id INTEGER PRIMARY KEY AUTOINCREMENT,name VARCHAR NOT "
                "NULL,parentId INTEGER NULL,access VARCHAR NOT NULL,syncPolicy VARCHAR NOT "
                "NULL,publicUrl VARCHAR,description VARCHAR,creatorName VARCHAR,creatorProfileUrl "
                "VARCHAR)"));
        // Values are matched to the columns by position: the two words fill access and syncPolicy,
        // the four NULLs fill publicUrl, description, creatorName and creatorProfileUrl.
        query.exec(QStringLiteral("INSERT INTO NewFolders SELECT id, name, parentId, '%1', '%2', "
                                  "NULL,NULL,NULL,NULL FROM Folders")
                           .arg(privateAccess, syncMetadata));
        query.exec(QStringLiteral("DROP TABLE Folders"));
        query.exec(QStringLiteral("ALTER TABLE NewFolders RENAME TO Folders"));
        SqliteTableSchemaModifier::restoreAutoIncrementValue(database, QStringLiteral("Folders"),
                                                             counter);
    }
    if (SqliteUtils::containsTable(database, QStringLiteral("Groups"))) {
        const int counter = saveAutoIncrementValue(database, QStringLiteral("Groups"));
        if (!hasResultColumn(query, QStringLiteral("SELECT * FROM Groups LIMIT 0"),
                             QStringLiteral("description"))) {
            query.exec(QStringLiteral(
                    "CREATE TABLE NewGroups (id INTEGER PRIMARY KEY AUTOINCREMENT,remoteId "
                    "INTEGER,name VARCHAR,groupType VARCHAR NOT NULL,status VARCHAR NOT "
                    "NULL,access VARCHAR NOT NULL,syncPolicy VARCHAR NOT NULL,publicUrl "
                    "VARCHAR,description VARCHAR)"));
            query.exec(QStringLiteral("INSERT INTO NewGroups SELECT id, remoteId, name, groupType, "
                                      "status, '%1', '%2', NULL, NULL FROM Groups")
                               .arg(privateAccess, syncMetadata));
            query.exec(QStringLiteral("DROP TABLE Groups"));
            query.exec(QStringLiteral("ALTER TABLE NewGroups RENAME TO Groups"));
        }
        // Runs also when Groups was not rebuilt; it then writes back the value that was just read.
        SqliteTableSchemaModifier::restoreAutoIncrementValue(database, QStringLiteral("Groups"),
                                                             counter);
    }
    query.finish();
    transaction.end();
}

// Splits the old sync policy into a policy and two flags for download and upload. Each table is
// copied with both flags set to false, and the loop then translates the policies inside the copies
// before it swaps them in. The flags are words in INTEGER columns, which SQLite keeps as text;
// migrateFolderFileSyncPolicy() compares with that word.
void DatabaseUpgradeMethods::addUploadDownloadColumns(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog query(database);
    QStringList tables;
    int groupsCounter = 0;
    int foldersCounter = 0;
    if (SqliteUtils::containsTable(database, QStringLiteral("Groups"))) {
        groupsCounter = saveAutoIncrementValue(database, QStringLiteral("Groups"));
        query.exec(QStringLiteral(
                "CREATE TABLE NewGroups ( id INTEGER PRIMARY KEY AUTOINCREMENT,remoteId "
                "INTEGER,name VARCHAR,groupType VARCHAR NOT NULL,status VARCHAR NOT NULL,access "
                "VARCHAR NOT NULL,syncPolicy VARCHAR NOT NULL,downloadFilesPolicy INTEGER NOT "
                "NULL,uploadFilesPolicy INTEGER NOT NULL,publicUrl VARCHAR)"));
        // SQLite reads a double-quoted word that names no column as a text value, so "false" here
        // is the word itself.
        query.exec(QStringLiteral(
                "INSERT INTO NewGroups SELECT "
                "id,remoteId,name,groupType,status,access,syncPolicy,\"false\",\"false\",publicUrl "
                "FROM Groups"));
        tables.append(QStringLiteral("Groups"));
    }
    if (SqliteUtils::containsTable(database, QStringLiteral("Folders"))) {
        foldersCounter = saveAutoIncrementValue(database, QStringLiteral("Folders"));
        query.exec(QStringLiteral(
                "CREATE TABLE NewFolders ( id INTEGER PRIMARY KEY AUTOINCREMENT,name VARCHAR NOT "
                "NULL,parentId INTEGER NULL,access VARCHAR NOT NULL,syncPolicy VARCHAR NOT "
                "NULL,downloadFilesPolicy INTEGER NOT NULL,uploadFilesPolicy INTEGER NOT "
                "NULL,publicUrl VARCHAR,description VARCHAR,creatorName VARCHAR,creatorProfileUrl "
                "VARCHAR)"));
        query.exec(QStringLiteral(
                "INSERT INTO NewFolders SELECT "
                "id,name,parentId,access,syncPolicy,\"false\",\"false\",publicUrl,description,"
                "creatorName,creatorProfileUrl FROM Folders"));
        tables.append(QStringLiteral("Folders"));
    }
    for (const QString &table : qAsConst(tables)) {
        // The two updates must keep this order. A row with SyncMetadataAndFiles becomes
        // SyncAllFiles with both flags true, and the second update passes over it; a row with
        // SyncMetadata becomes SyncFilesInSelectedCollections and keeps false. The other way
        // round, the old value would be overwritten first and no row would get its flags.
        query.exec(QStringLiteral("UPDATE New%1 SET "
                                  "downloadFilesPolicy=\"true\",uploadFilesPolicy=\"true\","
                                  "syncPolicy=\"SyncAllFiles\" WHERE "
                                  "syncPolicy=\"SyncMetadataAndFiles\"")
                           .arg(table));
        query.exec(QStringLiteral("UPDATE New%1 SET syncPolicy=\"SyncFilesInSelectedCollections\" "
                                  "WHERE syncPolicy!=\"SyncAllFiles\"")
                           .arg(table));
        query.exec(QStringLiteral("DROP TABLE %1").arg(table));
        query.exec(QStringLiteral("ALTER TABLE New%1 RENAME TO %2").arg(table, table));
    }
    query.finish();
    // A counter of 0 means that the table was absent or had no counter row, so there is nothing to
    // restore.
    if (groupsCounter != 0)
        SqliteTableSchemaModifier::restoreAutoIncrementValue(database, QStringLiteral("Groups"),
                                                             groupsCounter);
    if (foldersCounter != 0)
        SqliteTableSchemaModifier::restoreAutoIncrementValue(database, QStringLiteral("Folders"),
                                                             foldersCounter);
    transaction.end();
}

// ZoteroLastSync stands for both tables: they are created together here, so its presence means
// that the step is done.
void DatabaseUpgradeMethods::addZoteroTables(SqliteDatabase::Pointer database)
{
    if (SqliteUtils::containsTable(database, QStringLiteral("ZoteroLastSync")))
        return;
    execAll(database,
            {"CREATE TABLE ZoteroLastSync (time DATETIME NOT NULL)",
             "CREATE TABLE DocumentZotero (documentId INTEGER PRIMARY KEY,zoteroID INTEGER NOT "
             "NULL,lastSync DATETIME NOT NULL)"});
}

// Numbers the URLs of each document from 0 and makes the pair of document and position the primary
// key. Two URLs of document 5 and one of document 8 become (5,0), (5,1) and (8,0).
void DatabaseUpgradeMethods::addDocumentUrlsPosition(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("CREATE TABLE NewDocumentUrls (documentId INTEGER NOT NULL,position "
                              "INTEGER NOT NULL,url VARCHAR NOT NULL,PRIMARY "
                              "KEY(documentId,position))"));
    ExceptionSqlQueryToLog insert(database);
    insert.prepare(QStringLiteral("INSERT INTO NewDocumentUrls (documentId,position,url) "
                                  "VALUES(:documentId,:position,:url)"));
    // The sorting is needed for the count: it restarts when the document changes, so scattered
    // rows of one document would get position 0 twice and break the primary key.
    query.exec(QStringLiteral("SELECT documentId,url FROM DocumentUrls ORDER BY documentId"));
    int previousDocumentId = -1;
    int position = 0;
    while (query.next()) {
        const int documentId = query.value(0).toInt();
        position = documentId == previousDocumentId ? position + 1 : 0;
        previousDocumentId = documentId;
        insert.bindValue(":documentId", documentId);
        insert.bindValue(":position", position);
        insert.bindValue(":url", query.value(1));
        insert.exec();
    }
    // Both statements are closed before the DROP, which SQLite refuses while a read of the table
    // is open.
    query.finish();
    insert.finish();
    query.exec(QStringLiteral("DROP TABLE DocumentUrls"));
    query.exec(QStringLiteral("ALTER TABLE NewDocumentUrls RENAME TO DocumentUrls"));
}

// Overwrites the policy of every shared group, whatever it was. The helper behind
// upgradeToVersion42() applies the same statement.
void DatabaseUpgradeMethods::fixSharedCollectionsSyncPolicy(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"UPDATE Groups SET syncPolicy = 'SyncAllFiles' WHERE groupType = "
             "'SharedGroupType'"});
}

// Compares the whole name, so a folder called otherwise is not touched. The parent is not looked
// at: a folder with this name is renamed at whatever depth it lies.
void DatabaseUpgradeMethods::renameZoteroFolder(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"UPDATE Folders SET name = 'Zotero - Zotero Library' WHERE name = 'Zotero'"});
}

// DocumentDetailsBase keeps an original and a conflicting value for each document and field, with
// fieldId pointing to a name in DocumentFields, and DocumentVersion keeps one version for each
// document. documentNotesToDocuments() writes to all three, so they must exist by then. IF NOT
// EXISTS lets the step run on a library that has some of them.
void DatabaseUpgradeMethods::addMergeDataTables(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE IF NOT EXISTS DocumentDetailsBase (documentId INTEGER NOT NULL,fieldId "
             "INTEGER NOT NULL,originalValue VARCHAR,conflictValue VARCHAR,PRIMARY KEY "
             "(documentId,fieldId) )",
             "CREATE INDEX IF NOT EXISTS DocumentDetailsBase_DocumentIdIndex ON "
             "DocumentDetailsBase(documentId)",
             "CREATE TABLE IF NOT EXISTS DocumentFields (fieldId INTEGER PRIMARY KEY "
             "AUTOINCREMENT,name VARCHAR NOT NULL)",
             "CREATE TABLE IF NOT EXISTS DocumentVersion (documentId INTEGER PRIMARY KEY,version "
             "VARCHAR)"});
}

// The name EventLog is used twice: createStatsDropEventLog() drops this table, and
// addEventLoggingTables() creates another with different columns. Neither CREATE checks for the
// table, so the order has to be create, drop, create.
void DatabaseUpgradeMethods::addEventLogTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE EventLog (id INTEGER PRIMARY KEY AUTOINCREMENT,type VARCHAR "
             "NOT NULL,description VARCHAR,timestamp TIMESTAMP NOT NULL)"});
}

namespace {

// The text to bind for a value that must not become NULL.
QString notNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Rewrites every stored URL of a column in its fully encoded form. A file
// name with "#" was read as a fragment before; it goes back into the path.
void convertUrlsInDb(SqliteDatabase::Pointer database, const QString &table, const QString &column)
{
    ExceptionSqlQueryToLog select(database);
    ExceptionSqlQueryToLog update(database);
    QStringList values;
    // DISTINCT is enough because one update rewrites every row that holds the value: a URL stored
    // in ten rows is converted once. The list is read to its end first, so no update changes a
    // column that is still being read.
    select.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, table));
    while (select.next())
        values.append(select.value(0).toString());
    select.finish();
    update.prepare(
            QStringLiteral("UPDATE %1 SET %2 = :newValue WHERE %2 = :oldValue").arg(table, column));
    for (const QString &value : qAsConst(values)) {
        QUrl url(value, QUrl::TolerantMode);
        // A file named /tmp/a#b.pdf is parsed as path /tmp/a with fragment b.pdf. The two are
        // joined again and set as decoded text, so the # is encoded as %23 and the next parse
        // finds one whole path. In a web URL the # does begin a fragment, so it is left there.
        if (url.scheme() == QLatin1String("file") && url.hasFragment()) {
            url.setPath(QStringLiteral("%1#%2").arg(url.path(QUrl::FullyDecoded),
                                                    url.fragment(QUrl::PrettyDecoded)),
                        QUrl::DecodedMode);
            url.setFragment(QString());
        }
        update.bindValue(":oldValue", notNull(value));
        update.bindValue(":newValue",
                         notNull(QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded))));
        update.exec();
    }
}

void enableFileSyncingForSharedCollections(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"UPDATE Groups SET syncPolicy = 'SyncAllFiles' WHERE groupType = "
             "'SharedGroupType'"});
}

// Turns the upload flag into a policy: folders whose flag is the word true get SyncAllFiles.
// Personal groups and the unchanged sync rows of group 0 are marked ObjectModified, so the new
// policy counts as a local change. Folder rows with another status keep it, since ObjectCreated or
// ObjectRemoved says more than ObjectModified would.
void migrateFolderFileSyncPolicy(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"UPDATE Folders SET syncPolicy = 'SyncAllFiles' WHERE uploadFilesPolicy = 'true'",
             "UPDATE Groups SET status = 'ObjectModified' WHERE groupType = 'PersonalGroupType'",
             "UPDATE RemoteFolders SET status = 'ObjectModified' WHERE groupId = 0 AND status = "
             "'ObjectUnchanged'"});
}

// Statements whose failure is only logged: the upgrade goes on without them.
void execLoggingFailures(SqliteDatabase::Pointer database,
                         std::initializer_list<const char *> statements)
{
    SqlQuery query(database, nullptr);
    for (const char *sql : statements)
        query.exec(QString::fromLatin1(sql));
}

} // namespace

// Needs the Files table that updateFilesTableDefinition() creates, so it has to come after that
// step.
void DatabaseUpgradeMethods::convertUrls(SqliteDatabase::Pointer database)
{
    convertUrlsInDb(database, QStringLiteral("Files"), QStringLiteral("localUrl"));
    convertUrlsInDb(database, QStringLiteral("DocumentUrls"), QStringLiteral("url"));
}

// Turns date texts into whole seconds since the epoch. The 'utc' modifier reads the text as local
// time and shifts it to UTC before '%s' counts the seconds: two hours east of UTC, 12:00 is
// counted as 10:00. A NULL date stays NULL. The unit after this step is seconds, which
// upgradeToVersion71() relies on when it multiplies by 1000.
void DatabaseUpgradeMethods::convertDateTimeToUnixTimestamp(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog query(database);
    // Only names and types carry over; added and modified become integers.
    query.exec(QStringLiteral("PRAGMA table_info(Documents)"));
    // The column list comes from the database and not from the code, so columns of Documents that
    // are not named here are carried over as well.
    const int name = SqliteUtils::columnIndex(&query, QStringLiteral("name"));
    const int type = SqliteUtils::columnIndex(&query, QStringLiteral("type"));
    QString create
            = QStringLiteral("CREATE TABLE NewDocuments (id INTEGER PRIMARY KEY AUTOINCREMENT");
    bool first = true;
    while (query.next()) {
        // The CREATE text already begins with id, so the first column reported is left out. This
        // relies on id being the first column of Documents.
        if (first) {
            first = false;
            continue;
        }
        const QString column = query.value(name).toString();
        const bool time = column == QLatin1String("added") || column == QLatin1String("modified");
        // A column year of type INTEGER adds ",year INTEGER", while added and modified become INT
        // whatever type they had.
        create += QLatin1Char(',') + column + QLatin1Char(' ')
                + (time ? QStringLiteral("INT") : query.value(type).toString());
    }
    create += QLatin1Char(')');
    query.finish();
    query.exec(create);
    // The dates are converted inside the old table first, so that the copy can be a plain SELECT *
    // by position. In DocumentZotero the column lastSync gets the name lastSyncTime on the way,
    // which later steps use.
    execAll(database,
            {"UPDATE Documents SET added = strftime('%s',added,'utc'), modified = "
             "strftime('%s',modified,'utc')",
             "INSERT INTO NewDocuments SELECT * FROM Documents", "DROP TABLE Documents",
             "ALTER TABLE NewDocuments RENAME TO Documents",
             "CREATE TABLE NewZoteroLastSync (time INTEGER NOT NULL)",
             "INSERT INTO NewZoteroLastSync SELECT strftime('%s',time,'utc') FROM ZoteroLastSync",
             "DROP TABLE ZoteroLastSync", "ALTER TABLE NewZoteroLastSync RENAME TO ZoteroLastSync",
             "CREATE TABLE NewDocumentZotero (documentId INTEGER PRIMARY KEY,zoteroID INTEGER NOT "
             "NULL,lastSyncTime INTEGER NOT NULL)",
             "INSERT INTO NewDocumentZotero SELECT "
             "documentId,zoteroID,MAX(0,strftime('%s',lastSync,'utc')) FROM DocumentZotero",
             "DROP TABLE DocumentZotero",
             "ALTER TABLE NewDocumentZotero RENAME TO DocumentZotero"});
    transaction.end();
}

// Members that exist get NULL in the new column. The table itself goes later with
// deleteMembersTables().
void DatabaseUpgradeMethods::addRemoteIdToMembersTable(SqliteDatabase::Pointer database)
{
    execAll(database, {"ALTER TABLE Members ADD COLUMN remoteId INTEGER"});
}

// The added column is NULL in existing rows, so the update marks all of them as synced, with the
// word true as text. deleteSyncedWithWebToDocumentFiles() takes the column out again.
void DatabaseUpgradeMethods::addSyncedWithWebToDocumentFiles(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"ALTER TABLE DocumentFiles ADD COLUMN syncedWithWeb BOOLEAN",
             "UPDATE DocumentFiles set syncedWithWeb=\"true\""});
}

// Events logged so far are dropped and not counted into Stats. Action is the primary key there, so
// each action has a single row with its counter.
void DatabaseUpgradeMethods::createStatsDropEventLog(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"DROP TABLE EventLog",
             "CREATE TABLE Stats (Action CHAR(50) NOT NULL PRIMARY KEY, Counter INTEGER "
             "NOT NULL)"});
}

// Rebuilds both annotation tables with a creation time and the unlinked flag, and creates a sync
// table for each. Every annotation that exists gets a sync row with ObjectCreated and revision 0,
// the state of an item not yet uploaded. The uuid alone ties an annotation to its sync row, here
// and in later steps, so it must not change on one side only.
void DatabaseUpgradeMethods::addAnnotationRemoteData(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral(
            "CREATE TABLE NewFileHighlights(id INTEGER PRIMARY KEY AUTOINCREMENT,author "
            "VARCHAR,uuid CHAR[38] NOT NULL,documentId INTEGER NOT NULL,fileHash CHAR[40] NOT "
            "NULL,createdTime VARCHAR NOT NULL,unlinked BOOLEAN NOT NULL);"));
    query.prepare(QStringLiteral("INSERT INTO NewFileHighlights SELECT id, author, uuid, "
                                 "documentId, fileHash, :ctime, :false FROM FileHighlights"));
    // Bound once for the whole statement, so all highlights that exist get the same creation time,
    // the moment of the upgrade.
    query.bindValue(":ctime", QDateTime::currentDateTimeUtc());
    query.bindValue(":false", false);
    query.exec();
    // With 12 as the highest id, seq becomes 13 and the next highlight gets 14. The DELETE before
    // it removes the counter row that the rename brought over from NewFileHighlights, so the table
    // is left with one.
    execAll(database,
            {"DROP TABLE FileHighlights", "ALTER TABLE NewFileHighlights RENAME TO FileHighlights",
             "DELETE FROM SQLITE_SEQUENCE WHERE name = 'FileHighlights'",
             "INSERT INTO SQLITE_SEQUENCE (name, seq) VALUES ('FileHighlights', (SELECT MAX(id) + "
             "1 FROM FileHighlights))",
             "CREATE TABLE RemoteFileHighlights (uuid CHAR[38] PRIMARY KEY,status VARCHAR NOT "
             "NULL,revision INTEGER NOT NULL)",
             "INSERT INTO RemoteFileHighlights SELECT uuid, 'ObjectCreated', 0 FROM "
             "FileHighlights"});

    // A note's creation time is its modification time.
    query.exec(QStringLiteral(
            "CREATE TABLE NewFileNotes (id INTEGER PRIMARY KEY AUTOINCREMENT,author VARCHAR,uuid "
            "CHAR[38] NOT NULL,documentId INTEGER NOT NULL,fileHash CHAR[40] NOT NULL,page "
            "INTEGER NOT NULL,x FLOAT NOT NULL,y FLOAT NOT NULL,note VARCHAR NOT NULL,modifiedTime "
            "VARCHAR NOT NULL,createdTime VARCHAR NOT NULL,unlinked BOOLEAN NOT NULL);"));
    query.prepare(QStringLiteral("INSERT INTO NewFileNotes SELECT id, author, uuid, documentId, "
                                 "fileHash, page, x, y, note, modifiedTime, modifiedTime, :false "
                                 "FROM FileNotes"));
    query.bindValue(":false", false);
    query.exec();
    query.finish();
    execAll(database,
            {"DROP TABLE FileNotes", "ALTER TABLE NewFileNotes RENAME TO FileNotes",
             "DELETE FROM SQLITE_SEQUENCE WHERE name = 'FileNotes'",
             "INSERT INTO SQLITE_SEQUENCE (name, seq) VALUES ('FileNotes', (SELECT MAX(id) + 1 "
             "FROM FileNotes))",
             "CREATE TABLE RemoteFileNotes (uuid CHAR[38] PRIMARY KEY,status VARCHAR NOT "
             "NULL,revision INTEGER NOT NULL)",
             "INSERT INTO RemoteFileNotes SELECT uuid, 'ObjectCreated', 0 FROM FileNotes"});
    transaction.end();
}

// Puts rows with a negative server id back to remoteId 0 and ObjectCreated, the state of a
// document that still has to be uploaded. Rows with another status, such as ObjectRemoved, are
// left alone.
void DatabaseUpgradeMethods::repairNegativeRemoteDocumentIds(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"UPDATE RemoteDocuments SET remoteId = 0, status = 'ObjectCreated' WHERE "
             "remoteId < 0 AND (status = 'ObjectUnchanged' OR status = "
             "'ObjectModified')"});
}

// The order is fixed: the counters are read before the DROP deletes them, the new tables are
// created, the old ones are repaired, and only then are the rows copied. SELECT * copies by
// position, so the new tables list the columns exactly as the old ones do.
void DatabaseUpgradeMethods::addAnnotationUniqueUuidConstraint(SqliteDatabase::Pointer database)
{
    const QString highlights = QStringLiteral("FileHighlights");
    const QString notes = QStringLiteral("FileNotes");
    const int highlightsCounter = saveAutoIncrementValue(database, highlights);
    const int notesCounter = saveAutoIncrementValue(database, notes);
    execAll(database,
            {"CREATE TABLE NewFileHighlights (id INTEGER PRIMARY KEY AUTOINCREMENT,author "
             "VARCHAR,uuid CHAR[38] NOT NULL UNIQUE,documentId INTEGER NOT NULL,fileHash CHAR[40] "
             "NOT NULL,createdTime VARCHAR NOT NULL,unlinked BOOLEAN NOT NULL)",
             "CREATE TABLE NewFileNotes (id INTEGER PRIMARY KEY AUTOINCREMENT,author VARCHAR,uuid "
             "CHAR[38] NOT NULL UNIQUE,documentId INTEGER NOT NULL,fileHash CHAR[40] NOT "
             "NULL,page INTEGER NOT NULL,x FLOAT NOT NULL,y FLOAT NOT NULL,note VARCHAR NOT "
             "NULL,modifiedTime VARCHAR NOT NULL,createdTime VARCHAR NOT NULL,unlinked BOOLEAN NOT "
             "NULL)"});
    // Works on the old tables, which still accept shared uuids. Without it the first pair of rows
    // with the same uuid would make the copy fail on the UNIQUE column.
    fixDuplicatedAnnotationUuids(database);
    execAll(database,
            {"INSERT INTO NewFileHighlights SELECT * FROM FileHighlights",
             "INSERT INTO NewFileNotes SELECT * FROM FileNotes", "DROP TABLE FileHighlights",
             "ALTER TABLE NewFileHighlights RENAME TO FileHighlights", "DROP TABLE FileNotes",
             "ALTER TABLE NewFileNotes RENAME TO FileNotes"});
    // The repair may have deleted the rows with the highest ids. The saved counters keep those ids
    // from being given to new annotations.
    SqliteTableSchemaModifier::restoreAutoIncrementValue(database, notes, notesCounter);
    SqliteTableSchemaModifier::restoreAutoIncrementValue(database, highlights, highlightsCounter);
}

// Groups that exist get the word false. The default carries its own quotes to be a text value in
// SQL, unlike the bare NULL or 0 that other steps pass.
void DatabaseUpgradeMethods::addIsOwnerToGroupTable(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    if (SqliteUtils::containsTable(database, QStringLiteral("Groups"))) {
        SqliteTableSchemaModifier modifier;
        modifier.begin(database, QStringLiteral("Groups"));
        modifier.insertColumnAfter(QStringLiteral("publicUrl"), QStringLiteral("isOwner"),
                                   QStringLiteral("BOOL"), SqliteTableSchemaModifier::NotNull,
                                   QStringLiteral("'false'"));
        modifier.finish();
    }
    transaction.end();
}

// Starts empty. The key on the pair lets a document stand in several folders but only once in
// each.
void DatabaseUpgradeMethods::addDocumentFolderBaseTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE DocumentFoldersBase (documentId INTEGER NOT NULL,folderId INTEGER NOT "
             "NULL,PRIMARY KEY(documentId,folderId))",
             "CREATE INDEX DocumentFoldersBase_DocumentIdIndex ON "
             "DocumentFoldersBase(documentId)"});
}

// The two parts change different columns or rows, so neither depends on the other. The second
// reads uploadFilesPolicy and needs addUploadDownloadColumns() to have run.
void DatabaseUpgradeMethods::upgradeToVersion42(SqliteDatabase::Pointer database)
{
    enableFileSyncingForSharedCollections(database);
    migrateFolderFileSyncPolicy(database);
}

// Creates the settings table inside the library and copies two choices from the global settings
// into it under their key names, so the user's choice carries over. The global values stay where
// they are. The value column is declared without a type, so SQLite stores values in the form in
// which they are bound.
void DatabaseUpgradeMethods::addSettingsTable(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("CREATE TABLE Settings (key VARCHAR NOT NULL PRIMARY KEY,value "
                              "NULL)"));
    Settings *settings = Settings::global();
    const bool upload = settings->value(Settings::CorvantaWeb_MyPublicationsUpload).toBool();
    const bool download = settings->value(Settings::CorvantaWeb_MyPublicationsDownload).toBool();
    query.prepare(QStringLiteral("INSERT INTO Settings VALUES (:key,:value)"));
    query.bindValue(":key", Settings::keyName(Settings::CorvantaWeb_MyPublicationsUpload));
    query.bindValue(":value", upload);
    query.exec();
    query.bindValue(":key", Settings::keyName(Settings::CorvantaWeb_MyPublicationsDownload));
    query.bindValue(":value", download);
    query.exec();
}

// The indexes are requested again after the rebuild, since a replaced table loses them; the IF NOT
// EXISTS in them covers the case that they are still there.
void DatabaseUpgradeMethods::deleteSyncedWithWebToDocumentFiles(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    SqliteTableSchemaModifier modifier;
    modifier.begin(database, QStringLiteral("DocumentFiles"));
    modifier.removeColumn(QStringLiteral("syncedWithWeb"));
    modifier.finish();
    addDocumentFilesIndexes(database);
    transaction.end();
}

// Both tables go with their rows. IF EXISTS is needed because a library can lack GroupMembers, as
// the check in updateGroupMembersSchema() shows.
void DatabaseUpgradeMethods::deleteMembersTables(SqliteDatabase::Pointer database)
{
    execAll(database, {"DROP TABLE IF EXISTS Members", "DROP TABLE IF EXISTS GroupMembers"});
}

// SQLite adds a NOT NULL column only with a default that is not NULL. Attachments that exist get
// the number 0, in contrast to unlinked in the same table, which holds the word false.
void DatabaseUpgradeMethods::addDownloadRestrictedColumn(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"ALTER TABLE DocumentFiles ADD COLUMN downloadRestricted BOOLEAN NOT NULL "
             "DEFAULT 0"});
}

// Groups that exist start as not read-only, private and without an icon name. The first two
// columns are NOT NULL and so need their defaults.
void DatabaseUpgradeMethods::addGroupIconNameColumn(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"ALTER TABLE Groups ADD COLUMN isReadOnly BOOLEAN NOT NULL DEFAULT 0",
             "ALTER TABLE Groups ADD COLUMN isPrivate BOOLEAN NOT NULL DEFAULT 1",
             "ALTER TABLE Groups ADD COLUMN iconName VARCHAR NULL"});
}

// iconData may be NULL, so a resource can be recorded by id and type without its image.
void DatabaseUpgradeMethods::addResourcesTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE Resources (id VARCHAR PRIMARY KEY,type VARCHAR NOT "
             "NULL,iconData BLOB)"});
}

// documentId is the primary key of the second table, so a document has at most one canonical id,
// while several documents may share one. The index serves the way back, from a canonical id to its
// documents.
void DatabaseUpgradeMethods::addCanonicalDocumentsTables(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE CanonicalDocuments (id INTEGER PRIMARY KEY AUTOINCREMENT,uuid VARCHAR "
             "NOT NULL UNIQUE,catalogUrl VARCHAR,downloadUrl VARCHAR,lastModified INTEGER NOT "
             "NULL)",
             "CREATE TABLE DocumentCanonicalIds (documentId INTEGER PRIMARY KEY,canonicalId "
             "INTEGER NOT NULL,timestamp INTEGER NOT NULL)",
             "CREATE INDEX DocumentCanonicalIds_CanonicalIdIndex ON "
             "DocumentCanonicalIds(canonicalId)"});
}

// Copying the rows is what puts the constraint to the test, and a failure is caught here so that
// the upgrade goes on. Later steps and other code therefore cannot count on Documents.uuid being
// unique or set in every library.
void DatabaseUpgradeMethods::addDocumentUuidUniqueConstraint(SqliteDatabase::Pointer database)
{
    SqliteTableSchemaModifier modifier;
    modifier.begin(database, QStringLiteral("Documents"));
    modifier.changeColumnFlags(QStringLiteral("uuid"),
                               SqliteTableSchemaModifier::NotNull
                                       | SqliteTableSchemaModifier::Unique);
    try {
        modifier.finish();
    } catch (const ExceptionSqlQuery::Exception &exception) {
        // Documents sharing a uuid, or without one, keep the old table; the
        // half-built copy goes so that no stray table is left behind.
        modifier.abort();
        LOG << "Failed to apply unique constraint to Documents.uuid column" << exception.error();
        execAll(database, {"DROP TABLE IF EXISTS NewDocuments"});
    }
}

// The key on event and attribute name lets an event have each attribute once. The name EventLog
// has to be free, which createStatsDropEventLog() sees to.
void DatabaseUpgradeMethods::addEventLoggingTables(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE EventLog (id INTEGER PRIMARY KEY AUTOINCREMENT,type VARCHAR NOT "
             "NULL,timestamp INTEGER NOT NULL,sent BOOLEAN NOT NULL)",
             "CREATE TABLE EventAttributes (eventId INTEGER,attribute VARCHAR NOT NULL,value "
             "VARCHAR NOT NULL,PRIMARY KEY (eventId, attribute),FOREIGN KEY(eventId) REFERENCES "
             "EventLog(id))"});
}

// The state belongs to the file hash, so two documents with the same file share one row.
// addLastReadStatesTable() keeps its positions by document and hash instead.
void DatabaseUpgradeMethods::addFileViewStatesTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE FileViewStates (hash CHAR[40] PRIMARY KEY UNIQUE,positionx FLOAT NOT "
             "NULL,positiony FLOAT NOT NULL,pagenumber INTEGER NOT NULL,zoommode INTEGER NOT "
             "NULL,zoomfactor FLOAT NOT NULL,rotation FLOAT NOT NULL)"});
}

// Folders that exist get no uuid: a UNIQUE column may hold many NULLs, because SQLite treats each
// as different from the others. Their sync rows start at version 0. One modifier serves both
// tables in turn, with finish() before the next begin().
void DatabaseUpgradeMethods::addUuidToFolders(SqliteDatabase::Pointer database)
{
    SqliteTableSchemaModifier modifier;
    modifier.begin(database, QStringLiteral("Folders"));
    modifier.insertColumnAfter(QStringLiteral("id"), QStringLiteral("uuid"),
                               QStringLiteral("VARCHAR"), SqliteTableSchemaModifier::Unique,
                               QStringLiteral("NULL"));
    modifier.finish();
    modifier.begin(database, QStringLiteral("RemoteFolders"));
    modifier.insertColumnAfter(QStringLiteral("status"), QStringLiteral("version"),
                               QStringLiteral("INTEGER"), SqliteTableSchemaModifier::NotNull,
                               QStringLiteral("0"));
    modifier.finish();
}

// An index only makes lookups faster, so the upgrade may go on without it, for example when it
// exists already.
void DatabaseUpgradeMethods::addAnnotationDocumentIdIndexes(SqliteDatabase::Pointer database)
{
    execLoggingFailures(
            database,
            {"CREATE INDEX FileHighlights_DocumentIdIndex ON FileHighlights(documentId)",
             "CREATE INDEX FileNotes_DocumentIdIndex ON FileNotes(documentId)"});
}

// addAssortedMissingIndexes() asks for the same two indexes with IF NOT EXISTS, which helps a
// library where this step failed.
void DatabaseUpgradeMethods::addAnnotationFileIndexes(SqliteDatabase::Pointer database)
{
    execLoggingFailures(database,
                        {"CREATE INDEX FileHighlights_FileHashIndex ON FileHighlights(fileHash)",
                         "CREATE INDEX FileNotes_FileHashIndex ON FileNotes(fileHash)"});
}

// The key is ordered: (A,B) and (B,A) are two different rows to SQLite, so code that looks for a
// pair has to consider which uuid was stored first.
void DatabaseUpgradeMethods::addNotDuplicatesTable(SqliteDatabase::Pointer database)
{
    execLoggingFailures(database,
                        {"CREATE TABLE NotDuplicates (uuid1 CHAR[64] NOT NULL,uuid2 "
                         "CHAR[64] NOT NULL,PRIMARY KEY (uuid1, uuid2))"});
}

// Stays only until changeHtmlStorageTable() puts HtmlLocalStorage in its place.
void DatabaseUpgradeMethods::addWebSettingsTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE IF NOT EXISTS WebSettings (key VARCHAR NOT NULL PRIMARY "
             "KEY,value VARCHAR NULL)"});
}

// The new key includes the origin, so two origins can use the same key name. WebSettings had no
// origin to sort its rows by, and they are dropped instead of moved.
void DatabaseUpgradeMethods::changeHtmlStorageTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE HtmlLocalStorage (origin VARCHAR NOT NULL,key VARCHAR NOT NULL,value "
             "VARCHAR NULL,PRIMARY KEY (origin, key))",
             "DROP TABLE WebSettings"});
}

// The path is the key, so repeated imports of a path are counted in one row. A failure is only
// logged and the upgrade continues without the table.
void DatabaseUpgradeMethods::addImportHistoryTable(SqliteDatabase::Pointer database)
{
    execLoggingFailures(database,
                        {"CREATE TABLE ImportHistory (path VARCHAR NOT NULL PRIMARY "
                         "KEY,importCount INTEGER NOT NULL,ignore BOOLEAN NOT NULL)"});
}

// removeOAuth1AccessTokensTable() drops this table again without IF EXISTS, so the table has to be
// there when that step runs.
void DatabaseUpgradeMethods::addOAuth1AccessTokensTable(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE TABLE OAuth1AccessTokens (token VARCHAR NOT NULL,tokenSecret "
             "VARCHAR NOT NULL);"});
}

// Asks once more for indexes that earlier steps create, for libraries that ended up without some
// of them; those present are passed over. All five tables must exist, since IF NOT EXISTS covers
// the index and not its table.
void DatabaseUpgradeMethods::addAssortedMissingIndexes(SqliteDatabase::Pointer database)
{
    execAll(database,
            {"CREATE INDEX IF NOT EXISTS DocumentDetailsBase_DocumentIdIndex ON "
             "DocumentDetailsBase(documentId);",
             "CREATE INDEX IF NOT EXISTS DocumentFoldersBase_DocumentIdIndex ON "
             "DocumentFoldersBase(documentId);",
             "CREATE INDEX IF NOT EXISTS DocumentCanonicalIds_CanonicalIdIndex ON "
             "DocumentCanonicalIds(canonicalId);",
             "CREATE INDEX IF NOT EXISTS FileHighlights_FileHashIndex ON FileHighlights(fileHash);",
             "CREATE INDEX IF NOT EXISTS FileNotes_FileHashIndex ON FileNotes(fileHash);"});
}

// Repeats the repair that addAnnotationUniqueUuidConstraint() runs. On a table whose uuid column
// is unique no duplicates turn up, and what remains is to give a sync row with ObjectCreated to
// each annotation that lacks one.
void DatabaseUpgradeMethods::upgradeToVersion85(SqliteDatabase::Pointer database)
{
    fixDuplicatedAnnotationUuids(database);
}

// ---- Steps from version 66 on ----

namespace {

// Adds a column through a table rebuild; the rebuild is finished also when
// the column is there already, when only missing columns are to be added.
void insertColumnByRebuild(SqliteDatabase::Pointer database, const QString &table,
                           const QString &after, const QString &column, const QString &type,
                           SqliteTableSchemaModifier::ColumnFlags flags, bool onlyWhenMissing)
{
    SqliteTableSchemaModifier modifier;
    modifier.begin(database, table);
    // Rows that exist get NULL in the new column. Together with the Unique flag this is what makes
    // the copy possible, since many NULLs do not collide where one repeated value would.
    if (!onlyWhenMissing || !modifier.hasColumn(column))
        modifier.insertColumnAfter(after, column, type, flags, QStringLiteral("NULL"));
    modifier.finish();
}

// The counterpart for statements put together at run time with arg(). A braced list of
// QStringLiteral picks this overload, a list of plain literals the other one.
void execAll(SqliteDatabase::Pointer database, const QStringList &statements)
{
    ExceptionSqlQueryToLog query(database);
    for (const QString &statement : statements)
        query.exec(statement);
}

// The id of a DocumentFields row by name, inserted when missing.
qint64 documentFieldId(SqliteDatabase::Pointer database, const QString &name)
{
    // The name is written into the statement and so must hold no quote; the callers pass fixed
    // names. DocumentFields has no UNIQUE rule on name, so looking first is what avoids a second
    // row for the same field.
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("SELECT fieldId FROM DocumentFields WHERE name='%1'").arg(name));
    if (query.next())
        return query.value(0).toLongLong();
    query.exec(QStringLiteral("INSERT INTO DocumentFields (name) VALUES ('%1')").arg(name));
    // Read straight after the INSERT, because another insert on this connection would change it.
    return database->lastInsertRowId();
}

} // namespace

// The driver takes this backup before its transaction begins (a backup read
// inside it would hold a half-upgraded library); inside a transaction the
// step has nothing left to do. The library being upgraded is copied, not the
// database service's: during a load nothing is held there yet.
void DatabaseUpgradeMethods::backupDatabase(SqliteDatabase::Pointer database)
{
    if (database && database->hasActiveTransaction())
        return;
    BackupService::instance()->createInternalBackupNow(true, database);
}

// The first two parts look at what is there and skip what they find. The last one adds its column
// without a check and fails on a table that has it, so the step as a whole is for one run.
void DatabaseUpgradeMethods::upgradeToVersion67(SqliteDatabase::Pointer database)
{
    addRemoteDocumentsServerUuid(database);
    addSyncTokensTable(database);
    addRemoteFileUuidColumn(database);
}

// The server uuid is placed beside the numeric remoteId, which stays. Rows that exist have NULL
// there until a uuid is stored for them. A table that already has the column goes through the
// rebuild without a second one.
void DatabaseUpgradeMethods::addRemoteDocumentsServerUuid(SqliteDatabase::Pointer database)
{
    for (const QString &table : {QStringLiteral("RemoteDocuments"), QStringLiteral("Groups")}) {
        insertColumnByRebuild(database, table, QStringLiteral("remoteId"),
                              QStringLiteral("remoteUuid"), QStringLiteral("VARCHAR"),
                              SqliteTableSchemaModifier::Unique, true);
    }
}

// Keeps one token for each group and type. The single lastSync time of the old table becomes three
// deletion tokens for each row of Groups, so two groups give six tokens. A last sync on Tuesday at
// 08:00 UTC seeds Monday at 08:00. Without a readable time the new table stays empty. If
// SyncTokens exists, the step ends at once and leaves its tokens alone.
void DatabaseUpgradeMethods::addSyncTokensTable(SqliteDatabase::Pointer database)
{
    if (SqliteUtils::containsTable(database, QStringLiteral("SyncTokens")))
        return;
    execAll(database,
            {QStringLiteral("CREATE TABLE SyncTokens (groupId INTEGER NOT NULL DEFAULT 0,type "
                            "VARCHAR NOT NULL,token VARCHAR NOT NULL,PRIMARY KEY (groupId, type))"),
             QStringLiteral("CREATE INDEX SyncTokens_GroupIdIndex ON SyncTokens(groupId)"),
             QStringLiteral("CREATE INDEX SyncTokens_TypeIndex ON SyncTokens(type)")});

    QString lastSync;
    if (SqliteUtils::containsTable(database, QStringLiteral("SynchronisationToken"))) {
        ExceptionSqlQueryToLog query(database);
        query.exec(QStringLiteral("SELECT lastSync FROM SynchronisationToken"));
        if (query.next())
            lastSync = query.value(0).toString();
    }
    if (lastSync.isEmpty())
        return;
    const QDateTime lastSyncTime = DateUtils::fromISO8601(lastSync);
    if (!lastSyncTime.isValid())
        return;
    // The deletions of the day before the last sync are fetched again.
    const QString seed = DateUtils::toISO8601(lastSyncTime.toUTC().addDays(-1));

    QExplicitlySharedDataPointer<SyncTokenMapper> mapper
            = SyncTokenMapper::create(database, nullptr);
    ExceptionSqlQueryToLog groups(database);
    groups.exec(QStringLiteral("SELECT id FROM Groups"));
    while (groups.next()) {
        const int groupId = groups.value(0).toInt();
        for (const SyncTokenMapper::TokenType type :
             {SyncTokenMapper::DocumentsDeleted, SyncTokenMapper::AnnotationsDeleted,
              SyncTokenMapper::FilesDeleted})
            mapper->setSyncTokenFromISODate(groupId, type, seed);
    }
}

// The column is NOT NULL, so the statement has to name a default for the attachments that are
// already stored.
void DatabaseUpgradeMethods::addRemoteFileUuidColumn(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral(
            "ALTER TABLE DocumentFiles ADD COLUMN remoteFileUuid CHAR[38] NOT NULL DEFAULT ''"));
}

// RemoteFolders must have its remoteUuid column before the last part fills it, and the rebuild of
// RemoteDocuments selects the remoteUuid that version 67 added. The parts cannot be reordered
// freely or run before that version.
void DatabaseUpgradeMethods::upgradeToVersion68(SqliteDatabase::Pointer database)
{
    removeOAuth1AccessTokensTable(database);
    deprecateRemoteDocumentsOldRemoteId(database);
    addRemoteFoldersServerUuid(database);
    migrateFolderUuidsFromFolderToRemoteFolder(database);
}

void DatabaseUpgradeMethods::removeOAuth1AccessTokensTable(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral("DROP TABLE OAuth1AccessTokens"));
}

// Makes documentId and remoteUuid the key; remoteId stays as a plain column. Several documents may
// have a NULL remoteUuid, as SQLite treats NULLs as distinct in the key and in the UNIQUE column.
// inTrash starts as the word false and becomes true only where deletionPending is set and the sync
// row is ObjectUnchanged, so a document with changes still to be sent is not marked.
void DatabaseUpgradeMethods::deprecateRemoteDocumentsOldRemoteId(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("CREATE TABLE NewRemoteDocuments( documentId INTEGER, remoteId "
                            "INTEGER, remoteUuid VARCHAR UNIQUE NULL, groupId INTEGER NOT NULL, "
                            "status VARCHAR NOT NULL, inTrash BOOLEAN NOT NULL, PRIMARY "
                            "KEY(documentId, remoteUuid))"),
             QStringLiteral("INSERT INTO NewRemoteDocuments SELECT documentId, remoteId, "
                            "remoteUuid, groupId, status, \"false\" AS inTrash FROM "
                            "RemoteDocuments"),
             QStringLiteral("DROP TABLE RemoteDocuments"),
             QStringLiteral("ALTER TABLE NewRemoteDocuments RENAME TO RemoteDocuments"),
             QStringLiteral("CREATE INDEX RemoteDocuments_DocumentIdIndex ON "
                            "RemoteDocuments(documentId)"),
             QStringLiteral("UPDATE RemoteDocuments SET inTrash = \"true\" WHERE status = "
                            "\"ObjectUnchanged\" AND documentId IN (SELECT id FROM Documents "
                            "WHERE deletionPending = \"true\")")});
}

// Adds the column without looking for it first, unlike the step for RemoteDocuments, so it expects
// a table that does not have it.
void DatabaseUpgradeMethods::addRemoteFoldersServerUuid(SqliteDatabase::Pointer database)
{
    insertColumnByRebuild(database, QStringLiteral("RemoteFolders"), QStringLiteral("folderId"),
                          QStringLiteral("remoteUuid"), QStringLiteral("VARCHAR"),
                          SqliteTableSchemaModifier::Unique, false);
}

// Copies the folder uuids into the sync rows and takes off the braces, so {ab-cd} becomes ab-cd.
// Two kinds of folders are left out: those with ObjectCreated, which the server does not know, and
// those without a sync row, for which the join yields a NULL status, and a comparison with NULL is
// not true.
void DatabaseUpgradeMethods::migrateFolderUuidsFromFolderToRemoteFolder(
        SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog select(database);
    select.prepare(QStringLiteral("SELECT id, uuid FROM Folders LEFT JOIN RemoteFolders ON "
                                  "Folders.id = RemoteFolders.folderId WHERE status != "
                                  ":objectCreated"));
    select.bindValue(":objectCreated", QStringLiteral("ObjectCreated"));
    select.exec();
    QVector<QPair<qint64, QString>> folders;
    while (select.next())
        folders.append({select.value(0).toLongLong(), select.value(1).toString()});
    select.finish();

    ExceptionSqlQueryToLog update(database);
    update.prepare(QStringLiteral(
            "UPDATE RemoteFolders SET remoteUuid = :remoteUuid WHERE folderId = :localId"));
    for (const auto &folder : qAsConst(folders)) {
        // A folder of a library older than folder uuids has none: its sync
        // row stays without one rather than sharing an empty one with others.
        update.bindValue(":remoteUuid", folder.second.isNull()
                                 ? QVariant()
                                 : QVariant(Corvanta::Uuid::removeCurlyBrackets(folder.second)));
        update.bindValue(":localId", folder.first);
        update.exec();
    }
}

void DatabaseUpgradeMethods::addStatusToDocumentFoldersTable(SqliteDatabase::Pointer database)
{
    // A bare word after DEFAULT is a text value to SQLite.
    ExceptionSqlQueryToLog(database).exec(
            QStringLiteral("ALTER TABLE DocumentFolders ADD COLUMN status VARCHAR NOT NULL "
                           "DEFAULT %1")
                    .arg(QStringLiteral("ObjectCreated")));
}

// An annotation and its sync row find each other by uuid, so all four tables are changed in one
// step; a table left out would no longer match its partner. {ab-cd} becomes ab-cd in two passes,
// one for each brace.
void DatabaseUpgradeMethods::removeCurlyBracesFromAnnotationsIds(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    for (const QString &table :
         {QStringLiteral("FileNotes"), QStringLiteral("FileHighlights"),
          QStringLiteral("RemoteFileNotes"), QStringLiteral("RemoteFileHighlights")}) {
        query.exec(QStringLiteral("UPDATE %1 SET uuid = REPLACE(uuid, '{', '')").arg(table));
        query.exec(QStringLiteral("UPDATE %1 SET uuid = REPLACE(uuid, '}', '')").arg(table));
    }
}

// Changes times from seconds to milliseconds and copies the notes into a table of their own.
// addDocumentNotesTables() must come before migrateDocumentNotes(), which fills its tables.
// Nothing guards the multiplications: 1500 becomes 1500000, and a second run would make it
// 1500000000. A NULL time stays NULL.
void DatabaseUpgradeMethods::upgradeToVersion71(SqliteDatabase::Pointer database)
{
    setFolderVersionsToZero(database);
    addDocumentNotesTables(database);
    migrateDocumentNotes(database);
    convertDocumentVersionsToMs(database);
    execAll(database,
            {QStringLiteral("UPDATE Documents SET added=added*1000"),
             QStringLiteral("UPDATE Documents SET modified=modified*1000")});
    ExceptionSqlQueryToLog(database).exec(
            QStringLiteral("UPDATE DocumentZotero SET lastSyncTime=lastSyncTime*1000"));
    deleteRemovedRemoteFolders(database);
    DataCleaner::removeOrFixDateAccessed(database);
    addAnnotationTableForeignKeys(database);
}

// Puts all sync rows back to the value that addUuidToFolders() gives to a row without a known
// version.
void DatabaseUpgradeMethods::setFolderVersionsToZero(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral("UPDATE RemoteFolders SET version=0"));
}

// documentId is UNIQUE, so a document has at most one note; documentNotesToDocuments() builds on
// this when it fetches the text with a subquery. RemoteDocumentNotes has the same three columns as
// the sync tables of the annotations and is joined by uuid in the same way.
void DatabaseUpgradeMethods::addDocumentNotesTables(SqliteDatabase::Pointer database)
{
    execAll(database,
            {QStringLiteral("CREATE TABLE RemoteDocumentNotes (uuid CHAR[38] PRIMARY KEY,status "
                            "VARCHAR NOT NULL,revision INTEGER NOT NULL)"),
             QStringLiteral("CREATE TABLE DocumentNotes (id INTEGER PRIMARY KEY "
                            "AUTOINCREMENT,uuid CHAR[38] NOT NULL UNIQUE,text VARCHAR NOT "
                            "NULL,documentId INTEGER NOT NULL UNIQUE,unlinked BOOLEAN NOT "
                            "NULL,FOREIGN KEY (documentId) REFERENCES Documents(id));"),
             QStringLiteral("CREATE INDEX DocumentNotes_DocumentIdIndex ON "
                            "DocumentNotes(documentId)")});
}

// Copies each note from Documents into DocumentNotes and adds a sync row with ObjectCreated and
// revision 0, so it counts as not uploaded. Documents.note itself is not changed. A text that
// NoteFormatter takes as empty is skipped, and its document gets no row in either table.
void DatabaseUpgradeMethods::migrateDocumentNotes(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    // The texts are held in memory and the SELECT is closed by its block before the first INSERT,
    // so reading and writing do not overlap.
    QMap<qint64, QString> notes;
    {
        ExceptionSqlQueryToLog select(database);
        select.exec(QStringLiteral("SELECT id, note FROM Documents"));
        while (select.next())
            notes.insert(select.value(0).toLongLong(), select.value(1).toString());
    }
    ExceptionSqlQueryToLog insertNote(database);
    insertNote.prepare(QStringLiteral("INSERT INTO DocumentNotes (uuid, text, documentId, "
                                      "unlinked) VALUES (:uuid, :text, :documentId, :unlinked)"));
    ExceptionSqlQueryToLog insertRemote(database);
    insertRemote.prepare(QStringLiteral("INSERT INTO RemoteDocumentNotes (uuid, status, "
                                        "revision) VALUES (:uuid, :status, :revision)"));
    for (auto it = notes.constBegin(); it != notes.constEnd(); ++it) {
        // The "0000" prefix marks a note made by this migration.
        QString uuid = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        // For example 9f3a12c4-... becomes 000012c4-.... The digit that holds the uuid version
        // lies further on and is not touched, so the result still reads as a random uuid.
        // resetStatusForMigratedDocumentNotes() depends on both signs.
        uuid.replace(0, 4, QStringLiteral("0000"));
        if (NoteFormatter::isEmpty(it.value()))
            continue;
        insertNote.bindValue(":uuid", uuid);
        insertNote.bindValue(":text", it.value());
        insertNote.bindValue(":documentId", it.key());
        insertNote.bindValue(":unlinked", QStringLiteral("false"));
        insertNote.exec();
        insertRemote.bindValue(":uuid", uuid);
        insertRemote.bindValue(":status", QStringLiteral("ObjectCreated"));
        insertRemote.bindValue(":revision", 0);
        insertRemote.exec();
    }
}

// version is a text column: '12' is taken as a number, multiplied and stored as '12000'.
// documentNotesToDocuments() writes versions in milliseconds as well, so the two agree.
void DatabaseUpgradeMethods::convertDocumentVersionsToMs(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(
            QStringLiteral("UPDATE DocumentVersion SET version=version*1000"));
}

// Only the sync rows marked ObjectRemoved go; the table Folders is not touched.
void DatabaseUpgradeMethods::deleteRemovedRemoteFolders(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    query.prepare(QStringLiteral("DELETE FROM RemoteFolders WHERE status = :objectRemoved"));
    query.bindValue(":objectRemoved", QStringLiteral("ObjectRemoved"));
    query.exec();
}

// Rebuilds the three tables one at a time to add their foreign keys. The rectangles come last, so
// FileHighlights already has its new form when the table that refers to it is rebuilt.
void DatabaseUpgradeMethods::addAnnotationTableForeignKeys(SqliteDatabase::Pointer database)
{
    const struct
    {
        const char *table;
        const char *column;
        const char *referencedTable;
    } keys[] = {{"FileNotes", "documentId", "Documents"},
                {"FileHighlights", "documentId", "Documents"},
                {"FileHighlightRects", "highlightId", "FileHighlights"}};
    for (const auto &key : keys) {
        SqliteTableSchemaModifier modifier;
        modifier.begin(database, QLatin1String(key.table));
        modifier.addForeignKey({QLatin1String(key.column), QLatin1String(key.referencedTable),
                                QStringLiteral("id")});
        modifier.finish();
    }
}

// baseNote is the text on which both sides last agreed. It can be filled only where the sync row
// is ObjectUnchanged, since the local text is then also the uploaded one. For a new or edited note
// it stays NULL, as the earlier text is not known here.
void DatabaseUpgradeMethods::addAnnotationBaseNote(SqliteDatabase::Pointer database)
{
    for (const QString &table : {QStringLiteral("DocumentNotes"), QStringLiteral("FileNotes")}) {
        insertColumnByRebuild(database, table, QStringLiteral("unlinked"),
                              QStringLiteral("baseNote"), QStringLiteral("VARCHAR"), {}, false);
    }
    const QString synced = QStringLiteral("status = '%1'").arg(QStringLiteral("ObjectUnchanged"));
    execAll(database,
            {QStringLiteral("UPDATE DocumentNotes SET baseNote = text WHERE uuid IN(SELECT uuid "
                            "FROM RemoteDocumentNotes WHERE %1)")
                     .arg(synced),
             QStringLiteral("UPDATE FileNotes SET baseNote = note WHERE uuid IN(SELECT uuid FROM "
                            "RemoteFileNotes WHERE %1)")
                     .arg(synced)});
}

// Duplicates must go before the status is reset, because the removal picks notes by ObjectCreated.
// An uploaded note of the migration that was reset first would count as new and be deleted
// together with its duplicate.
void DatabaseUpgradeMethods::upgradeToVersion74(SqliteDatabase::Pointer database)
{
    dropFilesTableRemoteUrlColumn(database);
    removeDuplicatedDocumentNotes(database);
    resetStatusForMigratedDocumentNotes(database);
}

// A table without remoteUrl needs no rebuild. The copy names its columns, because the two layouts
// differ and SELECT * would not fit. The probe sits in a block of its own so that its statement is
// closed before the DROP, and the indexes lost with the old table are created again at the end.
void DatabaseUpgradeMethods::dropFilesTableRemoteUrlColumn(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    {
        ExceptionSqlQueryToLog probe(database);
        probe.exec(QStringLiteral("SELECT * FROM DocumentFiles LIMIT 0"));
        if (SqliteUtils::columnIndex(&probe, QStringLiteral("remoteUrl")) < 0)
            return;
    }
    execAll(database,
            {QStringLiteral("CREATE TABLE NewDocumentFiles(documentId INTEGER NOT NULL,hash "
                            "CHAR[40] NOT NULL,unlinked BOOLEAN NOT NULL,downloadRestricted "
                            "BOOLEAN NOT NULL DEFAULT 0,remoteFileUuid CHAR[38] NOT NULL "
                            "DEFAULT '')"),
             QStringLiteral("INSERT INTO NewDocumentFiles  SELECT documentId,  hash,  unlinked,  "
                            "downloadRestricted,  remoteFileUuid  FROM DocumentFiles"),
             QStringLiteral("DROP TABLE DocumentFiles"),
             QStringLiteral("ALTER TABLE NewDocumentFiles RENAME TO DocumentFiles")});
    addDocumentFilesIndexes(database);
}

// Looks at documents with more than one note and deletes those of their notes whose sync row is
// ObjectCreated: of an uploaded note and a new one, the uploaded one stays. The last statement
// then clears the sync rows whose note is gone, including orphans from before.
void DatabaseUpgradeMethods::removeDuplicatedDocumentNotes(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog remove(database);
    remove.prepare(QStringLiteral("DELETE FROM DocumentNotes WHERE documentId = :documentId AND "
                                  "uuid IN  (SELECT uuid FROM RemoteDocumentNotes WHERE status = "
                                  "'ObjectCreated')"));
    QVector<qint64> documents;
    {
        ExceptionSqlQueryToLog duplicates(database);
        duplicates.exec(QStringLiteral("SELECT documentId, COUNT(*) AS duplicateCount FROM "
                                       "DocumentNotes GROUP BY documentId HAVING duplicateCount "
                                       "> 1"));
        while (duplicates.next())
            documents.append(duplicates.value(0).toLongLong());
    }
    for (const qint64 documentId : qAsConst(documents)) {
        remove.bindValue(":documentId", documentId);
        remove.exec();
    }
    ExceptionSqlQueryToLog(database).exec(QStringLiteral(
            "DELETE FROM RemoteDocumentNotes WHERE uuid NOT IN (SELECT uuid FROM DocumentNotes)"));
}

// Marks the notes made by migrateDocumentNotes() as new again. The prefix alone could also match
// uuids of another kind, so the version is checked too and only random ones pass, the kind that
// the migration creates. Text that does not parse as a uuid is passed over.
void DatabaseUpgradeMethods::resetStatusForMigratedDocumentNotes(SqliteDatabase::Pointer database)
{
    QStringList migrated;
    {
        ExceptionSqlQueryToLog select(database);
        select.exec(QStringLiteral("SELECT uuid FROM RemoteDocumentNotes WHERE uuid LIKE '0000%' "
                                   "AND status != 'ObjectCreated'"));
        while (select.next()) {
            const QString text = select.value(0).toString();
            bool ok = false;
            const Corvanta::Uuid uuid = Corvanta::Uuid::fromString(text, &ok);
            if (ok && uuid.toQUuid().version() == QUuid::Random)
                migrated.append(text);
        }
    }
    ExceptionSqlQueryToLog update(database);
    update.prepare(QStringLiteral(
            "UPDATE RemoteDocumentNotes SET status = 'ObjectCreated' WHERE uuid = :uuid"));
    for (const QString &uuid : qAsConst(migrated)) {
        update.bindValue(":uuid", uuid);
        update.exec();
    }
}

// Lets the rectangles of a highlight be found without a scan. The statement has no IF NOT EXISTS,
// so it expects that the index is not there yet.
void DatabaseUpgradeMethods::addFileAnnotationsIndexes(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral(
            "CREATE INDEX FileHighlightRects_highlightId ON FileHighlightRects(highlightId)"));
}

// The database is not used: the step works on the global settings and does nothing when their
// store is of another type.
void DatabaseUpgradeMethods::removePasswordHashSetting(SqliteDatabase::Pointer)
{
    // Only the global settings file ever held the hash.
    if (auto *store = dynamic_cast<GlobalSettingStore *>(Settings::global()->store()))
        store->remove(QStringLiteral("CorvantaWeb/passwordHash"));
}

// Keeps one reading position for each pair of document and file, so the same file in two documents
// has two positions. Besides the key only page and verticalPosition are required; the rest may be
// NULL.
void DatabaseUpgradeMethods::addLastReadStatesTable(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog(database).exec(QStringLiteral(
            "CREATE TABLE LastReadStates ( documentId INTEGER NOT NULL, hash VARCHAR NOT NULL, "
            "page INTEGER NOT NULL, horizontalPosition FLOAT, verticalPosition FLOAT NOT NULL, "
            "zoomMode INTEGER, zoomFactor FLOAT, rotation INTEGER, status VARCHAR, timestamp "
            "VARCHAR, PRIMARY KEY (documentId, hash), FOREIGN KEY (documentId) REFERENCES "
            "Documents(id))"));
}

// A table that exists is kept with its rows. Apart from uuid and isSelf the columns may be NULL,
// so a profile can be stored before its details are known.
void DatabaseUpgradeMethods::addProfilesTable(SqliteDatabase::Pointer database)
{
    if (SqliteUtils::containsTable(database, QStringLiteral("Profiles")))
        return;
    ExceptionSqlQuery(database).exec(QStringLiteral(
            "CREATE TABLE Profiles ( uuid VARCHAR NOT NULL UNIQUE, firstName VARCHAR, lastName "
            "VARCHAR, displayName VARCHAR, link VARCHAR, clientData TEXT, photo BLOB, lastsync "
            "TEXT, isSelf INTEGER NOT NULL, PRIMARY KEY(uuid) )"));
}

// Annotations that exist get NULL, which means that no colour is stored for them.
void DatabaseUpgradeMethods::addAnnotationsColorColumn(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("ALTER TABLE FileHighlights ADD COLUMN color VARCHAR DEFAULT NULL"),
             QStringLiteral("ALTER TABLE FileNotes ADD COLUMN color VARCHAR DEFAULT NULL")});
}

// The column comes first, so that annotations fetched again have a place for their profile uuid.
void DatabaseUpgradeMethods::upgradeToVersion82(SqliteDatabase::Pointer database)
{
    addProfileUuidToAnnotations(database);
    refetchAnnotations(database);
}

void DatabaseUpgradeMethods::addProfileUuidToAnnotations(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral(
                     "ALTER TABLE FileHighlights ADD COLUMN profileUuid VARCHAR DEFAULT NULL"),
             QStringLiteral("ALTER TABLE FileNotes ADD COLUMN profileUuid VARCHAR DEFAULT NULL")});
}

// Deletes the tokens for changed and for deleted annotations, so no recorded point is left to
// continue from, and sets all sync rows to revision 1. The annotations and the status of their
// sync rows stay as they are, so local changes keep their marks.
void DatabaseUpgradeMethods::refetchAnnotations(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("DELETE FROM SyncTokens WHERE type='AnnotationsModified'"),
             QStringLiteral("DELETE FROM SyncTokens WHERE type='AnnotationsDeleted'"),
             QStringLiteral("UPDATE RemoteFileHighlights SET revision=1"),
             QStringLiteral("UPDATE RemoteFileNotes SET revision=1")});
}

// Takes the notes back into Documents.note and turns local changes to notes into changes of their
// documents. DocumentNotes and RemoteDocumentNotes are only read and stay as they are. The time is
// taken once, so the merge base, the version and the modification time come from the same moment
// for all rows.
void DatabaseUpgradeMethods::documentNotesToDocuments(SqliteDatabase::Pointer database)
{
    static const QString noteField = QStringLiteral("NoteField");
    static const QString modifiedField = QStringLiteral("ModifiedField");

    SqlTransaction transaction(database);
    const qint64 noteFieldId = documentFieldId(database, noteField);
    const qint64 modifiedFieldId = documentFieldId(database, modifiedField);
    const quint64 now = DateUtils::dateTimeToMSecsSinceEpoch(QDateTime::currentDateTime().toUTC());
    const QString nowMs = QString::number(now);
    // Picks the notes with local changes. A note without a sync row has a NULL status after the
    // left join, which IN does not match, so it is left out of the statements that use this
    // condition.
    const QString notUploaded
            = QStringLiteral("rdn.status IN ('ObjectModified', 'ObjectRemoved', 'ObjectCreated')");
    // The merge base gets the last agreed text and a time, with no conflict value; then unchanged
    // documents with changed notes become ObjectModified, and their versions are written. The last
    // statement covers every document with a note row, changed or not, and gives it the text and
    // the new time. If now is 5000123 ms, the base time is made from 5000 s, while version and
    // modified get 5000123.
    execAll(database,
            {QStringLiteral("INSERT OR REPLACE INTO DocumentDetailsBase (documentId, fieldId, "
                            "originalValue, conflictValue) SELECT dn.documentId, %1, dn.baseNote, "
                            "NULL FROM DocumentNotes dn left join RemoteDocumentNotes rdn on "
                            "dn.uuid=rdn.uuid WHERE %2")
                     .arg(noteFieldId)
                     .arg(notUploaded),
             QStringLiteral("INSERT OR REPLACE INTO DocumentDetailsBase (documentId, fieldId, "
                            "originalValue, conflictValue) SELECT dn.documentId, %1, DATETIME(%2, "
                            "'unixepoch'), NULL FROM DocumentNotes dn left join "
                            "RemoteDocumentNotes rdn on dn.uuid=rdn.uuid left join Documents d on "
                            "dn.documentId=d.id WHERE %3")
                     .arg(modifiedFieldId)
                     .arg(now / 1000)
                     .arg(notUploaded),
             QStringLiteral("UPDATE RemoteDocuments SET status = 'ObjectModified' WHERE status = "
                            "'ObjectUnchanged' AND documentId IN ( SELECT dn.documentId FROM "
                            "DocumentNotes dn left join RemoteDocumentNotes rdn on "
                            "dn.uuid=rdn.uuid WHERE rdn.status != 'ObjectUnchanged')"),
             QStringLiteral("INSERT OR REPLACE INTO DocumentVersion (documentId, version) SELECT "
                            "dn.documentId, '%1' FROM DocumentNotes dn join RemoteDocumentNotes "
                            "rdn on dn.uuid=rdn.uuid WHERE %2")
                     .arg(nowMs, notUploaded),
             // Only documents with a note row: for the others both subqueries
             // would yield NULL and wipe their note and modification time.
             QStringLiteral("UPDATE Documents SET note = ( SELECT dn.text FROM DocumentNotes dn "
                            "left join RemoteDocumentNotes rdn on dn.uuid=rdn.uuid WHERE "
                            "Documents.id = dn.documentId ), modified = ( SELECT '%1' FROM "
                            "DocumentNotes dn left join RemoteDocumentNotes rdn on "
                            "dn.uuid=rdn.uuid WHERE Documents.id = dn.documentId) WHERE "
                            "Documents.id IN (SELECT documentId FROM DocumentNotes)")
                     .arg(nowMs)});
}

// The update follows the new column at once, so rows that exist take over their syncPolicy.
// 'SyncPolicyNotSet' is left for rows that are inserted later without a value.
void DatabaseUpgradeMethods::addFoldersAndGroupsSyncPolicyExtendedColumn(
        SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("ALTER TABLE Folders ADD COLUMN syncPolicyExtended VARCHAR DEFAULT "
                            "'SyncPolicyNotSet'"),
             QStringLiteral("UPDATE Folders set syncPolicyExtended = syncPolicy"),
             QStringLiteral("ALTER TABLE Groups ADD COLUMN syncPolicyExtended VARCHAR DEFAULT "
                            "'SyncPolicyNotSet'"),
             QStringLiteral("UPDATE Groups set syncPolicyExtended = syncPolicy")});
}

// Links local items to Zotero keys. In the tables for documents, folders and notes both the local
// id and the key are UNIQUE, so the link is one to one and a second key for the same item is
// refused. ZoteroFilesApi leaves documentId free to repeat, as a document can have several files.
void DatabaseUpgradeMethods::addZoteroApiTables(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("CREATE TABLE ZoteroDocumentsApi( documentId INTEGER NOT NULL "
                            "UNIQUE, zoteroKey VARCHAR NOT NULL UNIQUE, zoteroVersion INTEGER NOT "
                            "NULL, FOREIGN KEY (documentId) REFERENCES Documents(id), PRIMARY KEY "
                            "(documentId, zoteroKey))"),
             QStringLiteral("CREATE TABLE ZoteroFoldersApi( folderId INTEGER NOT NULL UNIQUE, "
                            "zoteroKey VARCHAR NOT NULL UNIQUE, zoteroVersion INTEGER NOT NULL, "
                            "FOREIGN KEY (folderId) REFERENCES Folders(id), PRIMARY KEY "
                            "(folderId, zoteroKey) )"),
             QStringLiteral("CREATE TABLE ZoteroNotesApi( documentId INTEGER NOT NULL UNIQUE, "
                            "zoteroKey VARCHAR NOT NULL UNIQUE, zoteroVersion INTEGER NOT NULL, "
                            "FOREIGN KEY (documentId) REFERENCES Documents(id), PRIMARY KEY "
                            "(documentId, zoteroKey))"),
             QStringLiteral("CREATE TABLE ZoteroFilesApi( documentId INTEGER NOT NULL, zoteroKey "
                            "VARCHAR NOT NULL UNIQUE, zoteroVersion INTEGER NOT NULL, FOREIGN KEY "
                            "(documentId) REFERENCES Documents(id), PRIMARY KEY (zoteroKey))"),
             QStringLiteral("CREATE TABLE ZoteroInformationApi (    key VARCHAR NOT NULL PRIMARY "
                            "KEY,    value VARCHAR NULL)")});
}

// The statement names no columns, so the table must have uuid, status and revision in just this
// order, as RemoteFileHighlights and RemoteFileNotes do. The uuid is their primary key, so the set
// may hold only uuids that have no row yet. The table name is written into the text, while the
// uuid is bound. An empty set adds nothing.
void DatabaseUpgradeMethods::addMissingRemoteAnnotationEntry(SqlQuery *query, const QString &table,
                                                             const QSet<QString> &uuids)
{
    query->prepare(QStringLiteral("INSERT INTO %1 VALUES (:uuid,'ObjectCreated',0)").arg(table));
    for (const QString &uuid : uuids) {
        LOG << "Adding missing entry " << uuid << " to " << table << " table";
        query->bindValue(":uuid", uuid);
        query->exec();
    }
}
