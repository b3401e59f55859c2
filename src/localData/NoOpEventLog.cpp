/*
 * Drops events, so the count stays 0 and fetching returns a default event.
 */
#include "NoOpEventLog.h"

NoOpEventLog::NoOpEventLog(QObject *parent)
    : EventLog(parent)
{ }

void NoOpEventLog::recordEvent(const Event &) { }

int NoOpEventLog::count() const
{
    return 0;
}

Event NoOpEventLog::fetchEvent(int) const
{
    return Event();
}
