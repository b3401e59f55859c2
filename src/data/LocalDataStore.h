#pragma once

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QVector>

#include <utility>
#include <vector>

#include "data/DataStore.h"
#include "data/DatabaseLoader.h"
#include "data/DocumentFileDatabaseOperations.h"
#include "data/DocumentFolderMapper.h"
#include "data/DocumentMapper.h"
#include "data/DocumentObserver.h"
#include "data/TwoWayHash.h"
#include "localData/PublicationList.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "data/Notification.h"

class AnnotationMapper;
class RetryTimer;
class AnnotationService;
class DatabaseSettingStore;
class EventLog;
class EventMapper;
class GroupFolderMapper;
class LoadSlicer;
class ImportHistoryManager;
class NotDuplicatesMapper;
class OnlineEventTracker;
class PdfViewStateMapper;
class PdfViewStateMapperImpl;
class QueuedObserverHandOver;
class SyncedEventLog;
class SyncedFilter;
class ZoteroApiMapper;

// The in-memory library of one account over its library database: reads
// every folder, document and folder link when it is built, answers look-ups
// from memory and writes every change of a document, folder or file back
// through its mappers. Lives on the GUI thread; changes made on other
// threads reach it through a queued hand-over.
class LocalDataStore : public DataStore,
                       public DocumentObserver,
                       public SqlErrorHandler,
                       public PublicationList,
                       public DocumentFileDatabaseOperations
{
    Q_OBJECT

public:
    enum DocumentSelectMode { AllDocuments = 0, SelectedDocuments = 1 };

    // One field change collected during a modification batch.
    struct PendingChange
    {
        int documentId = 0;
        QVariant value;
        DocumentEnums::Field field = DocumentEnums::NullField;
    };

    // A document imported from a Zotero database file and when it was last
    // synchronised from there.
    struct ZoteroCorvanta
    {
        int zoteroId = 0;
        QString uuid;
        QDateTime lastSyncTime;
    };

    // A null loader makes the store use a DatabaseLoaderImpl of its own. A
    // database that cannot be opened leaves the store on an empty in-memory
    // database with isOpen() false.
    LocalDataStore(const QString &path, const Account &account, QString key,
                   QObject *parent = nullptr, const QSharedPointer<DatabaseLoader> &loader = {});
    ~LocalDataStore() override;

    // The load returns to the event loop between slices of its work; a quit
    // asked for meanwhile cancels it. A cancelled load leaves the store
    // closed (openError() says so) over what it had read, and nothing of it
    // reaches the file.
    bool loadCancelled() const { return m_loadCancelled; }

    // DataStore
    QList<Group *> groups() const override;
    Folder *folderFromId(int id) const override;
    Group *groupFromId(int id) const override;
    int idFromFolder(Folder *folder) const override;
    int idFromGroup(Group *group) const override;
    Filter *filterFromId(const FilterId &id) const override;
    Account account() const override;
    QStringList documentsFromContentHash(const QString &hash) const override;
    Document::Pointer documentFromUuid(const QString &uuid) override;
    // The user's not-a-duplicate declarations of this library.
    NotDuplicatesMapper *notDuplicatesMapper() const { return m_notDuplicatesMapper.data(); }
    QStringList documentsModifiedSince(const QDateTime &time, QueryFlags flags) override;
    void startTransaction() override;
    void endTransaction() override;
    void whenTransactionEnds(std::function<void(bool committed)> callback) override;
    void startModificationBatch() override;
    void endModificationBatch() override;
    QString key() const override;
    QVariant readSetting(Settings::Key key) override;
    void writeSetting(Settings::Key key, const QVariant &value) override;
    void syncSettings() override;
    QSet<QString> listKnownFiles() override;

    // PublicationList
    QSet<QString> listAllPublications() override;

    // DocumentObserver
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

    // SqlErrorHandler
    void handleError(const SqlQuery &query) override;

    // DocumentFileDatabaseOperations
    void saveDocumentFiles(Document::Pointer document, int documentId) override;
    void saveDocumentFilesList(const QList<Document::Pointer> &documents) override;
    void removeDocumentFile(const QString &remoteFileUuid) override;
    Document::Pointer documentFromId(int id) const override;
    QList<int> documentsWithFiles() override;
    QList<int> documentsWithFilesInGroup(int groupId) override;
    QList<RemoteGroup> fetchAllGroups() override;
    QVector<DocumentMapper::SyncData> fetchSyncInfo() override;

    QList<Folder *> allFolders() const;
    int idFromDocument(const Document::Pointer &document) const;
    QList<Document::Pointer> documentsFromIdList(const QList<int> &ids) const;
    QList<Folder *> readFolders();
    // Empty when no file row has the hash.
    QUrl getUrlFromHash(const QString &hash);

    void commitAutoTransaction();
    bool isOpen() const;
    // Whether a change of a document waits to be saved again.
    bool hasKeptChanges() const { return !m_keptChanges.isEmpty(); }
    DatabaseLoader::OpenError openError() const;

    EventLog *eventLog();
    // How often files were imported from each folder; null while closed.
    ImportHistoryManager *importHistoryManager() const { return m_importHistory.data(); }
    SyncedEventLog *syncedEventLog();
    ZoteroApiMapper *zoteroItemApiMapper() const;
    AnnotationService *annotationService() const;
    Settings *settings() const;
    QSharedPointer<DatabaseSettingStore> settingStore();

    // Where the viewers keep the reading position of each attached file.
    PdfViewStateMapper *pdfViewStateMapper() const;

    virtual void addDocument(Document::Pointer document);
    void removeDocument(Document::Pointer document);
    void addFolder(Folder *folder);
    virtual void removeFolder(Folder *folder);
    virtual void connectGroup(Group *group);
    virtual void groupRenamed(Group *group);
    virtual void documentsAboutToBeRemoved(const QList<Document::Pointer> &documents);
    void saveSyncData(const QString &unused, int id, SyncedFilter *filter);
    bool isFolderFromExternalLibraryGroup(const Folder *folder) const;

    // Zotero database bookkeeping.
    void disableFsync();
    void setZoteroLastSync(const QDateTime &time);
    void updateZoteroLastSync();
    QDateTime getZoteroLastSync();
    QList<ZoteroCorvanta> getZoteroNotModified();
    QList<ZoteroCorvanta> getZoteroAll();
    void insertZoteroDocumentInformation(const QString &uuid, int zoteroId, const QDateTime &time);
    QDateTime getZoteroSyncedTime(int documentId);
    void setLastZoteroSync(const QString &uuid, const QDateTime &time);
    QHash<int, QString> getAllCorvantaZoteroIds();
    bool hasChangedSinceZoteroSync(const QString &uuid);

    static bool changesByFieldLessThan(const PendingChange &a, const PendingChange &b);

signals:
    void databaseError(Notification::Pointer notification);
    void documentRemoved(Document::Pointer document);

protected slots:
    virtual void addDocuments(const QList<Document::Pointer> &documents);
    void removeDocuments(const QList<Document::Pointer> &documents);
    virtual void addFolders(const QList<Folder *> &folders);
    void removeFolders(const QList<Folder *> &folders);
    virtual void handleDocumentsAddedToFolder(const QList<Document::Pointer> &documents);
    virtual void handleDocumentsRemovedFromFolder(const QList<Document::Pointer> &documents);
    virtual void folderChildAdded(Folder *child);
    virtual void folderRenamed();
    virtual void folderSyncDataChanged();
    virtual void folderParentChanged(Folder *newParent);

private slots:
    void senderGroupRenamed();
    void removeUnusedFiles();

protected:
    // Who ends the load that the constructor starts: the constructor, or a
    // deriving store that loads more and calls endLoad() when done.
    enum LoadEnd { LoadEndsHere, LoadGoesOn };

    LocalDataStore(const QString &path, const Account &account, QString key, QObject *parent,
                   const QSharedPointer<DatabaseLoader> &loader, LoadEnd end);
    // Whether the load was cancelled; the first to see it closes the store
    // and makes its connection refuse writes.
    bool stopIfLoadCancelled();
    void endLoad();

    QList<Document::Pointer> readDocuments(DocumentSelectMode mode, const QList<int> &ids);
    void connectDocument(Document::Pointer document);
    void disconnectDocument(Document::Pointer document);
    void connectFolder(Folder *folder);
    QString getOrCreateSessionId();
    DatabaseLoader::OpenError open(DatabaseLoader *loader, const QString &path, const QString &key);

    void removeAnnotationLinksTo(const QList<int> &documentIds);
    void savePendingModifications();
    // Changes of documents a failed commit kept out of the file: still
    // shown, and saved again a little later, then less and less often, and
    // at the close. Called inside the transaction that carries them.
    void keepIfNotSaved(const QHash<Document::Pointer, QSet<int>> &changes);
    void saveKeptChanges();
    // The last try, as the store closes: what fails then is logged, not
    // signalled to receivers that may be going too.
    void saveKeptChangesAtClose();
    // Whether the changes made now are the user's, to keep when they fail;
    // a synced store's applying of the server's is redone by its sync.
    virtual bool keepsFailedChanges() const { return true; }
    void saveDocumentModifications(DocumentEnums::Field field,
                                   const QVector<QPair<int, QVariant>> &values);
    void unlinkAnnotationsForRemovedFiles(int documentId);

    SqliteDatabase::Pointer m_database;
    TwoWayHash<int, Group *> m_groups;
    TwoWayHash<Document::Pointer, int> m_documentIdMap;
    TwoWayHash<Folder *, int> m_folderIdMap;
    QHash<QString, int> m_documentUuidMap;
    Account m_account;
    QString m_key;
    bool m_inModificationBatch = false;
    QVector<PendingChange> m_pendingChanges;
    // The fields of each document whose change is still to be saved.
    QHash<Document::Pointer, QSet<int>> m_keptChanges;
    RetryTimer *m_keptChangesRetry = nullptr;
    bool m_closing = false;
    DatabaseLoader::OpenError m_openError;
    // The load made the library file (a new library).
    bool m_databaseCreated = false;
    // Documents whose web-index mark a public folder cleared while the
    // library loaded, for a synced store to record as changes to send.
    QList<Document::Pointer> m_webIndexMarksClearedOnLoad;
    // The documents the load read, each with its id, in the order read
    // (that of their ids): kept for a deriving store's load, until
    // endLoad(), so that its passes over rows in id order find each
    // document next to the last one instead of by a look-up in the id map.
    // It holds no reference: removeDocuments() takes a removed one out.
    std::vector<std::pair<int, Document *>> m_loadedDocumentIds;
    // A load that goes on reads the documents' sync rows beside the
    // documents, on a connection of their own, where it can: taken by the
    // deriving store's load, given up at endLoad().
    std::unique_ptr<DocumentMapper::SyncInfoAhead> m_syncInfoAhead;
    // The folder links, read likewise beside the documents' rows, taken
    // when the documents are filed.
    std::unique_ptr<DocumentFolderMapper::LinksAhead> m_folderLinksAhead;
    QScopedPointer<DocumentMapper> m_documentMapper;
    QScopedPointer<DocumentFolderMapper> m_documentFolderMapper;
    QScopedPointer<AnnotationMapper> m_annotationMapper;
    QScopedPointer<EventMapper> m_eventMapper;
    QScopedPointer<GroupFolderMapper> m_groupFolderMapper;
    QScopedPointer<PdfViewStateMapperImpl> m_pdfViewStateMapper;
    QScopedPointer<ZoteroApiMapper> m_zoteroApiMapper;
    QScopedPointer<SyncedEventLog> m_syncedEventLog;
    AnnotationService *m_annotationService = nullptr;
    QSharedPointer<DatabaseSettingStore> m_settingStore;
    QScopedPointer<Settings> m_settings;
    QScopedPointer<NotDuplicatesMapper> m_notDuplicatesMapper;
    QScopedPointer<ImportHistoryManager> m_importHistory;
    QScopedPointer<OnlineEventTracker> m_onlineEventTracker;

private:
    QScopedPointer<QueuedObserverHandOver> m_handOver;
    // While the constructors load the library.
    QScopedPointer<LoadSlicer> m_loadSlicer;
    bool m_loadCancelled = false;
    bool m_keepsLoadedDocumentIds = false;
};
