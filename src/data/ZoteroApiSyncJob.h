#pragma once

#include <QList>
#include <QString>

#include <atomic>

#include "shared/jobs/WorkerJob.h"

// The progress of the Zotero web library sync as the job tracker shows it:
// it does no work of its own; the sync steps it through its passes, sets the
// counts of the current step and finishes it. One job serves every pass.
class ZoteroApiSyncJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ZoteroApiSyncJob>;

    enum Action { Idle = 0, GetCollections = 1, GetItems = 2, CopyFiles = 3, GetFiles = 4 };
    Q_ENUM(Action)

    // A job over the steps of a pass, in their order, at the tracker's
    // background priority.
    static Pointer create(const QList<Action> &steps);

    void syncStarts();
    void setCurrentAction(Action action);
    void incrementCurrentActionProgress(int amount);
    void syncFinished();
    Action currentAction() const { return m_currentAction.load(); }

    QString progressMessage() const override;
    void run() override;

public slots:
    void setCurrentActionProgress(int completed, int total);

private:
    explicit ZoteroApiSyncJob(const QList<Action> &steps);

    std::atomic<Action> m_currentAction {Idle};
    const QList<Action> m_steps;
    std::atomic<int> m_completed {0};
    std::atomic<int> m_total {0};
};

Q_DECLARE_METATYPE(ZoteroApiSyncJob::Pointer)
