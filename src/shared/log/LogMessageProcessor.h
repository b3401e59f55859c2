#pragma once

#include <QList>
#include <QMutex>
#include <QtGlobal>

// The chain of handlers that Qt's own diagnostic messages pass through: each
// message reaches every handler in order (standard error first; the debug
// console adds one while it is open). None of them writes the application log.
class LogMessageProcessor
{
public:
    using Handler = void (*)(QtMsgType type, const char *message);

    static LogMessageProcessor *instance();

    void addHandler(Handler handler);
    void removeHandler(Handler handler);
    QList<Handler> handlers() const;

    static void standardHandler(QtMsgType type, const char *message);
    static void masterHandler(QtMsgType type, const char *message);

    // Makes masterHandler Qt's message handler.
    static void install();

private:
    LogMessageProcessor();

    mutable QMutex m_mutex;
    QList<Handler> m_handlers;
};
