#pragma once

#include <QMutex>
#include <QReadWriteLock>

#include "shared/jobs/HandOverOrder.h"

#ifdef CORVANTA_HAND_OVER_ORDER
#include <sanitizer/tsan_interface.h>
#endif

// Lockers for Qt's locks that tell the thread sanitizer what the lock
// orders. When a lock is contended, Qt takes and hands it on inside its
// library, which the sanitizer does not see into in a Qt that was not built
// with it; without these marks the values the lock guards would look raced.
// Outside a thread sanitizer build they are plain lockers.
namespace LockOrder {

namespace Internal {

template<typename Lock, typename Take>
class AnnotatedLocker
{
public:
    AnnotatedLocker(Lock *lock, bool shared, Take take)
        : m_lock(lock)
        , m_flags(lockFlags(shared))
    {
#ifdef CORVANTA_HAND_OVER_ORDER
        __tsan_mutex_pre_lock(m_lock, m_flags);
#endif
        take(m_lock);
#ifdef CORVANTA_HAND_OVER_ORDER
        __tsan_mutex_post_lock(m_lock, m_flags, 0);
#endif
    }

    ~AnnotatedLocker()
    {
#ifdef CORVANTA_HAND_OVER_ORDER
        __tsan_mutex_pre_unlock(m_lock, m_flags);
#endif
        m_lock->unlock();
#ifdef CORVANTA_HAND_OVER_ORDER
        __tsan_mutex_post_unlock(m_lock, m_flags);
#endif
    }

    AnnotatedLocker(const AnnotatedLocker &) = delete;
    AnnotatedLocker &operator=(const AnnotatedLocker &) = delete;

private:
    static unsigned lockFlags(bool shared)
    {
#ifdef CORVANTA_HAND_OVER_ORDER
        return shared ? unsigned(__tsan_mutex_read_lock) : 0u;
#else
        Q_UNUSED(shared)
        return 0;
#endif
    }

    Lock *m_lock;
    const unsigned m_flags;
};

inline void lockForRead(QReadWriteLock *lock)
{
    lock->lockForRead();
}
inline void lockForWrite(QReadWriteLock *lock)
{
    lock->lockForWrite();
}
template<typename Mutex>
void lockMutex(Mutex *mutex)
{
    mutex->lock();
}

} // namespace Internal

class ReadLocker : public Internal::AnnotatedLocker<QReadWriteLock, void (*)(QReadWriteLock *)>
{
public:
    explicit ReadLocker(QReadWriteLock *lock)
        : AnnotatedLocker(lock, true, Internal::lockForRead)
    { }
};

class WriteLocker : public Internal::AnnotatedLocker<QReadWriteLock, void (*)(QReadWriteLock *)>
{
public:
    explicit WriteLocker(QReadWriteLock *lock)
        : AnnotatedLocker(lock, false, Internal::lockForWrite)
    { }
};

// For a QMutex or a QRecursiveMutex.
template<typename Mutex>
class MutexLocker : public Internal::AnnotatedLocker<Mutex, void (*)(Mutex *)>
{
public:
    explicit MutexLocker(Mutex *mutex)
        : Internal::AnnotatedLocker<Mutex, void (*)(Mutex *)>(mutex, false,
                                                              Internal::lockMutex<Mutex>)
    { }
};

} // namespace LockOrder
