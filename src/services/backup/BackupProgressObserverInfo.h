#pragma once

class QObject;
class BackupServiceJob;

// Who follows a backup or restore job: a receiver and the slots (in Qt's
// string form, e.g. "1showMessage(QString)") that take the job's message,
// success and failure. A null receiver or slot connects nothing.
struct BackupProgressObserverInfo
{
    QObject *receiver = nullptr;
    const char *messageSlot = nullptr;
    const char *succeededSlot = nullptr;
    const char *failedSlot = nullptr;

    // Queued for a backup; blocking queued for a restore, whose thread waits
    // until the receiver has handled each signal.
    void connect(BackupServiceJob *job) const;
};
