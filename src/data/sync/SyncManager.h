#pragma once

#include <QHash>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include "data/sync/SynchronizeJob.h"
#include "localData/Event.h"

class EventLog;
class GroupsSyncProcessor;
class SyncActionFactory;
class SyncErrorHandler;
class SyncQueue;
class UpdateTimer;

// Runs the syncs the synced library store asks for: the groups step alone,
// then one queue of the remaining steps for all groups (a push sync skips
// the groups step). A sync asked for while another runs is deferred until
// that one ends, so a running queue is never freed under its step.
class SyncManager : public QObject
{
    Q_OBJECT

public:
    enum SyncType { FullSync = 0, GroupsAndFoldersSync = 1, PushSync = 2 };
    Q_ENUM(SyncType)

    SyncManager(QSharedPointer<SyncActionFactory> factory, GroupsSyncProcessor *groupsProcessor,
                EventLog *eventLog, SyncErrorHandler *errorHandler, QObject *parent = nullptr);
    ~SyncManager() override;

    bool isSyncing() const;
    bool syncSucceeded() const { return m_syncSucceeded; }

    // The steps after the groups step, in run order.
    static QQueue<SynchronizeJob::Action> fullQueue();
    static QQueue<SynchronizeJob::Action> groupsAndFoldersQueue();
    static QQueue<SynchronizeJob::Action> pushQueue();

public slots:
    void sync(const SyncManager::SyncType &type);
    void sync();
    void abortSync(const QString &message);
    void scheduleSync();
    // The store is being destroyed: after an abort, no step made for any
    // run hears an answer still on its way.
    void detachSteps();

signals:
    void syncRestarted();
    void syncFinished();
    void synchronising(bool running, SynchronizeJob::Pointer job);
    void progressChanged(QSet<SynchronizeJob::Action> done, QSet<SynchronizeJob::Action> doing,
                         QSet<SynchronizeJob::Action> todo);

private slots:
    void groupSyncStateChanged(bool running, SynchronizeJob::Pointer job);
    void eventOccurred(Event event);
    void syncStateChanged(bool running, SynchronizeJob::Pointer job);
    void pushSyncAllGroups();
    void startDeferredSync();

private:
    void startGroupsSync(const QQueue<SynchronizeJob::Action> &followUp);
    QSharedPointer<SyncQueue> createGroupQueue(const QQueue<SynchronizeJob::Action> &actions);
    bool isGroupsStepRunning() const;
    bool coversRequest(SyncType type) const;
    void deferSync(SyncType type);
    void scheduleDeferredSync();

    QSharedPointer<SyncActionFactory> m_factory;
    GroupsSyncProcessor *m_groupsProcessor;
    SyncErrorHandler *m_errorHandler;
    EventLog *m_eventLog;
    UpdateTimer *m_pushTimer;
    QSharedPointer<SyncQueue> m_groupsQueue;
    QHash<QString, QSharedPointer<SyncQueue>> m_groupQueues;
    QQueue<SynchronizeJob::Action> m_queue;
    bool m_syncSucceeded = false;
    // Syncs asked for while one ran, started when it ends.
    QSet<SyncType> m_deferredSyncs;
};
