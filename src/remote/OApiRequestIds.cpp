#include "remote/OApiRequestIds.h"

#include "remote/OApiRequestCall.h"

OApiRequestIds::OApiRequestIds(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("ids"), 2, manager)
{ }

void OApiRequestIds::convertUuidToId(const QString &uuid)
{
    OApiRequestCall request(QVariant::fromValue(ConvertUuidToId));
    request.expect(200);
    call(QStringLiteral("get"), createQueryPath(OApiRequestCall::pathSegment(uuid)),
         request.attributes());
}

void OApiRequestIds::convertIdsToUuids(const OApiIdToUuidList &old)
{
    OApiRequestCall request(QVariant::fromValue(ConvertIdsToUuids));
    request.contentType(QStringLiteral("application/json"))
            .jsonBody(OApiIdToUuidList::toQVariant(old))
            .expect(200);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestIds::getAll(const QString &ids)
{
    OApiRequestCall request(QVariant::fromValue(GetAll));
    request.expect(200);
    call(QStringLiteral("get"),
         createQueryPath(QStringLiteral("all/%1").arg(OApiRequestCall::pathSegment(ids))),
         request.attributes());
}

void OApiRequestIds::processCallResult(const QUrl &, const QVariant &result,
                                       const ApiRequest::ReplyHeaders &, const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case ConvertUuidToId:
        oapiReadRecord<OApiUuidToIdResult>(
                result, "OApiUuidToIdResult",
                [this](const OApiUuidToIdResult &r) { emit convertUuidToIdResult(r); },
                [this](const ApiError &e) { emit convertUuidToIdFailed(e); });
        break;
    case ConvertIdsToUuids:
        oapiReadRecord<OApiIdToUuidMap>(
                result, "OApiIdToUuidMap",
                [this](const OApiIdToUuidMap &r) { emit convertIdsToUuidsResult(r); },
                [this](const ApiError &e) { emit convertIdsToUuidsFailed(e); });
        break;
    case GetAll:
        oapiReadRecord<OApiUuidToIdMap>(
                result, "OApiUuidToIdMap",
                [this](const OApiUuidToIdMap &r) { emit getAllResult(r); },
                [this](const ApiError &e) { emit getAllFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestIds::processCallFailed(const QUrl &, const ApiError &apiError,
                                       const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case ConvertUuidToId:
        emit convertUuidToIdFailed(apiError);
        break;
    case ConvertIdsToUuids:
        emit convertIdsToUuidsFailed(apiError);
        break;
    case GetAll:
        emit getAllFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestIds.cpp"
