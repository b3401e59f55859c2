/*
 * Carries a sync failure as optional parts and turns them into text or event fields. Each
 * constructor fills just what it is given, so the other parts stay absent rather than empty.
 */
#include "data/sync/SyncError.h"

#include "localData/Event.h"

SyncError::SyncError(const QString &reason)
    : m_reason(reason)
{ }

SyncError::SyncError(const ApiError &apiError)
    : m_apiError(apiError)
{ }

SyncError::SyncError(SynchronizeJob::Action action, const ApiError &apiError)
    : m_action(action)
    , m_apiError(apiError)
{ }

SyncError::SyncError(SynchronizeJob::Action action, const QString &reason)
    : m_action(action)
    , m_reason(reason)
{ }

QString SyncError::toString() const
{
    if (m_apiError.hasValue())
        return m_apiError.value().toString();
    if (m_reason.hasValue())
        return m_reason.value();
    return QString();
}

void SyncError::saveToEvent(Event &event) const
{
    if (m_action.hasValue())
        event.set(Event::SyncAction, SynchronizeJob::actionName(m_action.value()));
    if (m_apiError.hasValue()) {
        const ApiError &error = m_apiError.value();
        const Option<int> status = error.httpStatus();
        // A status of 0 is no HTTP status and is left out: 404 would be stored, 0 not.
        if (status.hasValue() && status.value() != 0)
            event.set(Event::ApiRequestStatus, status.value());
        event.set(Event::ApiRequestTraceId, error.traceId());
    }
    // Written in every case; with neither API error nor reason the message is empty.
    event.set(Event::ErrorMessage, toString());
}
