#include "DefaultEndpoints.h"

QString DefaultEndpoints::endpoint(Environment environment, Endpoint endpoint)
{
    switch (environment) {
    case Live:
        switch (endpoint) {
        case Web:
            return QStringLiteral("www.corvanta.com");
        case Api:
            return QStringLiteral("api.corvanta.com");
        }
        break;
    case Staging:
        switch (endpoint) {
        case Web:
            return QStringLiteral("www.staging.corvanta.com");
        case Api:
            return QStringLiteral("api.staging.corvanta.com");
        }
        break;
    }
    qFatal("%s: Should be unreachable", Q_FUNC_INFO);
}

QUrl DefaultEndpoints::endpointUrl(Environment environment, Endpoint endpoint)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(DefaultEndpoints::endpoint(environment, endpoint));
    return url;
}
