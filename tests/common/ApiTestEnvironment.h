#pragma once

#include "common/TestHttpServer.h"
#include "common/TestTime.h"
#include "libCorvanta/JsonUtils.h"
#include "remote/ApplicationOAuth2.h"
#include "remote/OpenApiRequest.h"
#include "remote/WebServiceExchange.h"
#include "shared/account/InMemoryOAuth2Session.h"

#include <QList>
#include <QtTest>

// The web API as the request tests see it: an https server on 127.0.0.1 that
// is the session's API host, answers scripted per path (the token endpoint
// "/oauth/token/" among them), and a session of the test's own with the given
// tokens, installed as the process-wide session while the object lives.
class ApiTestEnvironment
{
public:
    explicit ApiTestEnvironment(const QString &accessToken = QStringLiteral("access-1"),
                                const QString &refreshToken = QStringLiteral("refresh-1"))
        : server(true)
    {
        TestHttpServer::trustTestCertificate();
        currentSession() = &m_session;
        ApplicationOAuth2::setSessionProvider(&ApiTestEnvironment::provideSession);
        m_session.setEndpoint(server.url(QString()));
        m_session.setAccessToken(accessToken);
        m_session.setRefreshToken(refreshToken);
        m_session.setIdentifier(QUuid::createUuid());
    }

    ~ApiTestEnvironment()
    {
        ApplicationOAuth2::setSessionProvider(nullptr);
        currentSession() = nullptr;
    }

    ApiTestEnvironment(const ApiTestEnvironment &) = delete;
    ApiTestEnvironment &operator=(const ApiTestEnvironment &) = delete;

    InMemoryOAuth2Session &session() { return m_session; }

    static TestHttpServer::Response json(int status, const QVariant &body,
                                         const QByteArray &contentType = "application/json")
    {
        return TestHttpServer::text(status, JsonUtils::formatJson(body), contentType);
    }

    static TestHttpServer::Response tokens(const QString &accessToken, const QString &refreshToken)
    {
        QVariantMap body {{QStringLiteral("access_token"), accessToken},
                          {QStringLiteral("token_type"), QStringLiteral("bearer")}};
        if (!refreshToken.isNull())
            body.insert(QStringLiteral("refresh_token"), refreshToken);
        return json(200, body);
    }

    static QByteArray tokenPath() { return "/oauth/token/"; }

    // The web service stand-ins of the program answer the test server's
    // requests in their own terms.
    static WebServiceCall call(const TestHttpServer::Request &request)
    {
        return {request.method, request.target, request.headers, request.body};
    }
    static TestHttpServer::Response response(const WebServiceAnswer &answer)
    {
        TestHttpServer::Response response;
        response.status = answer.status;
        response.headers = answer.headers;
        response.body = answer.body;
        return response;
    }

    TestHttpServer server;

private:
    static InMemoryOAuth2Session *&currentSession()
    {
        static InMemoryOAuth2Session *session = nullptr;
        return session;
    }

    static OAuth2Session &provideSession() { return *currentSession(); }

    InMemoryOAuth2Session m_session;
};

// A request of the web API base that writes down every result and failure it
// is given, with the originating object in force at that moment.
class RecordingApiRequest : public OpenApiRequest
{
public:
    struct Outcome
    {
        bool failed = false;
        QUrl url;
        QVariant result;
        ApiRequest::ReplyHeaders headers;
        ApiError error;
        QVariant userData;
        QObject *originatingObject = nullptr;
    };

    explicit RecordingApiRequest(const QString &resourceName = QStringLiteral("documents"),
                                 int pathKind = 2)
        : OpenApiRequest(resourceName, pathKind)
    {
        // Each delivery comes twice: the general signal, then the virtual.
        connect(this, &ApiRequest::callResult, this,
                [this] { events.append(QStringLiteral("callResult")); });
        connect(this, &ApiRequest::callFailed, this,
                [this] { events.append(QStringLiteral("callFailed")); });
        connect(this, &ApiRequest::finished, this,
                [this] { events.append(QStringLiteral("finished")); });
    }

    // A call of the resource's path, as the resource requests make them.
    void send(const QString &method, const QString &path,
              const CallDetails::Attributes &attributes = CallDetails::Attributes())
    {
        call(method, createQueryPath(path), attributes);
    }

    bool waitForOutcomes(int count, int timeoutMs = 15000)
    {
        return TestTime::waitFor([&] { return outcomes.size() >= count; }, timeoutMs);
    }

    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override
    {
        Outcome outcome;
        outcome.url = url;
        outcome.result = result;
        outcome.headers = replyHeaders;
        outcome.userData = userData;
        outcome.originatingObject = originatingObject();
        outcomes.append(outcome);
        events.append(QStringLiteral("processCallResult"));
    }

    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override
    {
        Outcome outcome;
        outcome.failed = true;
        outcome.url = url;
        outcome.error = apiError;
        outcome.userData = userData;
        outcome.originatingObject = originatingObject();
        outcomes.append(outcome);
        events.append(QStringLiteral("processCallFailed"));
    }

    QList<Outcome> outcomes;
    QStringList events;
};
