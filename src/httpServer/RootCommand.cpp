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
          "system (127.0.0.1), on port $PORT.</p></body></html>";

// The run page when the shipped one cannot be read: a page that says
// nothing would leave the user at a dead end.
const char rootCommandRunFallback[]
        = "<html><body><h2>Corvanta Dorazer</h2><p>Command: <code>$COMMAND</code><br />"
          "Method: <code>$METHOD</code></p><p>$RUN</p><p><a href=\"/\">All commands</a></p>"
          "</body></html>";

const char rootCommandUnknownPage[]
        = "<html><body><h2>Corvanta Dorazer</h2><p>This server has no command <code>$COMMAND"
          "</code> for the method <code>$METHOD</code>.</p><p><a href=\"/\">All commands</a>"
          "</p></body></html>";

QString rootCommandVerbName(HttpCommand::Route::Verb verb)
{
    switch (verb) {
    case HttpCommand::Route::Post:
        return QStringLiteral("POST");
    case HttpCommand::Route::Put:
        return QStringLiteral("PUT");
    case HttpCommand::Route::Get:
        break;
    }
    return QStringLiteral("GET");
}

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

bool RootCommand::listedRoute(const Route &route) const
{
    // The index and the run page are how a user reaches the commands; as
    // commands of their own they would only lead back here.
    return !route.path.isEmpty() && route.path != QLatin1String("/run");
}

void RootCommand::index(HttpRequest *, HttpResponseData *response)
{
    QString commandList;
    const QList<HttpCommand *> commands = m_server->commands();
    for (const HttpCommand *command : commands) {
        const QVector<Route> routes = command->routes();
        for (const Route &route : routes) {
            if (command == this && !listedRoute(route))
                continue;
            commandList += QStringLiteral("<br /><a href=\"/run?command=%1&method=%2\">%2 %1</a>")
                                   .arg(rootCommandEscaped(route.path),
                                        rootCommandVerbName(route.verb));
        }
    }
    QString page = QString::fromLatin1(rootCommandIndexTemplate);
    page.replace(QLatin1String("$COMMAND_LIST"), commandList);
    page.replace(QLatin1String("$PORT"), QString::number(m_server->listeningPort()));
    response->replyWithHtml(200, page);
}

void RootCommand::run(HttpRequest *request, HttpResponseData *response)
{
    const QString command = rootCommandQueryValue(request, QStringLiteral("command"));
    const QString method = rootCommandQueryValue(request, QStringLiteral("method"));
    const QString escapedCommand = rootCommandEscaped(command);
    const QString escapedMethod = rootCommandEscaped(method);

    bool known = false;
    for (const HttpCommand *owner : m_server->commands()) {
        for (const Route &route : owner->routes()) {
            if ((owner != this || listedRoute(route)) && route.path == normalizePath(command)
                && rootCommandVerbName(route.verb) == method)
                known = true;
        }
    }
    if (!known) {
        QString page = QString::fromLatin1(rootCommandUnknownPage);
        page.replace(QLatin1String("$COMMAND"), escapedCommand);
        page.replace(QLatin1String("$METHOD"), escapedMethod);
        response->replyWithHtml(404, page);
        return;
    }

    const QString file = ShippedResources::find(ShippedResources::RunPage);
    QString page = file.isEmpty() ? QString() : FileSystemUtils::readTextFile(file);
    if (page.trimmed().isEmpty())
        page = QString::fromLatin1(rootCommandRunFallback);
    // A GET command runs from a link; one that takes another method is
    // explained.
    const QString run = method == QLatin1String("GET")
            ? QStringLiteral("<a href=\"%1\">Run %1</a>").arg(escapedCommand)
            : QStringLiteral("This command takes a %1 request; a request with a body sends it "
                             "as JSON.")
                      .arg(escapedMethod);
    page.replace(QLatin1String("$COMMAND"), escapedCommand);
    page.replace(QLatin1String("$METHOD"), escapedMethod);
    page.replace(QLatin1String("$RUN"), run);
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
