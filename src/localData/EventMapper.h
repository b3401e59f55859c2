#pragma once

#include <QVector>

#include "localData/Event.h"
#include "localData/MapperBase.h"

// Keeps usage events in the library tables "EventLog" and "EventAttributes"
// until the web service has them, then prunes old ones.
class EventMapper : public MapperBase
{
public:
    // Sent events kept by pruning, and events kept in all.
    static const int KeptSentEvents = 200;
    static const int KeptEvents = 2000;

    EventMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    // One transaction for the whole list.
    void save(const QVector<Event> &events);
    void save(const Event &event);
    // Unordered; document uuids in braces come back as remote uuids where
    // the web service knows the document.
    QVector<Event> getUnsentEvents();
    void markAsSent(qulonglong lastIdSent);
    int firstEventId();
    int lastEventId();
    int sentEventCount();
    int totalNumberEvents();
    void deleteElementsIdLessThan(int bound);
    void deleteOldEvents();
};
