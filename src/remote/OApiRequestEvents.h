#pragma once

#include "openapi/OApiEventList.h"
#include "remote/OpenApiRequest.h"

// The web API's "events" resource: the upload of a batch of usage events.
class OApiRequestEvents : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { Send };
    Q_ENUM(CallType)

    explicit OApiRequestEvents(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void send(const OApiEventList &anothername);

signals:
    void sendResult();
    void sendFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
