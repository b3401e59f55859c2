#include "remote/RemoteEventsProxy.h"

#include "shared/log/ApplicationLog.h"

RemoteEventsProxy::RemoteEventsProxy(const QString &sessionId, QObject *parent)
    : QObject(parent)
    , m_sessionId(sessionId)
{
    connect(this, &RemoteEventsProxy::eventSend, this, &RemoteEventsProxy::sendEvent,
            Qt::QueuedConnection);
}

RemoteEventsProxy::~RemoteEventsProxy() = default;

void RemoteEventsProxy::sendEvents(const QVector<Event> &events)
{
    m_queue += events;
    emit eventSend();
}

void RemoteEventsProxy::sendEvent()
{
    if (m_queue.isEmpty())
        return;
    // This build has no client of the events endpoint: the batch fails, and
    // the event log keeps its events unsent for a later send.
    const int count = qMin(m_queue.size(), int(MaximumBatchSize));
    m_lastIdProcessed = m_queue.at(count - 1).sequenceNumber();
    m_queue.remove(0, count);
    LOG_VERBOSE << "No events endpoint client: batch up to" << m_lastIdProcessed << "not sent";
    emit eventsSendFailed();
}
