#include "data/RemoteDataStore.h"

#include "data/DatabaseLoaderImpl.h"
#include "data/GroupFolderMapper.h"
#include "data/LibraryGroup.h"
#include "remote/RemoteGroup.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"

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
