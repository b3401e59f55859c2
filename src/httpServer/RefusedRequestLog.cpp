#include "httpServer/RefusedRequestLog.h"

#include <QMutexLocker>

#include "shared/log/ApplicationLog.h"

RefusedRequestLog &RefusedRequestLog::instance()
{
    static RefusedRequestLog log;
    return log;
}

void RefusedRequestLog::log(const QString &path, const QString &reason)
{
    instance().write(path, reason);
}

void RefusedRequestLog::reset()
{
    RefusedRequestLog &log = instance();
    QMutexLocker locker(&log.m_mutex);
    log.m_window.invalidate();
    log.m_linesInWindow = 0;
    log.m_dropped = 0;
}

void RefusedRequestLog::write(const QString &path, const QString &reason)
{
    QMutexLocker locker(&m_mutex);
    if (!m_window.isValid() || m_window.elapsed() >= 1000) {
        if (m_dropped > 0)
            LOG << "Refused local HTTP requests not logged:" << m_dropped;
        m_window.start();
        m_linesInWindow = 0;
        m_dropped = 0;
    }
    if (m_linesInWindow >= MaxLinesPerSecond) {
        ++m_dropped;
        return;
    }
    ++m_linesInWindow;
    LOG << "Refused local HTTP request for" << logSafe(path) << ":" << reason;
}

QString RefusedRequestLog::logSafe(const QString &text, int maxLength)
{
    QString result;
    result.reserve(qMin(text.size(), maxLength) + 16);
    for (int i = 0; i < text.size() && i < maxLength; ++i) {
        const QChar c = text.at(i);
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\')) {
            result += QLatin1String("\\\\");
        } else if (code < 0x20 || (code >= 0x7f && code < 0xa0)) {
            result += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        } else if (code == 0x2028 || code == 0x2029 || c.category() == QChar::Other_Format) {
            result += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        } else {
            result += c;
        }
    }
    if (text.size() > maxLength)
        result += QStringLiteral("... (%1 characters)").arg(text.size());
    return result;
}
