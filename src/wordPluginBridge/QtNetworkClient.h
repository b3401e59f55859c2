#pragma once

#include "wordPluginBridge/NetworkClient.h"

class QNetworkAccessManager;

// NetworkClient on Qt Network: each request waits in a local event loop, at
// most the send-and-receive time-out, and is aborted after it.
class QtNetworkClient : public NetworkClient
{
public:
    QtNetworkClient();
    ~QtNetworkClient() override;

    QtNetworkClient(const QtNetworkClient &) = delete;
    QtNetworkClient &operator=(const QtNetworkClient &) = delete;

    bool connect(const QString &host, quint16 port) override;
    void disconnect() override;
    void setSendReceiveTimeout(int milliseconds) override;
    Response get(const QString &path) override;
    Response post(const QString &path, const QByteArray &body) override;
    QString lastError() const override;

    int sendReceiveTimeout() const { return m_timeoutMsecs; }

private:
    // A path may carry a query ("/info?challenge=…"); an empty body is a GET.
    Response doRequest(const QString &path, const QByteArray &body);

    QNetworkAccessManager *m_manager;
    QString m_host;
    quint16 m_port = 0;
    QString m_lastError;
    int m_timeoutMsecs = 0; // 0: no limit
};
