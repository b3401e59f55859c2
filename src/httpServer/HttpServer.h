#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class HttpCommand;
class HttpRequest;
class HttpResponseData;
class Monitor;
class QHttpRequest;
class QHttpResponse;
class QHttpServer;

// The local HTTP server on 127.0.0.1: offers each request to its commands in
// the order they were added and writes the command's response back. Requests
// from web pages (an Origin header) and for other host names are refused.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    enum PortType {
        DefaultListeningPort = 0,
        AvailableListeningPort = 1,
        SelectedListeningPort = 2
    };
    Q_ENUM(PortType)

    HttpServer();
    ~HttpServer() override;

    bool setup(PortType portType, quint16 port = 0);
    quint16 listeningPort() const;
    QString errorString() const;
    bool isActive() const { return m_active; }

    void setMonitor(Monitor *monitor) { m_monitor = monitor; }
    // Requests with larger bodies are refused with 413 before any command
    // sees them.
    void setMaxBodySize(qint64 bytes);

    // Takes ownership of the command.
    void addCommand(HttpCommand *command);
    void clearCommands() { m_commands.clear(); }
    QList<HttpCommand *> commands() const { return m_commands; }

    QUrl serverUrl(const QString &path);

    // Requests taken and not answered yet.
    int openRequestCount() const { return m_openResponses.size(); }
    // Client connections open now; one the client closed goes once the
    // event loop has seen it close.
    int connectionCount() const;
    // Open connections beyond this many make room or are turned away.
    int maxConnections() const;
    void setMaxConnections(int connections);

signals:
    void idle();

public slots:
    void handle(QHttpRequest *request, QHttpResponse *response);
    void sendResponse(HttpRequest *request, HttpResponseData *responseData);
    void logRequest();

private:
    struct OpenRequest
    {
        QPointer<QHttpResponse> response;
        HttpResponseData *responseData = nullptr;
    };

    QString refusalReason(const HttpRequest &request) const;
    // The connection went before the request was read whole: nobody will
    // ever answer it.
    void dropUnfinished(HttpRequest *request);
    void forget(HttpRequest *request);

    QHttpServer *m_server;
    QList<HttpCommand *> m_commands;
    QHash<HttpRequest *, OpenRequest> m_openResponses;
    Monitor *m_monitor = nullptr;
    bool m_active = false;
};

Q_DECLARE_METATYPE(HttpServer *)
