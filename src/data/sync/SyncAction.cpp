/*
 * Passes a step's outcome and progress on to its driver and tracks the requests whose answers the
 * step awaits. Each outcome goes out with the step itself as argument, so the driver can tell
 * which one ended.
 */
#include "data/sync/SyncAction.h"

#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"

#include <QCoreApplication>

SyncAction::SyncAction(QObject *parent, SyncDriver *driver, SynchronizeJob::Action action)
    : QObject(parent)
    , m_driver(driver)
    , m_action(action)
{ }

QString SyncAction::name() const
{
    return SynchronizeJob::actionName(m_action);
}

void SyncAction::done()
{
    m_driver->actionDone(this);
}

void SyncAction::fail(ApiError error)
{
    m_driver->actionFailed(this, error);
}

void SyncAction::restartSync(QString reason)
{
    m_driver->restartSync(this, SyncError(m_action, reason));
}

void SyncAction::initProgress(int total)
{
    const SynchronizeJob::Pointer job = m_driver->syncJob();
    if (job)
        job->setCurrentActionProgress(0, total);
}

void SyncAction::incrementProgress(int count, const QString &suffix)
{
    const SynchronizeJob::Pointer job = m_driver->syncJob();
    if (!job)
        return;
    job->setSuffixTextProgress(suffix);
    job->incrementCurrentActionProgress(count);
}

void SyncAction::listenTo(QObject *request)
{
    // Requests delete themselves when answered: only those on their way stay.
    m_requests.removeAll(QPointer<QObject>());
    m_requests.append(request);
}

void SyncAction::abandon()
{
    detach();
}

void SyncAction::detach()
{
    // A request that has been deleted reads as null through its QPointer and is skipped.
    // Connections from a request to other receivers stay.
    for (const QPointer<QObject> &request : qAsConst(m_requests)) {
        if (request)
            QObject::disconnect(request, nullptr, this, nullptr);
    }
    m_requests.clear();
    // Disconnecting does not recall slot calls already posted, so these are taken out of the event
    // queue too. This drops every queued call to this object, whoever sent it.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

#include "moc_SyncAction.cpp"
