#pragma once

#include <QList>
#include <QObject>
#include <QPair>

#include "shared/jobs/WorkerJob.h"

// Follows a batch of jobs until all of them have finished; it shows nothing.
class JobsBatchTracker : public QObject
{
    Q_OBJECT

public:
    explicit JobsBatchTracker(const QList<WorkerJob::Pointer> &jobs, QObject *parent = nullptr);

    QList<WorkerJob::Pointer> jobs() const { return m_jobs; }
    // Finished jobs and the number of jobs.
    QPair<int, int> progress() const { return qMakePair(m_finished, m_jobs.size()); }

signals:
    void progress(int doneTasks, int totalTasks);
    void finished();

private slots:
    void workerJobFinished();

private:
    QList<WorkerJob::Pointer> m_jobs;
    int m_finished = 0;
};
