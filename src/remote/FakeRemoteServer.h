#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "httpServer/HttpCommand.h"

class QUrl;

// Plays the web service on the local HTTP server from canned pairs of request
// and answer: each pair adds a route, and a request on it gets the answer of
// the first pair that matches verb, path, query and (when the pair names one)
// body.
class FakeRemoteServer : public HttpCommand
{
    Q_OBJECT

public:
    struct RequestResponse
    {
        QString verb;
        QString path;
        QString requestBody; // empty matches any body
        QString parameters; // canonical form, see urlQueryItemsToString
        QByteArray responseBody;
        QString contentType;
        int status = 200;
    };

    FakeRemoteServer();

    // Keys "verb", "path", "parameters", "request" {"body"} and "response"
    // {"body", "content-type", "status"}; only GET and POST get a route.
    void addRequestResponse(const QMap<QString, QVariant> &record);
    // Replaces the pairs by those of a JSON object file, added in the order
    // of their labels. Routes already added stay.
    void addResponsesFromFile(const QString &path);

    QList<RequestResponse> requestResponses() const { return m_requestResponses; }

    // Query items as "key=value", decoded, sorted case-sensitively and joined
    // with "&".
    static QString urlQueryItemsToString(const QUrl &url);

private slots:
    void handleRequest(HttpRequest *request, HttpResponseData *response);

private:
    QList<RequestResponse> m_requestResponses;
};
