/*
 * Counts the finished() signals of a batch's jobs and reports progress after each.
 */
#include "shared/jobs/JobsBatchTracker.h"

JobsBatchTracker::JobsBatchTracker(const QList<WorkerJob::Pointer> &jobs, QObject *parent)
    : QObject(parent)
{
    for (const WorkerJob::Pointer &job : jobs) {
        // Null entries stay out of the total: three pointers with one null finish at 2.
        if (!job)
            continue;
        m_jobs.append(job);
        connect(job.data(), &WorkerJob::finished, this, &JobsBatchTracker::workerJobFinished);
    }
}

void JobsBatchTracker::workerJobFinished()
{
    ++m_finished;
    emit progress(m_finished, m_jobs.size());
    if (m_finished == m_jobs.size())
        emit finished();
}

#include "moc_JobsBatchTracker.cpp"
