#pragma once

#include "shared/account/DefaultEndpoints.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

// Where the web API client finds the OAuth 2 tokens and the API address. The
// identifier marks a generation of tokens: it changes when the session is
// cleared, so a request can tell that the session was replaced meanwhile.
class OAuth2Session : public QObject
{
    Q_OBJECT

public:
    explicit OAuth2Session(QObject *parent = nullptr);

    // Only the API endpoint exists; asking for another stops the program.
    virtual QUrl endpoint(DefaultEndpoints::Endpoint kind) const;
    virtual QString accessToken() const = 0;
    virtual void setAccessToken(const QString &token) = 0;
    virtual QString refreshToken() const = 0;
    virtual void setRefreshToken(const QString &token) = 0;

    void clear();
    void setIdentifier(const QUuid &identifier) { m_identifier = identifier; }
    QUuid identifier() const { return m_identifier; }

protected:
    static void checkEndpoint(DefaultEndpoints::Endpoint kind);

private:
    QUuid m_identifier;
};
