#include "data/RemoteDataStore.h"

#include <algorithm>

#include <QElapsedTimer>

#include "data/AnnotationService.h"
#include "data/CanonicalDocumentCache.h"
#include "data/CanonicalDocumentMapper.h"
#include "data/DataCleaner.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/GroupFolderMapper.h"
#include "data/LibraryGroup.h"
#include "data/LoadSlicer.h"
#include "data/MergeDataMapper.h"
#include "data/MyPublicationsFilter.h"
#include "data/NotificationTemplateMap.h"
#include "data/ResourceMapper.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "data/SyncedEventLog.h"
#include "data/sync/AnnotationSyncEngine.h"
#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/DocumentMerger.h"
#include "data/sync/DocumentsSyncProcessor.h"
#include "data/sync/FileIdConverterImpl.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"
#include "data/sync/FoldersSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/ModifyFoldersSyncActionImpl.h"
#include "data/sync/RecentlyReadServiceImpl.h"
#include "data/sync/RemoteDataStoreDocumentConflictResolver.h"
#include "data/sync/SyncError.h"
#include "data/FieldValues.h"
#include "libCorvanta/Uuid.h"
#include "localData/EventLog.h"
#include "localData/PdfViewStateMapperImpl.h"
#include "organizer/Organizer.h"
#include "remote/ApiClearPersonalGroupTasklet.h"
#include "remote/InstantIdConverter.h"
#include "remote/OpenApiConversionUtils.h"
#include "remote/RemoteFilesProxy.h"
#include "remote/ServiceStatusRequest.h"
#include "services/database/IDatabaseService.h"
#include "services/groups/GroupService.h"
#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

const int AutoSyncInterval = 3600000;
// The documents a group takes in at a time while the library loads.
const int LoadFilingPart = 1000;

const QString coloredAnnotationFeatureFlag = QStringLiteral("corvanta.dorazer.colored_annotations");
const QString groupsOverviewAnnotationFeatureFlag
        = QStringLiteral("corvanta.dorazer.groups_overview");
const QString groupsMembersAnnotationFeatureFlag
        = QStringLiteral("corvanta.dorazer.groups_members");

bool syncEveryHour()
{
    return Settings::global()->value(Settings::Feature_SyncEveryHour).toBool();
}

bool isZoteroApiImport(const Document::Pointer &document)
{
    return document
            && document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
            == DocumentEnums::ZoteroApiImporter;
}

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
    m_autoSyncTimer->stop();
    // No step may run against a half-destroyed store.
    if (m_syncManager) {
        m_syncManager->abortSync(QStringLiteral("data store closed"));
        m_syncManager->detachSteps();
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
    const QVector<DocumentMapper::SyncData> rows = m_documentMapper->fetchSyncInfo();
    // Filed into their groups at the end, one count a group: each count
    // takes in the group's folders.
    QHash<Group *, QList<Document::Pointer>> filed;
    m_documentStatus.reserve(m_documentStatus.size() + rows.size());
    m_localToRemoteUuidMap.reserve(m_localToRemoteUuidMap.size() + rows.size());
    // The rows come group by group: the last group's look-ups serve again.
    int lastGroupId = 0;
    Group *lastGroup = nullptr;
    QList<Document::Pointer> *lastFiled = nullptr;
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
        // Every row of Documents was loaded.
        const Document::Pointer document = documentFromId(row.documentId);
        if (row.status == RemoteEnums::ObjectRemoved) {
            if (!row.remoteUuid.isEmpty()) {
                m_removedDocumentUuids.insert(row.remoteUuid);
            } else if (document) {
                if (!isZoteroApiImport(document))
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
            lastFiled->append(document);
        if (row.documentId != 0 && !row.remoteUuid.isEmpty())
            m_localToRemoteUuidMap.insert(row.documentId, row.remoteUuid);
        if (row.documentId != 0)
            m_documentStatus.insert(row.documentId, row.status);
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
    LoadSlicer::startStage(tr("%L1 documents counted"));
    for (auto it = filed.cbegin(); it != filed.cend(); ++it) {
        const QList<Document::Pointer> &documents = it.value();
        it.key()->beginCountBatch();
        for (int at = 0; at < documents.size(); at += LoadFilingPart) {
            it.key()->addDocuments(documents.mid(at, LoadFilingPart));
            LoadSlicer::checkpoint();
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

// Groups

void RemoteDataStore::insertGroup(const QString &remoteUuid, int localId, Group *group)
{
    group->setRemoteUuid(remoteUuid);
    m_groups.insert(localId, group);
    m_remoteUuidToGroup.insert(remoteUuid, group);
}

void RemoteDataStore::createDefaultGroups()
{
    auto *group = new LibraryGroup(this, this);
    RemoteGroup remote;
    remote.group = group;
    remote.localId = 0;
    remote.remoteUuid = QString(QLatin1String(""));
    remote.status = RemoteEnums::ObjectUnchanged;
    remote.type = RemoteEnums::PersonalGroupType;
    m_groupFolderMapper->saveNewGroup(group, remote, RemoteEnums::ObjectUnchanged,
                                      RemoteEnums::PersonalGroupType);
    insertGroup(remote.remoteUuid, 0, group);
}

void RemoteDataStore::createExternalGroups()
{
    auto *group = new ExternalLibraryGroup(this, this);
    RemoteGroup remote;
    remote.group = group;
    remote.localId = -1;
    remote.remoteUuid = ExternalGroupUuid;
    remote.status = RemoteEnums::ObjectUnchanged;
    remote.type = RemoteEnums::ExternalGroupType;
    m_groupFolderMapper->saveNewGroup(group, remote, RemoteEnums::ObjectUnchanged,
                                      RemoteEnums::ExternalGroupType);
    insertGroup(ExternalGroupUuid, -1, group);
}

void RemoteDataStore::connectGroup(Group *group)
{
    LocalDataStore::connectGroup(group);
    if (group)
        connect(group, &SyncedFilter::syncDataChanged, this, &RemoteDataStore::groupSyncDataChanged,
                Qt::UniqueConnection);
}

Group *RemoteDataStore::groupFromRemoteUuid(const QString &remoteUuid) const
{
    return m_remoteUuidToGroup.value(remoteUuid);
}

void RemoteDataStore::groupSyncDataChanged()
{
    auto *group = qobject_cast<Group *>(sender());
    saveSyncData(QStringLiteral("Groups"), m_groups.key(group, 0), group);
}

// Document change tracking

void RemoteDataStore::documentAboutToBeModified(const Document::Pointer &document,
                                                DocumentEnums::Field field, const QVariant &value)
{
    const int localId = localIdFromDocument(document);
    if (documentStatus(localId) == RemoteEnums::ObjectCreated)
        return;
    if (m_applyingServerChanges == 0)
        m_mergeDataMapper->recordBaseValue(localId, field, value);
}

void RemoteDataStore::onDocumentModified(const Document::Pointer &document,
                                         DocumentEnums::Field field, const QVariant &value)
{
    if (!document) {
        LOG << "ASSERT: (document)";
        return;
    }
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
    markDocumentAsModified(document);
}

void RemoteDataStore::recordWebIndexMarksClearedOnLoad()
{
    // The library's own load cleared them before this store could track
    // changes; recorded now, they are sent like any edit of the mark.
    const Transaction transaction(this);
    for (const Document::Pointer &document : qAsConst(m_webIndexMarksClearedOnLoad)) {
        if (isZoteroApiImport(document))
            continue;
        documentAboutToBeModified(document, DocumentEnums::HideFromCorvantaWebIndexField, true);
        markDocumentAsModified(document);
    }
    m_webIndexMarksClearedOnLoad.clear();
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
    }
    // The uuids stay known while the removal is announced.
    QMetaObject::invokeMethod(
            this, [this] { m_removingDocumentUuids.clear(); }, Qt::QueuedConnection);
    scheduleSync();
}

// Removed documents whose creation is unconfirmed

namespace {

const char RemovedCreationsTable[] = "RemovedUnconfirmedDocuments";

// The rows of a small table kept beside the sync rows (a text key and a
// number), made first when the library predates it.
QList<QPair<QString, QVariant>> readSideTable(SqlQuery &query, const char *table,
                                              const char *keyColumn, const char *valueColumn)
{
    const QString name = QLatin1String(table);
    const QString key = QLatin1String(keyColumn);
    const QString value = QLatin1String(valueColumn);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 VARCHAR NOT NULL PRIMARY KEY, "
                              "%3 INTEGER NOT NULL DEFAULT 0)")
                       .arg(name, key, value));
    QList<QPair<QString, QVariant>> rows;
    if (!query.exec(QStringLiteral("SELECT %2, %3 FROM %1").arg(name, key, value)))
        return rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1)});
    return rows;
}

} // namespace

void RemoteDataStore::keepRemovedUnconfirmedCreation(const Document::Pointer &document, int groupId)
{
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    if (uuid.isEmpty())
        return;
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (uuid, groupId) VALUES (:uuid, "
                                 ":groupId)")
                          .arg(QLatin1String(RemovedCreationsTable)));
    query.bindValue(":uuid", uuid);
    query.bindValue(":groupId", groupId);
    if (query.exec())
        m_removedUnconfirmedCreations.insert(uuid, groupId);
}

void RemoteDataStore::loadRemovedUnconfirmedCreations()
{
    // Kept apart from the sync rows: those name existing documents, and the
    // repair of a library drops rows that name missing ones.
    SqlQuery query(m_database, this);
    for (const auto &row : readSideTable(query, RemovedCreationsTable, "uuid", "groupId"))
        m_removedUnconfirmedCreations.insert(row.first, row.second.toInt());
}

bool RemoteDataStore::removeServerCopyOfRemovedCreation(const RemoteDocument &record)
{
    if (!record.document || record.remoteUuid.isEmpty())
        return false;
    const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
    if (uuid.isEmpty() || !m_removedUnconfirmedCreations.contains(uuid))
        return false;
    const int groupId = m_removedUnconfirmedCreations.take(uuid);
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE uuid = :uuid")
                          .arg(QLatin1String(RemovedCreationsTable)));
    query.bindValue(":uuid", uuid);
    query.exec();
    if (m_removedDocumentUuids.contains(record.remoteUuid))
        return true;
    // The server's copy goes as any removal does: a row without a document
    // until the server confirms.
    SqlQuery row(m_database, this);
    row.prepare(QStringLiteral("INSERT INTO RemoteDocuments (documentId, groupId, remoteUuid, "
                               "status, inTrash) VALUES (NULL, :groupId, :remoteUuid, :status, "
                               ":inTrash)"));
    row.bindValue(":groupId", groupId);
    row.bindValue(":remoteUuid", record.remoteUuid);
    row.bindValue(":status", DocumentMapper::statusName(RemoteEnums::ObjectRemoved));
    row.bindValue(":inTrash", record.trashed);
    row.exec();
    m_removedDocumentUuids.insert(record.remoteUuid);
    scheduleSync();
    return true;
}

// Trash moves whose answer is unconfirmed

namespace {

const char UnconfirmedTrashMovesTable[] = "UnconfirmedTrashMoves";

} // namespace

void RemoteDataStore::loadUnconfirmedTrashMoves()
{
    // Kept apart from the sync rows, by server uuid: a removal still to be
    // sent needs it after its document and row are gone.
    SqlQuery query(m_database, this);
    for (const auto &row :
         readSideTable(query, UnconfirmedTrashMovesTable, "remoteUuid", "inTrash"))
        m_unconfirmedTrashMoves.insert(row.first, row.second.toBool());
}

void RemoteDataStore::trashMoveSent(const RemoteDocument &document, bool inTrash)
{
    if (document.remoteUuid.isEmpty())
        return;
    // Written before the request leaves, so that a program stopped with it
    // under way still knows of it.
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (remoteUuid, inTrash) VALUES "
                                 "(:remoteUuid, :inTrash)")
                          .arg(QLatin1String(UnconfirmedTrashMovesTable)));
    query.bindValue(":remoteUuid", document.remoteUuid);
    query.bindValue(":inTrash", inTrash);
    if (query.exec())
        m_unconfirmedTrashMoves.insert(document.remoteUuid, inTrash);
}

bool RemoteDataStore::serverHoldsSentTrashState(const RemoteDocument &record) const
{
    const auto sent = m_unconfirmedTrashMoves.constFind(record.remoteUuid);
    return sent != m_unconfirmedTrashMoves.constEnd() && sent.value() == record.trashed;
}

void RemoteDataStore::dropUnconfirmedTrashMove(const QString &remoteUuid)
{
    if (!m_unconfirmedTrashMoves.remove(remoteUuid))
        return;
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE remoteUuid = :remoteUuid")
                          .arg(QLatin1String(UnconfirmedTrashMovesTable)));
    query.bindValue(":remoteUuid", remoteUuid);
    query.exec();
}

void RemoteDataStore::recordDownloadedTrashState(const RemoteDocument &record)
{
    m_documentMapper->updateSyncTrashStatus(record.remoteUuid, record.trashed);
    // A server state other than the one sent settles nothing: the request
    // may still land after this download.
    if (serverHoldsSentTrashState(record))
        dropUnconfirmedTrashMove(record.remoteUuid);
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

// Folders

void RemoteDataStore::addFolders(const QList<Folder *> &folders)
{
    SqlTransaction transaction(m_database);
    auto *parent = qobject_cast<Filter *>(sender());
    if (!parent) {
        LOG << "ASSERT: (parent)";
        return;
    }
    Group *group = parent->ascendToGroup();
    if (!group)
        return;
    // A group without its server identity yet still records its folders,
    // as it does its documents: a folder row without a sync row is deleted
    // by the next repair of the library. The row names the group's local
    // id; the folders go out once the group has its uuid.
    const int groupId = m_groups.key(group, 0);
    const bool external = qobject_cast<ExternalLibraryGroup *>(group);
    if (external && groupId != -1) {
        LOG << "ASSERT: (groupId == EXTERNAL_GROUP_ID)";
        return;
    }
    if (!external && groupId < 0) {
        LOG << "ASSERT: (groupId >= 0)";
        return;
    }
    QList<Folder *> added;
    for (Folder *folder : folders) {
        if (folder && idFromFolder(folder) == 0 && !added.contains(folder))
            added.append(folder);
    }
    if (added.isEmpty())
        return;
    LocalDataStore::addFolders(added);
    for (Folder *folder : qAsConst(added)) {
        const int id = idFromFolder(folder);
        if (id != 0)
            m_folderSyncMap->markAsCreated(id, groupId, external);
    }
}

void RemoteDataStore::removeFolder(Folder *folder)
{
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    const int id = idFromFolder(folder);
    if (id == 0) {
        LOG << "ASSERT: (idFromFolder(folder))";
        return;
    }
    auto *parent = qobject_cast<Filter *>(sender());
    if (!parent) {
        LOG << "ASSERT: (parent)";
        return;
    }
    Group *group = parent->ascendToGroup();
    if (!group) {
        LOG << "called with sender() which is not a Group*";
        return;
    }
    // In a group without its server identity the folder was never sent:
    // its sync row goes with it.
    SqlTransaction transaction(m_database);
    m_mergeDataMapper->removeBaseFoldersByFolderId(id);
    m_folderSyncMap->markAsRemoved(id, qobject_cast<ExternalLibraryGroup *>(group) != nullptr);
    LocalDataStore::removeFolder(folder);
}

bool RemoteDataStore::isSyncedFolderChange(Folder *folder) const
{
    return m_applyingServerChanges == 0 && folder && !folder->isFromZoteroApi();
}

void RemoteDataStore::markFolderAsModified(Folder *folder)
{
    if (!folder || folder->isFromZoteroApi())
        return;
    const int id = idFromFolder(folder);
    if (m_folderSyncMap->isSynced(id))
        m_folderSyncMap->markAsModified(id);
    scheduleSync();
}

void RemoteDataStore::folderRenamed()
{
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    // The change and its mark as one to send commit together: a change
    // alone on disk would pass for one the server holds.
    SqlTransaction transaction(m_database);
    LocalDataStore::folderRenamed();
    if (isSyncedFolderChange(folder))
        markFolderAsModified(folder);
}

void RemoteDataStore::folderParentChanged(Folder *newParent)
{
    SqlTransaction transaction(m_database);
    LocalDataStore::folderParentChanged(newParent);
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder || !folder->ascendToGroup())
        return;
    if (isSyncedFolderChange(folder))
        markFolderAsModified(folder);
}

void RemoteDataStore::folderSyncDataChanged()
{
    SqlTransaction transaction(m_database);
    LocalDataStore::folderSyncDataChanged();
    auto *folder = qobject_cast<Folder *>(sender());
    if (isSyncedFolderChange(folder))
        markFolderAsModified(folder);
}

// Folders and document-folder links with the server

void RemoteDataStore::updateSyncedCreatedFolder(int localId, const QString &remoteUuid,
                                                quint64 version)
{
    m_folderSyncMap->createCommitted(localId, remoteUuid, version);
    // On disk before a later request changes the server's copy: a change
    // replaces its client data, and with it the token that alone tells the
    // creation from a folder of the same name made elsewhere.
    commitAutoTransaction();
}

void RemoteDataStore::updateSyncedRemovedFolder(const QString &remoteUuid)
{
    m_folderSyncMap->removeCommitted(remoteUuid);
}

void RemoteDataStore::updateSyncedModifiedFolder(const QString &remoteUuid, quint64 version)
{
    addFolderPendingUpdate(remoteUuid, version);
    m_folderSyncMap->modifyCommitted(m_folderSyncMap->localId(remoteUuid), version);
}

void RemoteDataStore::markFolderAsCreated(int localId, int groupId)
{
    m_folderSyncMap->updateSyncAsCreated(localId, groupId);
}

quint64 RemoteDataStore::folderCreationSent(int localId, const QString &, const QString &)
{
    // A creation sent again (after a server error) may meet the first one's
    // folder on the server: both carry one token.
    quint64 token = m_folderSyncMap->sentCreationToken(localId);
    if (token == 0)
        token = FolderSyncMap::newCreationToken();
    m_folderSyncMap->creationSent(localId, token);
    // On disk before the server can act on it: a crash that cuts off the
    // answer must not take the mark along.
    commitAutoTransaction();
    return token;
}

void RemoteDataStore::folderCreationFailed(int localId, bool refused)
{
    m_folderSyncMap->creationFailed(localId, refused);
}

QString RemoteDataStore::remoteIdFromFolder(int localId)
{
    return m_folderSyncMap->serverUuid(localId);
}

Folder *RemoteDataStore::folderFromRemoteUuid(const QString &uuid) const
{
    const int localId = m_folderSyncMap->localId(uuid);
    return localId == 0 ? nullptr : folderFromId(localId);
}

RemoteFolder RemoteDataStore::remoteFolderFromFolder(Folder *folder) const
{
    RemoteFolder remote;
    remote.folder = folder;
    remote.localId = folder ? idFromFolder(folder) : 0;
    m_folderSyncMap->fillRemoteFolder(remote.localId, &remote);
    if (Folder *parent = folder ? folder->parentFolder() : nullptr) {
        remote.parentLocalId = idFromFolder(parent);
        remote.parentRemoteUuid = m_folderSyncMap->serverUuid(remote.parentLocalId);
    }
    return remote;
}

QStringList RemoteDataStore::foldersPendingUpdate(const QString &groupUuid)
{
    QStringList uuids;
    Group *wanted = groupFromRemoteUuid(groupUuid);
    for (auto it = m_foldersPendingUpdate.cbegin(); it != m_foldersPendingUpdate.cend(); ++it) {
        const int groupId = m_folderSyncMap->groupIdFromFolder(m_folderSyncMap->localId(it.key()));
        Group *group = m_groups.value(groupId, nullptr);
        if (group && group == wanted)
            uuids.append(it.key());
    }
    return uuids;
}

QStringList RemoteDataStore::foldersPendingUpdate()
{
    return m_foldersPendingUpdate.keys();
}

void RemoteDataStore::addFolderPendingUpdate(const QString &uuid, quint64 version)
{
    m_foldersPendingUpdate.insert(uuid, version);
}

QList<QList<RemoteFolder>> RemoteDataStore::buildFolderTree(const QList<RemoteFolder> &folders)
{
    QList<QList<RemoteFolder>> levels;
    QSet<QString> known {QString()};
    QList<RemoteFolder> rest = folders;
    while (!rest.isEmpty()) {
        QList<RemoteFolder> level;
        QList<RemoteFolder> nextRest;
        QSet<QString> nextKnown;
        for (const RemoteFolder &folder : qAsConst(rest)) {
            if (known.contains(folder.parentRemoteUuid)) {
                level.prepend(folder);
                nextKnown.insert(folder.remoteUuid);
            } else {
                nextRest.prepend(folder);
            }
        }
        if (level.isEmpty()) {
            // No listed parent will ever come: an unknown parent or a cycle.
            levels.append(nextRest);
            break;
        }
        levels.append(level);
        rest = nextRest;
        known = nextKnown;
    }
    return levels;
}

void RemoteDataStore::processNewOrModifiedGroupFolders(const QString &groupUuid,
                                                       const QList<RemoteFolder> &serverFolders)
{
    Group *group = groupFromRemoteUuid(groupUuid);
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    SqlTransaction transaction(m_database);
    QHash<QString, Folder *> index;
    const QList<Folder *> localFolders = group->allFolders();
    for (Folder *folder : localFolders) {
        const QString uuid = m_folderSyncMap->serverUuid(idFromFolder(folder));
        if (!uuid.isEmpty())
            index.insert(uuid, folder);
    }
    QList<RemoteFolder> changed;
    QList<RemoteFolder> added;
    const QList<QList<RemoteFolder>> levels = buildFolderTree(serverFolders);
    for (const QList<RemoteFolder> &level : levels) {
        for (const RemoteFolder &folder : level) {
            if (m_folderSyncMap->isRemoved(folder.remoteUuid))
                continue;
            if (index.contains(folder.remoteUuid))
                changed.append(folder);
            else
                added.append(folder);
        }
    }
    // A known folder moved into a folder new to this library waits for that
    // folder: without its parent here it would be taken for an orphan.
    QList<RemoteFolder> movedIntoNew;
    for (const RemoteFolder &folder : qAsConst(changed)) {
        if (!folder.parentRemoteUuid.isEmpty() && !index.contains(folder.parentRemoteUuid)
            && std::any_of(added.cbegin(), added.cend(), [&folder](const RemoteFolder &other) {
                   return other.remoteUuid == folder.parentRemoteUuid;
               }))
            movedIntoNew.append(folder);
        else
            processModifiedFolder(index, folder);
    }
    for (const RemoteFolder &folder : qAsConst(changed))
        index.remove(folder.remoteUuid);
    const QStringList gone = index.keys();
    for (const QString &uuid : gone)
        processRemovedFolder(uuid);
    for (RemoteFolder folder : qAsConst(added)) {
        ApplyingServerChanges applying(this);
        const QString serverName = folder.folder ? folder.folder->name() : QString();
        // A local folder recognised as this one keeps its own place.
        if (processNewFolder(group, folder))
            continue;
        folder.localId = m_folderSyncMap->localId(folder.remoteUuid);
        if (!folder.parentRemoteUuid.isEmpty())
            folder.parentLocalId = m_folderSyncMap->localId(folder.parentRemoteUuid);
        updateFolderParent(folder);
        // The local tree may have made the name unique on the way in: the
        // adjusted name goes to the server.
        Folder *local = folderFromRemoteUuid(folder.remoteUuid);
        if (local && local->name() != serverName)
            m_folderSyncMap->markAsModified(folder.localId);
    }
    for (const RemoteFolder &folder : qAsConst(movedIntoNew)) {
        QHash<QString, Folder *> known;
        if (Folder *local = folderFromRemoteUuid(folder.remoteUuid))
            known.insert(folder.remoteUuid, local);
        if (!known.isEmpty())
            processModifiedFolder(known, folder);
    }
    // The listing is whole: a deleted folder whose creation is not in it
    // never reached the server.
    m_folderSyncMap->forgetRemovedUnconfirmedCreations(m_groups.key(group, 0));
}

void RemoteDataStore::processModifiedFolder(const QHash<QString, Folder *> &index,
                                            const RemoteFolder &serverFolder)
{
    Folder *local = index.value(serverFolder.remoteUuid);
    const int localId = idFromFolder(local);
    if (serverFolder.version == m_folderSyncMap->clientVersion(localId))
        return;
    LOG << "folder" << serverFolder.remoteUuid << "was modified on server";
    addFolderPendingUpdate(serverFolder.remoteUuid, serverFolder.version);
    ApplyingServerChanges applying(this);
    if (m_folderSyncMap->isModified(localId)) {
        LOG << "conflicting local and remote updates to folder" << serverFolder.remoteUuid
            << "using client changes";
        return;
    }
    const QString serverName = serverFolder.folder ? serverFolder.folder->name() : local->name();
    if (ModifyFoldersSyncActionImpl::isTemporaryNameOf(serverName, local->name())) {
        // The server holds the name an interrupted upload gave for a while:
        // the folder's own name goes back.
        m_folderSyncMap->markAsModified(localId);
    } else {
        local->setName(serverName);
        if (local->name() != serverName)
            m_folderSyncMap->markAsModified(localId);
    }
    if (serverFolder.folder) {
        local->cloneSynchronizedData(serverFolder.folder);
        if (serverFolder.folder->syncPolicy() != SyncedFilter::SyncPolicyNotSet)
            local->setSyncPolicy(serverFolder.folder->syncPolicy());
    }
    updateFolderParent(serverFolder);
}

Folder *RemoteDataStore::unconfirmedLocalTwin(Group *group, const RemoteFolder &serverFolder) const
{
    if (!serverFolder.folder)
        return nullptr;
    const QString serverName = serverFolder.folder->name();
    // Its own creation, whatever name and place it has now: only the token
    // tells it from a folder of the same name and place made elsewhere.
    const int sent = serverFolder.creationToken == 0
            ? 0
            : m_folderSyncMap->unconfirmedCreation(m_groups.key(group, 0),
                                                   serverFolder.creationToken);
    if (Folder *folder = sent != 0 ? folderFromId(sent) : nullptr)
        return folder;
    Folder *serverParent = serverFolder.parentRemoteUuid.isEmpty()
            ? nullptr
            : folderFromRemoteUuid(serverFolder.parentRemoteUuid);
    if (!serverFolder.parentRemoteUuid.isEmpty() && !serverParent)
        return nullptr;
    const QList<Folder *> folders = group->allFolders();
    // A folder whose creation went out waits for its own copy; one never
    // sent takes a folder of its name and place.
    for (Folder *folder : folders) {
        if (folder->parentFolder() != serverParent
            || !m_folderSyncMap->isUnsentCreation(idFromFolder(folder)))
            continue;
        if (folder->name() == serverName
            || ModifyFoldersSyncActionImpl::isTemporaryNameOf(serverName, folder->name()))
            return folder;
    }
    return nullptr;
}

void RemoteDataStore::processMergedFolder(Folder *folder, const RemoteFolder &serverFolder)
{
    const int id = idFromFolder(folder);
    m_folderSyncMap->createCommitted(id, serverFolder.remoteUuid, 0);
    // The server holds what the creation sent: a rename or move made since
    // goes out as a change. A parent not on the server yet has no uuid, like
    // the top level, but the server's copy cannot be inside it.
    Folder *parent = folder->parentFolder();
    const QString parentUuid
            = parent ? m_folderSyncMap->serverUuid(idFromFolder(parent)) : QString();
    if (!serverFolder.folder || folder->name() != serverFolder.folder->name()
        || parentUuid != serverFolder.parentRemoteUuid || (parent && parentUuid.isEmpty()))
        m_folderSyncMap->markAsModified(id);
}

bool RemoteDataStore::processNewFolder(Group *group, const RemoteFolder &serverFolder)
{
    LOG << "folder" << serverFolder.remoteUuid << "added on server";
    addFolderPendingUpdate(serverFolder.remoteUuid, serverFolder.version);
    if (Folder *existing = folderFromRemoteUuid(serverFolder.remoteUuid)) {
        const int id = idFromFolder(existing);
        if (m_folderSyncMap->isCreated(id)) {
            m_folderSyncMap->createCommitted(id, serverFolder.remoteUuid, 0);
            return false;
        }
    }
    if (Folder *twin = unconfirmedLocalTwin(group, serverFolder)) {
        processMergedFolder(twin, serverFolder);
        return true;
    }
    // Deleted here while its creation's answer was lost: it goes on the
    // server too.
    if (serverFolder.folder && serverFolder.creationToken != 0
        && m_folderSyncMap->takeRemovedUnconfirmedCreation(
                m_groups.key(group, 0), serverFolder.creationToken, serverFolder.remoteUuid)) {
        m_foldersPendingUpdate.remove(serverFolder.remoteUuid);
        return true;
    }
    Folder *folder = serverFolder.folder;
    if (!folder)
        return false;
    folder->setParent(group);
    if (auto *other = qobject_cast<Group *>(folder->parentFilter())) {
        if (other != group)
            other->removeFolder(folder);
    }
    const QString name = folder->name();
    if (!serverFolder.parentRemoteUuid.isEmpty())
        folder->setParentGroupFilter(group);
    group->addFolder(folder);
    const int id = idFromFolder(folder);
    m_folderSyncMap->createCommitted(id, serverFolder.remoteUuid, 0);
    addFolderPendingUpdate(serverFolder.remoteUuid, serverFolder.version);
    if (folder->name() != name)
        m_folderSyncMap->markAsModified(id);
    return false;
}

void RemoteDataStore::updateFolderParent(const RemoteFolder &serverFolder)
{
    Folder *folder = folderFromRemoteUuid(serverFolder.remoteUuid);
    if (!folder)
        return;
    Folder *current = folder->parentFolder();
    if (!serverFolder.parentRemoteUuid.isEmpty()) {
        Folder *parent = folderFromRemoteUuid(serverFolder.parentRemoteUuid);
        if (!parent) {
            folder->remove();
            return;
        }
        if (!parent->addChild(folder) && !folder->isFromZoteroApi()) {
            const int id = idFromFolder(folder);
            if (m_folderSyncMap->isSynced(id))
                m_folderSyncMap->markAsModified(id);
            scheduleSync();
        }
    } else if (current) {
        current->removeChild(folder);
    }
}

void RemoteDataStore::processRemovedFolder(const QString &uuid)
{
    LOG << "folder" << uuid << "removed on server";
    if (Folder *folder = folderFromRemoteUuid(uuid)) {
        folder->remove();
        m_folderSyncMap->removeCommitted(uuid);
    } else {
        LOG_VERBOSE << "Removed folder that was already removed";
    }
}

QList<DocumentFolderMapper::Link>
RemoteDataStore::documentFolderLinksWithStatus(RemoteEnums::RemoteStatusType status,
                                               const QString &groupUuid)
{
    QList<DocumentFolderMapper::Link> links;
    const QList<DocumentFolderMapper::Link> all = m_documentFolderMapper->documentFolders(status);
    for (const DocumentFolderMapper::Link &link : all) {
        const Document::Pointer document = documentFromId(link.documentId);
        Group *group = document ? document->group() : nullptr;
        if (!group || !group->canSyncDocuments() || group != groupFromRemoteUuid(groupUuid))
            continue;
        // A link waits while its document or folder is not on the server yet.
        if (remoteUuidFromDocumentLocalId(link.documentId).isEmpty()
            || m_folderSyncMap->serverUuid(link.folderId).isEmpty())
            continue;
        links.append(link);
    }
    return links;
}

QList<DocumentFolderMapper::Link> RemoteDataStore::documentFoldersToCreate(const QString &groupUuid)
{
    return documentFolderLinksWithStatus(RemoteEnums::ObjectCreated, groupUuid);
}

QList<DocumentFolderMapper::Link> RemoteDataStore::documentFoldersToRemove(const QString &groupUuid)
{
    return documentFolderLinksWithStatus(RemoteEnums::ObjectRemoved, groupUuid);
}

void RemoteDataStore::markDocumentFolderAsUnmodified(int documentId, int folderId)
{
    m_documentFolderMapper->confirmDocumentFolderPut(documentId, folderId);
}

void RemoteDataStore::deleteDocumentFolder(int documentId, int folderId)
{
    m_documentFolderMapper->confirmDocumentFolderRemoval(documentId, folderId);
}

Option<QSet<int>> RemoteDataStore::documentRemoteUuidsToLocalIds(const QStringList &uuids) const
{
    QSet<int> ids;
    for (const QString &uuid : uuids) {
        const int id = m_localToRemoteUuidMap.key(uuid, 0);
        if (id == 0) {
            LOG << "No local document exists for" << uuid;
            return {};
        }
        ids.insert(id);
    }
    return ids;
}

bool RemoteDataStore::addDocumentToFolder(int documentId, int folderId)
{
    const Document::Pointer document = documentFromId(documentId);
    Folder *folder = folderFromId(folderId);
    if (!document || !folder)
        return false;
    document->addToFolder(folder);
    return true;
}

bool RemoteDataStore::removeDocumentFromFolder(int documentId, int folderId)
{
    const Document::Pointer document = documentFromId(documentId);
    Folder *folder = folderFromId(folderId);
    if (!document || !folder)
        return false;
    // Only this link: the folder's own removal would take the document out
    // of its sub-folders too, whose links the server still holds.
    document->removeFromFolder(folder);
    return true;
}

bool RemoteDataStore::processGotDocumentUuidsForFolder(const QStringList &documentUuids,
                                                       const QString &folderUuid)
{
    SqlTransaction transaction(m_database);
    const int folderId = m_folderSyncMap->localId(folderUuid);
    const Option<QSet<int>> serverDocs = documentRemoteUuidsToLocalIds(documentUuids);
    if (!serverDocs.hasValue())
        return false;
    ApplyingServerChanges applying(this);
    const auto withStatus = [&](RemoteEnums::RemoteStatusType status) {
        const QList<int> ids
                = m_documentFolderMapper->documentsFromFolderWithStatus(folderId, status);
        return QSet<int>(ids.cbegin(), ids.cend());
    };
    const QSet<int> created = withStatus(RemoteEnums::ObjectCreated);
    const QSet<int> removed = withStatus(RemoteEnums::ObjectRemoved);
    const QSet<int> unchanged = withStatus(RemoteEnums::ObjectUnchanged);
    for (int documentId : unchanged) {
        if (!serverDocs.value().contains(documentId)
            && removeDocumentFromFolder(documentId, folderId))
            m_documentFolderMapper->deleteDocumentFolder(documentId, folderId);
    }
    for (int documentId : serverDocs.value()) {
        if (removed.contains(documentId) || unchanged.contains(documentId))
            continue;
        if (created.contains(documentId)) {
            markDocumentFolderAsUnmodified(documentId, folderId);
            continue;
        }
        const Document::Pointer document = documentFromId(documentId);
        const bool pending = document
                ? document->fieldValue<bool>(DocumentEnums::DeletionPendingField)
                : false;
        if (addDocumentToFolder(documentId, folderId)) {
            markDocumentFolderAsUnmodified(documentId, folderId);
            document->setFieldValue(DocumentEnums::DeletionPendingField, pending);
        }
    }
    updateSyncedFetchedDocumentsFromFolder(folderUuid);
    return true;
}

void RemoteDataStore::updateSyncedFetchedDocumentsFromFolder(const QString &folderUuid)
{
    // Only the version: a rename or move made since the folder step is
    // still to go out, and a later listing must not take it back.
    if (m_folderSyncMap->exists(folderUuid))
        m_folderSyncMap->updateVersion(m_folderSyncMap->localId(folderUuid),
                                       m_foldersPendingUpdate.value(folderUuid, 0));
    m_foldersPendingUpdate.remove(folderUuid);
}

QList<int> RemoteDataStore::documentFolderIdList(const Document::Pointer &document) const
{
    QList<int> ids;
    if (!document)
        return ids;
    const QList<Folder *> folders = document->folders();
    for (Folder *folder : folders)
        ids.append(idFromFolder(folder));
    return ids;
}

// Sync

void RemoteDataStore::scheduleSync()
{
    if (m_syncManager && isOpen())
        m_syncManager->scheduleSync();
}

void RemoteDataStore::sync(const SyncManager::SyncType &type)
{
    // A library that failed to open runs on a throw-away database: syncing
    // it would send the server edits the user was told are not kept.
    if (!m_syncManager || !isOpen())
        return;
    if (m_recentlyReadService)
        m_recentlyReadService->sync();
    m_foldersPendingUpdate.clear();
    // Cleared only after a sync that succeeded: a library left marked is
    // repaired when it is next opened.
    DataCleaner::markForRepair(m_database);
    m_syncManager->sync(type);
}

void RemoteDataStore::syncAll()
{
    m_autoSyncTimer->stop();
    if (!isOpen())
        return;
    auto *status = new ServiceStatusRequest(QUrl());
    connect(status, &ServiceStatusRequest::serviceStatusUpdate, this, &RemoteDataStore::firstError);
    connect(status, &ServiceStatusRequest::finished, status, &QObject::deleteLater);
    status->checkStatus();
    sync(SyncManager::FullSync);
}

void RemoteDataStore::syncGroups()
{
    sync(SyncManager::GroupsAndFoldersSync);
}

void RemoteDataStore::pushSync()
{
    sync(SyncManager::PushSync);
}

bool RemoteDataStore::isSyncing() const
{
    return m_syncManager && m_syncManager->isSyncing();
}

void RemoteDataStore::syncHasFinished()
{
    m_downloadedGroups.clear();
    if (SyncedEventLog *log = syncedEventLog())
        log->sendEventLog();
    if (syncEveryHour())
        resumeAutoHourlySync(true);
    if (m_syncManager && m_syncManager->syncSucceeded())
        DataCleaner::unmarkForRepair(m_database);
    emit syncFinished();
}

void RemoteDataStore::cancelSync()
{
    if (!isSyncing())
        return;
    m_syncManager->abortSync(QStringLiteral("sync cancelation requested"));
    // Every group's transfers stop, not only those of the personal library.
    QStringList groupUuids = m_remoteUuidToGroup.keys();
    if (!groupUuids.contains(QString()))
        groupUuids.prepend(QString());
    for (const QString &uuid : qAsConst(groupUuids)) {
        const QSharedPointer<FilesSyncProcessor> processor
                = m_filesSyncProcessor->filesSyncProcessorForGroup(uuid);
        if (processor && processor->remoteFilesProxy())
            processor->remoteFilesProxy()->cancel();
    }
}

SyncNotification::Severity RemoteDataStore::processError(const SyncError &error)
{
    return processError(QSharedPointer<SyncNotification>(
            new SyncNotification(error, SyncNotification::CorvantaProvider)));
}

SyncNotification::Severity
RemoteDataStore::processError(const QSharedPointer<SyncNotification> &notification)
{
    LOG << "sync error" << notification->text();
    if (isSyncing())
        emit firstError(notification);
    emit error(notification->text(), notification->detailsText(), notification->severity());
    return notification->severity();
}

void RemoteDataStore::reportNonFatalError(const SyncError &syncError)
{
    Event event(Event::SyncError);
    syncError.saveToEvent(event);
    if (EventLog *log = eventLog())
        log->recordEvent(event);
    emit firstError(QSharedPointer<SyncNotification>(new SyncNotification(
            SyncNotification::Unknown, syncError.toString(), QString(),
            SyncNotification::UserWarningNotFatal, SyncNotification::CorvantaProvider)));
}

// Sync control

void RemoteDataStore::resumeAutoHourlySync(bool restart)
{
    if (!syncEveryHour())
        return;
    LOG << "Automatic Sync timer: Starting";
    if (restart || m_autoSyncRemainingTime <= 0)
        m_autoSyncTimer->start(AutoSyncInterval);
    else
        m_autoSyncTimer->start(m_autoSyncRemainingTime);
    if (!restart)
        m_autoSyncRemainingTime = 0;
}

void RemoteDataStore::suspendAutoHourlySync()
{
    if (!syncEveryHour())
        return;
    LOG << "Automatic Sync timer: Suspended";
    m_autoSyncRemainingTime = m_autoSyncTimer->remainingTime();
    m_autoSyncTimer->stop();
}

void RemoteDataStore::resetLastSyncTokens()
{
    LOG << "resetting last sync state";
    m_syncTokenMapper->resetAll();
}

void RemoteDataStore::enableFeatures(const QHash<QString, bool> &features)
{
    Settings *settings = Settings::global();
    if (features.contains(coloredAnnotationFeatureFlag))
        settings->setValue(Settings::Feature_ColoredAnnotations,
                           features.value(coloredAnnotationFeatureFlag),
                           Settings::PersistentStorage, Settings::SyncLater);
    settings->setValue(Settings::Feature_GroupsShowOverview,
                       features.contains(groupsOverviewAnnotationFeatureFlag),
                       Settings::PersistentStorage, Settings::SyncLater);
    settings->setValue(Settings::Feature_GroupsShowMembers,
                       features.contains(groupsMembersAnnotationFeatureFlag),
                       Settings::PersistentStorage, Settings::SyncLater);
}

void RemoteDataStore::clearPersonal()
{
    m_clearingPersonalStatus = 0;
    m_clearPersonalTasklet = QSharedPointer<ApiClearPersonalGroupTasklet>(
            new ApiClearPersonalGroupTasklet(nullptr), &QObject::deleteLater);
    ApiClearPersonalGroupTasklet *tasklet = m_clearPersonalTasklet.data();
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearedPersonalGroup, this,
            &RemoteDataStore::remoteGroupsClearedPersonal);
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearPersonalFailed, this,
            &RemoteDataStore::remoteGroupsClearPersonalError);
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearedPersonalStatus, this,
            &RemoteDataStore::clearedPersonalStatus);
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearPersonalCanceled, this,
            &RemoteDataStore::remoteGroupsClearPersonalCanceled);
    tasklet->run();
}

void RemoteDataStore::cancelClearPersonal()
{
    if (m_clearPersonalTasklet)
        m_clearPersonalTasklet->cancel();
}

void RemoteDataStore::remoteGroupsClearedPersonal()
{
    m_clearingPersonalStatus = 1;
    emit clearedPersonalGroup();
}

void RemoteDataStore::remoteGroupsClearPersonalError(ApiError error)
{
    emit clearedPersonalError(error);
    m_clearingPersonalStatus = 2;
    processError(SyncError(error));
}

void RemoteDataStore::remoteGroupsClearPersonalCanceled()
{
    // The reset dialog waits while the status is 0: a cancelled clear did
    // not clear the library, so it ends like a failed one.
    m_clearingPersonalStatus = 2;
    emit clearPersonalCanceled();
}

// Documents from the server

bool RemoteDataStore::verifyDocumentUpdateRelationships(
        const QList<RemoteDocument> &documents) const
{
    for (const RemoteDocument &record : documents) {
        if (!record.document)
            continue;
        if (!groupFromRemoteUuid(record.remoteGroupUuid))
            return false;
    }
    return true;
}

Document::Pointer RemoteDataStore::unconfirmedLocalCounterpart(const RemoteDocument &record)
{
    const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
    const Document::Pointer candidate = documentFromUuid(uuid);
    if (!candidate)
        return {};
    const int localId = localIdFromDocument(candidate);
    if (localId == 0 || documentStatus(localId) != RemoteEnums::ObjectCreated
        || m_localToRemoteUuidMap.containsKey(localId))
        return {};
    if (candidate->group() != groupFromRemoteUuid(record.remoteGroupUuid))
        return {};
    return candidate;
}

bool RemoteDataStore::processNewOrModifiedDocuments(const QList<RemoteDocument> &documents)
{
    if (!verifyDocumentUpdateRelationships(documents))
        return false;
    SqlTransaction transaction(m_database);
    QElapsedTimer timer;
    timer.start();

    QList<RemoteDocument> newDocuments;
    QList<RemoteDocument> pendingRemoval;
    QList<ModifiedDocInfo> modified;
    QList<int> linkedIds;
    for (RemoteDocument record : documents) {
        int localId = m_localToRemoteUuidMap.key(record.remoteUuid);
        if (m_removedDocumentUuids.contains(record.remoteUuid)) {
            pendingRemoval.append(record);
            continue;
        }
        if (localId == 0 && removeServerCopyOfRemovedCreation(record)) {
            pendingRemoval.append(record);
            continue;
        }
        if (localId == 0) {
            // A document whose creation reached the server while the answer
            // was lost: it is linked, and its own values stay to be sent.
            if (const Document::Pointer local = unconfirmedLocalCounterpart(record)) {
                localId = localIdFromDocument(local);
                linkLocalServerDocumentIds(localId, record.remoteUuid, record.trashed);
                m_mergeDataMapper->recordVersion(localId, quint64(record.version));
                m_unconfirmedCreations.remove(localId);
                // What differs from the server's copy is a local change
                // against the server's value.
                const QList<DocumentEnums::Field> differences
                        = serverFieldDifferences(uploadSnapshot(local), record.document);
                for (DocumentEnums::Field field : differences)
                    m_mergeDataMapper->recordBaseValue(
                            localId, field, record.document->fieldValue<QVariant>(field));
                if (!differences.isEmpty())
                    linkedIds.append(localId);
                continue;
            }
            // Any other document of that uuid stays the user's own: the
            // server's record comes in as a document of its own.
            const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
            if (!uuid.isEmpty() && documentFromUuid(uuid))
                record.document->setFieldValue(
                        DocumentEnums::UuidField,
                        Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithCurlyBrackets));
            newDocuments.append(record);
            continue;
        }
        if (record.status != RemoteEnums::ObjectModified)
            continue;
        m_mergeDataMapper->recordVersion(localId, quint64(record.version));
        ModifiedDocInfo info;
        info.remote = record;
        info.local = documentFromLocalId(localId);
        if (!info.local) {
            LOG << "ASSERT: (document)";
            continue;
        }
        const bool localTrash = info.local->fieldValue<bool>(DocumentEnums::DeletionPendingField);
        const bool serverTrash = record.trashed;
        // A move whose answer was lost and that the server holds is the
        // synced state: a local move back since then is a change to send.
        const bool syncedTrash = serverHoldsSentTrashState(record)
                ? serverTrash
                : m_documentMapper->getSyncTrashStatus(record.remoteUuid);
        info.keepLocalTrashState
                = info.local->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
                        != DocumentEnums::ZoteroApiImporter
                && ((localTrash && !serverTrash && !syncedTrash)
                    || (!localTrash && serverTrash && syncedTrash));
        modified.append(info);
    }

    processNewDocuments(newDocuments);
    LOG_VERBOSE << "processNewOrModifiedDocuments() - processing new and finding modified took"
                << timer.restart() << "ms";
    LOG_VERBOSE << "received" << modified.size() << "updated documents from server";

    startModificationBatch();
    for (const ModifiedDocInfo &info : qAsConst(modified)) {
        const ApplyingServerChanges applying(this);
        const bool localTrash = info.local->fieldValue<bool>(DocumentEnums::DeletionPendingField);
        if (info.keepLocalTrashState)
            info.remote.document->setFieldValue(DocumentEnums::DeletionPendingField, localTrash);
        else
            info.local->setFieldValue(
                    DocumentEnums::DeletionPendingField,
                    info.remote.document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        recordDownloadedTrashState(info.remote);
        mergeClientServerDocuments(info.remote.document, info.local);
    }
    for (const RemoteDocument &record : qAsConst(pendingRemoval))
        recordDownloadedTrashState(record);
    // Linked documents keep their values: the next upload sends them.
    for (int localId : qAsConst(linkedIds))
        markDocumentAsModified(localId);
    endModificationBatch();
    LOG_VERBOSE << "processNewOrModifiedDocuments() - modifying documents locally took"
                << timer.elapsed() << "ms";
    return transaction.end();
}

void RemoteDataStore::processNewDocuments(const QList<RemoteDocument> &documents)
{
    QHash<Group *, QList<Document::Pointer>> byGroup;
    QList<Group *> order;
    for (const RemoteDocument &record : documents) {
        Group *group = groupFromRemoteUuid(record.remoteGroupUuid);
        if (!byGroup.contains(group))
            order.append(group);
        byGroup[group].append(record.document);
    }
    for (Group *group : qAsConst(order))
        group->addDocuments(byGroup.value(group));
    for (const RemoteDocument &record : documents) {
        const int localId = localIdFromDocument(record.document);
        if (localId == 0) {
            LOG << "ASSERT: (localId)";
            continue;
        }
        linkLocalServerDocumentIds(localId, record.remoteUuid, record.trashed);
        m_mergeDataMapper->recordVersion(localId, quint64(record.version));
    }
}

bool RemoteDataStore::processTrashedDocuments(const QList<RemoteDocument> &documents)
{
    return processNewOrModifiedDocuments(documents);
}

void RemoteDataStore::processRemovedDocuments(const QList<QString> &remoteUuids)
{
    QElapsedTimer timer;
    timer.start();
    QList<int> selected;
    for (const QString &uuid : remoteUuids) {
        if (m_removedDocumentUuids.contains(uuid))
            continue;
        const int localId = m_localToRemoteUuidMap.key(uuid);
        if (localId == 0 || documentStatus(localId) == RemoteEnums::ObjectCreated)
            continue;
        selected.append(localId);
    }
    QHash<Group *, QList<Document::Pointer>> byGroup;
    QList<Group *> order;
    QStringList purge;
    for (int localId : qAsConst(selected)) {
        const Document::Pointer document = documentFromLocalId(localId);
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        Group *group = document->group();
        if (!group) {
            LOG << "ASSERT: (document->group())";
            continue;
        }
        if (!byGroup.contains(group))
            order.append(group);
        byGroup[group].append(document);
        if (m_localToRemoteUuidMap.containsKey(localId))
            purge.append(m_localToRemoteUuidMap.value(localId));
        else
            LOG << "ASSERT: (m_localToRemoteUuidMap.containsKey(localId))";
    }
    LOG_VERBOSE << "marking for removal took" << timer.restart() << "ms";
    for (Group *group : qAsConst(order))
        group->removeDocuments(byGroup.value(group));
    LOG_VERBOSE << "removing from groups took" << timer.restart() << "ms";
    // Already gone on the server: nothing to send back.
    for (const QString &uuid : qAsConst(purge)) {
        m_removedDocumentUuids.remove(uuid);
        m_documentMapper->removeSyncInfoByRemoteUuid(uuid);
        dropUnconfirmedTrashMove(uuid);
    }
    LOG_VERBOSE << "removing remote id data took" << timer.elapsed() << "ms";
}

bool RemoteDataStore::mergeClientServerDocuments(Document::Pointer server, Document::Pointer local)
{
    const int documentId = localIdFromDocument(local);
    return DocumentMerger(m_mergeDataMapper.data())
            .merge(documentId, local, server)
            .conflicts.isEmpty();
}

bool RemoteDataStore::updateSyncedDocumentConflicts()
{
    const int count = m_mergeDataMapper->countDocumentsWithConflicts();
    if (count <= 0)
        return false;
    LOG << count << "documents have conflicting changes on server and desktop";
    RemoteDataStoreDocumentConflictResolver resolver(this, m_mergeDataMapper.data(), this);
    emit conflictResolutionRequested(&resolver);
    return m_mergeDataMapper->countDocumentsWithConflicts() > 0;
}

// Local document changes to the server

bool RemoteDataStore::canUploadDocument(const Document::Pointer &document) const
{
    if (!document || isZoteroApiImport(document))
        return false;
    Group *group = document->group();
    return group && group->canSyncDocuments() && group->hasValidRemoteUuid();
}

Document::Pointer RemoteDataStore::uploadSnapshot(const Document::Pointer &document) const
{
    const QHash<DocumentEnums::Field, QVariant> values = document->fields();
    const Document::Pointer snapshot
            = Document::create(document->fieldValue<QString>(DocumentEnums::UuidField));
    const QHash<DocumentEnums::Field, QVariant> defaults = snapshot->fields();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!values.contains(it.key()))
            snapshot->setFieldValue(it.key(), QVariant());
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        snapshot->setFieldValue(it.key(), it.value());
    snapshot->truncateFields();
    return snapshot;
}

QList<DocumentEnums::Field> RemoteDataStore::serverFieldDifferences(const Document::Pointer &a,
                                                                    const Document::Pointer &b)
{
    const QHash<DocumentEnums::Field, QVariant> aValues = a->fields();
    const QHash<DocumentEnums::Field, QVariant> bValues = b->fields();
    QList<DocumentEnums::Field> differences;
    for (int f = DocumentEnums::ConfirmedField; f <= DocumentEnums::LastField; ++f) {
        const auto field = DocumentEnums::Field(f);
        if (OpenApiConversionUtils::userDocumentKeyOfField(field).isEmpty())
            continue;
        if (!Corvanta::valueEquals(aValues.value(field), bValues.value(field)))
            differences.append(field);
    }
    return differences;
}

QList<DocumentEnums::Field> RemoteDataStore::changedServerFields(int localId)
{
    QList<DocumentEnums::Field> fields;
    const MergeDataMapper::FieldValues base = m_mergeDataMapper->fetchBaseValues(localId);
    for (const auto &entry : base) {
        if (!OpenApiConversionUtils::userDocumentKeyOfField(entry.first).isEmpty())
            fields.append(entry.first);
    }
    return fields;
}

void RemoteDataStore::documentsDownloaded(const QString &groupUuid)
{
    m_downloadedGroups.insert(groupUuid);
}

QList<RemoteDocument> RemoteDataStore::getAddedDocumentsToSync()
{
    QList<RemoteDocument> list;
    for (int localId : qAsConst(m_addedDocumentIds)) {
        const Document::Pointer document = documentFromId(localId);
        if (!canUploadDocument(document) || documentStatus(localId) != RemoteEnums::ObjectCreated)
            continue;
        RemoteDocument record = createRemoteDocument(localId);
        // Sent again only where the download could have linked the server's
        // copy, so that the server never holds it twice.
        if (m_unconfirmedCreations.contains(localId)
            && !m_downloadedGroups.contains(record.remoteGroupUuid))
            continue;
        record.document = uploadSnapshot(document);
        list.append(record);
    }
    return list;
}

void RemoteDataStore::addedDocumentSent(const RemoteDocument &document)
{
    // Removed since its step read the batch: the request still goes out, so
    // the server's copy must go as that of any removed unconfirmed creation,
    // also when a crash cuts off the answer.
    if (document.document && document.localId != 0 && !documentFromId(document.localId)) {
        keepRemovedUnconfirmedCreation(
                document.document, m_groups.key(groupFromRemoteUuid(document.remoteGroupUuid), 0));
        return;
    }
    if (document.localId != 0)
        m_unconfirmedCreations.insert(document.localId);
}

void RemoteDataStore::updateSyncedAddedDocuments(const QList<RemoteDocument> &documents)
{
    for (const RemoteDocument &record : documents) {
        if (record.remoteUuid.isEmpty() || !record.document) {
            LOG << "ASSERT: (!remoteDocument.remoteUuid.isEmpty())";
            continue;
        }
        const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
        if (uuid.isEmpty()) {
            LOG << "ASSERT: (!uuid.isEmpty())";
            continue;
        }
        SqlTransaction transaction(m_database);
        const Document::Pointer document = documentFromUuid(uuid);
        const int localId = document ? localIdFromDocument(document) : 0;
        m_unconfirmedCreations.remove(record.localId);
        if (localId == 0) {
            // Removed while its creation was under way: the server's copy
            // goes too. Its row keeps no document id, as any removal's does:
            // the repair of a library drops rows naming missing documents.
            DocumentMapper::SyncData row;
            row.documentId = record.localId;
            row.groupId = m_groups.key(groupFromRemoteUuid(record.remoteGroupUuid), 0);
            row.status = RemoteEnums::ObjectRemoved;
            m_documentMapper->saveSyncInfo(row);
            m_documentMapper->updateSyncStatus(record.localId, record.remoteUuid,
                                               RemoteEnums::ObjectRemoved);
            m_documentMapper->markAsRemoved(record.localId);
            m_removedDocumentUuids.insert(record.remoteUuid);
            removeServerCopyOfRemovedCreation(record);
            transaction.end();
            scheduleSync();
            continue;
        }
        linkLocalServerDocumentIds(localId, record.remoteUuid, false);
        m_mergeDataMapper->recordBaseFolders(localId, documentFolderIdList(document));
        m_mergeDataMapper->recordBaseValue(localId, DocumentEnums::FilesField,
                                           QVariant::fromValue(QList<DocumentFile>()));
        if (record.version > 0)
            m_mergeDataMapper->recordVersion(localId, quint64(record.version));
        // Edits made while the request was under way differ from what was
        // sent: what was sent is their base, and they go with the next sync.
        const QList<DocumentEnums::Field> edited
                = serverFieldDifferences(uploadSnapshot(document), record.document);
        for (DocumentEnums::Field field : edited)
            m_mergeDataMapper->recordBaseValue(localId, field,
                                               record.document->fieldValue<QVariant>(field));
        {
            const ApplyingServerChanges applying(this);
            const QDateTime added
                    = record.document->fieldValue<QDateTime>(DocumentEnums::AddedField);
            if (added.isValid())
                document->setFieldValue(DocumentEnums::AddedField, added);
        }
        if (!edited.isEmpty())
            markDocumentAsModified(localId);
        if (!transaction.end())
            LOG << "Recording the creation of a document failed";
    }
}

QList<RemoteDocument> RemoteDataStore::getModifiedDocumentsToSync()
{
    QList<RemoteDocument> list;
    const QSet<int> ids = m_modifiedDocumentIds;
    for (int localId : ids) {
        const Document::Pointer document = documentFromId(localId);
        // Changes of a document in the trash wait until it leaves the trash.
        if (!document || document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
            continue;
        if (!document->group() || !document->group()->canSyncDocuments()
            || !document->group()->hasValidRemoteUuid())
            continue;
        RemoteDocument record = createRemoteDocument(localId);
        if (record.remoteUuid.isEmpty())
            continue;
        const QList<DocumentEnums::Field> changed = changedServerFields(localId);
        if (changed.isEmpty()) {
            // Nothing the server keeps changed.
            SqlTransaction transaction(m_database);
            m_mergeDataMapper->clearBaseValues(localId, MergeDataMapper::AllFieldsExceptFiles);
            markDocumentAsUnmodified(localId);
            transaction.end();
            continue;
        }
        record.document = uploadSnapshot(document);
        record.version = qint64(m_mergeDataMapper->fetchVersion(localId));
        record.payload = OpenApiConversionUtils::userDocumentChangesLocalToApi(
                record.document, record.remoteGroupUuid, changed);
        list.append(record);
    }
    return list;
}

void RemoteDataStore::updateSyncedModifiedDocuments(const QList<RemoteDocument> &documents)
{
    for (const RemoteDocument &record : documents) {
        if (record.remoteUuid.isEmpty()) {
            LOG << "ASSERT: (!remoteDocument.remoteUuid.isEmpty())";
            continue;
        }
        const int localId = m_localToRemoteUuidMap.key(record.remoteUuid, 0);
        const Document::Pointer document = localId ? documentFromId(localId) : Document::Pointer();
        if (!document || !record.document)
            continue;
        SqlTransaction transaction(m_database);
        // A sent field whose value is still the one sent is synced; one
        // edited meanwhile keeps the sent value as its base. A field first
        // changed while the request was under way keeps its base.
        const Document::Pointer current = uploadSnapshot(document);
        const QList<DocumentEnums::Field> edited = serverFieldDifferences(current, record.document);
        const MergeDataMapper::FieldValues base = m_mergeDataMapper->fetchBaseValues(localId);
        bool pending = false;
        for (const auto &entry : base) {
            const DocumentEnums::Field field = entry.first;
            if (field == DocumentEnums::FilesField)
                continue;
            const QString key = OpenApiConversionUtils::userDocumentKeyOfField(field);
            if (!key.isEmpty() && !record.payload.contains(key)) {
                pending = true;
                continue;
            }
            m_mergeDataMapper->clearBaseValue(localId, field);
            if (edited.contains(field)) {
                m_mergeDataMapper->recordBaseValue(localId, field,
                                                   record.document->fieldValue<QVariant>(field));
                pending = true;
            }
        }
        m_mergeDataMapper->recordBaseFolders(localId, documentFolderIdList(document));
        if (record.version > 0)
            m_mergeDataMapper->recordVersion(localId, quint64(record.version));
        if (pending)
            markDocumentAsModified(localId);
        else
            markDocumentAsUnmodified(localId);
        if (!transaction.end())
            LOG << "Recording the change of a document failed";
    }
}

QList<RemoteDocument> RemoteDataStore::getRemovedDocumentsToSync()
{
    QList<RemoteDocument> list;
    for (const QString &uuid : qAsConst(m_removedDocumentUuids)) {
        if (uuid.isEmpty()) {
            LOG << "ASSERT: (!remoteUuid.isEmpty())";
            continue;
        }
        RemoteDocument record;
        record.remoteUuid = uuid;
        record.status = RemoteEnums::ObjectRemoved;
        record.trashed = m_documentMapper->getSyncTrashStatus(uuid);
        const auto sent = m_unconfirmedTrashMoves.constFind(uuid);
        if (sent != m_unconfirmedTrashMoves.constEnd() && sent.value() != record.trashed) {
            // Asked first where the lost move put it, then on the other side.
            record.trashed = sent.value();
            record.trashStateUnconfirmed = true;
        }
        if (Group *group = m_groups.value(m_documentMapper->getGroupIdFromRemoteDocumentUuid(uuid)))
            record.remoteGroupUuid = group->remoteUuid();
        list.append(record);
    }
    return list;
}

void RemoteDataStore::updateSyncedRemovedDocuments(const QList<RemoteDocument> &documents)
{
    SqlTransaction transaction(m_database);
    for (const RemoteDocument &record : documents) {
        if (record.remoteUuid.isEmpty()) {
            LOG << "ASSERT: (!remoteDocument.remoteUuid.isEmpty())";
            continue;
        }
        m_removedDocumentUuids.remove(record.remoteUuid);
        m_documentMapper->removeSyncInfoByRemoteUuid(record.remoteUuid);
        dropUnconfirmedTrashMove(record.remoteUuid);
    }
    transaction.end();
}

void RemoteDataStore::getTrashedDocumentsToSyncHelper(QList<RemoteDocument> &list, bool untrash)
{
    const QVector<DocumentMapper::SyncData> rows
            = m_documentMapper->getTrashedOrUntrashedToSync(untrash);
    for (const DocumentMapper::SyncData &row : rows) {
        if (row.remoteUuid.isEmpty())
            continue;
        const Document::Pointer document = documentFromId(row.documentId);
        if (!canUploadDocument(document))
            continue;
        RemoteDocument record;
        record.localId = row.documentId;
        record.remoteUuid = row.remoteUuid;
        record.remoteGroupUuid = document->group()->remoteUuid();
        record.trashed = untrash;
        record.status = RemoteEnums::ObjectModified;
        list.append(record);
    }
}

QList<RemoteDocument> RemoteDataStore::getTrashedDocumentsToSync()
{
    QList<RemoteDocument> list;
    getTrashedDocumentsToSyncHelper(list, false);
    return list;
}

QList<RemoteDocument> RemoteDataStore::getUntrashedDocumentsToSync()
{
    QList<RemoteDocument> list;
    getTrashedDocumentsToSyncHelper(list, true);
    return list;
}

void RemoteDataStore::updateSyncedTrashedDocumentsHelper(const QList<RemoteDocument> &list,
                                                         bool inTrash)
{
    SqlTransaction transaction(m_database);
    for (const RemoteDocument &record : list) {
        m_documentMapper->updateSyncTrashStatus(record.remoteUuid, inTrash);
        // A later move sent meanwhile stays unconfirmed.
        if (m_unconfirmedTrashMoves.value(record.remoteUuid, !inTrash) == inTrash)
            dropUnconfirmedTrashMove(record.remoteUuid);
    }
    transaction.end();
}

void RemoteDataStore::updateSyncedTrashedDocuments(const QList<RemoteDocument> &documents)
{
    updateSyncedTrashedDocumentsHelper(documents, true);
}

void RemoteDataStore::updateSyncedUntrashedDocuments(const QList<RemoteDocument> &documents)
{
    updateSyncedTrashedDocumentsHelper(documents, false);
}

// Groups from the server

void RemoteDataStore::processListedRemoteGroups(const QList<RemoteGroup> &serverGroups)
{
    SqlTransaction transaction(m_database);
    QHash<QString, RemoteGroup> localGroups;
    const QList<Group *> groups = m_groups.values();
    for (Group *group : groups) {
        const RemoteGroup record = remoteGroupFromGroup(group);
        // A group without its server identity yet is missing from every
        // listing: that does not make it a group removed on the server.
        if (record.type == RemoteEnums::PersonalGroupType
            || (record.type == RemoteEnums::SharedGroupType && !record.remoteUuid.isEmpty()
                && group->hasValidRemoteUuid()))
            localGroups.insert(record.remoteUuid, record);
    }
    {
        const ApplyingServerChanges applying(this);
        processNewOrModifiedGroups(localGroups, serverGroups);
        processRemovedGroups(localGroups, serverGroups);
    }
    transaction.end();
}

void RemoteDataStore::processNewOrModifiedGroups(const QHash<QString, RemoteGroup> &localGroups,
                                                 const QList<RemoteGroup> &serverGroups)
{
    for (const RemoteGroup &serverGroup : serverGroups) {
        const auto local = localGroups.constFind(serverGroup.remoteUuid);
        if (local != localGroups.constEnd())
            processModifiedGroup(local->group, serverGroup, local->status);
        else
            processNewGroup(serverGroup);
    }
}

void RemoteDataStore::processRemovedGroups(const QHash<QString, RemoteGroup> &localGroups,
                                           const QList<RemoteGroup> &serverGroups)
{
    QSet<QString> gone;
    for (auto it = localGroups.cbegin(); it != localGroups.cend(); ++it)
        gone.insert(it.key());
    for (const RemoteGroup &serverGroup : serverGroups)
        gone.remove(serverGroup.remoteUuid);
    for (const QString &uuid : qAsConst(gone))
        processRemovedGroup(localGroups.value(uuid));
}

void RemoteDataStore::processNewGroup(const RemoteGroup &serverGroup)
{
    auto *sharedServerGroup = qobject_cast<SharedGroup *>(serverGroup.group);
    if (!sharedServerGroup) {
        LOG << "ASSERT: (serverGroup)";
        return;
    }
    if (serverGroup.remoteUuid.isEmpty()) {
        LOG << "ASSERT: (!remoteGroup.remoteUuid.isEmpty())";
        return;
    }
    auto *library = qobject_cast<LibraryGroup *>(groupFromRemoteUuid(QString()));
    auto *group = new SharedGroup(sharedServerGroup->name(), library, this, this);
    const int localId = m_groupFolderMapper->saveNewGroup(
            group, serverGroup, RemoteEnums::ObjectUnchanged, serverGroup.type);
    if (localId == GroupFolderMapper::NoGroupId) {
        delete group;
        return;
    }
    insertGroup(serverGroup.remoteUuid, localId, group);
    connectGroup(group);
    processModifiedGroup(group, serverGroup, RemoteEnums::ObjectUnchanged);
    emit groupsAdded({group});
}

void RemoteDataStore::processModifiedGroup(Group *group, RemoteGroup serverGroup,
                                           RemoteEnums::RemoteStatusType status)
{
    serverGroup.status = status;
    const Group *server = serverGroup.group;
    if (!group || !server)
        return;
    group->setFrozen(server->isFrozen());
    group->setSpaceWarning(server->hasSpaceWarning());
    group->setStatuses(server->statuses());
    group->setRecentlyAddedDuration(server->recentlyAddedDuration());
    group->setViews(server->views());
    group->setPermissions(server->permissions());
    group->setIconName(server->iconName());
    group->setPrivacy(server->privacy());
    group->setUuid(server->uuid());
    group->setRole(server->role());
    group->setAccessType(server->accessType());
    // The server's records carry no file-sync policy: the user's own stays.
    if (const auto *simple = qobject_cast<const SimpleGroup *>(server)) {
        if (simple->myPublicationsSyncPolicy() != SyncedFilter::SyncPolicyNotSet) {
            if (auto *library = qobject_cast<LibraryGroup *>(m_groups.value(0)))
                library->myPublicationsFilter()->setSyncPolicy(simple->myPublicationsSyncPolicy());
        }
    }
    if (status != RemoteEnums::ObjectRemoved) {
        if (auto *shared = qobject_cast<SharedGroup *>(group)) {
            const auto *sharedServer = qobject_cast<const SharedGroup *>(server);
            if (!sharedServer) {
                LOG << "ASSERT: (sharedRemoteGroup)";
                return;
            }
            const ApplyingServerChanges applying(this);
            shared->setOwnerWebProfile(sharedServer->ownerWebProfile());
            shared->setIsOwner(sharedServer->isOwner());
            shared->setName(sharedServer->name());
        }
    }
    if (serverGroup.status == RemoteEnums::ObjectUnchanged)
        saveRemoteGroup(remoteGroupFromGroup(group));
}

void RemoteDataStore::processRemovedGroup(const RemoteGroup &remoteGroup)
{
    Group *group = remoteGroup.group;
    if (!group) {
        LOG << "ASSERT: (remoteGroup.group)";
        return;
    }
    if (qobject_cast<LibraryGroup *>(group) || qobject_cast<SimpleGroup *>(group))
        return;
    const QSet<Document::Pointer> documents = group->documents();
    for (const Document::Pointer &document : documents) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        const int localId = localIdFromDocument(document);
        const QString uuid = m_localToRemoteUuidMap.value(localId);
        document->remove();
        m_addedDocumentIds.remove(localId);
        m_modifiedDocumentIds.remove(localId);
        // Gone on the server with its group: nothing to delete there.
        m_removedDocumentUuids.remove(uuid);
    }
    const QList<Folder *> folders = childFoldersOfFilter(group);
    for (Folder *folder : folders) {
        if (!folder) {
            LOG << "ASSERT: (folder)";
            continue;
        }
        folder->remove();
        delete folder;
    }
    const int localId = m_groups.key(group, 0);
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId = :groupId"));
    query.bindValue(":groupId", localId);
    query.exec();
    emit groupsRemoved({group});
    deleteGroupMetaData(localId);
    m_groups.removeValue(group);
    m_remoteUuidToGroup.remove(remoteGroup.remoteUuid);
    delete group;
}

// Group bookkeeping

void RemoteDataStore::resetExternalGroup()
{
    SqlTransaction transaction(m_database);
    Group *group = m_groups.value(-1);
    if (group) {
        const QSet<Document::Pointer> documents = group->documents();
        for (const Document::Pointer &document : documents) {
            if (!document) {
                LOG << "ASSERT: (document)";
                continue;
            }
            document->remove();
        }
    }
    SqlQuery query(m_database, this);
    query.exec(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId = %1").arg(-1));
    if (group) {
        const QList<Folder *> folders = group->topLevelFolders();
        for (Folder *folder : folders) {
            if (!folder) {
                LOG << "ASSERT: (folder)";
                continue;
            }
            folder->remove();
            delete folder;
        }
    }
    for (const char *table : {"ZoteroFilesApi", "ZoteroFoldersApi", "ZoteroDocumentsApi",
                              "ZoteroInformationApi", "ZoteroNotesApi"})
        query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    query.exec(QStringLiteral("DELETE FROM RemoteFolders WHERE groupId = %1").arg(-1));
    if (!transaction.end())
        LOG << "Emptying the external library group failed";
}

void RemoteDataStore::deleteGroupMetaData(int localId)
{
    m_groupFolderMapper->removeGroup(localId);
    m_folderSyncMap->groupRemoved(localId);
}

bool RemoteDataStore::addGroupForTests(Group *group)
{
    auto *shared = qobject_cast<SharedGroup *>(group);
    if (!shared)
        return false;
    addSharedGroupForTests(shared);
    return true;
}

void RemoteDataStore::addSharedGroupForTests(SharedGroup *group)
{
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    SqlTransaction transaction(m_database);
    group->setParent(this);
    RemoteGroup remote;
    remote.group = group;
    remote.remoteUuid = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
    remote.status = RemoteEnums::ObjectUnchanged;
    remote.type = RemoteEnums::SharedGroupType;
    const int localId = m_groupFolderMapper->saveNewGroup(group, remote, remote.status, remote.type);
    if (localId == GroupFolderMapper::NoGroupId)
        return;
    // The group keeps its uuid: an empty one is the personal library's.
    insertGroup(remote.remoteUuid, localId, group);
    connectGroup(group);
    if (!transaction.end())
        LOG << "Adding a group for tests failed";
    emit groupsAdded({group});
}

RemoteGroup RemoteDataStore::remoteGroupFromGroup(Group *group) const
{
    RemoteGroup record;
    record.group = group;
    if (!group)
        return record;
    record.localId = m_groups.key(group, 0);
    record.remoteUuid = group->remoteUuid();
    auto *self = const_cast<RemoteDataStore *>(this);
    if (qobject_cast<LibraryGroup *>(group) || qobject_cast<ExternalLibraryGroup *>(group)) {
        record.type = qobject_cast<LibraryGroup *>(group) ? RemoteEnums::PersonalGroupType
                                                          : RemoteEnums::ExternalGroupType;
        record.owner = self->readSetting(Settings::PersonalLibrary_OwnerId).toULongLong();
        record.ownerUuid = self->readSetting(Settings::PersonalLibrary_OwnerUuid).toString();
    } else {
        record.type = RemoteEnums::SharedGroupType;
    }
    record.status = RemoteEnums::ObjectUnchanged;
    const QList<Folder *> folders = group->allFolders();
    for (Folder *folder : folders)
        record.folders.append(remoteFolderFromFolder(folder));
    const QStringList removed = m_folderSyncMap->removedFolders(record.localId);
    for (const QString &uuid : removed) {
        RemoteFolder remoteFolder;
        remoteFolder.status = RemoteEnums::ObjectRemoved;
        remoteFolder.remoteUuid = uuid;
        record.folders.append(remoteFolder);
    }
    return record;
}

RemoteGroup RemoteDataStore::remoteGroupFromRemoteUuid(const QString &remoteUuid) const
{
    return remoteGroupFromGroup(groupFromRemoteUuid(remoteUuid));
}

QList<RemoteGroup>
RemoteDataStore::remoteGroups(QFlags<GroupsSyncProcessor::Permission> flags) const
{
    QList<RemoteGroup> records;
    const QList<Group *> groups = m_groups.values();
    for (Group *group : groups) {
        if (flags.testFlag(GroupsSyncProcessor::AllGroups) || group->canSyncDocuments())
            records.append(remoteGroupFromGroup(group));
    }
    return records;
}

void RemoteDataStore::saveRemoteGroup(const RemoteGroup &remoteGroup)
{
    if (remoteGroup.status == RemoteEnums::ObjectCreated) {
        if (!remoteGroup.remoteUuid.isEmpty()) {
            LOG << "ASSERT: (group.remoteUuid.isEmpty())";
            return;
        }
    } else if (remoteGroup.type == RemoteEnums::SharedGroupType
               && remoteGroup.remoteUuid.isEmpty()) {
        LOG << "ASSERT: (!group.remoteUuid.isEmpty())";
        return;
    } else if (remoteGroup.type == RemoteEnums::PersonalGroupType
               && !remoteGroup.remoteUuid.isEmpty()) {
        LOG << "ASSERT: (group.remoteUuid.isEmpty())";
        return;
    }
    saveUpdatedGroup(remoteGroup.group, remoteGroup, remoteGroup.status, remoteGroup.localId);
}

void RemoteDataStore::saveUpdatedGroup(const Group *group, const RemoteGroup &remoteGroup,
                                       RemoteEnums::RemoteStatusType status, int localId)
{
    const bool isLoaded = m_groups.containsValue(const_cast<Group *>(group));
    int id = localId;
    if (isLoaded)
        id = m_groups.key(const_cast<Group *>(group));
    else if (status != RemoteEnums::ObjectRemoved) {
        LOG << "ASSERT: (isLoaded)";
        return;
    }
    m_groupFolderMapper->saveUpdatedGroup(group, remoteGroup, status, id);
}

void RemoteDataStore::groupRenamed(Group *group)
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    // The owner as the server named it; a group read from the server knows
    // it by its owner's profile, or at least by the user's role.
    QString owner = group->owningProfileId();
    const auto *shared = qobject_cast<const SharedGroup *>(group);
    if (owner.isEmpty() && shared && shared->ownerWebProfile())
        owner = shared->ownerWebProfile()->id();
    const bool ownedByUser = owner.isEmpty() ? (!shared || shared->isOwner())
                                             : (profiles && owner == profiles->selfUuid());
    // Another owner's group keeps its new name here only; a name that came
    // from the server is not sent back.
    if (m_applyingServerChanges == 0 && ownedByUser)
        GroupService::instance()->modifyGroup(remoteGroupFromGroup(group));
    LocalDataStore::groupRenamed(group);
}

#include "moc_RemoteDataStore.cpp"
