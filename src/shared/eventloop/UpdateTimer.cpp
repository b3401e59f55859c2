/*
 * Gathers requests with two timers. scheduleUpdate() notes the time and starts whichever timer is
 * needed and idle; timerEvent() then decides whether the burst has ended or lasted too long. Every
 * path to update() goes through emitUpdate(), which ends the burst.
 */
#include "shared/eventloop/UpdateTimer.h"

#include <QElapsedTimer>
#include <QTimerEvent>

UpdateTimer::UpdateTimer(QObject *parent)
    : QObject(parent)
{
    setClock(Clock());
}

void UpdateTimer::setClock(const Clock &clock)
{
    // An empty clock selects the monotonic one, so m_clock can be called without a check.
    m_clock = clock ? clock : monotonicClock();
}

UpdateTimer::Clock UpdateTimer::monotonicClock()
{
    QElapsedTimer monotonic;
    monotonic.start();
    return [monotonic] { return monotonic.elapsed(); };
}

bool UpdateTimer::isUpdatePending() const
{
    return m_quietTimer.isActive() || m_deadlineTimer.isActive();
}

qint64 UpdateTimer::elapsedDelay() const
{
    return m_clock() - m_lastRequest;
}

void UpdateTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        stopTimers();
}

void UpdateTimer::scheduleUpdate()
{
    if (!m_enabled)
        return;
    // Read before the timers start, so that updateScheduled() comes once per burst.
    const bool wasPending = isUpdatePending();
    m_lastRequest = m_clock();
    // A running quiet timer is not restarted: it ticks every minimum delay
    // and each tick checks how long the burst has been quiet.
    if (!m_quietTimer.isActive())
        m_quietTimer.start(m_minimumDelay, this);
    // Left running by later requests, so it counts from the first one.
    if (m_maximumDelay > 0 && !m_deadlineTimer.isActive())
        m_deadlineTimer.start(m_maximumDelay, this);
    if (!wasPending)
        emit updateScheduled();
}

void UpdateTimer::emitPendingUpdate()
{
    if (isUpdatePending() && m_enabled)
        emitUpdate();
}

void UpdateTimer::immediateUpdate()
{
    // Unlike emitPendingUpdate(), this emits even when nothing was requested.
    if (m_enabled)
        emitUpdate();
}

void UpdateTimer::cancelUpdate()
{
    stopTimers();
}

void UpdateTimer::finish()
{
    // Must come before the flag is cleared, since a disabled timer emits nothing.
    emitPendingUpdate();
    m_enabled = false;
}

void UpdateTimer::timerEvent(QTimerEvent *event)
{
    if (!m_enabled)
        return;
    // With a minimum of 200 and requests at 0 and 150 ms, the tick at 200 finds only 50 ms of
    // quiet; the one at 400 finds 250 and emits.
    const bool quietEnough
            = event->timerId() == m_quietTimer.timerId() && elapsedDelay() > m_minimumDelay;
    if (quietEnough || event->timerId() == m_deadlineTimer.timerId())
        emitUpdate();
}

void UpdateTimer::stopTimers()
{
    m_quietTimer.stop();
    m_deadlineTimer.stop();
}

void UpdateTimer::emitUpdate()
{
    // Stopped before the signal, so that a request made by a connected slot starts a new burst
    // instead of being dropped.
    stopTimers();
    emit update();
}

#include "moc_UpdateTimer.cpp"
