#include "remote/OApiRequestEvents.h"

#include "remote/OApiRequestCall.h"

OApiRequestEvents::OApiRequestEvents(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("events"), 2, manager)
{ }

void OApiRequestEvents::send(const OApiEventList &anothername)
{
    OApiRequestCall request(QVariant::fromValue(Send));
    request.contentType(QStringLiteral("application/json"))
            .jsonBody(OApiEventList::toQVariant(anothername))
            .expect(204);
    call(QStringLiteral("post"), createQueryPath(QStringLiteral("_batch")), request.attributes());
}

void OApiRequestEvents::processCallResult(const QUrl &, const QVariant &,
                                          const ApiRequest::ReplyHeaders &,
                                          const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == Send)
        emit sendResult();
}

void OApiRequestEvents::processCallFailed(const QUrl &, const ApiError &apiError,
                                          const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == Send)
        emit sendFailed(apiError);
}

#include "moc_OApiRequestEvents.cpp"
