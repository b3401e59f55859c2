/*
 * Keeps the observers of one document and tracks which removal call-backs are still running. The
 * list and the record of running calls are guarded by the shared observer mutex, but a call-back
 * runs without it, so that it may itself observe or unobserve. For that, beginCall() notes the
 * call while the mutex is held, and endCall() takes the mutex again, drops the note and wakes the
 * threads in waitForCallsOnOtherThreads().
 */
#include "DocumentObserverList.h"

#include <condition_variable>
#include <thread>
#include <vector>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "data/DocumentObserverListInternal.h"

namespace {

// The thread is kept so that a wait can leave out calls on the waiting thread itself.
struct ObserverCallInProgress
{
    DocumentObserver *observer;
    std::thread::id thread;
};

// Guarded by the observer mutex. Entries are matched by address only, so an
// observer that deletes itself inside its call-back leaves nothing dangling.
std::vector<ObserverCallInProgress> &observerCallsInProgress()
{
    static std::vector<ObserverCallInProgress> calls;
    return calls;
}

// One condition for all observers, so a waiter can be woken by the end of another observer's call
// and has to test again.
std::condition_variable &observerCallEnded()
{
    static std::condition_variable condition;
    return condition;
}

// The caller holds the observer mutex.
bool observerHasCallsOnOtherThreads(DocumentObserver *observer)
{
    const std::thread::id current = std::this_thread::get_id();
    for (const ObserverCallInProgress &call : observerCallsInProgress()) {
        if (call.observer == observer && call.thread != current)
            return true;
    }
    return false;
}

} // namespace

DocumentObserverList::DocumentObserverList(Document *document)
    : m_document(document)
{ }

// Tells each observer to forget the document, under one lock with clearing the list.
// documentIsGone() takes no lock itself; locking the mutex a second time on this thread would not
// be allowed.
DocumentObserverList::~DocumentObserverList()
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    Document *document = m_document;
    m_document = nullptr;
    for (DocumentObserver *observer : qAsConst(m_observers))
        observer->documentIsGone(document);
    m_observers.clear();
}

// Empty once the list is being destroyed or the document's count has reached 0.
QExplicitlySharedDataPointer<Document> DocumentObserverList::document() const
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    return m_document ? strongReference(m_document) : Document::Pointer();
}

void DocumentObserverList::add(DocumentObserver *observer)
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    addLocked(observer);
}

void DocumentObserverList::remove(DocumentObserver *observer)
{
    std::unique_lock<std::mutex> lock(*DocumentObserverListInternal::observerMutex());
    if (!removeLocked(observer))
        return;
    // Keeps the document alive through the call-back after the mutex is released. For a document
    // already being destroyed there is no reference and no call-back, though the observer has been
    // removed.
    const Document::Pointer document
            = m_document ? strongReference(m_document) : Document::Pointer();
    if (!document)
        return;
    // Noted before the unlock: otherwise another thread could find no running call in between and
    // destroy the observer just before it is used below.
    beginCall(observer);
    lock.unlock();
    DocumentObserver::ThreadHandOver *handOver = observer->m_threadHandOver;
    if (handOver && handOver->handsOver()) {
        // No longer registered by now: delivered whether observed or not.
        handOver->post(
                document, [observer, document] { observer->onDocumentRemoved(document); }, false);
    } else {
        observer->onDocumentRemoved(document);
    }
    endCall(observer);
}

bool DocumentObserverList::contains(DocumentObserver *observer) const
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    return m_observers.contains(observer);
}

bool DocumentObserverList::isEmpty() const
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    return m_observers.isEmpty();
}

QExplicitlySharedDataPointer<Document> DocumentObserverList::strongReference(Document *document)
{
    // A document whose count reached 0 is being destroyed on some thread and
    // only waits for the mutex to leave its observers: never revive it.
    int count = document->ref.loadAcquire();
    // Raises the count only if it still has the value that was read; on failure count receives the
    // current value and the loop tries again. From 1 it goes to 2 by hand, to 3 with the pointer
    // and back to 2 with deref(), which leaves one reference for the caller.
    while (count > 0) {
        if (document->ref.testAndSetOrdered(count, count + 1, count)) {
            Document::Pointer pointer(document);
            document->ref.deref();
            return pointer;
        }
    }
    return Document::Pointer();
}

// Needs the mutex held by the caller, unlike endCall(), which takes it.
void DocumentObserverList::beginCall(DocumentObserver *observer)
{
    observerCallsInProgress().push_back({observer, std::this_thread::get_id()});
}

void DocumentObserverList::endCall(DocumentObserver *observer)
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    std::vector<ObserverCallInProgress> &calls = observerCallsInProgress();
    const std::thread::id current = std::this_thread::get_id();
    // Erases a single entry, searching from the newest. Nested calls to one observer on the same
    // thread have an entry each, so the outer one stays noted when the inner one ends.
    for (auto it = calls.end(); it != calls.begin();) {
        --it;
        if (it->observer == observer && it->thread == current) {
            calls.erase(it);
            break;
        }
    }
    observerCallEnded().notify_all();
}

// The wait releases the lock while it sleeps and holds it again on return. Calls on the current
// thread do not count, since an observer that leaves from inside its own call-back would otherwise
// wait for itself.
void DocumentObserverList::waitForCallsOnOtherThreads(DocumentObserver *observer,
                                                      std::unique_lock<std::mutex> &lock)
{
    observerCallEnded().wait(lock,
                             [observer] { return !observerHasCallsOnOtherThreads(observer); });
}

// The caller holds the mutex, as for removeLocked(). False means the observer was already
// registered, so it is never listed twice and one removal is enough.
bool DocumentObserverList::addLocked(DocumentObserver *observer)
{
    if (m_observers.contains(observer))
        return false;
    m_observers.append(observer);
    return true;
}

bool DocumentObserverList::removeLocked(DocumentObserver *observer)
{
    return m_observers.removeOne(observer);
}
