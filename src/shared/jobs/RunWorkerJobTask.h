#pragma once

#include <QAtomicInt>

#include "shared/jobs/Task.h"
#include "shared/jobs/WorkerJob.h"

// Runs a WorkerJob as a task. The job's run() is called exactly once: by
// run(), or by finish() when the task was canceled before it ran, so that a
// job canceled in the queue still emits its finished().
class RunWorkerJobTask : public Task
{
public:
    explicit RunWorkerJobTask(const WorkerJob::Pointer &job);

    void run() override;
    void finish() override;
    void cancel() override;

    void runOnce();

    WorkerJob::Pointer job() const { return m_job; }

private:
    WorkerJob::Pointer m_job;
    QAtomicInt m_hasRun;
};
