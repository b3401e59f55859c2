#pragma once

#include "shared/account/OAuth2Session.h"

// Tokens kept in memory only; the process-wide session unless another one is
// provided.
class InMemoryOAuth2Session : public OAuth2Session
{
    Q_OBJECT

public:
    explicit InMemoryOAuth2Session(QObject *parent = nullptr);

    // The override when it is a valid URL, else the API host of the settings.
    QUrl endpoint(DefaultEndpoints::Endpoint kind) const override;
    void setEndpoint(const QUrl &url) { m_endpoint = url; }

    QString accessToken() const override { return m_accessToken; }
    void setAccessToken(const QString &token) override { m_accessToken = token; }
    QString refreshToken() const override { return m_refreshToken; }
    void setRefreshToken(const QString &token) override { m_refreshToken = token; }

private:
    QUrl m_endpoint;
    QString m_accessToken;
    QString m_refreshToken;
};
