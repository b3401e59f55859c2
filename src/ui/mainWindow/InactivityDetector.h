#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class EventLog;

// Records in the event log how long the user did nothing, when a pause between
// two inputs (pointer moves or keys) reaches the threshold.
class InactivityDetector : public QObject
{
    Q_OBJECT

public:
    // The current time; tests step it by hand.
    using Clock = std::function<QDateTime()>;

    explicit InactivityDetector(EventLog *log, QObject *parent = nullptr);

    void setEventLog(EventLog *log);
    // Shared by every detector; 600 seconds unless changed.
    static void setInactivityThreshold(int seconds);
    static int inactivityThreshold();
    // Also restarts the pause from the clock's now.
    void setClock(const Clock &clock);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateTime m_lastInput;
    EventLog *m_eventLog;
    Clock m_clock;
};
