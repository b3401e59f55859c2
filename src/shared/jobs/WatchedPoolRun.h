#pragma once

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QRunnable>
#include <QThreadPool>
#include <QUnhandledException>

#include <optional>
#include <utility>

#include "shared/jobs/HandOverOrder.h"

// Runs a function on the global thread pool and gives its future to a
// watcher, as QtConcurrent::run would, but hands the result over through
// HandOverOrder: the thread sanitizer then sees the result, and everything
// the function did, reach whoever takes it from the watcher's signals. A
// caller that waits for the future instead calls received() before it reads
// or frees what the function used.
//
// Every run of the program's on the global pool goes through start() or
// startUnwatched(). Between runs, a pool thread keeps the pool's own lists
// (its waiting threads, its queue) under a lock of Qt's the sanitizer cannot
// see, so in a sanitizer build it is left out of the tool's view from the
// end of one run of ours to the start of the next: a function put on the
// pool some other way would run unseen.
namespace WatchedPoolRun {

#ifdef CORVANTA_HAND_OVER_ORDER
void enterPoolRun();
void leavePoolRun();
#else
inline void enterPoolRun() { }
inline void leavePoolRun() { }
#endif

namespace Internal {

// The time a pool thread spends in a run of ours: the function is done with,
// its captures destroyed, before the pool takes the thread back. What the
// caller wrote before starting the run reaches the thread through the pool's
// queue.
template<typename Function>
class RunScope
{
public:
    RunScope(const QRunnable *run, std::optional<Function> &function)
        : m_function(function)
    {
        enterPoolRun();
        HandOverOrder::received(run);
    }
    ~RunScope()
    {
        m_function.reset();
        leavePoolRun();
    }
    Q_DISABLE_COPY(RunScope)

private:
    std::optional<Function> &m_function;
};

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
        const RunScope<Function> scope(this, m_function);
        Result result;
        bool ran = false;
        bool threw = false;
        if (!m_task.isCanceled()) {
            try {
                result = (*m_function)();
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
    std::optional<Function> m_function;
};

template<typename Function>
class UnwatchedRun : public QRunnable
{
public:
    explicit UnwatchedRun(Function function)
        : m_function(std::move(function))
    { }

    void run() override
    {
        const RunScope<Function> scope(this, m_function);
        (*m_function)();
    }

private:
    std::optional<Function> m_function;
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

// Runs a function on the global thread pool with nobody watching: whoever
// waits for it uses a lock or future of its own.
template<typename Function>
void startUnwatched(Function function)
{
    auto *run = new Internal::UnwatchedRun<Function>(std::move(function));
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
