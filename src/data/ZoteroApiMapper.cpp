/*
 * Stores the links between local ids and Zotero keys in one table per item type, and the library
 * version in a key and value table. The two switch functions choose the table and id column, so
 * the same few statements serve documents, notes, folders and files. Names are put into the SQL
 * text because SQLite cannot bind them; ids, keys and versions are bound. Reading methods turn a
 * failed query into an empty or zero result, and writing methods report nothing to their caller.
 */
#include "ZoteroApiMapper.h"

#include "shared/sqlite/SqlQuery.h"

namespace {

// Shared by currentVersion() and setCurrentVersion(). With another text here, a version stored
// under this one would no longer be found and would read as 0.
const QString currentLibraryVersionKey = QStringLiteral("currentLibraryVersion");

// Has no default case, so that a compiler can warn about an item type added without a table. A
// value outside the enum gives an empty name, which makes the statement built from it invalid.
QString zoteroTable(ZoteroApiMapper::ItemType type)
{
    switch (type) {
    case ZoteroApiMapper::DocumentType:
        return QStringLiteral("ZoteroDocumentsApi");
    case ZoteroApiMapper::NoteType:
        return QStringLiteral("ZoteroNotesApi");
    case ZoteroApiMapper::FolderType:
        return QStringLiteral("ZoteroFoldersApi");
    case ZoteroApiMapper::FileType:
        return QStringLiteral("ZoteroFilesApi");
    }
    return QString();
}

// Notes and files are stored under the id of their document, not under ids of their own;
// removeDocument() depends on that.
QString zoteroIdColumn(ZoteroApiMapper::ItemType type)
{
    switch (type) {
    case ZoteroApiMapper::DocumentType:
    case ZoteroApiMapper::NoteType:
    case ZoteroApiMapper::FileType:
        return QStringLiteral("documentId");
    case ZoteroApiMapper::FolderType:
        return QStringLiteral("folderId");
    }
    return QString();
}

} // namespace

ZoteroApiMapper::ZoteroApiMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

QHash<QString, int> ZoteroApiMapper::allCorvantaZoteroDocumentKeys()
{
    return zoteroItemsToCorvanta(DocumentType);
}

QHash<QString, int> ZoteroApiMapper::allCorvantaZoteroFolderKeys()
{
    return zoteroItemsToCorvanta(FolderType);
}

// Reads the whole table into a map from Zotero key to local id. The id is column 0 and the key
// column 1, so the two swap places on insertion. Should a key occur twice, the row read last wins,
// and a failed query looks the same as an empty table.
QHash<QString, int> ZoteroApiMapper::zoteroItemsToCorvanta(ItemType type)
{
    QHash<QString, int> result;
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT %1, zoteroKey FROM %2")
                                          .arg(zoteroIdColumn(type), zoteroTable(type)));
    if (!query->exec())
        return result;
    while (query->next())
        result.insert(query->value(1).toString(), query->value(0).toInt());
    return result;
}

// Gives the same map as allCorvantaZoteroDocumentKeys(), with the columns selected in the other
// order.
QHash<QString, int> ZoteroApiMapper::getZoteroKeysToCorvantaIds()
{
    QHash<QString, int> result;
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT zoteroKey, documentId FROM %1").arg(zoteroTable(DocumentType)));
    if (!query->exec())
        return result;
    while (query->next())
        result.insert(query->value(0).toString(), query->value(1).toInt());
    return result;
}

QHash<QString, int> ZoteroApiMapper::documentIdsOfKeys(const QSet<QString> &keys)
{
    QHash<QString, int> result;
    if (keys.isEmpty())
        return result;
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT documentId FROM %1 WHERE zoteroKey=:key")
                                          .arg(zoteroTable(DocumentType)));
    for (const QString &key : keys) {
        query->bindValue(":key", key);
        if (query->exec() && query->next())
            result.insert(key, query->value(0).toInt());
        // At most one row is read for each key, so the statement is reset here, found or not,
        // before the next key is bound.
        query->reset();
    }
    return result;
}

Option<ZoteroItemInformation>
ZoteroApiMapper::getZoteroDocumentInformationFromCorvantaId(int documentId)
{
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT documentId, zoteroKey, zoteroVersion FROM "
                                                 "%1 WHERE documentId=:documentId")
                                          .arg(zoteroTable(DocumentType)));
    query->bindValue(":documentId", documentId);
    if (!query->exec() || !query->next())
        return Option<ZoteroItemInformation>();
    ZoteroItemInformation information;
    information.documentId = query->value(0).toInt();
    information.zoteroKey = query->value(1).toString();
    information.zoteroVersion = query->value(2).toInt();
    // Only the first row is read. The reset ends the statement, which would otherwise stay open in
    // the cache with its read unfinished; the values were copied out before it.
    query->reset();
    return information;
}

// Tries an update that must match both id and key, and inserts only when it changed no row. If
// document 5 moves from key "A" to key "B", the update finds no row with 5 and "B", and the insert
// writes the new link.
void ZoteroApiMapper::insertOrUpdateZoteroItemInformation(int id, const QString &zoteroKey,
                                                          int zoteroVersion, ItemType type)
{
    // A row that links the two already only takes the new version: updated
    // in place it changes one page of the table, where a replacement
    // deletes and inserts the row in the table and each of its indexes,
    // every pass, for every object the pass lists.
    SqlQuery *update = cachedQuery(QStringLiteral("UPDATE %1 SET zoteroVersion = :version WHERE %2 "
                                                  "= :id AND zoteroKey = :zoteroKey")
                                           .arg(zoteroTable(type), zoteroIdColumn(type)));
    update->bindValue(":id", id);
    update->bindValue(":zoteroKey", zoteroKey);
    update->bindValue(":version", zoteroVersion);
    // SQLite counts a matched row as modified even when the version stays the same, so an
    // unchanged link also ends here. A failed update goes on to the insert.
    if (update->exec() && database()->lastQueryRowsModified() > 0)
        return;
    SqlQuery *query
            = cachedQuery(QStringLiteral("INSERT OR REPLACE INTO %1 (%2, zoteroKey, zoteroVersion) "
                                         "VALUES (:id, :zoteroKey, :version)")
                                  .arg(zoteroTable(type), zoteroIdColumn(type)));
    query->bindValue(":id", id);
    query->bindValue(":zoteroKey", zoteroKey);
    query->bindValue(":version", zoteroVersion);
    query->exec();
}

void ZoteroApiMapper::insertOrUpdateDocumentInformation(int id, const QString &zoteroKey,
                                                        int zoteroVersion)
{
    insertOrUpdateZoteroItemInformation(id, zoteroKey, zoteroVersion, DocumentType);
}

void ZoteroApiMapper::insertOrUpdateNoteInformation(int id, const QString &zoteroKey,
                                                    int zoteroVersion)
{
    insertOrUpdateZoteroItemInformation(id, zoteroKey, zoteroVersion, NoteType);
}

void ZoteroApiMapper::insertOrUpdateFolderInformation(int id, const QString &zoteroKey,
                                                      int zoteroVersion)
{
    insertOrUpdateZoteroItemInformation(id, zoteroKey, zoteroVersion, FolderType);
}

void ZoteroApiMapper::insertOrUpdateFileInformation(int id, const QString &zoteroKey,
                                                    int zoteroVersion)
{
    insertOrUpdateZoteroItemInformation(id, zoteroKey, zoteroVersion, FileType);
}

// Gives 0 for a failed query as well as for a version that was never stored.
int ZoteroApiMapper::currentVersion()
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT value FROM ZoteroInformationApi WHERE key=:key"));
    query->bindValue(":key", currentLibraryVersionKey);
    if (!query->exec() || !query->next())
        return 0;
    const int version = query->value(0).toInt();
    query->reset();
    return version;
}

void ZoteroApiMapper::setCurrentVersion(int version)
{
    // The replacement relies on the key column being unique: the new row then takes the place of
    // the old one instead of standing beside it.
    SqlQuery *query = cachedQuery(QStringLiteral(
            "INSERT OR REPLACE INTO ZoteroInformationApi (key, value) VALUES (:key, :version)"));
    query->bindValue(":key", currentLibraryVersionKey);
    query->bindValue(":version", version);
    query->exec();
}

// Deletes by local id, whatever the Zotero key; an id without rows is no error.
void ZoteroApiMapper::removeRows(ItemType type, int id)
{
    SqlQuery *query = cachedQuery(QStringLiteral("DELETE FROM %1 WHERE %2=:id")
                                          .arg(zoteroTable(type), zoteroIdColumn(type)));
    query->bindValue(":id", id);
    query->exec();
}

// Covers the three types whose id column is documentId. Another type stored by document needs its
// own call here, or its rows would outlive the document.
void ZoteroApiMapper::removeDocument(int documentId)
{
    removeRows(DocumentType, documentId);
    removeRows(NoteType, documentId);
    removeRows(FileType, documentId);
}

void ZoteroApiMapper::removeFolder(int folderId)
{
    removeRows(FolderType, folderId);
}

#include "moc_ZoteroApiMapper.cpp"
