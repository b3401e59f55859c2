#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "data/DatabaseUpgrader.h"
#include "data/SqliteTableSchemaModifier.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "data/Notification.h"

class SqlQuery;

// The schema-version bookkeeping of a library database and the repair and
// cleaning passes that bring it into a consistent state around an upgrade.
// The passes speak plain SQL through the logging query and report failure
// only by throwing.
class DataCleaner
{
public:
    struct SchemaVersion
    {
        int schemaVersion = 0;
        int compatibleSchemaVersion = 0;
        int lastRunSchemaVersion = 0;
    };

    enum RepairMode { RepairIfNeeded = 0, ForceRepair = 1 };

    struct Error
    {
        enum Code { NoError = 0, NewerSchemaError = 1, UpgradeError = 2 };
        int code = NoError;
        QString message;
    };

    static const char *const SCHEMA_VERSION_KEY;
    static const char *const COMPATIBLE_SCHEMA_VERSION_KEY;
    static const char *const LAST_RUN_SCHEMA_VERSION_KEY;
    static const char *const NEEDS_REPAIR_KEY;

    int clientSchemaVersion() const { return 87; }
    int clientCompatibleSchemaVersion() const { return 75; }

    // Asks for a repair at the next load; errors are only logged.
    static void markForRepair(SqliteDatabase::Pointer database);
    static void unmarkForRepair(SqliteDatabase::Pointer database);
    static void handleException(const QString &what, const ExceptionSqlQuery::Exception &exception);
    static void handleException(const QString &what,
                                const SqliteTableSchemaModifier::ModifyException &exception);

    // 0 when the key has no row or the query fails.
    static int getSchemaVersion(SqliteDatabase::Pointer database, const char *key);
    // Throws on failure.
    static void setSchemaVersion(SqliteDatabase::Pointer database, const QString &key, int value);

    // Creates the bookkeeping tables that are missing; a database without a
    // "DataCleaner" table is recorded as current.
    void createSchemaVersionTable(SqliteDatabase::Pointer database);
    void setSchemaVersion(SqliteDatabase::Pointer database, int version, int compatibleVersion);
    void getSchemaVersion(SqliteDatabase::Pointer database, SchemaVersion *version,
                          bool *needsRepair);
    // The version of an untracked old database: 24 when its tables have that
    // version's shape, else 0; a non-zero version is returned unchanged.
    int verifyLastVersion(SqliteDatabase::Pointer database, int version);
    void getVersionAndNeedsRepair(SqliteDatabase::Pointer database, SchemaVersion *version,
                                  bool *needsRepair, bool *needsUpgrade, RepairMode mode);
    void markAsUpToDate(SqliteDatabase::Pointer database);
    // True also when the check failed, so that a repair gets its chance.
    bool requiresUpgradeOrRepair(SqliteDatabase::Pointer database, RepairMode mode);
    // Repairs and upgrades in one transaction; any failure rolls all of it
    // back and comes back as the result, never as an exception.
    Error upgradeAndRepair(SqliteDatabase::Pointer database, RepairMode mode,
                           Notification::Pointer notification);
    // Copies the database file into the archive folder of the data location,
    // replacing an earlier archive only once the copy is complete.
    bool archiveDatabase(SqliteDatabase::Pointer database);
    void upgradeSchema(SqliteDatabase::Pointer database, int from, int to);
    void updateData(SqliteDatabase::Pointer database, int fromVersion);
    bool tableHasColumn(SqliteDatabase::Pointer database, const QString &table,
                        const QString &column) const;
    bool tableHasColumns(SqliteDatabase::Pointer database, const QString &table,
                         const QStringList &columns) const;
    bool getDatabaseSchemaVersion(SqliteDatabase::Pointer database, SchemaVersion *version);
    DatabaseUpgrader &upgrader() { return m_upgrader; }

    // The repair and cleaning passes, in the order the driver runs them.
    static void addAnnotationTables(SqliteDatabase::Pointer database);
    static void addFileReferenceCounts(SqliteDatabase::Pointer database);
    static void cleanOrphanedFiles(SqlQuery *query);
    static void cleanControlCharacters(SqlQuery *query);
    static void removeDocumentsWithMissingRemoteDocumentEntry(SqliteDatabase::Pointer database,
                                                              const QSet<QString> &tables);
    static void removeAnnotationsWithoutFileHash(SqliteDatabase::Pointer database);
    static void cleanDocumentForeignKeys(SqliteDatabase::Pointer database,
                                         const QSet<QString> &tables);
    static void cleanNotesEntities(SqlQuery *query);
    static void removeHighlightsWithNoRegions(SqliteDatabase::Pointer database,
                                              const QSet<QString> &tables);
    static void removeFoldersWithMissingRemoteFolderEntry(SqliteDatabase::Pointer database,
                                                          const QSet<QString> &tables);
    static void fixDifferentDocumentFolderGroupIds(SqliteDatabase::Pointer database,
                                                   const QSet<QString> &tables);
    static void removeInvalidFiles(SqliteDatabase::Pointer database);
    static void removeOrFixDateAccessed(SqliteDatabase::Pointer database);
    // The data passes of old versions.
    static void removeReferenceDocuments(SqliteDatabase::Pointer database);
    static void removeEmptyHighlights(SqliteDatabase::Pointer database);
    static void replaceZeroDocumentIdsWithNull(SqliteDatabase::Pointer database);

private:
    void runPasses(SqliteDatabase::Pointer database, SqlQuery *query);

    DatabaseUpgrader m_upgrader;
};
