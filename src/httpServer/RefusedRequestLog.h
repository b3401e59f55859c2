#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

// Writes one log line per refused request of the local HTTP server, made safe
// for the log: the path is cut short and control characters are escaped, so a
// request cannot forge log lines, and a flood of refusals writes a few lines
// a second plus one that counts what was left out.
class RefusedRequestLog
{
public:
    static const int MaxPathLength = 200;
    static const int MaxLinesPerSecond = 5;

    static void log(const QString &path, const QString &reason);

    // The path as it goes into the log.
    static QString logSafe(const QString &text, int maxLength = MaxPathLength);

    // Forgets the current second's count, so tests start afresh.
    static void reset();

private:
    static RefusedRequestLog &instance();
    void write(const QString &path, const QString &reason);

    QMutex m_mutex;
    QElapsedTimer m_window;
    int m_linesInWindow = 0;
    qint64 m_dropped = 0;
};
