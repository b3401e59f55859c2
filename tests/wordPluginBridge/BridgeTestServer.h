#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "httpServer/HttpCommand.h"
#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/RootCommand.h"
#include "libCorvanta/InstanceChallenge.h"
#include "libCorvanta/JsonUtils.h"
#include "wordPluginBridge/PluginApiClient.h"

// Routes of the main program's local server played by a test: each answers
// with its scripted replies in turn (the last one again when they run out)
// and writes down what it received.
class BridgeScriptedCommand : public HttpCommand
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool hang = false; // take the request and never answer
    };

    struct Received
    {
        QString method;
        QString path;
        QUrl url;
        QByteArray body;
        QHash<QString, QString> headers;

        QVariantMap json() const { return JsonUtils::parseObject(body); }
    };

    static Reply json(int status, const QVariantMap &body)
    {
        return Reply {status, JsonUtils::formatJson(QVariant(body)), "application/json", false};
    }
    static Reply hanging() { return Reply {0, QByteArray(), QByteArray(), true}; }

    using Responder = std::function<Reply(const Received &)>;

    void script(Route::Verb verb, const QString &path, const QList<Reply> &replies)
    {
        addRouteOnce(verb, path);
        m_replies[routeKey(verb, path)] = replies;
        m_responders.remove(routeKey(verb, path));
    }
    // Answers each request from what it carries.
    void respond(Route::Verb verb, const QString &path, const Responder &responder)
    {
        addRouteOnce(verb, path);
        m_responders[routeKey(verb, path)] = responder;
    }
    // Answers "/corvantaDorazerInfo" with each info in turn, adding the
    // proof of the secret for the request's challenge.
    void answerInfo(const QByteArray &secret, const QList<QVariantMap> &infos)
    {
        QList<QVariantMap> queue = infos;
        respond(Route::Get, QStringLiteral("/corvantaDorazerInfo"),
                [secret, queue](const Received &request) mutable {
                    const QByteArray challenge
                            = QUrlQuery(request.url)
                                      .queryItemValue(QStringLiteral("challenge"))
                                      .toLatin1();
                    if (!challenge.isEmpty()) {
                        return json(200,
                                    {{QStringLiteral("proof"),
                                      QString::fromLatin1(
                                              InstanceChallenge::proof(secret, challenge))}});
                    }
                    const QVariantMap info = queue.size() > 1 ? queue.takeFirst() : queue.value(0);
                    return json(200, info);
                });
    }
    void post(const QString &path, const QList<Reply> &replies)
    {
        script(Route::Post, path, replies);
    }
    void get(const QString &path, const QList<Reply> &replies)
    {
        script(Route::Get, path, replies);
    }

    QList<Received> received() const { return m_received; }
    QList<Received> receivedAt(const QString &path) const
    {
        QList<Received> found;
        for (const Received &request : m_received) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }
    void clearReceived() { m_received.clear(); }

private:
    static QString routeKey(Route::Verb verb, const QString &path)
    {
        return QString::number(verb) + QLatin1Char(' ') + path;
    }

    void addRouteOnce(Route::Verb verb, const QString &path)
    {
        const QString key = routeKey(verb, path);
        if (m_routeKeys.contains(key))
            return;
        m_routeKeys.append(key);
        addRoute(
                verb, path,
                [this, key](HttpRequest *request, HttpResponseData *response) {
                    answer(key, request, response);
                },
                Route::AnyMimeType);
    }

    void answer(const QString &key, HttpRequest *request, HttpResponseData *response)
    {
        const Received received {request->method(), request->path(), request->url(),
                                 request->body(), request->headers()};
        m_received.append(received);
        Reply reply;
        if (m_responders.contains(key)) {
            reply = m_responders[key](received);
        } else {
            QList<Reply> &replies = m_replies[key];
            reply = replies.size() > 1 ? replies.takeFirst() : replies.value(0);
        }
        if (reply.hang) {
            response->setAsync();
            return;
        }
        response->setStatus(reply.status);
        if (!reply.contentType.isEmpty())
            response->setHeader("Content-Type", QString::fromLatin1(reply.contentType));
        response->setBody(reply.body);
    }

    QStringList m_routeKeys;
    QHash<QString, QList<Reply>> m_replies;
    QHash<QString, Responder> m_responders;
    QList<Received> m_received;
};

Q_DECLARE_METATYPE(BridgeScriptedCommand::Reply)

// The main program's local server as the bridge meets it: the real server
// on an ephemeral port with its root routes, and this run's secret where the
// user's own instance keeps it, so the bridge's identity check passes.
class BridgeTestServer
{
public:
    enum Identity { ProvesIdentity, NoSecret };

    explicit BridgeTestServer(Identity identity = ProvesIdentity, bool withRootCommand = true)
    {
        m_server.setup(HttpServer::AvailableListeningPort);
        if (withRootCommand)
            m_server.addCommand(new RootCommand(&m_server, nullptr));
        m_command = new BridgeScriptedCommand;
        m_server.addCommand(m_command);
        if (identity == ProvesIdentity) {
            m_secret = InstanceChallenge::createRandom();
            InstanceChallenge::setSecret(m_secret);
            QFile file(PluginApiClient::instanceSecretPath());
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(m_secret);
        }
    }

    ~BridgeTestServer()
    {
        InstanceChallenge::setSecret(QByteArray());
        QFile::remove(PluginApiClient::instanceSecretPath());
    }

    BridgeTestServer(const BridgeTestServer &) = delete;
    BridgeTestServer &operator=(const BridgeTestServer &) = delete;

    quint16 port() const { return m_server.listeningPort(); }
    BridgeScriptedCommand *command() const { return m_command; }
    HttpServer *server() { return &m_server; }
    QByteArray secret() const { return m_secret; }

private:
    HttpServer m_server;
    BridgeScriptedCommand *m_command = nullptr;
    QByteArray m_secret;
};
