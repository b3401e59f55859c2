#pragma once

#include "openapi/OApiServiceStatusList.h"
#include "remote/OpenApiRequest.h"

// The web API's "service_status" resource: the current messages about the
// service, each with its time span, text and severity.
class OApiRequestServiceStatus : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { Status };
    Q_ENUM(CallType)

    explicit OApiRequestServiceStatus(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void status();

signals:
    void statusResult(const OApiServiceStatusList &statuslist);
    void statusFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
