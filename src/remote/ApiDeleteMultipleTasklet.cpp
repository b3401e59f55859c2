/*
 * Queues one deletion per uuid and counts the successes until they match the total fixed at the
 * start of run().
 */
#include "remote/ApiDeleteMultipleTasklet.h"

#include "remote/ApiWorkQueue.h"
#include "shared/log/ApplicationLog.h"

ApiDeleteMultipleTasklet::ApiDeleteMultipleTasklet(QObject *parent)
    : ApiTasklet(parent)
    , m_queue(new ApiWorkQueue(nullptr), &QObject::deleteLater)
{ }

ApiDeleteMultipleTasklet::~ApiDeleteMultipleTasklet() = default;

void ApiDeleteMultipleTasklet::run()
{
    m_deleted = 0;
    m_total = quint64(m_uuids.size());
    // The flag starts out true, and deletionSuccess() ignores reports while it is set, so it has
    // to be cleared before anything is queued.
    m_canceled = false;
    // With no deletions there would be no report to trigger success(), so an empty list succeeds
    // at once.
    if (m_uuids.isEmpty()) {
        emit success();
        return;
    }
    for (const QString &uuid : qAsConst(m_uuids)) {
        if (m_canceled)
            break;
        m_queue->addTask(createDeletion(uuid));
    }
}

void ApiDeleteMultipleTasklet::cancel()
{
    m_canceled = true;
    m_queue->clearQueue();
    emit canceled();
}

void ApiDeleteMultipleTasklet::deletionSuccess()
{
    if (m_canceled)
        return;
    ++m_deleted;
    emit progress(m_deleted, m_total);
    // For three uuids progress gives 1 of 3, 2 of 3 and 3 of 3, and success() follows the last.
    if (m_deleted == m_total)
        emit success();
}

void ApiDeleteMultipleTasklet::deletionFailure(const ApiError &apiError)
{
    m_queue->clearQueue();
    LOG << apiError.toString();
    emit failure(apiError);
}

#include "moc_ApiDeleteMultipleTasklet.cpp"
