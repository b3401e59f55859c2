#include "DatabaseUpgradeMethods.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QVector>

#include "services/backup/BackupService.h"
#include "data/DataCleaner.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "data/SqliteTableSchemaModifier.h"
#include "data/SyncTokenMapper.h"
#include "libCorvanta/Uuid.h"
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

[[noreturn]] void throwStepNotAvailable(const char *step)
{
    ExceptionSqlQuery::Exception exception;
    exception.setError(
            QStringLiteral("The schema upgrade step %1 is not available").arg(QLatin1String(step)));
    throw exception;
}

} // namespace

#define CORVANTA_UNAVAILABLE_UPGRADE_STEP(step)                                                    \
    void DatabaseUpgradeMethods::step(SqliteDatabase::Pointer)                                     \
    {                                                                                              \
        throwStepNotAvailable(#step);                                                              \
    }

CORVANTA_UNAVAILABLE_UPGRADE_STEP(updateFolderTableDefinition)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(updateFilesTableDefinition)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addDocumentFilesIndexes)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(updateRemoteDocumentsPrimaryKey)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(updateGroupMembersSchema)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addRemoteDocumentsIndexes)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addDocumentReferencesIndex)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addUnlinkedFileSupport)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(fixDocumentContributorType)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(copyConfirmedToRead)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addWebServiceFields)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addUploadDownloadColumns)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addZoteroTables)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addDocumentUrlsPosition)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(fixSharedCollectionsSyncPolicy)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(renameZoteroFolder)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addMergeDataTables)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addEventLogTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(convertUrls)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(convertDateTimeToUnixTimestamp)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addRemoteIdToMembersTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addSyncedWithWebToDocumentFiles)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(createStatsDropEventLog)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAnnotationRemoteData)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(repairNegativeRemoteDocumentIds)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAnnotationUniqueUuidConstraint)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addIsOwnerToGroupTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addDocumentFolderBaseTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion42)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addSettingsTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(deleteSyncedWithWebToDocumentFiles)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(deleteMembersTables)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addDownloadRestrictedColumn)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addGroupIconNameColumn)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addResourcesTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addCanonicalDocumentsTables)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addDocumentUuidUniqueConstraint)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addEventLoggingTables)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addFileViewStatesTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addUuidToFolders)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAnnotationDocumentIdIndexes)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAnnotationFileIndexes)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addNotDuplicatesTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addWebSettingsTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(changeHtmlStorageTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addImportHistoryTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addOAuth1AccessTokensTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAssortedMissingIndexes)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion85)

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
    if (!onlyWhenMissing || !modifier.hasColumn(column))
        modifier.insertColumnAfter(after, column, type, flags, QStringLiteral("NULL"));
    modifier.finish();
}

void execAll(SqliteDatabase::Pointer database, const QStringList &statements)
{
    ExceptionSqlQueryToLog query(database);
    for (const QString &statement : statements)
        query.exec(statement);
}

// The id of a DocumentFields row by name, inserted when missing.
qint64 documentFieldId(SqliteDatabase::Pointer database, const QString &name)
{
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("SELECT fieldId FROM DocumentFields WHERE name='%1'").arg(name));
    if (query.next())
        return query.value(0).toLongLong();
    query.exec(QStringLiteral("INSERT INTO DocumentFields (name) VALUES ('%1')").arg(name));
    return database->lastInsertRowId();
}

} // namespace

// The driver takes this backup before its transaction begins (a backup read
// inside it would hold a half-upgraded library); inside a transaction the
// step has nothing left to do.
void DatabaseUpgradeMethods::backupDatabase(SqliteDatabase::Pointer database)
{
    if (database && database->hasActiveTransaction())
        return;
    BackupService::instance()->createInternalBackupNow(true);
}

void DatabaseUpgradeMethods::upgradeToVersion67(SqliteDatabase::Pointer database)
{
    addRemoteDocumentsServerUuid(database);
    addSyncTokensTable(database);
    addRemoteFileUuidColumn(database);
}

void DatabaseUpgradeMethods::addRemoteDocumentsServerUuid(SqliteDatabase::Pointer database)
{
    for (const QString &table : {QStringLiteral("RemoteDocuments"), QStringLiteral("Groups")}) {
        insertColumnByRebuild(database, table, QStringLiteral("remoteId"),
                              QStringLiteral("remoteUuid"), QStringLiteral("VARCHAR"),
                              SqliteTableSchemaModifier::Unique, true);
    }
}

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

void DatabaseUpgradeMethods::addRemoteFileUuidColumn(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral(
            "ALTER TABLE DocumentFiles ADD COLUMN remoteFileUuid CHAR[38] NOT NULL DEFAULT ''"));
}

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

void DatabaseUpgradeMethods::addRemoteFoldersServerUuid(SqliteDatabase::Pointer database)
{
    insertColumnByRebuild(database, QStringLiteral("RemoteFolders"), QStringLiteral("folderId"),
                          QStringLiteral("remoteUuid"), QStringLiteral("VARCHAR"),
                          SqliteTableSchemaModifier::Unique, false);
}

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
        update.bindValue(":remoteUuid", Corvanta::Uuid::removeCurlyBrackets(folder.second));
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

void DatabaseUpgradeMethods::setFolderVersionsToZero(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral("UPDATE RemoteFolders SET version=0"));
}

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

void DatabaseUpgradeMethods::migrateDocumentNotes(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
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

void DatabaseUpgradeMethods::convertDocumentVersionsToMs(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(
            QStringLiteral("UPDATE DocumentVersion SET version=version*1000"));
}

void DatabaseUpgradeMethods::deleteRemovedRemoteFolders(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    query.prepare(QStringLiteral("DELETE FROM RemoteFolders WHERE status = :objectRemoved"));
    query.bindValue(":objectRemoved", QStringLiteral("ObjectRemoved"));
    query.exec();
}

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

void DatabaseUpgradeMethods::upgradeToVersion74(SqliteDatabase::Pointer database)
{
    dropFilesTableRemoteUrlColumn(database);
    removeDuplicatedDocumentNotes(database);
    resetStatusForMigratedDocumentNotes(database);
}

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

void DatabaseUpgradeMethods::addFileAnnotationsIndexes(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog(database).exec(QStringLiteral(
            "CREATE INDEX FileHighlightRects_highlightId ON FileHighlightRects(highlightId)"));
}

void DatabaseUpgradeMethods::removePasswordHashSetting(SqliteDatabase::Pointer)
{
    // Only the global settings file ever held the hash.
    if (auto *store = dynamic_cast<GlobalSettingStore *>(Settings::global()->store()))
        store->remove(QStringLiteral("CorvantaWeb/passwordHash"));
}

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

void DatabaseUpgradeMethods::addProfilesTable(SqliteDatabase::Pointer database)
{
    if (SqliteUtils::containsTable(database, QStringLiteral("Profiles")))
        return;
    ExceptionSqlQuery(database).exec(QStringLiteral(
            "CREATE TABLE Profiles ( uuid VARCHAR NOT NULL UNIQUE, firstName VARCHAR, lastName "
            "VARCHAR, displayName VARCHAR, link VARCHAR, clientData TEXT, photo BLOB, lastsync "
            "TEXT, isSelf INTEGER NOT NULL, PRIMARY KEY(uuid) )"));
}

void DatabaseUpgradeMethods::addAnnotationsColorColumn(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("ALTER TABLE FileHighlights ADD COLUMN color VARCHAR DEFAULT NULL"),
             QStringLiteral("ALTER TABLE FileNotes ADD COLUMN color VARCHAR DEFAULT NULL")});
}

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

void DatabaseUpgradeMethods::refetchAnnotations(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    execAll(database,
            {QStringLiteral("DELETE FROM SyncTokens WHERE type='AnnotationsModified'"),
             QStringLiteral("DELETE FROM SyncTokens WHERE type='AnnotationsDeleted'"),
             QStringLiteral("UPDATE RemoteFileHighlights SET revision=1"),
             QStringLiteral("UPDATE RemoteFileNotes SET revision=1")});
}

void DatabaseUpgradeMethods::documentNotesToDocuments(SqliteDatabase::Pointer database)
{
    static const QString noteField = QStringLiteral("NoteField");
    static const QString modifiedField = QStringLiteral("ModifiedField");

    SqlTransaction transaction(database);
    const qint64 noteFieldId = documentFieldId(database, noteField);
    const qint64 modifiedFieldId = documentFieldId(database, modifiedField);
    const quint64 now = DateUtils::dateTimeToMSecsSinceEpoch(QDateTime::currentDateTime().toUTC());
    const QString nowMs = QString::number(now);
    const QString notUploaded
            = QStringLiteral("rdn.status IN ('ObjectModified', 'ObjectRemoved', 'ObjectCreated')");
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
