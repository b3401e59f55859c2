#pragma once

#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QVariant>

#include "localData/Event.h"

class EventLog;
class OnlineStatus;

// Adds to chosen usage events whether the program was online when they
// happened, from a connectivity check started for each.
class OnlineEventTracker : public QObject
{
    Q_OBJECT

public:
    OnlineEventTracker(QSharedPointer<OnlineStatus> status, EventLog *log,
                       QObject *parent = nullptr);

    void addConnectivityForEventType(const QVariant &sequenceNumber, bool online);

public slots:
    void eventAdded(const Event &event);

private slots:
    void addOnlineEventType(const QVariant &sequenceNumber);
    void addOfflineEventType(const QVariant &sequenceNumber);

private:
    EventLog *m_log;
    QSharedPointer<OnlineStatus> m_status;
    QSet<Event::Type> m_trackedTypes;
};
