#pragma once

#include "shared/lock/QtLockedFile.h"

#include <QString>

// Keeps one main program per user: an exclusive lock on a file in the user's
// private runtime folder for the whole run. A second start that cannot take
// it hands its link to the running instance over the local HTTP server and
// brings that window forward, but only to an instance that proves it holds
// this run's secret, kept beside the lock: a process of another account
// listening on the port gets nothing.
class SingleInstanceLock : public QtLockedFile
{
public:
    // How long a second start waits for each answer of the running instance.
    static const int ReplyTimeoutMsecs = 10000;

    SingleInstanceLock();

    // "XDG_RUNTIME_DIR" when it is the user's own and private, else a private
    // folder of the user's own in the temporary folder, else one in the
    // user's cache folder; empty when none can be had safely.
    static QString runtimeFolder();
    // Empty when there is no safe folder for it.
    static QString lockFilePath();
    static QString secretFilePath();

    // Refuses a lock file of another user. Once locked, the run's secret is
    // written beside the lock and answered with by the local HTTP server.
    bool tryLock();
    void activateExistingInstance(const QString &link, int timeoutMsecs = ReplyTimeoutMsecs);

    static void showAlreadyRunningMessage(const QString &text);

private:
    bool m_ownFile = false;
};
