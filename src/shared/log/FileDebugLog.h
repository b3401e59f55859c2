#pragma once

#include "shared/log/DebugLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The application log on disk: "<path>-yyyy-MM-dd.txt" (UTC date), a new file
// with the first statement of each UTC day; or standard error when the path is
// "stderr". Also finds, orders and prunes the dated files of a log path.
class FileDebugLog : public DebugLog
{
public:
    explicit FileDebugLog(const QString &path = QString());
    ~FileDebugLog() override;

    void setLogFilePath(const QString &path);
    QString logFilePath() const;
    QString logFilePathWithSuffix() const;

    // The log files of a path, oldest first.
    static QStringList findLogs(const QString &path);
    // Deletes the oldest dated log files until keep of them remain.
    static bool removeOldLogs(const QString &path, int keep);
    static QString mostRecentLogPath(const QString &path);
    static bool logDateLessThan(const QString &a, const QString &b);

protected:
    QIODevice *openLog() override;
    bool shouldRotate() const override;
    // Rotation and file names follow this clock.
    virtual QDateTime currentLogDate() const;

private:
    QString m_logFilePath;
    QDateTime m_logDate;
};
