#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "shared/account/Account.h"

class CrashHandler;
class Settings;

namespace Corvanta {
class QZipWriter;
}

// Builds the crash report sent after a run that did not end cleanly: one zip
// with the run counts, the settings (secrets masked), the newest minidump,
// the log's tail and a list of what could not be collected.
class CrashReportGenerator
{
public:
    enum SettingSet { GlobalSettings = 0, UserSettings = 1 };

    explicit CrashReportGenerator(const CrashHandler *crashHandler);
    ~CrashReportGenerator();

    CrashReportGenerator(const CrashReportGenerator &) = delete;
    CrashReportGenerator &operator=(const CrashReportGenerator &) = delete;

    // The archive's path, or empty when it could not be written.
    QString generate();

    void setCrashReportDir(const QString &directory) { m_crashReportDir = directory; }
    QString crashReportDir() const { return m_crashReportDir; }
    void setLogFileBasePath(const QString &path) { m_logFileBasePath = path; }

    QStringList errors() const { return m_errors; }

    QByteArray reportMetadata() const;
    QByteArray readSettings();
    QByteArray readMinidump();
    QByteArray readLogFileData();

    QString settingsData(Settings *settings, SettingSet set);
    QString readUserSettingsData(const Account &account);
    int checkedFolderCount() const;

    void recordError(const QString &message);

    // Deletes all minidumps but the newest.
    static void removeCrashFiles();

private:
    Account m_account;
    QString m_crashReportDir;
    QString m_logFileBasePath;
    const CrashHandler *m_crashHandler;
    std::unique_ptr<Corvanta::QZipWriter> m_writer;
    QStringList m_errors;
};
