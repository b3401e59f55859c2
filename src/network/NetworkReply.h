#pragma once

#include "shared/diagnostics/Profiler.h"
#include "shared/utils/Option.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSharedData>
#include <QSslError>
#include <QStringList>

#include <memory>

class QBuffer;
class QFile;
class QTimer;

// What the program holds instead of a bare QNetworkReply: follows redirects
// itself, keeps the first hop's request, collects SSL errors for its error
// text, can keep the request and response bodies for the network log, and
// emits one finished() per logical request. Reference-counted through
// NetworkReply::Pointer; the last holder deletes it, which aborts the request.
class NetworkReply : public QObject, public QSharedData
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<NetworkReply>;

    // Every wrapper of a NetworkAccess reply must be made here.
    static Pointer create(QNetworkReply *reply);
    ~NetworkReply() override;

    void setReply(QNetworkReply *reply);
    QNetworkReply *internalReply() const { return m_internalReply; }
    // The body: the cached copy when bodies are kept, else the reply itself.
    QIODevice *content() const;

    int httpStatus() const;
    QVariant attribute(QNetworkRequest::Attribute code) const;
    QNetworkAccessManager::Operation operation() const;
    QList<QNetworkReply::RawHeaderPair> rawHeaderPairs() const;
    QSslConfiguration sslConfig() const;

    bool hadError() const;
    bool hadSslErrors() const { return !m_sslErrors.isEmpty(); }
    bool isRunning() const;
    bool usingPlatformNetworkLibrary() const;
    bool isSame(const QNetworkReply *reply) const { return reply && reply == m_internalReply; }

    QNetworkRequest originalRequest() const;
    int redirectCount() const { return m_redirectCount; }
    void setMaxRedirects(int maxRedirects) { m_maxRedirects = maxRedirects; }
    // Headers (besides "Authorization" and "Cookie", dropped on every hop)
    // that a redirect to another scheme, host or port leaves behind.
    void setCredentialHeaders(const QList<QByteArray> &names) { m_credentialHeaders = names; }
    static bool isFollowedRedirectStatus(int status);

    int requestId() const { return m_requestId; }
    QObject *originatingObject() const { return m_originatingObject; }
    void setOriginatingObject(QObject *object) { m_originatingObject = object; }
    Option<Profiler::Token> profilingToken() const { return m_profilingToken; }
    void setProfilingToken(const Option<Profiler::Token> &token) { m_profilingToken = token; }

    void setRequestBody(const QByteArray &body) { m_requestBody = body; }
    Option<QByteArray> requestBody() const { return m_requestBody; }
    void cacheResponseBody();

    // What a download may take: a body above sizeBytes, or fewer than
    // stallMinBytes arriving in any stallMs (a server that stopped sending
    // or trickles), ends it with an error.
    struct DownloadLimits
    {
        qint64 sizeBytes = 262144000; // 250 MB, as the service's attachments
        int stallMs = 30000;
        qint64 stallMinBytes = 16384;
    };
    // The limits downloads start with; tests shorten them.
    static DownloadLimits downloadLimits();
    static void setDownloadLimits(const DownloadLimits &limits);

    // The body of the last hop is written to the file (made or emptied) as
    // it arrives, never gathered in memory; a body above sizeLimit bytes (no
    // limit when negative) ends the reply with an error, and so does a
    // stall (downloadLimits()). The file is closed before finished().
    bool writeBodyTo(const QString &path, qint64 sizeLimit);
    QString bodyFile() const;
    // Why the body was not written whole (too large, the file unwritable);
    // empty when it was.
    QString bodyRefusal() const { return m_bodyRefusal; }
    // Whether the body was refused for its size or a stall.
    bool hitLimit() const { return m_limitHit; }
    // The first bytes of the body file, for the text of an error answer.
    QByteArray bodyFileStart(qint64 maxSize) const;

    void setError(QNetworkReply::NetworkError error, const QString &errorString);
    // The reply's error text plus one line per SSL error naming the certificate.
    QString errorString() const;

    // Status, URL, error, headers and the start of the body, credentials hidden.
    void logResponse(const QByteArray &body) const;
    void writeToVerboseLog(const QString &label, bool bodyIsText, const QByteArray &body) const;

    // File name and three-letter extension from a Content-Disposition value;
    // the name never carries a folder.
    static QStringList parseContentDisposition(const QString &value);

signals:
    void error(QNetworkReply::NetworkError code);
    void finished();
    void downloadProgress(qlonglong received, qlonglong total);
    void uploadProgress(qlonglong sent, qlonglong total);

public slots:
    void cancel();

private slots:
    void replyFinished();
    void replySslErrors(const QList<QSslError> &errors);
    void replyDestroyed();
    void handleFinishedReply();
    void writeAvailableBody();
    void checkStall();

private:
    NetworkReply();
    bool followRedirect();
    void refuseBody(const QString &reason);
    QString bodyWriteFailure() const;
    QNetworkRequest createRedirectRequest(const QNetworkRequest &request, const QUrl &target) const;

    int m_requestId;
    QPointer<QNetworkReply> m_internalReply;
    int m_redirectCount = 0;
    int m_maxRedirects = 5;
    QNetworkRequest m_originalRequest;
    QList<QSslError> m_sslErrors;
    bool m_hasFinished = false;
    Option<QByteArray> m_requestBody;
    QBuffer *m_responseBody = nullptr;
    QObject *m_originatingObject = nullptr;
    Option<Profiler::Token> m_profilingToken;
    QList<QByteArray> m_credentialHeaders;
    std::unique_ptr<QFile> m_bodyFile;
    qint64 m_bodySizeLimit = -1;
    qint64 m_bodyBytes = 0;
    QString m_bodyRefusal;
    bool m_limitHit = false;
    // Ends a body written to a file that comes too slowly: the bytes read
    // so far, and those read when the current window began.
    QTimer *m_stallTimer = nullptr;
    qint64 m_stallMinBytes = 0;
    qint64 m_stallBytes = 0;
    qint64 m_stallWindowStart = 0;
};

Q_DECLARE_METATYPE(NetworkReply::Pointer)
