/*
 * Turns the configured server and a path into an https address, and an address into a request with
 * its headers; it holds no state of its own.
 */
#include "remote/ZoteroApiQueryFactory.h"

#include <QUrlQuery>

#include "network/NetworkAccess.h"
#include "remote/ZoteroApiRequest.h"
#include "shared/settings/Settings.h"

QUrl ZoteroApiQueryFactory::createRequestUrl(const QString &path)
{
    const QUrl server(Settings::global()->value(Settings::Zotero_ApiServer).toString());
    QUrl url;
    // Only https: the API key travels in every request.
    url.setScheme(QStringLiteral("https"));
    url.setHost(server.host());
    url.setPort(server.port());
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QNetworkRequest ZoteroApiQueryFactory::createRequest(const QUrl &url, const QString &verb,
                                                     const QHash<QString, QVariant> &parameters)
{
    QUrl requestUrl = url;
    if (verb == QLatin1String("get") && !parameters.isEmpty()) {
        QUrlQuery query(requestUrl);
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            query.addQueryItem(it.key(), it.value().toString());
        // The query started from the address's own items, so those stay in front of the
        // parameters.
        requestUrl.setQuery(query);
    }
    QNetworkRequest request(requestUrl);
    request.setRawHeader("User-Agent", NetworkAccess::userAgent().toUtf8());
    request.setRawHeader(ZoteroApiRequest::apiVersionHeaderName(),
                         QByteArray::number(ZoteroApiRequest::apiVersion()));
    return request;
}
