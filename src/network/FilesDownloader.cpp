#include "network/FilesDownloader.h"

FilesDownloader::FilesDownloader(QNetworkAccessManager *networkAccess, QObject *parent)
    : QObject(parent)
    , m_networkAccess(networkAccess)
{ }

FilesDownloader::~FilesDownloader()
{
    delete m_downloader;
}

void FilesDownloader::addHeaders(const CallDetails::HttpHeaders &headers)
{
    m_headers = headers;
}

void FilesDownloader::download(QList<QUrl> urls)
{
    m_urls = urls;
    processNext();
}

void FilesDownloader::processNext()
{
    if (m_urls.isEmpty()) {
        emit finished();
        return;
    }
    // The previous downloader may be emitting the signal that led here: it
    // goes from the event loop, never from inside its own signal.
    if (m_downloader) {
        disconnect(m_downloader, nullptr, this, nullptr);
        m_downloader->deleteLater();
    }
    m_downloader = new FileDownloader(m_networkAccess, nullptr);
    m_downloader->addHeaders(m_headers);
    connect(m_downloader, &FileDownloader::downloadCompleted, this,
            &FilesDownloader::fileDownloadCompleted);
    connect(m_downloader, &FileDownloader::downloadFailed, this,
            &FilesDownloader::fileDownloadFailed);
    m_downloader->download(m_urls.takeFirst());
}

void FilesDownloader::fileDownloadCompleted(FileDownloader::FileInfo fileInfo)
{
    emit downloadCompleted(fileInfo);
    processNext();
}

void FilesDownloader::fileDownloadFailed()
{
    emit downloadFailed(m_downloader->url());
    emit finished();
}

#include "moc_FilesDownloader.cpp"
