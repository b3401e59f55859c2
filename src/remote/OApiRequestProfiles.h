#pragma once

#include "openapi/OApiMigratable.h"
#include "openapi/OApiMigrated.h"
#include "openapi/OApiProfile.h"
#include "openapi/OApiProfileAmendment.h"
#include "openapi/OApiProfilePrivacy.h"
#include "remote/OpenApiRequest.h"

// The web API's "profiles" resource: the own profile and those of other
// users, changes to the own profile and its privacy, and whether the own
// account can be, or has been, migrated.
class OApiRequestProfiles : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType {
        GetSelfMigrated,
        GetSelfMigratable,
        UpdateSelfProfilePrivacy,
        GetSelfProfile,
        GetUserProfile,
        UpdateSelfProfile
    };
    Q_ENUM(CallType)

    explicit OApiRequestProfiles(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void getSelfMigrated();
    virtual void getSelfMigratable();
    virtual void updateSelfProfilePrivacy(const OApiProfilePrivacy &privacy);
    virtual void getSelfProfile();
    virtual void getUserProfile(const QString &uuid);
    // Sends only the fields that are set: the server keeps the others.
    virtual void updateSelfProfile(const OApiProfileAmendment &profile);

signals:
    void getSelfMigratedResult(const OApiMigrated &result);
    void getSelfMigratedFailed(const ApiError &apiError);
    void getSelfMigratableResult(const OApiMigratable &result);
    void getSelfMigratableFailed(const ApiError &apiError);
    void updateSelfProfilePrivacyResult();
    void updateSelfProfilePrivacyFailed(const ApiError &apiError);
    void getSelfProfileResult(const OApiProfile &result);
    void getSelfProfileFailed(const ApiError &apiError);
    void getUserProfileResult(const OApiProfile &result);
    void getUserProfileFailed(const ApiError &apiError);
    void updateSelfProfileResult(const OApiProfile &result);
    void updateSelfProfileFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
