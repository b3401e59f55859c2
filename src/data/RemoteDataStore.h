#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QScopedPointer>
#include <QSet>
#include <QTimer>

#include <mutex>

#include "data/LocalDataStore.h"
#include "data/SyncTokenMapper.h"
#include "data/TwoWayHash.h"
#include "data/sync/AppFeatures.h"
#include "data/sync/DocumentRemoteIdMapper.h"
#include "data/sync/DocumentsSyncProcessor.h"
#include "data/sync/FoldersSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDebugTools.h"
#include "data/sync/SyncErrorHandler.h"
#include "data/sync/SyncManager.h"
#include "remote/ApiError.h"
#include "remote/RemoteDocument.h"
#include "remote/RemoteEnums.h"
#include "remote/RemoteGroup.h"
#include "shared/utils/Option.h"

class ApiClearPersonalGroupTasklet;
class DocumentConflictResolver;
class FilesSyncProcessorPerGroup;
class FolderSyncMap;
class InstantIdConverter;
class SyncActionFactory;
class CanonicalDocumentCache;
class CanonicalDocumentMapper;
class MergeDataMapper;
class Organizer;
class RecentlyReadService;
class SharedGroup;
class SqlQuery;

// The library store of a signed-in account: the local store plus the sync
// state of every group, folder and document. It records local changes for
// the next upload (each in the transaction of the change itself, so that a
// crash never leaves a document without its sync row), keeps the merge base
// values and the sync tokens, and applies what the server returns.
class RemoteDataStore : public LocalDataStore,
                        public GroupsSyncProcessor,
                        public DocumentRemoteIdMapper,
                        public DocumentsSyncProcessor,
                        public FoldersSyncProcessor,
                        public SyncErrorHandler,
                        public SyncDebugTools,
                        public AppFeatures
{
    Q_OBJECT

public:
    // The uuid under which the store registers the external library group
    // when it creates its row.
    static const QString ExternalGroupUuid;

    // A null factory makes the store use the DefaultSyncActionFactory.
    RemoteDataStore(const QString &path, const Account &account, QObject *parent = nullptr,
                    const QSharedPointer<Notification> &notification = {},
                    const QSharedPointer<SyncActionFactory> &factory = {});
    ~RemoteDataStore() override;

    QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper() const
    {
        return m_syncTokenMapper;
    }
    MergeDataMapper *mergeDataMapper() const { return m_mergeDataMapper.data(); }
    FolderSyncMap *folderSyncMap() const { return m_folderSyncMap.data(); }
    // The links of the library's documents to catalogue records, made on
    // first use.
    CanonicalDocumentCache *canonicalDocumentCache();
    QStringList groupRemoteUuids() override;
    // The server uuid of a group or folder filter; empty when it has none.
    QString remoteUuidFromFilter(Filter *filter) const;

    // Groups
    void insertGroup(const QString &remoteUuid, int localId, Group *group);
    void createDefaultGroups();
    void createExternalGroups();
    void connectGroup(Group *group) override;
    // Null when none; the empty uuid names the personal library.
    Group *groupFromRemoteUuid(const QString &remoteUuid) const override;

    // Document change tracking
    void documentAboutToBeModified(const Document::Pointer &document, DocumentEnums::Field field,
                                   const QVariant &value) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;
    void documentsAboutToBeRemoved(const QList<Document::Pointer> &documents) override;
    bool keepsFailedChanges() const override { return m_applyingServerChanges == 0; }
    void addDocuments(const QList<Document::Pointer> &documents, Group *group);
    void markDocumentAsModified(int localId);
    void markDocumentAsModified(const Document::Pointer &document);
    void markDocumentAsUnmodified(int localId);
    void markDocumentAsUnmodified(const Document::Pointer &document);

    // Reading positions and attachments still to send
    // Makes the recently-read service anew, releasing any earlier one.
    void initRecentlyReadService();
    QSharedPointer<RecentlyReadService> recentlyReadService() const;
    // The documents of the chosen groups ("$$") with an attachment still to
    // upload or to delete on the server.
    static QString changesInAttachmentsQuery();
    bool libraryHasAttachmentChanges();
    bool personalLibraryHasAttachmentChanges();
    // A shared group named by its legacy number; false when the server
    // knows no group of that number.
    bool sharedGroupHasAttachmentChanges(quint64 groupRemoteId);
    // Whether a row of the query names a document that still has an
    // attachment that is not a broken local link.
    bool hasNonBrokenDocumentFile(SqlQuery *query);

    // Document ids
    Document::Pointer documentFromLocalId(int localId) const;
    int localIdFromDocument(const Document::Pointer &document) const override;
    // DocumentRemoteIdMapper
    QString remoteUuidFromDocument(Document::Pointer document) const override;
    Document::Pointer documentFromRemoteUuid(QString remoteUuid) const override;
    bool isDocumentSynced(Document::Pointer document) const override;
    QString remoteUuidFromDocumentLocalId(int localId) const override;

    // Sync records
    RemoteDocument createRemoteDocument(int localId) const;
    int localGroupIdForDocument(int localId) const;
    void saveRemoteDocuments(const QList<RemoteDocument> &documents);
    Document::Pointer documentForRemoteDocument(const RemoteDocument &document) const;
    void linkLocalServerDocumentIds(int localId, const QString &remoteUuid, bool inTrash);

    // What waits for the next upload.
    QSet<int> addedDocumentIds() const { return m_addedDocumentIds; }
    QSet<int> modifiedDocumentIds() const { return m_modifiedDocumentIds; }
    QSet<QString> removedDocumentUuids() const { return m_removedDocumentUuids; }
    // ObjectUnchanged for a document without an entry.
    RemoteEnums::RemoteStatusType documentStatus(int localId) const;

    // While at least one is alive, changes are the server's: none is
    // recorded for upload.
    class ApplyingServerChanges
    {
    public:
        explicit ApplyingServerChanges(RemoteDataStore *store);
        ~ApplyingServerChanges();
        ApplyingServerChanges(const ApplyingServerChanges &) = delete;
        ApplyingServerChanges &operator=(const ApplyingServerChanges &) = delete;

    private:
        RemoteDataStore *m_store;
    };
    bool isApplyingServerChanges() const { return m_applyingServerChanges > 0; }

    // Sync control
    void sync(const SyncManager::SyncType &type);
    bool isSyncing() const;
    // Aborts a running sync and stops the file transfers of every group.
    void cancelSync();
    SyncManager *syncManager() const { return m_syncManager.data(); }
    // The file organiser of this library, over its settings and hooked to it.
    QSharedPointer<Organizer> organizer() const { return m_organizer; }
    // 0 while running or never started, 1 cleared, 2 failed or cancelled.
    int clearingPersonalStatus() const { return m_clearingPersonalStatus; }
    void suspendAutoHourlySync();
    void resumeAutoHourlySync(bool restart);
    const QTimer *autoSyncTimer() const { return m_autoSyncTimer; }
    void resetLastSyncTokens() override;
    void enableFeatures(const QHash<QString, bool> &features) override;

    // SyncErrorHandler
    SyncNotification::Severity processError(const SyncError &error) override;
    SyncNotification::Severity
    processError(const QSharedPointer<SyncNotification> &notification) override;
    void reportNonFatalError(const SyncError &error) override;
    Option<SyncError> unsavedSyncChanges() override;

public slots:
    void syncAll();
    void syncGroups();
    void pushSync();
    void syncHasFinished();
    void clearPersonal();
    void cancelClearPersonal();

signals:
    void synchronising(bool running, SynchronizeJob::Pointer job);
    void progressChanged(QSet<SynchronizeJob::Action> done, QSet<SynchronizeJob::Action> doing,
                         QSet<SynchronizeJob::Action> todo);
    void syncRestarted();
    void syncFinished();
    void error(QString errorMessage, QString errorDebugMessage, int severity);
    void firstError(QSharedPointer<SyncNotification> notification);
    void clearedPersonalGroup();
    void clearedPersonalError(ApiError error);
    void clearedPersonalStatus(QString message);
    void clearPersonalCanceled();

public:
    // Documents from the server, and their three-way merge with local edits.
    // False, with nothing changed, when the page names a group or folder the
    // library lacks.
    bool processNewOrModifiedDocuments(const QList<RemoteDocument> &documents) override;
    void processRemovedDocuments(const QList<QString> &remoteUuids) override;
    bool processTrashedDocuments(const QList<RemoteDocument> &documents) override;
    // Merges the server's version into the library's document; false when
    // fields were left in conflict.
    bool mergeClientServerDocuments(Document::Pointer server, Document::Pointer local);
    // The parts the server's record gives the names of a list both hold
    // the same.
    void takeServerNameParts(int documentId, const Document::Pointer &server,
                             const Document::Pointer &local);
    // Puts the documents in conflict to the user; true when some remain.
    bool updateSyncedDocumentConflicts() override;

    // Local document changes to the server
    void documentsDownloaded(const QString &groupUuid) override;
    QList<RemoteDocument> getAddedDocumentsToSync() override;
    void addedDocumentSent(RemoteDocument *document) override;
    void updateSyncedAddedDocuments(const QList<RemoteDocument> &documents) override;
    QList<RemoteDocument> getModifiedDocumentsToSync() override;
    void updateSyncedModifiedDocuments(const QList<RemoteDocument> &documents) override;
    QList<RemoteDocument> getRemovedDocumentsToSync() override;
    void updateSyncedRemovedDocuments(const QList<RemoteDocument> &documents) override;
    QList<RemoteDocument> getTrashedDocumentsToSync() override;
    void trashMoveSent(const RemoteDocument &document, bool inTrash) override;
    void updateSyncedTrashedDocuments(const QList<RemoteDocument> &documents) override;
    QList<RemoteDocument> getUntrashedDocumentsToSync() override;
    void updateSyncedUntrashedDocuments(const QList<RemoteDocument> &documents) override;
    // Created documents whose creation may have reached the server without
    // its answer being recorded: only a full sync sends them, once their
    // group's download had the chance to link the server's copy.
    QSet<int> unconfirmedCreations() const { return m_unconfirmedCreations; }

    // Groups from the server
    // The groups the server lists, applied in one transaction: new ones are
    // created, known ones follow the server, missing shared ones go with
    // their documents and folders. The personal library, the external
    // library group and shared groups without a server uuid yet stay.
    void processListedRemoteGroups(const QList<RemoteGroup> &serverGroups) override;
    // The groups that can sync documents; every group with AllGroups.
    QList<RemoteGroup> remoteGroups(QFlags<GroupsSyncProcessor::Permission> flags) const override;
    RemoteGroup remoteGroupFromGroup(Group *group) const override;
    RemoteGroup remoteGroupFromRemoteUuid(const QString &remoteUuid) const override;
    void saveRemoteGroup(const RemoteGroup &remoteGroup);
    void saveUpdatedGroup(const Group *group, const RemoteGroup &remoteGroup,
                          RemoteEnums::RemoteStatusType status, int localId);
    // Sends a rename of a group the user owns to the server.
    void groupRenamed(Group *group) override;

    // Group bookkeeping
    // Empties the external library group and the Zotero web library
    // bookkeeping; the group and its row stay.
    void resetExternalGroup();
    // Drops the group's row and its folders' sync rows.
    void deleteGroupMetaData(int localId);
    // Registers a shared group made by a test as a group of the library,
    // with a row of its own and a new random server uuid; false for any
    // other kind of group.
    bool addGroupForTests(Group *group) override;
    void addSharedGroupForTests(SharedGroup *group);

signals:
    // Handled within the emission: the resolver lives for that call only.
    void conflictResolutionRequested(DocumentConflictResolver *resolver);

public:
    // Folders and document-folder links with the server
    void updateSyncedCreatedFolder(int localId, const QString &remoteUuid,
                                   quint64 version) override;
    void updateSyncedRemovedFolder(const QString &remoteUuid) override;
    void updateSyncedModifiedFolder(const QString &remoteUuid, quint64 version) override;
    // Takes over the server's folders of the group: new ones are added
    // parents first, changed ones follow the server unless changed locally
    // too, and synced ones the server no longer lists are deleted.
    void processNewOrModifiedGroupFolders(const QString &groupUuid,
                                          const QList<RemoteFolder> &folders) override;
    QList<DocumentFolderMapper::Link> documentFoldersToCreate(const QString &groupUuid) override;
    QList<DocumentFolderMapper::Link> documentFoldersToRemove(const QString &groupUuid) override;
    void markDocumentFolderAsUnmodified(int documentId, int folderId) override;
    void deleteDocumentFolder(int documentId, int folderId) override;
    bool processGotDocumentUuidsForFolder(const QStringList &documentUuids,
                                          const QString &folderUuid) override;
    void markFolderAsCreated(int localId, int groupId) override;
    quint64 folderCreationSent(int localId, const QString &name,
                               const QString &parentUuid) override;
    void folderCreationFailed(int localId, bool refused) override;
    QString remoteIdFromFolder(int localId) override;
    RemoteFolder remoteFolderFromFolder(Folder *folder) const override;
    QStringList foldersPendingUpdate(const QString &groupUuid) override;
    QStringList foldersPendingUpdate() override;
    void addFolderPendingUpdate(const QString &uuid, quint64 version);
    // Null when no local folder has the uuid.
    Folder *folderFromRemoteUuid(const QString &uuid) const;
    // The server folders in levels: top-level folders first, then their
    // children, and so on. Folders whose parent is not listed, or whose
    // parents form a cycle, make up a last level.
    static QList<QList<RemoteFolder>> buildFolderTree(const QList<RemoteFolder> &folders);
    QList<DocumentFolderMapper::Link>
    documentFolderLinksWithStatus(RemoteEnums::RemoteStatusType status, const QString &groupUuid);
    // None when one of the uuids has no local document.
    Option<QSet<int>> documentRemoteUuidsToLocalIds(const QStringList &uuids) const;
    bool addDocumentToFolder(int documentId, int folderId);
    bool removeDocumentFromFolder(int documentId, int folderId);
    void updateSyncedFetchedDocumentsFromFolder(const QString &folderUuid);
    QList<int> documentFolderIdList(const Document::Pointer &document) const;

private:
    void unmarkForRepairAfterStop();
    // A run counts the commits that fail from its start on.
    void countFailedCommitsFromNow();
    void processModifiedFolder(const QHash<QString, Folder *> &index,
                               const RemoteFolder &serverFolder);
    // True when the server folder turned out to be a local one whose
    // creation went out unanswered (or a deleted one of those).
    bool processNewFolder(Group *group, const RemoteFolder &serverFolder);
    void processRemovedFolder(const QString &uuid);
    // Records a local folder as the server folder.
    void processMergedFolder(Folder *folder, const RemoteFolder &serverFolder);
    // A local folder still to be created whose name and parent are those of
    // the server folder: its creation reached the server, the answer did not.
    Folder *unconfirmedLocalTwin(Group *group, const RemoteFolder &serverFolder) const;
    void updateFolderParent(const RemoteFolder &serverFolder);

protected slots:
    void remoteGroupsClearedPersonal();
    void remoteGroupsClearPersonalError(ApiError errorType);
    void remoteGroupsClearPersonalCanceled();
    void addDocuments(const QList<Document::Pointer> &documents) override;
    void addFolders(const QList<Folder *> &folders) override;
    void folderRenamed() override;
    void folderSyncDataChanged() override;
    void folderParentChanged(Folder *newParent) override;

public:
    void removeFolder(Folder *folder) override;
    void markFolderAsModified(Folder *folder) override;

protected:
    // Asks for a push sync after a local change.
    void scheduleSync();

    // Returns whether the Groups table had rows.
    bool loadGroups();
    void linkFoldersToGroups();
    void loadDocumentsSyncStatus();
    void recordWebIndexMarksClearedOnLoad();
    void forgetValuesBeforeChange(int localId);
    bool groupHasAttachmentChanges(const QString &groupUuid);

    QSet<int> m_addedDocumentIds;
    QSet<int> m_modifiedDocumentIds;
    TwoWayHash<int, QString> m_localToRemoteUuidMap;
    QHash<int, RemoteEnums::RemoteStatusType> m_documentStatus;
    QSet<QString> m_removedDocumentUuids;
    QScopedPointer<FolderSyncMap> m_folderSyncMap;
    int m_applyingServerChanges = 0;
    // The value a field had before a local change, by local id and field,
    // from the announcement of the change until the change is written.
    QHash<QPair<int, int>, QVariant> m_valuesBeforeChange;
    std::mutex m_valuesBeforeChangeMutex;
    QScopedPointer<MergeDataMapper> m_mergeDataMapper;
    QScopedPointer<CanonicalDocumentMapper> m_canonicalDocumentMapper;
    QScopedPointer<CanonicalDocumentCache> m_canonicalDocumentCache;
    QSharedPointer<Organizer> m_organizer;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    int m_clearingPersonalStatus = 0;
    QSharedPointer<ApiClearPersonalGroupTasklet> m_clearPersonalTasklet;
    QHash<QString, Group *> m_remoteUuidToGroup;
    QSharedPointer<SyncManager> m_syncManager;
    QHash<QString, quint64> m_foldersPendingUpdate;
    // The library's failed commits as the running sync began.
    int m_failedCommitsAtSyncStart = 0;
    QSharedPointer<FilesSyncProcessorPerGroup> m_filesSyncProcessor;
    QTimer *m_autoSyncTimer = nullptr;
    int m_autoSyncRemainingTime = 0;

private slots:
    void groupSyncDataChanged();

private:
    // Documents from the server
    struct ModifiedDocInfo
    {
        RemoteDocument remote;
        Document::Pointer local;
        bool keepLocalTrashState = false;
    };
    void processNewDocuments(const QList<RemoteDocument> &documents);
    bool verifyDocumentUpdateRelationships(const QList<RemoteDocument> &documents) const;
    // The local document a server record may take over: only one the upload
    // created in the same group and whose creation the server has not yet
    // confirmed.
    Document::Pointer unconfirmedLocalCounterpart(const RemoteDocument &record);

    // Groups from the server
    void processNewOrModifiedGroups(const QHash<QString, RemoteGroup> &localGroups,
                                    const QList<RemoteGroup> &serverGroups);
    void processRemovedGroups(const QHash<QString, RemoteGroup> &localGroups,
                              const QList<RemoteGroup> &serverGroups);
    void processNewGroup(const RemoteGroup &serverGroup);
    void processModifiedGroup(Group *group, RemoteGroup serverGroup,
                              RemoteEnums::RemoteStatusType status);
    void processRemovedGroup(const RemoteGroup &remoteGroup);

    bool isSyncedFolderChange(Folder *folder) const;
    QSharedPointer<SyncManager> createSyncManager(QSharedPointer<SyncActionFactory> factory);

    // Local document changes to the server
    void getTrashedDocumentsToSyncHelper(QList<RemoteDocument> &list, bool untrash);
    void updateSyncedTrashedDocumentsHelper(const QList<RemoteDocument> &list, bool inTrash);
    // The document's values as they stand, fields cut to the lengths the
    // server takes: what an upload sends, and what its answer is compared with.
    Document::Pointer uploadSnapshot(const Document::Pointer &document) const;
    // The fields the server keeps whose values differ between the two.
    static QList<DocumentEnums::Field> serverFieldDifferences(const Document::Pointer &a,
                                                              const Document::Pointer &b);
    // The locally changed fields the server keeps: the base rows.
    QList<DocumentEnums::Field> changedServerFields(int localId);
    bool canUploadDocument(const Document::Pointer &document) const;
    QSet<int> m_unconfirmedCreations;
    QSet<QString> m_downloadedGroups;

    // Removed documents whose creation may have reached the server unseen:
    // kept by the document's own uuid, which the server's copy carries,
    // until the download finds that copy and it is removed on the server.
    void keepRemovedUnconfirmedCreation(const Document::Pointer &document, int groupId);
    void loadRemovedUnconfirmedCreations();
    bool removeServerCopyOfRemovedCreation(const RemoteDocument &record);
    QHash<QString, int> m_removedUnconfirmedCreations; // uuid to local group id

    // Trash moves whose answer was not recorded (a failed request, a lost
    // answer, a stopped program): the server may hold the state sent. Kept
    // by server uuid until the answer is recorded or a download shows the
    // server holding that state, which is then the synced one.
    void loadUnconfirmedTrashMoves();
    bool serverHoldsSentTrashState(const RemoteDocument &record) const;
    void dropUnconfirmedTrashMove(const QString &remoteUuid);
    // Takes the server's trash state of a downloaded document as synced.
    void recordDownloadedTrashState(const RemoteDocument &record);
    QHash<QString, bool> m_unconfirmedTrashMoves; // server uuid to the state sent

    // The server uuids of the documents being removed: their local ids are
    // gone by the time the removal is announced.
    QHash<Document::Pointer, QString> m_removingDocumentUuids;
    QSharedPointer<RecentlyReadService> m_recentlyReadService;
    InstantIdConverter *m_instantIdConverter = nullptr;
};
