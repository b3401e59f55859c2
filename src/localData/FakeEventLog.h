#pragma once

#include "localData/EventLog.h"

// The log of tests: keeps every event and announces each one.
class FakeEventLog : public EventLog
{
    Q_OBJECT

public:
    explicit FakeEventLog(QObject *parent = nullptr);

    void recordEvent(const Event &event) override;
    int count() const override;
    Event fetchEvent(int index) const override;
    bool addAttributeToEvent(int sequenceNumber, Event::Attribute attribute,
                             const QVariant &value) override;

    // By Event's equality: type and attributes.
    bool isEventRecorded(const Event &event) const;
    void clear();

private:
    QVector<Event> m_events;
};
