#pragma once

#include <QObject>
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
    // The step may outlive what it works on (the store being closed).
    virtual void abandon();
    // The step's key ("GetFolders"); empty for a number that has none.
    virtual QString name() const;

    SynchronizeJob::Action action() const { return m_action; }
    SyncDriver *driver() const { return m_driver; }
    void setInProgress(bool inProgress) { m_inProgress = inProgress; }
    bool inProgress() const { return m_inProgress; }
    void setDeleteOnSyncFinish(bool deleteOnFinish) { m_deleteOnSyncFinish = deleteOnFinish; }
    bool deleteOnSyncFinish() const { return m_deleteOnSyncFinish; }

public slots:
    void done();
    void fail(ApiError error);
    void restartSync(QString reason);

protected:
    // Both do nothing while the driver has no job.
    void initProgress(int total);
    void incrementProgress(int count, const QString &suffix);

private:
    SyncDriver *m_driver;
    SynchronizeJob::Action m_action;
    bool m_inProgress = false;
    bool m_deleteOnSyncFinish = false;
};
