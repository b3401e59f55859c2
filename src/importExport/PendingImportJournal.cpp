/*
 * Keeps a row for each unfinished import in a table of the library's SQLite file: add inserts it
 * and returns its id, setProgress overwrites its counts, remove deletes it and entries reads back
 * what is left. The writing methods first go through ensureTable, which creates or widens the
 * table, while entries changes nothing and copes with a missing table or column. An id of 0 means
 * no row, so the result of a failed add can be passed to setProgress and remove without effect.
 * Two static helpers convert between a target filter and its stored id.
 */
#include "importExport/PendingImportJournal.h"

#include "data/DataStore.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/SqlQuery.h"

namespace {

const char JournalTable[] = "PendingImports";

// Added since the table was first made, each with its definition.
const char *const LaterColumns[][2] = {
        {"filedUnchecked", "INTEGER NOT NULL DEFAULT 0"},
        {"merged", "INTEGER NOT NULL DEFAULT 0"},
        {"quit", "INTEGER NOT NULL DEFAULT 0"},
};

} // namespace

PendingImportJournal::PendingImportJournal(DataStore *store)
{
    // The cast gives null for a null store as well as for another kind of store. On this early
    // return m_database stays null, which turns the writing methods into no-ops and makes entries
    // return an empty list.
    auto *local = qobject_cast<LocalDataStore *>(store);
    if (!local || !local->isOpen() || !local->settingStore())
        return;
    const SqliteDatabase::Pointer database = local->settingStore()->database();
    // An in-memory library has nothing for a next start to read.
    if (database && database->isOpen()
        && database->filePath() != SqliteDatabase::MEMORY_DATABASE_FILE_NAME
        && !database->filePath().isEmpty())
        m_database = database;
}

// Success is remembered for the life of the object; a failure is not, so the next write tries
// again.
bool PendingImportJournal::ensureTable() const
{
    if (m_tableMade)
        return true;
    if (!m_database)
        return false;
    // Made on first use, so that a library of an older version takes it too.
    SqlQuery query(m_database, nullptr);
    // IF NOT EXISTS leaves an existing table as it is, even with fewer columns, which is why the
    // columns are compared afterwards. A new column has to go both here and into LaterColumns.
    m_tableMade = query.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY, "
                           "source VARCHAR NOT NULL, format VARCHAR NOT NULL, "
                           "targetType INTEGER NOT NULL, targetId INTEGER NOT NULL, "
                           "total INTEGER NOT NULL, filed INTEGER NOT NULL DEFAULT 0, "
                           "unchecked INTEGER NOT NULL DEFAULT 0, started VARCHAR NOT NULL, "
                           "filedUnchecked INTEGER NOT NULL DEFAULT 0, "
                           "merged INTEGER NOT NULL DEFAULT 0, quit INTEGER NOT NULL DEFAULT 0)")
                    .arg(QLatin1String(JournalTable)));
    if (!m_tableMade)
        return false;
    const QStringList missing = missingColumns();
    for (const auto &column : LaterColumns) {
        // After one failed ALTER the remaining columns are skipped and the method returns false. A
        // later call adds just those still missing.
        if (!m_tableMade || !missing.contains(QLatin1String(column[0])))
            continue;
        SqlQuery alter(m_database, nullptr);
        // SQLite adds a NOT NULL column only with a default that is not null; rows already in the
        // table then read as 0.
        m_tableMade = alter.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                         .arg(QLatin1String(JournalTable), QLatin1String(column[0]),
                                              QLatin1String(column[1])));
    }
    return m_tableMade;
}

// Starts with all later columns and strikes out those the table has. A table that has
// filedUnchecked but not the other two gives merged and quit. If the query fails, all three count
// as missing.
QStringList PendingImportJournal::missingColumns() const
{
    QStringList missing;
    for (const auto &column : LaterColumns)
        missing.append(QLatin1String(column[0]));
    SqlQuery query(m_database, nullptr);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(JournalTable))))
        return missing;
    // Column 1 of a table_info row is the column's name.
    while (query.next())
        missing.removeAll(query.value(1).toString());
    return missing;
}

qint64 PendingImportJournal::add(const Entry &entry)
{
    if (!ensureTable())
        return 0;
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("INSERT INTO %1 (source, format, targetType, targetId, total, "
                                 "filed, unchecked, filedUnchecked, merged, quit, started) VALUES "
                                 "(:source, :format, :targetType, :targetId, :total, :filed, "
                                 ":unchecked, :filedUnchecked, :merged, :quit, :started)")
                          .arg(QLatin1String(JournalTable)));
    query.bindValue(":source", entry.source);
    query.bindValue(":format", entry.format);
    // The enum's number goes into the file, so renumbering FilterId::Type would change the meaning
    // of rows already stored.
    query.bindValue(":targetType", int(entry.target.type()));
    query.bindValue(":targetId", entry.target.number());
    query.bindValue(":total", entry.total);
    query.bindValue(":filed", entry.filed);
    query.bindValue(":unchecked", entry.unchecked);
    query.bindValue(":filedUnchecked", entry.filedUnchecked);
    query.bindValue(":merged", entry.merged);
    query.bindValue(":quit", entry.quit ? 1 : 0);
    const QDateTime started = entry.started.isValid() ? entry.started : QDateTime::currentDateTime();
    // entries parses this text with the same format, so the two must change together.
    query.bindValue(":started", started.toString(Qt::ISODateWithMs));
    if (!query.exec()) {
        LOG << "Cannot record the import of" << entry.source << "as pending";
        return 0;
    }
    // Must be read before another insert on this connection, which would replace the value.
    return m_database->lastInsertRowId();
}

// The numbers are totals so far, not increments: after slices of 40 and 40, filed is passed as 80.
// merged and quit have defaults in the header, so a call that omits them resets the stored values
// to 0.
void PendingImportJournal::setProgress(qint64 id, int filed, int unchecked, int filedUnchecked,
                                       int merged, bool quit)
{
    if (id == 0 || !ensureTable())
        return;
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("UPDATE %1 SET filed = :filed, unchecked = :unchecked, "
                                 "filedUnchecked = :filedUnchecked, merged = :merged, "
                                 "quit = :quit WHERE id = :id")
                          .arg(QLatin1String(JournalTable)));
    query.bindValue(":filed", filed);
    query.bindValue(":unchecked", unchecked);
    query.bindValue(":filedUnchecked", filedUnchecked);
    query.bindValue(":merged", merged);
    query.bindValue(":quit", quit ? 1 : 0);
    query.bindValue(":id", id);
    query.exec();
}

void PendingImportJournal::remove(qint64 id)
{
    if (id == 0 || !ensureTable())
        return;
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(QLatin1String(JournalTable)));
    query.bindValue(":id", id);
    query.exec();
}

QList<PendingImportJournal::Entry> PendingImportJournal::entries() const
{
    QList<Entry> entries;
    if (!m_database)
        return entries;
    // Read without making the table: a library opened read-only cannot.
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :name"));
    query.bindValue(":name", QLatin1String(JournalTable));
    if (!query.exec() || !query.next())
        return entries;
    // Ends the lookup statement before the same query object runs the SELECT below.
    query.finish();
    // A column an earlier version did not make reads as 0.
    const QStringList missing = missingColumns();
    QStringList later;
    // A literal 0 takes the place of a missing column, so the positions read below stay the same.
    // Without merged and quit the list is "filedUnchecked, 0, 0", and value(9) to value(11) still
    // fit.
    for (const auto &column : LaterColumns)
        later.append(missing.contains(QLatin1String(column[0])) ? QStringLiteral("0")
                                                                : QLatin1String(column[0]));
    if (!query.exec(QStringLiteral("SELECT id, source, format, targetType, targetId, total, filed, "
                                   "unchecked, started, %2 FROM %1 ORDER BY id")
                            .arg(QLatin1String(JournalTable), later.join(QLatin1String(", ")))))
        return entries;
    while (query.next()) {
        Entry entry;
        entry.id = query.value(0).toLongLong();
        entry.source = query.value(1).toString();
        entry.format = query.value(2).toString();
        const int type = query.value(3).toInt();
        // A stored type other than Group or Folder falls back to the default FilterId, the
        // library, so an unexpected number is never cast to the enum.
        entry.target = type == FilterId::Group || type == FilterId::Folder
                ? FilterId(FilterId::Type(type), query.value(4).toInt())
                : FilterId();
        entry.total = query.value(5).toInt();
        entry.filed = query.value(6).toInt();
        entry.unchecked = query.value(7).toInt();
        entry.started = QDateTime::fromString(query.value(8).toString(), Qt::ISODateWithMs);
        entry.filedUnchecked = query.value(9).toInt();
        entry.merged = query.value(10).toInt();
        entry.quit = query.value(11).toInt() != 0;
        entries.append(entry);
    }
    return entries;
}

// A folder is stored as itself if the store has an id for it. Otherwise the group found by
// ascendToGroup is used, and failing that the library.
FilterId PendingImportJournal::targetOf(DataStore *store, Filter *filter)
{
    if (!store || !filter)
        return FilterId();
    if (auto *folder = qobject_cast<Folder *>(filter)) {
        const int id = store->idFromFolder(folder);
        if (id != 0)
            return FilterId(FilterId::Folder, id);
    }
    Group *group = filter->ascendToGroup();
    // The library itself is the default target.
    if (!group || store->idFromGroup(group) == 0)
        return FilterId();
    return FilterId(FilterId::Group, store->idFromGroup(group));
}

Filter *PendingImportJournal::filterOf(DataStore *store, const FilterId &target)
{
    // Null is returned for the library as well as for a target that is gone; a caller that must
    // tell them apart has to look at target.type().
    if (!store || target.type() == FilterId::None)
        return nullptr;
    return store->filterFromId(target);
}
