#include "remote/OApiRequestSearchcatalog.h"

#include "remote/OApiRequestCall.h"

OApiRequestSearchcatalog::OApiRequestSearchcatalog(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("search/catalog"), 2, manager)
{ }

void OApiRequestSearchcatalog::search(const QString &query, int limit,
                                      const Option<qint32> &minYear, const Option<qint32> &maxYear,
                                      const Option<bool> &openAccess)
{
    OApiRequestCall request(QVariant::fromValue(Search));
    request.accept(QStringLiteral("application/vnd.corvanta-document.1+json"))
            .parameter(QStringLiteral("query"), query)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("min_year"), minYear)
            .parameter(QStringLiteral("max_year"), maxYear)
            .parameter(QStringLiteral("open_access"), openAccess);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestSearchcatalog::search(const QString &query, int limit)
{
    search(query, limit, {}, {}, {});
}

void OApiRequestSearchcatalog::processCallResult(const QUrl &, const QVariant &result,
                                                 const ApiRequest::ReplyHeaders &replyHeaders,
                                                 const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) != Search)
        return;
    oapiReadRecord<OApiPlainDocumentList>(
            result, "OApiPlainDocumentList",
            [&](const OApiPlainDocumentList &r) { emit searchResult(r, replyHeaders); },
            [this](const ApiError &e) { emit searchFailed(e); });
}

void OApiRequestSearchcatalog::processCallFailed(const QUrl &, const ApiError &apiError,
                                                 const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == Search)
        emit searchFailed(apiError);
}

#include "moc_OApiRequestSearchcatalog.cpp"
