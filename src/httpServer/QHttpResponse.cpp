#include "httpServer/QHttpResponse.h"

#include "httpServer/HttpStatusCodes.h"
#include "httpServer/QHttpConnection.h"
#include "httpServer/QHttpRequest.h"

#include <QAtomicInt>

namespace {
QAtomicInt liveConnectionResponses;
} // namespace

QHttpResponse::QHttpResponse(QHttpConnection *connection, QHttpRequest *request)
    : QObject(connection)
    , m_connection(connection)
    , m_request(request)
{
    liveConnectionResponses.ref();
}

QHttpResponse::~QHttpResponse()
{
    liveConnectionResponses.deref();
}

int QHttpResponse::liveCount()
{
    return liveConnectionResponses.loadRelaxed();
}

void QHttpResponse::setHeader(const QString &field, const QString &value)
{
    m_headers.insert(field, value);
}

bool QHttpResponse::writeHead(int status)
{
    if (m_headerWritten)
        return false;
    const QHash<int, QString> &codes = HttpStatusCodes::codes();
    if (!codes.contains(status))
        return false;
    m_connection->write(
            QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(status).arg(codes.value(status)).toLatin1());
    writeHeaders();
    m_connection->write(QByteArrayLiteral("\r\n"));
    m_headerWritten = true;
    return true;
}

void QHttpResponse::writeHeaders()
{
    for (auto it = m_headers.constBegin(); it != m_headers.constEnd(); ++it) {
        const QString &name = it.key();
        const QString &value = it.value();
        if (name.compare(QLatin1String("connection"), Qt::CaseInsensitive) == 0) {
            m_sentConnectionHeader = true;
            if (value == QLatin1String("close"))
                m_last = true;
            else
                m_keepAlive = true;
        } else if (name.compare(QLatin1String("transfer-encoding"), Qt::CaseInsensitive) == 0) {
            m_sentTransferEncodingHeader = true;
            if (value == QLatin1String("chunked"))
                m_useChunkedEncoding = true;
        } else if (name.compare(QLatin1String("content-length"), Qt::CaseInsensitive) == 0) {
            m_sentContentLengthHeader = true;
        }
        m_connection->writeHeader(name.toLatin1(), value.toLatin1());
    }

    if (!m_sentConnectionHeader) {
        if (m_keepAlive && (m_sentContentLengthHeader || m_useChunkedEncoding)) {
            m_connection->writeHeader("Connection", "keep-alive");
        } else {
            m_last = true;
            m_connection->writeHeader("Connection", "close");
        }
    }
    if (!m_sentContentLengthHeader && !m_sentTransferEncodingHeader) {
        if (m_useChunkedEncoding)
            m_connection->writeHeader("Transfer-Encoding", "chunked");
        else
            m_last = true;
    }
}

void QHttpResponse::write(const QByteArray &data)
{
    if (!m_headerWritten)
        return;
    m_connection->write(data);
}

void QHttpResponse::write(const QString &data)
{
    write(data.toUtf8());
}

void QHttpResponse::end(const QString &data)
{
    if (m_finished)
        return;
    write(data);
    m_finished = true;
    emit done();
    deleteLater();
}

#include "moc_QHttpResponse.cpp"
