/*
 * Checks a queue that runs runnables later, from the event loop. Entries append their numbers to a
 * list in the test, which shows what ran and in which order, and a flag shows their deletion. The
 * tests share RunDeferred::instance(), so each runs all it deferred before it ends.
 */
#include "common/TestRegistry.h"

#include <QRunnable>
#include <QtTest>

#include "shared/jobs/RunDeferred.h"

namespace {

// Appends its number to a list when run, and tells when it is deleted.
class DeferredEntry : public QRunnable
{
public:
    // Both pointers lead to variables of the test, which have to outlive the entry.
    DeferredEntry(QList<int> *ran, int number, bool *deleted = nullptr)
        : m_ran(ran)
        , m_number(number)
        , m_deleted(deleted)
    { }
    ~DeferredEntry() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    void run() override { m_ran->append(m_number); }

private:
    QList<int> *m_ran;
    int m_number;
    bool *m_deleted;
};

} // namespace

class RunDeferredTest : public QObject
{
    Q_OBJECT

private slots:
    void runsLaterInOrderOnePerCall()
    {
        QList<int> ran;
        bool firstDeleted = false;
        RunDeferred::instance()->defer(new DeferredEntry(&ran, 1, &firstDeleted));
        RunDeferred::instance()->defer(new DeferredEntry(&ran, 2));
        RunDeferred::instance()->defer(new DeferredEntry(&ran, 3));
        // defer() itself runs nothing, not even on an empty queue.
        QVERIFY(ran.isEmpty());

        // One posted call per deferred runnable.
        QCoreApplication::sendPostedEvents(RunDeferred::instance(), QEvent::MetaCall);
        QCOMPARE(ran, QList<int>({1, 2, 3}));
        QVERIFY(firstDeleted);
    }

    void keepsRunnablesThatAreNotAutoDeleted()
    {
        QList<int> ran;
        bool deleted = false;
        DeferredEntry entry(&ran, 7, &deleted);
        // The entry is on the stack, so it must not be deleted after its run; this has to be set
        // before it is queued.
        entry.setAutoDelete(false);
        RunDeferred::instance()->defer(&entry);
        QTRY_COMPARE(ran, QList<int>({7}));
        QVERIFY(!deleted);
    }

    void destructionRunsWhatIsLeft()
    {
        QList<int> ran;
        RunDeferred *first = RunDeferred::instance();
        first->defer(new DeferredEntry(&ran, 1));
        first->defer(new DeferredEntry(&ran, 2));
        // The destructor runs both entries itself, with no event loop in between.
        delete first;
        QCOMPARE(ran, QList<int>({1, 2}));

        // The calls posted for the deleted object die with it; a new
        // instance starts empty.
        QCoreApplication::sendPostedEvents();
        // Still two entries: nothing runs a second time.
        QCOMPARE(ran, QList<int>({1, 2}));
        QVERIFY(RunDeferred::instance());
        // As a child of the application object, the instance is deleted along with it.
        QCOMPARE(RunDeferred::instance()->parent(), QCoreApplication::instance());
    }
};

CORVANTA_TEST_CLASS(RunDeferredTest)
#include "tst_RunDeferred.moc"
