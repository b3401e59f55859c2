/*
 * Stateless helpers that the paginator template calls for each page it receives. The paging
 * headers give the next address and the announced total; the address is then reduced to an
 * identity for the repeat check, and to a path and parameters for the next call. Counters and the
 * sets of pages and keys seen stay with the paginator, which passes in what a check needs.
 */
#include "importExport/ZoteroApiRequestPaginator.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <algorithm>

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
    // Missing, malformed and negative values all become 0, which refusedNextPage() takes as no
    // announced total.
    return ok && total > 0 ? total : 0;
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

QString pageIdentity(const QUrl &next)
{
    auto items = QUrlQuery(next).queryItems(QUrl::FullyDecoded);
    // Pairs sort by name, then by value, so "start=100&limit=50" and "limit=50&start=100" give one
    // identity.
    std::sort(items.begin(), items.end());
    QString identity = nextPagePath(next);
    for (const auto &item : qAsConst(items))
        identity += QLatin1Char('\n') + item.first + QLatin1Char('=') + item.second;
    return identity;
}

QString refusedNextPage(bool alreadyRead, int pagesRead, int total, int firstPageSize)
{
    if (alreadyRead)
        return QCoreApplication::translate(
                "ZoteroApiPaging",
                "The Zotero server sent a listing whose next page is one already read.");
    if (total <= 0)
        return QString();
    // At least 1, so that an empty first page cannot cause a division by zero below.
    const qint64 size = qMax(1, firstPageSize);
    // Rounds up in 64 bits, so the sum cannot overflow an int: 250 objects at 100 a page give 3 +
    // 1 = 4, and a fifth page is refused.
    const qint64 allowed = (total + size - 1) / size + 1;
    if (pagesRead + 1 > allowed)
        return QCoreApplication::translate("ZoteroApiPaging",
                                           "The Zotero server sent more pages of a listing than "
                                           "the %1 objects it announced.")
                .arg(total);
    return QString();
}

QString repeatedPageText(int page)
{
    return QCoreApplication::translate("ZoteroApiPaging",
                                       "The Zotero server sent a page of a listing (page %1) "
                                       "that repeats objects it had sent already; the listing "
                                       "was not read to its end.")
            .arg(page);
}

} // namespace ZoteroApiPaging
