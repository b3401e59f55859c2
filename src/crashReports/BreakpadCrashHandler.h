#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class MinidumpSignalHandler;

// Installs the crash-time minidump writer for the whole process, so a crash
// leaves "<id>.dmp" in the minidump folder; the static helpers find, check
// and prune the dumps earlier runs left.
class BreakpadCrashHandler
{
public:
    explicit BreakpadCrashHandler(const QString &directory);
    ~BreakpadCrashHandler();

    BreakpadCrashHandler(const BreakpadCrashHandler &) = delete;
    BreakpadCrashHandler &operator=(const BreakpadCrashHandler &) = delete;

    bool isInstalled() const { return m_handler != nullptr; }
    // Writes a dump of the running process now; its path, or empty when no
    // handler is installed or nothing was written.
    QString saveMiniDump();

    static QString defaultMiniDumpLocation();
    // Valid dumps, newest first.
    static QStringList findMiniDumps(const QString &directory);
    static QString mostRecentMiniDump(const QString &directory);
    static bool isValidMiniDump(const QString &path);
    // Deletes every valid dump but the newest.
    static void removeOldMiniDumps(const QString &directory);

private:
    std::unique_ptr<MinidumpSignalHandler> m_handler;
    QString m_directory;
};

bool isDebuggerActive();
bool unixMinidumpCallback(const char *directory, const char *id, void *context, bool succeeded);
