/*
 * Sets up the dump writer in the constructor and works on the folder of finished dumps through
 * static functions. The writer reports to unixMinidumpCallback(), which leaves the id in a static
 * buffer; saveMiniDump() reads it back to build the path. Picking the newest dump and pruning both
 * rest on findMiniDumps(), so its order and its validity check decide what they return or delete.
 */
#include "BreakpadCrashHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string.h>

#include "crashReports/CrashSafe.h"
#include "crashReports/MinidumpSignalHandler.h"
#include "libCorvanta/FileSystemUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"

// Written only by the crash callback, read only after a dump on demand.
static char breakpadLastWrittenDumpId[64];

BreakpadCrashHandler::BreakpadCrashHandler(const QString &directory)
    : m_directory(directory)
{
    if (!FileSystemUtils::mkpath(directory))
        LOG << "Unable to create minidump output dir" << directory;

    // Any non-empty value disables the handler, even "0". m_handler then stays null, which
    // isInstalled() and saveMiniDump() test for.
    const bool disabled = !qgetenv("CORVANTA_DISABLE_BREAKPAD").isEmpty() || isDebuggerActive();
    if (disabled) {
        LOG << "Breakpad crash handler is disabled";
        return;
    }
    m_handler.reset(new MinidumpSignalHandler(directory.toUtf8(), unixMinidumpCallback, nullptr));
}

BreakpadCrashHandler::~BreakpadCrashHandler() = default;

QString BreakpadCrashHandler::saveMiniDump()
{
    if (!m_handler || !m_handler->writeMinidump())
        return QString();
    const QString id = QString::fromUtf8(breakpadLastWrittenDumpId);
    if (id.isEmpty())
        return QString();
    return QStringLiteral("%1/%2.dmp").arg(m_directory, id);
}

QString BreakpadCrashHandler::defaultMiniDumpLocation()
{
    return Locations::dataLocation() + QStringLiteral("/minidumps");
}

QStringList BreakpadCrashHandler::findMiniDumps(const QString &directory)
{
    QDir dir(directory);
    if (!dir.exists())
        LOG << "Minidump directory does not exist" << directory;
    QStringList dumps;
    // QDir::Time puts the latest modified file first; mostRecentMiniDump() and
    // removeOldMiniDumps() depend on that order.
    const QFileInfoList entries = dir.entryInfoList(QStringList(QStringLiteral("*.dmp")),
                                                    QDir::NoFilter, QDir::Time);
    for (const QFileInfo &entry : entries) {
        if (isValidMiniDump(entry.absoluteFilePath()))
            dumps << entry.absoluteFilePath();
    }
    return dumps;
}

QString BreakpadCrashHandler::mostRecentMiniDump(const QString &directory)
{
    const QStringList dumps = findMiniDumps(directory);
    return dumps.isEmpty() ? QString() : dumps.first();
}

bool BreakpadCrashHandler::isValidMiniDump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG << "Unable to read minidump file" << path << file.errorString();
        return false;
    }
    const QByteArray magic = file.read(4);
    // A file shorter than four bytes gives a shorter array and is rejected here too.
    if (magic != "MDMP") {
        LOG << "Minidump file not is valid" << path << "mime magic" << magic;
        return false;
    }
    return true;
}

void BreakpadCrashHandler::removeOldMiniDumps(const QString &directory)
{
    const QStringList dumps = findMiniDumps(directory);
    // Starts at 1 to keep the newest dump. Files that fail the validity check are not in the list,
    // so they stay on disk.
    for (int i = 1; i < dumps.size(); ++i) {
        if (QFile::remove(dumps.at(i)))
            LOG << "removed old minidump" << dumps.at(i);
        else
            LOG << "Unable to remove old minidump" << dumps.at(i);
    }
}

bool isDebuggerActive()
{
    // The kernel names the tracing process, if any, in the process status.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The prefix is 10 characters long, so "TracerPid:" followed by a tab and 0 leaves "0"
        // after trimming, which means no tracer.
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    }
    return false;
}

bool unixMinidumpCallback(const char *directory, const char *id, void *, bool succeeded)
{
    if (succeeded) {
        CrashSafe::printf(CrashSafe::FileWriter(2), "Crash handler wrote minidump %s/%s.dmp\n", directory, id);
        // This can run in a process that has just crashed, so the id goes into a fixed buffer
        // without allocating. At most 63 characters are copied, and the static buffer's last byte
        // stays zero, which keeps the id terminated.
        strncpy(breakpadLastWrittenDumpId, id, sizeof(breakpadLastWrittenDumpId) - 1);
    }
    return succeeded;
}
