#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the network
// tests, plain or over TLS with the committed self-signed certificate. Every
// request is answered by the next scripted answer for its path, else by the
// handler, and the connection closed; the server writes down what it
// received.
class TestHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        qint64 receivedMs = 0; // since the server started

        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        QByteArray path() const
        {
            return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        }
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool hang = false; // never answer (the connection stays open)
        bool keepOpen = false; // answer, but leave the connection open
        int contentLength = -1; // announced length; the body's size when -1
        bool announceLength = true; // false: no Content-Length, the body ends with the connection
        int delayMs = 0;
        // The body goes out a byte at a time, one every trickleMs.
        int trickleMs = 0;
        // More of the body, sent restAfterMs after the headers and `body`
        // went out: an answer that pauses mid-body (counted in the length).
        QByteArray rest;
        int restAfterMs = 0;

        Response &header(const QByteArray &name, const QByteArray &value)
        {
            headers.append({name, value});
            return *this;
        }
    };

    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpServer(bool secure = false, QObject *parent = nullptr);

    void setHandler(const Handler &handler) { m_handler = handler; }
    Handler handler() const { return m_handler; }
    // Serves TLS with a second self-signed certificate that no client trusts.
    void useUntrustedCertificate() { m_certificateName = QStringLiteral("untrusted-server"); }
    // Keeps each connection open for the client's next request where a
    // plain answer allows it, instead of closing it after every answer: a
    // client making thousands of requests then pays no TLS handshake for
    // each. Off by default.
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // Answers for requests to the path (without query), one per request in
    // this order, before the handler answers again.
    void script(const QByteArray &path, const QList<Response> &responses);
    QList<Request> requestsTo(const QByteArray &path) const;
    // Makes the client side of this process trust the committed certificate.
    static void trustTestCertificate();
    // The committed certificate a secure server serves unless told otherwise.
    static QSslCertificate testCertificate();
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    QUrl url(const QString &path = QStringLiteral("/")) const;
    QList<Request> requests() const { return m_requests; }
    int requestCount() const { return m_requests.count(); }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();
    // A port to hand a server that binds it later (a window, a program
    // started by the test). It lies below the range the system hands out to
    // outgoing connections: a port the system picked for a probe could go to
    // another test's connection before the server binds it.
    static quint16 freeListeningPort();

    static Response text(int status, const QByteArray &body,
                         const QByteArray &contentType = "text/plain");
    static Response redirect(int status, const QByteArray &location);

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);

    bool m_secure;
    QString m_certificateName = QStringLiteral("test-server");
    bool m_keepAlive = false;
    // Read once a server: decoding the key took most of each connection.
    QString m_loadedCertificateName;
    QSslCertificate m_certificate;
    QSslKey m_key;
    Handler m_handler;
    QHash<QByteArray, QList<Response>> m_scripts;
    QList<Request> m_requests;
    QElapsedTimer m_clock;
};
