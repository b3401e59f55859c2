/*
 * Holds events in arrival order until they are transferred.
 */
#include "InMemoryEventLog.h"

InMemoryEventLog::InMemoryEventLog(QObject *parent)
    : EventLog(parent)
{ }

void InMemoryEventLog::recordEvent(const Event &event)
{
    m_events.append(event);
}

int InMemoryEventLog::count() const
{
    return m_events.size();
}

Event InMemoryEventLog::fetchEvent(int index) const
{
    return m_events.at(index);
}

void InMemoryEventLog::transferTo(EventLog *target)
{
    // The member is emptied before the loop, so an event recorded here during the transfer is kept
    // for later and cannot disturb the iteration.
    const QVector<Event> events = std::exchange(m_events, QVector<Event>());
    for (const Event &event : events)
        target->recordEvent(event);
}

#include "moc_InMemoryEventLog.cpp"
