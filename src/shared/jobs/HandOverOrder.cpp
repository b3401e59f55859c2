#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/WatchedPoolRun.h"

#ifdef CORVANTA_HAND_OVER_ORDER

#include <QCoreApplication>
#include <QThreadPool>

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

#include <sanitizer/tsan_interface.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

// Qt's spy on every signal emitted and slot called, as Qt 5.14 and later
// declare it in its private headers.
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject *caller, int signalOrMethodIndex, void **argv);
    using EndCallback = void (*)(QObject *caller, int signalOrMethodIndex);
    BeginCallback signalBegin;
    BeginCallback slotBegin;
    EndCallback signalEnd;
    EndCallback slotEnd;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbackSet);

namespace {

// Threads Qt starts for itself, for network access managers, that run no
// code of ours: bearer management, its D-Bus connection, and the one that
// runs the HTTP connections. Qt hands data to and from them under its own
// locks; what they touch is Qt's.
bool isQtServiceThread(const QThread *thread)
{
    const QString name = thread->objectName();
    const char *className = thread->metaObject()->className();
    return name == QLatin1String("Qt bearer thread")
            || name == QLatin1String("QNetworkAccessManager thread")
            || qstrcmp(className, "QDBusConnectionManager") == 0
            // Every file system model (file dialogs, folder trees) reads
            // the files' details on a thread of its own.
            || qstrcmp(className, "QFileInfoGatherer") == 0
            // On X11, the thread that reads the display's events: it hands
            // them to the GUI thread, which frees them, through a list of
            // Qt's own.
            || qstrcmp(className, "QXcbEventQueue") == 0;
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

// The key whose value, while set, ends the thread's ignoring at its exit;
// null when it could not be made.
pthread_key_t *ignoreEndKey()
{
    static pthread_key_t key;
    static const bool keyMade = pthread_key_create(&key, endIgnoring) == 0;
    return keyMade ? &key : nullptr;
}

bool ignoreUntilThreadEnd()
{
    static int marker = 0;
    pthread_key_t *key = ignoreEndKey();
    return key && pthread_setspecific(*key, &marker) == 0;
}

// Set while a pool thread is between two runs of ours.
int betweenPoolRuns = 0;

// Set on a pool thread while it runs a function of ours.
thread_local bool inPoolRun = false;

// What Qt's own threads did before they were left out, their start-up, is
// handed over on QThread's meta-object to whoever deletes their owner
// (receivedQtThreadStarts).
const void *const qtServiceThreadStarts = &QThread::staticMetaObject;

// Set on a Qt service thread once it is left out.
thread_local bool leftOutQtServiceThread = false;

// Once per thread, on its first event or its first own signal.
void ignoreIfQtServiceThread()
{
    thread_local bool seen = false;
    if (seen)
        return;
    seen = true;
    // The thread object is Qt's, and its owner may delete it once it has
    // waited for the thread, an order the sanitizer does not see: what is
    // read of it here is left out of its view.
    __tsan_ignore_thread_begin();
    QThread *thread = QThread::currentThread();
    const bool service = isQtServiceThread(thread);
    const bool pooled = !service && QThreadPool::globalInstance()->contains(thread);
    __tsan_ignore_thread_end();
    if (service && ignoreUntilThreadEnd()) {
        leftOutQtServiceThread = true;
        HandOverOrder::sent(qtServiceThreadStarts);
        __tsan_ignore_thread_begin();
    } else if (pooled && !inPoolRun) {
        // Qt splits image conversions and scaling into runs on the global
        // pool too, ordered by its own locks: a pool thread is out of view
        // until its first run of ours, as it is between two of them. One
        // first seen inside a run of ours is left out when that run ends.
        WatchedPoolRun::leavePoolRun();
    }
}

// Runs before Qt delivers any event, sent or posted, on the receiver's
// thread: before the generated code reads the receiver or the event.
bool acquireOnDelivery(void **data)
{
    ignoreIfQtServiceThread();
    __tsan_acquire(data[0]);
    return false;
}

// A thread emits started() on itself before its event loop begins: Qt's
// own threads are left out from there on.
void onSignal(QObject *caller, int, void **)
{
    if (caller == QThread::currentThread())
        ignoreIfQtServiceThread();
}

// Chromium inside Qt WebEngine (the citation processor) starts threads of
// its own with pthread_create. They run no code of ours, yet post events to
// the GUI thread and free the Qt values it hands them, all inside Qt and
// Chromium, neither built with the sanitizer: left out of its view from
// their first instruction, as Qt's own threads are above.
bool isWebEngineCode(const void *address)
{
    Dl_info info;
    return dladdr(address, &info) != 0 && info.dli_fname
            && std::strstr(info.dli_fname, "libQt5WebEngineCore.so") != nullptr;
}

struct LeftOutStart
{
    void *(*start)(void *);
    void *argument;
};

void *runLeftOut(void *data)
{
    const LeftOutStart leftOut = *static_cast<LeftOutStart *>(data);
    delete static_cast<LeftOutStart *>(data);
    if (ignoreUntilThreadEnd())
        __tsan_ignore_thread_begin();
    return leftOut.start(leftOut.argument);
}

} // namespace

// Every pthread_create of the process comes here first (the executable's
// definition comes before the libraries'); all go on to the sanitizer's own.
// A thread a left-out Qt service thread starts is Qt's too (the host name
// look-ups the HTTP thread hands its request's host to): it is left out from
// its start, as the thread that hands it its work is.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*start)(void *), void *argument)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto create =
            reinterpret_cast<Create>(dlsym(RTLD_DEFAULT, "__interceptor_pthread_create"));
    // A thread is known for Qt's own by its first signal, so the spy goes
    // in before any thread starts.
    HandOverOrder::installDeliveryHook();
    if (!leftOutQtServiceThread && !isWebEngineCode(__builtin_return_address(0)))
        return create(thread, attributes, start, argument);
    auto *leftOut = new LeftOutStart {start, argument};
    const int result = create(thread, attributes, runLeftOut, leftOut);
    if (result != 0)
        delete leftOut;
    return result;
}

void WatchedPoolRun::enterPoolRun()
{
    inPoolRun = true;
    pthread_key_t *key = ignoreEndKey();
    if (key && pthread_getspecific(*key) == &betweenPoolRuns) {
        pthread_setspecific(*key, nullptr);
        __tsan_ignore_thread_end();
    }
}

void WatchedPoolRun::leavePoolRun()
{
    inPoolRun = false;
    pthread_key_t *key = ignoreEndKey();
    if (key && pthread_setspecific(*key, &betweenPoolRuns) == 0)
        __tsan_ignore_thread_begin();
}

namespace HandOverOrder {

void installDeliveryHook()
{
    static const bool installed =
            QInternal::registerCallback(QInternal::EventNotifyCallback, acquireOnDelivery);
    Q_UNUSED(installed)
    // Qt keeps one spy, and the test framework clears it at the end of
    // each test class: it goes in again every time.
    static QSignalSpyCallbackSet spy {onSignal, nullptr, nullptr, nullptr};
    qt_register_signal_spy_callbacks(&spy);
}

void sent(const void *channel)
{
    __tsan_release(const_cast<void *>(channel));
}

void received(const void *channel)
{
    __tsan_acquire(const_cast<void *>(channel));
}

void receivedQtThreadStarts()
{
    received(qtServiceThreadStarts);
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
