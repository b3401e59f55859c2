#pragma once

#include <QAction>
#include <QHash>
#include <QRecursiveMutex>

#include "localData/Event.h"

class EventLog;

// Watches other actions: each registered action records an event of its
// type, naming the action and its location, every time it is triggered.
class ActionEventLogger : public QAction
{
    Q_OBJECT

public:
    struct LocationTypePair
    {
        QString location;
        Event::Type type = Event::NoTypeSet;
    };

    explicit ActionEventLogger(QObject *parent = nullptr);
    ActionEventLogger(const QString &text, QObject *parent);
    ActionEventLogger(const QIcon &icon, const QString &text, QObject *parent);

    // Not owned; nothing is recorded while null.
    void setEventLog(EventLog *log) { m_eventLog = log; }
    EventLog *eventLog() { return m_eventLog; }

    void registerAction(QAction *action, const QString &location, Event::Type type);
    void unregisterAction(QAction *action);

private slots:
    void actionTriggered();
    void actionDeleted();

private:
    EventLog *m_eventLog = nullptr;
    QHash<QAction *, LocationTypePair> m_actions;
    QRecursiveMutex m_lock;
};
