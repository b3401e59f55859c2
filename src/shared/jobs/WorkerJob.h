#pragma once

#include <QExplicitlySharedDataPointer>
#include <QFuture>
#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QSharedData>
#include <QStringList>

#include <atomic>
#include <mutex>

// A cancellable background job with progress, warnings and a summary. A
// subclass does its work in run(), checks isCanceled() between steps and
// always emits finished() at its end, also after a cancel. Holders share the
// job through WorkerJob::Pointer; the last one deletes it.
class WorkerJob : public QObject, public QSharedData
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<WorkerJob>;

    explicit WorkerJob(QObject *parent = nullptr);
    ~WorkerJob() override;

    virtual QString progressMessage() const;
    virtual bool isCanceled() const;

    int completedSteps() const { return m_completedSteps.load(); }
    int totalSteps() const { return m_totalSteps.load(); }
    QStringList warnings() const;

    // The summary is an untranslated source text with a "%n" placeholder (a
    // string literal, not owned); the job tracker translates it with the
    // summed counts of the jobs that finished together.
    void setSummary(const char *text, int count);
    const char *summary() const { return m_summary.load(); }
    int summaryCount() const { return m_summaryCount.load(); }

    void setPriority(int priority) { m_priority.store(priority); }
    int priority() const { return m_priority.load(); }

    void setReferrer(const QString &referrer) { m_referrer = referrer; }
    QString referrer() const { return m_referrer; }

public slots:
    virtual void run() = 0;
    QFuture<void> asyncRun();
    void setProgress(int completed, int total);
    void addWarning(const QString &warning);
    void cancel();
    void setProgressMessage(const QString &message);

signals:
    void progressChanged(int completed, int total);
    void canceled();
    void finished();

private:
    // std::mutex rather than QMutex: the thread sanitizer build sees its
    // ordering, while Qt's futex-based mutex is invisible to it.
    mutable std::mutex m_mutex;
    QString m_progressMessage;
    QStringList m_warnings;
    // Read from the GUI thread while the job runs elsewhere.
    std::atomic<int> m_totalSteps {1};
    std::atomic<int> m_completedSteps {0};
    std::atomic<bool> m_canceled {false};
    std::atomic<const char *> m_summary {nullptr};
    std::atomic<int> m_summaryCount {0};
    std::atomic<int> m_priority {0};
    QString m_referrer;
};

inline uint qHash(const WorkerJob::Pointer &job, uint seed = 0)
{
    return qHash(job.data(), seed);
}

Q_DECLARE_METATYPE(WorkerJob::Pointer)
