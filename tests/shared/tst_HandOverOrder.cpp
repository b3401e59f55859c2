#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVector>
#include <QtTest>

#include <thread>

#include "shared/jobs/HandOverOrder.h"

namespace {

class Emitter : public QObject
{
    Q_OBJECT

signals:
    void handed(const QVector<int> &values);
    void counted(int value);
};

// Keeps what the queued calls it gets carry, as the event arrives.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<const QObject *> senders;
    QVector<int> values;
    int plainSeen = 0;
    const int *plain = nullptr;

    bool event(QEvent *event) override
    {
#ifdef CORVANTA_HAND_OVER_ORDER
        if (event->type() == QEvent::MetaCall)
            senders.append(HandOverOrder::queuedSignalSender(event));
#endif
        return QObject::event(event);
    }

public slots:
    void take(const QVector<int> &handed)
    {
        values = handed;
        if (plain)
            plainSeen = *plain;
    }
};

} // namespace

// A signal emitted on one thread and delivered queued on another hands over
// what the emitting thread did before it; the sanitizer build is told so.
class HandOverOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void queuedCallEventsNameTheirSender()
    {
#ifndef CORVANTA_HAND_OVER_ORDER
        QSKIP("Only the thread sanitizer build reads queued call events.");
#else
        Emitter emitter;
        Receiver receiver;
        connect(&emitter, &Emitter::handed, &receiver, &Receiver::take, Qt::QueuedConnection);
        emit emitter.handed({1});
        QMetaObject::invokeMethod(&receiver, [] { }, Qt::QueuedConnection);
        QTRY_COMPARE(receiver.senders.size(), 2);
        QCOMPARE(receiver.senders.at(0), &emitter);
        QVERIFY(receiver.senders.at(1) == nullptr);
#endif
    }

    // Under the sanitizer a missing mark shows as a reported race on the
    // plain value and on the vector Qt copies on the emitting thread.
    void whatAThreadWroteBeforeEmittingIsSeenInTheQueuedSlot()
    {
        Emitter emitter;
        Receiver receiver;
        int plain = 0;
        receiver.plain = &plain;
        connect(&emitter, &Emitter::handed, &receiver, &Receiver::take);

        std::thread worker([&emitter, &plain] {
            plain = 42;
            QVector<int> values;
            for (int i = 0; i < 100; ++i)
                values.append(i);
            emit emitter.handed(values);
        });
        QTRY_COMPARE(receiver.values.size(), 100);
        QCOMPARE(receiver.values.last(), 99);
        QCOMPARE(receiver.plainSeen, 42);
        worker.join();
    }

    // Qt puts a worker's queued calls ahead of the low-priority events the
    // GUI thread has pending, and takes delivered events out of the same
    // list, moving its entries under a lock of its own: every call arrives,
    // and the sanitizer build reports no race on the list.
    void queuedCallsAmongLowPriorityEventsAllArrive()
    {
        Emitter emitter;
        Receiver receiver;
        int calls = 0;
        int lastValue = -1;
        connect(&emitter, &Emitter::counted, &receiver, [&calls, &lastValue](int value) {
            ++calls;
            lastValue = value;
        });
        constexpr int emitted = 2000;
        // The list grows on this thread first, as it does while the main
        // window starts: a list a worker grows is not covered.
        for (int i = 0; i < 2 * emitted; ++i)
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User), Qt::LowEventPriority);
        QCoreApplication::processEvents();
        std::thread worker([&emitter] {
            // In small bursts, so that the two threads take turns at the list.
            for (int i = 0; i < emitted; ++i) {
                emit emitter.counted(i);
                if (i % 10 == 9)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        QElapsedTimer waited;
        waited.start();
        while (calls < emitted && waited.elapsed() < TestTime::scaled(20000)) {
            for (int i = 0; i < 20; ++i)
                QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User),
                                            Qt::LowEventPriority);
            QCoreApplication::processEvents();
        }
        worker.join();
        QTRY_COMPARE(calls, emitted);
        QCOMPARE(lastValue, emitted - 1);
    }
};

CORVANTA_TEST_CLASS(HandOverOrderTest)
#include "tst_HandOverOrder.moc"
