#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/sync/SynchronizeJob.h"
#include "remote/ApiError.h"

class SyncDriver;

// One step of a sync run, for one group or once for the run. Its driver
// starts it; it ends with exactly one of done(), fail() or restartSync(), or
// an equivalent call on the driver.
class SyncAction : public QObject
{
    Q_OBJECT

public:
    SyncAction(QObject *parent, SyncDriver *driver, SynchronizeJob::Action action);

    virtual void start() = 0;
    // The run was aborted while this step waited: answers already queued for
    // it are dropped, and a step that listens to services stops listening.
    // The step may outlive what it works on (the store being closed). By
    // default the step is detached.
    virtual void abandon();
    // What the step works on is going (its store is being destroyed): no
    // answer still on its way, nor one already queued, reaches it any more.
    virtual void detach();
    // The step's key ("GetFolders"); empty for a number that has none.
    virtual QString name() const;

    SynchronizeJob::Action action() const { return m_action; }
    SyncDriver *driver() const { return m_driver; }
    void setInProgress(bool inProgress) { m_inProgress = inProgress; }
    bool inProgress() const { return m_inProgress; }

public slots:
    void done();
    void fail(ApiError error);
    void restartSync(QString reason);

protected:
    // The step hears the request's signals until it is detached.
    void listenTo(QObject *request);
    // Both do nothing while the driver has no job.
    void initProgress(int total);
    void incrementProgress(int count, const QString &suffix);

private:
    SyncDriver *m_driver;
    SynchronizeJob::Action m_action;
    bool m_inProgress = false;
    QList<QPointer<QObject>> m_requests;
};
