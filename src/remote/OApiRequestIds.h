#pragma once

#include "openapi/OApiIdToUuidList.h"
#include "openapi/OApiIdToUuidMap.h"
#include "openapi/OApiUuidToIdMap.h"
#include "openapi/OApiUuidToIdResult.h"
#include "remote/OpenApiRequest.h"

// The web API's "ids" resource: conversions between the web API's uuids and
// the numeric ids of older libraries.
class OApiRequestIds : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { ConvertUuidToId, ConvertIdsToUuids, GetAll };
    Q_ENUM(CallType)

    explicit OApiRequestIds(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void convertUuidToId(const QString &uuid);
    virtual void convertIdsToUuids(const OApiIdToUuidList &old);
    virtual void getAll(const QString &ids);

signals:
    void convertUuidToIdResult(const OApiUuidToIdResult &result);
    void convertUuidToIdFailed(const ApiError &apiError);
    void convertIdsToUuidsResult(const OApiIdToUuidMap &result);
    void convertIdsToUuidsFailed(const ApiError &apiError);
    void getAllResult(const OApiUuidToIdMap &result);
    void getAllFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
