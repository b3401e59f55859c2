#pragma once

#include "common/ApiTestEnvironment.h"
#include "remote/WebServiceLibrary.h"

#include <QHash>

#include <functional>

// The web service as a sync sees it, with state (see WebServiceLibrary), over
// the tests' server. Faults are scripted per request: the n-th request to a
// path, counted from the service's start, gets the given answer instead.
class StatefulWebService : public WebServiceLibrary
{
public:
    StatefulWebService()
    {
        api.server.setHandler(
                [this](const TestHttpServer::Request &request) { return answer(request); });
    }

    // The n-th request to the path (1 for the first) gets this answer.
    void fault(const QByteArray &path, int occurrence, const TestHttpServer::Response &response)
    {
        m_faults[path].insert(occurrence, response);
    }

    // A query item of the request, decoded.
    static QString query(const TestHttpServer::Request &request, const QString &key)
    {
        return ApiTestEnvironment::call(request).query(key);
    }
    static bool hasQuery(const TestHttpServer::Request &request, const QString &key)
    {
        return ApiTestEnvironment::call(request).hasQuery(key);
    }

    ApiTestEnvironment api;

    // Answers a request the test picks out: true when it filled the answer.
    std::function<bool(const TestHttpServer::Request &, TestHttpServer::Response *)> intercept;

private:
    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        const QByteArray path = request.path();
        const int occurrence = ++m_requestCounts[path];
        TestHttpServer::Response scripted;
        if (m_faults.value(path).contains(occurrence))
            scripted = m_faults.value(path).value(occurrence);
        else if (!(intercept && intercept(request, &scripted)))
            return ApiTestEnvironment::response(
                    WebServiceLibrary::answer(ApiTestEnvironment::call(request)));
        scripted.header("Date", httpDate(clock()));
        return scripted;
    }

    QHash<QByteArray, QHash<int, TestHttpServer::Response>> m_faults;
    QHash<QByteArray, int> m_requestCounts;
};
