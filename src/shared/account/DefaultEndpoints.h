#pragma once

#include <QString>
#include <QUrl>

// The hosts of the web service, by environment: the web site and the web API.
class DefaultEndpoints
{
public:
    enum Environment { Live = 0, Staging = 1 };
    enum Endpoint { Web = 0, Api = 1 };

    // The bare host name, without scheme, path or port.
    static QString endpoint(Environment environment, Endpoint endpoint);
    // The host over https.
    static QUrl endpointUrl(Environment environment, Endpoint endpoint);
};
