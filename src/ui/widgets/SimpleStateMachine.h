#pragma once

#include <QEvent>
#include <QFlags>
#include <QVariant>
#include <QVector>

class QObject;

// A small synchronous state machine for widgets: integer states, several of
// which may be active, transitions on event types the owner feeds in from
// its event() handler, property values assigned on entering a state, and
// slots invoked on entering or leaving one.
class SimpleStateMachine
{
public:
    enum TriggerType { EnterTrigger = 1, ExitTrigger = 2 };
    Q_DECLARE_FLAGS(TriggerTypes, TriggerType)

    // The names are not copied: they must live as long as the machine.
    struct PropertyBinding
    {
        int state;
        QObject *object;
        const char *property;
        QVariant value;
    };

    struct Transition
    {
        QEvent::Type eventType;
        int fromState;
        int toState;
    };

    struct Trigger
    {
        int state;
        TriggerTypes types;
        QObject *object;
        const char *slot;
    };

    explicit SimpleStateMachine(int initialState);
    virtual ~SimpleStateMachine() = default;

    void bind(int state, QObject *object, const char *property, const QVariant &value);
    void addEventTransition(QEvent::Type type, int from, int to);
    // slot is a plain method name, without signature.
    void addTrigger(int state, TriggerTypes types, QObject *object, const char *slot);

    // Fires the transitions of the event's type; true when any fired.
    bool processEvent(QEvent *event);
    void enterState(int state);
    void exitState(int state);

    QVector<int> activeStates() const { return m_activeStates; }
    bool isStateActive(int state) const { return m_activeStates.contains(state); }

private:
    void applyTriggers(int state, TriggerType type);

    QVector<PropertyBinding> m_bindings;
    QVector<Transition> m_transitions;
    QVector<int> m_activeStates;
    QVector<Trigger> m_triggers;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SimpleStateMachine::TriggerTypes)
