#pragma once

#include <QTimer>

#include <functional>

// Runs work that failed (a write a full disk refused) again a little later,
// then less and less often while it goes on failing, so that a disk that
// stays full is not asked every moment.
class RetryTimer : public QObject
{
    Q_OBJECT

public:
    RetryTimer(int firstDelayMs, int lastDelayMs, std::function<void()> retry,
               QObject *parent = nullptr);

    // A try is due: starts the wait unless one runs.
    void schedule();
    // After a try: the next failure waits the first delay again, or twice
    // as long as the last one.
    void tried(bool succeeded);

private:
    QTimer m_timer;
    const int m_firstDelayMs;
    const int m_lastDelayMs;
};
