#include "ui/webViews/JSDataStore.h"

#include <QMetaEnum>

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/sync/SyncNotification.h"
#include "remote/InstantIdConverter.h"
#include "shared/log/ApplicationLog.h"

JSDataStore::JSDataStore(QObject *parent)
    : JSGeneral(parent)
{ }

void JSDataStore::setRemoteDataStore(RemoteDataStore *store)
{
    if (m_store && m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    if (store) {
        connect(store, &RemoteDataStore::synchronising, this,
                [this](bool running, const SynchronizeJob::Pointer &) {
                    syncStateChanged(running);
                });
        connect(store, &RemoteDataStore::firstError, this, &JSDataStore::syncError);
    }
    m_syncState = NotSynced;
    m_store = store;
}

RemoteDataStore *JSDataStore::remoteDataStore() const
{
    return m_store.data();
}

void JSDataStore::sync()
{
    if (m_store)
        m_store->syncAll();
}

void JSDataStore::pushSync()
{
    if (m_store)
        m_store->pushSync();
}

void JSDataStore::setPostSyncCallback(const QString &postSyncCallback)
{
    m_postSyncCallback = postSyncCallback;
}

Group *JSDataStore::groupFromLegacyId(quint64 groupId, QString *uuid) const
{
    if (!m_store)
        return nullptr;
    // One converter of its own: its answers are cached for the object's life.
    if (!m_idConverter)
        m_idConverter = new InstantIdConverter(const_cast<JSDataStore *>(this));
    const QString remoteUuid = m_idConverter->remoteGroupUuidFromRemoteId(groupId);
    if (uuid)
        *uuid = remoteUuid;
    // The empty uuid names the personal library, which no legacy id is.
    if (remoteUuid.isEmpty() || !m_store)
        return nullptr;
    return m_store->groupFromRemoteUuid(remoteUuid);
}

void JSDataStore::selectGroup(qulonglong groupId)
{
    if (!m_store)
        return;
    QString uuid;
    if (Group *group = groupFromLegacyId(groupId, &uuid)) {
        emit switchToGroup(group);
        return;
    }
    LOG << "Web requested client to switch to non-existent group "
        << " groupUuid: " << uuid << " groupId: (" << groupId << ")";
}

QString JSDataStore::syncState()
{
    return QString::fromLatin1(QMetaEnum::fromType<SyncState>().valueToKey(m_syncState));
}

void JSDataStore::syncStateChanged(bool syncing)
{
    if (syncing) {
        m_syncState = Syncing;
        return;
    }
    if (m_syncState == Syncing)
        m_syncState = SyncCompleted;
    emit triggerPostSyncCallback(m_postSyncCallback);
}

void JSDataStore::syncError(QSharedPointer<SyncNotification> syncNotification)
{
    if (syncNotification && syncNotification->severity() < SyncNotification::UserWarningNotFatal)
        m_syncState = SyncFailed;
}

#include "moc_JSDataStore.cpp"
