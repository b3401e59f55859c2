/*
 * Starts a connectivity check for each logged event of a tracked type and writes the result back
 * to the log. The event's sequence number travels with the check and comes back in the online or
 * offline signal, which is how the result finds its event. The log is held as a plain pointer and
 * must outlive the tracker.
 */
#include "data/OnlineEventTracker.h"

#include "localData/EventLog.h"
#include "network/OnlineStatus.h"

OnlineEventTracker::OnlineEventTracker(QSharedPointer<OnlineStatus> status, EventLog *log,
                                       QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_status(status)
    , m_trackedTypes({Event::OpenPdfInInternalViewer, Event::SwitchToPdfInternalViewer})
{
    connect(log, &EventLog::eventAdded, this, &OnlineEventTracker::eventAdded);
    // Without a status object the tracker stays idle: eventAdded() tests the same pointer and
    // starts no check.
    if (status) {
        connect(status.data(), &OnlineStatus::online, this,
                &OnlineEventTracker::addOnlineEventType);
        connect(status.data(), &OnlineStatus::offline, this,
                &OnlineEventTracker::addOfflineEventType);
    }
}

void OnlineEventTracker::eventAdded(const Event &event)
{
    if (m_status && m_trackedTypes.contains(event.type()))
        m_status->checkConnectivity(event.sequenceNumber());
}

void OnlineEventTracker::addOnlineEventType(const QVariant &sequenceNumber)
{
    addConnectivityForEventType(sequenceNumber, true);
}

void OnlineEventTracker::addOfflineEventType(const QVariant &sequenceNumber)
{
    addConnectivityForEventType(sequenceNumber, false);
}

void OnlineEventTracker::addConnectivityForEventType(const QVariant &sequenceNumber, bool online)
{
    if (m_log->addAttributeToEvent(sequenceNumber.toInt(), Event::Online, online))
        return;
    // The event was saved meanwhile: the result goes out as an event of its own.
    Event checked(Event::ConnectivityChecked);
    checked.addAttribute(Event::Id, online);
    // ConnectivityChecked is not a tracked type, so this event starts no further check when the
    // log announces it.
    m_log->recordEvent(checked);
}

#include "moc_OnlineEventTracker.cpp"
