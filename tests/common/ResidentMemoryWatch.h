#pragma once

#include <QAtomicInteger>
#include <QFile>
#include <QScopedPointer>
#include <QThread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANTA_SANITIZER_ALLOCATOR
// The sanitizer's count of the bytes allocated and not yet freed (GCC ships
// no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The largest resident size seen while it lives, sampled from /proc.
class ResidentMemoryWatch
{
public:
    ResidentMemoryWatch()
        : m_start(resident())
        , m_thread(QThread::create([this] {
            while (!m_stop.loadRelaxed()) {
                m_peak.storeRelaxed(qMax(m_peak.loadRelaxed(), resident()));
                QThread::msleep(2);
            }
        }))
    {
        m_thread->start();
    }
    ~ResidentMemoryWatch() { stop(); }
    // Growth over the start, in bytes.
    qint64 stop()
    {
        m_stop.storeRelaxed(1);
        m_thread->wait();
        return m_peak.loadRelaxed() - m_start;
    }

private:
    static qint64 resident()
    {
#ifdef CORVANTA_SANITIZER_ALLOCATOR
        // The sanitizers keep freed blocks aside for a while and map shadow
        // memory for every address touched, so the process's size says
        // little of what is held; the bytes allocated and not yet freed do.
        return qint64(__sanitizer_get_current_allocated_bytes());
#else
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        return statm.readAll().split(' ').value(1).toLongLong() * 4096;
#endif
    }
    qint64 m_start;
    QAtomicInteger<qint64> m_peak {0};
    QAtomicInt m_stop {0};
    QScopedPointer<QThread> m_thread;
};
