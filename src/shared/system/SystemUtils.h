#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qwindowdefs.h>

#include "libCorvanta/OsError.h"

// Finds running processes by name and asks them to quit or kills them. On
// Linux the processes are read from /proc and signalled directly (kill(2)),
// never through a shell or a helper tool.
class SystemUtils
{
public:
    // Ids of the running processes (zombies excluded) whose name equals name
    // exactly: the kernel's name of the process or the file name of its
    // first argument.
    static QList<int> findProcessesByName(const QString &name);
    static bool isProcessRunning(const QString &name);
    static bool isProcessRunningWithWindow(const QString &name);

    // SIGTERM to each process, in order; stops at the first failure. The
    // processes decide when they quit: callers poll isProcessRunning.
    static OsError politeQuit(const QStringList &names);
    static OsError politeQuit(const QList<int> &pids);

    // SIGTERM to every process of that name, without waiting.
    static void asyncKillProcess(const QString &name);
    // Kills by name, then waits up to 3000 ms until none is left.
    static bool killProcess(const QString &name);
    // SIGINT to the process.
    static OsError killProcess(int pid);

    static int processId(qint64 number);
    static QString getProcessName(unsigned long processId);
    static WId modalWindowId(int processId);
    static bool canCreateVisibleWindows();
};
