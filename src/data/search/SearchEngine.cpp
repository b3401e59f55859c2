#include "data/search/SearchEngine.h"

#include <QCoreApplication>
#include <QMutexLocker>

SearchEngine::SearchEngine(QObject *parent)
    : QObject(parent)
{ }

SearchEngine::~SearchEngine() = default;

SearchJob::Pointer SearchEngine::asyncSearch(const QList<SearchParameters> &parameters,
                                             SearchFlags flags)
{
    if (m_canceled)
        return SearchJob::Pointer();
    SearchJob::Pointer job = createSearchJob(parameters, flags);
    // A null job never finishes, so it is never tracked.
    if (!job)
        return job;
    // Queued: the slot always runs later on this thread, wherever the job ends.
    connect(job.data(), &WorkerJob::finished, this, &SearchEngine::searchFinished,
            Qt::QueuedConnection);
    QMutexLocker locker(&m_mutex);
    m_jobs.append(job);
    return job;
}

void SearchEngine::waitForFinished()
{
    while (runningJobCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int SearchEngine::runningJobCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_jobs.size();
}

void SearchEngine::cancel()
{
    m_canceled = true;
}

void SearchEngine::setupQueryParser(DocumentSearchParser *) { }

void SearchEngine::searchFinished()
{
    auto *job = qobject_cast<SearchJob *>(sender());
    if (!job)
        return;
    // Keeps the job alive until the list has let go of it.
    const SearchJob::Pointer hold(job);
    if (!job->isCanceled())
        emit searchFinishedSignal();
    QMutexLocker locker(&m_mutex);
    m_jobs.removeAll(hold);
}

#include "moc_SearchEngine.cpp"
