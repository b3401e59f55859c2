#pragma once

#include "network/NetworkReply.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

// How an HTTP request ended: status, Qt's reply error, error text and the
// response headers; what kind of failure it is and what to tell the user.
class NetworkError
{
public:
    NetworkError() = default;
    explicit NetworkError(QNetworkReply *reply);
    explicit NetworkError(const NetworkReply::Pointer &reply);
    // The text is the error's enumerator name, e.g. "ContentNotFoundError".
    NetworkError(int httpStatus, QNetworkReply::NetworkError error);

    int httpStatus() const { return m_httpStatus; }
    QNetworkReply::NetworkError replyError() const { return m_replyError; }
    QString errorString() const { return m_errorString; }
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }

    bool isConnectionError() const; // an error without any HTTP answer
    bool isProxyError() const;
    bool isSslError() const;
    bool isApiClientError() const;
    bool isApiServerError() const;
    bool isAuthError() const;
    bool isError() const;

    QString adviceMessage() const;

    // The path and the query with every value replaced by "...", for logs.
    static QString abbreviatedPathAndQuery(const QUrl &url);

private:
    int m_httpStatus = 0;
    QNetworkReply::NetworkError m_replyError = QNetworkReply::NoError;
    QString m_errorString;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};
