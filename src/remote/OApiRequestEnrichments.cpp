#include "remote/OApiRequestEnrichments.h"

#include "remote/OApiRequestCall.h"

OApiRequestEnrichments::OApiRequestEnrichments(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("enrichments"), 2, manager)
{ }

void OApiRequestEnrichments::toc(const QString &file)
{
    const OApiRequestCall request(QVariant::fromValue(Toc));
    call(QStringLiteral("get"),
         createQueryPath(QStringLiteral("toc/%1/").arg(OApiRequestCall::pathSegment(file))),
         request.attributes());
}

void OApiRequestEnrichments::search(const QString &q)
{
    OApiRequestCall request(QVariant::fromValue(Search));
    request.parameter(QStringLiteral("q"), q);
    call(QStringLiteral("get"), createQueryPath(QStringLiteral("entity-search")),
         request.attributes());
}

void OApiRequestEnrichments::entities(const QString &file)
{
    const OApiRequestCall request(QVariant::fromValue(Entities));
    call(QStringLiteral("get"),
         createQueryPath(
                 QStringLiteral("entities/%1/system").arg(OApiRequestCall::pathSegment(file))),
         request.attributes());
}

void OApiRequestEnrichments::processCallResult(const QUrl &, const QVariant &result,
                                               const ApiRequest::ReplyHeaders &,
                                               const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case Toc:
        oapiReadRecord<OApiEnrichmentContentsFetchResult>(
                result, "OApiEnrichmentContentsFetchResult",
                [this](const OApiEnrichmentContentsFetchResult &r) { emit tocResult(r); },
                [this](const ApiError &e) { emit tocFailed(e); });
        break;
    case Search:
        oapiReadRecord<OApiEnrichmentEntitySearchResult>(
                result, "OApiEnrichmentEntitySearchResult",
                [this](const OApiEnrichmentEntitySearchResult &r) { emit searchResult(r); },
                [this](const ApiError &e) { emit searchFailed(e); });
        break;
    case Entities:
        oapiReadRecord<OApiEnrichmentEntitiesFetchResult>(
                result, "OApiEnrichmentEntitiesFetchResult",
                [this](const OApiEnrichmentEntitiesFetchResult &r) { emit entitiesResult(r); },
                [this](const ApiError &e) { emit entitiesFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestEnrichments::processCallFailed(const QUrl &, const ApiError &apiError,
                                               const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case Toc:
        emit tocFailed(apiError);
        break;
    case Search:
        emit searchFailed(apiError);
        break;
    case Entities:
        emit entitiesFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestEnrichments.cpp"
