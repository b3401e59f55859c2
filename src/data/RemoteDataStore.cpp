#include "data/RemoteDataStore.h"

#include "data/DatabaseLoaderImpl.h"
#include "data/GroupFolderMapper.h"
#include "data/LibraryGroup.h"
#include "data/sync/FileIdConverterImpl.h"
#include "data/sync/RecentlyReadServiceImpl.h"
#include "localData/PdfViewStateMapperImpl.h"
#include "remote/RemoteGroup.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"

RemoteDataStore::RemoteDataStore(const QString &path, const Account &account, QObject *parent,
                                 const QSharedPointer<Notification> &notification)
    : LocalDataStore(path, account, account.databaseKey(), parent,
                     QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(notification, {})))
{
    m_syncTokenMapper = SyncTokenMapper::create(m_database, this);
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    holder->setDatabase(m_database);
    holder->setErrorHandler(this);
    loadGroups();
    loadDocumentsSyncStatus();
    initRecentlyReadService();
}

RemoteDataStore::~RemoteDataStore() = default;

QString RemoteDataStore::remoteUuidFromDocument(Document::Pointer document) const
{
    const int id = idFromDocument(document);
    if (id != 0)
        return m_localToRemoteUuidMap.value(id);
    return m_removingDocumentUuids.value(document);
}

void RemoteDataStore::documentsAboutToBeRemoved(const QList<Document::Pointer> &documents)
{
    LocalDataStore::documentsAboutToBeRemoved(documents);
    for (const Document::Pointer &document : documents) {
        const QString uuid = remoteUuidFromDocument(document);
        if (!uuid.isEmpty())
            m_removingDocumentUuids.insert(document, uuid);
    }
    // Kept while the removal is announced, dropped from the event loop.
    QMetaObject::invokeMethod(
            this, [this] { m_removingDocumentUuids.clear(); }, Qt::QueuedConnection);
}

void RemoteDataStore::loadGroups()
{
    // The personal library and the external library group are the base
    // store's own objects (ids 0 and -1); the rows add the shared groups.
    const QList<RemoteGroup> rows = m_groupFolderMapper->fetchAllGroups(this);
    for (const RemoteGroup &row : rows) {
        if (row.type != RemoteEnums::SharedGroupType || row.localId <= 0) {
            delete row.group;
            continue;
        }
        row.group->setRemoteUuid(row.remoteUuid);
        m_groups.insert(row.localId, row.group);
        m_remoteUuidToGroup.insert(row.remoteUuid, row.group);
        connectGroup(row.group);
    }
    // The personal library is the server's group without a uuid.
    if (Group *library = m_groups.value(0)) {
        library->setRemoteUuid(QString());
        m_remoteUuidToGroup.insert(QString(), library);
    }
}

void RemoteDataStore::loadDocumentsSyncStatus()
{
    const QVector<DocumentMapper::SyncData> rows = m_documentMapper->fetchSyncInfo();
    for (const DocumentMapper::SyncData &row : rows) {
        if (row.status == RemoteEnums::ObjectRemoved)
            continue;
        Group *group = m_groups.value(row.groupId);
        if (!group) {
            LOG << "ASSERT: (group)";
            continue;
        }
        if (const Document::Pointer document = documentFromId(row.documentId))
            group->addDocument(document);
        if (row.documentId != 0 && !row.remoteUuid.isEmpty())
            m_localToRemoteUuidMap.insert(row.documentId, row.remoteUuid);
    }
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
