#include "WallClockTimer.h"

#include "libCorvanta/UtilityLog.h"

WallClockTimer::WallClockTimer(const QString &name)
    : m_name(name)
{
    m_timer.start();
}

WallClockTimer::~WallClockTimer()
{
    if (!m_silent)
        UtilityLog::write(QStringLiteral("%1: total %2 ms").arg(m_name).arg(m_timer.elapsed()));
}

void WallClockTimer::update(const QString &message)
{
    const qint64 now = m_timer.elapsed();
    UtilityLog::write(QStringLiteral("%1: %2 (%3 ms, +%4 ms)")
                          .arg(m_name, message)
                          .arg(now)
                          .arg(now - m_lastUpdate));
    m_lastUpdate = now;
}
