/*
 * Declares a request with one operation and its pair of outcome signals; the private overrides
 * translate the base class's untyped answer into them.
 */
#pragma once

#include "openapi/OApiFeaturesList.h"
#include "remote/OpenApiRequest.h"

// The web API's "application_features" resource: the features switched on
// for the user.
class OApiRequestApplicationFeatures : public OpenApiRequest
{
    Q_OBJECT

public:
    // The only value is 0, which is also what oapiCallTypeOf() returns for user data it cannot
    // convert.
    enum CallType { GetApplicationFeatures };
    Q_ENUM(CallType)

    explicit OApiRequestApplicationFeatures(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void getApplicationFeatures();

signals:
    void getApplicationFeaturesResult(const OApiFeaturesList &result);
    void getApplicationFeaturesFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
