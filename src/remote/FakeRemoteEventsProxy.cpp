#include "remote/FakeRemoteEventsProxy.h"

FakeRemoteEventsProxy::FakeRemoteEventsProxy(const QString &sessionId, QObject *parent)
    : RemoteEventsProxy(sessionId, parent)
{ }

void FakeRemoteEventsProxy::sendEvents(const QVector<Event> &events)
{
    m_events = events;
    // Nothing to report for an empty send.
    if (events.isEmpty())
        return;
    emit eventsSendSucceeded(static_cast<qulonglong>(qlonglong(events.last().sequenceNumber())));
}

#include "moc_FakeRemoteEventsProxy.cpp"
