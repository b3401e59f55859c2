#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Steers an outside fake platform that plays named scenarios: tells it which
// scenario to play and makes the scenario's name the User-Agent of every
// request the program sends from then on, so the platform can tell which
// scenario a request belongs to. The default User-Agent returns when the
// object goes.
class ApiFakePlatform : public QObject
{
    Q_OBJECT

public:
    ApiFakePlatform(const QUrl &endpoint, QObject *parent = nullptr);
    ~ApiFakePlatform() override;

    // Returns once the platform has answered (a nested event loop runs
    // meanwhile); operationFinished() or operationFailed() comes before.
    void createScenario(const QString &name);
    QString scenarioName() const { return m_scenarioName; }

    // Certificate errors are passed over only for a platform on this machine
    // (a test harness with a self-signed certificate), never for another host.
    static bool ignoresCertificateErrors(const QUrl &endpoint);

signals:
    void operationFinished();
    void operationFailed();

private slots:
    void replyFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager *m_networkAccessManager;
    QUrl m_endpoint;
    QString m_scenarioName;
};
