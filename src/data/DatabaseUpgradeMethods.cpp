#include "DatabaseUpgradeMethods.h"

#include "shared/sqlite/ExceptionSqlQuery.h"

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
CORVANTA_UNAVAILABLE_UPGRADE_STEP(backupDatabase)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion67)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion68)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addStatusToDocumentFoldersTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(removeCurlyBracesFromAnnotationsIds)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion71)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAnnotationBaseNote)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion74)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addFileAnnotationsIndexes)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(removePasswordHashSetting)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addLastReadStatesTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addProfilesTable)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addAnnotationsColorColumn)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion82)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(documentNotesToDocuments)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addFoldersAndGroupsSyncPolicyExtendedColumn)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(upgradeToVersion85)
CORVANTA_UNAVAILABLE_UPGRADE_STEP(addZoteroApiTables)
