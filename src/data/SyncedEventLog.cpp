/*
 * Buffers numbered usage events in memory and moves them through the database to the proxy.
 * sendEventLog() saves the buffer, refills it with everything unsent and hands it over; the
 * proxy's success or failure signal then saves again, empties the buffer and clears m_sending,
 * which blocks a second send until then. Events are recorded only from a StartApplication event up
 * to a CloseApplication event.
 */
#include "data/SyncedEventLog.h"

#include <QDateTime>

#include <algorithm>

#include "localData/EventMapper.h"
#include "remote/RemoteEventsProxy.h"

SyncedEventLog::SyncedEventLog(EventMapper *mapper, const QString &sessionId, QObject *parent)
    : EventLog(parent)
    , m_mapper(mapper)
{
    setProxy(new RemoteEventsProxy(sessionId, this));
}

SyncedEventLog::~SyncedEventLog()
{
    saveToDatabase();
}

void SyncedEventLog::setProxy(RemoteEventsProxy *proxy)
{
    delete m_proxy;
    m_proxy = proxy;
    if (!proxy)
        return;
    proxy->setParent(this);
    connect(proxy, &RemoteEventsProxy::eventsSendSucceeded, this,
            &SyncedEventLog::sendEventsSuccess);
    connect(proxy, &RemoteEventsProxy::eventsSendFailed, this, &SyncedEventLog::eventsSendFailed);
}

void SyncedEventLog::recordEvent(const Event &event)
{
    // The flag is set before the check and cleared after the append, so the start and close events
    // are recorded themselves.
    if (event.type() == Event::StartApplication)
        m_recording = true;
    if (!shouldRecordEvent(event))
        return;
    Event recorded = event;
    // Continues from the last pending event or, with none pending, from the database: after 41
    // comes 42.
    recorded.setSequenceNumber(maximumSequenceNumber() + 1);
    m_pendingEvents.append(recorded);
    emit eventAdded(recorded);
    if (event.type() == Event::CloseApplication)
        m_recording = false;
}

bool SyncedEventLog::shouldRecordEvent(const Event &event) const
{
    if (!m_recording)
        return false;
    // The limit itself is still ignored: 5 seconds requested at second 100 drop focus events up to
    // second 105 and record them from 106.
    if (event.type() == Event::CorvantaFocusOut || event.type() == Event::CorvantaFocusIn)
        return uint(QDateTime::currentSecsSinceEpoch()) > m_ignoreFocusUntil;
    return true;
}

int SyncedEventLog::count() const
{
    return m_pendingEvents.size();
}

Event SyncedEventLog::fetchEvent(int index) const
{
    return index >= 0 && index < m_pendingEvents.size() ? m_pendingEvents.at(index) : Event();
}

bool SyncedEventLog::addAttributeToEvent(int sequenceNumber, Event::Attribute attribute,
                                         const QVariant &value)
{
    // Searches from the newest event back, and only in memory; an event already moved out of the
    // buffer gives false.
    for (int i = m_pendingEvents.size() - 1; i >= 0; --i) {
        if (m_pendingEvents.at(i).sequenceNumber() == sequenceNumber) {
            m_pendingEvents[i].addAttribute(attribute, value);
            return true;
        }
    }
    return false;
}

void SyncedEventLog::sendEventLog()
{
    if (m_sending)
        return;
    m_sending = true;
    m_mapper->save(m_pendingEvents);
    // Replaces the buffer, so the save must come first; the result joins the new events with those
    // left from earlier sends.
    m_pendingEvents = m_mapper->getUnsentEvents();
    if (m_pendingEvents.isEmpty()) {
        m_sending = false;
        return;
    }
    // The order also matters to maximumSequenceNumber(), which reads the last element.
    std::sort(m_pendingEvents.begin(), m_pendingEvents.end());
    m_proxy->sendEvents(m_pendingEvents);
}

void SyncedEventLog::saveToDatabase()
{
    m_mapper->save(m_pendingEvents);
}

void SyncedEventLog::ignoreFocusEventsSeconds(int seconds)
{
    m_ignoreFocusUntil = uint(QDateTime::currentSecsSinceEpoch()) + uint(seconds);
}

int SyncedEventLog::maximumSequenceNumber() const
{
    if (!m_pendingEvents.isEmpty())
        return m_pendingEvents.last().sequenceNumber();
    return m_mapper->lastEventId();
}

void SyncedEventLog::sendEventsSuccess(qulonglong lastId)
{
    // Events recorded while the send was under way are in the buffer too and would be lost if it
    // were cleared unsaved.
    m_mapper->save(m_pendingEvents);
    m_pendingEvents.clear();
    m_mapper->markAsSent(lastId);
    m_mapper->deleteOldEvents();
    m_sending = false;
}

void SyncedEventLog::eventsSendFailed()
{
    // Nothing is marked as sent here, so the next sendEventLog() picks up again what the mapper
    // still lists as unsent.
    m_mapper->save(m_pendingEvents);
    m_pendingEvents.clear();
    m_mapper->deleteOldEvents();
    m_sending = false;
}

#include "moc_SyncedEventLog.cpp"
