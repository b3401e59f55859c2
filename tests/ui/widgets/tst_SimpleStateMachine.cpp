/*
 * Drives a SimpleStateMachine with made-up events and direct calls to enterState and exitState,
 * then checks the set of active states and the effects on a target object. The target counts calls
 * of its slot and holds a property, so triggers and bindings are seen apart. Where a test has a
 * target, it is declared before the machine, so the machine is destroyed first and does not
 * outlive the object it points to.
 */
#include "common/TestRegistry.h"

#include "ui/widgets/SimpleStateMachine.h"

#include <QHoverEvent>
#include <QtTest>

namespace {

class StateMachineTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mood MEMBER m_mood)

public:
    int updates = 0;
    QString m_mood = QStringLiteral("calm");

public slots:
    // The machine is given this name as a string, so it has to stay a slot or otherwise invokable.
    void update() { ++updates; }
};

} // namespace

class SimpleStateMachineTest : public QObject
{
    Q_OBJECT

private:
    // Returns the machine's own answer: true when a transition fired, false when no active state
    // has one for this type. The type need not be a hover one.
    static bool feed(SimpleStateMachine &machine, QEvent::Type type)
    {
        QHoverEvent event(type, QPointF(1, 1), QPointF(0, 0));
        return machine.processEvent(&event);
    }

private slots:
    void hoverEntersAndLeavesWithOneUpdateEachWay()
    {
        StateMachineTarget target;
        SimpleStateMachine machine(1);
        machine.addEventTransition(QEvent::HoverEnter, 1, 2);
        machine.addEventTransition(QEvent::HoverLeave, 2, 1);
        machine.addTrigger(2, SimpleStateMachine::EnterTrigger | SimpleStateMachine::ExitTrigger,
                           &target, "update");
        machine.bind(2, &target, "mood", QStringLiteral("hot"));
        QCOMPARE(machine.activeStates(), QVector<int> {1});

        QVERIFY(feed(machine, QEvent::HoverEnter));
        QCOMPARE(target.updates, 1);
        QCOMPARE(machine.activeStates(), QVector<int> {2});
        QCOMPARE(target.m_mood, QStringLiteral("hot"));

        // 1 is no longer active.
        QVERIFY(!feed(machine, QEvent::HoverEnter));
        QCOMPARE(target.updates, 1);

        QVERIFY(feed(machine, QEvent::HoverLeave));
        // One call came from entering state 2 and one from leaving it, as the trigger was added
        // with both flags.
        QCOMPARE(target.updates, 2);
        QVERIFY(machine.isStateActive(1));
        QVERIFY(!machine.isStateActive(2));
        // Leaving does not undo the binding.
        QCOMPARE(target.m_mood, QStringLiteral("hot"));
        QVERIFY(!feed(machine, QEvent::MouseMove));
    }

    void enteringAnActiveStateDoesNothing()
    {
        StateMachineTarget target;
        SimpleStateMachine machine(1);
        machine.addTrigger(1, SimpleStateMachine::EnterTrigger, &target, "update");
        machine.bind(1, &target, "mood", QStringLiteral("hot"));
        machine.enterState(1);
        // The constructor made 1 active without a trigger, and entering it again runs neither the
        // trigger nor the binding.
        QCOMPARE(target.updates, 0);
        QCOMPARE(target.m_mood, QStringLiteral("calm"));
        QCOMPARE(machine.activeStates(), QVector<int> {1});

        // Several states may be active; leaving one that is not does nothing.
        machine.enterState(3);
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(machine.activeStates(), (QVector<int> {1, 3}));
        machine.exitState(2);
        QCOMPARE(machine.activeStates(), (QVector<int> {1, 3}));
    }

    void onlyTheFirstTransitionFromAStateFires()
    {
        SimpleStateMachine machine(1);
        machine.addEventTransition(QEvent::HoverEnter, 1, 2);
        machine.addEventTransition(QEvent::HoverEnter, 1, 3);
        // A later transition sees the state an earlier one entered.
        machine.addEventTransition(QEvent::HoverEnter, 2, 4);
        // State 1 goes to 2, the second transition finds 1 inactive and is skipped, and the third
        // takes 2 on to 4, all in one event.
        QVERIFY(feed(machine, QEvent::HoverEnter));
        QCOMPARE(machine.activeStates(), QVector<int> {4});
    }

    void undeclaredPropertyIsWarnedAndKeptDynamic()
    {
        StateMachineTarget target;
        SimpleStateMachine machine(1);
        machine.bind(2, &target, "glow", QStringLiteral("bright"));
        machine.addTrigger(2, SimpleStateMachine::EnterTrigger, &target, "noSuchSlot");
        // Expected messages must be registered before enterState(2) prints them, and one that
        // never comes fails the test.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                     "^Failed to assign value \"bright\" to property glow of ")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                     "applyTriggers.*failed to invoke noSuchSlot on")));
        // Qt tells of the missing method too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchSlot")));
        machine.enterState(2);
        QCOMPARE(target.property("glow").toString(), QStringLiteral("bright"));
        QVERIFY(target.dynamicPropertyNames().contains("glow"));
        // Neither failure keeps the state from being entered.
        QVERIFY(machine.isStateActive(2));
    }
};

CORVANTA_TEST_CLASS(SimpleStateMachineTest)
#include "tst_SimpleStateMachine.moc"
