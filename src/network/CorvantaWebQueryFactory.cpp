/*
 * Builds requests for the web service, either for a network access manager or for the web engine.
 * Both kinds get their address from urlWithParameters(), which keeps the query items already in
 * the URL, adds the caller's parameters and then the standard items. Both also carry the same
 * User-Agent; the content headers are set for the access manager's kind.
 */
#include "network/CorvantaWebQueryFactory.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrlQuery>

#include "network/NetworkAccess.h"
#include "shared/system/Platform.h"
#include "shared/system/SystemIdentifier.h"

QString CorvantaWebQueryFactory::languageParameter(const QString &localeName)
{
    return QString(localeName).replace(QLatin1Char('_'), QLatin1Char('-'));
}

QList<CorvantaWebQueryFactory::UrlQueryItem> CorvantaWebQueryFactory::standardParameters()
{
    // Filled on the first call and kept for the run, so the application version has to be set
    // before then: a later change does not show up here.
    static const QList<UrlQueryItem> parameters = {
            {QStringLiteral("av"), QStringLiteral("1.0")},
            {QStringLiteral("id"), QStringLiteral("CorvantaDorazer")},
            {QStringLiteral("cv"), QCoreApplication::applicationVersion()},
            {QStringLiteral("l"), languageParameter(QLocale::system().name())},
            {QStringLiteral("ins"),
             SystemIdentifier::identifier(SystemIdentifier::InstallIdFormat)},
            {QStringLiteral("osv"), Platform::operatingSystemVersionString()},
    };
    return parameters;
}

void CorvantaWebQueryFactory::addStandardRequestParameters(QUrl &url)
{
    QUrlQuery query(url);
    const QList<UrlQueryItem> parameters = standardParameters();
    for (const UrlQueryItem &item : parameters)
        query.addQueryItem(item.first, item.second);
    url.setQuery(query);
}

// Compares names, not values: an "l" item with another language still counts, while one missing
// item gives false. As adding appends without replacing, a caller can ask here first to avoid
// doubled items.
bool CorvantaWebQueryFactory::containsStandardParameters(const QUrl &url)
{
    const QUrlQuery query(url);
    const QList<UrlQueryItem> parameters = standardParameters();
    for (const UrlQueryItem &item : parameters) {
        if (!query.hasQueryItem(item.first))
            return false;
    }
    return true;
}

void CorvantaWebQueryFactory::addUserAgentHeader(QNetworkRequest *request)
{
    request->setRawHeader("User-Agent", NetworkAccess::userAgent().toLatin1());
}

QWebEngineHttpRequest::Method
CorvantaWebQueryFactory::networkAccessManagerOperationToWebEngineMethod(
        QNetworkAccessManager::Operation operation)
{
    // The web engine knows just Get and Post, so any operation other than Post, Head for example,
    // maps to Get.
    return operation == QNetworkAccessManager::PostOperation ? QWebEngineHttpRequest::Post
                                                             : QWebEngineHttpRequest::Get;
}

QUrl CorvantaWebQueryFactory::urlWithParameters(const QUrl &url,
                                                const QMap<QString, QString> &parameters)
{
    QUrl result = url;
    QUrlQuery query(result);
    // QMap iterates in key order, so equal parameters give equal URLs: "?a=1" with c=3 and b=2
    // becomes "?a=1&b=2&c=3", followed by the standard items.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        query.addQueryItem(it.key(), it.value());
    result.setQuery(query);
    addStandardRequestParameters(result);
    return result;
}

QNetworkRequest CorvantaWebQueryFactory::createRequest(
        const QUrl &url, const QMap<QString, QString> &parameters, const QByteArray &body,
        const QString &fileName, const QHash<QNetworkRequest::Attribute, QVariant> &attributes)
{
    QNetworkRequest request(urlWithParameters(url, parameters));
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        request.setAttribute(it.key(), it.value());
    // A file name alone is enough: an empty file is announced with a Content-Length of 0. With
    // neither, no content headers are set. The request holds headers only; the caller passes the
    // bytes themselves when sending.
    if (!body.isEmpty() || !fileName.isEmpty()) {
        QString contentType;
        if (!fileName.isEmpty()) {
            if (fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                contentType = QStringLiteral("application/pdf");
            else if (fileName.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive))
                contentType = QStringLiteral("application/msword");
            else
                contentType = QStringLiteral("application/octet-stream");
            QString name = fileName;
            // A quote would end the quoted name early and a line break would end the header, so
            // a"b.pdf is sent as ab.pdf.
            name.remove(QLatin1Char('"')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
            request.setRawHeader("Content-Disposition",
                                 QStringLiteral("attachment; filename=\"%1\"").arg(name).toUtf8());
        } else {
            contentType = QStringLiteral("application/xml");
        }
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    }
    addUserAgentHeader(&request);
    return request;
}

QWebEngineHttpRequest
CorvantaWebQueryFactory::createWebRequest(QNetworkAccessManager::Operation operation,
                                          const QUrl &url, const QMap<QString, QString> &parameters,
                                          const QByteArray &postData, const QString &fileName)
{
    QWebEngineHttpRequest request(urlWithParameters(url, parameters),
                                  networkAccessManagerOperationToWebEngineMethod(operation));
    if (!postData.isEmpty() || !fileName.isEmpty())
        request.setPostData(postData);
    request.setHeader("User-Agent", NetworkAccess::userAgent().toLatin1());
    return request;
}
