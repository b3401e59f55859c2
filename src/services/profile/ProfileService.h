#pragma once

#include <QHash>
#include <QPointer>

#include "openapi/OApiMigratable.h"
#include "openapi/OApiProfile.h"
#include "remote/NetworkIdTracker.h"
#include "services/profile/IProfileService.h"
#include "services/profile/ProfileImage.h"
#include "shared/sqlite/SqliteDatabase.h"

class OApiRequestProfiles;

// The web-backed profile service: fetches profiles from the web API, keeps
// them in memory and in the library, downloads their photos and announces
// every answer. Its sync refreshes the own and every stored profile; where
// the own sync settings differ from the server's, the local ones win.
class ProfileService : public IProfileService
{
    Q_OBJECT

public:
    ProfileService();
    ~ProfileService() override;

    QString selfUuid() const override;
    const QString &selfAuthorName() const override;
    CorvantaWebProfile::Pointer getLocalSelfProfile() override;
    void saveProfile(const CorvantaWebProfile::Pointer &profile) override;
    void removeFromCache(const CorvantaWebProfile::Pointer &profile);

public slots:
    void sync() override;
    void cancel() override;
    void getSelfProfile() override;
    void getProfile(const QString &profileUuid) override;
    void getMigrationStatus() override;
    void updateSelfProfile() override;

private slots:
    void getSelfProfileInternal(const OApiProfile &apiProfile);
    void getProfileInternal(const OApiProfile &apiProfile);
    void getMigrationStatusInternal(const OApiMigratable &migratable);
    void getProfileFailure(const ApiError &error);
    void getImageSuccess(const QString &uuid, const QPixmap &photo);
    void getImageFailure(const QString &uuid, const ApiError &error);
    void getImageForProfile(const CorvantaWebProfile::Pointer &profile);
    void onDatabaseChanged(const SqliteDatabase::Pointer &database);
    void updateSelfProfileInternal(const OApiProfile &apiProfile);
    void updateSelfProfileFailure(const ApiError &error);

private:
    bool hasSelfProfileSyncConflicts(const CorvantaWebProfile::Pointer &remote);
    // The local own profile's sync settings onto the server's copy of it.
    void keepLocalSyncSettings(const CorvantaWebProfile::Pointer &remote);
    // The refresh of sync(), also run again after an amendment.
    void refreshProfiles();
    // The id of the call whose answer is being delivered; null for an
    // untagged call.
    QString deliveredTrackerId() const;
    void handleProfile(const CorvantaWebProfile::Pointer &profile);

    QPointer<OApiRequestProfiles> m_request;
    QHash<QString, ProfileImage::Pointer> m_images;
    QHash<QString, CorvantaWebProfile::Pointer> m_awaitingPhoto;
    QHash<QString, CorvantaWebProfile::Pointer> m_profiles;
    QHash<QString, QExplicitlySharedDataPointer<NetworkIdTracker>> m_inFlight;
    QString m_selfUuid;
    QString m_selfName;
    bool m_syncing = false;
    bool m_resyncAfterUpdate = false;
    // The own sync settings were sent in this sync: a server that does not
    // take them is not sent them again until the next one.
    bool m_amendmentSent = false;
};
