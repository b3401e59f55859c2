#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

struct http_parser;
struct http_parser_settings;
class QHttpRequest;
class QHttpResponse;
class QTcpSocket;
class QTimer;

// One accepted socket: parses its byte stream into requests with http-parser
// and writes the responses back, one request at a time: the next is read once
// the last is answered and its answer mostly sent, so a client that pipelines
// requests without reading the answers waits on its own socket instead of
// filling the memory. While it waits for the client, a client that sends
// nothing for the idle time-out is cut off, and so is one whose request head
// takes longer than the head time-out, so stalled sockets cannot hold the
// server's connections.
class QHttpConnection : public QObject
{
    Q_OBJECT

public:
    // The largest request body accepted; a larger one is answered with 413 and
    // the connection is closed.
    static const qint64 MaxBodySize = qint64(32) * 1024 * 1024;

    // What the bodies of all open requests together may hold; a request
    // whose declared or growing body would pass it is answered with 503.
    static const qint64 MaxHeldBodyBytes = 2 * MaxBodySize;

    static const int DefaultIdleTimeoutMs = 30000;
    // What a request head may take from its first byte (a new connection's
    // first head: from its start).
    static const int DefaultHeadTimeoutMs = 5000;

    // What one connection holds of bytes received and not yet parsed, and of
    // answers not yet sent before it reads the next request.
    static const qint64 MaxUnreadBytes = 81920;
    static const qint64 MaxUnsentBytes = 256 * 1024;

    QHttpConnection(QTcpSocket *socket, QObject *parent);
    // Bodies larger than this are refused with 413 (MaxBodySize unless set).
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    ~QHttpConnection() override;

    // The idle time-out of connections accepted from now on.
    static void setIdleTimeout(int milliseconds);
    static int idleTimeout();
    // The head time-out of connections accepted from now on.
    static void setHeadTimeout(int milliseconds);
    static int headTimeout();
    // The body bytes the open requests of all connections hold or announced.
    static qint64 heldBodyBytes();
    // Gives a gone request's body bytes back to that budget.
    static void releaseHeldBodyBytes(qint64 bytes);

    // What its client has delivered of the request it waits for, as far as
    // read: nothing since it connected, part of a head, or a whole head or
    // more (a body under way, or the requests before on a kept-alive
    // connection).
    enum class Delivered { Nothing, PartOfHead, Head };
    Delivered delivered() const;
    // Whether its client sent bytes not parsed yet, also those the system
    // still holds for it.
    bool hasUnreadBytes() const;

    // When the connection began to wait on its client for a request (also
    // one that has begun to arrive), as a number that grows with every
    // connection that begins to; -1 while it waits on an answer of ours or
    // while it is closing.
    qint64 waitingOnClientSince() const;
    // Cuts the connection off as if its client had run out of time.
    void closeIdle();

    bool write(const QByteArray &data);
    bool writeHeader(const QByteArray &field, const QByteArray &value);
    void flush();

signals:
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void parseRequest();
    void responseDone();
    // Reads on once the last answer is done and mostly sent.
    void resumeReading();

private:
    // Closes after a refused request's answer without losing the answer.
    void closeAfterRefusal();

    static int onMessageBegin(http_parser *parser);
    static int onUrl(http_parser *parser, const char *at, size_t length);
    static int onHeaderField(http_parser *parser, const char *at, size_t length);
    static int onHeaderValue(http_parser *parser, const char *at, size_t length);
    static int onHeadersComplete(http_parser *parser);
    static int onBody(http_parser *parser, const char *at, size_t length);
    static int onMessageComplete(http_parser *parser);

    void storeHeader();
    // Answers with the status, stops reading and closes the connection.
    void refuse(QHttpResponse *response, int status);
    // Frees a request once it was both read whole and answered.
    void releaseIfFinished(QHttpRequest *request);
    void updateIdleTimer();
    // Whether the next request may be read now.
    bool mayReadNextRequest() const;
    // Counts body bytes against the shared budget; false when they do not fit.
    bool holdBodyBytes(QHttpRequest *request, qint64 bytes);

    QTcpSocket *m_socket;
    // Waits for a refusal's answer to be written before writing stops.
    QMetaObject::Connection m_refusalWritten;
    QTimer *m_idleTimer;
    QTimer *m_headTimer;
    qint64 m_waitingSince = 0;
    std::unique_ptr<http_parser> m_parser;
    std::unique_ptr<http_parser_settings> m_parserSettings;
    QPointer<QHttpRequest> m_request;
    QHash<QString, QString> m_currentHeaders;
    QString m_currentHeaderField;
    QString m_currentHeaderValue;
    bool m_lastCallbackWasValue = false;
    QByteArray m_currentUrl;
    qint64 m_bodySize = 0;
    qint64 m_maxBodySize = MaxBodySize;
    QPointer<QHttpResponse> m_currentResponse;
    bool m_badHeader = false;
    int m_requestsAwaitingAnswer = 0;
    bool m_stopped = false;
    // Some bytes were read from the socket.
    bool m_spoke = false;
    // Between the first byte of a request and the end of its head.
    bool m_inHead = false;
    // Read from the socket but not parsed: what followed the last request.
    QByteArray m_unparsed;
    // The parser stopped after a whole request.
    bool m_betweenRequests = false;
    bool m_parsing = false;
};
