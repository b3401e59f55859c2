#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

struct http_parser;
struct http_parser_settings;
class QHttpRequest;
class QHttpResponse;
class QTcpSocket;

// One accepted socket: parses its byte stream into requests with http-parser
// and writes the responses back.
class QHttpConnection : public QObject
{
    Q_OBJECT

public:
    // The largest request body accepted; a larger one is answered with 413 and
    // the connection is closed.
    static const qint64 MaxBodySize = qint64(32) * 1024 * 1024;

    QHttpConnection(QTcpSocket *socket, QObject *parent);
    ~QHttpConnection() override;

    bool write(const QByteArray &data);
    bool writeHeader(const QByteArray &field, const QByteArray &value);
    void flush();

signals:
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void parseRequest();
    void responseDone();

private:
    static int onMessageBegin(http_parser *parser);
    static int onUrl(http_parser *parser, const char *at, size_t length);
    static int onHeaderField(http_parser *parser, const char *at, size_t length);
    static int onHeaderValue(http_parser *parser, const char *at, size_t length);
    static int onHeadersComplete(http_parser *parser);
    static int onBody(http_parser *parser, const char *at, size_t length);
    static int onMessageComplete(http_parser *parser);

    void storeHeader();
    void refuseTooLarge(QHttpResponse *response);

    QTcpSocket *m_socket;
    std::unique_ptr<http_parser> m_parser;
    std::unique_ptr<http_parser_settings> m_parserSettings;
    QHttpRequest *m_request = nullptr;
    QHash<QString, QString> m_currentHeaders;
    QString m_currentHeaderField;
    QString m_currentHeaderValue;
    bool m_lastCallbackWasValue = false;
    QByteArray m_currentUrl;
    qint64 m_bodySize = 0;
    QHttpResponse *m_currentResponse = nullptr;
    bool m_stopped = false;
};
