#pragma once

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QRunnable>
#include <QThreadPool>
#include <QUnhandledException>

#include <utility>

#include "shared/jobs/HandOverOrder.h"

// Runs a function on the global thread pool and gives its future to a
// watcher, as QtConcurrent::run would, but hands the result over through
// HandOverOrder: the thread sanitizer then sees the result, and everything
// the function did, reach whoever takes it from the watcher's signals. A
// caller that waits for the future instead calls received() before it reads
// or frees what the function used.
namespace WatchedPoolRun {

namespace Internal {

template<typename Result, typename Function>
class Run : public QRunnable
{
public:
    Run(const QFutureInterface<Result> &task, QObject *receiver, Function function)
        : m_task(task)
        , m_receiver(receiver)
        , m_function(std::move(function))
    { }

    void run() override
    {
        // What start() wrote reaches this thread through the pool's queue.
        HandOverOrder::received(this);
        Result result;
        bool ran = false;
        bool threw = false;
        if (!m_task.isCanceled()) {
            try {
                result = m_function();
                ran = true;
            } catch (...) {
                threw = true;
            }
        }
        // The future tells the watcher through events posted to it; the
        // run's reference goes with them.
#ifdef CORVANTA_HAND_OVER_ORDER
        HandOverOrder::beginPosting(m_receiver);
#endif
        if (ran)
            m_task.reportResult(result);
        else if (threw)
            m_task.reportException(QUnhandledException());
        m_task.reportFinished();
        m_task = QFutureInterface<Result>();
#ifdef CORVANTA_HAND_OVER_ORDER
        HandOverOrder::endPosting();
#endif
    }

private:
    QFutureInterface<Result> m_task;
    // Only the address is used once the run is going: the watcher may be
    // gone by the time it ends, and it never lives on a pool thread.
    QObject *const m_receiver;
    Function m_function;
};

} // namespace Internal

// A function that throws hands on an unhandled exception, which result()
// rethrows. A future cancelled before the run starts does not run it.
template<typename Result, typename Function>
void start(QFutureWatcher<Result> *watcher, Function function)
{
    QFutureInterface<Result> task;
    task.reportStarted();
    watcher->setFuture(task.future());
    auto *run = new Internal::Run<Result, Function>(task, watcher, std::move(function));
    HandOverOrder::sent(run);
    QThreadPool::globalInstance()->start(run);
}

// After waitForFinished() on the watcher's future, from another thread than
// the run's.
template<typename Result>
void received(QFutureWatcher<Result> *watcher)
{
    HandOverOrder::received(watcher);
}

} // namespace WatchedPoolRun
