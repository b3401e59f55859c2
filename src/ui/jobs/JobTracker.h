#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <mutex>

#include "shared/jobs/WorkerJob.h"

class CancelButton;
class LabelWithElide;
class QProgressBar;

// The status-bar view of running background jobs: a progress bar, a cancel
// button and a one-line text. Jobs are grouped by priority and only the group
// of the highest priority is shown. The summaries of finished jobs are
// gathered into one status message.
class JobTracker : public QWidget
{
    Q_OBJECT

public:
    struct PriorityData
    {
        int finished = 0;
        int finishedSteps = 0;
        int active = 0;
        QString text;
    };

    // The current time; tests step it by hand.
    using Clock = std::function<QDateTime()>;

    explicit JobTracker(QWidget *parent = nullptr);
    ~JobTracker() override;

    // Takes a list of pointers (plain or shared) to jobs of any WorkerJob
    // subclass.
    template<typename JobPointer>
    void jobsStarted(const QList<JobPointer> &jobs, const QString &text)
    {
        QList<WorkerJob::Pointer> pointers;
        for (const JobPointer &job : jobs)
            pointers.append(WorkerJob::Pointer(rawJob(job)));
        addJobs(pointers, text);
    }

    int activeJobs() const { return m_jobs.size(); }
    // How long the summary of finished jobs stays in the status bar, in ms.
    int summaryTimeout() const { return m_summaryTimeoutMs; }
    void setSummaryTimeout(int milliseconds) { m_summaryTimeoutMs = milliseconds; }

    void setAutoHide(bool autoHide);
    bool autoHide() const { return m_autoHide; }
    void setProgressBarHeight(int height);
    void setShowStatusLabel(bool show);

    void showSummaryMessage();

    static QString genericJobText();

    void setClock(const Clock &clock);

public slots:
    void addJobs(const QList<WorkerJob::Pointer> &jobs, const QString &text);
    void addJob(const WorkerJob::Pointer &job);
    void cancelJobs();
    void workerJobFinished();
    void workerProgressChanged(int completedSteps, int totalSteps);

signals:
    void allJobsFinished();
    void displaySummary(const QString &message, int timeout);
    void jobAdded();
    void canceled();

private:
    static WorkerJob *rawJob(WorkerJob *job) { return job; }
    template<typename Job>
    static WorkerJob *rawJob(const QExplicitlySharedDataPointer<Job> &job)
    {
        return job.data();
    }

    void updateCurrentText();
    void updateProgressRange();
    void updateLabel();
    void addSummary(const WorkerJob::Pointer &job);
    void buildSummaryMessage(const char *summary, int count);
    void handleJobEnd();
    // A job of the group on display; null when there is none.
    WorkerJob::Pointer jobOfPriority(int priority) const;

    bool m_autoHide = false;
    QString m_currentText;
    QProgressBar *m_progressBar = nullptr;
    LabelWithElide *m_label = nullptr;
    CancelButton *m_cancelButton = nullptr;
    QHash<WorkerJob::Pointer, QString> m_jobs;
    QMap<int, PriorityData> m_priorityGroups;
    QHash<QString, int> m_summaryCounts;
    QHash<QString, QDateTime> m_summaryTimes;
    QString m_summaryMessage;
    QDateTime m_summaryTime;
    int m_summaryTimeoutMs = 30000;
    mutable std::mutex m_mutex;
    Clock m_clock;
};
