/*
 * Builds lists of server records and cuts them into the pages a client asks for. A test fills the
 * records, by the factory or by hand, and passes each request to the paging method, which reads
 * limit and marker from the query string. No position is kept between calls, so the marker alone
 * decides where a page starts.
 */
#pragma once

#include "common/ApiTestEnvironment.h"

#include <QUrlQuery>

// A listing of the web API as the server pages it: each request gets up to
// "limit" records after the one whose id is the "marker", and an empty page
// past the end.
class PagedListing
{
public:
    static QVariantMap document(const QString &id) { return {{QStringLiteral("id"), id}}; }

    // A null parent leaves parent_id out altogether, while an empty but non-null one is written as
    // a field.
    static QVariantMap folder(const QString &id, const QString &parentId = QString())
    {
        QVariantMap record {{QStringLiteral("id"), id},
                            {QStringLiteral("name"), id},
                            {QStringLiteral("client_data"), QString()}};
        if (!parentId.isNull())
            record.insert(QStringLiteral("parent_id"), parentId);
        return record;
    }

    // Documents "<prefix>1" to "<prefix>count".
    static PagedListing documents(int count, const QString &prefix = QStringLiteral("doc-"))
    {
        PagedListing listing;
        for (int i = 1; i <= count; ++i)
            listing.records.append(document(prefix + QString::number(i)));
        return listing;
    }

    static QUrlQuery query(const TestHttpServer::Request &request)
    {
        const int start = request.target.indexOf('?');
        return QUrlQuery(start < 0 ? QString() : QString::fromUtf8(request.target.mid(start + 1)));
    }

    // With doc-1 to doc-5, "limit=2&marker=doc-2" stops the search at index 1, moves on to 2 and
    // returns doc-3 and doc-4. A request without a limit reads as 0 and gets an empty page.
    TestHttpServer::Response page(const TestHttpServer::Request &request) const
    {
        const QUrlQuery items = query(request);
        const int limit = items.queryItemValue(QStringLiteral("limit")).toInt();
        const QString marker = items.queryItemValue(QStringLiteral("marker"));
        int start = 0;
        if (!marker.isEmpty()) {
            while (start < records.size()
                   && records.at(start).toMap().value(QStringLiteral("id")).toString() != marker)
                ++start;
            // Steps past the marker itself. For an unknown marker start ends at size + 1, which
            // mid() answers with an empty list.
            ++start;
        }
        const QVariantList slice = records.mid(start, limit);
        TestHttpServer::Response response
                = ApiTestEnvironment::json(200, slice, "application/json");
        for (const auto &header : headers)
            response.header(header.first, header.second);
        return response;
    }

    QVariantList records;
    // Extra headers, put on every page alike.
    QList<QPair<QByteArray, QByteArray>> headers;
};
