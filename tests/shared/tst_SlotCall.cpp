/*
 * Checks calls that are recorded as a slot name, a target and bound arguments, and made later by
 * name. The target object notes what its slots receive, so a test can compare the values that
 * arrived or confirm that nothing did. Arguments are bound before invoke(), whose result tells
 * whether the call succeeded. Failing calls log warnings, which are announced with ignoreMessage()
 * beforehand; QtTest fails a test whose announced message does not appear. The last test replays
 * recorded calls from a signal.
 */
#include "common/TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include "shared/eventloop/SlotCall.h"
#include "shared/eventloop/SlotCallInvoker.h"

namespace {

// Slots of every arity up to seven; each records what it received.
class SlotCallTarget : public QObject
{
    Q_OBJECT

public:
    // Holds the values of the latest call only. For none() it is empty before and after, so the
    // counter is what proves that the slot ran.
    QVariantList received;
    int calls = 0;

signals:
    void ready();

public slots:
    void none() { record({}); }
    void one(int a) { record({a}); }
    void two(int a, const QString &b) { record({a, b}); }
    void three(int a, int b, int c) { record({a, b, c}); }
    void four(int a, int b, int c, int d) { record({a, b, c, d}); }
    void five(int a, int b, int c, int d, int e) { record({a, b, c, d, e}); }
    void six(int a, int b, int c, int d, int e, int f) { record({a, b, c, d, e, f}); }
    void seven(int a, int b, int c, int d, int e, int f, int g) { record({a, b, c, d, e, f, g}); }
    // Records a marker instead of its arguments, since the test that names it expects it not to
    // run.
    void eight(int, int, int, int, int, int, int, int) { record({QStringLiteral("eight")}); }

private:
    void record(const QVariantList &values)
    {
        ++calls;
        received = values;
    }
};

} // namespace

class SlotCallTest : public QObject
{
    Q_OBJECT

private slots:
    void passesItsArguments_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("passed");
        QTest::newRow("none") << QByteArray("none") << 0 << 0;
        QTest::newRow("one") << QByteArray("one") << 1 << 1;
        QTest::newRow("three") << QByteArray("three") << 3 << 3;
        QTest::newRow("five") << QByteArray("five") << 5 << 5;
        QTest::newRow("six") << QByteArray("six") << 6 << 6;
        QTest::newRow("seven") << QByteArray("seven") << 7 << 7;
        // The eighth value, 80, is dropped without failing the call, and the slot gets 10 to 70.
        QTest::newRow("eight bound, seven passed") << QByteArray("seven") << 8 << 7;
    }

    void passesItsArguments()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, bound);
        QFETCH(int, passed);
        SlotCallTarget target;
        SlotCall call(slot.constData(), &target);
        QVariantList expected;
        for (int i = 1; i <= bound; ++i) {
            // Distinct values reveal a wrong order: for "three" the slot must receive 10, 20, 30.
            call.bind(i * 10);
            if (i <= passed)
                expected.append(i * 10);
        }
        QVERIFY(call.invoke());
        QCOMPARE(target.calls, 1);
        QCOMPARE(target.received, expected);
    }

    void eightArgumentsNeverReachASlot()
    {
        SlotCallTarget target;
        SlotCall call("eight", &target);
        // Binds 0 to 7. The last is not passed, so the lookup is for a slot with seven ints, as
        // the signature in the warning shows.
        for (int i = 0; i < 8; ++i)
            call.bind(i);
        // Seven were passed, so the eight-argument slot is not found.
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("No such method .*eight\\(int,int,int,int,int,int,int\\)"));
        // The second warning comes after Qt's own and names the slot that failed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Invoking eight on .* failed$"));
        QVERIFY(!call.invoke());
        QCOMPARE(target.calls, 0);
    }

    void bindsByIndex()
    {
        SlotCall call("two", nullptr);
        // The second argument is the index. Binding at 3 on an empty list grows it to four entries
        // and leaves 0 to 2 as invalid variants.
        call.bind(3, 3);
        QCOMPARE(call.arguments().size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!call.arguments().at(i).isValid());
        QCOMPARE(call.arguments().at(3), QVariant(3));

        SlotCallTarget target;
        SlotCall replaced("two", &target);
        replaced.bind(1);
        replaced.bind(QStringLiteral("b"));
        // Index 0 is already taken, so 9 replaces the 1 and the list keeps its two entries.
        replaced.bind(9, 0);
        QVERIFY(replaced.invoke());
        QCOMPARE(target.received, QVariantList({9, QStringLiteral("b")}));
    }

    void receiverOverridesTheTarget()
    {
        SlotCallTarget recorded;
        SlotCallTarget given;
        SlotCall call("one", &recorded);
        call.bind(5);
        // A receiver given here takes the place of the recorded one for this call, which must not
        // run on both.
        QVERIFY(call.invoke(&given));
        QCOMPARE(given.calls, 1);
        QCOMPARE(recorded.calls, 0);
    }

    void deletedTargetCallsNothing()
    {
        auto *target = new SlotCallTarget;
        SlotCall call("none", target);
        delete target;
        // The warning prints a null object: the call notices that its target is gone instead of
        // using the old address.
        QTest::ignoreMessage(QtWarningMsg, "Invoking none on QObject(0x0) failed");
        QVERIFY(!call.invoke());
    }

    void wrongArgumentTypesFail()
    {
        SlotCallTarget target;
        SlotCall call("one", &target);
        // The text is not converted to the int that the slot takes. The lookup goes by argument
        // type and finds no match.
        call.bind(QStringLiteral("not a number"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QMetaObject::invokeMethod: .*"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Invoking one on .* failed$"));
        QVERIFY(!call.invoke());
        QCOMPARE(target.calls, 0);
    }

    void invokerReplaysOnEverySignal()
    {
        SlotCallTarget first;
        SlotCallTarget second;
        // Serves just as the sender of ready(); its slots are not called.
        SlotCallTarget source;
        auto *invoker = new SlotCallInvoker(&source);
        SlotCall toFirst("one", &first);
        toFirst.bind(1);
        SlotCall toSecond("two", &second);
        toSecond.bind(2);
        toSecond.bind(QStringLiteral("page"));
        invoker->addCall(toFirst);
        invoker->addCall(toSecond);
        connect(&source, &SlotCallTarget::ready, invoker, &SlotCallInvoker::invoke);

        // The calls have been made by the time emit returns, so the results are compared without
        // running an event loop.
        emit source.ready();
        QCOMPARE(first.received, QVariantList({1}));
        QCOMPARE(second.received, QVariantList({2, QStringLiteral("page")}));
        emit source.ready();
        // The arguments stay bound after a call, so the second signal repeats both calls.
        QCOMPARE(first.calls, 2);
        QCOMPARE(second.calls, 2);
    }
};

CORVANTA_TEST_CLASS(SlotCallTest)
#include "tst_SlotCall.moc"
