#include "EventLog.h"

#include "localData/NoOpEventLog.h"

namespace {

// Trivially destructible, so it can still be read after static destruction.
bool noOpEventLogDestroyed = false;

struct NoOpEventLogHolder
{
    NoOpEventLog log;
    ~NoOpEventLogHolder() { noOpEventLogDestroyed = true; }
};

} // namespace

EventLog::EventLog(QObject *parent)
    : QObject(parent)
{
    // eventAdded crosses threads through queued connections.
    qRegisterMetaType<Event>("Event");
}

bool EventLog::addAttributeToEvent(int, Event::Attribute, const QVariant &)
{
    return false;
}

QVector<Event> EventLog::eventsOfType(Event::Type type) const
{
    QVector<Event> result;
    const int total = count();
    for (int i = 0; i < total; ++i) {
        Event event = fetchEvent(i);
        if (event.type() == type)
            result.append(event);
    }
    return result;
}

EventLog *EventLog::noOpLog()
{
    if (noOpEventLogDestroyed)
        return nullptr;
    // A function-local static is created once even by concurrent first calls.
    static NoOpEventLogHolder holder;
    return &holder.log;
}

#include "moc_EventLog.cpp"
