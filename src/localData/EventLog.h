#pragma once

#include <QObject>
#include <QVector>

#include "localData/Event.h"

// Where recorders put usage events; they never know which log they talk to.
class EventLog : public QObject
{
    Q_OBJECT

public:
    explicit EventLog(QObject *parent = nullptr);

    virtual void recordEvent(const Event &event) = 0;
    virtual int count() const = 0;
    // 0 is the oldest event held.
    virtual Event fetchEvent(int index) const = 0;
    // Sets an attribute on a held event found by its sequence number.
    virtual bool addAttributeToEvent(int sequenceNumber, Event::Attribute attribute,
                                     const QVariant &value);

    QVector<Event> eventsOfType(Event::Type type) const;

    // The process-wide log that drops everything; null once destroyed at exit.
    static EventLog *noOpLog();

signals:
    void eventAdded(Event event);
};
