#pragma once

#include "shared/log/CodeLocation.h"
#include "shared/log/ThreadSafeTextStreamWriter.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QTextStream>

#include <atomic>
#include <functional>

class QIODevice;

// A levelled text log that any thread writes to. Every statement is one
// line: a head with the UTC time and the method that logs, then the items.
// Subclasses say where the text goes (openLog) and when to start a new
// output (shouldRotate).
class DebugLog
{
public:
    enum LogLevel { Standard = 0, Verbose = 1 };

    using HeaderItem = std::function<QByteArray()>;

    DebugLog();
    virtual ~DebugLog();

    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    ThreadSafeTextStreamWriter log(LogLevel level);
    QString logHeader(const CodeLocation &location) const;
    void addLogHeaderInfo(const HeaderItem &item);

    LogLevel logLevel() const { return static_cast<LogLevel>(m_threshold.load(std::memory_order_relaxed)); }
    void setLogLevel(LogLevel level) { m_threshold.store(level, std::memory_order_relaxed); }
    bool isEnabled(LogLevel level) const { return level <= logLevel(); }

    void close();

protected:
    // Opens a new output device; the log takes ownership.
    virtual QIODevice *openLog() = 0;
    virtual bool shouldRotate() const { return false; }

    // For callers that already hold the mutex.
    void closeInternal();
    QMutex &mutex() const { return m_mutex; }

private:
    friend class ThreadSafeTextStreamWriter;

    // Writes one finished statement as a line, opening or rotating the
    // output first when it is due.
    void writeStatement(const QString &statement);
    QString logHeaderUnlocked(const CodeLocation &location) const;

    std::atomic<int> m_threshold{Standard};
    mutable QMutex m_mutex;
    QTextStream m_stream;
    QIODevice *m_device = nullptr;
    QList<HeaderItem> m_headerItems;
};
