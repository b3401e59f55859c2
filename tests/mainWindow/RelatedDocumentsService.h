#pragma once

#include "common/ApiTestEnvironment.h"
#include "common/TestHttpServer.h"

#include <QHash>
#include <QUrlQuery>
#include <QVariantMap>

// The catalogue's side of Related Documents on the tests' web service: every
// library document asked about is known, and two catalogue documents,
// "Related rel-1" and "Related rel-2", are related to them. `extra` adds
// fields to a related document by its id. False for any other request.
inline bool answerRelatedDocuments(const TestHttpServer::Request &request,
                                   TestHttpServer::Response *response,
                                   const QHash<QString, QVariantMap> &extra = {})
{
    const QByteArray path = request.path();
    if (path == "/document/canonical_ids/") {
        QVariantMap found;
        const QStringList ids = QUrlQuery(QString::fromUtf8(request.body))
                                        .queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                        .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &id : ids)
            found.insert(id, QStringLiteral("known-1"));
        *response = ApiTestEnvironment::json(200, found);
    } else if (path == "/recommendations/documents/") {
        *response = ApiTestEnvironment::json(
                200, QVariantMap {{"recommendations",
                                   QVariantList {QVariantMap {{"id", "rel-1"}, {"score", 1}},
                                                 QVariantMap {{"id", "rel-2"}, {"score", 1}}}}});
    } else if (path.startsWith("/document/canonical/")) {
        QVariantMap documents;
        for (const QString &id : {QStringLiteral("rel-1"), QStringLiteral("rel-2")}) {
            QVariantMap document {{"id", id},
                                  {"stats", QVariantMap {{"readers", 1}}},
                                  {"title", QStringLiteral("Related %1").arg(id)},
                                  {"url", QStringLiteral("paper-%1").arg(id)},
                                  {"type", "journal"}};
            const QVariantMap more = extra.value(id);
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                document.insert(it.key(), it.value());
            documents.insert(id, document);
        }
        *response = ApiTestEnvironment::json(200, documents);
    } else if (path == "/metadata/") {
        *response = TestHttpServer::text(404, "");
    } else {
        return false;
    }
    return true;
}
