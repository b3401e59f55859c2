#pragma once

#include <QString>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

// A small blocking client of the local HTTP server of a running instance.
// Every call returns the answer's JSON object, or an empty map when anything
// went wrong, including no answer within the time-out.
class JsonHttpClient
{
public:
    static const int DefaultTimeoutMsecs = 10000;

    explicit JsonHttpClient(quint16 port);
    ~JsonHttpClient();

    JsonHttpClient(const JsonHttpClient &) = delete;
    JsonHttpClient &operator=(const JsonHttpClient &) = delete;

    void setTimeout(int msecs) { m_timeoutMsecs = msecs; }

    QVariantMap get(const QString &path);
    QVariantMap post(const QString &path, const QVariantMap &body);

    // Waits for the reply (at most timeoutMsecs) and reads its JSON object.
    static QVariantMap readReply(QNetworkReply *reply, int timeoutMsecs = DefaultTimeoutMsecs);

private:
    QNetworkAccessManager *m_network;
    QString m_baseUrl;
    int m_timeoutMsecs = DefaultTimeoutMsecs;
};
