/*
 * Restarts a clock on every timer tick and keeps the longest time it had reached; start() clears
 * the previous result.
 */
#include "ResponsivenessChecker.h"

ResponsivenessChecker::ResponsivenessChecker(QObject *parent)
    : QObject(parent)
{ }

void ResponsivenessChecker::start()
{
    m_tickTimer.start(m_pingDelay, this);
    m_clock.start();
    m_maximumDelay = 0;
}

void ResponsivenessChecker::stop()
{
    m_tickTimer.stop();
}

int ResponsivenessChecker::maximumDelay() const
{
    if (!m_tickTimer.isActive())
        return m_maximumDelay;
    return qMax(m_maximumDelay, static_cast<int>(m_clock.elapsed()));
}

void ResponsivenessChecker::timerEvent(QTimerEvent *)
{
    // With the default threshold of 200, gaps of 20, 250 and 20 ms leave 250, which didHang()
    // reports as a hang.
    m_maximumDelay = qMax(m_maximumDelay, static_cast<int>(m_clock.restart()));
}

#include "moc_ResponsivenessChecker.cpp"
