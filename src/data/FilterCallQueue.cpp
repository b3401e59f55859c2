#include "data/FilterCallQueue.h"

#include <QHash>
#include <QPointer>
#include <QThread>

#include <deque>
#include <mutex>

#include "data/Filter.h"
#include "shared/jobs/HandOverOrder.h"

namespace {

struct PendingFilterCall
{
    Filter *filter;
    QThread *thread;
    Document::Pointer document;
    std::function<void()> call;
    bool whileObserved;
};

// One queue for every filter, so that calls for different filters (a folder
// and its group) keep the order they were sent in.
struct PendingFilterCalls
{
    std::mutex mutex;
    std::deque<PendingFilterCall> calls;
    QHash<Filter *, int> countPerFilter;
};

PendingFilterCalls &pendingFilterCalls()
{
    static PendingFilterCalls pending;
    return pending;
}

} // namespace

FilterCallQueue::FilterCallQueue(Filter *filter)
    : m_filter(filter)
{ }

FilterCallQueue::~FilterCallQueue()
{
    std::deque<PendingFilterCall> dropped;
    {
        PendingFilterCalls &pending = pendingFilterCalls();
        std::lock_guard<std::mutex> locker(pending.mutex);
        if (pending.countPerFilter.remove(m_filter) == 0)
            return;
        for (auto it = pending.calls.begin(); it != pending.calls.end();) {
            if (it->filter == m_filter) {
                dropped.push_back(std::move(*it));
                it = pending.calls.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Released outside the lock: the last reference may destroy a document.
    dropped.clear();
}

bool FilterCallQueue::handsOver() const
{
    return QThread::currentThread() != m_filter->thread();
}

void FilterCallQueue::post(const Document::Pointer &document, std::function<void()> call,
                           bool whileObserved)
{
    PendingFilterCalls &pending = pendingFilterCalls();
    std::lock_guard<std::mutex> locker(pending.mutex);
    pending.calls.push_back(
            {m_filter, m_filter->thread(), document, std::move(call), whileObserved});
    // Every filter with pending calls has a run posted to it; the first run
    // on its thread takes the calls of all the thread's filters.
    if (++pending.countPerFilter[m_filter] == 1) {
        HandOverOrder::post(m_filter, [this] {
            QMetaObject::invokeMethod(
                    m_filter, [] { runPending(); }, Qt::QueuedConnection);
        });
    }
}

int FilterCallQueue::runPending()
{
    PendingFilterCalls &pending = pendingFilterCalls();
    QThread *current = QThread::currentThread();
    QList<QPointer<Filter>> batched;
    int ran = 0;
    for (;;) {
        PendingFilterCall next;
        {
            std::lock_guard<std::mutex> locker(pending.mutex);
            auto it = pending.calls.begin();
            while (it != pending.calls.end() && it->thread != current)
                ++it;
            if (it == pending.calls.end())
                break;
            next = std::move(*it);
            pending.calls.erase(it);
            if (--pending.countPerFilter[next.filter] == 0)
                pending.countPerFilter.remove(next.filter);
        }
        // A filter destroyed by an earlier call took its calls with it, so
        // next.filter is alive here.
        if (!batched.contains(next.filter)) {
            batched.append(next.filter);
            next.filter->beginCountBatch();
        }
        if (!next.whileObserved || next.filter->observes(next.document.data())) {
            next.call();
            ++ran;
        }
    }
    for (const QPointer<Filter> &filter : qAsConst(batched)) {
        if (filter)
            filter->endCountBatch();
    }
    return ran;
}
