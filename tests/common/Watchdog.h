#pragma once

#include "common/TestTime.h"
#include "common/ThreadGate.h"

#include <QtGlobal>

#include <thread>

// Ends the test process with a message when a step that should take moments
// is still running after the time-out, so a deadlock fails the test within
// seconds instead of waiting for the CTest time-out. Guards the steps from
// its construction to its destruction; the time-out is stretched for a busy
// machine (TestTime).
class Watchdog
{
public:
    explicit Watchdog(const char *step, int timeoutMs = 10000)
        : m_thread([this, step, timeoutMs = TestTime::scaled(timeoutMs)] {
            if (!m_finished.wait(timeoutMs))
                qFatal("Watchdog: \"%s\" did not finish within %d ms", step, timeoutMs);
        })
    { }

    ~Watchdog()
    {
        m_finished.open();
        m_thread.join();
    }

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    ThreadGate m_finished;
    std::thread m_thread;
};
