#pragma once

#include <QList>
#include <QQueue>
#include <QSemaphore>
#include <QThread>
#include <QVector>

#include <condition_variable>
#include <mutex>

#include "shared/jobs/Task.h"

// A thread that works through a priority queue of tasks, one at a time, with
// pause, resume, cancel and wait. Among equal priorities the first queued runs
// first; a queued task never interrupts the running one.
class TaskThread : public QThread
{
    Q_OBJECT

public:
    explicit TaskThread(QObject *parent = nullptr);
    ~TaskThread() override;

    // When on, enqueue() starts the thread.
    void setAutoStart(bool autoStart) { m_autoStart = autoStart; }

    // Any thread. taskQueued() is emitted with the queue locked: receivers
    // that call back into the thread connect with a queued connection. A
    // receiver on another thread than the emitting one connects queued, with
    // this thread object as the context of its call.
    void enqueue(const Task::Pointer &task);
    // Any thread: as enqueue() for each, in this order, under one lock and
    // with one wake-up of the thread.
    void enqueue(const QVector<Task::Pointer> &tasks);
    // Owner's thread: queues the task on a later turn of its event loop.
    void enqueueLater(const Task::Pointer &task);

    // Keeps the thread from starting another task until resume(); returns
    // the running task (null when idle), which goes on running.
    Task::Pointer pause();
    void resume();

    // Owner's thread: the running task gets cancel(), the queued ones get
    // cancel() and finish() instead of run(), then the thread ends.
    void cancel();
    bool isCanceled() const;
    // Returns once the queue is empty and no task runs. On a thread that does
    // not run, runs the queued tasks on the calling thread.
    void waitForDone();
    // Only while the thread does not run.
    void drainTaskQueue();
    // QThread::wait(), in an order the thread sanitizer sees too: Qt's wait
    // is hidden from it.
    void waitForEnd();

signals:
    void taskQueued(const Task::Pointer &task);
    void taskFinished(const Task::Pointer &task);

protected:
    void run() override;

private slots:
    void enqueueNextTask();

private:
    void runTask(const Task::Pointer &task, bool canceled);
    void drain(bool canceled);
    // With m_mutex held: the loop of run() ends, and leaves neither a cancel
    // flag nor a spare permit for the next start.
    void endRun();

    // std primitives rather than Qt's: the thread sanitizer build sees their
    // ordering, while Qt's futex-based mutex is invisible to it.
    mutable std::mutex m_mutex;
    bool m_canceled = false;
    bool m_paused = false;
    // The loop of run() is taking tasks; a cancel must reach it through the
    // flag. Unlike isRunning(), it turns false under m_mutex as the loop ends.
    bool m_loopActive = false;
    QList<Task::Pointer> m_queue;
    Task::Pointer m_currentTask;
    QSemaphore m_permits;
    std::condition_variable m_drained;
    std::condition_variable m_resumed;
    QQueue<Task::Pointer> m_deferred;
    bool m_autoStart = false;
};
