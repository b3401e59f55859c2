#include "remote/OApiRequestServiceStatus.h"

#include "remote/OApiRequestCall.h"

OApiRequestServiceStatus::OApiRequestServiceStatus(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("service_status"), 2, manager)
{ }

void OApiRequestServiceStatus::status()
{
    const OApiRequestCall request(QVariant::fromValue(Status));
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestServiceStatus::processCallResult(const QUrl &, const QVariant &result,
                                                 const ApiRequest::ReplyHeaders &,
                                                 const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) != Status)
        return;
    oapiReadRecord<OApiServiceStatusList>(
            result, "OApiServiceStatusList",
            [this](const OApiServiceStatusList &r) { emit statusResult(r); },
            [this](const ApiError &e) { emit statusFailed(e); });
}

void OApiRequestServiceStatus::processCallFailed(const QUrl &, const ApiError &apiError,
                                                 const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == Status)
        emit statusFailed(apiError);
}

#include "moc_OApiRequestServiceStatus.cpp"
