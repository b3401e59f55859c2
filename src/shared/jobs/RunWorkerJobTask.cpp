/*
 * Forwards a task's calls to its job.
 */
#include "shared/jobs/RunWorkerJobTask.h"

RunWorkerJobTask::RunWorkerJobTask(const WorkerJob::Pointer &job)
    : m_job(job)
{ }

void RunWorkerJobTask::run()
{
    runOnce();
}

void RunWorkerJobTask::finish()
{
    runOnce();
}

void RunWorkerJobTask::cancel()
{
    m_job->cancel();
    Task::cancel();
}

void RunWorkerJobTask::runOnce()
{
    // Only the call that changes 0 to 1 runs the job, even across threads.
    if (m_hasRun.testAndSetOrdered(0, 1))
        m_job->run();
}
