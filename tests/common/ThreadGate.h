#pragma once

#include "common/TestTime.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// A one-way gate between test threads: one side waits until the other opens
// it. Built on std primitives so the thread sanitizer sees the ordering.
class ThreadGate
{
public:
    // Notifies under the lock: a waiter may destroy the gate as soon as it
    // has passed.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_condition.notify_all();
    }

    // False when the gate stayed shut for the whole time-out (by default ten
    // seconds on a quiet machine, more on a busy one).
    bool wait(int timeoutMs = -1)
    {
        if (timeoutMs < 0)
            timeoutMs = TestTime::scaled(10000);
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [this] { return m_open; });
    }

    bool isOpen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = false;
};
