/*
 * Holds the status, headers and body of one answer while it is being built, together with the
 * request it belongs to and the command to tell when it is done.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

class HttpCommand;
class HttpRequest;

// The response a command builds for one request; status 0 means none was set.
class HttpResponseData
{
public:
    explicit HttpResponseData(HttpRequest *request);
    ~HttpResponseData();
    // A copy would lower the live count when destroyed without ever having raised it.
    HttpResponseData(const HttpResponseData &) = delete;
    HttpResponseData &operator=(const HttpResponseData &) = delete;

    // Responses alive in the process, for leak checks.
    static int liveCount();

    void setStatus(int status) { m_status = status; }
    int status() const { return m_status; }

    // Names are compared byte for byte: Content-Type and content-type would be two entries, while
    // the same spelling again replaces the value.
    void setHeader(const QByteArray &name, const QString &value) { m_headers.insert(name, value); }
    QString header(const QByteArray &name) const { return m_headers.value(name); }
    QHash<QByteArray, QString> headers() const { return m_headers; }

    void setBody(const QByteArray &body) { m_body = body; }
    QByteArray body() const { return m_body; }

    void replyWithJson(int status, const QVariant &value);
    void replyWithHtml(int status, const QString &html);
    void replyWithJsonError(int status, const QString &message);

    // An asynchronous response is completed later with notifyComplete().
    void setAsync() { m_async = true; }
    bool isAsync() const { return m_async; }

    void setCommand(HttpCommand *command) { m_command = command; }
    HttpCommand *command() const { return m_command; }
    HttpRequest *request() const { return m_request; }

    void notifyComplete();

private:
    int m_status = 0;
    QHash<QByteArray, QString> m_headers;
    QByteArray m_body;
    // Null until setCommand() is called.
    HttpCommand *m_command = nullptr;
    // Not owned: the destructor leaves the request alone.
    HttpRequest *m_request;
    bool m_async = false;
};
