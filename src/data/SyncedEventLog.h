#pragma once

#include <QVector>

#include "localData/EventLog.h"

class EventMapper;
class RemoteEventsProxy;

// The usage-event log of a signed-in library: keeps new events in memory,
// stores them in the library database and sends the unsent ones to the web
// service, one send at a time, marking what the service accepted.
class SyncedEventLog : public EventLog
{
    Q_OBJECT

public:
    SyncedEventLog(EventMapper *mapper, const QString &sessionId, QObject *parent = nullptr);
    // Saves what is still pending.
    ~SyncedEventLog() override;

    // Deletes the previous proxy; the log owns the new one.
    void setProxy(RemoteEventsProxy *proxy);
    RemoteEventsProxy *proxy() const { return m_proxy; }

    void recordEvent(const Event &event) override;
    bool shouldRecordEvent(const Event &event) const;
    int count() const override;
    // An empty event for an index out of range.
    Event fetchEvent(int index) const override;
    bool addAttributeToEvent(int sequenceNumber, Event::Attribute attribute,
                             const QVariant &value) override;

    void sendEventLog();
    void saveToDatabase();
    // Focus changes in the next seconds (a full-screen switch) are not recorded.
    void ignoreFocusEventsSeconds(int seconds);
    int maximumSequenceNumber() const;
    bool isSending() const { return m_sending; }

private slots:
    void sendEventsSuccess(qulonglong lastId);
    void eventsSendFailed();

private:
    QVector<Event> m_pendingEvents;
    bool m_sending = false;
    EventMapper *m_mapper;
    RemoteEventsProxy *m_proxy = nullptr;
    bool m_recording = false;
    uint m_ignoreFocusUntil = 0;
};
