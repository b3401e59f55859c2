#include "remote/OApiRequestRecommendations.h"

#include "remote/OApiRequestCall.h"

QString OApiRequestRecommendations::IdsList::toCsvString() const
{
    return OApiRequestCall::csvString(ids);
}

OApiRequestRecommendations::OApiRequestRecommendations(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("recommendations"), 2, manager)
{ }

void OApiRequestRecommendations::documents(const OApiRequestRecommendations::IdsList &ids)
{
    OApiRequestCall request(QVariant::fromValue(Documents));
    request.parameter(QStringLiteral("ids"), ids.toCsvString());
    call(QStringLiteral("post"), createQueryPath(QStringLiteral("documents/")),
         request.attributes());
}

void OApiRequestRecommendations::processCallResult(const QUrl &, const QVariant &result,
                                                   const ApiRequest::ReplyHeaders &,
                                                   const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) != Documents)
        return;
    oapiReadRecord<OApiRecommendationsResult>(
            result, "OApiRecommendationsResult",
            [this](const OApiRecommendationsResult &r) { emit documentsResult(r); },
            [this](const ApiError &e) { emit documentsFailed(e); });
}

void OApiRequestRecommendations::processCallFailed(const QUrl &, const ApiError &apiError,
                                                   const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == Documents)
        emit documentsFailed(apiError);
}

#include "moc_OApiRequestRecommendations.cpp"
