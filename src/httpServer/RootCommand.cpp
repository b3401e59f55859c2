#include "httpServer/RootCommand.h"

#include <QCoreApplication>
#include <QUrlQuery>
#include <QVariantMap>
#include <QWidget>

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/InstanceChallenge.h"

RootCommand::RootCommand(HttpServer *server, QWidget *window)
    : m_server(server)
    , m_window(window)
{
    addGetRoute(QStringLiteral("/corvantaDorazerInfo"), "corvantaDorazerInfo");
    addPostRoute(QStringLiteral("/open"), "open", Route::JsonMimeType);
}

void RootCommand::corvantaDorazerInfo(HttpRequest *request, HttpResponseData *response)
{
    const quint64 windowId = m_window ? static_cast<quint64>(m_window->winId()) : 0;
    QVariantMap info;
    info.insert(QStringLiteral("processId"),
                static_cast<qint64>(QCoreApplication::applicationPid()));
    info.insert(QStringLiteral("version"), QCoreApplication::applicationVersion());
    info.insert(QStringLiteral("mainWindowId"), static_cast<qulonglong>(windowId));
    // A second start asks for proof that this is its user's instance.
    const QByteArray challenge
            = QUrlQuery(request->url()).queryItemValue(QStringLiteral("challenge")).toLatin1();
    const QByteArray secret = InstanceChallenge::secret();
    if (!challenge.isEmpty() && !secret.isEmpty())
        info.insert(QStringLiteral("proof"),
                    QString::fromLatin1(InstanceChallenge::proof(secret, challenge)));
    response->replyWithJson(200, info);
}

void RootCommand::open(HttpRequest *, HttpResponseData *response)
{
    const QString link = jsonBody().value(QStringLiteral("link")).toString();
    if (!link.isEmpty())
        emit handleLink(link);
    response->replyWithHtml(200, QString());
}

#include "moc_RootCommand.cpp"
