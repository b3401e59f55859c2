#pragma once

#include <QBasicTimer>
#include <QObject>

#include <functional>

// Turns a burst of change notifications into one update(): after a quiet
// period (the minimum delay) since the last request, or at the latest after
// the maximum delay since the first one. Used on its owner's thread only.
class UpdateTimer : public QObject
{
    Q_OBJECT

public:
    // Milliseconds on a monotonic clock; tests step it by hand.
    using Clock = std::function<qint64()>;

    explicit UpdateTimer(QObject *parent = nullptr);

    void setMinimumDelay(int ms) { m_minimumDelay = ms; }
    int minimumDelay() const { return m_minimumDelay; }
    // 0 or less: a burst may defer the update without limit.
    void setMaximumDelay(int ms) { m_maximumDelay = ms; }
    int maximumDelay() const { return m_maximumDelay; }

    bool isUpdatePending() const;
    // Milliseconds since the last request.
    qint64 elapsedDelay() const;

    // Disabling drops a pending update; requests are ignored while disabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void setClock(const Clock &clock);
    // Milliseconds since the call, on the monotonic clock.
    static Clock monotonicClock();

public slots:
    void scheduleUpdate();
    void emitPendingUpdate();
    void immediateUpdate();
    void cancelUpdate();
    // Emits a pending update, then ignores every later request.
    void finish();

signals:
    void update();
    void updateScheduled();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void stopTimers();
    void emitUpdate();

    bool m_enabled = true;
    int m_minimumDelay = 200;
    int m_maximumDelay = -1;
    QBasicTimer m_quietTimer;
    QBasicTimer m_deadlineTimer;
    qint64 m_lastRequest = 0;
    Clock m_clock;
};
