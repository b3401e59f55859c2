#pragma once

#include "shared/diagnostics/Profiler.h"
#include "shared/utils/Option.h"

#include <QByteArray>
#include <QElapsedTimer>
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

class PackedBodyDecoder;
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
    // The body: the wrapper's own copy of an answer read into memory (taken
    // from the reply as it comes) or kept for the network log, else the
    // reply itself.
    QIODevice *content() const;
    // The body as the network log may read it: the copy kept for it when
    // bodies are kept, else the reply itself (read by then).
    QIODevice *loggedContent() const;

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
    // Headers (besides "Authorization" and "Cookie", dropped on every hop,
    // and every header whose name says it carries a key, token, secret or
    // cookie) that a redirect to another scheme, host or port leaves behind.
    void setCredentialHeaders(const QList<QByteArray> &names) { m_credentialHeaders = names; }
    static bool isFollowedRedirectStatus(int status);
    // Any redirect status, followed or not (304 is none).
    static bool isRedirectStatus(int status);

    int requestId() const { return m_requestId; }
    QObject *originatingObject() const { return m_originatingObject; }
    void setOriginatingObject(QObject *object) { m_originatingObject = object; }
    Option<Profiler::Token> profilingToken() const { return m_profilingToken; }
    void setProfilingToken(const Option<Profiler::Token> &token) { m_profilingToken = token; }

    void setRequestBody(const QByteArray &body) { m_requestBody = body; }
    Option<QByteArray> requestBody() const { return m_requestBody; }
    void cacheResponseBody();

    // What a request may take, for every request the program makes: to
    // connect and hear the first byte of the answer (an upload counts as
    // being heard), fewer than stallMinBytes moving in any stallMs once the
    // answer began, longer than overallMs plus the time its bytes take at
    // minBytesPerSecond (the announced length's, else those that came so
    // far), or an answer above memoryBytes (read into memory)
    // or fileBytes (written to a file) ends it with an error that names the
    // host and the limit.
    struct RequestLimits
    {
        int firstByteMs = 30000;
        int stallMs = 30000;
        qint64 stallMinBytes = 16384;
        int overallMs = 120000;
        qint64 minBytesPerSecond = qint64(64) * 1024;
        qint64 memoryBytes = qint64(32) * 1024 * 1024; // JSON pages and the like
        qint64 fileBytes = 262144000; // 250 MB, as the service's attachments
    };
    // How much of a body Qt's HTTP thread may read ahead of the wrapper,
    // which takes it as it comes into a file or a buffer of its own. Qt
    // counts the body's bytes, but hands each chunk of a chunked answer
    // over as an event and a buffer of its own, some 300 bytes for a
    // one-byte chunk: while the window's thread is busy, this many chunks
    // wait, so the amount is kept small enough for them to stay a few
    // megabytes. Large downloads come as fast as with four times as much.
    static constexpr qint64 BodyReadBufferBytes = 16 * 1024;
    // Qt's HTTP thread takes a reply's read buffer only through a queued
    // call, and a chunked answer read without one is read for as long as a
    // fast server sends: NetworkAccess gives each reply its read buffer as
    // soon as Qt made it, from the request. A caller whose answer goes to a
    // file, or who reads more than an answer into memory may hold, says so
    // on the request; the buffer is never raised later (Qt's thread, once
    // it holds the smaller amount, would wait for a read that never comes).
    static void setReadBuffer(QNetworkRequest *request, qint64 bytes);
    static qint64 readBufferFor(const QNetworkRequest &request);
    // The limits requests start with; tests shorten them.
    static RequestLimits requestLimits();
    static void setRequestLimits(const RequestLimits &limits);
    // This request's own limits, for a call that needs more (or less).
    void setLimits(const RequestLimits &limits);
    RequestLimits limits() const { return m_limits; }

    // The body of the last hop is written to the file (made or emptied) as
    // it arrives, never gathered in memory, unpacked when the server packed
    // it; a body above sizeLimit bytes (the limits' fileBytes when
    // negative), counted unpacked, ends the reply with an error. A
    // redirect's body is dropped, within the limits' fileBytes.
    // The file is closed before finished().
    bool writeBodyTo(const QString &path, qint64 sizeLimit);
    QString bodyFile() const;
    // Why the request was ended at a limit, or the body not written whole
    // (the file unwritable); empty when it was not.
    QString bodyRefusal() const { return m_bodyRefusal; }
    // Whether the request was ended at one of its limits.
    bool hitLimit() const { return m_limitHit != NoLimit; }
    // Whether it was ended for the size of its answer: asking again brings
    // the same.
    bool hitSizeLimit() const { return m_limitHit == SizeLimit; }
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
    // A redirect was followed: internalReply() is the next hop's request
    // from now on, before anything of its answer came.
    void followedRedirect();

public slots:
    void cancel();

private slots:
    void replyFinished();
    void replySslErrors(const QList<QSslError> &errors);
    void replyDestroyed();
    void handleFinishedReply();
    void writeAvailableBody();
    void checkMemoryBody();
    // Moves what Qt holds of a body read into memory to the wrapper's own
    // buffer, within the memory limit.
    void holdAvailableBody();
    // Reads what the hop holds into the file or the buffer, unpacked.
    void readAvailableBody();
    // Keeps the bytes of the answer, within its limit; false once refused.
    bool keepBody(const char *data, qint64 size);
    // Whether the hop's body may be read: a gzip or deflate packing is
    // unpacked as it comes, any other refused.
    bool checkEncoding();
    QString brokenPackingText(const QString &reason) const;
    void checkStall();
    void firstByteTimedOut();
    void deadlinePassed();

private:
    enum LimitKind { NoLimit, SizeLimit, TimeLimit };

    NetworkReply();
    bool followRedirect();
    void refuseBody(const QString &reason);
    void endAtLimit(LimitKind kind, const QString &reason);
    // Watches the current hop with the limits: clocks and read buffer.
    void watchHop();
    void answerStarted();
    void movedBytes(qint64 bytes);
    void updateDeadline();
    // When the request must have ended, from m_clock's start.
    qint64 currentDeadlineMs() const;
    void openHeldBody();
    void stopWatching();
    QString hostName() const;
    qint64 answerSizeLimit() const;
    // The size limit of the current hop's body.
    qint64 hopSizeLimit() const;
    QString tooLargeText(qint64 limit) const;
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
    bool m_bodyKeptForLog = false;
    QObject *m_originatingObject = nullptr;
    Option<Profiler::Token> m_profilingToken;
    QList<QByteArray> m_credentialHeaders;
    std::unique_ptr<QFile> m_bodyFile;
    qint64 m_bodySizeLimit = -1;
    qint64 m_bodyBytes = 0; // of the answer, unpacked
    qint64 m_wireBytes = 0; // of the hop, as they came
    std::unique_ptr<PackedBodyDecoder> m_decoder;
    bool m_encodingChecked = false;
    QString m_bodyRefusal;
    LimitKind m_limitHit = NoLimit;
    RequestLimits m_limits;
    bool m_watching = false;
    bool m_answerStarted = false;
    QElapsedTimer m_clock; // from the first hop's start
    QTimer *m_firstByteTimer = nullptr;
    QTimer *m_deadlineTimer = nullptr;
    qint64 m_deadlineMs = 0; // from m_clock's start
    // The stall watch: bytes moved on this hop (up or down), and those
    // moved when the current window began.
    QTimer *m_stallTimer = nullptr;
    qint64 m_stallBytes = 0;
    qint64 m_stallWindowStart = 0;
    qint64 m_uploadTotal = 0;
};

Q_DECLARE_METATYPE(NetworkReply::Pointer)
