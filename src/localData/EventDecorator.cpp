#include "EventDecorator.h"

EventDecorator::EventDecorator(EventLog *log, QObject *parent)
    : EventLog(parent)
    , m_log(log ? log : noOpLog())
{ }

void EventDecorator::setLog(EventLog *log)
{
    m_log = log ? log : noOpLog();
}

void EventDecorator::addAttribute(Event::Attribute attribute, const QVariant &value)
{
    m_decoration.append(Event::AttributeValue(attribute, value));
}

void EventDecorator::decorateEvent(Event &event)
{
    for (const Event::AttributeValue &pair : qAsConst(m_decoration))
        event.addAttribute(pair.first, pair.second);
}

void EventDecorator::recordEvent(const Event &event)
{
    Event decorated = event;
    decorateEvent(decorated);
    m_log->recordEvent(decorated);
}

int EventDecorator::count() const
{
    return m_log->count();
}

Event EventDecorator::fetchEvent(int index) const
{
    return m_log->fetchEvent(index);
}
