#pragma once

#include <QDebug>
#include <QList>
#include <QString>

#include "data/LoadRowsAhead.h"
#include "localData/MapperBase.h"
#include "remote/RemoteEnums.h"

class SqlQuery;

// The membership of documents in folders ("DocumentFolders"), each link with
// the change status the next sync sends. A link marked removed stays until
// the sync deletes it; the store treats it as absent.
class DocumentFolderMapper : public MapperBase
{
public:
    struct Link
    {
        int documentId = 0;
        int folderId = 0;

        bool operator==(const Link &other) const
        {
            return documentId == other.documentId && folderId == other.folderId;
        }
    };

    DocumentFolderMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    virtual ~DocumentFolderMapper();

    QList<Link> documentFolders(RemoteEnums::RemoteStatusType status);
    QList<Link> documentFoldersNotRemoved();
    // The same links, read on a connection of their own on a worker while
    // the caller goes on with its load (see LoadRowsAhead): null where no
    // reading connection can be had.
    using LinksAhead = LoadRowsAhead<QList<Link>>;
    std::unique_ptr<LinksAhead> documentFoldersNotRemovedAhead();
    QList<Link> execAndReadDocumentFolderQuery(SqlQuery *query);
    // Replaces a row of the pair, also one marked removed.
    bool linkDocumentAndFolder(int documentId, int folderId, bool unchanged);
    bool markDocumentFolderAs(int documentId, int folderId, RemoteEnums::RemoteStatusType status);
    bool markDocumentFolderAsUnmodified(int documentId, int folderId);
    bool markDocumentFolderAsRemoved(int documentId, int folderId);
    bool deleteDocumentFolder(int documentId, int folderId);
    // A server's answer to a link's request, applied only while the link
    // still asks for what was sent: taken away or put back meanwhile, it
    // stays to be sent.
    bool confirmDocumentFolderPut(int documentId, int folderId);
    bool confirmDocumentFolderRemoval(int documentId, int folderId);
    bool deleteDocumentsFromFolder(int folderId);
    // 0 when no folder has the uuid.
    int localFolderIdFromUuid(const QString &folderUuid);
    QList<int> documentsFromFolder(const QString &folderUuid);
    QList<int> documentsFromFolderWithStatus(int folderId, RemoteEnums::RemoteStatusType status);

    static void readQueryInt(SqlQuery *query, int *result);
    static void readQueryListInt(SqlQuery *query, QList<int> *result);
};

// Held in place in a list, not one allocation a link.
Q_DECLARE_TYPEINFO(DocumentFolderMapper::Link, Q_MOVABLE_TYPE);

inline uint qHash(const DocumentFolderMapper::Link &link, uint = 0)
{
    return static_cast<uint>(link.documentId ^ link.folderId);
}

QDebug operator<<(QDebug debug, const DocumentFolderMapper::Link &link);
