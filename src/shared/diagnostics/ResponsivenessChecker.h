#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

// Measures, from inside a thread, the longest gap between two ticks of a
// repeating timer: how long the thread's event loop went without running.
class ResponsivenessChecker : public QObject
{
    Q_OBJECT

public:
    explicit ResponsivenessChecker(QObject *parent = nullptr);

    void setHangThreshold(int milliseconds) { m_hangThreshold = milliseconds; }
    int hangThreshold() const { return m_hangThreshold; }
    void setPingDelay(int milliseconds) { m_pingDelay = milliseconds; }
    int pingDelay() const { return m_pingDelay; }

    void start();
    void stop();

    // While running, a stall in progress counts too.
    int maximumDelay() const;
    bool didHang() const { return maximumDelay() > m_hangThreshold; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_tickTimer;
    int m_hangThreshold = 200;
    int m_pingDelay = 20;
    int m_maximumDelay = 0;
    QElapsedTimer m_clock;
};
