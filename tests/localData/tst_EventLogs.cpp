/*
 * Checks the event logs on their own and chained together: the shared no-op log, the fake log, the
 * in-memory log, and the decorator that adds attributes to events on their way to a target log.
 * The slots build their own logs, record a few events and read them back through count() and
 * fetchEvent(), so the one log that outlives a slot is the no-op log. The announcing signal is
 * watched within one thread and, in the last slot, from one thread to another.
 */
#include "common/TestRegistry.h"

#include "localData/EventDecorator.h"
#include "localData/FakeEventLog.h"
#include "localData/InMemoryEventLog.h"
#include "localData/NoOpEventLog.h"
#include "shared/jobs/HandOverOrder.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Leaves Name unset when no name is given, instead of storing an empty one, because tests count
// attributes and compare whole events.
Event eventLogsTestEvent(Event::Type type, int sequenceNumber, const QString &name = QString())
{
    Event event(type);
    event.setSequenceNumber(sequenceNumber);
    if (!name.isEmpty())
        event.set(Event::Name, name);
    return event;
}

} // namespace

class EventLogsTest : public QObject
{
    Q_OBJECT

private slots:
    void noOpLogIsSharedAndEmpty()
    {
        EventLog *log = EventLog::noOpLog();
        QVERIFY(log);
        QCOMPARE(EventLog::noOpLog(), log);
        log->recordEvent(Event(Event::Import));
        QCOMPARE(log->count(), 0);
        // Index 0 of an empty log is a valid question: the answer is an event of type NoTypeSet,
        // not a failure.
        QCOMPARE(log->fetchEvent(0).type(), Event::NoTypeSet);
        QVERIFY(!log->addAttributeToEvent(0, Event::Online, true));
        QVERIFY(log->eventsOfType(Event::Import).isEmpty());
    }

    void decoratorWithoutLogUsesNoOpLog()
    {
        EventDecorator decorator(nullptr);
        QCOMPARE(decorator.log(), EventLog::noOpLog());
        decorator.recordEvent(Event(Event::Import));
        QCOMPARE(decorator.count(), 0);
        QCOMPARE(decorator.fetchEvent(0).type(), Event::NoTypeSet);
    }

    void laterDecorationWins()
    {
        FakeEventLog target;
        EventDecorator decorator(&target);
        // Location is added on both sides of Page, and the event below brings a Location and a Url
        // of its own. The result is Location "second", Url "u" and Page 3: three attributes, with
        // Location still in first place because a new value replaces the old one where it stands.
        decorator.addAttribute(Event::Location, QStringLiteral("first"));
        decorator.addAttribute(Event::Page, 3);
        decorator.addAttribute(Event::Location, QStringLiteral("second"));

        Event event(Event::PdfPageChanged);
        event.set(Event::Location, QStringLiteral("own")).set(Event::Url, QStringLiteral("u"));
        decorator.recordEvent(event);

        // The caller's event must come through unchanged, so the decoration has to go on a copy.
        QCOMPARE(event.get(Event::Location).toString(), QStringLiteral("own"));
        QCOMPARE(decorator.count(), 1);
        const Event passed = decorator.fetchEvent(0);
        QCOMPARE(passed.get(Event::Location).toString(), QStringLiteral("second"));
        QCOMPARE(passed.get(Event::Page), QVariant(3));
        QCOMPARE(passed.attributes().size(), 3);
        QCOMPARE(passed.attributes().at(0).first, Event::Location);
    }

    void decoratorMovesToAnotherLog()
    {
        FakeEventLog first;
        FakeEventLog second;
        EventDecorator decorator(&first);
        decorator.recordEvent(Event(Event::Import));
        decorator.setLog(&second);
        decorator.recordEvent(Event(Event::CopyCitations));
        QCOMPARE(first.count(), 1);
        QCOMPARE(second.count(), 1);
        QCOMPARE(second.fetchEvent(0).type(), Event::CopyCitations);
        decorator.setLog(nullptr);
        QCOMPARE(decorator.log(), EventLog::noOpLog());

        // A log that goes (its library closed) is not reached again.
        auto *closing = new FakeEventLog;
        decorator.setLog(closing);
        decorator.recordEvent(Event(Event::Import));
        QCOMPARE(closing->count(), 1);
        delete closing;
        QCOMPARE(decorator.log(), EventLog::noOpLog());
        decorator.recordEvent(Event(Event::Import));
        // The count is read from the no-op log, which dropped the event just recorded.
        QCOMPARE(decorator.count(), 0);
    }

    void decoratorDoesNotPassAttributeAdditions()
    {
        FakeEventLog target;
        // The target does hold an event with number 4, so the refusal below can come only from the
        // decorator not passing the call on, not from a failed lookup.
        target.recordEvent(eventLogsTestEvent(Event::ConnectivityChecked, 4));
        EventDecorator decorator(&target);
        QVERIFY(!decorator.addAttributeToEvent(4, Event::Online, true));
        QVERIFY(!target.fetchEvent(0).has(Event::Online));
    }

    void inMemoryTransfer()
    {
        InMemoryEventLog memory;
        // This log stores events without emitting eventAdded, which the spy proves by staying at 0
        // after three events.
        QSignalSpy announced(&memory, &EventLog::eventAdded);
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            memory.recordEvent(eventLogsTestEvent(Event::OnBoardingProgress, 0, name));
        QCOMPARE(memory.count(), 3);
        QCOMPARE(announced.count(), 0);

        FakeEventLog target;
        // The transfer moves the events: the source ends up empty but still usable, and the target
        // gets them in recorded order.
        memory.transferTo(&target);
        QCOMPARE(memory.count(), 0);
        QCOMPARE(target.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(target.fetchEvent(i).get(Event::Name).toString(), QString(QChar('a' + i)));

        memory.recordEvent(Event(Event::Import));
        QCOMPARE(memory.count(), 1);
    }

    void eventsOfType()
    {
        FakeEventLog log;
        log.recordEvent(eventLogsTestEvent(Event::CopyCitations, 1));
        log.recordEvent(eventLogsTestEvent(Event::Import, 2));
        log.recordEvent(eventLogsTestEvent(Event::CopyCitations, 3));
        const QVector<Event> found = log.eventsOfType(Event::CopyCitations);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).sequenceNumber(), 1);
        QCOMPARE(found.at(1).sequenceNumber(), 3);
    }

    void fakeLog()
    {
        FakeEventLog log;
        QSignalSpy announced(&log, &EventLog::eventAdded);
        log.recordEvent(eventLogsTestEvent(Event::ConnectivityChecked, 5, QStringLiteral("x")));
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(0).value<Event>().sequenceNumber(), 5);

        // Events are looked up by sequence number, not by index: the sole event sits at index 0
        // with number 5, so 6 finds nothing.
        QVERIFY(!log.addAttributeToEvent(6, Event::Online, true));
        QVERIFY(!log.fetchEvent(0).has(Event::Online));
        QVERIFY(log.addAttributeToEvent(5, Event::Online, false));
        // Setting the same attribute again replaces its value, so Name and Online make two
        // attributes, not three.
        QVERIFY(log.addAttributeToEvent(5, Event::Online, true));
        QCOMPARE(log.fetchEvent(0).get(Event::Online), QVariant(true));
        QCOMPARE(log.fetchEvent(0).attributes().size(), 2);

        // The match goes by type and attributes and ignores the sequence number: 99 matches the
        // stored 5, while the next event has the right number but lacks Online and does not match.
        QVERIFY(log.isEventRecorded(
                eventLogsTestEvent(Event::ConnectivityChecked, 99, QStringLiteral("x"))
                        .set(Event::Online, true)));
        QVERIFY(!log.isEventRecorded(
                eventLogsTestEvent(Event::ConnectivityChecked, 5, QStringLiteral("x"))));
        log.clear();
        QCOMPARE(log.count(), 0);
    }

    void announcementCrossesThreads()
    {
        // Recorded in another thread, received in this one: the automatic
        // connection queues the call, which needs the meta type "Event".
        FakeEventLog log;
        QVector<Event> received;
        connect(&log, &EventLog::eventAdded, this,
                [&received](Event event) { received.append(event); });
        QScopedPointer<QThread> worker(QThread::create([&log] {
            log.recordEvent(eventLogsTestEvent(Event::SyncCompleted, 9));
            HandOverOrder::sent(&log);
        }));
        worker->start();
        QVERIFY(worker->wait(10000));
        // A thread already finished when wait() is called leaves the thread
        // sanitizer no sign of the order Qt keeps.
        HandOverOrder::received(&log);
        // wait() blocks without running this thread's event loop, so the queued call is still
        // pending here. QTRY_COMPARE then processes events until it arrives.
        QCOMPARE(received.size(), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).type(), Event::SyncCompleted);
        QCOMPARE(received.at(0).sequenceNumber(), 9);
    }
};

CORVANTA_TEST_CLASS(EventLogsTest)
#include "tst_EventLogs.moc"
