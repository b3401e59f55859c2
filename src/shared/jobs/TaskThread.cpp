#include "shared/jobs/TaskThread.h"

#include <QTimer>

#include "shared/jobs/HandOverOrder.h"

#include <algorithm>

TaskThread::TaskThread(QObject *parent)
    : QThread(parent)
{
    qRegisterMetaType<Task::Pointer>("Task::Pointer");
}

TaskThread::~TaskThread()
{
    cancel();
    wait();
    // Orders the ended thread's last accesses before the members die in a
    // way the thread sanitizer sees: QThread::wait() hides its own ordering.
    std::lock_guard<std::mutex> lock(m_mutex);
}

void TaskThread::enqueue(const Task::Pointer &task)
{
    enqueue(QVector<Task::Pointer>{task});
}

void TaskThread::enqueue(const QVector<Task::Pointer> &tasks)
{
    if (tasks.isEmpty())
        return;
    for (const Task::Pointer &task : tasks)
        task->setState(Task::Queued);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Task::Pointer &task : tasks) {
        // Behind every queued task of the same priority: first come, first served.
        const auto place
                = std::upper_bound(m_queue.begin(), m_queue.end(), task, taskPriorityGreaterThan);
        m_queue.insert(place, task);
    }
    m_permits.release(tasks.size());
    HandOverOrder::post(this, [&] {
        for (const Task::Pointer &task : tasks)
            emit taskQueued(task);
    });
    if (m_autoStart)
        start();
}

void TaskThread::enqueueLater(const Task::Pointer &task)
{
    m_deferred.enqueue(task);
    QTimer::singleShot(0, this, &TaskThread::enqueueNextTask);
}

void TaskThread::enqueueNextTask()
{
    if (!m_deferred.isEmpty())
        enqueue(m_deferred.dequeue());
}

Task::Pointer TaskThread::pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paused = true;
    return m_currentTask;
}

void TaskThread::resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = false;
    }
    m_resumed.notify_all();
}

void TaskThread::cancel()
{
    while (!m_deferred.isEmpty())
        enqueue(m_deferred.dequeue());

    for (;;) {
        {
            // Decided under the lock the loop ends under: a cancel that comes as
            // the thread ends must not leave its flag and permit to the next start.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_loopActive) {
                m_canceled = true;
                if (m_currentTask)
                    m_currentTask->cancel();
                // Wakes a thread blocked on an empty queue so that it ends.
                if (m_queue.isEmpty())
                    m_permits.release();
                // A paused thread must still end, or its destruction would wait forever.
                m_resumed.notify_all();
                return;
            }
        }
        // Running but not in its loop: it is about to enter it or has just
        // left it, which takes moments either way.
        if (!isRunning())
            break;
        QThread::yieldCurrentThread();
    }
    drain(true);
}

bool TaskThread::isCanceled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_canceled;
}

void TaskThread::waitForDone()
{
    if (!isRunning()) {
        drainTaskQueue();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // A wake-up alone proves nothing (it may be spurious, or a task may have
    // been queued since): wait until the thread is really idle.
    m_drained.wait(lock, [this] { return m_queue.isEmpty() && !m_currentTask; });
}

void TaskThread::drainTaskQueue()
{
    drain(false);
}

void TaskThread::drain(bool canceled)
{
    for (;;) {
        Task::Pointer task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.isEmpty())
                return;
            // The permit belongs to the task; a later start must not see it.
            m_permits.tryAcquire();
            task = m_queue.takeFirst();
        }
        runTask(task, canceled);
    }
}

void TaskThread::endRun()
{
    m_canceled = false;
    m_loopActive = false;
    // Permits beyond the queued tasks were wake-ups of cancels.
    const int spare = m_permits.available() - m_queue.size();
    if (spare > 0)
        m_permits.tryAcquire(spare);
    m_drained.notify_all();
}

void TaskThread::run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loopActive = true;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_canceled && m_permits.available() == 0) {
                endRun();
                break;
            }
        }

        m_permits.acquire();

        Task::Pointer task;
        bool canceled = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_resumed.wait(lock, [this] { return !m_paused || m_canceled; });
            if (m_queue.isEmpty()) {
                // The permit was the wake-up of a cancel.
                endRun();
                break;
            }
            task = m_queue.takeFirst();
            m_currentTask = task;
            canceled = m_canceled;
        }

        runTask(task, canceled);

        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentTask.reset();
        if (m_queue.isEmpty())
            m_drained.notify_all();
    }
    // What the tasks left in Qt's process-wide caches is freed by whoever
    // outlives the thread, after waitForEnd().
    HandOverOrder::sent(this);
}

void TaskThread::waitForEnd()
{
    wait();
    HandOverOrder::received(this);
}

void TaskThread::runTask(const Task::Pointer &task, bool canceled)
{
    if (canceled)
        task->cancel();
    else
        task->run();
    task->setState(Task::Finished);
    task->finish();
    // Receivers on other threads connect with a queued connection; the ones
    // that take the thread itself as context see what the task did.
    HandOverOrder::post(this, [&] { emit taskFinished(task); });
}

#include "moc_TaskThread.cpp"
