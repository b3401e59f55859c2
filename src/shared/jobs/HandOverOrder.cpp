#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/WatchedPoolRun.h"

#ifdef CORVANTA_HAND_OVER_ORDER

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

class QSemaphore;

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include <sanitizer/tsan_interface.h>

extern "C" void AnnotateIgnoreSyncBegin(const char *file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char *file, int line);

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
Q_CORE_EXPORT extern quintptr qtHookData[];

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

// Whether this thread is left out of the tool's view now.
bool outOfView()
{
    pthread_key_t *key = ignoreEndKey();
    return key && pthread_getspecific(*key) != nullptr;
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

// Queued signals. Qt copies a queued signal's arguments and makes its event
// on the emitting thread in the middle of the emission, after the spy's
// signal-begin call and before its signal-end call, and hands them over under
// its own lock. So a sender's signals are marked sent at both ends of each
// emission, on the sender's channel (below), and a queued call's delivery
// on another thread waits until no emission of its sender is under way
// before it marks the channel received. The wait is bounded: an emission
// whose direct slots wait for the receiving thread would otherwise never end.
// Direct slots that run on the emitting thread after Qt queued the call are
// thereby ordered before the queued slot, as they are in this run.

// The channel a sender's signals are handed over on, one of a table of the
// process's own: marks kept on a worker job's own address were seen lost
// between the emitting thread and the receiving one. Two senders that share
// a channel order each other's queued signals too, which only hides races.
char signalChannels[1 << 16];
const void *signalChannel(const QObject *sender)
{
    return &signalChannels[(reinterpret_cast<quintptr>(sender) >> 4) & 0xffff];
}

// Emissions under way, counted per sender. Its lock is kept out of the
// tool's view: the counts order nothing, the channels do.
struct EmissionsUnderWay
{
    std::mutex mutex;
    QHash<const QObject *, int> count;
};

EmissionsUnderWay &emissionsUnderWay()
{
    static auto *const emissions = new EmissionsUnderWay;
    return *emissions;
}

template<typename Use>
auto withEmissionsUnderWay(Use use)
{
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    __tsan_ignore_thread_begin();
    EmissionsUnderWay &emissions = emissionsUnderWay();
    std::unique_lock<std::mutex> lock(emissions.mutex);
    const auto result = use(emissions.count);
    lock.unlock();
    __tsan_ignore_thread_end();
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
    return result;
}

// The senders this thread is emitting for, innermost last. Plain data: Qt
// emits on a thread after its thread-local objects are gone. An emission
// deeper than the limit is counted, not kept.
constexpr int emittingDepthLimit = 64;
thread_local const QObject *emittingHere[emittingDepthLimit];
thread_local int emittingDepth = 0;

bool emittingOnThisThread(const QObject *sender)
{
    for (int i = std::min(emittingDepth, emittingDepthLimit) - 1; i >= 0; --i) {
        if (emittingHere[i] == sender)
            return true;
    }
    return false;
}

void beginEmittingHere(const QObject *sender)
{
    if (emittingDepth < emittingDepthLimit)
        emittingHere[emittingDepth] = sender;
    ++emittingDepth;
}

// Drops the innermost emission of the sender, or all of them.
void endEmittingHere(const QObject *sender, bool all)
{
    if (emittingDepth > emittingDepthLimit) {
        if (!all)
            --emittingDepth;
        return;
    }
    for (int i = emittingDepth - 1; i >= 0; --i) {
        if (emittingHere[i] != sender)
            continue;
        std::copy(emittingHere + i + 1, emittingHere + emittingDepth, emittingHere + i);
        --emittingDepth;
        if (!all)
            return;
    }
}

// Qt inserts a queued call into the receiving thread's list of posted
// events, and takes delivered ones out of it, by moving the list's entries
// with memmove under the list's own lock, which the tool does not see. So
// on a thread other than the GUI thread, while it emits and is not inside a
// slot Qt announces, the memmoves Qt's core library makes are left out of
// the tool's view (memmove below): the list's entries are Qt's. A slot that
// takes a functor is not announced: Qt's own memmoves inside it, on the
// program's values too, are left out as well.
thread_local int slotDepth = 0;
thread_local bool emittingOffGuiThread = false;

// Whether this thread is not the application's, once the application is.
bool offGuiThread()
{
    thread_local int known = 0; // 1: the GUI thread, 2: another one
    if (known == 0) {
        __tsan_ignore_thread_begin();
        const QCoreApplication *application = QCoreApplication::instance();
        if (application)
            known = QThread::currentThread() == application->thread() ? 1 : 2;
        __tsan_ignore_thread_end();
    }
    return known == 2;
}

// The code of Qt's core library, found once before the spy goes in.
std::atomic<quintptr> qtCoreCodeBegin {0};
std::atomic<quintptr> qtCoreCodeEnd {0};

void findQtCoreCode()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<const void *>(&qVersion), &info) == 0 || !info.dli_fbase)
        return;
    const quintptr base = reinterpret_cast<quintptr>(info.dli_fbase);
    dl_iterate_phdr(
            [](dl_phdr_info *module, size_t, void *data) {
                const quintptr wanted = *static_cast<const quintptr *>(data);
                if (module->dlpi_addr != wanted)
                    return 0;
                for (int i = 0; i < module->dlpi_phnum; ++i) {
                    const ElfW(Phdr) &segment = module->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                        continue;
                    const quintptr begin = module->dlpi_addr + segment.p_vaddr;
                    qtCoreCodeEnd.store(begin + segment.p_memsz);
                    qtCoreCodeBegin.store(begin);
                    return 1;
                }
                return 1;
            },
            const_cast<quintptr *>(&base));
}

bool inQtCoreCode(const void *address)
{
    const quintptr at = reinterpret_cast<quintptr>(address);
    return at >= qtCoreCodeBegin.load(std::memory_order_relaxed)
            && at < qtCoreCodeEnd.load(std::memory_order_relaxed);
}

bool leavesQtMovesOut()
{
    return emittingOffGuiThread && emittingDepth > slotDepth;
}

void waitForEmissionEnd(const QObject *sender)
{
    if (emittingOnThisThread(sender))
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (withEmissionsUnderWay([sender](const QHash<const QObject *, int> &count) {
               return count.contains(sender);
           })
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Runs before Qt delivers any event, sent or posted, on the receiver's
// thread: before the generated code reads the receiver or the event.
bool acquireOnDelivery(void **data)
{
    ignoreIfQtServiceThread();
    __tsan_acquire(data[0]);
    // The event is Qt's, made on the sending thread: read here out of view.
    __tsan_ignore_thread_begin();
    const auto *event = static_cast<const QEvent *>(data[1]);
    const QObject *sender = event ? HandOverOrder::queuedSignalSender(event) : nullptr;
    const bool blocking = sender && HandOverOrder::queuedSignalBlocks(event);
    __tsan_ignore_thread_end();
    if (sender) {
        // A blocking call's sender waits for this delivery inside its
        // emission.
        if (!blocking)
            waitForEmissionEnd(sender);
        __tsan_acquire(const_cast<void *>(signalChannel(sender)));
    }
    return false;
}

// Qt calls no signal-end spy for an emission whose sender a slot deleted:
// each object's end drops what its emissions left, so that an object made
// later at the same address is not taken for one still emitting.
using RemoveObjectHook = void (*)(QObject *);
RemoveObjectHook otherRemoveObjectHook = nullptr;

void onObjectRemoved(QObject *object)
{
    if (otherRemoveObjectHook)
        otherRemoveObjectHook(object);
    // Only an object deleted inside its own emission on this thread has any.
    if (!emittingOnThisThread(object))
        return;
    endEmittingHere(object, true);
    withEmissionsUnderWay(
            [object](QHash<const QObject *, int> &count) { return count.remove(object); });
}

// Qt keeps one spy on signals and slots. The test framework sets its own
// (its signal dumper) for each test class and clears it after: ours stays
// in, and hands every call on to the one set in its place.
std::atomic<QSignalSpyCallbackSet *> otherSpy {nullptr};

// A thread emits started() on itself before its event loop begins: Qt's
// own threads are left out from there on.
void onSignalBegin(QObject *caller, int index, void **arguments)
{
    if (QSignalSpyCallbackSet *other = otherSpy.load(std::memory_order_relaxed))
        if (other->signalBegin)
            other->signalBegin(caller, index, arguments);
    if (caller == QThread::currentThread())
        ignoreIfQtServiceThread();
    __tsan_release(const_cast<void *>(signalChannel(caller)));
    // What a thread out of view makes while emitting is out of view too:
    // its queued calls need no wait.
    if (!outOfView()) {
        withEmissionsUnderWay(
                [caller](QHash<const QObject *, int> &count) { return ++count[caller]; });
    }
    beginEmittingHere(caller);
    emittingOffGuiThread = offGuiThread();
}

void onSignalEnd(QObject *caller, int index)
{
    if (QSignalSpyCallbackSet *other = otherSpy.load(std::memory_order_relaxed))
        if (other->signalEnd)
            other->signalEnd(caller, index);
    __tsan_release(const_cast<void *>(signalChannel(caller)));
    endEmittingHere(caller, false);
    if (outOfView())
        return;
    withEmissionsUnderWay([caller](QHash<const QObject *, int> &count) {
        const auto found = count.find(caller);
        if (found != count.end() && --found.value() == 0)
            count.erase(found);
        return 0;
    });
}

void onSlotBegin(QObject *caller, int index, void **arguments)
{
    ++slotDepth;
    if (QSignalSpyCallbackSet *other = otherSpy.load(std::memory_order_relaxed))
        if (other->slotBegin)
            other->slotBegin(caller, index, arguments);
}

void onSlotEnd(QObject *caller, int index)
{
    if (QSignalSpyCallbackSet *other = otherSpy.load(std::memory_order_relaxed))
        if (other->slotEnd)
            other->slotEnd(caller, index);
    // A slot that began before the spy went in ends with no begin counted.
    if (slotDepth > 0)
        --slotDepth;
}

// Qt reads the spy once per emission, so the two ends of one always pair.
QSignalSpyCallbackSet ourSpy {onSignalBegin, onSlotBegin, onSignalEnd, onSlotEnd};

void registerSignalSpy()
{
    using Register = void (*)(QSignalSpyCallbackSet *);
    static const auto qtRegister = reinterpret_cast<Register>(
            dlvsym(RTLD_NEXT, "_Z32qt_register_signal_spy_callbacksP21QSignalSpyCallbackSet",
                   "Qt_5"));
    if (qtRegister)
        qtRegister(&ourSpy);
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

// Calls from other libraries (the test framework) to set Qt's spy come here
// first, as pthread_create does above.
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbackSet)
{
    if (callbackSet != &ourSpy)
        otherSpy.store(callbackSet, std::memory_order_relaxed);
    registerSignalSpy();
}

// Every memmove of the process comes here first, as pthread_create does
// above; the ones Qt's core library makes while a worker thread posts a
// queued call (see leavesQtMovesOut) are made out of the tool's view.
extern "C" void *__interceptor_memmove(void *destination, const void *source, size_t size);

extern "C" void *memmove(void *destination, const void *source, size_t size)
{
    if (!leavesQtMovesOut() || !inQtCoreCode(__builtin_return_address(0)))
        return __interceptor_memmove(destination, source, size);
    __tsan_ignore_thread_begin();
    void *const result = __interceptor_memmove(destination, source, size);
    __tsan_ignore_thread_end();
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
    // Qt's hook on every object's end, as its private headers declare it:
    // the fifth entry of an array Qt exports for debugging tools.
    static const bool removeHookSet = [] {
        constexpr int removeObjectIndex = 4;
        otherRemoveObjectHook = reinterpret_cast<RemoveObjectHook>(qtHookData[removeObjectIndex]);
        qtHookData[removeObjectIndex] = reinterpret_cast<quintptr>(&onObjectRemoved);
        return true;
    }();
    Q_UNUSED(removeHookSet)
    static const bool qtCoreFound = [] {
        findQtCoreCode();
        return true;
    }();
    Q_UNUSED(qtCoreFound)
    static const bool installed =
            QInternal::registerCallback(QInternal::EventNotifyCallback, acquireOnDelivery);
    Q_UNUSED(installed)
    registerSignalSpy();
}

// Qt 5.15 lays a queued call's event out as QAbstractMetaCallEvent in its
// private headers: the signal's index, its sender, and the semaphore a
// blocking call's sender waits on, after the event.
// Deriving from QEvent gives the mirror the same layout rules.
static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 14, 0) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0),
              "the queued call event's layout is Qt 5.14's and 5.15's");
struct MetaCallEventLayout : QEvent
{
    int signalId;
    const QObject *sender;
    QSemaphore *semaphore;
};

const QObject *queuedSignalSender(const QEvent *event)
{
    if (event->type() != QEvent::MetaCall)
        return nullptr;
    return static_cast<const MetaCallEventLayout *>(event)->sender;
}

bool queuedSignalBlocks(const QEvent *event)
{
    return event->type() == QEvent::MetaCall
            && static_cast<const MetaCallEventLayout *>(event)->semaphore != nullptr;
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
