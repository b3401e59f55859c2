#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QRecursiveMutex>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "localData/Event.h"
#include "shared/utils/Option.h"

class SyncActionFactory;
class SyncErrorHandler;

// Runs one sync run: builds the actions of its steps for its groups, runs
// them one at a time, restarts the run after server conflicts, asks the
// error handler what a failure means, and reports the end of the run.
class SyncQueue : public SyncDriver
{
    Q_OBJECT

public:
    enum SyncResult { Succeeded = 0, Aborted = 1 };

    SyncQueue(QSharedPointer<SyncActionFactory> factory, SyncErrorHandler *errorHandler,
              const QQueue<SynchronizeJob::Action> &actions, const QStringList &groupUuids,
              QObject *parent = nullptr);
    ~SyncQueue() override;

    void startSync();
    // The store is going (any run was aborted first): no step this queue
    // made hears anything more.
    void detachActions();

    bool isSyncing() const override { return m_syncing; }
    bool isSyncSucceeded() const { return m_syncSucceeded; }
    bool isSyncAborted() const { return m_syncAborted; }
    QStringList groupUuids() const { return m_groupUuids; }
    SynchronizeJob::Pointer syncJob() const override { return m_job; }
    void setMaxRestartCount(int count) { m_maxRestartCount = count; }
    bool pendingCancel() const override;

    bool actionError(SyncAction *action, const ApiError &error) override;
    void actionFailed(SyncAction *action, const ApiError &error) override;
    void actionDone(SyncAction *action) override;
    void reportConflictResolutionAbortedError() override;
    void abortSync(const SyncError &error) override;
    void abortSync(SyncAction *action, const SyncError &error) override;
    void restartSync(SyncAction *action, const SyncError &error) override;

    // Steps that run once for each group; the others run once per run.
    static bool isPerGroupAction(SynchronizeJob::Action action);

signals:
    void synchronising(bool running, SynchronizeJob::Pointer job);
    void progressChanged(QSet<SynchronizeJob::Action> done, QSet<SynchronizeJob::Action> doing,
                         QSet<SynchronizeJob::Action> todo);
    void syncRestarted();
    void eventOccurred(Event event);

private slots:
    void dataFetched(qint64 fetched, qint64 total) override;
    void dataSent(qint64 sent, qint64 total) override;
    void progress(int processed, int total) override;

private:
    // What becomes of the annotation engine's steps, lent to every run.
    enum class LentActions { Kept, Detached };
    // Lets go of the steps made since it last did: at a run's end or
    // restart, and when the store goes.
    void releaseActions(LentActions lent);
    void populateQueue();
    void processQueue();
    // The next step starts in a turn of the event loop of its own: steps
    // that end at once would otherwise hold the thread for the whole run.
    void handOverToNextStep();
    void checkForSyncEnd();
    void finishSync(SyncResult result, const Option<SyncError> &error);
    void notifyProgress();
    void syncJobActionDone(SynchronizeJob::Action action);

    SyncErrorHandler *m_errorHandler;
    QList<SyncAction *> m_pendingActions;
    QList<SyncAction *> m_runningActions;
    QList<SyncAction *> m_finishedActions;
    // Every step made for a run, abandoned ones included.
    QList<QPointer<SyncAction>> m_createdActions;
    bool m_syncing = false;
    bool m_restartPending = false;
    Option<SyncError> m_restartError;
    int m_restartCount = 0;
    // Counts the queue's fillings, so that a hand-over meant for an earlier
    // one starts nothing.
    int m_runNumber = 0;
    bool m_handOverPending = false;
    int m_maxRestartCount = 3;
    SynchronizeJob::Pointer m_job;
    QSet<SynchronizeJob::Action> m_doneActions;
    QSet<SynchronizeJob::Action> m_doingActions;
    QSet<SynchronizeJob::Action> m_remainingActions;
    QElapsedTimer m_elapsed;
    QSharedPointer<SyncActionFactory> m_factory;
    QStringList m_groupUuids;
    QQueue<SynchronizeJob::Action> m_actionQueue;
    mutable QRecursiveMutex m_mutex;
    bool m_syncSucceeded = false;
    bool m_syncAborted = false;
};

// Server answers that mean the library changed under the run: 409, 404, 412.
bool errorCausesRestart(const ApiError &error);
