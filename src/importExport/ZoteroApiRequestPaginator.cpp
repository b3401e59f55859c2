#include "importExport/ZoteroApiRequestPaginator.h"

#include <QUrlQuery>

namespace ZoteroApiPaging {

namespace {

QVariant pagingHeader(const ApiRequest::ReplyHeaders &headers, const char *name)
{
    return headers.value(Corvanta::CaseInsensitiveString(QString::fromLatin1(name)));
}

} // namespace

QUrl nextPageUrl(const ApiRequest::ReplyHeaders &headers)
{
    return ApiRequest::extractNextFromLinkHeader(
            QString::fromLatin1(pagingHeader(headers, "Link").toByteArray()));
}

int totalResults(const ApiRequest::ReplyHeaders &headers)
{
    bool ok = false;
    const int total = pagingHeader(headers, "Total-Results").toByteArray().trimmed().toInt(&ok);
    return ok ? total : 0;
}

CallDetails::Attributes nextPageAttributes(const CallDetails::Attributes &first, const QUrl &next)
{
    CallDetails::Attributes attributes = first;
    const auto items = QUrlQuery(next).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        attributes.parameters.insert(item.first, item.second);
    return attributes;
}

QString nextPagePath(const QUrl &next)
{
    return next.path(QUrl::FullyDecoded);
}

} // namespace ZoteroApiPaging
