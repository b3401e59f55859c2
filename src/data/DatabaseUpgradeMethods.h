#pragma once

#include <QSet>
#include <QString>

#include "shared/sqlite/SqliteDatabase.h"

class SqlQuery;

// The steps that bring a library database from one schema version to the
// next, one per version. A step reports failure only by throwing
// (ExceptionSqlQuery::Exception or SqliteTableSchemaModifier::ModifyException).
// A step whose body is not part of this build throws, so an upgrade that
// reaches it is rolled back by the driver and the database keeps its version.
class DatabaseUpgradeMethods
{
public:
    static void updateFolderTableDefinition(SqliteDatabase::Pointer database);
    static void updateFilesTableDefinition(SqliteDatabase::Pointer database);
    static void addDocumentFilesIndexes(SqliteDatabase::Pointer database);
    static void updateRemoteDocumentsPrimaryKey(SqliteDatabase::Pointer database);
    static void updateGroupMembersSchema(SqliteDatabase::Pointer database);
    static void addRemoteDocumentsIndexes(SqliteDatabase::Pointer database);
    static void addDocumentReferencesIndex(SqliteDatabase::Pointer database);
    static void addUnlinkedFileSupport(SqliteDatabase::Pointer database);
    static void fixDocumentContributorType(SqliteDatabase::Pointer database);
    static void copyConfirmedToRead(SqliteDatabase::Pointer database);
    static void addWebServiceFields(SqliteDatabase::Pointer database);
    static void addUploadDownloadColumns(SqliteDatabase::Pointer database);
    static void addZoteroTables(SqliteDatabase::Pointer database);
    static void addDocumentUrlsPosition(SqliteDatabase::Pointer database);
    static void fixSharedCollectionsSyncPolicy(SqliteDatabase::Pointer database);
    static void renameZoteroFolder(SqliteDatabase::Pointer database);
    static void addMergeDataTables(SqliteDatabase::Pointer database);
    static void addEventLogTable(SqliteDatabase::Pointer database);
    static void convertUrls(SqliteDatabase::Pointer database);
    static void convertDateTimeToUnixTimestamp(SqliteDatabase::Pointer database);
    static void addRemoteIdToMembersTable(SqliteDatabase::Pointer database);
    static void addSyncedWithWebToDocumentFiles(SqliteDatabase::Pointer database);
    static void createStatsDropEventLog(SqliteDatabase::Pointer database);
    static void addAnnotationRemoteData(SqliteDatabase::Pointer database);
    static void repairNegativeRemoteDocumentIds(SqliteDatabase::Pointer database);
    static void addAnnotationUniqueUuidConstraint(SqliteDatabase::Pointer database);
    static void addIsOwnerToGroupTable(SqliteDatabase::Pointer database);
    static void addDocumentFolderBaseTable(SqliteDatabase::Pointer database);
    static void upgradeToVersion42(SqliteDatabase::Pointer database);
    static void addSettingsTable(SqliteDatabase::Pointer database);
    static void deleteSyncedWithWebToDocumentFiles(SqliteDatabase::Pointer database);
    static void deleteMembersTables(SqliteDatabase::Pointer database);
    static void addDownloadRestrictedColumn(SqliteDatabase::Pointer database);
    static void addGroupIconNameColumn(SqliteDatabase::Pointer database);
    static void addResourcesTable(SqliteDatabase::Pointer database);
    static void addCanonicalDocumentsTables(SqliteDatabase::Pointer database);
    static void addDocumentUuidUniqueConstraint(SqliteDatabase::Pointer database);
    static void addEventLoggingTables(SqliteDatabase::Pointer database);
    static void addFileViewStatesTable(SqliteDatabase::Pointer database);
    static void addUuidToFolders(SqliteDatabase::Pointer database);
    static void addAnnotationDocumentIdIndexes(SqliteDatabase::Pointer database);
    static void addAnnotationFileIndexes(SqliteDatabase::Pointer database);
    static void addNotDuplicatesTable(SqliteDatabase::Pointer database);
    static void addWebSettingsTable(SqliteDatabase::Pointer database);
    static void changeHtmlStorageTable(SqliteDatabase::Pointer database);
    static void addImportHistoryTable(SqliteDatabase::Pointer database);
    static void addOAuth1AccessTokensTable(SqliteDatabase::Pointer database);
    static void addAssortedMissingIndexes(SqliteDatabase::Pointer database);
    static void backupDatabase(SqliteDatabase::Pointer database);
    static void upgradeToVersion67(SqliteDatabase::Pointer database);
    static void upgradeToVersion68(SqliteDatabase::Pointer database);
    static void addStatusToDocumentFoldersTable(SqliteDatabase::Pointer database);
    static void removeCurlyBracesFromAnnotationsIds(SqliteDatabase::Pointer database);
    static void upgradeToVersion71(SqliteDatabase::Pointer database);
    static void addAnnotationBaseNote(SqliteDatabase::Pointer database);
    static void upgradeToVersion74(SqliteDatabase::Pointer database);
    static void addFileAnnotationsIndexes(SqliteDatabase::Pointer database);
    static void removePasswordHashSetting(SqliteDatabase::Pointer database);
    static void addLastReadStatesTable(SqliteDatabase::Pointer database);
    static void addProfilesTable(SqliteDatabase::Pointer database);
    static void addAnnotationsColorColumn(SqliteDatabase::Pointer database);
    static void upgradeToVersion82(SqliteDatabase::Pointer database);
    static void documentNotesToDocuments(SqliteDatabase::Pointer database);
    static void addFoldersAndGroupsSyncPolicyExtendedColumn(SqliteDatabase::Pointer database);
    static void upgradeToVersion85(SqliteDatabase::Pointer database);
    static void addZoteroApiTables(SqliteDatabase::Pointer database);
    static void removeNameMarks(SqliteDatabase::Pointer database);

    // The parts of the composite steps from version 67 on, in the order the
    // steps run them.
    static void addRemoteDocumentsServerUuid(SqliteDatabase::Pointer database);
    static void addSyncTokensTable(SqliteDatabase::Pointer database);
    static void addRemoteFileUuidColumn(SqliteDatabase::Pointer database);
    static void removeOAuth1AccessTokensTable(SqliteDatabase::Pointer database);
    static void deprecateRemoteDocumentsOldRemoteId(SqliteDatabase::Pointer database);
    static void addRemoteFoldersServerUuid(SqliteDatabase::Pointer database);
    static void migrateFolderUuidsFromFolderToRemoteFolder(SqliteDatabase::Pointer database);
    static void setFolderVersionsToZero(SqliteDatabase::Pointer database);
    static void addDocumentNotesTables(SqliteDatabase::Pointer database);
    static void migrateDocumentNotes(SqliteDatabase::Pointer database);
    static void convertDocumentVersionsToMs(SqliteDatabase::Pointer database);
    static void deleteRemovedRemoteFolders(SqliteDatabase::Pointer database);
    static void addAnnotationTableForeignKeys(SqliteDatabase::Pointer database);
    static void dropFilesTableRemoteUrlColumn(SqliteDatabase::Pointer database);
    static void removeDuplicatedDocumentNotes(SqliteDatabase::Pointer database);
    static void resetStatusForMigratedDocumentNotes(SqliteDatabase::Pointer database);
    static void addProfileUuidToAnnotations(SqliteDatabase::Pointer database);
    static void refetchAnnotations(SqliteDatabase::Pointer database);

    // Gives each uuid a remote row "ObjectCreated" with revision 0 in the
    // remote annotation table.
    static void addMissingRemoteAnnotationEntry(SqlQuery *query, const QString &table,
                                                const QSet<QString> &uuids);
};
