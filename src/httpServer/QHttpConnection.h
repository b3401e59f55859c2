#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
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
// takes longer than the head time-out (from the connect, for its first
// request), or whose body takes longer than the body time-out from its head,
// so stalled sockets cannot hold the server's connections.
class QHttpConnection : public QObject
{
    Q_OBJECT

public:
    // The largest request body accepted; a larger one is answered with 413 and
    // the connection is closed.
    static const qint64 MaxBodySize = qint64(32) * 1024 * 1024;

    // What the bodies of all open requests together may hold, counted as
    // the bytes arrive (a declared length holds nothing yet). When a body
    // would pass it, older incomplete bodies give way; a request that has
    // waited longest itself is answered with 503.
    static const qint64 MaxHeldBodyBytes = 2 * MaxBodySize;

    static const int DefaultIdleTimeoutMs = 30000;
    // What a request head may take from its first byte (a new connection's
    // first head: from its start).
    static const int DefaultHeadTimeoutMs = 10000;
    // What a request body may take from the end of its head.
    static const int DefaultBodyTimeoutMs = 20000;
    // A connection answered this recently makes room only after the others
    // that may: its client may be about to reuse it.
    static const int KeepAliveGraceMs = 1000;
    // A new connection silent for less than this has not had the time to
    // send: it makes room after those that began a request and stalled.
    static const int FirstBytesGraceMs = 100;
    // A client writes a body soon after its head (apart, but within a
    // moment); a whole head whose body has not begun by then is held.
    static const int BodyAfterHeadMs = 500;

    // How readily a connection makes room for a newcomer, the first to go
    // first, by how far its client got, never by how long it has been in.
    // At once: one done with (refused or closing, its answer sent:
    // lingering while its client reads it), one that never spoke, a head
    // under way, a body under way (begun and not ended: a client writes the
    // rest of a body at once) or overdue (not begun a moment after its
    // head), a new one that may yet speak (what it sent is read first).
    // Only for a newcomer that has waited in line while nothing went bad
    // (see QHttpServer): a served kept-alive one between requests, one
    // answered a moment ago or whose last answer is still going out, a whole
    // head whose body is due. Never: one whose request waits on our answer.
    // A flood that holds every place and connects again the moment one is
    // cut has its own links shed: they are new like a real newcomer, but go
    // bad (a head held, a body that never comes), while a real client, its
    // request whole and its body prompt, is served and then waits between
    // requests as a served one; newcomers wait in line for a place that
    // goes bad rather than cut it.
    enum class GiveWay {
        Done,
        Silent,
        HeadUnderWay,
        BodyUnderWay,
        JustConnected,
        Idle,
        JustAnswered,
        BodyDue,
        Never
    };
    // The last kind that makes room at once.
    static const GiveWay LastShedAtOnce = GiveWay::JustConnected;
    // The last kind that makes room at all.
    static const GiveWay LastToGiveWay = GiveWay::BodyDue;

    // What one connection holds of bytes received and not yet parsed, and of
    // answers not yet sent before it reads the next request.
    static const qint64 MaxUnreadBytes = 81920;
    static const qint64 MaxUnsentBytes = 256 * 1024;

    // `waitedMs`: how long the client waited for a place, part of the time
    // its first head has from the connect.
    QHttpConnection(QTcpSocket *socket, QObject *parent, qint64 waitedMs = 0);
    // Bodies larger than this are refused with 413 (MaxBodySize unless set).
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    ~QHttpConnection() override;

    // The idle time-out of connections accepted from now on.
    static void setIdleTimeout(int milliseconds);
    static int idleTimeout();
    // The head time-out of connections accepted from now on.
    static void setHeadTimeout(int milliseconds);
    static int headTimeout();
    // The body time-out of connections accepted from now on.
    static void setBodyTimeout(int milliseconds);
    static int bodyTimeout();
    // The body bytes the open requests of all connections hold or announced.
    static qint64 heldBodyBytes();
    // Gives a gone request's body bytes back to that budget.
    static void releaseHeldBodyBytes(qint64 bytes);

    // Whether its client sent bytes not parsed yet, also those the system
    // still holds for it.
    bool hasUnreadBytes() const;
    // Reads and parses what its client sent so far, without waiting.
    void readArrived();
    // Judged at now, a started timer: the server judges them all at once.
    GiveWay giveWay(const QElapsedTimer &now) const;
    // When the connection connected or was last answered, as a number that
    // grows with every connection that does: of two that would give way
    // alike, the one that has waited longer goes.
    qint64 waitingOrder() const { return m_waitingSince; }
    // What its request under way holds of the shared body budget.
    qint64 heldIncompleteBodyBytes() const;
    // Asked when a body would pass the shared budget: may close others to
    // make room for the bytes; says whether it did.
    void setBodyRoomMaker(std::function<bool(QHttpConnection *, qint64)> roomMaker)
    {
        m_bodyRoomMaker = std::move(roomMaker);
    }

    // When the connection began to wait on its client for a request (also
    // one that has begun to arrive), as a number that grows with every
    // connection that begins to; -1 while it waits on an answer of ours or
    // while it is closing.
    qint64 waitingOnClientSince() const;
    // Cuts the connection off as if its client had run out of time.
    void closeIdle();
    // Whether it has answered a request (also one it refused).
    bool wasAnswered() const { return m_answered.isValid(); }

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
    int m_headTimeoutMs = DefaultHeadTimeoutMs;
    QTimer *m_bodyTimer;
    std::function<bool(QHttpConnection *, qint64)> m_bodyRoomMaker;
    // Since its last answer; invalid before the first.
    QElapsedTimer m_answered;
    QElapsedTimer m_connected;
    // Waited for a place before m_connected began.
    qint64 m_waitedMs = 0;
    // Since the first byte of the request under way.
    QElapsedTimer m_requestBegan;
    // Between the first byte of a request and its end.
    bool m_requestUnderWay = false;
    // Between the end of a request's head and the end of its body.
    bool m_headComplete = false;
    // Since the end of the head of the request under way.
    QElapsedTimer m_headEnded;
    // Its last answer given, it closes once that is sent.
    bool m_closing = false;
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
    // Read from the socket but not parsed: what followed the last request.
    QByteArray m_unparsed;
    // The parser stopped after a whole request.
    bool m_betweenRequests = false;
    bool m_parsing = false;
};
