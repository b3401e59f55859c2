#pragma once

#include "data/CorvantaWebProfile.h"
#include "data/sync/SyncService.h"
#include "openapi/OApiMigratable.h"
#include "remote/ApiError.h"

#include <QExplicitlySharedDataPointer>
#include <QPixmap>
#include <QString>

// Who the signed-in user is and what other users look like, for the rest of
// the program: profiles from the web API, kept in memory and in the library,
// announced by signal. Reached through instance(); a test double can stand
// in with setOverwritten().
class IProfileService : public SyncService
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<IProfileService> Pointer;

    // The own profile's uuid before it is known, and the tag of its call.
    static const QString PROFILE_UUID_DEFAULT_SELF;
    // The own display name before the server has answered.
    static const QString PROFILE_NAME_DEFAULT_SELF;

    // The substitute when one is installed, else the web-backed service.
    static Pointer instance();
    // Installs the substitute that instance() returns; null removes it.
    static void setOverwritten(Pointer substitute);
    // The picture of a profile without photo.
    static QPixmap defaultWebProfilePhoto();

    // The signed-in user's profile uuid; empty when none is known.
    virtual QString selfUuid() const = 0;
    virtual const QString &selfAuthorName() const = 0;
    // The user's own profile as stored here, without asking the web service;
    // null when none is known.
    virtual CorvantaWebProfile::Pointer getLocalSelfProfile() = 0;
    virtual void saveProfile(const CorvantaWebProfile::Pointer &profile) = 0;

    // Hands the user's own profile to the receiver's slot, queued, so it is
    // replaced on the receiver's thread; nothing when no service is installed.
    template<typename Receiver>
    static void connectSelfProfile(Receiver *receiver,
                                   void (Receiver::*slot)(const CorvantaWebProfile::Pointer &))
    {
        qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
        if (const Pointer profiles = instance())
            connect(profiles.data(), &IProfileService::gotSelfProfile, receiver, slot,
                    Qt::QueuedConnection);
    }

public slots:
    virtual void getSelfProfile() = 0;
    // Asks for another user's profile: answered by gotProfile, or by
    // gotProfileFailed with the uuid asked for (empty for an empty uuid).
    virtual void getProfile(const QString &profileUuid) = 0;
    virtual void getMigrationStatus() = 0;
    // Sends the own profile's names and sync settings to the server.
    virtual void updateSelfProfile() = 0;

signals:
    void gotSelfProfile(const CorvantaWebProfile::Pointer &profile);
    void gotSelfProfileFailed(const ApiError &error);
    void gotProfile(const CorvantaWebProfile::Pointer &profile);
    void gotProfileFailed(const QString &profileUuid, const ApiError &error);
    void gotMigrationStatus(OApiMigratable::Status status);
    void gotMigrationFailure(const ApiError &error);
    void updatedSelfProfileFailed(const QString &profileUuid, const ApiError &error);
    void updatedSelfProfile(const CorvantaWebProfile::Pointer &profile);
};
