#include "data/RemoteDataStore.h"

#include "data/AnnotationService.h"
#include "data/CanonicalDocumentCache.h"
#include "data/CanonicalDocumentMapper.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/Group.h"
#include "data/GroupFolderMapper.h"
#include "data/LoadSlicer.h"
#include "data/MergeDataMapper.h"
#include "data/NotificationTemplateMap.h"
#include "data/RemoteDataStoreInternal.h"
#include "data/ResourceMapper.h"
#include "data/sync/AnnotationSyncEngine.h"
#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/DocumentsSyncProcessor.h"
#include "data/sync/FileIdConverterImpl.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"
#include "data/sync/FoldersSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/RecentlyReadServiceImpl.h"
#include "localData/PdfViewStateMapperImpl.h"
#include "organizer/Organizer.h"
#include "remote/InstantIdConverter.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/utils/Prefetch.h"

#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

using RemoteDataStoreInternal::isZoteroApiImport;

namespace {

// The documents a group takes in at a time while the library loads: more
// than Group::addDocuments files in bulk (its sets reserved, no set of its
// own to find repeats), and still a few milliseconds of work a part.
const int LoadFilingPart = 4096;

// The documents the load read, found by id as the id map finds them: in id
// order (sorted here if they were not), each look-up starting where the
// last one ended, since the sync rows come in the order of their
// documents' ids. The documents are not touched: a library does not fit in
// the caches, and each pass over its records costs as much as its work.
class LoadedDocumentsById
{
public:
    explicit LoadedDocumentsById(std::vector<std::pair<int, Document *>> *documents)
        : m_documents(*documents)
    {
        const auto byId = [](const std::pair<int, Document *> &a,
                             const std::pair<int, Document *> &b) { return a.first < b.first; };
        if (!std::is_sorted(m_documents.begin(), m_documents.end(), byId))
            std::sort(m_documents.begin(), m_documents.end(), byId);
        // Ids are the rows' keys; should two records share one, the id map
        // keeps one of them, and only it answers.
        const auto sameId = [](const std::pair<int, Document *> &a,
                               const std::pair<int, Document *> &b) { return a.first == b.first; };
        m_unique = std::adjacent_find(m_documents.begin(), m_documents.end(), sameId)
                == m_documents.end();
    }

    // Whether find() answers as the id map does.
    bool isUsable() const { return m_unique; }

    Document *find(int id)
    {
        auto at = m_documents.begin() + std::ptrdiff_t(m_next);
        if (at == m_documents.end() || at->first != id) {
            at = std::lower_bound(
                    m_documents.begin(), m_documents.end(), id,
                    [](const std::pair<int, Document *> &entry, int key) { return entry.first < key; });
            if (at == m_documents.end() || at->first != id)
                return nullptr;
        }
        m_next = size_t(at - m_documents.begin()) + 1;
        return at->second;
    }

private:
    std::vector<std::pair<int, Document *>> &m_documents;
    size_t m_next = 0;
    bool m_unique = true;
};

} // namespace


const QString RemoteDataStore::ExternalGroupUuid = QString(QChar(0xFFFF));

RemoteDataStore::ApplyingServerChanges::ApplyingServerChanges(RemoteDataStore *store)
    : m_store(store)
{
    ++m_store->m_applyingServerChanges;
}

RemoteDataStore::ApplyingServerChanges::~ApplyingServerChanges()
{
    --m_store->m_applyingServerChanges;
}

RemoteDataStore::RemoteDataStore(const QString &path, const Account &account, QObject *parent,
                                 const QSharedPointer<Notification> &notification,
                                 const QSharedPointer<SyncActionFactory> &factory)
    : LocalDataStore(path, account, account.databaseKey(), parent,
                     QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(notification, {})),
                     LoadGoesOn)
{
    m_syncTokenMapper = SyncTokenMapper::create(m_database, this);
    m_folderSyncMap.reset(new FolderSyncMap(m_groupFolderMapper.data()));
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    holder->setDatabase(m_database);
    holder->setErrorHandler(this);
    annotationService()->setSyncEngine(
            new AnnotationSyncEngine(m_annotationMapper.data(), m_syncTokenMapper, this, this));
    m_mergeDataMapper.reset(new MergeDataMapper(m_database, this));
    m_organizer = QSharedPointer<Organizer>(new Organizer(settings()), &QObject::deleteLater);
    m_organizer->setDataStore(this);
    m_filesSyncProcessor = QSharedPointer<FilesSyncProcessorPerGroup>(
            new FilesSyncProcessorPerGroup(this, this));
    m_syncManager = createSyncManager(factory);

    loadGroups();
    linkFoldersToGroups();
    LoadSlicer::checkpoint();
    if (!stopIfLoadCancelled())
        loadDocumentsSyncStatus();
    if (!stopIfLoadCancelled()) {
        loadRemovedUnconfirmedCreations();
        loadUnconfirmedTrashMoves();
        recordWebIndexMarksClearedOnLoad();
    }
    LoadSlicer::checkpoint();
    const QList<Group *> groups = m_groups.values();
    for (Group *group : groups) {
        if (!group) {
            LOG << "ASSERT: (group)";
            continue;
        }
        connectGroup(group);
    }
    if (m_syncManager)
        connect(annotationService()->syncEngine(), SIGNAL(requestPushSync()), m_syncManager.data(),
                SLOT(scheduleSync()));
    initRecentlyReadService();
    // The pictures of the server's messages are kept in the library.
    if (isOpen())
        NotificationTemplateMap::setMessagesResources(ResourceMapper(m_database, this).fetchAll());
    m_autoSyncTimer = new QTimer(this);
    m_autoSyncTimer->setSingleShot(true);
    // What is left of a suspended hour is taken up exactly.
    m_autoSyncTimer->setTimerType(Qt::PreciseTimer);
    connect(m_autoSyncTimer, &QTimer::timeout, this, &RemoteDataStore::syncAll);
    endLoad();
}

RemoteDataStore::~RemoteDataStore()
{
    // With their marks to send, while this store is whole.
    saveKeptChangesAtClose();
    m_autoSyncTimer->stop();
    // No step may run against a half-destroyed store.
    if (m_syncManager) {
        const bool syncing = m_syncManager->isSyncing();
        m_syncManager->abortSync(QStringLiteral("data store closed"));
        m_syncManager->detachSteps();
        if (syncing)
            unmarkForRepairAfterStop();
    }
    AnnotationSyncEngine *engine = annotationService()->syncEngine();
    annotationService()->setSyncEngine(nullptr);
    delete engine;
    // The service may be held beyond this store (a viewer, a filter): its
    // converter and mappers point into this object.
    if (auto *recentlyRead = qobject_cast<RecentlyReadServiceImpl *>(m_recentlyReadService.data()))
        recentlyRead->detach();
    m_recentlyReadService.reset();
    m_filesSyncProcessor.reset();
    m_syncManager.reset();
    // Whoever still holds the organiser must find it detached: its settings
    // and its store go with this object.
    m_organizer->waitForFinished();
    m_organizer->setDataStore(nullptr);
}

CanonicalDocumentCache *RemoteDataStore::canonicalDocumentCache()
{
    if (!m_canonicalDocumentCache) {
        m_canonicalDocumentMapper.reset(new CanonicalDocumentMapper(m_database, this));
        m_canonicalDocumentCache.reset(new CanonicalDocumentCache(m_canonicalDocumentMapper.data()));
    }
    return m_canonicalDocumentCache.data();
}

QSharedPointer<SyncManager>
RemoteDataStore::createSyncManager(QSharedPointer<SyncActionFactory> factory)
{
    if (!factory)
        factory = QSharedPointer<SyncActionFactory>(new DefaultSyncActionFactory);
    GroupsSyncProcessor *groups = this;
    factory->setParameters(m_syncTokenMapper, dynamic_cast<DocumentsSyncProcessor *>(this), groups,
                           dynamic_cast<FoldersSyncProcessor *>(this), m_filesSyncProcessor, this,
                           this, m_organizer, annotationService()->syncEngine(), this, this);
    QSharedPointer<SyncManager> manager(
            new SyncManager(factory, groups, eventLog(), this, nullptr));
    connect(manager.data(), &SyncManager::synchronising, this, &RemoteDataStore::synchronising);
    // A sync job the user or the quit cancelled stops between two steps.
    connect(manager.data(), &SyncManager::synchronising, this,
            [this](bool running, const SynchronizeJob::Pointer &job) {
                if (!running && job && job->isCanceled())
                    unmarkForRepairAfterStop();
            });
    connect(manager.data(), &SyncManager::syncRestarted, this, &RemoteDataStore::syncRestarted);
    connect(manager.data(), &SyncManager::syncFinished, this, &RemoteDataStore::syncHasFinished);
    connect(manager.data(), &SyncManager::progressChanged, this, &RemoteDataStore::progressChanged);
    return manager;
}

// Opening

bool RemoteDataStore::loadGroups()
{
    bool read = false;
    const QList<RemoteGroup> rows = m_groupFolderMapper->fetchAllGroups(this, &read);
    if (!read) {
        // Nothing may be created or emptied on a library whose groups cannot
        // be read: the store stays on the base's groups, closed, and the
        // documents stay where they are.
        LOG << "Cannot read the groups of the library";
        if (m_openError.code == DatabaseLoader::OpenError::NoError)
            m_openError = {DatabaseLoader::OpenError::OpenFailedError,
                           tr("Unable to read the groups of your library")};
        if (Group *library = m_groups.value(0))
            insertGroup(QString(), 0, library);
        if (Group *external = m_groups.value(-1))
            insertGroup(ExternalGroupUuid, -1, external);
        return false;
    }

    // The base store's placeholders give way to the groups of the table.
    const QList<Group *> placeholders = m_groups.values();
    m_groups.clear();
    qDeleteAll(placeholders);

    bool hasExternalGroup = false;
    for (const RemoteGroup &row : rows) {
        insertGroup(row.remoteUuid, row.localId, row.group);
        if (qobject_cast<ExternalLibraryGroup *>(row.group))
            hasExternalGroup = true;
    }

    bool hadRows = true;
    if (m_groups.isEmpty()) {
        createDefaultGroups();
        // Documents without a group cannot be in a new library; a library
        // that only lost its group rows keeps its documents.
        if (m_databaseCreated) {
            SqlQuery query(m_database, nullptr);
            query.exec(QStringLiteral("DELETE FROM Documents"));
        }
        hadRows = false;
    }
    if (!hasExternalGroup)
        createExternalGroups();
    return hadRows;
}

void RemoteDataStore::linkFoldersToGroups()
{
    const QVector<RemoteFolder> remoteFolders = m_folderSyncMap->loadAll();
    for (const RemoteFolder &remoteFolder : remoteFolders) {
        if (!m_groups.containsKey(remoteFolder.localGroupId))
            LOG << "ASSERT: (m_groups.contains(remoteFolder.localGroupId))";
        Group *group = m_groups.value(remoteFolder.localGroupId);
        if (!group) {
            LOG << "ASSERT: (group)";
            continue;
        }
        if (remoteFolder.status == RemoteEnums::ObjectRemoved)
            continue;
        if (Folder *folder = folderFromId(remoteFolder.localId))
            group->addFolder(folder);
        else
            LOG << "ASSERT: (folder)";
    }
}

void RemoteDataStore::loadDocumentsSyncStatus()
{
    LoadSlicer::startStage(tr("%L1 sync states read"));
    // Read beside the documents where a connection could be had for it.
    QVector<DocumentMapper::SyncData> rows;
    if (!m_syncInfoAhead || !m_syncInfoAhead->take(&rows))
        rows = m_documentMapper->fetchSyncInfo();
    m_syncInfoAhead.reset();
    // Filed into their groups at the end, one count a group: each count
    // takes in the group's folders.
    QHash<Group *, std::vector<Document *>> filed;
    m_localToRemoteUuidMap.reserve(m_localToRemoteUuidMap.size() + rows.size());
    // Every row of Documents was loaded, and the id map holds each.
    LoadedDocumentsById loaded(&m_loadedDocumentIds);
    const bool inReadOrder = loaded.isUsable();
    // The rows come group by group: the last group's look-ups serve again.
    int lastGroupId = 0;
    Group *lastGroup = nullptr;
    std::vector<Document *> *lastFiled = nullptr;
    LoadSlicer::startStage(tr("%L1 documents given their sync state"));
    for (const DocumentMapper::SyncData &row : rows) {
        if (!LoadSlicer::pass())
            break;
        if (!lastFiled || row.groupId != lastGroupId) {
            lastGroupId = row.groupId;
            lastGroup = m_groups.value(row.groupId);
            lastFiled = lastGroup ? &filed[lastGroup] : nullptr;
        }
        Group *group = lastGroup;
        Document *document = inReadOrder ? loaded.find(row.documentId)
                                         : documentFromId(row.documentId).data();
        if (row.status == RemoteEnums::ObjectRemoved) {
            if (!row.remoteUuid.isEmpty()) {
                m_removedDocumentUuids.insert(row.remoteUuid);
            } else if (document) {
                if (!isZoteroApiImport(Document::Pointer(document)))
                    LOG << "ASSERT: (!syncData.remoteUuid.isEmpty())";
            } else {
                LOG << "Warning: Shouldn't reach here. Inconsistent data between documents and "
                       "remote documents.";
            }
            continue;
        }
        if (!group) {
            LOG << "ASSERT: (group)";
            continue;
        }
        if (document)
            lastFiled->push_back(document);
        if (row.documentId != 0 && !row.remoteUuid.isEmpty())
            m_localToRemoteUuidMap.insert(row.documentId, row.remoteUuid);
        // A document without an entry is unchanged: most of a library is,
        // and holds no entry.
        if (row.documentId != 0) {
            if (row.status != RemoteEnums::ObjectUnchanged)
                m_documentStatus.insert(row.documentId, row.status);
            else if (!m_documentStatus.isEmpty())
                m_documentStatus.remove(row.documentId);
        }
        if (row.status == RemoteEnums::ObjectModified) {
            if (m_localToRemoteUuidMap.value(row.documentId).isEmpty())
                LOG << "ASSERT: (!m_localToRemoteUuidMap.value(syncData.localId).isEmpty())";
            else
                markDocumentAsModified(row.documentId);
        } else if (row.status == RemoteEnums::ObjectCreated) {
            m_addedDocumentIds.insert(row.documentId);
            // Its creation may have reached the server before the program stopped.
            m_unconfirmedCreations.insert(row.documentId);
            markDocumentAsModified(row.documentId);
        }
    }
    // In parts, a slice's worth each, counted once at the end: a first
    // count of the whole group, which the load's slicer cuts too.
    // A cancelled load (the program quits) stops counting at once: the
    // store is given up, and the slices no longer return to the event loop.
    LoadSlicer::startStage(tr("%L1 documents counted"));
    // Each part is taken up just before the group files it, while it is
    // in the caches.
    for (auto it = filed.cbegin(); it != filed.cend() && !LoadSlicer::cancelled(); ++it) {
        const std::vector<Document *> &documents = it.value();
        it.key()->beginCountBatch();
        it.key()->reserveDocuments(int(documents.size()));
        for (size_t at = 0; at < documents.size(); at += LoadFilingPart) {
            const size_t end = std::min(documents.size(), at + LoadFilingPart);
            QList<Document::Pointer> part;
            part.reserve(int(end - at));
            for (size_t i = at; i < end; ++i) {
                // Each entry counts a reference in its record.
                if (i + Prefetch::Distance < end)
                    Prefetch::forWriting(documents[i + Prefetch::Distance]);
                part.append(Document::Pointer(documents[i]));
            }
            it.key()->addDocuments(part);
            if (!LoadSlicer::checkpoint())
                break;
        }
        it.key()->endCountBatch();
    }
}

QStringList RemoteDataStore::groupRemoteUuids()
{
    return m_groupFolderMapper->fetchAllGroupRemoteUuids();
}

QString RemoteDataStore::remoteUuidFromFilter(Filter *filter) const
{
    if (!filter)
        return QString();
    if (auto *group = qobject_cast<Group *>(filter))
        return group->hasValidRemoteUuid() ? group->remoteUuid() : QString();
    if (auto *folder = qobject_cast<Folder *>(filter)) {
        const int id = idFromFolder(folder);
        if (id != 0)
            return m_folderSyncMap->serverUuid(id);
    }
    return QString();
}

// Document change tracking

void RemoteDataStore::documentAboutToBeModified(const Document::Pointer &document,
                                                DocumentEnums::Field field, const QVariant &value)
{
    const int localId = localIdFromDocument(document);
    if (documentStatus(localId) == RemoteEnums::ObjectCreated || m_applyingServerChanges > 0)
        return;
    // Written with the change (onDocumentModified): a base value without its
    // change would make a later server change of the field a clash with an
    // edit the library does not hold.
    const std::lock_guard<std::mutex> locker(m_valuesBeforeChangeMutex);
    m_valuesBeforeChange.insert({localId, int(field)}, value);
}

void RemoteDataStore::onDocumentModified(const Document::Pointer &document,
                                         DocumentEnums::Field field, const QVariant &value)
{
    if (!document) {
        LOG << "ASSERT: (document)";
        return;
    }
    // The new value, the base of the merge with the server and the mark of
    // a change to send commit together: a new value written without its mark
    // would never be sent. Only on the store's thread: an edit on a worker's
    // must not nest in a transaction this thread holds.
    const Transaction transaction(onOwnThread(this));
    const int localId = localIdFromDocument(document);
    bool hadValueBefore = false;
    QVariant valueBefore;
    {
        const std::lock_guard<std::mutex> locker(m_valuesBeforeChangeMutex);
        const auto before = m_valuesBeforeChange.find({localId, int(field)});
        if (before != m_valuesBeforeChange.end()) {
            hadValueBefore = true;
            valueBefore = before.value();
            m_valuesBeforeChange.erase(before);
        }
    }
    if (hadValueBefore)
        m_mergeDataMapper->recordBaseValue(localId, field, valueBefore);
    LocalDataStore::onDocumentModified(document, field, value);
    if (m_applyingServerChanges > 0)
        return;
    switch (field) {
    case DocumentEnums::CitationField:
    case DocumentEnums::DeletionPendingField:
    case DocumentEnums::ModifiedField:
    case DocumentEnums::FilesField:
        return;
    default:
        break;
    }
    if (isZoteroApiImport(document))
        return;
    const RemoteEnums::RemoteStatusType statusBefore = documentStatus(localId);
    markDocumentAsModified(document);
    // A commit that fails takes the mark and the base value back with the
    // value: the change, kept to be saved again, then writes them anew.
    const QPointer<RemoteDataStore> self(this);
    whenTransactionEnds(
            [self, localId, field, statusBefore, hadValueBefore, valueBefore](bool committed) {
                if (committed || !self)
                    return;
                self->m_documentStatus.insert(localId, statusBefore);
                if (hadValueBefore) {
                    const std::lock_guard<std::mutex> locker(self->m_valuesBeforeChangeMutex);
                    if (!self->m_valuesBeforeChange.contains({localId, int(field)}))
                        self->m_valuesBeforeChange.insert({localId, int(field)}, valueBefore);
                }
            });
}

void RemoteDataStore::recordWebIndexMarksClearedOnLoad()
{
    // The library's own load cleared them before this store could track
    // changes; recorded now, they are sent like any edit of the mark.
    const Transaction transaction(this);
    for (const Document::Pointer &document : qAsConst(m_webIndexMarksClearedOnLoad)) {
        if (isZoteroApiImport(document))
            continue;
        const int localId = localIdFromDocument(document);
        if (documentStatus(localId) != RemoteEnums::ObjectCreated)
            m_mergeDataMapper->recordBaseValue(localId,
                                               DocumentEnums::HideFromCorvantaWebIndexField, true);
        markDocumentAsModified(localId);
    }
    m_webIndexMarksClearedOnLoad.clear();
}

void RemoteDataStore::forgetValuesBeforeChange(int localId)
{
    // Left by a change whose end never came (its document left meanwhile):
    // a later document of that id must not take them for its own.
    const std::lock_guard<std::mutex> locker(m_valuesBeforeChangeMutex);
    for (auto it = m_valuesBeforeChange.begin(); it != m_valuesBeforeChange.end();) {
        if (it.key().first == localId)
            it = m_valuesBeforeChange.erase(it);
        else
            ++it;
    }
}

void RemoteDataStore::markDocumentAsModified(int localId)
{
    RemoteEnums::RemoteStatusType &status = m_documentStatus[localId];
    const QString uuid = m_localToRemoteUuidMap.value(localId);
    if (status != RemoteEnums::ObjectCreated && status != RemoteEnums::ObjectModified) {
        status = RemoteEnums::ObjectModified;
        m_documentMapper->updateSyncStatus(localId, RemoteEnums::ObjectModified);
        if (uuid.isEmpty())
            return;
    }
    if (status == RemoteEnums::ObjectCreated) {
        m_addedDocumentIds.insert(localId);
        scheduleSync();
        return;
    }
    m_modifiedDocumentIds.insert(localId);
    if (!uuid.isEmpty())
        scheduleSync();
    else
        LOG << "ASSERT: (!remoteUuid.isEmpty())";
}

void RemoteDataStore::markDocumentAsModified(const Document::Pointer &document)
{
    markDocumentAsModified(idFromDocument(document));
}

void RemoteDataStore::markDocumentAsUnmodified(int localId)
{
    m_documentStatus.insert(localId, RemoteEnums::ObjectUnchanged);
    m_modifiedDocumentIds.remove(localId);
    m_documentMapper->updateSyncStatus(localId, RemoteEnums::ObjectUnchanged);
}

void RemoteDataStore::markDocumentAsUnmodified(const Document::Pointer &document)
{
    markDocumentAsUnmodified(idFromDocument(document));
}

RemoteEnums::RemoteStatusType RemoteDataStore::documentStatus(int localId) const
{
    return m_documentStatus.value(localId, RemoteEnums::ObjectUnchanged);
}

void RemoteDataStore::addDocuments(const QList<Document::Pointer> &documents)
{
    auto *group = qobject_cast<Group *>(sender());
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    addDocuments(documents, group);
}

void RemoteDataStore::addDocuments(const QList<Document::Pointer> &documents, Group *group)
{
    // A document and its sync row commit together: a document row without
    // a sync row is deleted by the next repair of the library.
    SqlTransaction transaction(m_database);
    LocalDataStore::addDocuments(documents);
    // A group without its server identity yet still records its documents:
    // the row names the group's local id, and the upload sends them once the
    // group has its uuid.
    const int groupId = m_groups.key(group, 0);
    bool recorded = false;
    for (const Document::Pointer &document : documents) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        const int localId = idFromDocument(document);
        if (localId == 0 || m_localToRemoteUuidMap.containsKey(localId))
            continue;
        document->setGroup(group);
        m_addedDocumentIds.insert(localId);
        const RemoteEnums::RemoteStatusType status = isZoteroApiImport(document)
                ? RemoteEnums::ObjectUnchanged
                : RemoteEnums::ObjectCreated;
        m_documentStatus.insert(localId, status);
        DocumentMapper::SyncData row;
        row.documentId = localId;
        row.groupId = groupId;
        row.status = status;
        row.inTrash = document->fieldValue<bool>(DocumentEnums::DeletionPendingField);
        m_documentMapper->saveSyncInfo(row);
        recorded = true;
    }
    if (!transaction.end()) {
        LOG << "Adding documents to the library failed";
        return;
    }
    if (recorded && group->hasValidRemoteUuid())
        scheduleSync();
}

void RemoteDataStore::documentsAboutToBeRemoved(const QList<Document::Pointer> &documents)
{
    SqlTransaction transaction(m_database);
    LocalDataStore::documentsAboutToBeRemoved(documents);
    for (const Document::Pointer &document : documents) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        const int localId = localIdFromDocument(document);
        const QString uuid = m_localToRemoteUuidMap.value(localId);
        const RemoteEnums::RemoteStatusType status = documentStatus(localId);
        m_modifiedDocumentIds.remove(localId);
        m_addedDocumentIds.remove(localId);
        m_mergeDataMapper->deleteMergeData(localId);
        if (status == RemoteEnums::ObjectCreated) {
            if (m_unconfirmedCreations.remove(localId))
                keepRemovedUnconfirmedCreation(document, m_groups.key(document->group(), 0));
            m_documentMapper->removeSyncInfo(localId);
        } else {
            m_documentMapper->markAsRemoved(localId);
            if (!isZoteroApiImport(document) && !uuid.isEmpty())
                m_removedDocumentUuids.insert(uuid);
        }
        if (!uuid.isEmpty())
            m_removingDocumentUuids.insert(document, uuid);
        m_localToRemoteUuidMap.removeKey(localId);
        m_documentStatus.remove(localId);
        forgetValuesBeforeChange(localId);
    }
    // The uuids stay known while the removal is announced.
    QMetaObject::invokeMethod(
            this, [this] { m_removingDocumentUuids.clear(); }, Qt::QueuedConnection);
    scheduleSync();
}

// Document ids

Document::Pointer RemoteDataStore::documentFromLocalId(int localId) const
{
    return documentFromId(localId);
}

int RemoteDataStore::localIdFromDocument(const Document::Pointer &document) const
{
    return idFromDocument(document);
}

Document::Pointer RemoteDataStore::documentFromRemoteUuid(QString remoteUuid) const
{
    const int localId = m_localToRemoteUuidMap.key(remoteUuid, 0);
    return localId == 0 ? Document::Pointer() : documentFromId(localId);
}

QString RemoteDataStore::remoteUuidFromDocument(Document::Pointer document) const
{
    const int id = idFromDocument(document);
    if (id != 0)
        return m_localToRemoteUuidMap.value(id);
    return m_removingDocumentUuids.value(document);
}

QString RemoteDataStore::remoteUuidFromDocumentLocalId(int localId) const
{
    return m_localToRemoteUuidMap.value(localId);
}

// Reading positions and attachments still to send

void RemoteDataStore::initRecentlyReadService()
{
    const QSharedPointer<FileIdConverter> converter(
            new FileIdConverterImpl(this, m_documentMapper.data()));
    m_recentlyReadService = QSharedPointer<RecentlyReadService>(
            new RecentlyReadServiceImpl(converter, m_pdfViewStateMapper.data(), this));
}

QSharedPointer<RecentlyReadService> RemoteDataStore::recentlyReadService() const
{
    return m_recentlyReadService;
}

QString RemoteDataStore::changesInAttachmentsQuery()
{
    return QStringLiteral(
            "SELECT RemoteDocuments.documentId from Groups LEFT JOIN RemoteDocuments ON Groups.id "
            "= RemoteDocuments.groupId LEFT JOIN DocumentFiles ON RemoteDocuments.documentId = "
            "DocumentFiles.documentId LEFT JOIN Files ON Files.hash = DocumentFiles.hash WHERE $$ "
            "AND (( (uploadFilesPolicy = 'true' OR uploadFilesPolicy = 1) AND "
            "DocumentFiles.remoteFileUuid = '') OR ((DocumentFiles.unlinked = 'true' OR "
            "DocumentFiles.unlinked = 1) AND DocumentFiles.remoteFileUuid != ''))");
}

bool RemoteDataStore::libraryHasAttachmentChanges()
{
    SqlQuery query(m_database, this);
    if (!query.prepare(changesInAttachmentsQuery().replace(QLatin1String("$$"), QLatin1String("1")))
        || !query.exec())
        return false;
    return hasNonBrokenDocumentFile(&query);
}

bool RemoteDataStore::personalLibraryHasAttachmentChanges()
{
    // The personal library is the group without a server uuid: nothing to
    // ask the server.
    return groupHasAttachmentChanges(QString());
}

bool RemoteDataStore::sharedGroupHasAttachmentChanges(quint64 groupRemoteId)
{
    if (!m_instantIdConverter)
        m_instantIdConverter = new InstantIdConverter(this);
    const QString groupUuid = m_instantIdConverter->remoteGroupUuidFromRemoteId(groupRemoteId);
    // The empty uuid names the personal library, which this number is not.
    if (groupUuid.isEmpty())
        return false;
    return groupHasAttachmentChanges(groupUuid);
}

bool RemoteDataStore::groupHasAttachmentChanges(const QString &groupUuid)
{
    SqlQuery query(m_database, this);
    if (!query.prepare(changesInAttachmentsQuery().replace(
                QLatin1String("$$"), QLatin1String("Groups.remoteUuid = :remoteUuid"))))
        return false;
    // Bound as text: the personal library's uuid is the empty one, not NULL.
    query.bindValue(":remoteUuid", groupUuid.isNull() ? QStringLiteral("") : groupUuid);
    if (!query.exec())
        return false;
    return hasNonBrokenDocumentFile(&query);
}

bool RemoteDataStore::hasNonBrokenDocumentFile(SqlQuery *query)
{
    while (query->next()) {
        const Document::Pointer document = documentFromId(query->value(0).toInt());
        // A synced row whose document is no longer in memory says nothing.
        if (!document)
            continue;
        const QList<DocumentFile> files = document->files();
        for (const DocumentFile &file : files) {
            if (file.localFileState() != DocumentFile::Broken)
                return true;
        }
    }
    return false;
}

bool RemoteDataStore::isDocumentSynced(Document::Pointer document) const
{
    return !m_localToRemoteUuidMap.value(idFromDocument(document)).isEmpty();
}

// Sync records

RemoteDocument RemoteDataStore::createRemoteDocument(int localId) const
{
    RemoteDocument record;
    record.localId = localId;
    record.remoteUuid = m_localToRemoteUuidMap.value(localId);
    record.status = documentStatus(localId);
    if (Group *group = m_groups.value(localGroupIdForDocument(localId)))
        record.remoteGroupUuid = group->remoteUuid();
    return record;
}

int RemoteDataStore::localGroupIdForDocument(int localId) const
{
    if (const Document::Pointer document = documentFromId(localId))
        return document->group() ? m_groups.key(document->group(), 0) : 0;
    SqlQuery query(m_database, nullptr);
    query.prepare(
            QStringLiteral("SELECT groupId FROM RemoteDocuments WHERE documentId = :documentId"));
    query.bindValue(":documentId", localId);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

Document::Pointer RemoteDataStore::documentForRemoteDocument(const RemoteDocument &record) const
{
    if (record.localId != 0)
        return documentFromId(record.localId);
    if (record.document)
        return record.document;
    if (!record.remoteUuid.isEmpty())
        return documentFromRemoteUuid(record.remoteUuid);
    return Document::Pointer();
}

void RemoteDataStore::saveRemoteDocuments(const QList<RemoteDocument> &records)
{
    for (const RemoteDocument &record : records) {
        if (!record.groupIsValid()) {
            LOG << "ASSERT: (document.groupIsValid())";
            return;
        }
        const Document::Pointer document = documentForRemoteDocument(record);
        Group *group = document ? document->group() : nullptr;
        if (!group)
            group = groupFromRemoteUuid(record.remoteGroupUuid);
        DocumentMapper::SyncData row;
        row.documentId = record.localId;
        row.groupId = m_groups.key(group, 0);
        row.status = record.status;
        row.inTrash = record.trashed;
        m_documentMapper->saveSyncInfo(row);
    }
    scheduleSync();
}

void RemoteDataStore::linkLocalServerDocumentIds(int localId, const QString &remoteUuid,
                                                 bool inTrash)
{
    RemoteEnums::RemoteStatusType status = documentStatus(localId);
    if (status == RemoteEnums::ObjectCreated)
        status = RemoteEnums::ObjectUnchanged;
    m_documentMapper->updateSyncStatus(localId, remoteUuid, status);
    m_documentMapper->updateSyncTrashStatus(remoteUuid, inTrash);
    m_localToRemoteUuidMap.insert(localId, remoteUuid);
    m_documentStatus.insert(localId, status);
    m_addedDocumentIds.remove(localId);
}

#include "moc_RemoteDataStore.cpp"
