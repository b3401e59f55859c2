#include "httpServer/RootCommand.h"

#include <QCoreApplication>
#include <QUrlQuery>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/RequestLogger.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/InstanceChallenge.h"
#include "shared/settings/ShippedResources.h"

namespace {

const char rootCommandIndexTemplate[]
        = "<html><body><h2>Corvanta Dorazer</h2><p>This is Corvanta Dorazer's internal web "
          "server. It provides access to various local services that applications on the same "
          "computer can connect to.</p><h2>Supported commands:</h2>$COMMAND_LIST<hr>For more "
          "development resources, please visit the "
          "<a href=\"https://dev.corvanta.com/\">Corvanta developer site</a>."
          "<p><b>Security note:</b>  This web server only listens to request from the local "
          "system (127.0.0.1).</p></body></html>";

// Text from a request goes into the pages as text or as a quoted attribute
// value, never as markup: the pages are on the server's own origin, so any
// web page linking there could otherwise run script that reads the others.
QString rootCommandEscaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString rootCommandQueryValue(const HttpRequest *request, const QString &name)
{
    return QUrlQuery(request->url()).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

RootCommand::RootCommand(HttpServer *server, QWidget *window)
    : m_server(server)
    , m_window(window)
{
    addGetRoute(QStringLiteral("/"), "index");
    addGetRoute(QStringLiteral("/run"), "run");
    addGetRoute(QStringLiteral("/corvantaDorazerInfo"), "corvantaDorazerInfo");
    addGetRoute(QStringLiteral("/log"), "log");
    // Only a POST switches logging: a web page can make the browser GET any
    // local address (an image), but its POSTs carry an Origin we refuse.
    addPostRoute(QStringLiteral("/log"), "logSwitch", Route::AnyMimeType);
    addPostRoute(QStringLiteral("/open"), "open", Route::JsonMimeType);
}

RootCommand::~RootCommand()
{
    setLoggingEnabled(false);
}

void RootCommand::setLoggingEnabled(bool enabled)
{
    if (enabled && !m_requestLogger) {
        m_requestLogger = new RequestLogger;
        m_server->setMonitor(m_requestLogger);
    } else if (!enabled && m_requestLogger) {
        m_server->setMonitor(nullptr);
        delete m_requestLogger;
        m_requestLogger = nullptr;
    }
}

void RootCommand::index(HttpRequest *, HttpResponseData *response)
{
    QString commandList;
    const QList<HttpCommand *> commands = m_server->commands();
    for (const HttpCommand *command : commands) {
        const QVector<Route> routes = command->routes();
        for (const Route &route : routes) {
            const QString method
                    = route.verb == Route::Post ? QStringLiteral("POST") : QStringLiteral("GET");
            commandList += QStringLiteral("<br /><a href=\"/run?command=%1&method=%2\">%1</a>")
                                   .arg(rootCommandEscaped(route.path), method);
        }
    }
    QString page = QString::fromLatin1(rootCommandIndexTemplate);
    page.replace(QLatin1String("$COMMAND_LIST"), commandList);
    response->replyWithHtml(200, page);
}

void RootCommand::run(HttpRequest *request, HttpResponseData *response)
{
    const QString file = ShippedResources::find(ShippedResources::RunPage);
    QString page = file.isEmpty() ? QString() : FileSystemUtils::readTextFile(file);
    page.replace(QLatin1String("$COMMAND"),
                 rootCommandEscaped(rootCommandQueryValue(request, QStringLiteral("command"))));
    page.replace(QLatin1String("$METHOD"),
                 rootCommandEscaped(rootCommandQueryValue(request, QStringLiteral("method"))));
    response->replyWithHtml(200, page);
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

void RootCommand::logSwitch(HttpRequest *request, HttpResponseData *response)
{
    const QString enable = rootCommandQueryValue(request, QStringLiteral("enable"));
    if (!enable.isEmpty())
        setLoggingEnabled(QVariant(enable).toBool());
    log(request, response);
}

void RootCommand::log(HttpRequest *, HttpResponseData *response)
{
    if (!m_requestLogger) {
        response->replyWithHtml(200,
                                QStringLiteral("Logging is disabled. To enable it, send a POST "
                                               "request to /log?enable=1."));
        return;
    }

    QString page = QStringLiteral(
            "Logging is enabled. To disable it, send a POST request to /log?enable=0.");
    const QVector<RequestLogger::Event> events = m_requestLogger->events();
    if (!events.isEmpty())
        page += QLatin1String("<hr>");
    for (const RequestLogger::Event &event : events) {
        if (event.type == RequestLogger::Event::Request)
            page += QStringLiteral("<p><b>Request #%1: %2</b></p>")
                            .arg(event.serial)
                            .arg(rootCommandEscaped(event.path));
        else
            page += QStringLiteral("<p><b>Response: %1</b> in %2ms</p>")
                            .arg(event.status)
                            .arg(event.duration);
        page += QStringLiteral("<div style=\"width: 800px; font-family:monospace;\">%1</div>")
                        .arg(rootCommandEscaped(QString::fromUtf8(event.body)));
    }
    response->replyWithHtml(200, page);
}

#include "moc_RootCommand.cpp"
