#include "LogMessageProcessor.h"

#include <QMutex>
#include <QString>

#include <cstdio>

#include "shared/jobs/LockOrder.h"

namespace {

void qtMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    LogMessageProcessor::masterHandler(type, message.toLocal8Bit().constData());
}

} // namespace

LogMessageProcessor::LogMessageProcessor()
{
    m_handlers.append(&LogMessageProcessor::standardHandler);
}

LogMessageProcessor *LogMessageProcessor::instance()
{
    static LogMessageProcessor processor;
    return &processor;
}

void LogMessageProcessor::addHandler(Handler handler)
{
    LockOrder::MutexLocker locker(&m_mutex);
    m_handlers.append(handler);
}

void LogMessageProcessor::removeHandler(Handler handler)
{
    LockOrder::MutexLocker locker(&m_mutex);
    m_handlers.removeAll(handler);
}

QList<LogMessageProcessor::Handler> LogMessageProcessor::handlers() const
{
    LockOrder::MutexLocker locker(&m_mutex);
    return m_handlers;
}

void LogMessageProcessor::standardHandler(QtMsgType, const char *message)
{
    std::fprintf(stderr, "%s\n", message);
}

void LogMessageProcessor::masterHandler(QtMsgType type, const char *message)
{
    // A snapshot: a handler may remove itself (or another) while being called.
    const QList<Handler> snapshot = instance()->handlers();
    for (Handler handler : snapshot)
        handler(type, message);
}

void LogMessageProcessor::install()
{
    qInstallMessageHandler(qtMessageHandler);
}
