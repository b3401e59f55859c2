#pragma once

#include <QObject>
#include <QString>

#include <memory>

class NetworkAccess;
class NetworkLogger;
class QFile;

// Writes every request of an access manager and its answer to a text file
// as they happen. The file is private to the user (mode 0600, never opened
// through a link) and holds no credentials.
class NetworkFileLogger : public QObject
{
    Q_OBJECT

public:
    NetworkFileLogger(NetworkAccess *networkAccess, const QString &path);
    ~NetworkFileLogger() override;

    // "network-log.txt" in the log folder.
    static QString defaultLogPath();

private slots:
    void requestStarted(int index);
    void requestFinished(int index);

private:
    void write(const QString &text);

    NetworkAccess *m_networkAccess;
    std::unique_ptr<NetworkLogger> m_logger;
    std::unique_ptr<QFile> m_file;
};
