/*
 * Appends events to a vector and emits eventAdded after each one, so a listener already finds the
 * event in the log.
 */
#include "FakeEventLog.h"

FakeEventLog::FakeEventLog(QObject *parent)
    : EventLog(parent)
{ }

void FakeEventLog::recordEvent(const Event &event)
{
    m_events.append(event);
    emit eventAdded(event);
}

int FakeEventLog::count() const
{
    return m_events.size();
}

Event FakeEventLog::fetchEvent(int index) const
{
    // The index must lie between 0 and count() - 1; QVector::at() asserts this in debug builds.
    return m_events.at(index);
}

bool FakeEventLog::addAttributeToEvent(int sequenceNumber, Event::Attribute attribute,
                                       const QVariant &value)
{
    // Iterates by reference so that the stored event itself changes; the first match ends the
    // search.
    for (Event &event : m_events) {
        if (event.sequenceNumber() == sequenceNumber) {
            event.set(attribute, value);
            return true;
        }
    }
    return false;
}

bool FakeEventLog::isEventRecorded(const Event &event) const
{
    return m_events.contains(event);
}

void FakeEventLog::clear()
{
    m_events.clear();
}

#include "moc_FakeEventLog.cpp"
