#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "data/DocumentEnums.h"
#include "importExport/ImportPlugin.h"
#include "importExport/ZoteroLibrary.h"
#include "shared/sqlite/SqliteDatabase.h"

class LocalTimeConverter;
class RegularFile;
class SqlQuery;

// Reads a local Zotero database ("zotero.sqlite" with its "storage" folder)
// into new documents, for the import framework and for the continuous sync.
// The Zotero file is never opened: a copy of it and its journal, made in the
// data location's "temp" folder, is read and removed again at closeDatabase.
// Chosen by its file name alone: the database has no text signature to test.
class ZoteroImportPlugin : public ImportPlugin, public ZoteroLibrary
{
public:
    enum Schema { LegacySchema = 0, CurrentSchema = 1, UnsupportedSchema = 2 };

    struct DocumentContributors
    {
        QList<QStringList> authors;
        QList<QStringList> translators;
        QList<QStringList> editors;
    };

    ZoteroImportPlugin();
    ~ZoteroImportPlugin() override;

    int steps() const override;
    // The read of the whole database, the stored files copied and hashed,
    // reports nothing until its documents are handed over.
    QString readingMessage() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;

    bool isDatabaseSupported(QIODevice *device) override;
    QVector<DocumentZotero> openAndImportDocuments(const QString &sqlitePath,
                                                   const QDateTime &addedSince,
                                                   const CancelCallback &cancel) override;
    bool isOpen() const override;
    void closeDatabase() override;
    Option<DocumentZotero> readDocument(int zoteroId, const QDateTime &since) override;
    QStringList listTopLevelFolders() override;
    QSet<int> getAllZoteroIds() override;
    bool importSuccess() const override;

    // The device form the other reading entries end in; the job is not used.
    QVector<DocumentZotero> openAndImportDocuments(ImportJob::Pointer job, QIODevice *device,
                                                   bool closeWhenDone, const QDateTime &addedSince,
                                                   const CancelCallback &cancel);
    // Opens the copy when none is open and records the error status.
    int getSchema(QIODevice *device);
    // -3 before any check, -2 when no copy could be opened, -1 without a
    // userdata version, else the version read.
    int getErrorStatus() const;

    // The readable zotero.sqlite of the default browser profile, else the one
    // in the home folder's "Zotero" folder; empty when neither is readable.
    static QString findZoteroDatabase();

    // The mapping rules of one item's values; functions of their inputs alone.
    static const QHash<QString, DocumentEnums::Type> &zoteroToDocumentType();
    static const QHash<QString, DocumentEnums::Field> &zoteroToDocumentField();
    static DocumentEnums::Type documentType(const QString &zoteroTypeName);
    // One (field name, value) pair of an item, applied in the order read.
    static void applyFieldValue(const Document::Pointer &document, const QString &fieldName,
                                const QString &value);
    static QStringList nameParts(const QString &firstName, const QString &lastName);
    static void addContributor(DocumentContributors *contributors, const QString &creatorType,
                               const QStringList &person);
    // Collection paths, top first, to folder names and sub-collection tags.
    static void foldersAndTags(const QList<QStringList> &paths, QStringList *folders,
                               QStringList *tags);
    // Zotero's base folder of relative linked files ("attachments:…"), as the
    // profile beside or for the data folder names it; empty when unknown.
    static QString findBaseAttachmentFolder(const QDir &zoteroDir);
    // Collections nested deeper than this give the tag of this depth.
    static const int maxCollectionDepth = 256;

    // What the last read could not take, each naming its file or item.
    QStringList warnings() const;
    // Regular items of feeds and group libraries that the last read left out.
    int otherLibraryItems() const { return m_otherLibraryItems; }
    // Items the next reads through openAndImportDocuments leave out
    // whenever they were added: the sync's linked items.
    void setLinkedItems(const QSet<int> &zoteroIds) override;
    // The latest time Zotero wrote any item the last read listed, as stored.
    QDateTime latestChange() const override { return m_latestChange; }

    // Empty when nothing of the tag is left.
    static QString cleanTag(const QString &tag);
    static QString prepareNote(QString note);
    // Appends a converted note part, after the separator when text is there.
    static void appendNotePart(QString *gathered, const QString &part);
    static QString attachmentNote(const QString &path, const QString &note);

private:
    // The regular items added or written after the time, oldest first;
    // withDatesAdded false leaves each record's dateAdded null.
    QVector<DocumentZotero> readRecords(QIODevice *device, bool closeWhenDone,
                                        const QDateTime &addedSince, const CancelCallback &cancel,
                                        bool withDatesAdded);
    bool openDatabase(QIODevice *device);
    void prepareToReadDocuments();
    // One item into a new document, with the names of its folders.
    DocumentZotero readRecord(int zoteroId, const LocalTimeConverter &localTimes);
    // An item's values, gathered apart from its document: several threads
    // gather at once once prepareToGather() has read every table they use.
    struct GatheredRecord
    {
        std::vector<std::pair<DocumentEnums::Field, QVariant>> values;
        QStringList folders;
        // The time added, in UTC, and the place of its value among the
        // fields: it is made local time by the thread that makes documents.
        qint64 addedMsecs = 0;
        int addedIndex = -1;
    };
    void prepareToGather();
    GatheredRecord gatherRecord(int zoteroId);
    DocumentZotero makeRecord(GatheredRecord gathered, int zoteroId,
                              const LocalTimeConverter &localTimes);
    void readCollections();
    void getDocumentCollections(int zoteroId, QStringList *folders, QStringList *tags);
    DocumentContributors getDocumentContributors(int zoteroId);
    // The files of the item's attachments, copied where stored, with their
    // hashes; files that cannot be read are left out. Safe to call from
    // several threads at once after prepareFileLookup().
    QList<DocumentFile> getDocumentFiles(int zoteroId);
    void prepareFileLookup();
    QString getPosixPath(const QString &storedPath) const;
    void addWarning(const QString &warning) const;
    // Opens a file to hash or copy, skipping a FIFO, device or socket with a
    // warning; false when it is not a readable regular file.
    bool openAttachmentFile(RegularFile *file) const;
    bool copyAttachmentFile(const QString &source, const QString &target) const;
    // The base field the database gives a type-specific field; empty when
    // it gives none.
    QString baseFieldName(int itemTypeId, int fieldId) const;
    // The folder name and sub-collection tag of a collection, made once.
    struct CollectionPlace
    {
        QString folder;
        QString tag;
        int depth = 0;
    };
    // Made once per collection, under the collections' lock.
    CollectionPlace collectionPlace(int collectionId, int zoteroId);
    // The statement clauses that depend on the opened file's columns.
    QString regularItemsClause(bool userLibraryOnly = true) const;
    QString getDocumentNote(int zoteroId);
    QString getAttachmentsNote(int zoteroId);
    void readItemRows();
    const QHash<int, QString> &valueIdToValue();
    QDateTime modifiedDateTime(int zoteroId);
    // The attachment's file: the copy of a stored file, or a linked file;
    // empty when there is none to take.
    QString storedFile(const QString &key, const QString &path, int linkMode);

    // The cached statement executed with one binding; null when it failed.
    SqlQuery *run(const QString &sql, const char *name = nullptr,
                  const QVariant &value = QVariant());
    bool tableHasColumn(const QString &table, const QString &column);
    bool passesQuickCheck();
    bool isCurrent() const { return m_schema == CurrentSchema; }

    SqliteDatabase::Pointer m_database;
    QDir m_zoteroDir;
    QHash<int, QString> m_itemTypeNames;
    QHash<int, QString> m_fieldNames;
    QHash<int, QStringList> m_creatorNames;
    QHash<int, QString> m_creatorTypeNames;
    QHash<int, QString> m_attachmentKeys;
    QHash<int, QString> m_values;
    int m_schema = UnsupportedSchema;
    bool m_importSuccess = true;
    int m_errorStatus = -3;
    QString m_tempPath;
    // Zotero 5 and later name an item's parent "parentItemID" and keep the
    // names in creators; the older current form says "sourceItemID" and has
    // creatorData. Read from the copy's columns at each opening.
    QString m_parentColumn;
    bool m_namesInCreators = false;
    std::map<QString, std::unique_ptr<SqlQuery>> m_statements;
    // Looked up once per opening: every attachment needs both.
    QString m_storageRoot;
    QString m_canonicalStorage;
    QString m_downloadFolder;
    // While a whole library is read, each document's files wait here to be
    // hashed together; null when one item is read.
    QVector<QPair<Document::Pointer, int>> *m_pendingFiles = nullptr;
    // collectionID to name and parent (0 for none), read once per opening.
    QHash<int, QPair<QString, int>> m_collections;
    bool m_collectionsRead = false;
    // collectionID to its folder name and tag, made as items need them.
    QHash<int, CollectionPlace> m_collectionPlaces;
    bool m_depthWarned = false;
    std::mutex m_collectionPlacesMutex;
    // The statements of the one connection, which gathering threads share.
    // Standard mutexes here: the thread sanitizer sees what they order.
    std::mutex m_statementsMutex;
    // (itemTypeID, fieldID) to the base field's name; read once per
    // opening.
    QHash<quint64, QString> m_baseFieldNames;
    // " AND …" keeping the user library's items; empty without libraries.
    QString m_userLibraryClause;
    QString m_userCollectionClause;
    bool m_hasClientDateModified = false;
    QString m_baseAttachmentFolder;
    QSet<int> m_linkedItems;
    QDateTime m_latestChange;
    int m_otherLibraryItems = 0;
    mutable std::mutex m_warningsMutex;
    mutable QStringList m_warnings;
    // Per item, read once per opening: (fieldID, valueID) pairs, (creatorID,
    // creatorTypeID) pairs, collection ids and cleaned tag names.
    QHash<int, QVector<QPair<int, int>>> m_itemFields;
    QHash<int, QVector<QPair<int, int>>> m_itemCreators;
    QHash<int, QVector<int>> m_itemCollections;
    QHash<int, QStringList> m_itemTags;
    QHash<int, QStringList> m_itemKeywords;
    // Per item, read once per opening as well: dateAdded and itemTypeID, the
    // child notes' texts, the stored or linked attachments, the attachments'
    // links, and whether any attachment has a note.
    struct StoredAttachment
    {
        int id;
        int linkMode;
        QString path;
    };
    QHash<int, QPair<QVariant, int>> m_items;
    QHash<int, QStringList> m_itemNotes;
    QHash<int, QVector<StoredAttachment>> m_itemFiles;
    QHash<int, QStringList> m_attachmentUrls;
    QSet<int> m_parentsWithAttachmentNotes;
    bool m_itemRowsRead = false;
    // Every item's modification time as Zotero wrote it (UTC), read once
    // per opening: the sync asks for each linked item in turn.
    QHash<int, QString> m_itemModified;
    bool m_itemModifiedRead = false;
};
