#pragma once

#include <QByteArray>
#include <QMetaType>

class QUrl;

// Turns a URL into a body, a content type and a status, for requests that
// the program answers itself. read() runs on a pool thread: implementations
// must be thread-safe.
class ResourceFetcher
{
public:
    struct Result
    {
        QByteArray data;
        QByteArray contentType;
        int status = 0; // the HTTP status to report; 0 when none
    };

    virtual ~ResourceFetcher() = default;
    virtual Result read(const QUrl &url) = 0;
};

Q_DECLARE_METATYPE(ResourceFetcher::Result)
