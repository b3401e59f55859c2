/*
 * Turns triggers of registered actions into recorded events. Registering stores a location and
 * type under the action's pointer and connects its signals; a trigger looks its sender up in that
 * map, and the action's destruction drops the entry. The map is touched only under the lock.
 */
#include "ActionEventLogger.h"

#include <QDebug>
#include <QMutexLocker>

#include "localData/EventLog.h"

ActionEventLogger::ActionEventLogger(QObject *parent)
    : QAction(parent)
{ }

ActionEventLogger::ActionEventLogger(const QString &text, QObject *parent)
    : QAction(text, parent)
{ }

ActionEventLogger::ActionEventLogger(const QIcon &icon, const QString &text, QObject *parent)
    : QAction(icon, text, parent)
{ }

void ActionEventLogger::registerAction(QAction *action, const QString &location, Event::Type type)
{
    if (!action || type == Event::NoTypeSet)
        return;
    QMutexLocker locker(&m_lock);
    // The first registration wins: its location and type stay, and no second connection is made,
    // which would record each trigger twice.
    if (m_actions.contains(action)) {
        qWarning("EventLogAction::setLocationTypePair: Attempting to register an action twice for "
                 "Logging!");
        return;
    }
    m_actions.insert(action, LocationTypePair {location, type});
    connect(action, SIGNAL(triggered()), this, SLOT(actionTriggered()));
    connect(action, SIGNAL(destroyed()), this, SLOT(actionDeleted()));
}

void ActionEventLogger::unregisterAction(QAction *action)
{
    if (!action)
        return;
    QMutexLocker locker(&m_lock);
    // Drops every connection from the action to this logger, even when the map has no entry for
    // it.
    disconnect(action, nullptr, this, nullptr);
    if (m_actions.remove(action) == 0)
        qWarning("EventLogAction::unregisterAction: unregistering an action that has not been "
                 "added!");
}

void ActionEventLogger::actionTriggered()
{
    if (!m_eventLog)
        return;
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;

    // registerAction refuses NoTypeSet, so a pair that still has it after the lookup means the
    // action was not in the map.
    LocationTypePair pair {QStringLiteral("Unset"), Event::NoTypeSet};
    {
        // Held for the lookup alone; the pair is copied out, so recordEvent runs without this
        // lock.
        QMutexLocker locker(&m_lock);
        auto found = m_actions.constFind(action);
        if (found == m_actions.constEnd())
            qWarning("EventLogAction::getLocationTypePair: Attempting to retrieve and unregistered "
                     "actions details!");
        else
            pair = found.value();
    }
    if (pair.type == Event::NoTypeSet)
        return;

    Event event(pair.type);
    event.addAttribute(Event::Action, action->objectName())
            .addAttribute(Event::Location, pair.location)
            .addAttribute(Event::Method, QStringLiteral("Unverified"));
    m_eventLog->recordEvent(event);
}

void ActionEventLogger::actionDeleted()
{
    // The sender is being destroyed: only its address is used, as a key.
    unregisterAction(static_cast<QAction *>(sender()));
}

#include "moc_ActionEventLogger.cpp"
