/*
 * Runs syncs in up to two stages. A full or groups-and-folders sync first runs a queue with the
 * single step GetGroups, then one queue, kept under the empty key, that takes the steps in m_queue
 * through the groups; a push goes straight to the second stage. A request made during a run is
 * either covered by the steps still to come or remembered and started from the event loop once the
 * run has ended. Both stages report through synchronising(), while syncFinished() marks the end of
 * a run that was not cancelled in its groups step.
 */
#include "data/sync/SyncManager.h"

#include <QMetaObject>

#include "data/ExternalLibraryGroup.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncActionFactory.h"
#include "data/sync/SyncQueue.h"
#include "localData/EventLog.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

namespace {

// The order of the numbers is the order of the steps. They are cast to actions unchecked.
QQueue<SynchronizeJob::Action> actionQueue(std::initializer_list<int> numbers)
{
    QQueue<SynchronizeJob::Action> queue;
    for (int number : numbers)
        queue.enqueue(SynchronizeJob::Action(number));
    return queue;
}

// Queues are released with deleteLater: the last reference may go while the
// queue is still emitting the signal that ended its run.
QSharedPointer<SyncQueue> sharedQueue(SyncQueue *queue)
{
    return QSharedPointer<SyncQueue>(queue, &QObject::deleteLater);
}

} // namespace

SyncManager::SyncManager(QSharedPointer<SyncActionFactory> factory,
                         GroupsSyncProcessor *groupsProcessor, EventLog *eventLog,
                         SyncErrorHandler *errorHandler, QObject *parent)
    : QObject(parent)
    , m_factory(factory)
    , m_groupsProcessor(groupsProcessor)
    , m_errorHandler(errorHandler)
    , m_eventLog(eventLog)
    , m_pushTimer(new UpdateTimer(this))
{
    // The types are registered by name so that they can also travel through queued connections.
    qRegisterMetaType<SynchronizeJob::Pointer>();
    qRegisterMetaType<QSet<SynchronizeJob::Action>>();
    // The setting is read once, here. If it is off, the timer stays unconnected and scheduleSync()
    // leads to no sync.
    if (Settings::global()->value(Settings::Feature_PushSync).toBool()) {
        m_pushTimer->setMinimumDelay(2000);
        m_pushTimer->setMaximumDelay(10000);
        connect(m_pushTimer, &UpdateTimer::update, this, &SyncManager::pushSyncAllGroups);
    }
}

SyncManager::~SyncManager() = default;

QQueue<SynchronizeJob::Action> SyncManager::fullQueue()
{
    QQueue<SynchronizeJob::Action> queue
            = actionQueue({20, 21, 1,  2, 3,  4,  8,  5,  6,  7,  25, 23,
                           24, 11, 10, 9, 12, 13, 14, 15, 19, 16, 17, 18});
    if (Settings::global()->value(Settings::CorvantaWeb_SyncFilesOnDemand).toBool())
        queue.removeAll(SynchronizeJob::DownloadFiles);
    return queue;
}

QQueue<SynchronizeJob::Action> SyncManager::groupsAndFoldersQueue()
{
    return actionQueue({20, 21});
}

QQueue<SynchronizeJob::Action> SyncManager::pushQueue()
{
    // The full list without 1, 2, 3, 12, 15 and 19, otherwise in the same order.
    return actionQueue({20, 21, 4, 8, 5, 6, 7, 25, 23, 24, 11, 10, 9, 13, 14, 16, 17, 18});
}

bool SyncManager::isSyncing() const
{
    for (const auto &queue : m_groupQueues) {
        if (queue->isSyncing())
            return true;
    }
    return m_groupsQueue && m_groupsQueue->isSyncing();
}

bool SyncManager::isGroupsStepRunning() const
{
    return m_groupsQueue && m_groupsQueue->isSyncing();
}

void SyncManager::sync()
{
    sync(FullSync);
}

void SyncManager::sync(const SyncManager::SyncType &type)
{
    // Stays false until syncStateChanged() has seen the whole run end; a run cancelled in its
    // groups step leaves it false.
    m_syncSucceeded = false;
    if (type != FullSync && type != GroupsAndFoldersSync && type != PushSync)
        return;

    if (isSyncing()) {
        // The steps still to come of the running sync already do the work.
        if (isGroupsStepRunning() && coversRequest(type))
            return;
        deferSync(type);
        return;
    }

    switch (type) {
    case PushSync:
        m_queue = pushQueue();
        m_groupQueues.insert(QString(), createGroupQueue(m_queue));
        m_groupQueues.value(QString())->startSync();
        break;
    case GroupsAndFoldersSync:
        startGroupsSync(groupsAndFoldersQueue());
        break;
    case FullSync:
        startGroupsSync(fullQueue());
        break;
    }
}

// True if m_queue, the steps waiting behind the groups step, holds each step of the request.
// During a groups-and-folders sync m_queue is 20, 21: another such request is covered, but a push
// also needs 4 and is deferred.
bool SyncManager::coversRequest(SyncType type) const
{
    const QQueue<SynchronizeJob::Action> requested = type == FullSync
            ? fullQueue()
            : (type == GroupsAndFoldersSync ? groupsAndFoldersQueue() : pushQueue());
    for (SynchronizeJob::Action action : requested) {
        if (!m_queue.contains(action))
            return false;
    }
    return true;
}

void SyncManager::deferSync(SyncType type)
{
    LOG << "sync requested while syncing:" << int(type) << "runs afterwards";
    // Kept as a set, so asking for the same type three times during a run gives one later run.
    m_deferredSyncs.insert(type);
}

void SyncManager::scheduleDeferredSync()
{
    // Queued, so that the new run starts after the signal that ended the old one has been handled.
    if (!m_deferredSyncs.isEmpty())
        QMetaObject::invokeMethod(this, &SyncManager::startDeferredSync, Qt::QueuedConnection);
}

void SyncManager::startDeferredSync()
{
    // Another sync may have begun before this queued call arrived. The requests then stay
    // remembered and are scheduled again when that run ends.
    if (m_deferredSyncs.isEmpty() || isSyncing())
        return;
    // A full sync does everything the other two do.
    SyncType type = PushSync;
    if (m_deferredSyncs.contains(FullSync)) {
        type = FullSync;
        m_deferredSyncs.clear();
    } else if (m_deferredSyncs.contains(GroupsAndFoldersSync)) {
        type = GroupsAndFoldersSync;
        // Removes just this type, so a remembered push stays and follows when this run ends: with
        // both in the set, groups and folders run first, then the push.
        m_deferredSyncs.remove(GroupsAndFoldersSync);
    } else {
        m_deferredSyncs.clear();
    }
    sync(type);
}

void SyncManager::startGroupsSync(const QQueue<SynchronizeJob::Action> &followUp)
{
    if (isGroupsStepRunning())
        return;
    m_groupsQueue = sharedQueue(new SyncQueue(m_factory, m_errorHandler,
                                              actionQueue({SynchronizeJob::GetGroups}),
                                              QStringList(), nullptr));
    connect(m_groupsQueue.data(), SIGNAL(synchronising(bool, SynchronizeJob::Pointer)), this,
            SLOT(groupSyncStateChanged(bool, SynchronizeJob::Pointer)));
    connect(m_groupsQueue.data(), SIGNAL(eventOccurred(Event)), this, SLOT(eventOccurred(Event)));
    // Has to be set before startSync(), since groupSyncStateChanged() builds the second stage from
    // it as soon as the groups step ends.
    m_queue = followUp;
    m_groupsQueue->startSync();
}

QSharedPointer<SyncQueue>
SyncManager::createGroupQueue(const QQueue<SynchronizeJob::Action> &actions)
{
    QStringList groupUuids;
    const auto groups = m_groupsProcessor->remoteGroups(GroupsSyncProcessor::AllGroups);
    for (const RemoteGroup &group : groups) {
        if (qobject_cast<ExternalLibraryGroup *>(group.group))
            continue;
        // Nothing of a group can be synced before it has its server uuid.
        if (group.remoteUuid == RemoteGroup::UnsetGroupUuid)
            continue;
        groupUuids.append(group.remoteUuid);
    }
    // The queue gets a snapshot of the uuids; groups that appear later are not part of this run.
    const QSharedPointer<SyncQueue> queue
            = sharedQueue(new SyncQueue(m_factory, m_errorHandler, actions, groupUuids, nullptr));
    connect(queue.data(), SIGNAL(synchronising(bool, SynchronizeJob::Pointer)), this,
            SLOT(syncStateChanged(bool, SynchronizeJob::Pointer)));
    connect(queue.data(), SIGNAL(syncRestarted()), this, SIGNAL(syncRestarted()));
    connect(queue.data(),
            SIGNAL(progressChanged(QSet<SynchronizeJob::Action>, QSet<SynchronizeJob::Action>,
                                   QSet<SynchronizeJob::Action>)),
            this,
            SIGNAL(progressChanged(QSet<SynchronizeJob::Action>, QSet<SynchronizeJob::Action>,
                                   QSet<SynchronizeJob::Action>)));
    connect(queue.data(), SIGNAL(eventOccurred(Event)), this, SLOT(eventOccurred(Event)));
    return queue;
}

void SyncManager::groupSyncStateChanged(bool running, SynchronizeJob::Pointer job)
{
    if (running) {
        emit synchronising(true, job);
        return;
    }
    // Queues of an earlier run must go, or syncStateChanged() would count their results in this
    // one.
    m_groupQueues.clear();
    if (job && job->isCanceled()) {
        // The user stopped the sync: what was asked for meanwhile goes too.
        // The run is not finished, but it is over: whoever showed it running
        // must hear so.
        m_deferredSyncs.clear();
        emit synchronising(false, job);
        return;
    }
    // With the group queues just cleared, this ends the run at once, and its success depends on
    // the groups step alone.
    if (m_groupsQueue->isSyncAborted()) {
        syncStateChanged(false, job);
        return;
    }
    // The groups are looked up only now, after the groups step. No synchronising(false) is emitted
    // between the two stages.
    m_groupQueues.insert(QString(), createGroupQueue(m_queue));
    m_groupQueues.value(QString())->startSync();
}

void SyncManager::syncStateChanged(bool running, SynchronizeJob::Pointer job)
{
    emit synchronising(running, job);
    if (running)
        return;
    // Without a groups queue, as when a push is the first run, the group queues alone decide.
    bool succeeded = !m_groupsQueue || m_groupsQueue->isSyncSucceeded();
    for (const auto &queue : qAsConst(m_groupQueues)) {
        if (queue->isSyncing())
            return;
        succeeded = succeeded && queue->isSyncSucceeded();
    }
    // Set before syncFinished(), so that its listeners read the result of this run.
    m_syncSucceeded = succeeded;
    if (job && job->isCanceled())
        m_deferredSyncs.clear();
    emit syncFinished();
    scheduleDeferredSync();
}

void SyncManager::eventOccurred(Event event)
{
    // A two-stage run has two queues that can report completion; that of the groups step is not
    // logged. sender() works here because the slot is called through a signal.
    if (sender() == m_groupsQueue.data() && event.type() == Event::SyncCompleted)
        return;
    m_eventLog->recordEvent(event);
}

void SyncManager::abortSync(const QString &message)
{
    // Cleared first, because the end of the aborted run would otherwise schedule these requests.
    m_deferredSyncs.clear();
    if (!isSyncing())
        return;
    // The groups step first: a run still in it would go on to the group
    // queues when it ends.
    if (m_groupsQueue && m_groupsQueue->isSyncing())
        m_groupsQueue->abortSync(SyncError(message));
    // Aborting can emit signals whose handlers change m_groupQueues. The copy keeps the loop valid
    // and the queues alive until it is done.
    const auto queues = m_groupQueues;
    for (const auto &queue : queues)
        queue->abortSync(SyncError(message));
}

void SyncManager::detachSteps()
{
    if (m_groupsQueue)
        m_groupsQueue->detachActions();
    const auto queues = m_groupQueues;
    for (const auto &queue : queues)
        queue->detachActions();
}

void SyncManager::scheduleSync()
{
    m_pushTimer->scheduleUpdate();
}

void SyncManager::pushSyncAllGroups()
{
    sync(PushSync);
}

#include "moc_SyncManager.cpp"
