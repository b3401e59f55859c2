#pragma once

#include <QObject>
#include <QString>

class JSNetworkResponse;
class QNetworkAccessManager;

// Lets a page send HTTP requests through the program's own network access
// instead of the web engine's, and keep an answer's body in a file.
class JSNetwork : public QObject
{
    Q_OBJECT

public:
    // The manager is not owned.
    JSNetwork(QNetworkAccessManager *manager, QObject *parent = nullptr);

    void setCurrentResponse(JSNetworkResponse *response);
    void setTempFileTemplate(const QString &fileTemplate);
    QString tempFileTemplate() const { return m_tempFileTemplate; }

public slots:
    // A request with the method "GET" and the URL when it is a web URL.
    QObject *createRequest(const QString &url);
    // Its response, or null for a method other than "GET", "POST", "PUT" or
    // "DELETE" (in capitals) or an object that is not a request.
    QObject *fetch(QObject *request);
    // The response that finished last, or null.
    QObject *currentResponse();

private:
    QNetworkAccessManager *m_manager;
    JSNetworkResponse *m_currentResponse = nullptr;
    QString m_tempFileTemplate = QStringLiteral("corvanta-XXXXXX");
};
