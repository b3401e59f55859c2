#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/LoadRowsAhead.h"
#include "localData/MapperBase.h"
#include "remote/RemoteEnums.h"
#include "shared/utils/Option.h"

class QThreadPool;
class SqlQuery;
class ZoteroApiMapper;
struct DocumentRowBatch;

namespace Corvanta {
class Uuid;
}

// Reads and writes documents in the library database: one column of
// "Documents" per stored scalar field (added when a library opens), the
// people, keywords, tags and URLs in their detail tables, and the sync row
// of each document in "RemoteDocuments".
class DocumentMapper : public MapperBase
{
public:
    struct ContributorField
    {
        DocumentEnums::Field field;
        const char *contribution;
    };

    // One row of "RemoteDocuments"; a row kept for a removed document reads
    // back with document id 0.
    struct SyncData
    {
        int documentId = 0;
        QString remoteUuid;
        int groupId = 0;
        RemoteEnums::RemoteStatusType status = RemoteEnums::ObjectUnchanged;
        bool inTrash = false;
    };

    DocumentMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    virtual ~DocumentMapper();

    // Stored scalar field to its column in "Documents".
    static const QMap<DocumentEnums::Field, QString> &scalarFields();
    // A null string for a field that has no column.
    static QString fieldColumnName(DocumentEnums::Field field);
    // Adds the columns of the scalar fields that "Documents" still lacks;
    // existing columns are left as they are.
    static void populateDocumentsTable(SqliteDatabase::Pointer database);
    static QVector<ContributorField> contributorFields();
    // The catalogue ids of attachments (a file the web catalogue holds),
    // kept beside "DocumentFiles" in a table made when the first one is
    // stored, so libraries that never had one keep their schema.
    static QString catalogIdsTable() { return QStringLiteral("DocumentFileCatalogIds"); }
    static bool hasCatalogIdsTable(SqliteDatabase::Pointer database);
    static bool createCatalogIdsTable(SqliteDatabase::Pointer database);
    // Writes one row per person through an insert with :first, :last and
    // :parts (the person's spelling in the document's people field, if
    // any). False at the first row the file refuses; the rest are not
    // written.
    static bool savePeopleList(DocumentEnums::Field field, const QList<QStringList> &people,
                               const NameSpellings &spellings, SqlQuery *query);

    // The new row id, or 0 when the document could not be inserted (then no
    // detail row is written either).
    qint64 saveNewDocument(const Document::Pointer &document);
    // One field for many documents; the caller holds the transaction. A
    // people field's names keep the spellings of their document, by id.
    void saveField(DocumentEnums::Field field, const QVector<QPair<int, QVariant>> &values,
                   const QHash<int, NameSpellings> &spellings = {});
    // Deletes the document with every row that belongs to it, or nothing at
    // all: false when a statement failed and the removal was rolled back.
    bool removeDocument(int id);
    bool removeFromList(const char *table, const char *column, int id);

    QList<Document::Pointer> fetchAllDocuments();
    // A stored scalar value as the document holds it.
    static QVariant loadedFieldValue(DocumentEnums::Field field, const QVariant &stored);
    // The values of one document that come from the list tables.
    struct LoadedLists
    {
        QStringList keywords;
        QStringList tags;
        // Per contributor field, in the order of the rows.
        QVector<QPair<DocumentEnums::Field, QList<QStringList>>> people;
        NameSpellings spellings;
        QList<QUrl> urls;
        QList<DocumentFile> files;
        // The stored local URL of each file, set on it by takeLocalFiles():
        // parsing them costs more than reading the rows, and the records
        // are made on workers.
        QList<QByteArray> localUrls;
        void takeLocalFiles();
    };
    // The list tables, by document id.
    void readDocumentLists(const SqliteDatabase::Pointer &from, QHash<int, LoadedLists> *lists);
    // The rows of Documents in batches, each row with the lists of its
    // document (taken out of lists), made into records on workers.
    static const size_t DocumentRowBatchSize = 512;
    std::vector<std::unique_ptr<DocumentRowBatch>>
    readDocumentRows(const SqliteDatabase::Pointer &from, QHash<int, LoadedLists> *lists,
                     QThreadPool *workers);
    void readDocumentKeywords(const SqliteDatabase::Pointer &from, const QString &table,
                              const QString &column, QStringList LoadedLists::*list,
                              QHash<int, LoadedLists> *lists);
    void readDocumentContributors(const SqliteDatabase::Pointer &from,
                                  QHash<int, LoadedLists> *lists);
    void readDocumentUrls(const SqliteDatabase::Pointer &from, QHash<int, LoadedLists> *lists);
    void readDocumentFiles(const SqliteDatabase::Pointer &from, QHash<int, LoadedLists> *lists);
    // All documents for an invalid time.
    QList<int> documentsModifiedSince(const QDateTime &time);
    QString selectedDocumentsJoin(const QString &join, const QString &) const { return join; }

    // Sync rows.
    QVector<SyncData> fetchSyncInfo();
    // The sync rows, read on a connection of their own on a worker while
    // the caller goes on with its load (see LoadRowsAhead): null where no
    // reading connection can be had.
    using SyncInfoAhead = LoadRowsAhead<QVector<SyncData>>;
    std::unique_ptr<SyncInfoAhead> fetchSyncInfoAhead();
    void saveSyncInfo(const SyncData &syncData);
    bool updateSyncTrashStatus(const QString &remoteUuid, bool inTrash);
    int getGroupIdFromRemoteDocumentUuid(const QString &remoteUuid);
    bool getSyncTrashStatus(const QString &remoteUuid);
    // The synced documents whose server copy is on the given side of the
    // trash (false: out of it). The store compares them with its documents'
    // own trash state: the documents' rows are not read, so that a large
    // library's every sync stays quick.
    QVector<SyncData> getSyncedByServerTrash(bool inTrash);
    void updateSyncStatus(int documentId, RemoteEnums::RemoteStatusType status);
    void updateSyncStatus(int documentId, const QString &remoteUuid,
                          RemoteEnums::RemoteStatusType status);
    bool removeSyncInfo(int documentId);
    bool removeSyncInfoByGroupId(int groupId);
    bool removeSyncInfoByRemoteUuid(const QString &remoteUuid);
    // Keeps the row, without its document, so that the deletion can be sent.
    bool markAsRemoved(int documentId);
    Option<DocumentFile::Id> findFileIdByRemoteId(const Corvanta::Uuid &remoteFileUuid);

    // The stored key text of a sync status.
    static QString statusName(RemoteEnums::RemoteStatusType status);
    // A stored key text in any letter case; a text that names no status is
    // logged and read as ObjectUnchanged, so one bad row cannot stop a load.
    static RemoteEnums::RemoteStatusType statusFromName(const QString &name);

private:
    // The sync rows of the query, executed; false when a step failed or
    // stop was set.
    static bool readSyncRows(SqlQuery *query, const std::atomic<bool> *stop,
                             QVector<SyncData> *rows);

    ZoteroApiMapper *m_zoteroApiMapper;
};

// Moved in memory when a list of sync rows grows: a library reads one for
// each of its documents.
Q_DECLARE_TYPEINFO(DocumentMapper::SyncData, Q_MOVABLE_TYPE);
