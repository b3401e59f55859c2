/*
 * Copies each recorded event, adds the fixed attributes and forwards it, while reads go straight
 * to the wrapped log.
 */
#include "EventDecorator.h"

EventDecorator::EventDecorator(EventLog *log, QObject *parent)
    : EventLog(parent)
    , m_log(log)
{ }

void EventDecorator::setLog(EventLog *log)
{
    m_log = log;
}

EventLog *EventDecorator::log() const
{
    return m_log ? m_log.data() : noOpLog();
}

void EventDecorator::addAttribute(Event::Attribute attribute, const QVariant &value)
{
    // Duplicates may stay in this list, since decorateEvent applies it in order and Event::set
    // lets the last value win.
    m_decoration.append(Event::AttributeValue(attribute, value));
}

void EventDecorator::decorateEvent(Event &event)
{
    for (const Event::AttributeValue &pair : qAsConst(m_decoration))
        event.addAttribute(pair.first, pair.second);
}

void EventDecorator::recordEvent(const Event &event)
{
    // The caller's event is const, so decorateEvent, which subclasses may override, works on a
    // copy.
    Event decorated = event;
    decorateEvent(decorated);
    log()->recordEvent(decorated);
}

int EventDecorator::count() const
{
    return log()->count();
}

Event EventDecorator::fetchEvent(int index) const
{
    return log()->fetchEvent(index);
}
