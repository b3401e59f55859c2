/*
 * Keeps one table for the process that maps a hashed key to the earliest time for its next call.
 * holdOff() moves that time and waitFor() reports what is left of it, both under one mutex, so
 * threads may call them freely. Neither sleeps: the caller does the waiting.
 */
#include "network/RequestPacing.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// On a monotonic clock: a change of the wall clock moves no wait.
class RequestPacingTable
{
public:
    static RequestPacingTable &instance()
    {
        static RequestPacingTable table;
        return table;
    }

    qint64 waitFor(const QString &key)
    {
        const QMutexLocker locker(&m_mutex);
        // An unknown key yields 0, which is never later than the clock, so there is no wait.
        const qint64 until = m_notBefore.value(keyHash(key), 0);
        return qMax<qint64>(0, until - m_clock.elapsed());
    }

    void holdOff(const QString &key, qint64 milliseconds)
    {
        const QMutexLocker locker(&m_mutex);
        qint64 &until = m_notBefore[keyHash(key)];
        // A shorter wait never cuts a longer one: 5000 ms set at 1000 gives 6000, and 2000 ms set
        // at 2000 leaves it there.
        until = qMax(until, m_clock.elapsed() + milliseconds);
    }

private:
    RequestPacingTable() { m_clock.start(); }

    static QByteArray keyHash(const QString &key)
    {
        return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    }

    QMutex m_mutex;
    QElapsedTimer m_clock;
    QHash<QByteArray, qint64> m_notBefore;
};

} // namespace

qint64 RequestPacing::waitFor(const QString &key)
{
    return RequestPacingTable::instance().waitFor(key);
}

void RequestPacing::holdOff(const QString &key, qint64 milliseconds)
{
    RequestPacingTable::instance().holdOff(key, milliseconds);
}

qint64 RequestPacing::waitSeconds(const QByteArray &value)
{
    bool ok = false;
    // A Retry-After given as an HTTP date does not parse as a number and so gives -1.
    const qint64 seconds = value.trimmed().toLongLong(&ok);
    return ok && seconds >= 0 ? seconds : -1;
}
