#include "ui/widgets/SimpleStateMachine.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>

SimpleStateMachine::SimpleStateMachine(int initialState)
{
    m_activeStates.append(initialState);
}

void SimpleStateMachine::bind(int state, QObject *object, const char *property,
                              const QVariant &value)
{
    m_bindings.append({state, object, property, value});
}

void SimpleStateMachine::addEventTransition(QEvent::Type type, int from, int to)
{
    m_transitions.append({type, from, to});
}

void SimpleStateMachine::addTrigger(int state, TriggerTypes types, QObject *object,
                                    const char *slot)
{
    m_triggers.append({state, types, object, slot});
}

bool SimpleStateMachine::processEvent(QEvent *event)
{
    bool fired = false;
    // A slot may add transitions while they are walked.
    const QVector<Transition> transitions = m_transitions;
    for (const Transition &transition : transitions) {
        if (transition.eventType != event->type() || !isStateActive(transition.fromState))
            continue;
        exitState(transition.fromState);
        enterState(transition.toState);
        fired = true;
    }
    return fired;
}

void SimpleStateMachine::enterState(int state)
{
    if (isStateActive(state))
        return;
    m_activeStates.append(state);
    for (const PropertyBinding &binding : qAsConst(m_bindings)) {
        if (binding.state != state)
            continue;
        if (!binding.object->setProperty(binding.property, binding.value))
            qWarning() << "Failed to assign value" << binding.value.toString() << "to property"
                       << binding.property << "of" << binding.object;
    }
    applyTriggers(state, EnterTrigger);
}

void SimpleStateMachine::exitState(int state)
{
    if (!m_activeStates.removeOne(state))
        return;
    applyTriggers(state, ExitTrigger);
}

void SimpleStateMachine::applyTriggers(int state, TriggerType type)
{
    const QVector<Trigger> triggers = m_triggers;
    for (const Trigger &trigger : triggers) {
        if (trigger.state != state || !trigger.types.testFlag(type))
            continue;
        if (!QMetaObject::invokeMethod(trigger.object, trigger.slot))
            qWarning() << Q_FUNC_INFO << "failed to invoke" << trigger.slot << "on"
                       << trigger.object;
    }
}
