#include "FileDebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

#include "libCorvanta/FileSystemUtils.h"
#include "shared/jobs/LockOrder.h"

namespace {

const char standardErrorPath[] = "stderr";

} // namespace

FileDebugLog::FileDebugLog(const QString &path)
    : m_logFilePath(path)
{
}

FileDebugLog::~FileDebugLog()
{
    close();
}

void FileDebugLog::setLogFilePath(const QString &path)
{
    // One lock over both: a statement from another thread in between would
    // reopen the old file, and every later one would still go there.
    LockOrder::MutexLocker locker(&mutex());
    closeInternal();
    m_logFilePath = path;
}

QString FileDebugLog::logFilePath() const
{
    LockOrder::MutexLocker locker(&mutex());
    return m_logFilePath;
}

QString FileDebugLog::logFilePathWithSuffix() const
{
    const QString date = m_logDate.isNull() ? QString()
                                            : m_logDate.toString(QStringLiteral("-yyyy-MM-dd"));
    return m_logFilePath + date + QStringLiteral(".txt");
}

QIODevice *FileDebugLog::openLog()
{
    if (m_logFilePath.isEmpty())
        m_logFilePath = QStringLiteral("log");
    m_logDate = currentLogDate().toUTC();

    auto *file = new QFile;
    if (m_logFilePath == QLatin1String(standardErrorPath)) {
        file->open(stderr, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::DontCloseHandle);
    } else {
        file->setFileName(logFilePathWithSuffix());
        // Logs tell what the user works on: only the user may read them.
        FileSystemUtils::makePrivateFile(file->fileName());
        // A failed open keeps the device: statements are lost until the next
        // rotation or path change, and the program goes on.
        file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    return file;
}

bool FileDebugLog::shouldRotate() const
{
    if (m_logDate.isNull())
        return false;
    return currentLogDate().toUTC().date() != m_logDate.date();
}

QDateTime FileDebugLog::currentLogDate() const
{
    return QDateTime::currentDateTime();
}

QStringList FileDebugLog::findLogs(const QString &path)
{
    const QFileInfo logPath(path);
    const QString absoluteLogPath = logPath.absoluteFilePath();
    const QDir folder = logPath.absoluteDir();

    QStringList logs;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString candidate = entry.absoluteFilePath();
        if (candidate.startsWith(absoluteLogPath) && candidate.endsWith(QLatin1String(".txt")))
            logs.append(candidate);
    }
    std::sort(logs.begin(), logs.end(), logDateLessThan);
    return logs;
}

bool FileDebugLog::removeOldLogs(const QString &path, int keep)
{
    // Only files this log wrote are pruned: "<log>-yyyy-MM-dd.txt". Anything
    // else that happens to share the prefix belongs to somebody else.
    const QString base = QRegularExpression::escape(QFileInfo(path).absoluteFilePath());
    const QRegularExpression dated(QStringLiteral("^%1-[0-9]{4}-[0-9]{2}-[0-9]{2}\\.txt$").arg(base));
    QStringList logs = findLogs(path).filter(dated);
    while (logs.size() > keep) {
        if (!QFile::remove(logs.first()))
            return false;
        logs.removeFirst();
    }
    return true;
}

QString FileDebugLog::mostRecentLogPath(const QString &path)
{
    const QStringList logs = findLogs(path);
    return logs.isEmpty() ? QString() : logs.last();
}

bool FileDebugLog::logDateLessThan(const QString &a, const QString &b)
{
    static const QRegularExpression datePattern(QStringLiteral("-[0-9]{4}-[0-9]{2}-[0-9]{2}."));
    const bool aDated = datePattern.match(a).hasMatch();
    const bool bDated = datePattern.match(b).hasMatch();
    if (aDated != bDated)
        return !aDated;
    return a < b;
}
