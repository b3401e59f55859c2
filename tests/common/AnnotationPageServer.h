#pragma once

#include "common/ApiTestEnvironment.h"

#include <QHash>
#include <QUrlQuery>

// The web API's annotation listing over the test server: each group holds a
// number of annotations with ids "<group>-<n>", served in marker pages of the
// asked "limit" with a "date" header; a group put in `failing` is answered 400.
class AnnotationPageServer
{
public:
    static constexpr const char *Date = "Sun, 13 Dec 2026 10:00:00 GMT";
    static constexpr const char *DateToken = "2026-12-13T10:00:00.000Z";

    explicit AnnotationPageServer(ApiTestEnvironment &environment)
        : m_environment(environment)
    {
        environment.server.setHandler(
                [this](const TestHttpServer::Request &request) { return answer(request); });
    }

    static QUrlQuery query(const TestHttpServer::Request &request)
    {
        const int start = request.target.indexOf('?');
        // Decoded, so that values read as they were sent (no value here
        // holds an encoded "&" or "=").
        return QUrlQuery(start < 0 ? QString()
                                   : QUrl::fromPercentEncoding(request.target.mid(start + 1)));
    }

    QList<TestHttpServer::Request> listings() const
    {
        return m_environment.server.requestsTo("/annotations/");
    }

    // Group uuid to number of annotations; types cycle through `types`.
    QHash<QString, int> annotationCounts;
    QStringList types {QStringLiteral("highlight")};
    QSet<QString> failing;
    bool sendDate = true;
    // A faulty service: every request gets the first page, whatever its marker.
    bool repeatFirstPage = false;

private:
    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        if (request.path() != "/annotations/")
            return TestHttpServer::text(404, "not here");
        const QUrlQuery q = query(request);
        const QString group = q.queryItemValue(QStringLiteral("group_id"));
        if (failing.contains(group))
            return ApiTestEnvironment::json(
                    400, QVariantMap {{QStringLiteral("message"), QStringLiteral("bad group")}});
        const int limit = q.queryItemValue(QStringLiteral("limit")).toInt();
        const QString marker
                = repeatFirstPage ? QString() : q.queryItemValue(QStringLiteral("marker"));
        const QString prefix
                = (group.isEmpty() ? QStringLiteral("personal") : group) + QLatin1Char('-');
        int first = marker.isEmpty() ? 0 : marker.mid(prefix.size()).toInt() + 1;
        QVariantList page;
        for (int n = first; n < annotationCounts.value(group) && page.size() < limit; ++n) {
            page.append(QVariantMap {
                    {QStringLiteral("id"), prefix + QString::number(n)},
                    {QStringLiteral("type"), types.at(n % types.size())},
                    {QStringLiteral("document_id"), QStringLiteral("doc-1")},
                    {QStringLiteral("last_modified"), QStringLiteral("2026-01-01T00:00:00.000Z")},
                    {QStringLiteral("positions"),
                     QVariantList {QVariantMap {
                             {QStringLiteral("page"), 1},
                             {QStringLiteral("top_left"),
                              QVariantMap {{QStringLiteral("x"), 1.0}, {QStringLiteral("y"), 2.0}}},
                             {QStringLiteral("bottom_right"),
                              QVariantMap {{QStringLiteral("x"), 3.0}, {QStringLiteral("y"), 4.0}}},
                     }}},
            });
        }
        TestHttpServer::Response response = ApiTestEnvironment::json(200, page);
        if (sendDate)
            response.header("Date", Date);
        return response;
    }

    ApiTestEnvironment &m_environment;
};
