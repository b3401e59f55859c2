#include "remote/FakeRemoteServer.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/JsonUtils.h"

FakeRemoteServer::FakeRemoteServer()
    : HttpCommand(nullptr)
{ }

void FakeRemoteServer::addRequestResponse(const QMap<QString, QVariant> &record)
{
    RequestResponse pair;
    pair.verb = record.value(QStringLiteral("verb")).toString();
    pair.path = record.value(QStringLiteral("path")).toString();
    pair.parameters = record.value(QStringLiteral("parameters")).toString();
    pair.requestBody = record.value(QStringLiteral("request"))
                               .toMap()
                               .value(QStringLiteral("body"))
                               .toString();
    const QVariantMap response = record.value(QStringLiteral("response")).toMap();
    pair.responseBody = response.value(QStringLiteral("body")).toString().toUtf8();
    pair.contentType = response.value(QStringLiteral("content-type")).toString();
    pair.status = response.value(QStringLiteral("status"), 200).toInt();

    if (pair.verb == QLatin1String("GET"))
        addGetRoute(pair.path, "handleRequest");
    else if (pair.verb == QLatin1String("POST"))
        addPostRoute(pair.path, "handleRequest", Route::AnyMimeType);
    m_requestResponses.append(pair);
}

void FakeRemoteServer::addResponsesFromFile(const QString &path)
{
    m_requestResponses.clear();
    QByteArray contents;
    if (!FileSystemUtils::readFile(path, &contents))
        contents.clear();
    const QVariantMap records = JsonUtils::parseObject(contents);
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        addRequestResponse(it.value().toMap());
}

void FakeRemoteServer::handleRequest(HttpRequest *request, HttpResponseData *response)
{
    const QByteArray rawBody = request->body();
    const int end = rawBody.indexOf('\0');
    const QString body = QString::fromUtf8(end < 0 ? rawBody : rawBody.left(end));
    const QString path = request->path();
    const QString method = request->method();
    const QString parameters = urlQueryItemsToString(request->url());

    const QList<RequestResponse> pairs = m_requestResponses;
    for (const RequestResponse &pair : pairs) {
        if (pair.path != path || pair.verb != method || pair.parameters != parameters)
            continue;
        if (!pair.requestBody.isEmpty() && pair.requestBody != body)
            continue;
        response->setHeader("Content-Type", pair.contentType);
        response->setBody(pair.responseBody);
        response->setStatus(pair.status);
        return;
    }
}

QString FakeRemoteServer::urlQueryItemsToString(const QUrl &url)
{
    QStringList items;
    const auto queryItems = QUrlQuery(url).queryItems(QUrl::PrettyDecoded);
    for (const auto &item : queryItems)
        items.append(QStringLiteral("%1=%2").arg(item.first, item.second));
    items.sort(Qt::CaseSensitive);
    return items.join(QLatin1Char('&'));
}

#include "moc_FakeRemoteServer.cpp"
