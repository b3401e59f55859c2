#pragma once

#include <QHash>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

#include "libCorvanta/JsonUtils.h"
#include "shared/utils/Option.h"

class HttpRequest;
class HttpResponseData;

// A set of routes of the local HTTP server. Each route ties a verb and a path
// to a handler slot (found by name) or a callable; the command takes a matching
// request, waits for its whole body and runs the handler, which answers at
// once or later through HttpResponseData::notifyComplete().
class HttpCommand : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(HttpRequest *, HttpResponseData *)>;

    struct Route
    {
        enum Verb { Get = 0, Post = 1, Put = 2 };
        enum MimeType { AnyMimeType = 0, JsonMimeType = 1 };

        Verb verb = Get;
        QString path;
        MimeType mimeType = AnyMimeType;
        QMetaMethod method;
        Handler handler;
        // The largest body the route reads, 0 for the server's own limit. A
        // larger one is answered 413 before anything reads it.
        qint64 maxBodySize = 0;
        // What a JSON body may hold, counted before it is parsed; past it
        // the body is answered 413 and never parsed.
        JsonUtils::Bounds jsonBounds = defaultJsonBounds();
    };

    // The bounds of a JSON route that sets none: a few plain values.
    static JsonUtils::Bounds defaultJsonBounds();

    explicit HttpCommand(QObject *parent = nullptr);
    ~HttpCommand() override;

    void addGetRoute(const QString &path, const char *handlerName);
    void addPostRoute(const QString &path, const char *handlerName, Route::MimeType mimeType);
    void addRoute(Route::Verb verb, const QString &path, const char *handlerName,
                  Route::MimeType mimeType);
    void addRoute(Route::Verb verb, const QString &path, Handler handler, Route::MimeType mimeType);

    static QString normalizePath(const QString &path);
    void setMaxBodySize(const QString &path, qint64 bytes);
    void setJsonBounds(const QString &path, const JsonUtils::Bounds &bounds);

    QVector<Route> routes() const { return m_routes; }
    Option<Route> getRoute(const QString &method, const QString &path) const;

    // Takes the request when one of the routes matches it.
    virtual bool handle(HttpRequest *request, HttpResponseData *response);
    void responseComplete(HttpResponseData *response);

    virtual void postBodyParseError(HttpRequest *request, HttpResponseData *response);
    // What a parsed body of the current route holds past its bounds that
    // the count before parsing could not see (JSON held in a string), as a
    // 413 says it; empty when nothing. Runs before the handler.
    virtual QString boundExceeded(const QVariantMap &body) const;

    QVariantMap jsonBody() const { return m_jsonBody; }
    // The route whose handler, or bound check, is running.
    const Route &currentRoute() const { return m_currentRoute; }
    // Requests taken and waiting for their body or their answer.
    int pendingRequestCount() const { return m_pendingRequests.size(); }

signals:
    void sendResponse(HttpRequest *request, HttpResponseData *response);

public slots:
    void handleFullRequest();

private:
    QVector<Route> m_routes;
    Route m_currentRoute;
    QHash<HttpRequest *, HttpResponseData *> m_pendingRequests;
    QVariantMap m_jsonBody;
};
