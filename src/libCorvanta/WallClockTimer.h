#pragma once

#include <QElapsedTimer>
#include <QString>

// Measures wall-clock time for the log: update() writes the time since the
// start and since the last update; the total is written at destruction
// unless the timer is silent.
class WallClockTimer
{
public:
    explicit WallClockTimer(const QString &name);
    ~WallClockTimer();

    WallClockTimer(const WallClockTimer &) = delete;
    WallClockTimer &operator=(const WallClockTimer &) = delete;

    void setSilent(bool silent) { m_silent = silent; }
    void update(const QString &message);
    qint64 elapsedMs() const { return m_timer.elapsed(); }

private:
    QString m_name;
    QElapsedTimer m_timer;
    qint64 m_lastUpdate = 0;
    bool m_silent = false;
};
