#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "data/sync/SynchronizeJob.h"
#include "ui/webViews/JSGeneral.h"

class Group;
class InstantIdConverter;
class RemoteDataStore;
class SyncNotification;

// The root object of a page that follows the account's sync: it starts
// syncs, reads the sync state, runs a script of its own after each sync and
// asks the window to switch to a group.
class JSDataStore : public JSGeneral
{
    Q_OBJECT

public:
    enum SyncState { NotSynced = 0, Syncing = 1, SyncCompleted = 2, SyncFailed = 3 };
    Q_ENUM(SyncState)

    explicit JSDataStore(QObject *parent = nullptr);

    virtual void setRemoteDataStore(RemoteDataStore *store);
    // Null once the store is gone.
    RemoteDataStore *remoteDataStore() const;
    QString postSyncCallback() const { return m_postSyncCallback; }

public slots:
    void sync();
    void pushSync();
    void setPostSyncCallback(const QString &postSyncCallback);
    // The group with this legacy numeric id.
    void selectGroup(qulonglong groupId);
    QString syncState();

signals:
    void triggerPostSyncCallback(QString callback);
    void switchToGroup(Group *group);

protected:
    // The group of a legacy id, through the store's id converter; null when
    // there is no store or no such group.
    Group *groupFromLegacyId(quint64 groupId, QString *uuid = nullptr) const;

private slots:
    void syncStateChanged(bool syncing);
    void syncError(QSharedPointer<SyncNotification> syncNotification);

private:
    QPointer<RemoteDataStore> m_store;
    QString m_postSyncCallback;
    SyncState m_syncState = NotSynced;
    mutable InstantIdConverter *m_idConverter = nullptr;
};
