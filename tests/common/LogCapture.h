#pragma once

#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"

#include <QFile>
#include <QTemporaryDir>

// Points the process-wide log at a temporary file for the life of the
// object, so a test can read what the code under test logged.
class LogCapture
{
public:
    LogCapture()
    {
        applicationFileDebugLog()->setLogFilePath(m_dir.filePath(QStringLiteral("log")));
    }

    ~LogCapture() { applicationFileDebugLog()->setLogFilePath(QString()); }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QString text() const
    {
        const QString path = FileDebugLog::mostRecentLogPath(m_dir.filePath(QStringLiteral("log")));
        if (path.isEmpty())
            return QString();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};
