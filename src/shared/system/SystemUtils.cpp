#include "shared/system/SystemUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "shared/system/Platform.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

QByteArray readProcessFile(const QString &pid, const char *entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(entry)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The state letter follows the name in parentheses, which may itself hold
// blanks and parentheses: look after the last one.
bool isZombieProcessEntry(const QString &pid)
{
    const QByteArray stat = readProcessFile(pid, "stat");
    const int end = stat.lastIndexOf(')');
    return end < 0 || stat.mid(end + 2, 1) == "Z";
}

bool processEntryHasName(const QString &pid, const QString &name)
{
    const QByteArray commandLine = readProcessFile(pid, "cmdline");
    const QByteArray firstArgument = commandLine.left(commandLine.indexOf('\0'));
    if (!firstArgument.isEmpty()
        && QFileInfo(QString::fromLocal8Bit(firstArgument)).fileName() == name) {
        return true;
    }
    // The kernel keeps 15 bytes of the name: a name of that length may be cut.
    QByteArray kernelName = readProcessFile(pid, "comm");
    if (kernelName.endsWith('\n'))
        kernelName.chop(1);
    return kernelName.size() < 15 && QString::fromLocal8Bit(kernelName) == name;
}

// Signals only real single processes: kill(2) reads 0 and negative ids as
// process groups, and -1 as every process the user may signal.
OsError signalSingleProcess(int pid, int signalNumber)
{
    if (pid <= 0)
        return OsError::fromErrno(EINVAL);
    if (::kill(pid, signalNumber) != 0)
        return OsError::fromLastError();
    return OsError();
}

} // namespace

QList<int> SystemUtils::findProcessesByName(const QString &name)
{
    QList<int> pids;
    if (name.isEmpty())
        return pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        // A process may end while it is looked at; its files then read empty.
        if (isNumber && pid > 0 && processEntryHasName(entry, name) && !isZombieProcessEntry(entry))
            pids.append(pid);
    }
    return pids;
}

bool SystemUtils::isProcessRunning(const QString &name)
{
    return !findProcessesByName(name).isEmpty();
}

bool SystemUtils::isProcessRunningWithWindow(const QString &name)
{
    return isProcessRunning(name);
}

OsError SystemUtils::politeQuit(const QStringList &names)
{
    QList<int> pids;
    for (const QString &name : names)
        pids += findProcessesByName(name);
    return politeQuit(pids);
}

OsError SystemUtils::politeQuit(const QList<int> &pids)
{
    for (int pid : pids) {
        const OsError error = signalSingleProcess(pid, SIGTERM);
        if (!error.ok())
            return error;
    }
    return OsError();
}

void SystemUtils::asyncKillProcess(const QString &name)
{
    const QList<int> pids = findProcessesByName(name);
    for (int pid : pids)
        signalSingleProcess(pid, SIGTERM);
}

bool SystemUtils::killProcess(const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    asyncKillProcess(name);
    while (timer.elapsed() < 3000) {
        if (!isProcessRunning(name))
            return true;
        QThread::msleep(50);
    }
    return false;
}

OsError SystemUtils::killProcess(int pid)
{
    return signalSingleProcess(pid, SIGINT);
}

int SystemUtils::processId(qint64 number)
{
    return static_cast<int>(number);
}

QString SystemUtils::getProcessName(unsigned long processId)
{
    Q_UNUSED(processId)
    Platform::warnNotImplemented(
            QStringLiteral("QString SystemUtils::getProcessName(unsigned long)"));
    return QString();
}

WId SystemUtils::modalWindowId(int processId)
{
    Q_UNUSED(processId)
    Platform::warnNotImplemented(QStringLiteral("WId SystemUtils::modalWindowId(int)"));
    return 0;
}

bool SystemUtils::canCreateVisibleWindows()
{
    return true;
}
