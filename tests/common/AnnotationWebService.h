#pragma once

#include "common/ApiTestEnvironment.h"
#include "remote/WebServiceAnnotations.h"

#include <QUrlQuery>

// The web API's annotation routes (see WebServiceAnnotations) over the test
// server, which writes down the calls the client made.
class AnnotationWebService : public WebServiceAnnotations
{
public:
    explicit AnnotationWebService(ApiTestEnvironment &environment)
        : m_environment(environment)
    {
        environment.server.setHandler([this](const TestHttpServer::Request &request) {
            return ApiTestEnvironment::response(answer(ApiTestEnvironment::call(request)));
        });
    }

    // The annotation calls the client made with the method ("GET", ...).
    QList<TestHttpServer::Request> requests(const QByteArray &method) const
    {
        QList<TestHttpServer::Request> found;
        for (const TestHttpServer::Request &request : m_environment.server.requests()) {
            if (request.method == method && request.path().startsWith(annotationsPath()))
                found.append(request);
        }
        return found;
    }

    static QUrlQuery query(const TestHttpServer::Request &request)
    {
        const int start = request.target.indexOf('?');
        return QUrlQuery(start < 0 ? QString()
                                   : QUrl::fromPercentEncoding(request.target.mid(start + 1)));
    }

private:
    ApiTestEnvironment &m_environment;
};
