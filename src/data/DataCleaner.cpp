/*
 * Decides whether a SQLite library needs repair or a schema upgrade, and carries out both.
 * requiresUpgradeOrRepair() answers the question; upgradeAndRepair() makes any copies first, then
 * runs the cleaning passes, the schema steps and the data updates in one transaction, so a failure
 * undoes them together. The decision rests on rows in SchemaVersion, DataCleaner and
 * RunsSinceLastCleanup, which createSchemaVersionTable() must have created before they are read
 * for it. A setting kept beside the database remembers a failed run. Failures inside the passes
 * travel as exceptions up to the method that started the work, which logs them.
 */
#include "DataCleaner.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QVector>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <functional>

#include "data/FieldDescriptor.h"
#include "data/DatabaseUpgradeMethods.h"
#include "data/DocumentEnums.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "data/SyncTokenMapper.h"
#include "shared/eventloop/StatusHandler.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlForeignKey.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/text/DateUtils.h"
#include "shared/xml/XmlUtils.h"

// These strings are stored as keys in the SchemaVersion table and matched exactly when it is read
// back. Changing one makes the value in existing libraries invisible, as if it had not been
// written.
const char *const DataCleaner::SCHEMA_VERSION_KEY = "schemaVersion";
const char *const DataCleaner::COMPATIBLE_SCHEMA_VERSION_KEY = "compatibleSchemaVersion";
const char *const DataCleaner::LAST_RUN_SCHEMA_VERSION_KEY = "lastRunSchemaVersion";
const char *const DataCleaner::NEEDS_REPAIR_KEY = "needsRepair";

namespace {

// The status stack belongs to the GUI thread, and the passes run on a worker:
// pushes, replacements and pops reach it queued, in order.
void onStatusThread(std::function<void()> change)
{
    // With no application object there is no thread to hand over to, so the change runs directly,
    // as it does when the caller is already on the application's thread.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        change();
    } else {
        // The outer lambda holds change by reference and moves it into the queued call, so it has
        // to run before this function returns. From then on the queued call owns the function.
        HandOverOrder::post(application, [&] {
            QMetaObject::invokeMethod(application, std::move(change), Qt::QueuedConnection);
        });
    }
}

// Ties one push to one pop through the object's lifetime, so the status stack stays balanced when
// a pass leaves by return or by exception.
class QueuedStatusMessage
{
public:
    explicit QueuedStatusMessage(const QString &message)
    {
        // The text is captured by value because the queued call may run after the constructor's
        // argument is gone.
        onStatusThread([message] { StatusHandler::push(message); });
    }
    ~QueuedStatusMessage()
    {
        onStatusThread([] { StatusHandler::pop(); });
    }

    // A copy would pop a second time for a single push.
    QueuedStatusMessage(const QueuedStatusMessage &) = delete;
    QueuedStatusMessage &operator=(const QueuedStatusMessage &) = delete;

    // Static because it changes the text without owning a stack entry: the object that pushed the
    // entry still does the one pop.
    static void replace(const QString &message)
    {
        onStatusThread([message] { StatusHandler::replace(message); });
    }
};

// Turns the false returned by a SqliteUtils helper into the exception type that upgradeAndRepair()
// catches, so that such a failure also rolls the run back. Only the error text is set; there is no
// query to report.
[[noreturn]] void throwPassFailure(const QString &message)
{
    ExceptionSqlQuery::Exception exception;
    exception.setError(message);
    throw exception;
}

QStringList columnNames(SqliteDatabase::Pointer database, const QString &table)
{
    QStringList names;
    SqliteQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return names;
    const int name = SqliteUtils::columnIndex(&query, QStringLiteral("name"));
    while (query.next())
        names.append(query.value(name).toString());
    return names;
}

SqlForeignKey documentKey(const char *table)
{
    return {QString::fromLatin1(table), QStringLiteral("documentId"), QStringLiteral("Documents"),
            QStringLiteral("id")};
}

// Rows that point at a missing document, highlight or annotation; in order,
// so rows removed by an earlier key count for a later one.
QVector<SqlForeignKey> documentLinkKeys()
{
    // FileHighlights stands before FileHighlightRects and RemoteFileHighlights for this reason: if
    // document 3 is gone, its highlight 7 goes first, and then the rectangles and the remote row
    // of highlight 7 are found to be orphans as well. A new key belongs after the key that cleans
    // the table it points at.
    return {documentKey("DocumentContributors"),
            documentKey("DocumentFiles"),
            documentKey("DocumentFolders"),
            documentKey("DocumentKeywords"),
            documentKey("DocumentTags"),
            documentKey("DocumentUrls"),
            documentKey("DocumentNotes"),
            documentKey("DocumentZotero"),
            documentKey("DocumentDetailsBase"),
            documentKey("DocumentVersion"),
            documentKey("DocumentFoldersBase"),
            documentKey("DocumentCanonicalIds"),
            documentKey("FileHighlights"),
            documentKey("FileNotes"),
            {QStringLiteral("FileHighlightRects"), QStringLiteral("highlightId"),
             QStringLiteral("FileHighlights"), QStringLiteral("id")},
            documentKey("RemoteDocuments"),
            {QStringLiteral("RemoteFileHighlights"), QStringLiteral("uuid"),
             QStringLiteral("FileHighlights"), QStringLiteral("uuid")},
            {QStringLiteral("RemoteFileNotes"), QStringLiteral("uuid"), QStringLiteral("FileNotes"),
             QStringLiteral("uuid")},
            {QStringLiteral("RemoteDocumentNotes"), QStringLiteral("uuid"),
             QStringLiteral("DocumentNotes"), QStringLiteral("uuid")}};
}

// The links to follow when removeReferenceDocuments() deletes documents. DocumentReferences is
// listed twice because a deleted document can stand at either end of a reference.
QVector<SqlForeignKey> referenceDocumentKeys()
{
    return {documentKey("DocumentContributors"),
            documentKey("DocumentFiles"),
            documentKey("DocumentFolders"),
            documentKey("DocumentKeywords"),
            documentKey("DocumentReferences"),
            {QStringLiteral("DocumentReferences"), QStringLiteral("referencedDocumentId"),
             QStringLiteral("Documents"), QStringLiteral("id")},
            documentKey("DocumentTags"),
            documentKey("DocumentUrls"),
            documentKey("FileHighlights"),
            documentKey("FileNotes"),
            documentKey("DocumentZotero"),
            documentKey("RemoteDocuments"),
            documentKey("DocumentDetailsBase"),
            documentKey("DocumentVersion"),
            documentKey("DocumentFoldersBase"),
            documentKey("DocumentCanonicalIds"),
            {QStringLiteral("FileHighlightRects"), QStringLiteral("highlightId"),
             QStringLiteral("FileHighlights"), QStringLiteral("id")},
            {QStringLiteral("RemoteFileHighlights"), QStringLiteral("uuid"),
             QStringLiteral("FileHighlights"), QStringLiteral("uuid")},
            {QStringLiteral("RemoteFileNotes"), QStringLiteral("uuid"), QStringLiteral("FileNotes"),
             QStringLiteral("uuid")}};
}

// Runs the statement once per id, the id bound under :id.
void execForEachId(ExceptionSqlQueryToLog &query, const QString &sql, const QList<int> &ids)
{
    // Prepared once and bound anew for each id, so the statement text must use :id and no other
    // placeholder. With an empty list nothing is executed.
    query.prepare(sql);
    for (const int id : ids) {
        query.bindValue(":id", id);
        query.exec();
    }
}

// Equal within a relative 1e-12; a zero equals only a zero.
bool fuzzyEqual(double a, double b)
{
    // Scaling the difference instead of dividing by a value means zero needs no special case. For
    // 100 and 100.001 the left side is about 1000000000, far above 100, so they differ; for two
    // values 0.00000000001 apart near 100 it is about 10, so they count as equal.
    return std::fabs(a - b) * 1000000000000.0 <= qMin(std::fabs(a), std::fabs(b));
}

} // namespace

// Leaves a request in the database that getVersionAndNeedsRepair() finds on its next call. A
// failure is only logged, so the caller does not learn whether the request was stored.
void DataCleaner::markForRepair(SqliteDatabase::Pointer database)
{
    try {
        setSchemaVersion(database, QString::fromLatin1(NEEDS_REPAIR_KEY), 1);
    } catch (const ExceptionSqlQuery::Exception &exception) {
        handleException(QStringLiteral("Cannot mark database for repair"), exception);
    }
}

void DataCleaner::unmarkForRepair(SqliteDatabase::Pointer database)
{
    try {
        setSchemaVersion(database, QString::fromLatin1(NEEDS_REPAIR_KEY), 0);
    } catch (const ExceptionSqlQuery::Exception &exception) {
        handleException(QStringLiteral("Cannot unmark database for repair"), exception);
    }
}

void DataCleaner::handleException(const QString &what,
                                  const ExceptionSqlQuery::Exception &exception)
{
    LOG << what << "\nQuery:" << exception.query << "\nError Details:" << exception.error();
}

void DataCleaner::handleException(const QString &what,
                                  const SqliteTableSchemaModifier::ModifyException &exception)
{
    LOG << what << "\nError Details:" << exception.error();
}

// Returns 0 for a failed query, an absent table and an absent key alike, so a caller cannot tell
// these from a stored 0. It uses the plain SqlQuery and checks its return values instead of
// catching exceptions.
int DataCleaner::getSchemaVersion(SqliteDatabase::Pointer database, const char *key)
{
    SqlQuery query(database, nullptr);
    if (!query.prepare(QStringLiteral("SELECT value FROM SchemaVersion WHERE key = :key")))
        return 0;
    query.bindValue(":key", QString::fromLatin1(key));
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toInt();
}

// The primary key on the key column is what makes REPLACE overwrite the old row, so there is one
// value per key. The values are given by position and depend on the column order in
// createSchemaVersionTable().
void DataCleaner::setSchemaVersion(SqliteDatabase::Pointer database, const QString &key, int value)
{
    ExceptionSqlQueryToLog query(database);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO SchemaVersion VALUES (:key, :value)"));
    query.bindValue(":key", key);
    query.bindValue(":value", value);
    query.exec();
}

void DataCleaner::createSchemaVersionTable(SqliteDatabase::Pointer database)
{
    const QStringList tables = SqliteUtils::tableList(database);
    ExceptionSqlQueryToLog query(database);
    if (!tables.contains(QStringLiteral("SchemaVersion")))
        query.exec(QStringLiteral(
                "CREATE TABLE SchemaVersion (key VARCHAR PRIMARY KEY, value INTEGER NOT NULL)"));
    if (!tables.contains(QStringLiteral("RunsSinceLastCleanup")))
        query.exec(QStringLiteral("CREATE TABLE RunsSinceLastCleanup (time DATETIME NOT NULL)"));
    // A library without the DataCleaner table is recorded as being at the client's own version.
    // The table has to be created before the call below, because setSchemaVersion() calls this
    // method again; on that second pass the table is found and the recursion ends.
    if (!tables.contains(QStringLiteral("DataCleaner"))) {
        query.exec(QStringLiteral("CREATE TABLE DataCleaner (version INT NOT NULL)"));
        setSchemaVersion(database, clientSchemaVersion(), clientCompatibleSchemaVersion());
    }
}

// Records the version in both places that getSchemaVersion() knows: the keyed rows in
// SchemaVersion and one more row in DataCleaner. Rows in DataCleaner pile up over time, which is
// why the reader takes the highest. Writing the last-run version here also declares the data
// updates done, so call it only when they are.
void DataCleaner::setSchemaVersion(SqliteDatabase::Pointer database, int version,
                                   int compatibleVersion)
{
    createSchemaVersionTable(database);
    setSchemaVersion(database, QString::fromLatin1(SCHEMA_VERSION_KEY), version);
    setSchemaVersion(database, QString::fromLatin1(COMPATIBLE_SCHEMA_VERSION_KEY),
                     compatibleVersion);
    setSchemaVersion(database, QString::fromLatin1(LAST_RUN_SCHEMA_VERSION_KEY), version);
    ExceptionSqlQueryToLog query(database);
    query.prepare(QStringLiteral("INSERT INTO DataCleaner VALUES (:version)"));
    query.bindValue(":version", version);
    query.exec();
}

// Overwrites only the values it finds, so the caller must initialise version and needsRepair
// beforehand. The keyed rows in SchemaVersion take precedence, and the DataCleaner table is the
// fallback for libraries that lack them.
void DataCleaner::getSchemaVersion(SqliteDatabase::Pointer database, SchemaVersion *version,
                                   bool *needsRepair)
{
    const QStringList tables = SqliteUtils::tableList(database);
    ExceptionSqlQueryToLog query(database);
    if (tables.contains(QStringLiteral("SchemaVersion"))) {
        bool sawSchemaVersion = false;
        query.exec(QStringLiteral("SELECT key,value FROM SchemaVersion"));
        while (query.next()) {
            const QString key = query.value(0).toString();
            const int value = query.value(1).toInt();
            if (key == QLatin1String(SCHEMA_VERSION_KEY)) {
                version->schemaVersion = value;
                sawSchemaVersion = true;
            } else if (key == QLatin1String(COMPATIBLE_SCHEMA_VERSION_KEY)) {
                version->compatibleSchemaVersion = value;
            } else if (key == QLatin1String(NEEDS_REPAIR_KEY)) {
                *needsRepair = value != 0;
            } else if (key == QLatin1String(LAST_RUN_SCHEMA_VERSION_KEY)) {
                version->lastRunSchemaVersion = value;
            }
        }
        // The presence of other keys is not enough. markForRepair() can write its row into a table
        // that has no version yet, and then the version still has to come from DataCleaner.
        if (sawSchemaVersion)
            return;
    }
    if (!tables.contains(QStringLiteral("DataCleaner")))
        return;
    // The added 0 guarantees a result for an empty table and bounds both ends: the maximum is at
    // least 0 and the minimum at most 0. Rows 20 and -1 give 20 and -1, meaning version 20 with a
    // repair requested; rows 20 and 22 give 22 and 0, with no repair.
    query.exec(QStringLiteral("SELECT MAX(version),MIN(version) FROM (SELECT version FROM "
                              "DataCleaner UNION SELECT 0 AS version)"));
    if (!query.next())
        return;
    const int highest = query.value(0).toInt();
    const int lowest = query.value(1).toInt();
    query.finish();
    version->schemaVersion = verifyLastVersion(database, highest);
    // This table holds a single number per row, so the same version serves for compatibility too.
    // The last-run version keeps whatever the caller put there.
    version->compatibleSchemaVersion = version->schemaVersion;
    *needsRepair = lowest < 0;
}

// Settles a version that reads 0 by looking at the columns. A library whose Folders has
// downloadFilesPolicy while DocumentUrls has no position is taken as version 24, so the upgrade
// starts from there. Anything else stays 0, which the callers treat as unknown.
int DataCleaner::verifyLastVersion(SqliteDatabase::Pointer database, int version)
{
    if (version != 0)
        return version;
    if (columnNames(database, QStringLiteral("Folders"))
                .contains(QStringLiteral("downloadFilesPolicy"))
        && !columnNames(database, QStringLiteral("DocumentUrls"))
                    .contains(QStringLiteral("position")))
        return 24;
    return 0;
}

// Combines the reasons to act into two independent answers. The repair request is read into a
// local first, so it is one reason beside the run counter and the forced mode and does not
// overwrite them.
void DataCleaner::getVersionAndNeedsRepair(SqliteDatabase::Pointer database, SchemaVersion *version,
                                           bool *needsRepair, bool *needsUpgrade, RepairMode mode)
{
    bool requested = false;
    getSchemaVersion(database, version, &requested);
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("SELECT COUNT(*) FROM RunsSinceLastCleanup"));
    // RunsSinceLastCleanup holds one row per counted run, and only the number of rows matters. 100
    // rows do not trigger a repair; 101 do.
    const int runs = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    *needsRepair = runs > 100 || mode == ForceRepair || requested;
    // A version of 0 means unknown and does not call for an upgrade. The two versions are tested
    // separately because a library can have the current schema and still owe data updates: with a
    // client at 80, a schema version of 80 and a last run of 78 still give true.
    const int client = clientSchemaVersion();
    *needsUpgrade = (version->lastRunSchemaVersion != 0 && version->lastRunSchemaVersion < client)
            || (version->schemaVersion != 0 && version->schemaVersion < client);
}

void DataCleaner::markAsUpToDate(SqliteDatabase::Pointer database)
{
    try {
        setSchemaVersion(database, clientSchemaVersion(), clientCompatibleSchemaVersion());
    } catch (const ExceptionSqlQuery::Exception &exception) {
        handleException(QStringLiteral("Marking database schema as current"), exception);
    }
}

// Not a pure query: it creates missing version tables before reading them.
bool DataCleaner::requiresUpgradeOrRepair(SqliteDatabase::Pointer database, RepairMode mode)
{
    try {
        createSchemaVersionTable(database);
        SchemaVersion version;
        bool needsRepair = false;
        bool needsUpgrade = false;
        getVersionAndNeedsRepair(database, &version, &needsRepair, &needsUpgrade, mode);
        // A schema newer than the client's also gives true, although nothing can be upgraded. It
        // sends the caller to upgradeAndRepair(), which decides whether the library can still be
        // used.
        return needsRepair || needsUpgrade || version.schemaVersion > clientSchemaVersion();
    } catch (const ExceptionSqlQuery::Exception &exception) {
        handleException(
                QStringLiteral("Unable to check whether database requires repair or upgrade."),
                exception);
    } catch (const SqliteTableSchemaModifier::ModifyException &exception) {
        handleException(
                QStringLiteral("Unable to check whether database requires repair or upgrade."),
                exception);
    }
    // Reached only after an exception. The answer is then yes, so an unreadable state is not
    // mistaken for a healthy library.
    return true;
}

// Runs before the schema upgrade, so a pass may meet any older layout, and a table that came with
// a later version has to be checked for before use. The passes also build on each other, so their
// order matters. An exception from any of them ends the sequence and rolls back the whole run.
void DataCleaner::runPasses(SqliteDatabase::Pointer database, SqlQuery *query)
{
    addAnnotationTables(database);
    addFileReferenceCounts(database);
    // Listed after addAnnotationTables(), so that tables it has just created are included. The set
    // is a snapshot: a pass that creates a table would not be noticed by the ones after it.
    const QStringList tableList = SqliteUtils::tableList(database);
    const QSet<QString> tables(tableList.begin(), tableList.end());
    // Needs the view made by addFileReferenceCounts() above.
    cleanOrphanedFiles(query);
    cleanControlCharacters(query);
    // Goes before cleanDocumentForeignKeys(), which then sweeps up the link rows of the documents
    // deleted here, such as their files, tags and folders.
    removeDocumentsWithMissingRemoteDocumentEntry(database, tables);
    removeAnnotationsWithoutFileHash(database);
    cleanDocumentForeignKeys(database, tables);
    cleanNotesEntities(query);
    removeHighlightsWithNoRegions(database, tables);
    removeFoldersWithMissingRemoteFolderEntry(database, tables);
    fixDifferentDocumentFolderGroupIds(database, tables);
    removeInvalidFiles(database);
    removeOrFixDateAccessed(database);
}

// Returns NoError both when the work succeeded and when there was nothing to do. NewerSchemaError
// means the library was refused before any pass ran; UpgradeError means the run or its commit
// failed.
DataCleaner::Error DataCleaner::upgradeAndRepair(SqliteDatabase::Pointer database, RepairMode mode,
                                                 Notification::Pointer notification)
{
    Error result;
    Settings *settings = Settings::global();
    const int client = clientSchemaVersion();

    // The archive is copied before the run's transaction begins, so that it
    // holds the database as it was and never a half-written state.
    try {
        // The versions are read twice. This first reading only decides whether copies are needed;
        // the one inside the transaction decides what is done.
        createSchemaVersionTable(database);
        SchemaVersion version;
        bool needsRepair = false;
        bool needsUpgrade = false;
        getVersionAndNeedsRepair(database, &version, &needsRepair, &needsUpgrade, mode);
        // A repair that failed earlier is not attempted again on its own, or each start could run
        // into the same failure. An upgrade goes ahead regardless, since the client needs the new
        // schema.
        const bool failedBefore = settings->value(Settings::General_RepairDatabaseFailed).toBool();
        const bool willRun = needsUpgrade || (needsRepair && !failedBefore);
        // An archive is made only when the upgrade crosses the client's compatibility limit. With
        // a limit of 70, a library at 65 is archived and one at 72 is not. A library that will be
        // refused as too new, or whose version is unknown, is left alone.
        if (willRun && version.compatibleSchemaVersion <= client && version.schemaVersion > 0
            && version.schemaVersion < clientCompatibleSchemaVersion()) {
            LOG << "Performing backwards-incompatible schema update.  Archiving existing database.";
            archiveDatabase(database);
        }
        // The backup of the upgrade to 66 is taken here for the same reason:
        // read inside the transaction it would hold a half-upgraded library.
        if (willRun && version.compatibleSchemaVersion <= client && version.schemaVersion > 0
            && version.schemaVersion < 66 && client >= 66 && !m_upgrader.isCustomStep(66))
            DatabaseUpgradeMethods::backupDatabase(database);
    } catch (const ExceptionSqlQuery::Exception &) {
        // Read again, and reported, inside the transaction below.
    }

    // Set at the very end of the work, so a run that did nothing or threw does not reach VACUUM.
    bool passesRan = false;
    ExceptionSqlQueryToLog query(database);
    SqlTransaction transaction(database);
    try {
        createSchemaVersionTable(database);
        SchemaVersion version;
        bool needsRepair = false;
        bool needsUpgrade = false;
        getVersionAndNeedsRepair(database, &version, &needsRepair, &needsUpgrade, mode);
        // The compatible version decides, not the schema version. For a client at 80, a library at
        // schema 82 that is compatible from 75 is accepted; one compatible only from 81 is
        // refused.
        if (version.compatibleSchemaVersion > client) {
            result.code = Error::NewerSchemaError;
            result.message
                    = QStringLiteral("Database schema version %1 is newer than app schema %2")
                              .arg(version.compatibleSchemaVersion)
                              .arg(client);
            transaction.end();
            return result;
        }
        const bool failedBefore = settings->value(Settings::General_RepairDatabaseFailed).toBool();
        LOG << "hasRepairFailed:" << failedBefore;
        if (needsUpgrade || (needsRepair && !failedBefore)) {
            LOG << "Starting repair/update database. needSchemaUpdate:" << needsUpgrade
                << "requiresRepair:" << needsRepair;
            // Raised and synced before the work starts, so that it stays set if the process dies
            // midway or an exception skips the reset further down. It is a setting and not a
            // database row, because the rollback would take a row away.
            settings->setValue(Settings::General_RepairDatabaseFailed, true,
                               Settings::PersistentStorage, Settings::SyncNow);
            settings->setValue(Settings::General_RepairDatabase, false);
            const QDateTime started = QDateTime::currentDateTimeUtc();

            const QString text = needsUpgrade ? QObject::tr("Checking local database...")
                                              : QObject::tr("Repairing local database...");
            if (notification) {
                notification->setText(text);
                notification->setBusy(true);
            }
            // Lives until the end of this block, so the message also covers the schema upgrade and
            // the data updates.
            const QueuedStatusMessage status(text);
            runPasses(database, &query);

            // An untracked database whose version reads 0 gets no upgrade step.
            if (version.schemaVersion > 0 && version.schemaVersion < client) {
                const QString upgrading = QObject::tr("Upgrading local database...");
                QueuedStatusMessage::replace(upgrading);
                if (notification)
                    notification->setText(upgrading + QObject::tr(" this may take a few moments"));
                upgradeSchema(database, version.schemaVersion, client);
            }
            // Receives the version read before the upgrade, because the limits in updateData()
            // refer to where the library started. Passing the new version would skip every step.
            // The schema steps come first, so the data updates work on the new layout.
            if (version.lastRunSchemaVersion < client)
                updateData(database, version.schemaVersion);

            // Clears the three stored reasons for a repair: the run counter, the negative rows in
            // DataCleaner and the keyed request. If one stayed, the next check would ask for a
            // repair again. As part of the transaction, all three come back if the run is rolled
            // back.
            query.exec(QStringLiteral("DELETE FROM RunsSinceLastCleanup"));
            query.exec(QStringLiteral("DELETE FROM DataCleaner WHERE version < 0"));
            setSchemaVersion(database, QString::fromLatin1(NEEDS_REPAIR_KEY), 0);
            LOG << "Started cleaning at" << started.toString() << "and finished at"
                << QDateTime::currentDateTimeUtc().toString();
            settings->setValue(Settings::General_RepairDatabaseFailed, false,
                               Settings::PersistentStorage, Settings::SyncNow);
            passesRan = true;
        }
        // Stands outside the block above, so a library of unknown version 0 is also given the
        // client's version, even when no work was called for.
        if (version.schemaVersion < client || version.lastRunSchemaVersion < client)
            setSchemaVersion(database, client, clientCompatibleSchemaVersion());
    } catch (const ExceptionSqlQuery::Exception &exception) {
        // Undoes the passes, the schema steps and the version rows together, so the library keeps
        // its old version number along with its old layout.
        transaction.rollback();
        handleException(
                QStringLiteral("Unable to repair or upgrade database: ExceptionSqlQueryToLog"),
                exception);
        result.code = Error::UpgradeError;
        result.message = exception.error();
    } catch (const SqliteTableSchemaModifier::ModifyException &exception) {
        transaction.rollback();
        handleException(
                QStringLiteral("Unable to repair or upgrade database: SqliteTableSchemaModifier"),
                exception);
        result.code = Error::UpgradeError;
        result.message = exception.error();
    }
    // The shared statement has to be released first: SQLite refuses VACUUM while another statement
    // is still in progress on the connection.
    query.finish();
    // end() is called after a failure as well, but its result is used only if nothing went wrong
    // before, so the first error is the one reported.
    if (!transaction.end() && result.code == Error::NoError) {
        result.code = Error::UpgradeError;
        result.message = database->errorText();
    }
    if (result.code != Error::NoError)
        return result;
    if (passesRan) {
        // SQLite does not allow VACUUM inside a transaction, so any automatic one is committed
        // first. The result of VACUUM is not checked: the repaired data is already committed, and
        // a failure only leaves the file larger than it need be.
        database->commitAutoTransaction();
        SqlQuery vacuum(database, nullptr);
        vacuum.exec(QStringLiteral("VACUUM"));
        if (notification)
            notification->setBusy(false);
    }
    return result;
}

// Keeps one archive per library file name in the archive folder; a later archive takes the place
// of the earlier one. Returns false, with a log entry, when the folder, the copy or the final
// rename fails.
bool DataCleaner::archiveDatabase(SqliteDatabase::Pointer database)
{
    const QString folder = Locations::dataLocation() + QStringLiteral("/archive");
    const QString source = QFileInfo(database->filePath()).absoluteFilePath();
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        LOG << "Unable to create archive directory" << folder;
        return false;
    }
    // Committed pages still in the write-ahead log belong in the copy.
    database->commitAutoTransaction();
    // Only the main database file is copied, so the log's pages must be moved into it first.
    // TRUNCATE also empties the log file once they are there.
    SqliteQuery checkpoint(database);
    checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    checkpoint.finish();

    // The copy is written under a temporary name, so a copy that fails halfway leaves the previous
    // archive intact. The name is in the same folder as the target, which keeps the rename within
    // one file system. A leftover from an interrupted attempt is removed first.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // Read through SQLite's file layer: the library stays open meanwhile.
    if (!SqliteDatabase::copyFile(source, partial)) {
        LOG << "Failed to archive database" << source << "as" << target;
        QFile::remove(partial);
        return false;
    }
    if (QFile::exists(target))
        LOG << "Removing existing archived database" << target;
    // rename() replaces the old archive in one step.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData())
        != 0) {
        LOG << "Failed to archive database" << source << "as" << target;
        QFile::remove(partial);
        return false;
    }
    LOG << "Archived database in" << target;
    return true;
}

void DataCleaner::upgradeSchema(SqliteDatabase::Pointer database, int from, int to)
{
    m_upgrader.upgradeSchema(database, from, to);
}

// The steps add up: every limit at or above the starting version applies. From version 60 the last
// three run, from 76 only the last, and from 78 on none. New steps go at the end with the last
// version that still needs them.
void DataCleaner::updateData(SqliteDatabase::Pointer database, int fromVersion)
{
    if (fromVersion <= 57)
        removeReferenceDocuments(database);
    if (fromVersion <= 63)
        removeEmptyHighlights(database);
    if (fromVersion <= 75)
        replaceZeroDocumentIdsWithNull(database);
    if (fromVersion <= 77)
        SyncTokenMapper::create(database, nullptr)->reset(SyncTokenMapper::FilesAdded);
}

bool DataCleaner::tableHasColumn(SqliteDatabase::Pointer database, const QString &table,
                                 const QString &column) const
{
    return tableHasColumns(database, table, {column});
}

bool DataCleaner::tableHasColumns(SqliteDatabase::Pointer database, const QString &table,
                                  const QStringList &columns) const
{
    // The modifier is opened only to look at the columns, and abort() closes it without changing
    // the table. The loop leaves by break and not by return so that abort() is reached. An empty
    // list of columns gives true.
    SqliteTableSchemaModifier modifier;
    modifier.begin(database, table);
    bool all = true;
    for (const QString &column : columns) {
        if (!modifier.hasColumn(column)) {
            all = false;
            break;
        }
    }
    modifier.abort();
    return all;
}

// Creates no tables, unlike requiresUpgradeOrRepair(). The versions start at -1, so one that could
// not be read stays recognisable. True requires both a schema version of at least 1 and a positive
// compatible version; a database without version tables gives false.
bool DataCleaner::getDatabaseSchemaVersion(SqliteDatabase::Pointer database, SchemaVersion *version)
{
    version->schemaVersion = -1;
    version->compatibleSchemaVersion = -1;
    version->lastRunSchemaVersion = -1;
    try {
        bool needsRepair = false;
        getSchemaVersion(database, version, &needsRepair);
    } catch (const ExceptionSqlQuery::Exception &exception) {
        LOG << "Unable to get database schema version."
            << "\nQuery:" << exception.query << "\nError Details:" << exception.error();
        return false;
    }
    return version->schemaVersion >= 1 && version->compatibleSchemaVersion > 0;
}

// FileNotes stands for all three tables, which are created together here. Later passes query them,
// so this has to come first in runPasses().
void DataCleaner::addAnnotationTables(SqliteDatabase::Pointer database)
{
    if (SqliteUtils::containsTable(database, QStringLiteral("FileNotes")))
        return;
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral(
            "CREATE TABLE FileHighlights (id INTEGER PRIMARY KEY AUTOINCREMENT,author VARCHAR,uuid "
            "CHAR[38] NOT NULL UNIQUE,documentId INTEGER NOT NULL,fileHash CHAR[40] NOT NULL);"));
    query.exec(QStringLiteral(
            "CREATE TABLE FileHighlightRects (id INTEGER PRIMARY KEY AUTOINCREMENT,highlightId "
            "INTEGER NOT NULL,page INTEGER NOT NULL,x1 FLOAT NOT NULL,y1 FLOAT NOT NULL,x2 FLOAT "
            "NOT NULL,y2 FLOAT NOT NULL);"));
    query.exec(QStringLiteral(
            "CREATE TABLE FileNotes (id INTEGER PRIMARY KEY AUTOINCREMENT,author VARCHAR,uuid "
            "CHAR[38] NOT NULL UNIQUE,documentId INTEGER NOT NULL,fileHash CHAR[40] NOT NULL,page "
            "INTEGER NOT NULL,x FLOAT NOT NULL,y FLOAT NOT NULL,note VARCHAR NOT NULL,modifiedTime "
            "VARCHAR NOT NULL);"));
}

void DataCleaner::addFileReferenceCounts(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    // A view is evaluated whenever it is read, so its counts follow DocumentFiles without upkeep.
    // IF NOT EXISTS lets the pass run again on a library that already has it.
    query.exec(QStringLiteral("CREATE VIEW IF NOT EXISTS FileReferenceCountsView AS SELECT hash, "
                              "COUNT(hash) AS referenceCount FROM DocumentFiles GROUP BY hash;"));
}

// A library older than the attachment table (created by the upgrade to
// version 6) has no Files to clean yet: the passes run before the upgrade.
void DataCleaner::cleanOrphanedFiles(SqlQuery *query)
{
    if (!SqliteUtils::containsTable(query->database(), QStringLiteral("Files")))
        return;
    // A hash that no document uses has no group in the view. If Files holds a and b while
    // DocumentFiles holds a twice, the view lists only a with a count of 2, and the row for b is
    // deleted.
    query->exec(QStringLiteral(
            "DELETE FROM Files WHERE hash NOT IN (SELECT hash FROM FileReferenceCountsView)"));
}

// Goes through the contributors' names and the string fields of Documents, column by column, and
// rewrites only the values that cleaning changes.
void DataCleaner::cleanControlCharacters(SqlQuery *query)
{
    const QueuedStatusMessage status(QObject::tr("Cleaning metadata..."));
    SqlTransaction transaction(query->database());

    QVector<QPair<QString, QString>> columns
            = {{QStringLiteral("DocumentContributors"), QStringLiteral("firstNames")},
               {QStringLiteral("DocumentContributors"), QStringLiteral("lastName")}};
    // Relies on the enumerators between these two being consecutive; both ends are included. A
    // field added outside this range is not cleaned.
    for (int number = DocumentEnums::ConfirmedField; number <= DocumentEnums::YearField; ++number) {
        const auto field = static_cast<DocumentEnums::Field>(number);
        if (FieldDescriptor::fieldDataType(field) != FieldDescriptor::StringType)
            continue;
        // Derives the column from the field's name: YearField loses its last 5 characters and
        // gives Year, then year. This works only as long as field names end in Field and columns
        // are named to match.
        QString column = DocumentEnums::nameFromField(field);
        column.chop(5); // "Field"
        column[0] = column.at(0).toLower();
        columns.append({QStringLiteral("Documents"), column});
    }

    for (const auto &pair : qAsConst(columns)) {
        // Read first: the updates run on their own statement.
        QVector<QPair<qint64, QString>> cleaned;
        // Table and column names cannot be bound, so they are spliced in; they come from the list
        // above and not from the library's contents. The cleaned text itself is bound further
        // down.
        query->exec(QStringLiteral("SELECT id, %1 FROM %2").arg(pair.second, pair.first));
        while (query->next()) {
            const QVariant value = query->value(1);
            if (value.isNull())
                continue;
            const QString text = value.toString();
            const QString clean = XmlUtils::replaceIllegalChars(text);
            // Comparing before storing keeps the list short and avoids writing rows that are
            // already in order. NULL values were skipped above and so stay NULL.
            if (clean != text)
                cleaned.append({query->value(0).toLongLong(), clean});
        }
        for (const auto &row : qAsConst(cleaned)) {
            query->prepare(QStringLiteral("UPDATE %1 SET %2 = :value WHERE id = %3")
                                   .arg(pair.first, pair.second)
                                   .arg(row.first));
            query->bindValue(":value", row.second);
            query->exec();
        }
    }
    transaction.end();
}

// Deletes each document that no row in RemoteDocuments refers to. Without that table the pass must
// not run, as there would be nothing to tell a wanted document from a stray one.
void DataCleaner::removeDocumentsWithMissingRemoteDocumentEntry(SqliteDatabase::Pointer database,
                                                                const QSet<QString> &tables)
{
    if (!tables.contains(QStringLiteral("RemoteDocuments")))
        return;
    // The same statement object first reads the ids and then runs the deletions, so all ids have
    // to be collected before it is prepared again.
    ExceptionSqlQueryToLog query(database);
    QList<int> ids;
    query.exec(
            QStringLiteral("SELECT id FROM Documents LEFT JOIN RemoteDocuments ON Documents.id = "
                           "RemoteDocuments.documentId WHERE RemoteDocuments.documentId IS NULL"));
    while (query.next()) {
        const int id = query.value(0).toInt();
        LOG << "Document" << id << "has no RemoteDocument entry - deleting";
        ids.append(id);
    }
    if (ids.isEmpty())
        return;
    LOG << "removing " << ids.size() << " documents with missing RemoteDocument entry";
    // Each statement with the table it deletes from: the notes and reading
    // positions came with later versions than the ones a repair may meet.
    const QVector<QPair<const char *, const char *>> statements = {
            {"DocumentNotes", "DELETE FROM DocumentNotes WHERE documentId = :id"},
            {"FileHighlightRects",
             "DELETE FROM FileHighlightRects WHERE highlightId in (select id from "
             "FileHighlights WHERE documentId = :id)"},
            {"FileHighlights", "DELETE FROM FileHighlights WHERE documentId = :id"},
            {"FileNotes", "DELETE FROM FileNotes WHERE documentId = :id"},
            {"LastReadStates", "DELETE FROM LastReadStates WHERE documentId = :id"},
            {"Documents", "DELETE FROM Documents WHERE id = :id"}};
    // Runs in list order. The rectangles are found through their highlights, so they must go
    // before FileHighlights; the other way round the subquery would find nothing and the
    // rectangles would remain.
    for (const auto &statement : statements) {
        if (tables.contains(QString::fromLatin1(statement.first)))
            execForEachId(query, QString::fromLatin1(statement.second), ids);
    }
}

void DataCleaner::removeAnnotationsWithoutFileHash(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    if (SqliteUtils::containsTable(database, QStringLiteral("FileNotes"))) {
        QList<int> ids;
        query.exec(QStringLiteral("SELECT id FROM FileNotes WHERE fileHash=''"));
        while (query.next())
            ids.append(query.value(0).toInt());
        query.prepare(QStringLiteral("DELETE FROM FileNotes WHERE id=:id"));
        for (const int id : qAsConst(ids)) {
            LOG << "FileNote" << id << "has no fileHash - deleting";
            query.bindValue(":id", id);
            query.exec();
        }
    }
    if (SqliteUtils::containsTable(database, QStringLiteral("FileHighlightRects"))
        && SqliteUtils::containsTable(database, QStringLiteral("FileHighlights"))) {
        QList<int> ids;
        query.exec(QStringLiteral("SELECT id FROM FileHighlights WHERE fileHash=''"));
        while (query.next())
            ids.append(query.value(0).toInt());
        // The ids were read beforehand, so the rectangles and then the highlights can be deleted
        // from the same list. Each highlight's rectangles go first, so none is left pointing at a
        // deleted highlight.
        query.prepare(QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId=:id"));
        for (const int id : qAsConst(ids)) {
            LOG << "FileHighlightRect" << id
                << "belongs to a highlight without filehash - deleting";
            query.bindValue(":id", id);
            query.exec();
        }
        query.prepare(QStringLiteral("DELETE FROM FileHighlights WHERE id=:id"));
        for (const int id : qAsConst(ids)) {
            LOG << "FileHighlight" << id << "has no filehash - deleting";
            query.bindValue(":id", id);
            query.exec();
        }
    }
}

void DataCleaner::cleanDocumentForeignKeys(SqliteDatabase::Pointer database,
                                           const QSet<QString> &tables)
{
    SqlTransaction transaction(database);
    const QueuedStatusMessage status(QObject::tr("Cleaning links..."));
    // Comes before the key check, so that no RemoteDocuments row is still judged by a link to
    // document 0.
    replaceZeroDocumentIdsWithNull(database);
    QVector<SqlForeignKey> keys;
    // A key can be checked only if both of its tables exist; older libraries lack some of them.
    // Filtering keeps the order, which the cascade depends on.
    for (const SqlForeignKey &key : documentLinkKeys()) {
        if (tables.contains(key.table) && tables.contains(key.foreignTable))
            keys.append(key);
    }
    // A false result is turned into an exception, so the run is rolled back instead of going on
    // with broken links.
    if (!SqliteUtils::deleteRowsWithInvalidForeignKeys(database, keys))
        throwPassFailure(QStringLiteral("Failed to repair foreign keys"));
    transaction.end();
}

// Replaces only this one entity. A note that is NULL stays NULL, and a second run finds nothing
// left to replace.
void DataCleaner::cleanNotesEntities(SqlQuery *query)
{
    query->exec(QStringLiteral("UPDATE Documents SET note = REPLACE(note, '&nbsp;', ' ')"));
}

void DataCleaner::removeHighlightsWithNoRegions(SqliteDatabase::Pointer database,
                                                const QSet<QString> &tables)
{
    if (!tables.contains(QStringLiteral("FileHighlights")))
        return;
    ExceptionSqlQueryToLog query(database);
    // Has to follow the passes that delete rectangles, since they can leave a highlight without
    // any. If FileHighlightRects is empty, every highlight is deleted.
    query.exec(QStringLiteral("DELETE FROM FileHighlights WHERE id NOT IN  (SELECT highlightId "
                              "FROM FileHighlightRects)"));
}

// Deletes folders that RemoteFolders does not list, and their links to documents with them. The
// documents themselves stay. As with documents, the pass does nothing when the remote table is
// absent.
void DataCleaner::removeFoldersWithMissingRemoteFolderEntry(SqliteDatabase::Pointer database,
                                                            const QSet<QString> &tables)
{
    if (!tables.contains(QStringLiteral("RemoteFolders")))
        return;
    ExceptionSqlQueryToLog query(database);
    QList<int> ids;
    query.exec(QStringLiteral(
            "SELECT id FROM Folders WHERE id NOT IN (SELECT folderId FROM RemoteFolders)"));
    while (query.next()) {
        const int id = query.value(0).toInt();
        LOG << "Removing folder " << id << " because it does not have an entry"
            << "in the RemoteFolders table";
        ids.append(id);
    }
    if (ids.isEmpty())
        return;
    const QPair<const char *, const char *> targets[] = {{"Folders", "id"},
                                                         {"DocumentFolders", "folderId"},
                                                         {"DocumentFoldersBase", "folderId"}};
    // The table and column names are spliced in from this fixed list, while the folder id is bound
    // for each run.
    for (const auto &target : targets) {
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :id")
                                    .arg(QLatin1String(target.first), QLatin1String(target.second));
        LOG << "Executing " << sql;
        execForEachId(query, sql, ids);
    }
}

// Removes a document from a folder when the two belong to different groups. If document 5 is in
// group 1 and folder 9 in group 2, only the link between 5 and 9 is deleted; both of them stay. A
// link is judged only if both sides have a remote row, because of the inner joins.
void DataCleaner::fixDifferentDocumentFolderGroupIds(SqliteDatabase::Pointer database,
                                                     const QSet<QString> &tables)
{
    if (!tables.contains(QStringLiteral("RemoteDocuments")))
        return;
    ExceptionSqlQueryToLog query(database);
    QVector<QPair<int, int>> pairs;
    query.exec(QStringLiteral(
            "SELECT RemoteDocuments.groupId AS documentGroupId,        RemoteFolders.groupId AS "
            "folderGroupId,        DocumentFolders.documentId, DocumentFolders.folderId FROM   "
            "DocumentFolders JOIN RemoteDocuments JOIN RemoteFolders ON        "
            "DocumentFolders.documentId = RemoteDocuments.documentId AND        "
            "DocumentFolders.folderId = RemoteFolders.folderId WHERE  documentGroupId != "
            "folderGroupId"));
    while (query.next()) {
        const int documentGroup = query.value(0).toInt();
        const int folderGroup = query.value(1).toInt();
        const int documentId = query.value(2).toInt();
        const int folderId = query.value(3).toInt();
        LOG << "Removing document " << documentId << " from folder " << folderId
            << "because document group ID " << documentGroup
            << " is different from folder group ID " << folderGroup;
        pairs.append({documentId, folderId});
    }
    if (pairs.isEmpty())
        return;
    query.prepare(QStringLiteral(
            "DELETE FROM DocumentFolders WHERE documentId = :documentId AND folderId = :folderId"));
    for (const auto &pair : qAsConst(pairs)) {
        query.bindValue(":documentId", pair.first);
        query.bindValue(":folderId", pair.second);
        query.exec();
    }
}

// Applies the same condition to both tables, so a removed file leaves no link behind. Files is
// checked for first because older libraries do not have it yet.
void DataCleaner::removeInvalidFiles(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    if (SqliteUtils::containsTable(database, QStringLiteral("Files")))
        query.exec(QStringLiteral("DELETE FROM Files WHERE hash = ''"));
    query.exec(QStringLiteral("DELETE FROM DocumentFiles WHERE hash = ''"));
}

// Reads all dates before writing any, on two separate statements, so the updates do not disturb
// the rows still being read. Each row read is written back, even if its date comes out unchanged.
void DataCleaner::removeOrFixDateAccessed(SqliteDatabase::Pointer database)
{
    QHash<int, QString> dates;
    ExceptionSqlQueryToLog select(database);
    select.exec(QStringLiteral("SELECT id, dateAccessed FROM Documents WHERE dateAccessed != ''"));
    while (select.next())
        dates.insert(select.value(0).toInt(), select.value(1).toString());
    ExceptionSqlQueryToLog update(database);
    update.prepare(
            QStringLiteral("UPDATE Documents SET dateAccessed=:dateAccessed WHERE id=:documentId"));
    for (auto it = dates.constBegin(); it != dates.constEnd(); ++it) {
        const QString fixed = DateUtils::freeTextToYYYYMMDDString(it.value());
        update.bindValue(":documentId", it.key());
        // A null QString would be bound as NULL. Replacing it with a non-null string keeps the
        // column from turning NULL when the date could not be converted.
        update.bindValue(":dateAccessed", fixed.isNull() ? QString(QLatin1String("")) : fixed);
        update.exec();
    }
}

// Runs only for libraries that start at version 57 or lower. The marker is compared with the text
// 'true', not with a number.
void DataCleaner::removeReferenceDocuments(SqliteDatabase::Pointer database)
{
    if (!SqliteUtils::deleteAndCascade(
                database, referenceDocumentKeys(),
                QStringLiteral("DELETE FROM Documents WHERE onlyReference = 'true'")))
        throwPassFailure(QStringLiteral("unable to remove references"));
    ExceptionSqlQueryToLog query(database);
    // Empties the table completely, including references between documents that are kept.
    query.exec(QStringLiteral("DELETE FROM DocumentReferences"));
}

// A highlight counts as empty only if all its rectangles lack width or height. One with no
// rectangles at all does not appear here; removeHighlightsWithNoRegions() takes care of those.
void DataCleaner::removeEmptyHighlights(SqliteDatabase::Pointer database)
{
    QSet<int> all;
    QSet<int> kept;
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("SELECT highlightId, x1, x2, y1, y2 FROM FileHighlightRects"));
    while (query.next()) {
        const int id = query.value(0).toInt();
        const double x1 = query.value(1).toDouble();
        const double x2 = query.value(2).toDouble();
        const double y1 = query.value(3).toDouble();
        const double y2 = query.value(4).toDouble();
        all.insert(id);
        if (fuzzyEqual(x1, x2) || fuzzyEqual(y1, y2))
            LOG << "Highlight" << id << "is empty:" << x1 << y1 << x2 << y2;
        else
            kept.insert(id);
    }
    // A highlight with one flat and one proper rectangle is in both sets and is kept, flat
    // rectangle included. One with only flat rectangles is in the first set alone and is deleted.
    const QSet<int> empty = all - kept;
    QStringList ids;
    for (const int id : empty)
        ids.append(QString::number(id));
    LOG << "Removing" << empty.size() << "empty highlights";
    const QVector<SqlForeignKey> keys
            = {{QStringLiteral("FileHighlightRects"), QStringLiteral("highlightId"),
                QStringLiteral("FileHighlights"), QStringLiteral("id")},
               {QStringLiteral("RemoteFileHighlights"), QStringLiteral("uuid"),
                QStringLiteral("FileHighlights"), QStringLiteral("uuid")}};
    // The ids are integers read above, so they can be joined into the text. With no empty
    // highlights the list becomes IN (), which SQLite accepts and which matches no row.
    if (!SqliteUtils::deleteAndCascade(database, keys,
                                       QStringLiteral("DELETE FROM FileHighlights WHERE id IN (%1)")
                                               .arg(ids.join(QLatin1Char(',')))))
        throwPassFailure(QStringLiteral("Unable to remove empty highlights"));
}

// Called by the link cleaning and again by updateData() for starting versions up to 75. Repeating
// it is harmless, since converted rows no longer match.
void DataCleaner::replaceZeroDocumentIdsWithNull(SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    query.exec(QStringLiteral("UPDATE RemoteDocuments SET documentId = NULL WHERE documentId = 0"));
}
