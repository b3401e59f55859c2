/*
 * Fetches the feature list with a single GET and reports it as a typed signal. The call type goes
 * out as user data and is checked again when the answer or failure returns. A body that does not
 * read as OApiFeaturesList ends in the failure signal, like a failed call.
 */
#include "remote/OApiRequestApplicationFeatures.h"

#include "remote/OApiRequestCall.h"

OApiRequestApplicationFeatures::OApiRequestApplicationFeatures(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("application_features"), 2, manager)
{ }

void OApiRequestApplicationFeatures::getApplicationFeatures()
{
    OApiRequestCall request(QVariant::fromValue(GetApplicationFeatures));
    request.accept(QStringLiteral("application/vnd.corvanta-features.1+json")).expect(200);
    // The empty path addresses the resource itself.
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestApplicationFeatures::processCallResult(const QUrl &, const QVariant &result,
                                                       const ApiRequest::ReplyHeaders &,
                                                       const QVariant &userData)
{
    // An answer with another call type is dropped without a signal.
    if (oapiCallTypeOf<CallType>(userData) != GetApplicationFeatures)
        return;
    oapiReadRecord<OApiFeaturesList>(
            result, "OApiFeaturesList",
            [this](const OApiFeaturesList &r) { emit getApplicationFeaturesResult(r); },
            [this](const ApiError &e) { emit getApplicationFeaturesFailed(e); });
}

void OApiRequestApplicationFeatures::processCallFailed(const QUrl &, const ApiError &apiError,
                                                       const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == GetApplicationFeatures)
        emit getApplicationFeaturesFailed(apiError);
}

#include "moc_OApiRequestApplicationFeatures.cpp"
