#pragma once

#include "network/CallDetails.h"
#include "network/FileDownloader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// Fetches a list of URLs one after another with the same extra headers and
// stops at the first failure.
class FilesDownloader : public QObject
{
    Q_OBJECT

public:
    FilesDownloader(QNetworkAccessManager *networkAccess, QObject *parent = nullptr);
    ~FilesDownloader() override;

    void addHeaders(const CallDetails::HttpHeaders &headers);

public slots:
    void download(QList<QUrl> urls);

signals:
    void finished();
    void downloadCompleted(FileDownloader::FileInfo fileInfo);
    void downloadFailed(QUrl url);

private slots:
    void fileDownloadCompleted(FileDownloader::FileInfo fileInfo);
    void fileDownloadFailed();

private:
    void processNext();

    QNetworkAccessManager *m_networkAccess;
    QList<QUrl> m_urls;
    CallDetails::HttpHeaders m_headers;
    QPointer<FileDownloader> m_downloader;
};
