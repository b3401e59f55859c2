#include "remote/OApiRequestStyles.h"

#include "remote/OApiRequestCall.h"

OApiRequestStyles::OApiRequestStyles(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("styles"), 2, manager)
{ }

void OApiRequestStyles::filter(const QString &filter)
{
    OApiRequestCall request(QVariant::fromValue(Filter));
    request.parameter(QStringLiteral("filter"), filter);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestStyles::search(const QString &query, const Option<qint32> &offset,
                               const Option<qint32> &limit)
{
    OApiRequestCall request(QVariant::fromValue(Search));
    request.parameter(QStringLiteral("query"), query)
            .parameter(QStringLiteral("offset"), offset)
            .parameter(QStringLiteral("limit"), limit);
    call(QStringLiteral("get"), createQueryPath(QStringLiteral("search")), request.attributes());
}

void OApiRequestStyles::search(const QString &query)
{
    search(query, {}, {});
}

void OApiRequestStyles::processCallResult(const QUrl &, const QVariant &result,
                                          const ApiRequest::ReplyHeaders &,
                                          const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case Filter:
        oapiReadRecord<OApiStylesFilterResult>(
                result, "OApiStylesFilterResult",
                [this](const OApiStylesFilterResult &r) { emit filterResult(r); },
                [this](const ApiError &e) { emit filterFailed(e); });
        break;
    case Search:
        oapiReadRecord<OApiStylesSearchResult>(
                result, "OApiStylesSearchResult",
                [this](const OApiStylesSearchResult &r) { emit searchResult(r); },
                [this](const ApiError &e) { emit searchFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestStyles::processCallFailed(const QUrl &, const ApiError &apiError,
                                          const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case Filter:
        emit filterFailed(apiError);
        break;
    case Search:
        emit searchFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestStyles.cpp"
