#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

#include "services/farewell/FarewellJobSchedulerCallbacks.h"

class AbstractFarewellJob;
class FarewellNotifierInternal;
class NetworkAccess;
class QEventLoop;
struct WorkPlan;

// Runs one Zotero export on the export thread: the jobs one at a time, the
// ready job with the lowest priority number first, waiting jobs once what
// they wait for is done; reports the outcome through the notifier.
class FarewellJobScheduler
{
public:
    class Internal;

    explicit FarewellJobScheduler(FarewellNotifierInternal *notifier);
    ~FarewellJobScheduler();

    FarewellJobScheduler(const FarewellJobScheduler &) = delete;
    FarewellJobScheduler &operator=(const FarewellJobScheduler &) = delete;

    // One whole export; true when no job was left in the queues.
    bool execute();
    // The schema check, the finder waiting for it and the compactor waiting
    // for the finder, sharing one new plan.
    void makeFirstJobs();

    template<typename T>
    std::shared_ptr<T> makeJob(std::shared_ptr<WorkPlan> &plan)
    {
        auto job = std::make_shared<T>(plan);
        emplaceJob(job);
        return job;
    }

    Internal *internal() const { return m_internal.get(); }

private:
    void emplaceJob(std::shared_ptr<AbstractFarewellJob> job);

    std::unique_ptr<Internal> m_internal;
};

// The scheduler's queues and the callbacks its jobs use.
class FarewellJobScheduler::Internal : public FarewellJobSchedulerCallbacks
{
public:
    explicit Internal(FarewellNotifierInternal *notifier);
    ~Internal() override;

    void push(std::shared_ptr<AbstractFarewellJob> job) override;
    void emplace(std::shared_ptr<AbstractFarewellJob> &&job) override;
    void changedState(std::shared_ptr<AbstractFarewellJob> job, FarewellJobState oldState) override;
    void yield() override;
    void endYield() override;
    void setError(const QString &text) const override;
    NetworkAccess *network() const override;
    void setupApiRequest(ZoteroApiRequest *request) const override;

    void prepareJob(std::shared_ptr<AbstractFarewellJob> &job);
    void maybeSortReadyJobs();
    // Runs the next ready job; false when none was ready or it did not succeed.
    bool runOne();
    void checkAllForReady();
    std::size_t numPendingJobs() const;
    bool exportAllSucceeded() const;
    void manageNetwork(bool on);
    FarewellNotifierInternal *notifier() const;

    // Runs ready jobs until none is left or one fails, then reports the
    // outcome; true when no job was left in the queues.
    bool runAllAndReport();

    const std::vector<std::shared_ptr<AbstractFarewellJob>> &allJobs() const { return m_allJobs; }
    const std::deque<std::shared_ptr<AbstractFarewellJob>> &readyJobs() const { return m_ready; }
    const std::deque<std::shared_ptr<AbstractFarewellJob>> &waitingJobs() const
    {
        return m_waiting;
    }

private:
    static void removeJob(std::deque<std::shared_ptr<AbstractFarewellJob>> &queue,
                          const std::shared_ptr<AbstractFarewellJob> &job);
    // Tells the user why the job stopped the export when it did not say so itself.
    void reportFailure(const AbstractFarewellJob &job, const QString &reason);
    // Jobs finished of those known so far, for the progress bar.
    void reportProgress() const;
    static bool stopRequested();
    // Why the export stops early: a cancel by the user, or the quit.
    void reportStop() const;

    FarewellNotifierInternal *m_notifier;
    std::vector<std::shared_ptr<AbstractFarewellJob>> m_allJobs;
    std::deque<std::shared_ptr<AbstractFarewellJob>> m_ready;
    std::deque<std::shared_ptr<AbstractFarewellJob>> m_waiting;
    std::vector<std::shared_ptr<AbstractFarewellJob>> m_finished;
    std::shared_ptr<AbstractFarewellJob> m_current;
    QEventLoop *m_nestedLoop = nullptr;
    NetworkAccess *m_network = nullptr;
    // The user's Zotero credentials while the network exists.
    QString m_userId;
    QByteArray m_apiKey;
    bool m_readySorted = false;
    // Errors sent while the current job ran.
    mutable int m_errorsOfCurrentJob = 0;
    bool m_stopReported = false;
};
