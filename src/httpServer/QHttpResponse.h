#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QHttpConnection;

// The answer to one request, written to its connection as HTTP/1.1. It
// deletes itself after end().
class QHttpResponse : public QObject
{
    Q_OBJECT

public:
    explicit QHttpResponse(QHttpConnection *connection);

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
