#pragma once

#include <QEnableSharedFromThis>
#include <QObject>
#include <QSharedPointer>

// A backup or restore that runs on a thread of its own. The job keeps itself
// alive while it runs and is deleted on its thread when it has ended, which
// also ends the thread.
class BackupServiceJob : public QObject, public QEnableSharedFromThis<BackupServiceJob>
{
    Q_OBJECT

public:
    BackupServiceJob();
    ~BackupServiceJob() override;

    // False when the call of run() could not be queued.
    bool scheduleOnWorkerThread(const QString &threadName);

    virtual void exec() = 0;

signals:
    void backupFinished();

public slots:
    void run();

private:
    QSharedPointer<BackupServiceJob> m_self;
};
