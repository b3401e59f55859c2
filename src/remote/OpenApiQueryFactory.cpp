#include "remote/OpenApiQueryFactory.h"

#include "network/NetworkAccess.h"
#include "remote/ApiRequest.h"
#include "shared/account/OAuth2Session.h"

QUrl OpenApiQueryFactory::createRequestUrl(OAuth2Session *session, const QString &path)
{
    QUrl url = session->endpoint(DefaultEndpoints::Api);
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QNetworkRequest OpenApiQueryFactory::createRequest(const QUrl &url, const QString &method,
                                                   const QHash<QString, QVariant> &parameters,
                                                   OAuth2Session *session, QUuid &sessionIdentifier)
{
    QUrl target = url;
    if (method == QLatin1String("get") && !parameters.isEmpty()) {
        // Encoded like a form, so that "+" and "&" in a value keep their meaning.
        ApiRequest::FormItems items;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            items.append({it.key(), it.value().toString()});
        const QString existing = target.query(QUrl::FullyEncoded);
        const QString added = QString::fromLatin1(ApiRequest::encodeForm(items));
        target.setQuery(existing.isEmpty() ? added : existing + QLatin1Char('&') + added,
                        QUrl::StrictMode);
    }

    QNetworkRequest request(target);
    request.setRawHeader("User-Agent", NetworkAccess::userAgent().toLatin1());

    const QUrl api = session->endpoint(DefaultEndpoints::Api);
    const QString apiHost = api.host();
    const bool toApiHost = !apiHost.isEmpty() && target.host() == apiHost;
    const QString accessToken = session->accessToken();
    // The fake platform of the tests may speak plain HTTP; the token still
    // goes to the API host alone.
    const bool fakePlatform = !qEnvironmentVariableIsEmpty("TEST_FAKE_PLATFORM_ENDPOINT");
    const bool overHttps = target.scheme() == QLatin1String("https");
    // A local stand-in of the service, named by an "http" URL of a loopback
    // host and port, gets the token on that port only.
    const bool loopbackApi = apiHost == QLatin1String("127.0.0.1")
            || apiHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    const bool toLocalStandIn = loopbackApi && api.scheme() == QLatin1String("http")
            && api.port() != -1 && target.scheme() == QLatin1String("http")
            && target.port() == api.port();
    if (toApiHost && (((overHttps || toLocalStandIn) && !accessToken.isEmpty()) || fakePlatform)) {
        request.setRawHeader("Authorization",
                             QStringLiteral("Bearer %1").arg(accessToken).toUtf8());
        sessionIdentifier = session->identifier();
    }
    return request;
}
