#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QHttpConnection;
class QHttpRequest;

// The answer to one request, written to its connection as HTTP/1.1. It
// deletes itself after end().
class QHttpResponse : public QObject
{
    Q_OBJECT

public:
    QHttpResponse(QHttpConnection *connection, QHttpRequest *request);
    ~QHttpResponse() override;

    // Responses alive in the process, for leak checks.
    static int liveCount();
    QHttpRequest *request() const { return m_request; }

    bool isLast() const { return m_last; }
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }

public slots:
    void setHeader(const QString &field, const QString &value);
    bool writeHead(int status);
    void write(const QByteArray &data);
    void write(const QString &data);
    void end(const QString &data = QString());

signals:
    void done();

private:
    void writeHeaders();

    QHttpConnection *m_connection;
    QPointer<QHttpRequest> m_request;
    bool m_headerWritten = false;
    QHash<QString, QString> m_headers;
    bool m_sentConnectionHeader = false;
    bool m_sentContentLengthHeader = false;
    bool m_sentTransferEncodingHeader = false;
    bool m_keepAlive = true;
    bool m_last = false;
    bool m_useChunkedEncoding = false;
    bool m_finished = false;
};
