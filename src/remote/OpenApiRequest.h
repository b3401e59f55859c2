#pragma once

#include "remote/ApiRequest.h"
#include "remote/OAuth2Authentication.h"

#include <QList>
#include <QSet>
#include <QUuid>

class QAuthenticator;

// The base of every request to the web API: paths under the resource's
// name, the session's address and bearer token, calls that wait while no
// token is usable (one renewal serves every waiting request), a renewal and
// resend on 401 (up to 5 times) and a resend 200 ms after a 504 (up to 2
// times), error answers turned into an ApiError with the server's message
// and trace id. Callers tag their calls with setOriginatingObject() and
// clearOriginatingObjectLock().
class OpenApiRequest : public ApiRequest
{
    Q_OBJECT

public:
    // Path kind 1 puts paths under "/oapi/", 2 under "/".
    OpenApiRequest(const QString &resourceName, int pathKind,
                   QNetworkAccessManager *manager = nullptr);
    ~OpenApiRequest() override;

    QString createQueryPath(const QString &path) const;
    QUrl createRequestUrl(const QString &path) const override;
    QNetworkRequest createRequest(const QUrl &url, const QString &method,
                                  const QHash<QString, QVariant> &parameters) override;

    virtual bool isRunning() const;
    bool isCanceled() const { return m_canceled; }
    bool isTokenAvailable() const;

    // Holds the lock until clearOriginatingObjectLock(); calls made meanwhile
    // carry the object back with their result or failure.
    void setOriginatingObject(QObject *object);
    void clearOriginatingObjectLock();
    QObject *originatingObject() const;

    // An error answer with this status still fails, but is not logged.
    void addExpectedStatus(int status);
    void handleApiError(const NetworkReply::Pointer &reply, const QByteArray &data);

public slots:
    void cancel();

signals:
    void resetAccessTokenRefresh();

protected:
    virtual void refreshAccessToken();

private slots:
    void accessTokenRefreshSucceeded(const OAuth2Authentication::OAuth2Tokens &oAuth2Tokens);
    void accessTokenRefreshFailed(const ApiError &error);
    void networkProblem(QNetworkReply::NetworkError error, const QString &errorString);
    void replyFinished() override;
    void authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void resetAccessTokenRefreshRequest();
    void onCall(CallDetails::Pointer params) override;

private:
    void failPendingCalls(const ApiError &error);

    QString m_resourceName;
    int m_pathKind;
    QUuid m_sessionIdentifier;
    bool m_refreshing = false;
    QList<int> m_expectedErrorStatuses;
    QList<QMetaObject::Connection> m_refreshConnections;
    QSet<int> m_credentialRequests; // replies whose request for credentials was reported
};
