#pragma once

#include "remote/RemoteEventsProxy.h"

// Takes every send at once, without a network, and reports the last event's
// sequence number as delivered; keeps the events of the last send.
class FakeRemoteEventsProxy : public RemoteEventsProxy
{
    Q_OBJECT

public:
    FakeRemoteEventsProxy(const QString &sessionId, QObject *parent = nullptr);

    void sendEvents(const QVector<Event> &events) override;
    QVector<Event> lastSentEvents() const { return m_events; }

private:
    QVector<Event> m_events;
};
