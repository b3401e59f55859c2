/*
 * Speaks raw HTTP over one socket for the tests. Bytes go out unaltered, and incoming bytes
 * collect in a buffer that outlives each read, from which answers are cut one by one. A connect
 * must come before sending or reading.
 */
#include "httpServer/HttpTestClient.h"

#include <QtTest>

QByteArray HttpTestClient::Response::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

int HttpTestClient::Response::status() const
{
    // "HTTP/1.1 404 Not Found" gives 404; an empty status line, as after a time-out, gives 0.
    return statusLine.split(' ').value(1).toInt();
}

bool HttpTestClient::connectTo(quint16 port, const QString &host)
{
    m_socket.connectToHost(host, port);
    return TestTime::waitFor(
                   [this] {
                       // A refused connect falls back to unconnected, which ends the wait early;
                       // the state check after it tells the two apart.
                       return m_socket.state() == QAbstractSocket::ConnectedState
                               || m_socket.state() == QAbstractSocket::UnconnectedState;
                   },
                   5000)
            && m_socket.state() == QAbstractSocket::ConnectedState;
}

bool HttpTestClient::connectAndSend(quint16 port, const QByteArray &bytes)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(TestTime::scaled(5000)))
        return false;
    m_socket.write(bytes);
    // flush() returns false when nothing was left to write, so an empty write buffer counts as
    // success too.
    return m_socket.flush() || m_socket.bytesToWrite() == 0;
}

void HttpTestClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
}

bool HttpTestClient::takeResponse(Response *response)
{
    const int headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    Response parsed;
    parsed.statusLine = lines.value(0).trimmed();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // The value keeps any blank after the colon, so tests can see exactly how the server wrote
        // the line.
        parsed.headers.append({line.left(colon), line.mid(colon + 1)});
    }
    const int length = parsed.header("Content-Length").toInt();
    // With headEnd 80 and length 34 this needs 118 bytes; until then the buffer stays untouched
    // for the next try.
    if (m_buffer.size() < headEnd + 4 + length)
        return false;
    parsed.body = m_buffer.mid(headEnd + 4, length);
    parsed.complete = true;
    // Only this answer goes; the start of a pipelined next one stays.
    m_buffer.remove(0, headEnd + 4 + length);
    *response = parsed;
    return true;
}

HttpTestClient::Response HttpTestClient::readResponse(int timeoutMsecs)
{
    Response response;
    const bool complete = TestTime::waitFor(
            [&] {
                m_buffer.append(m_socket.readAll());
                return takeResponse(&response);
            },
            timeoutMsecs);
    Q_UNUSED(complete) // response.complete says the same
    return response;
}

bool HttpTestClient::waitForDisconnected(int timeoutMsecs)
{
    return TestTime::waitFor(
            [this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMsecs);
}

QByteArray HttpTestClient::request(const QByteArray &method, const QByteArray &path, quint16 port,
                                   const QByteArray &extraHeaders, const QByteArray &body,
                                   const QByteArray &version)
{
    QByteArray bytes = method + ' ' + path + " HTTP/" + version + "\r\n";
    // Any casing counts, so a test can send a wrong or empty Host.
    if (!extraHeaders.toLower().contains("host:"))
        bytes += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // Each extra line must bring its own CRLF.
    bytes += extraHeaders;
    if (!body.isEmpty() || method == "POST")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "\r\n" + body;
    return bytes;
}
