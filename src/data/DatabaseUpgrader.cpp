/*
 * Maps each schema version to the function that produces it, and walks a database from one version
 * to another along that map. Two sorted maps feed the walk: the standard steps, given at
 * construction, and the custom ones, added afterwards. The walk merges them by version as it goes
 * and changes neither, so a custom step has to be added before upgradeSchema is called to have an
 * effect. The version reached is kept in a local variable, not in the object.
 */
#include "DatabaseUpgrader.h"

#include "data/DatabaseUpgradeMethods.h"

DatabaseUpgrader::DatabaseUpgrader()
    : DatabaseUpgrader(standardSteps())
{ }

// Custom steps start out empty. The given steps must be callable, as the walk invokes them without
// testing them first.
DatabaseUpgrader::DatabaseUpgrader(const UpgradeSteps &steps)
    : m_upgradeSteps(steps)
{ }

// The key is the version a database has once the step is done, not the one it starts from. The map
// sorts by key, so the order of the walk comes from the numbers and not from the order of these
// lines. Numbers may be missing: a database at 8 goes on with the step for 11. A key written twice
// would keep only one of its steps.
DatabaseUpgrader::UpgradeSteps DatabaseUpgrader::standardSteps()
{
    return {
            {5, &DatabaseUpgradeMethods::updateFolderTableDefinition},
            {6, &DatabaseUpgradeMethods::updateFilesTableDefinition},
            {7, &DatabaseUpgradeMethods::addDocumentFilesIndexes},
            {8, &DatabaseUpgradeMethods::updateRemoteDocumentsPrimaryKey},
            {11, &DatabaseUpgradeMethods::updateGroupMembersSchema},
            {12, &DatabaseUpgradeMethods::addRemoteDocumentsIndexes},
            {13, &DatabaseUpgradeMethods::addDocumentReferencesIndex},
            {14, &DatabaseUpgradeMethods::addUnlinkedFileSupport},
            {19, &DatabaseUpgradeMethods::fixDocumentContributorType},
            {20, &DatabaseUpgradeMethods::copyConfirmedToRead},
            {21, &DatabaseUpgradeMethods::addWebServiceFields},
            {22, &DatabaseUpgradeMethods::addUploadDownloadColumns},
            {23, &DatabaseUpgradeMethods::addZoteroTables},
            {24, &DatabaseUpgradeMethods::addRemoteDocumentsIndexes},
            {25, &DatabaseUpgradeMethods::addDocumentUrlsPosition},
            {26, &DatabaseUpgradeMethods::fixSharedCollectionsSyncPolicy},
            {27, &DatabaseUpgradeMethods::renameZoteroFolder},
            {28, &DatabaseUpgradeMethods::addMergeDataTables},
            {29, &DatabaseUpgradeMethods::addEventLogTable},
            {32, &DatabaseUpgradeMethods::convertUrls},
            {33, &DatabaseUpgradeMethods::convertDateTimeToUnixTimestamp},
            {34, &DatabaseUpgradeMethods::addRemoteIdToMembersTable},
            {35, &DatabaseUpgradeMethods::addSyncedWithWebToDocumentFiles},
            {36, &DatabaseUpgradeMethods::createStatsDropEventLog},
            {37, &DatabaseUpgradeMethods::addAnnotationRemoteData},
            {38, &DatabaseUpgradeMethods::repairNegativeRemoteDocumentIds},
            {39, &DatabaseUpgradeMethods::addAnnotationUniqueUuidConstraint},
            {40, &DatabaseUpgradeMethods::addIsOwnerToGroupTable},
            {41, &DatabaseUpgradeMethods::addDocumentFolderBaseTable},
            {42, &DatabaseUpgradeMethods::upgradeToVersion42},
            {43, &DatabaseUpgradeMethods::addSettingsTable},
            {44, &DatabaseUpgradeMethods::deleteSyncedWithWebToDocumentFiles},
            {45, &DatabaseUpgradeMethods::deleteMembersTables},
            {46, &DatabaseUpgradeMethods::addDownloadRestrictedColumn},
            {48, &DatabaseUpgradeMethods::addGroupIconNameColumn},
            {49, &DatabaseUpgradeMethods::addResourcesTable},
            {50, &DatabaseUpgradeMethods::addCanonicalDocumentsTables},
            {51, &DatabaseUpgradeMethods::addDocumentUuidUniqueConstraint},
            {52, &DatabaseUpgradeMethods::addEventLoggingTables},
            {53, &DatabaseUpgradeMethods::addFileViewStatesTable},
            {54, &DatabaseUpgradeMethods::addUuidToFolders},
            {55, &DatabaseUpgradeMethods::addAnnotationDocumentIdIndexes},
            {56, &DatabaseUpgradeMethods::addAnnotationFileIndexes},
            {57, &DatabaseUpgradeMethods::addNotDuplicatesTable},
            {60, &DatabaseUpgradeMethods::addWebSettingsTable},
            {61, &DatabaseUpgradeMethods::changeHtmlStorageTable},
            {62, &DatabaseUpgradeMethods::addImportHistoryTable},
            {63, &DatabaseUpgradeMethods::addOAuth1AccessTokensTable},
            {65, &DatabaseUpgradeMethods::addAssortedMissingIndexes},
            {66, &DatabaseUpgradeMethods::backupDatabase},
            {67, &DatabaseUpgradeMethods::upgradeToVersion67},
            {68, &DatabaseUpgradeMethods::upgradeToVersion68},
            {69, &DatabaseUpgradeMethods::addStatusToDocumentFoldersTable},
            {70, &DatabaseUpgradeMethods::removeCurlyBracesFromAnnotationsIds},
            {71, &DatabaseUpgradeMethods::upgradeToVersion71},
            {73, &DatabaseUpgradeMethods::addAnnotationBaseNote},
            {74, &DatabaseUpgradeMethods::upgradeToVersion74},
            {75, &DatabaseUpgradeMethods::addFileAnnotationsIndexes},
            {76, &DatabaseUpgradeMethods::removePasswordHashSetting},
            {79, &DatabaseUpgradeMethods::addLastReadStatesTable},
            {80, &DatabaseUpgradeMethods::addProfilesTable},
            {81, &DatabaseUpgradeMethods::addAnnotationsColorColumn},
            {82, &DatabaseUpgradeMethods::upgradeToVersion82},
            {83, &DatabaseUpgradeMethods::documentNotesToDocuments},
            {84, &DatabaseUpgradeMethods::addFoldersAndGroupsSyncPolicyExtendedColumn},
            {85, &DatabaseUpgradeMethods::upgradeToVersion85},
            {86, &DatabaseUpgradeMethods::addZoteroApiTables},
            {87, &DatabaseUpgradeMethods::removeNameMarks},
    };
}

// Going from 85 to 87 with a custom step for 87, the standard steps up to 85 are passed over, the
// standard 86 runs, then the custom 87, and the standard 87 is passed over because that version is
// already reached. A custom step for a version without a standard one, such as 9, runs in its
// place between 8 and 11.
void DatabaseUpgrader::upgradeSchema(SqliteDatabase::Pointer database, int fromVersion,
                                     int toVersion) const
{
    // There is no way back to a lower version: an equal or lower target runs nothing.
    if (fromVersion >= toVersion)
        return;
    int current = fromVersion;
    auto standard = m_upgradeSteps.constBegin();
    auto custom = m_customUpgradeSteps.constBegin();
    // Either map may end first, so the loop goes on until both are used up.
    while (standard != m_upgradeSteps.constEnd() || custom != m_customUpgradeSteps.constEnd()) {
        // The lower version first; on a tie the custom step, so that the
        // standard one of its version is passed over afterwards.
        const bool takeCustom = custom != m_customUpgradeSteps.constEnd()
                && (standard == m_upgradeSteps.constEnd() || custom.key() <= standard.key());
        // A reference, so that the increment below moves on whichever iterator was chosen and
        // leaves the other where it is.
        auto &entry = takeCustom ? custom : standard;
        const int version = entry.key();
        const UpgradeStep step = entry.value();
        ++entry;
        // Covers both the steps the database already has and a standard step whose custom
        // replacement has just run.
        if (version <= current)
            continue;
        // Versions come in ascending order, so no later step can be within the target either.
        if (version > toVersion)
            return;
        // An exception from a step leaves the walk here, and the steps after it do not run.
        step(database);
        current = version;
    }
}

// The standard map stays untouched; the replacement takes effect through the tie rule in
// upgradeSchema.
bool DatabaseUpgrader::addReplaceUpgradeStep(int version, const UpgradeStep &step)
{
    // An empty std::function would throw when called in the middle of an upgrade, so it is refused
    // here.
    if (version <= 0 || !step)
        return false;
    // A second custom step for the same version takes the place of the first.
    m_customUpgradeSteps.insert(version, step);
    return true;
}
