/*
 * Serves a reply from memory: the owner sets status and headers, feeds body bytes with addData(),
 * and ends with finish(), while the reader pulls the same bytes through QIODevice's read(), which
 * lands in readData(). Both sides share one buffer and a read position. Headers belong before the
 * data, since progress totals come from the content length known at that moment.
 */
#include "network/NetworkReplyBase.h"

#include <cstring>

QNetworkReply::NetworkError networkErrorFromHttpStatus(int status)
{
    if (status < 400)
        return QNetworkReply::NoError;
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    default:
        break;
    }
    // Codes without a case fall back by class: 410 gives UnknownContentError, 503 gives
    // ProtocolUnknownError.
    return status < 500 ? QNetworkReply::UnknownContentError : QNetworkReply::ProtocolUnknownError;
}

NetworkReplyBase::NetworkReplyBase(QNetworkAccessManager::Operation operation,
                                   const QNetworkRequest &request, QObject *parent)
    : QNetworkReply(parent)
{
    qRegisterMetaType<NetworkReplyBase::HeaderList>("NetworkReplyBase::HeaderList");
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    // QIODevice refuses reads until it is open; Unbuffered keeps it from reading ahead into a
    // second buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 NetworkReplyBase::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (m_buffer.size() - m_readPosition);
}

void NetworkReplyBase::abort()
{
    if (m_hasFinished)
        return;
    // The error is set before either signal, so slots already see the cancellation.
    setError(QNetworkReply::OperationCanceledError, QString());
    emit errorOccurred(QNetworkReply::OperationCanceledError);
    finish();
}

int NetworkReplyBase::port() const
{
    const QUrl address = url();
    if (address.port() != -1)
        return address.port();
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return 0;
}

void NetworkReplyBase::setContentSize(int size)
{
    setHeader(QNetworkRequest::ContentLengthHeader, size);
}

void NetworkReplyBase::setStatus(int status)
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    // A status below 400 leaves an error set earlier in place.
    if (status >= 400)
        setError(networkErrorFromHttpStatus(status), QString());
}

void NetworkReplyBase::addData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    m_bytesReceived += data.size();
    m_buffer.append(data);
    emit readyRead();
    const QVariant length = header(QNetworkRequest::ContentLengthHeader);
    // The total never falls below what has arrived: with 10 announced, 4 bytes report 4 of 10, and
    // 12 report 12 of 12. Without a length it is -1, Qt's mark for unknown.
    const qint64 total = length.isValid() ? qMax(length.toLongLong(), m_bytesReceived) : -1;
    emit downloadProgress(m_bytesReceived, total);
}

void NetworkReplyBase::addHeader(const QByteArray &field, const QByteArray &value)
{
    if (qstricmp(field.constData(), "Location") == 0) {
        QUrl target = QUrl::fromEncoded(value);
        if (!target.isValid())
            target = QUrl(QString::fromLatin1(value));
        // The target is stored as given, so a relative Location stays relative.
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, target);
    }
    setRawHeader(field, value);
}

void NetworkReplyBase::addHeaders(const NetworkReplyBase::HeaderList &headers)
{
    for (const auto &header : headers)
        addHeader(header.first, header.second);
}

void NetworkReplyBase::setError(QNetworkReply::NetworkError error, const QString &errorString)
{
    // Qt's setError() emits no signal, so callers wanting errorOccurred must emit it, as abort()
    // does.
    QNetworkReply::setError(error, errorString);
}

void NetworkReplyBase::finish()
{
    if (m_hasFinished)
        return;
    // Set before the signal, so a slot that calls abort() or finish() again returns at once and
    // finished() is emitted once.
    m_hasFinished = true;
    setFinished(true);
    emit finished();
}

qint64 NetworkReplyBase::readData(char *data, qint64 maxSize)
{
    const int unread = m_buffer.size() - m_readPosition;
    if (unread <= 0)
        return -1;
    const int count = static_cast<int>(qMin<qint64>(maxSize, unread));
    std::memcpy(data, m_buffer.constData() + m_readPosition, static_cast<size_t>(count));
    // Reading advances an index instead of shifting the bytes; memory is released once everything
    // is read. Ten bytes read four at a time leave the position at 4, then 8, then the last two
    // reset it to 0.
    m_readPosition += count;
    if (m_readPosition >= m_buffer.size()) {
        m_buffer.clear();
        m_readPosition = 0;
    }
    return count;
}

qint64 NetworkReplyBase::writeData(const char *, qint64)
{
    return -1;
}

#include "moc_NetworkReplyBase.cpp"
