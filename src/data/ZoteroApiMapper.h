#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

#include "localData/MapperBase.h"
#include "shared/utils/Option.h"

// A document linked to a Zotero web item, with the item's version.
struct ZoteroItemInformation
{
    int documentId = 0;
    QString zoteroKey;
    int zoteroVersion = 0;
};

// Remembers which library object belongs to which object of a Zotero web
// library, with the object's Zotero version, and the library version the
// last web sync reached.
class ZoteroApiMapper : public MapperBase
{
    Q_GADGET

public:
    enum ItemType { DocumentType = 0, NoteType = 1, FolderType = 2, FileType = 3 };
    Q_ENUM(ItemType)

    ZoteroApiMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    // Zotero key to local id.
    QHash<QString, int> allCorvantaZoteroDocumentKeys();
    QHash<QString, int> allCorvantaZoteroFolderKeys();
    QHash<QString, int> zoteroItemsToCorvanta(ItemType type);
    QHash<QString, int> getZoteroKeysToCorvantaIds();
    // The same for the given keys only, each looked up by its index: for a
    // few keys of a large library. Keys without a document are left out.
    QHash<QString, int> documentIdsOfKeys(const QSet<QString> &keys);
    // Unset when the document has no web item.
    Option<ZoteroItemInformation> getZoteroDocumentInformationFromCorvantaId(int documentId);

    // Replaces every row that shares the local id or the key.
    void insertOrUpdateZoteroItemInformation(int id, const QString &zoteroKey, int zoteroVersion,
                                             ItemType type);
    void insertOrUpdateDocumentInformation(int id, const QString &zoteroKey, int zoteroVersion);
    void insertOrUpdateNoteInformation(int id, const QString &zoteroKey, int zoteroVersion);
    void insertOrUpdateFolderInformation(int id, const QString &zoteroKey, int zoteroVersion);
    void insertOrUpdateFileInformation(int id, const QString &zoteroKey, int zoteroVersion);

    // 0 before the first web sync.
    int currentVersion();
    void setCurrentVersion(int version);

    void removeRows(ItemType type, int id);
    // The document's item, note and file rows.
    void removeDocument(int documentId);
    void removeFolder(int folderId);
};
