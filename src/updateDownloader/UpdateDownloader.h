#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileDevice>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include "network/NetworkReply.h"
#include "shared/account/Account.h"

class DebugLog;
class NetworkAccess;
class QWidget;
class Settings;

// One file of a running update download: what the file list promised and
// how much of it has arrived.
class DownloadFileInfo
{
public:
    DownloadFileInfo(const QString &name, const QString &hash, QFileDevice::Permissions permissions,
                     quint64 size);

    // A negative total means the reply does not know it yet.
    void updateDownloadedSize(qint64 received, qint64 total);

    QString name() const { return m_name; }
    QString hash() const { return m_hash; }
    QFileDevice::Permissions permissions() const { return m_permissions; }
    quint64 totalSize() const { return m_totalSize; }
    quint64 downloadedSize() const { return m_downloadedSize; }

private:
    QString m_name;
    QString m_hash;
    QFileDevice::Permissions m_permissions;
    quint64 m_totalSize = 0;
    quint64 m_downloadedSize = 0;
};

// Asks the update server whether a newer version exists (by its changelog)
// and downloads the update's files, each checked against the file list's
// SHA-1 digest, into the download directory. One downloader serves one check.
class UpdateDownloader : public QObject
{
    Q_OBJECT

public:
    enum UpdateCheckMode { SilentCheck = 0, ExplicitCheck = 1 };
    enum UpdateChannel { ReleaseChannel = 0, PreviewChannel = 1 };
    enum ErrorType { DownloadError = 0, InstallError = 1 };
    enum DownloaderState {
        CheckingChangelog = 0,
        FetchingFileList = 1,
        DownloadingFiles = 2,
        FilesComplete = 3,
        UpdateFailed = 4
    };

    UpdateDownloader(const QString &server, const QString &version, const QDir &downloadDirectory,
                     DebugLog *log, const Account &account, UpdateCheckMode mode,
                     UpdateChannel channel, QObject *parent = nullptr);

    // "Linux-x64", or "Linux-distribution" on a distribution's build.
    static QString platformName();
    // A fresh folder of this run that only the user can read (0700); the
    // downloaded code must not land where another user could swap it.
    static QString createDownloadDirectory();

    void checkForUpdate();
    // Where downloadUpdate() saves the files, in place of the constructor's.
    void setDownloadDirectory(const QDir &directory) { m_downloadDirectory = directory; }
    void downloadUpdate();
    QUrl updateUrl() const { return m_updateUrl; }
    DownloaderState state() const { return m_state; }
    void failUpdate(const QString &message);

    // Starts the external updater at most once per process; a failed
    // attempt is not repeated. The program to update is the running
    // executable unless another path is given.
    static bool startUpdater(const QString &downloadDirectory, QWidget *parent,
                             const QString &updateLogPath,
                             const QString &applicationFilePath = QString());
    // Starts "Updater" detached with its six arguments, from a private copy
    // when the update replaces files the updater needs.
    static bool runUpdaterPlatformSpecific(const QString &applicationDirectory,
                                           const QString &downloadDirectory,
                                           const QString &scriptFileName,
                                           const QString &applicationFileName, QWidget *parent,
                                           const QString &updateLogPath);

    // The "Update Problem" box, with the download page and, when given,
    // a link to the update log.
    static void showError(ErrorType type, const QString &message, const QString &logPath,
                          QWidget *parent);

    // PreviewChannel when "General/updateChannel" reads exactly "preview".
    static UpdateChannel channelFromSettings(Settings *settings);
    // The release channel is the absence of the setting.
    static void saveChannelToSettings(Settings *settings, UpdateChannel channel);

public slots:
    void cancelUpdate();

signals:
    void changelogFound(QUrl changelogUrl, QByteArray content);
    void changelogCheckFailed(QString errorString);
    void changelogNotFound();
    void downloadProgress(size_t downloadedBytes, size_t totalBytes);
    void downloadCompleted(QString location);
    void downloadFailed(QString message);
    void downloadCanceled();

private slots:
    void getFinished();
    void onDownloadProgressed(qint64 bytesReceived, qint64 bytesTotal);

private:
    QUrl urlWithQuery(const QString &file) const;
    void downloadFiles(const QByteArray &fileList);
    // A request of the update through the network layer's limits.
    NetworkReply *startGet(const QUrl &url);
    void checkAndSaveFile(const QByteArray &body, const QSharedPointer<DownloadFileInfo> &info);
    QString downloadFailedMessage(const QString &details, const QString &url) const;

    QMap<NetworkReply *, QSharedPointer<DownloadFileInfo>> m_fileRequests;
    // Every request still out, held until its end.
    QHash<NetworkReply *, NetworkReply::Pointer> m_outstandingRequests;
    int m_completedFiles = 0;
    DownloaderState m_state = CheckingChangelog;
    quint64 m_downloadedBytes = 0;
    quint64 m_totalBytes = 0;
    NetworkAccess *m_networkAccess = nullptr;
    QUrl m_updateUrl;
    QDir m_downloadDirectory;
    DebugLog *m_log = nullptr;
    Account m_account;
    UpdateCheckMode m_checkMode;
    UpdateChannel m_channel;
};
