/*
 * Waits on a single-shot timer whose interval carries the current delay from one try to the next.
 */
#include "shared/eventloop/RetryTimer.h"

#include <utility>

RetryTimer::RetryTimer(int firstDelayMs, int lastDelayMs, std::function<void()> retry,
                       QObject *parent)
    : QObject(parent)
    , m_firstDelayMs(firstDelayMs)
    , m_lastDelayMs(lastDelayMs)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(firstDelayMs);
    connect(&m_timer, &QTimer::timeout, this, std::move(retry));
}

void RetryTimer::schedule()
{
    // Further requests during a wait don't put it off.
    if (!m_timer.isActive())
        m_timer.start();
}

// With delays of 1000 and 5000, repeated failures give 2000, 4000, 5000 and then stay at 5000; a
// success returns to 1000.
void RetryTimer::tried(bool succeeded)
{
    // A wait that a failed try began starts again with the new delay.
    m_timer.setInterval(succeeded ? m_firstDelayMs : qMin(m_lastDelayMs, m_timer.interval() * 2));
}

#include "moc_RetryTimer.cpp"
