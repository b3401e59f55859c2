/*
 * Holds the state of a background job and runs it on the global thread pool. asyncRun() returns a
 * future that finishes after run() returns; meanwhile run() can report steps, messages and
 * warnings for other threads to read. m_mutex guards the progress message and the warning list,
 * the counters and the cancel flag are atomics, and signals are emitted with m_mutex released.
 */
#include "shared/jobs/WorkerJob.h"

#include <QFutureInterface>

#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/WatchedPoolRun.h"

WorkerJob::WorkerJob(QObject *parent)
    : QObject(parent)
{ }

WorkerJob::~WorkerJob() = default;

QString WorkerJob::progressMessage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progressMessage;
}

bool WorkerJob::isCanceled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_canceled.load();
}

QStringList WorkerJob::warnings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_warnings;
}

void WorkerJob::setSummary(const char *text, int count)
{
    m_summary.store(text);
    m_summaryCount.store(count);
}

QFuture<void> WorkerJob::asyncRun()
{
    QFutureInterface<void> future;
    future.reportStarted();
    if (isCanceled()) {
        // Nobody waits in vain: a canceled job reports its end at once.
        emit finished();
        // run() is not called on this path; the returned future is already canceled and finished.
        future.cancel();
        future.reportFinished();
        return future.future();
    }
    // The pool's copy of the pointer keeps the job alive while it runs.
    Pointer self(this);
    WatchedPoolRun::startUnwatched([self, future]() mutable {
        self->run();
        // The future tells whoever watches it through an event Qt posts.
        HandOverOrder::post(self.data(), [&future] { future.reportFinished(); });
    });
    return future.future();
}

void WorkerJob::setProgress(int completed, int total)
{
    m_completedSteps.store(completed);
    m_totalSteps.store(total);
    emit progressChanged(completed, total);
}

void WorkerJob::addWarning(const QString &warning)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_warnings.append(warning);
}

void WorkerJob::cancel()
{
    m_canceled.store(true);
    emit canceled();
}

void WorkerJob::setProgressMessage(const QString &message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (message == m_progressMessage)
            return;
        m_progressMessage = message;
    }
    // Emitted after the lock is released: a directly connected receiver that calls
    // progressMessage() locks m_mutex again and would deadlock.
    emit progressChanged(completedSteps(), totalSteps());
}

#include "moc_WorkerJob.cpp"
