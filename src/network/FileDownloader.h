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
        // This download put the file there: it was not in the folder before.
        bool newlyStored = false;
    };

    FileDownloader(QNetworkAccessManager *networkAccess, QObject *parent = nullptr);
    ~FileDownloader() override;

    void addHeaders(const CallDetails::HttpHeaders &headers);
    // The size the file is known to have: a longer body is a broken answer,
    // and the download's deadline goes by this size instead of the limit.
    // With an expected MD5 the size may be listed wrong: the body may be
    // somewhat longer (ListedSizeSlack), its MD5 decides. Negative: not
    // known.
    void setExpectedSize(qint64 bytes) { m_expectedSize = bytes; }
    // How much longer than its expected size a body checked by its MD5 may
    // be: as much again, and at least this many bytes.
    static constexpr qint64 ListedSizeSlack = 1024 * 1024;
    // The MD5 the file must have, in hexadecimal: other bytes are refused
    // before they reach the download folder. Empty: not checked.
    void setExpectedMd5(const QString &md5) { m_expectedMd5 = md5; }

    QString error() const { return m_error; }
    // Why the download failed, as the user can act on it, without the
    // address: the limit or refusal, the host's status, the network error.
    QString cause() const { return m_cause; }
    // Whether the download failed at its size limit or stalled.
    bool hitLimit() const { return m_hitLimit; }
    // Ended for the size of the file: asking again brings the same.
    bool hitSizeLimit() const { return m_hitSizeLimit; }
    // Ended as its bytes are not those of the expected MD5.
    bool refusedContents() const { return m_refusedContents; }
    // The MD5 of the bytes that came, when it was checked.
    QString md5() const { return m_md5; }
    QUrl url() const { return m_url; }
    // The address the download asks now: a redirect's target once it is
    // followed.
    QUrl currentUrl() const;
    // Whether the answer asked for now has begun (its headers came).
    bool currentAnswerBegan() const;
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
    // The headers of a redirect came, before the request goes on: its
    // waits (replyHeaderOnEveryAnswer) hold from now.
    void redirectHeard();
    // Headers or body bytes of one of its answers (a redirect's included)
    // came from the host of that address, as they came: unlike
    // downloadProgress(), which Qt emits at most every so often.
    void bytesArrived(const QUrl &from);

private slots:
    void dataReady();
    void hopMoved();
    void replyFinished();

private:
    void reportError(const QString &text);
    QString failureCause(const NetworkReply::Pointer &reply) const;
    void watchCurrentHop();

    CallDetails::HttpHeaders m_headers;
    QNetworkAccessManager *m_networkAccess;
    std::unique_ptr<QTemporaryFile> m_tempFile;
    NetworkReply::Pointer m_reply;
    QPointer<QNetworkReply> m_watchedHop;
    FileInfo m_fileInfo;
    QString m_error;
    QString m_cause;
    QUrl m_url;
    int m_httpStatus = 0;
    bool m_hitLimit = false;
    bool m_hitSizeLimit = false;
    bool m_answerHeard = false;
    bool m_refusedContents = false;
    qint64 m_expectedSize = -1;
    QString m_expectedMd5;
    QString m_md5;
    QList<QNetworkReply::RawHeaderPair> m_replyHeaders;
    // The headers of the redirects followed, each redirect once.
    QList<QNetworkReply::RawHeaderPair> m_redirectHeaders;
};

Q_DECLARE_METATYPE(FileDownloader::FileInfo)
