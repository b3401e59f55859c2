#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "shared/jobs/WatchedPoolRun.h"

// Items 0 to count - 1 of one piece of work, each handed to the work function
// exactly once: by a helper on the global thread pool or by the calling
// thread, which joins in, so the work ends even when the pool is busy (a
// caller may itself run on the pool). The helpers hold the shared state, so
// one the pool starts late, even after the caller has returned, finds no
// item left and calls nothing of the caller's. Once join() or stop() has
// returned, the work function is not called again and is already destroyed:
// it may refer to the caller's stack.
//
// Items end and are awaited under a standard mutex: the thread sanitizer
// sees what the caller wrote before start() reach the work, and what the
// work wrote (each item into its own slot of a container sized beforehand)
// reach the caller once join() returns.
class SharedPoolWork
{
public:
    using Work = std::function<void(int item)>;
    using Canceled = std::function<bool()>;

    // Puts up to `helpers` runs on the pool; they take items as soon as
    // they start.
    static std::shared_ptr<SharedPoolWork> start(int count, int helpers, Work work);

    // The calling thread takes items too, asking canceled() before each,
    // then waits until every item is done, asking canceled() every 10 ms.
    // Once canceled() says so, no item is started and the busy ones end
    // before join() returns false.
    bool join(const Canceled &canceled = {});

    // No item is started from now on; returns once the busy ones ended.
    void stop();

    SharedPoolWork(int count, Work work);
    SharedPoolWork(const SharedPoolWork &) = delete;
    SharedPoolWork &operator=(const SharedPoolWork &) = delete;

private:
    // False when canceled() said so; true once no item is left to take.
    bool takeAll(const Canceled &canceled);
    bool take(int *item);
    // Once no item is busy and none will start, with the lock held; leaves
    // it unlocked.
    void endWork(std::unique_lock<std::mutex> &lock);

    const int m_count;
    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_next = 0;
    int m_busy = 0;
    bool m_stopped = false;
};

inline SharedPoolWork::SharedPoolWork(int count, Work work)
    : m_count(count)
    , m_work(std::move(work))
{ }

inline std::shared_ptr<SharedPoolWork> SharedPoolWork::start(int count, int helpers, Work work)
{
    const auto shared = std::make_shared<SharedPoolWork>(count, std::move(work));
    for (int i = 0; i < helpers; ++i)
        WatchedPoolRun::startUnwatched([shared] { shared->takeAll({}); });
    return shared;
}

inline bool SharedPoolWork::join(const Canceled &canceled)
{
    if (!takeAll(canceled)) {
        stop();
        return false;
    }
    const auto over = [this] { return m_busy == 0 && (m_stopped || m_next >= m_count); };
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!over()) {
        // Once stopped, canceled() has had its say: only the busy items
        // are waited for.
        if (!canceled || m_stopped) {
            m_idle.wait(lock, over);
            break;
        }
        if (m_idle.wait_for(lock, std::chrono::milliseconds(10), over))
            break;
        lock.unlock();
        const bool stop = canceled();
        lock.lock();
        m_stopped = m_stopped || stop;
    }
    const bool done = !m_stopped;
    endWork(lock);
    return done;
}

inline void SharedPoolWork::stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopped = true;
    // A join() on another thread may be waiting for items nobody will take.
    m_idle.notify_all();
    m_idle.wait(lock, [this] { return m_busy == 0; });
    endWork(lock);
}

inline bool SharedPoolWork::takeAll(const Canceled &canceled)
{
    int item = 0;
    for (;;) {
        if (canceled && canceled())
            return false;
        if (!take(&item))
            return true;
        m_work(item);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_busy == 0)
            m_idle.notify_all();
    }
}

inline bool SharedPoolWork::take(int *item)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped || m_next >= m_count)
        return false;
    *item = m_next++;
    ++m_busy;
    return true;
}

inline void SharedPoolWork::endWork(std::unique_lock<std::mutex> &lock)
{
    // No item is busy and none will be taken: nothing calls the work again.
    // Its captures go on this thread, outside the lock.
    Work ended;
    ended.swap(m_work);
    lock.unlock();
}
