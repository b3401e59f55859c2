#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QWebEngineHttpRequest>

// Requests for the web service's pages (not its JSON API): every one carries
// the standard query items that describe the application, and the
// program's User-Agent.
class CorvantaWebQueryFactory
{
public:
    using UrlQueryItem = QPair<QString, QString>;

    // av, id, cv, l, ins and osv, computed once per run.
    static QList<UrlQueryItem> standardParameters();
    // Appends the six items, whatever the query holds already.
    static void addStandardRequestParameters(QUrl &url);
    static bool containsStandardParameters(const QUrl &url);
    static void addUserAgentHeader(QNetworkRequest *request);
    static QWebEngineHttpRequest::Method
    networkAccessManagerOperationToWebEngineMethod(QNetworkAccessManager::Operation operation);

    static QNetworkRequest
    createRequest(const QUrl &url, const QMap<QString, QString> &parameters, const QByteArray &body,
                  const QString &fileName,
                  const QHash<QNetworkRequest::Attribute, QVariant> &attributes);
    static QWebEngineHttpRequest createWebRequest(QNetworkAccessManager::Operation operation,
                                                  const QUrl &url,
                                                  const QMap<QString, QString> &parameters,
                                                  const QByteArray &postData,
                                                  const QString &fileName);

    // The "l" item for a locale name: "pt_BR" gives "pt-BR".
    static QString languageParameter(const QString &localeName);

private:
    static QUrl urlWithParameters(const QUrl &url, const QMap<QString, QString> &parameters);
};
