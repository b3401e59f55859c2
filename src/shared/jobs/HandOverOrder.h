#pragma once

#include <QObject>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
#define CORVANTA_HAND_OVER_ORDER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANTA_HAND_OVER_ORDER 1
#endif
#endif

// Tells the thread sanitizer that a queued hand-over to another thread (a
// posted call, a blocking queued call) orders what the sending thread did
// before what the receiving thread does. Qt carries that order through its
// own futex-based locks, which the sanitizer cannot see in a Qt that was not
// built with it, so without these marks every value handed over, and the
// posted event itself, would look raced. They do nothing outside a thread
// sanitizer build.
namespace HandOverOrder {

#ifdef CORVANTA_HAND_OVER_ORDER
// Marks every event delivered as received on its receiver, and leaves the
// threads Qt runs for itself (network bearer management, D-Bus, HTTP) out of
// the sanitizer's view. Posting installs it; so does whatever starts those
// threads, before it starts them.
void installDeliveryHook();
// For a hand-over of another kind, such as the answer to a blocking call: the
// channel is any address both sides agree on; the sender marks it sent after
// its last write, the receiver received before its first read.
void sent(const void *channel);
void received(const void *channel);
// Deleting a QNetworkAccessManager deletes Qt's HTTP thread and, with it or
// later, what the thread made while it started; Qt orders that after the
// thread's end in a way the sanitizer cannot see. The thread hands its
// start-up over when it is left out of view; whoever deletes a manager calls
// this first.
void receivedQtThreadStarts();
void beginPosting(QObject *receiver);
void endPosting();
// The object whose signal a queued call event carries; null for a call
// posted by other means.
const QObject *queuedSignalSender(const QEvent *event);
// Whether the sender of that event waits until it is delivered.
bool queuedSignalBlocks(const QEvent *event);
#else
inline void installDeliveryHook() { }
inline void sent(const void *) { }
inline void received(const void *) { }
inline void receivedQtThreadStarts() { }
#endif

// Runs `postCall`, which queues a call for `receiver` (QMetaObject::invokeMethod
// with a queued or blocking connection). Every event the receiver gets from
// then on sees what this thread did before. The event and the copies of the
// arguments Qt makes while posting are left to Qt: the sanitizer follows
// neither their hand-over nor their release.
template<typename Post>
void post(QObject *receiver, Post &&postCall)
{
#ifdef CORVANTA_HAND_OVER_ORDER
    if (QThread::currentThread() != receiver->thread()) {
        beginPosting(receiver);
        postCall();
        endPosting();
        return;
    }
#else
    Q_UNUSED(receiver)
#endif
    postCall();
}

// Calls `function` on `receiver`'s thread: at once when that is this thread,
// otherwise through a queued call that post() orders.
template<typename Call>
void call(QObject *receiver, Call function)
{
    post(receiver,
         [&] { QMetaObject::invokeMethod(receiver, std::move(function), Qt::AutoConnection); });
}

} // namespace HandOverOrder
