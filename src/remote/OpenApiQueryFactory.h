#pragma once

#include <QHash>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>

class OAuth2Session;

// Builds the URL and the request of a web API call for a session: the
// session's API endpoint, the User-Agent, and the bearer authorisation,
// which goes only to the session's API host over https.
class OpenApiQueryFactory
{
public:
    static QUrl createRequestUrl(OAuth2Session *session, const QString &path);
    // Writes the session's identifier into sessionIdentifier when the
    // request carries its access token.
    static QNetworkRequest createRequest(const QUrl &url, const QString &method,
                                         const QHash<QString, QVariant> &parameters,
                                         OAuth2Session *session, QUuid &sessionIdentifier);
};
