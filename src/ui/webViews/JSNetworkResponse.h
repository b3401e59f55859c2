#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

class JSNetwork;
class JSNetworkRequest;
class QNetworkReply;

// The answer to one request of a page: status, headers and body, the body
// also in a temporary file when the request asked for one. The file goes
// with the response.
class JSNetworkResponse : public QObject
{
    Q_OBJECT

public:
    JSNetworkResponse(JSNetwork *network, JSNetworkRequest *request, QNetworkReply *reply,
                      QObject *parent = nullptr);
    ~JSNetworkResponse() override;

    QString bodyFilePath() const { return m_bodyFilePath; }

public slots:
    bool isFinished();
    QObject *request();
    int responseCode();
    QByteArray body();
    // Up to the first zero byte.
    QString bodyString();
    QStringList headers();
    QString headerValue(const QString &header);
    QString bodyFileUrl();

signals:
    void downloadProgress(qlonglong bytes, qlonglong total);
    void finished();

private slots:
    void replyFinished();

private:
    void saveBody();

    QPointer<JSNetwork> m_network;
    QPointer<JSNetworkRequest> m_request;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QString m_bodyFilePath;
};
