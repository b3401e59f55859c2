#pragma once

#include "data/CorvantaWebProfile.h"
#include "data/sync/SyncService.h"
#include "remote/ApiError.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

// Who the signed-in user is, for the rest of the program. Reached through
// instance(); a test double can stand in with setOverwritten().
class IProfileService : public SyncService
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<IProfileService> Pointer;

    static const QString PROFILE_UUID_DEFAULT_SELF;
    static const QString PROFILE_NAME_DEFAULT_SELF;

    // The substitute when one is installed. The web-backed default service
    // does not exist yet, so without a substitute this is null: callers then
    // know no profile.
    static Pointer instance();
    // Installs the substitute that instance() returns; null removes it.
    static void setOverwritten(Pointer substitute);

    // The signed-in user's profile uuid; empty when none is known.
    virtual QString selfUuid() const = 0;
    // The user's own profile as stored here, without asking the web service;
    // null when none is known.
    virtual CorvantaWebProfile::Pointer getLocalSelfProfile() = 0;

    // Hands the user's own profile to the receiver's slot, queued, so it is
    // replaced on the receiver's thread; nothing when no service is installed.
    template<typename Receiver>
    static void connectSelfProfile(Receiver *receiver,
                                   void (Receiver::*slot)(const CorvantaWebProfile::Pointer &))
    {
        qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
        if (const Pointer profiles = instance())
            connect(profiles.data(), &IProfileService::gotSelfProfile, receiver, slot, Qt::QueuedConnection);
    }

public slots:
    // Asks for another user's profile: answered by gotProfile, or by
    // gotProfileFailed with the uuid asked for (empty for an empty uuid).
    virtual void getProfile(const QString &profileUuid) = 0;

signals:
    // The signed-in user's own profile, as the web service describes it.
    void gotSelfProfile(CorvantaWebProfile::Pointer profile);
    void gotProfile(const CorvantaWebProfile::Pointer &profile);
    void gotProfileFailed(const QString &profileUuid, const ApiError &error);
};
