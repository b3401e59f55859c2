/*
 * Copies the outcome of a request out of its reply, so that it can be judged after the reply is
 * gone, and sorts it into kinds of failure. Connection, proxy and SSL tests look at Qt's error,
 * the API tests at the HTTP status. adviceMessage goes through these tests from the most specific
 * cause to the most general.
 */
#include "network/NetworkError.h"

#include <QMetaEnum>
#include <QRegularExpression>

#include "network/HttpStatus.h"

// Without an HTTP answer the status attribute is missing and toInt gives 0, which
// isConnectionError relies on.
NetworkError::NetworkError(QNetworkReply *reply)
    : m_httpStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
    , m_replyError(reply->error())
    , m_errorString(reply->errorString())
    , m_headers(reply->rawHeaderPairs())
{ }

// A wrapper without an internal reply counts as NoError, so it is not a connection error even with
// status 0.
NetworkError::NetworkError(const NetworkReply::Pointer &reply)
    : m_httpStatus(reply->httpStatus())
    , m_replyError(reply->internalReply() ? reply->internalReply()->error()
                                          : QNetworkReply::NoError)
    , m_errorString(reply->errorString())
    , m_headers(reply->rawHeaderPairs())
{ }

NetworkError::NetworkError(int httpStatus, QNetworkReply::NetworkError error)
    : m_httpStatus(httpStatus)
    , m_replyError(error)
    , m_errorString(QString::fromLatin1(
              QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)))
{ }

bool NetworkError::isConnectionError() const
{
    // HostNotFoundError with status 0 is a connection error; ContentNotFoundError with status 404
    // is not, since a server answered.
    return m_replyError != QNetworkReply::NoError && m_httpStatus == 0;
}

bool NetworkError::isProxyError() const
{
    switch (m_replyError) {
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        break;
    }
    // Catches proxy failures reported under another code, by the start of their text.
    return m_errorString.startsWith(QLatin1String("Proxy"));
}

bool NetworkError::isSslError() const
{
    return m_replyError == QNetworkReply::SslHandshakeFailedError;
}

bool NetworkError::isApiClientError() const
{
    return HttpStatus::errorClasses(m_httpStatus).testFlag(HttpStatus::ClientErrorClass);
}

bool NetworkError::isApiServerError() const
{
    return HttpStatus::errorClasses(m_httpStatus).testFlag(HttpStatus::ServerErrorClass);
}

bool NetworkError::isAuthError() const
{
    return HttpStatus::errorClasses(m_httpStatus).testFlag(HttpStatus::AuthErrorClass);
}

bool NetworkError::isError() const
{
    // A failed handshake needs no test of its own: with status 0 it is a connection error already.
    return isConnectionError() || isApiClientError() || isApiServerError();
}

QString NetworkError::adviceMessage() const
{
    if (isConnectionError()) {
        // Tested before the general network advice, which would otherwise hide the cause.
        if (m_replyError == QNetworkReply::SslHandshakeFailedError)
            return QObject::tr("Unable to establish a secure connection to Corvanta's services.");
        if (isProxyError())
            return QObject::tr("Unable to reach Corvanta's services through your proxy server. "
                               "Please check your connection settings.");
        return QObject::tr("Unable to connect to Corvanta. Please check your network connection.");
    }
    if (isApiClientError())
        return QObject::tr("There was a problem with this request");
    if (!isApiServerError())
        return QObject::tr("No error occurred");
    if (m_httpStatus == 503)
        return QObject::tr("The server had a temporary problem handling this request. Please try "
                           "again later.");
    return QObject::tr("The server had a problem handling this request. Please "
                       "try again later.");
}

QString NetworkError::abbreviatedPathAndQuery(const QUrl &url)
{
    QString text = url.path(QUrl::FullyDecoded);
    if (url.hasQuery()) {
        // Replaces what follows each equals sign up to the next ampersand: "/a?id=7&q=x" becomes
        // "/a?id=...&q=...". The query is taken encoded, so an ampersand inside a value is still
        // %26 and does not end the match early.
        static const QRegularExpression value(QStringLiteral("=[^&]*"));
        text += QLatin1Char('?')
                + url.query(QUrl::FullyEncoded).replace(value, QStringLiteral("=..."));
    }
    return text;
}
