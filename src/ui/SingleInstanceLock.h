#pragma once

#include "shared/lock/QtLockedFile.h"

// Keeps one main program per user: an exclusive lock on a per-user file for
// the whole run. A second start that cannot take it hands its link to the
// running instance over the local HTTP server and brings that window forward.
class SingleInstanceLock : public QtLockedFile
{
public:
    // How long a second start waits for each answer of the running instance.
    static const int ReplyTimeoutMsecs = 10000;

    SingleInstanceLock();

    static QString lockFilePath();

    bool tryLock();
    void activateExistingInstance(const QString &link, int timeoutMsecs = ReplyTimeoutMsecs);

    static void showAlreadyRunningMessage(const QString &text);
};
