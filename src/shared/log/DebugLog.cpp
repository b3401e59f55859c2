/*
 * Writes statements to a device that openLog() supplies, opened at the first statement and
 * replaced when shouldRotate() asks for it. m_mutex guards the stream, the device and the header
 * items; logHeaderUnlocked() and closeInternal() expect the caller to hold it.
 */
#include "DebugLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QIODevice>
#include <QMutex>

#include "shared/jobs/LockOrder.h"

DebugLog::DebugLog() = default;

DebugLog::~DebugLog()
{
    // Subclasses are gone by now, so only the device is left to release.
    LockOrder::MutexLocker locker(&m_mutex);
    closeInternal();
}

ThreadSafeTextStreamWriter DebugLog::log(LogLevel level)
{
    return ThreadSafeTextStreamWriter(isEnabled(level) ? this : nullptr);
}

void DebugLog::writeStatement(const QString &statement)
{
    LockOrder::MutexLocker locker(&m_mutex);
    const bool rotate = shouldRotate();
    // The stream has no device before the first statement and after close(), so a statement that
    // follows close() opens the log again.
    if (rotate || !m_stream.device()) {
        if (rotate)
            closeInternal();
        m_device = openLog();
        m_stream.setDevice(m_device);
        m_stream.setCodec("UTF-8");
        if (rotate) {
            // m_mutex is already held here, hence the unlocked variant.
            m_stream << '\n'
                     << logHeaderUnlocked(CodeLocation()) << " rotated log. app version "
                     << QCoreApplication::applicationVersion();
        }
    }
    m_stream << '\n' << statement;
    // Flushed per statement, so that text does not linger in the stream's buffer.
    m_stream.flush();
}

QString DebugLog::logHeader(const CodeLocation &location) const
{
    LockOrder::MutexLocker locker(&m_mutex);
    return logHeaderUnlocked(location);
}

QString DebugLog::logHeaderUnlocked(const CodeLocation &location) const
{
    QString head = QStringLiteral("-- ")
                   + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                   + QLatin1Char(' ') + location.toString(CodeLocation::MethodName);
    // The items are called with m_mutex held, once for every header built.
    for (const HeaderItem &item : m_headerItems)
        head += QStringLiteral(" - ") + QString::fromUtf8(item());
    head += QLatin1Char(':');
    return head;
}

void DebugLog::addLogHeaderInfo(const HeaderItem &item)
{
    LockOrder::MutexLocker locker(&m_mutex);
    m_headerItems.append(item);
}

void DebugLog::close()
{
    LockOrder::MutexLocker locker(&m_mutex);
    closeInternal();
}

void DebugLog::closeInternal()
{
    if (!m_device)
        return;
    m_stream.flush();
    // The stream lets go of the device before it is deleted, or it would keep a dangling pointer.
    m_stream.setDevice(nullptr);
    delete m_device;
    m_device = nullptr;
}
