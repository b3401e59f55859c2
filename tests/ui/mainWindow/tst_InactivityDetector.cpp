/*
 * Drives an InactivityDetector as an event filter on a plain window and checks which pauses
 * between inputs reach the event log. The tests own the clock, so hours of idleness pass without
 * waiting, and they compare log counts with a baseline taken before the first input. One test
 * covers the 600 second threshold, the other a detector that is given its log late.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "ui/mainWindow/InactivityDetector.h"

#include <QHoverEvent>
#include <QtTest>

class InactivityDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void recordsPausesFromTheThreshold_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("recorded");

        QTest::newRow("599 seconds") << 599 << false;
        QTest::newRow("600 seconds") << 600 << true;
        QTest::newRow("601 seconds") << 601 << true;
        QTest::newRow("three hours") << 3 * 3600 << true;
    }

    // Keys and pointer moves both count as input; a long pause is recorded
    // once, with its exact length, in the account's event log.
    void recordsPausesFromTheThreshold()
    {
        QFETCH(int, pause);
        QFETCH(bool, recorded);
        TestLibraryStore library;
        EventLog *log = library->eventLog();
        QVERIFY(log);
        log->recordEvent(Event(Event::StartApplication));
        const int before = log->count();

        QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        QWidget window;
        InactivityDetector detector(log);
        // The lambda captures `now` by reference, so advancing the local variable is all it takes
        // to move the detector's time. `now` is declared before the detector and therefore
        // outlives it.
        detector.setClock([&now] { return now; });
        window.installEventFilter(&detector);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        now = now.addSecs(pause);
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(log->count(), before + (recorded ? 1 : 0));
        if (recorded) {
            const Event event = log->fetchEvent(log->count() - 1);
            QCOMPARE(event.type(), Event::InactivityPeriod);
            QCOMPARE(event.get(Event::InactivityPeriodSeconds).toInt(), pause);
        }

        // The pause restarts at every input, here a pointer move.
        now = now.addSecs(pause);
        QHoverEvent move(QEvent::HoverMove, QPointF(5, 5), QPointF(4, 4));
        QApplication::sendEvent(&window, &move);
        // In the 599 row the two pauses add up to 1198 seconds and still nothing is recorded, so
        // pauses are judged one by one and not summed.
        QCOMPARE(log->count(), before + (recorded ? 2 : 0));
        now = now.addSecs(30);
        QTest::keyClick(&window, Qt::Key_B);
        QCOMPARE(log->count(), before + (recorded ? 2 : 0));
    }

    void noLogRecordsNothing()
    {
        TestLibraryStore library;
        EventLog *log = library->eventLog();
        log->recordEvent(Event(Event::StartApplication));
        const int before = log->count();
        QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        QWidget window;
        InactivityDetector detector(nullptr);
        detector.setClock([&now] { return now; });
        window.installEventFilter(&detector);
        now = now.addSecs(900);
        QTest::keyClick(&window, Qt::Key_A);
        // A log given later sees only the pauses from then on.
        detector.setEventLog(log);
        // This key comes 1000 seconds after the start but 100 after the previous key. No entry may
        // appear, which shows that the 900 seconds spent without a log are not carried over to the
        // new one.
        now = now.addSecs(100);
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(log->count(), before);
        // Measured from the key just before, hence 700 and not 800.
        now = now.addSecs(700);
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(log->count(), before + 1);
        QCOMPARE(log->fetchEvent(log->count() - 1).get(Event::InactivityPeriodSeconds).toInt(),
                 700);
    }
};

CORVANTA_TEST_CLASS(InactivityDetectorTest)
#include "tst_InactivityDetector.moc"
