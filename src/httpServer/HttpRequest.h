#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QHttpRequest;

// A request as the commands of the local HTTP server see it: method, headers
// (lowercase names), URL and the body collected so far.
class HttpRequest : public QObject
{
    Q_OBJECT

public:
    HttpRequest(QHttpRequest *request, QObject *parent);
    ~HttpRequest() override;

    // Requests alive in the process, for leak checks.
    static int liveCount();
    // The whole body has arrived.
    bool isComplete() const { return m_complete; }

    QString method() const { return m_method; }
    QUrl url() const { return m_url; }
    QByteArray body() const { return m_body; }
    int serial() const { return m_serial; }
    QString path() const;
    QString header(const QString &name) const;
    QHash<QString, QString> headers() const { return m_headers; }

signals:
    void end();
    // Its client went after it had sent the request whole, before the
    // answer: a command still working on it may give up.
    void clientGone();

public slots:
    void receiveBodyData(const QByteArray &data);

private slots:
    void complete();

private:
    static int m_maxSerial;

    QString m_method;
    QHash<QString, QString> m_headers;
    QUrl m_url;
    QByteArray m_body;
    int m_serial;
    bool m_complete = false;
};
