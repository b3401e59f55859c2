#include "remote/OApiRequestProfiles.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString profilesMediaType = QStringLiteral("application/vnd.corvanta-profiles.1+json");
}

OApiRequestProfiles::OApiRequestProfiles(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("profiles"), 2, manager)
{ }

void OApiRequestProfiles::getSelfMigrated()
{
    OApiRequestCall request(QVariant::fromValue(GetSelfMigrated));
    request.expect(200);
    call(QStringLiteral("get"), createQueryPath(QStringLiteral("me/migrated")),
         request.attributes());
}

void OApiRequestProfiles::getSelfMigratable()
{
    OApiRequestCall request(QVariant::fromValue(GetSelfMigratable));
    request.expect(200);
    call(QStringLiteral("get"), createQueryPath(QStringLiteral("me/migratable")),
         request.attributes());
}

void OApiRequestProfiles::updateSelfProfilePrivacy(const OApiProfilePrivacy &privacy)
{
    const QString settingsType = QStringLiteral("application/vnd.corvanta-profile-settings+json");
    OApiRequestCall request(QVariant::fromValue(UpdateSelfProfilePrivacy));
    request.contentType(settingsType)
            .accept(settingsType)
            .jsonBody(OApiProfilePrivacy::toQVariant(privacy, true))
            .expect(200);
    call(QStringLiteral("patch"), createQueryPath(QStringLiteral("v1/me/settings")),
         request.attributes());
}

void OApiRequestProfiles::getSelfProfile()
{
    OApiRequestCall request(QVariant::fromValue(GetSelfProfile));
    request.accept(profilesMediaType).expect(200);
    call(QStringLiteral("get"), createQueryPath(QStringLiteral("me")), request.attributes());
}

void OApiRequestProfiles::getUserProfile(const QString &uuid)
{
    OApiRequestCall request(QVariant::fromValue(GetUserProfile));
    request.accept(profilesMediaType).expect(200);
    call(QStringLiteral("get"), createQueryPath(OApiRequestCall::pathSegment(uuid)),
         request.attributes());
}

void OApiRequestProfiles::updateSelfProfile(const OApiProfileAmendment &profile)
{
    OApiRequestCall request(QVariant::fromValue(UpdateSelfProfile));
    // Unset fields are left out: written as nulls, a change of one setting
    // would clear the e-mail, biography and password fields on the server.
    request.contentType(QStringLiteral("application/vnd.corvanta-profile-amendment.1+json"))
            .accept(profilesMediaType)
            .jsonBody(OApiProfileAmendment::toQVariant(profile, false))
            .expect(200);
    call(QStringLiteral("patch"), createQueryPath(QStringLiteral("me")), request.attributes());
}

void OApiRequestProfiles::processCallResult(const QUrl &, const QVariant &result,
                                            const ApiRequest::ReplyHeaders &,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case GetSelfMigrated:
        oapiReadRecord<OApiMigrated>(
                result, "OApiMigrated",
                [this](const OApiMigrated &r) { emit getSelfMigratedResult(r); },
                [this](const ApiError &e) { emit getSelfMigratedFailed(e); });
        break;
    case GetSelfMigratable:
        oapiReadRecord<OApiMigratable>(
                result, "OApiMigratable",
                [this](const OApiMigratable &r) { emit getSelfMigratableResult(r); },
                [this](const ApiError &e) { emit getSelfMigratableFailed(e); });
        break;
    case UpdateSelfProfilePrivacy:
        emit updateSelfProfilePrivacyResult();
        break;
    case GetSelfProfile:
        oapiReadRecord<OApiProfile>(
                result, "OApiProfile",
                [this](const OApiProfile &r) { emit getSelfProfileResult(r); },
                [this](const ApiError &e) { emit getSelfProfileFailed(e); });
        break;
    case GetUserProfile:
        oapiReadRecord<OApiProfile>(
                result, "OApiProfile",
                [this](const OApiProfile &r) { emit getUserProfileResult(r); },
                [this](const ApiError &e) { emit getUserProfileFailed(e); });
        break;
    case UpdateSelfProfile:
        oapiReadRecord<OApiProfile>(
                result, "OApiProfile",
                [this](const OApiProfile &r) { emit updateSelfProfileResult(r); },
                [this](const ApiError &e) { emit updateSelfProfileFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestProfiles::processCallFailed(const QUrl &, const ApiError &apiError,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case GetSelfMigrated:
        emit getSelfMigratedFailed(apiError);
        break;
    case GetSelfMigratable:
        emit getSelfMigratableFailed(apiError);
        break;
    case UpdateSelfProfilePrivacy:
        emit updateSelfProfilePrivacyFailed(apiError);
        break;
    case GetSelfProfile:
        emit getSelfProfileFailed(apiError);
        break;
    case GetUserProfile:
        emit getUserProfileFailed(apiError);
        break;
    case UpdateSelfProfile:
        emit updateSelfProfileFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestProfiles.cpp"
