/*
 * Drives a sync run as a chain of steps, one running at a time. startSync() fills the pending list
 * and processQueue() starts its first step; the step reports back through actionDone() or
 * actionFailed(), which go on to the next step, restart the run or abort it. Success and abort
 * both end in finishSync(), which releases the steps and sends the closing signals. The inProgress
 * flag of a step and the run number keep late answers and stale hand-overs from touching a later
 * run. The mutex guards the step lists and progress sets and is let go before signals are sent.
 */
#include "data/sync/SyncQueue.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QMutexLocker>

#include "data/sync/SyncAction.h"
#include "data/sync/SyncActionFactory.h"
#include "data/sync/SyncErrorHandler.h"
#include "data/sync/SyncNotification.h"
#include "shared/log/ApplicationLog.h"

SyncQueue::SyncQueue(QSharedPointer<SyncActionFactory> factory, SyncErrorHandler *errorHandler,
                     const QQueue<SynchronizeJob::Action> &actions, const QStringList &groupUuids,
                     QObject *parent)
    : SyncDriver(parent)
    , m_errorHandler(errorHandler)
    , m_factory(factory)
    , m_groupUuids(groupUuids)
    , m_actionQueue(actions)
{
    // Queued connections can carry these types only once they are registered.
    qRegisterMetaType<SynchronizeJob::Pointer>();
    qRegisterMetaType<QSet<SynchronizeJob::Action>>();
    qRegisterMetaType<Event>();
}

SyncQueue::~SyncQueue()
{
    detachActions();
}

void SyncQueue::detachActions()
{
    releaseActions(LentActions::Detached);
}

// Each step is released once: the list is taken whole. This queue's own steps
// are not used again; one may still be on the stack (its failure ended the
// run), so each is deleted once control is back in the event loop. Steps of
// another owner (the annotation engine's) serve every run and stay.
void SyncQueue::releaseActions(LentActions lent)
{
    QList<QPointer<SyncAction>> created;
    {
        QMutexLocker locker(&m_mutex);
        created.swap(m_createdActions);
    }
    for (const QPointer<SyncAction> &action : qAsConst(created)) {
        if (!action)
            continue;
        // The parent marks ownership: a step with another parent is not deleted here, and with
        // Kept it is not even detached.
        const bool own = action->parent() == this;
        if (own || lent == LentActions::Detached)
            action->detach();
        if (own)
            action->deleteLater();
    }
}

// Steps not listed count as per group, so a new run-wide step must be added here or it runs once
// for each group.
bool SyncQueue::isPerGroupAction(SynchronizeJob::Action action)
{
    switch (action) {
    case SynchronizeJob::GetGroups:
    case SynchronizeJob::GetAnnotations:
    case SynchronizeJob::UnlinkAnnotations:
    case SynchronizeJob::CreateAnnotations:
    case SynchronizeJob::UpdateAnnotations:
    case SynchronizeJob::GetRemovedAnnotations:
    case SynchronizeJob::RemoveFolders:
        return false;
    default:
        return true;
    }
}

void SyncQueue::startSync()
{
    // Between two steps no action is running, so the pending hand-over must be checked too, or a
    // second call could refill the queue in the middle of a run.
    if (!m_runningActions.isEmpty() || m_handOverPending)
        return;
    LOG << "starting sync";
    populateQueue();
    m_restartCount = 0;
    m_syncSucceeded = false;
    m_syncAborted = false;
    m_syncing = true;
    m_elapsed.start();
    // With no steps made, this goes straight to the end check and the run can succeed without a
    // job ever being created.
    processQueue();
}

bool SyncQueue::pendingCancel() const
{
    return m_syncing && m_job && m_job->isCanceled();
}

void SyncQueue::populateQueue()
{
    {
        QMutexLocker locker(&m_mutex);
        for (SyncAction *action : qAsConst(m_runningActions))
            LOG << "tried to restart sync while" << action->name() << "in progress";
        m_runningActions.clear();
        m_pendingActions.clear();
        m_finishedActions.clear();
    }
    // The new number makes a hand-over queued for the previous filling do nothing when it arrives.
    ++m_runNumber;
    m_handOverPending = false;

    QList<SyncAction *> actions;
    for (SynchronizeJob::Action step : qAsConst(m_actionQueue)) {
        // A run-wide step gets a list with one empty group id, so the inner loop runs once. With
        // two groups, one run-wide and one per-group step give three actions; with no groups, the
        // per-group step gives none.
        const QStringList groups = isPerGroupAction(step) ? m_groupUuids : QStringList(QString());
        for (const QString &groupUuid : groups) {
            // A step the factory has no action for is left out of the run.
            if (SyncAction *action = m_factory->createSyncAction(step, this, groupUuid))
                actions.append(action);
        }
    }

    QMutexLocker locker(&m_mutex);
    for (SyncAction *action : qAsConst(actions))
        m_createdActions.append(action);
    m_pendingActions = actions;
    m_doneActions.clear();
    m_doingActions.clear();
    m_remainingActions.clear();
    if (actions.isEmpty())
        return;
    // The remaining set holds the enum's steps up to the number of the last action, whether queued
    // or not. With keys numbered from 0 and a last step numbered 5 it starts with six entries. The
    // early break relies on the keys being declared in rising order.
    const int last = int(actions.last()->action());
    const QMetaEnum steps = QMetaEnum::fromType<SynchronizeJob::Action>();
    for (int i = 0; i < steps.keyCount(); ++i) {
        if (steps.value(i) > last)
            break;
        m_remainingActions.insert(SynchronizeJob::Action(steps.value(i)));
    }
}

void SyncQueue::processQueue()
{
    if (!m_syncing)
        return;
    // The queue notices a cancel here, between steps; a running step has to ask pendingCancel()
    // itself.
    if (pendingCancel()) {
        abortSync(SyncError(QStringLiteral("sync cancelation requested")));
        return;
    }
    SyncAction *action = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        if (m_pendingActions.isEmpty()) {
            locker.unlock();
            checkForSyncEnd();
            return;
        }
    }
    // The job is made with the first step and kept across restarts, so synchronising(true) is sent
    // once per run.
    if (!m_job) {
        m_job = SynchronizeJob::create();
        emit synchronising(true, m_job);
    }
    {
        QMutexLocker locker(&m_mutex);
        action = m_pendingActions.takeFirst();
        m_runningActions.append(action);
    }
    // A restart asked for during an earlier step must not count against this one.
    m_restartPending = false;
    m_restartError.clear();
    {
        QMutexLocker locker(&m_mutex);
        m_doingActions.insert(action->action());
    }
    notifyProgress();
    // The flag is set before start(), because a step may finish inside that call and actionDone()
    // ignores a step that is not in progress.
    action->setInProgress(true);
    action->start();
}

void SyncQueue::checkForSyncEnd()
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_runningActions.isEmpty())
            return;
        m_finishedActions.clear();
        m_syncing = false;
    }
    if (m_errorHandler) {
        // Local changes still unsaved turn a run whose steps all finished into an aborted one.
        const Option<SyncError> unsaved = m_errorHandler->unsavedSyncChanges();
        if (unsaved.hasValue()) {
            abortSync(unsaved.value());
            return;
        }
    }
    finishSync(Succeeded, Option<SyncError>());
}

// Ends a run, whether it succeeded or was aborted. The result is stored before the signals go out,
// so a receiver can read it, and the job is reset before the last signal, so a run started from a
// receiver gets a job of its own.
void SyncQueue::finishSync(SyncResult result, const Option<SyncError> &error)
{
    releaseActions(LentActions::Kept);
    const qint64 elapsed = m_elapsed.isValid() ? m_elapsed.elapsed() : 0;
    Event event(result == Succeeded ? Event::SyncCompleted : Event::SyncFailed);
    event.set(Event::Duration, elapsed);
    if (result == Succeeded) {
        m_syncSucceeded = true;
        LOG << "sync completed in" << elapsed << "ms";
    } else {
        const SyncError reported = error.valueOr(SyncError());
        reported.saveToEvent(event);
        LOG << "sync failed:" << reported.toString();
    }
    emit eventOccurred(event);

    // This copy keeps the job alive for the last signal after the member is reset.
    const SynchronizeJob::Pointer job = m_job;
    if (job) {
        emit syncJobFinished();
        job->syncFinished();
        m_job.reset();
    }
    emit synchronising(false, job);
}

void SyncQueue::notifyProgress()
{
    if (!m_syncing)
        return;
    QSet<SynchronizeJob::Action> done;
    QSet<SynchronizeJob::Action> doing;
    QSet<SynchronizeJob::Action> remaining;
    {
        QMutexLocker locker(&m_mutex);
        done = m_doneActions;
        doing = m_doingActions;
        remaining = m_remainingActions;
    }
    if (m_job) {
        // A canceled job gets an empty set, which makes it show its general text instead of the
        // step's.
        m_job->setCurrentActions(m_job->isCanceled() ? QSet<SynchronizeJob::Action>() : doing);
        // The running step still counts as remaining until it is done: two done and four remaining
        // give 2 of 6.
        m_job->setProgress(done.size(), done.size() + remaining.size());
    }
    emit progressChanged(done, doing, remaining);
}

// The sets hold step kinds, not single actions, so a per-group step counts as done once its first
// group has finished.
void SyncQueue::syncJobActionDone(SynchronizeJob::Action action)
{
    {
        QMutexLocker locker(&m_mutex);
        m_doneActions.insert(action);
        m_doingActions.remove(action);
        m_remainingActions.remove(action);
    }
    notifyProgress();
}

// A step reports here once its work is over. A second report, or one from an aborted run, finds
// the flag cleared and is dropped.
void SyncQueue::actionDone(SyncAction *action)
{
    if (!action->inProgress()) {
        LOG << "action" << int(action->action()) << "is not in progress";
        return;
    }
    action->setInProgress(false);
    syncJobActionDone(action->action());
    {
        QMutexLocker locker(&m_mutex);
        m_runningActions.removeOne(action);
        m_finishedActions.append(action);
    }
    // A conflict noted by actionError() waits until the step is done: a step may report a 412,
    // finish its other work and then cause the restart here.
    if (m_restartPending)
        restartSync(action, m_restartError.value());
    else
        handOverToNextStep();
}

void SyncQueue::handOverToNextStep()
{
    m_handOverPending = true;
    const int run = m_runNumber;
    // The queue is the context object, so Qt drops the call if the queue is destroyed first.
    QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run != m_runNumber || !m_handOverPending)
                    return;
                m_handOverPending = false;
                processQueue();
            },
            Qt::QueuedConnection);
}

// Notes the first conflict of a step without ending the step. True tells the caller that a restart
// is due; later errors of that step also get true, but the first one is kept as the reason.
bool SyncQueue::actionError(SyncAction *action, const ApiError &error)
{
    if (!m_restartPending && errorCausesRestart(error)) {
        m_restartPending = true;
        m_restartError = SyncError(action->action(), error);
    }
    return m_restartPending;
}

void SyncQueue::actionFailed(SyncAction *action, const ApiError &error)
{
    // A failure that arrives after its run was aborted or restarted would
    // end a run that is no longer its own.
    if (!action->inProgress()) {
        LOG << "action" << int(action->action())
            << "failed while not in progress:" << error.toString();
        return;
    }
    if (actionError(action, error)) {
        restartSync(action, m_restartError.value());
        return;
    }
    const SyncNotification::Severity severity = m_errorHandler->processError(SyncError(error));
    // A failure judged not fatal counts as a finished step, so the run goes on with the next one.
    if (severity == SyncNotification::UserWarningNotFatal)
        actionDone(action);
    else
        abortSync(SyncError(action->action(), error));
}

void SyncQueue::restartSync(SyncAction *action, const SyncError &error)
{
    if (!m_syncing) {
        LOG << action->name() << "asked for a restart while no sync runs";
        return;
    }
    // A copy: the error may be the pending restart error cleared below.
    const SyncError restartError = error;
    LOG << action->name() << ":" << restartError.toString();
    Event event(Event::SyncRestarted);
    restartError.saveToEvent(event);
    emit eventOccurred(event);

    {
        QMutexLocker locker(&m_mutex);
        m_runningActions.removeOne(action);
    }
    // With the flag cleared, whatever this step still reports is ignored.
    action->setInProgress(false);
    {
        QMutexLocker locker(&m_mutex);
        m_pendingActions.clear();
        m_finishedActions.clear();
    }

    // The count runs over the whole run, not per step. With the default of 3, a run is tried up to
    // four times, and the conflict in the fourth try aborts it.
    if (m_restartCount < m_maxRestartCount) {
        ++m_restartCount;
        // The old steps must be released before the queue is filled, because populateQueue() adds
        // the new ones to the same list.
        releaseActions(LentActions::Kept);
        populateQueue();
        emit syncRestarted();
        processQueue();
    } else {
        m_errorHandler->processError(restartError);
        abortSync(restartError);
    }
}

// Stops the run at once and reports it as failed. It does not test m_syncing, because
// checkForSyncEnd() has already cleared that when it aborts over unsaved changes.
void SyncQueue::abortSync(const SyncError &error)
{
    const SyncError abortError = error;
    QList<SyncAction *> abandoned;
    m_handOverPending = false;
    {
        QMutexLocker locker(&m_mutex);
        m_syncing = false;
        for (SyncAction *action : qAsConst(m_runningActions)) {
            LOG << "in progress" << action->name();
            action->setInProgress(false);
        }
        abandoned = m_runningActions;
        m_runningActions.clear();
        m_pendingActions.clear();
        m_finishedActions.clear();
    }
    m_syncAborted = true;
    // The steps are abandoned after the flags and lists are cleared, so a step that reports back
    // from abandon() is ignored instead of moving the run on.
    for (SyncAction *action : qAsConst(abandoned))
        action->abandon();
    finishSync(Aborted, abortError);
}

void SyncQueue::abortSync(SyncAction *action, const SyncError &error)
{
    LOG << action->name();
    {
        QMutexLocker locker(&m_mutex);
        // Taken off the running list first, so the general abort does not call abandon() on the
        // step that asked for it.
        m_runningActions.removeOne(action);
    }
    action->setInProgress(false);
    abortSync(error);
}

// Tells the user only; ending the run is left to the caller.
void SyncQueue::reportConflictResolutionAbortedError()
{
    LOG << "sync aborted due to cancelation of manual conflict resolution";
    const QString summary
            = QCoreApplication::translate("SyncQueue", "Changes have been made in your library on ")
            + SyncNotification::webServiceHost()
            + QCoreApplication::translate(
                      "SyncQueue",
                      " which conflict with your local changes.  Press 'Sync Library' to resolve "
                      "these conflicts manually.");
    // The deleteLater deleter keeps the notification from being destroyed in the middle of one of
    // its own signals when the last reference is dropped there.
    m_errorHandler->processError(QSharedPointer<SyncNotification>(
            new SyncNotification(SyncNotification::SyncConflict, summary, QString(),
                                 SyncNotification::UserWarning, SyncNotification::CorvantaProvider),
            &QObject::deleteLater));
}

void SyncQueue::dataFetched(qint64 fetched, qint64 total)
{
    // The job is gone once the run has ended, so late transfer reports are dropped.
    if (m_job)
        m_job->setDataFetched(fetched, total);
}

void SyncQueue::dataSent(qint64 sent, qint64 total)
{
    if (m_job)
        m_job->setDataSent(sent, total);
}

void SyncQueue::progress(int processed, int total)
{
    if (m_job)
        m_job->setCurrentActionProgress(processed, total);
}

// Other statuses, such as 0 or 500, give false, and actionFailed() then lets the error handler
// judge the failure.
bool errorCausesRestart(const ApiError &error)
{
    const int status = error.networkError().httpStatus();
    return status == 409 || status == 404 || status == 412;
}

#include "moc_SyncQueue.cpp"
