#pragma once

#include <QPointer>

#include "localData/EventLog.h"

// Adds fixed attributes to every event before passing it to the wrapped log;
// its own values win over the event's.
class EventDecorator : public EventLog
{
public:
    // A null log means the shared no-op log.
    explicit EventDecorator(EventLog *log, QObject *parent = nullptr);

    void setLog(EventLog *log);
    // The shared no-op log when none is set or the one set has gone.
    EventLog *log() const;
    // Appends; of two pairs for one attribute the later wins.
    void addAttribute(Event::Attribute attribute, const QVariant &value);
    virtual void decorateEvent(Event &event);

    void recordEvent(const Event &event) override;
    int count() const override;
    Event fetchEvent(int index) const override;

private:
    // Guarded: the log belongs to a library, which may close first.
    QPointer<EventLog> m_log;
    QVector<Event::AttributeValue> m_decoration;
};
