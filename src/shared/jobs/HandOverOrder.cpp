#include "shared/jobs/HandOverOrder.h"

#ifdef CORVANTA_HAND_OVER_ORDER

#include <QCoreApplication>

#include <pthread.h>

#include <sanitizer/tsan_interface.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

// Threads Qt starts for itself, for network access managers, that run no
// code of ours: bearer management, its D-Bus connection, and the one that
// runs the HTTP connections. Qt hands data to and from them under its own
// locks; what they touch is Qt's.
bool isQtServiceThread(const QThread *thread)
{
    const QString name = thread->objectName();
    return name == QLatin1String("Qt bearer thread")
            || name == QLatin1String("QNetworkAccessManager thread")
            || qstrcmp(thread->metaObject()->className(), "QDBusConnectionManager") == 0;
}

// A thread must not end while ignored, yet Qt still frees what it was handed
// (events posted to it, its event dispatcher) after the thread's finished()
// and after its run() returns, in its own thread-data destructor. A key made
// after Qt's has its destructor run after Qt's at thread exit, and the
// sanitizer's own thread end comes later still.
void endIgnoring(void *)
{
    __tsan_ignore_thread_end();
}

bool ignoreUntilThreadEnd()
{
    static pthread_key_t key;
    static const bool keyMade = pthread_key_create(&key, endIgnoring) == 0;
    if (!keyMade)
        return false;
    static int marker = 0;
    return pthread_setspecific(key, &marker) == 0;
}

// Runs before Qt delivers any event, sent or posted, on the receiver's
// thread: before the generated code reads the receiver or the event.
bool acquireOnDelivery(void **data)
{
    thread_local bool seen = false;
    if (!seen) {
        seen = true;
        QThread *thread = QThread::currentThread();
        if (isQtServiceThread(thread) && ignoreUntilThreadEnd())
            __tsan_ignore_thread_begin();
    }
    __tsan_acquire(data[0]);
    return false;
}

} // namespace

namespace HandOverOrder {

void installDeliveryHook()
{
    static const bool installed
            = QInternal::registerCallback(QInternal::EventNotifyCallback, acquireOnDelivery);
    Q_UNUSED(installed)
}

void sent(const void *channel)
{
    __tsan_release(const_cast<void *>(channel));
}

void received(const void *channel)
{
    __tsan_acquire(const_cast<void *>(channel));
}

void beginPosting(QObject *receiver)
{
    installDeliveryHook();
    sent(receiver);
    __tsan_ignore_thread_begin();
}

void endPosting()
{
    __tsan_ignore_thread_end();
}

} // namespace HandOverOrder

#endif
