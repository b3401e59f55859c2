#pragma once

#include "network/CallDetails.h"
#include "network/NetworkReply.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QTemporaryFile;

// Fetches one URL into the download folder: the body streams into a
// temporary file within the limits of every download (size, stalls), and a
// finished file is named after the SHA-1 of its contents plus an extension
// from the server's hints, so the same file lands on the same path. Extra
// headers (an API key) go only to the requested host, never to another one
// a redirect leads to.
class FileDownloader : public QObject
{
    Q_OBJECT

public:
    struct FileInfo
    {
        QString fileName;
        QString contentType;
        QString filePath;
        QString hash;
        QUrl url;
    };

    FileDownloader(QNetworkAccessManager *networkAccess, QObject *parent = nullptr);
    ~FileDownloader() override;

    void addHeaders(const CallDetails::HttpHeaders &headers);
    // The size the file is known to have: a longer body is a broken answer,
    // and the download's deadline goes by this size instead of the limit.
    // Negative: not known.
    void setExpectedSize(qint64 bytes) { m_expectedSize = bytes; }

    QString error() const { return m_error; }
    // Whether the download failed at its size limit or stalled.
    bool hitLimit() const { return m_hitLimit; }
    // Ended for the size of the file: asking again brings the same.
    bool hitSizeLimit() const { return m_hitSizeLimit; }
    QUrl url() const { return m_url; }
    FileInfo fileInfo() const { return m_fileInfo; }
    // The status and a header of the last answer, once the download ended:
    // a caller that paces its downloads reads Retry-After and Backoff here.
    int httpStatus() const { return m_httpStatus; }
    QByteArray replyHeader(const QByteArray &name) const;
    // The header's values on every answer of the transfer, the redirects
    // followed first.
    QList<QByteArray> replyHeaderOnEveryAnswer(const QByteArray &name) const;

    static FileInfo generateFilePath(const NetworkReply::Pointer &reply,
                                     const QString &tempFilePath, const QUrl &url);

public slots:
    void download(QUrl url);
    void cancel();

signals:
    void finished();
    void downloadCompleted(FileDownloader::FileInfo info);
    void downloadFailed();
    void downloadProgress(qint64 received, qint64 total);
    // The headers of the answer came (the redirects followed before it):
    // httpStatus() and the reply headers hold them from here on.
    void answerHeard();

private slots:
    void dataReady();
    void replyFinished();

private:
    void reportError(const QString &text);
    void watchCurrentHop();

    CallDetails::HttpHeaders m_headers;
    QNetworkAccessManager *m_networkAccess;
    std::unique_ptr<QTemporaryFile> m_tempFile;
    NetworkReply::Pointer m_reply;
    QPointer<QNetworkReply> m_watchedHop;
    FileInfo m_fileInfo;
    QString m_error;
    QUrl m_url;
    int m_httpStatus = 0;
    bool m_hitLimit = false;
    bool m_hitSizeLimit = false;
    bool m_answerHeard = false;
    qint64 m_expectedSize = -1;
    QList<QNetworkReply::RawHeaderPair> m_replyHeaders;
    // The headers of the redirects followed, each redirect once.
    QList<QNetworkReply::RawHeaderPair> m_redirectHeaders;
};

Q_DECLARE_METATYPE(FileDownloader::FileInfo)
