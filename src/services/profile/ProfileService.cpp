#include "ProfileService.h"

#include "remote/OApiRequestProfiles.h"
#include "remote/OpenApiConversionUtils.h"
#include "services/database/IDatabaseService.h"
#include "services/profile/ProfileMapper.h"
#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"

namespace {

// The tag of the own-profile call, shared by every service object.
NetworkIdTracker *selfProfileTracker()
{
    static const QExplicitlySharedDataPointer<NetworkIdTracker> tracker
            = NetworkIdTracker::create(IProfileService::PROFILE_UUID_DEFAULT_SELF);
    return tracker.data();
}

} // namespace

ProfileService::ProfileService()
    : m_request(new OApiRequestProfiles)
    , m_selfUuid(PROFILE_UUID_DEFAULT_SELF)
    , m_selfName(PROFILE_NAME_DEFAULT_SELF)
{
    // A child, so it moves with the service to the GUI thread.
    m_request->setParent(this);
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    qRegisterMetaType<ApiError>("ApiError");

    connect(m_request, &OApiRequestProfiles::getSelfProfileResult, this,
            &ProfileService::getSelfProfileInternal, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::getSelfProfileFailed, this,
            &ProfileService::getProfileFailure, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::getSelfProfileFailed, this,
            &IProfileService::gotSelfProfileFailed, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::getUserProfileResult, this,
            &ProfileService::getProfileInternal, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::getUserProfileFailed, this,
            &ProfileService::getProfileFailure, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::getSelfMigratableResult, this,
            &ProfileService::getMigrationStatusInternal, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::getSelfMigratableFailed, this,
            &IProfileService::gotMigrationFailure, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::updateSelfProfileResult, this,
            &ProfileService::updateSelfProfileInternal, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::updateSelfProfileFailed, this,
            &ProfileService::updateSelfProfileFailure, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::updateSelfProfileFailed, this,
            &ProfileService::getProfileFailure, Qt::DirectConnection);
    connect(m_request, &OApiRequestProfiles::updateSelfProfileFailed, this,
            &IProfileService::gotSelfProfileFailed, Qt::DirectConnection);

    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    if (holder->database())
        onDatabaseChanged(holder->database());
    connect(holder.data(), &IDatabaseService::databaseChanged, this,
            &ProfileService::onDatabaseChanged, Qt::QueuedConnection);
}

ProfileService::~ProfileService() = default;

QString ProfileService::selfUuid() const
{
    QString uuid = m_selfUuid;
    if (uuid == PROFILE_UUID_DEFAULT_SELF)
        uuid = Account::fromSettings().profileUuid();
    if (uuid.isEmpty()) {
        if (const ProfileMapper::Pointer mapper = ProfileMapper::create())
            uuid = mapper->getSelfProfileUuid();
    }
    return uuid;
}

const QString &ProfileService::selfAuthorName() const
{
    return m_selfName;
}

CorvantaWebProfile::Pointer ProfileService::getLocalSelfProfile()
{
    if (const CorvantaWebProfile::Pointer profile = m_profiles.value(m_selfUuid))
        return profile;
    if (const ProfileMapper::Pointer mapper = ProfileMapper::create())
        return mapper->readProfile(m_selfUuid);
    return CorvantaWebProfile::Pointer();
}

void ProfileService::saveProfile(const CorvantaWebProfile::Pointer &profile)
{
    if (!profile)
        return;
    if (const ProfileMapper::Pointer mapper = ProfileMapper::create()) {
        if (profile->id() == selfUuid())
            profile->setSelfProfileEnabled(true);
        mapper->saveProfile(profile);
    }
    m_profiles.insert(profile->id(), profile);
}

void ProfileService::removeFromCache(const CorvantaWebProfile::Pointer &profile)
{
    if (!profile)
        return;
    m_images.remove(profile->id());
    m_awaitingPhoto.remove(profile->id());
    m_profiles.remove(profile->id());
}

void ProfileService::getSelfProfile()
{
    if (m_inFlight.contains(PROFILE_UUID_DEFAULT_SELF))
        return;
    if (!m_syncing) {
        if (m_selfUuid != PROFILE_UUID_DEFAULT_SELF) {
            if (const CorvantaWebProfile::Pointer profile = m_profiles.value(m_selfUuid)) {
                emit gotSelfProfile(profile);
                return;
            }
        }
        const ProfileMapper::Pointer mapper = ProfileMapper::create();
        if (mapper && m_selfUuid != PROFILE_UUID_DEFAULT_SELF && !m_selfUuid.isEmpty()) {
            if (const CorvantaWebProfile::Pointer stored = mapper->readProfile(m_selfUuid)) {
                getImageForProfile(stored);
                return;
            }
        }
    }
    if (!m_request)
        return;
    m_inFlight.insert(PROFILE_UUID_DEFAULT_SELF,
                      QExplicitlySharedDataPointer<NetworkIdTracker>(selfProfileTracker()));
    m_request->setOriginatingObject(selfProfileTracker());
    m_request->getSelfProfile();
    m_request->clearOriginatingObjectLock();
}

void ProfileService::getProfile(const QString &profileUuid)
{
    if (profileUuid.isEmpty()) {
        emit gotProfileFailed(QString(), ApiError());
        return;
    }
    if (m_inFlight.contains(profileUuid))
        return;
    if (const CorvantaWebProfile::Pointer profile = m_profiles.value(profileUuid)) {
        emit gotProfile(profile);
        return;
    }
    if (!m_syncing) {
        if (const ProfileMapper::Pointer mapper = ProfileMapper::create()) {
            if (const CorvantaWebProfile::Pointer stored = mapper->readProfile(profileUuid)) {
                getImageForProfile(stored);
                return;
            }
        }
    }
    if (!m_request)
        return;
    const QExplicitlySharedDataPointer<NetworkIdTracker> tracker
            = NetworkIdTracker::create(profileUuid);
    m_inFlight.insert(profileUuid, tracker);
    m_request->setOriginatingObject(tracker.data());
    m_request->getUserProfile(profileUuid);
    m_request->clearOriginatingObjectLock();
}

void ProfileService::getMigrationStatus()
{
    if (!m_request)
        return;
    // Untagged even when asked while another call's answer is delivered.
    m_request->setOriginatingObject(nullptr);
    m_request->getSelfMigratable();
    m_request->clearOriginatingObjectLock();
}

void ProfileService::updateSelfProfile()
{
    CorvantaWebProfile::Pointer local = m_profiles.value(m_selfUuid);
    if (!local && m_selfUuid != PROFILE_UUID_DEFAULT_SELF) {
        if (const ProfileMapper::Pointer mapper = ProfileMapper::create())
            local = mapper->readProfile(m_selfUuid);
    }
    if (!local || !m_request)
        return;
    m_request->setOriginatingObject(nullptr);
    m_request->updateSelfProfile(
            OpenApiConversionUtils::convertCorvantaWebProfileToOApiProfileAmendment(local));
    m_request->clearOriginatingObjectLock();
}

void ProfileService::sync()
{
    m_amendmentSent = false;
    refreshProfiles();
}

void ProfileService::refreshProfiles()
{
    m_syncing = true;
    m_profiles.clear();
    m_images.clear();
    m_awaitingPhoto.clear();
    getSelfProfile();
    if (const ProfileMapper::Pointer mapper = ProfileMapper::create()) {
        const QStringList others = mapper->getOtherProfileUuids();
        for (const QString &uuid : others) {
            if (!uuid.isEmpty() && uuid != m_selfUuid)
                getProfile(uuid);
        }
    }
}

void ProfileService::cancel()
{
    for (const ProfileImage::Pointer &image : qAsConst(m_images))
        image->cancel();
    if (m_request)
        m_request->cancel();
    // No answer comes for the cancelled calls: they are no longer in flight,
    // so the next request for the same profile is sent again, and a sync
    // that will not complete is over.
    m_inFlight.clear();
    m_syncing = false;
    m_resyncAfterUpdate = false;
    emit syncCancelled();
}

QString ProfileService::deliveredTrackerId() const
{
    if (!m_request)
        return QString();
    const auto *tracker = qobject_cast<NetworkIdTracker *>(m_request->originatingObject());
    return tracker ? tracker->id() : QString();
}

void ProfileService::getSelfProfileInternal(const OApiProfile &apiProfile)
{
    const QString trackerId = deliveredTrackerId();
    const CorvantaWebProfile::Pointer profile
            = OpenApiConversionUtils::convertOApiProfileToLocal(apiProfile);
    m_selfUuid = profile->id();
    m_selfName = profile->displayName();

    const bool conflict = hasSelfProfileSyncConflicts(profile);
    if (conflict && !m_amendmentSent) {
        m_amendmentSent = true;
        m_resyncAfterUpdate = true;
        if (!trackerId.isNull())
            m_inFlight.remove(trackerId);
        updateSelfProfile();
        return;
    }
    if (conflict) {
        // The server kept its own settings: the local ones stay, and the
        // next sync sends them again.
        LOG << "The server did not take the own profile's sync settings; the local ones are kept";
        keepLocalSyncSettings(profile);
    }
    if (!trackerId.isNull())
        m_inFlight.remove(trackerId);
    handleProfile(profile);
}

void ProfileService::getProfileInternal(const OApiProfile &apiProfile)
{
    const QString trackerId = deliveredTrackerId();
    if (!trackerId.isNull())
        m_inFlight.remove(trackerId);
    handleProfile(OpenApiConversionUtils::convertOApiProfileToLocal(apiProfile));
}

void ProfileService::handleProfile(const CorvantaWebProfile::Pointer &profile)
{
    removeFromCache(profile);
    m_awaitingPhoto.insert(profile->id(), profile);
    if (profile->photoUrlHasValue())
        getImageForProfile(profile);
    else
        getImageSuccess(profile->id(), defaultWebProfilePhoto());
}

bool ProfileService::hasSelfProfileSyncConflicts(const CorvantaWebProfile::Pointer &remote)
{
    CorvantaWebProfile::Pointer local = m_profiles.value(m_selfUuid);
    if (!local) {
        if (const ProfileMapper::Pointer mapper = ProfileMapper::create())
            local = mapper->readProfile(m_selfUuid);
    }
    if (!local)
        return false;
    return local->librarySyncPolicy() != remote->librarySyncPolicy()
            || local->myPublicationsSyncPolicy() != remote->myPublicationsSyncPolicy();
}

void ProfileService::keepLocalSyncSettings(const CorvantaWebProfile::Pointer &remote)
{
    const CorvantaWebProfile::Pointer local = getLocalSelfProfile();
    if (!local || local->id() != remote->id())
        return;
    remote->setLibrarySyncPolicy(local->librarySyncPolicy());
    remote->setMyPublicationsSyncPolicy(local->myPublicationsSyncPolicy());
}

void ProfileService::getMigrationStatusInternal(const OApiMigratable &migratable)
{
    emit gotMigrationStatus(migratable.status());
}

void ProfileService::getProfileFailure(const ApiError &error)
{
    const QString trackerId = deliveredTrackerId();
    if (!trackerId.isNull())
        m_inFlight.remove(trackerId);
    emit gotProfileFailed(trackerId, error);
}

void ProfileService::updateSelfProfileFailure(const ApiError &error)
{
    const QString trackerId = deliveredTrackerId();
    if (!trackerId.isNull())
        m_inFlight.remove(trackerId);
    emit updatedSelfProfileFailed(trackerId, error);
}

void ProfileService::getImageForProfile(const CorvantaWebProfile::Pointer &profile)
{
    if (const ProfileImage::Pointer image = m_images.value(profile->id())) {
        image->refreshPixelMap();
        return;
    }
    const ProfileImage::Pointer image = ProfileImage::create(profile);
    m_images.insert(profile->id(), image);
    connect(image.data(), &ProfileImage::getPixelMapSuccess, this, &ProfileService::getImageSuccess,
            Qt::QueuedConnection);
    connect(image.data(), &ProfileImage::getPixelMapFailure, this, &ProfileService::getImageFailure,
            Qt::QueuedConnection);
}

void ProfileService::getImageFailure(const QString &uuid, const ApiError &)
{
    // A profile just received whose photo could not be had keeps the photo
    // stored for it: the default picture stands in only where none was kept.
    QPixmap photo = defaultWebProfilePhoto();
    if (m_awaitingPhoto.contains(uuid)) {
        if (const ProfileMapper::Pointer mapper = ProfileMapper::create()) {
            const CorvantaWebProfile::Pointer stored = mapper->readProfile(uuid);
            if (stored && !stored->photo().isNull())
                photo = stored->photo();
        }
    }
    getImageSuccess(uuid, photo);
}

void ProfileService::getImageSuccess(const QString &uuid, const QPixmap &photo)
{
    CorvantaWebProfile::Pointer profile;
    if (m_awaitingPhoto.contains(uuid)) {
        profile = m_awaitingPhoto.take(uuid);
        profile->setPhoto(photo);
    } else if (const ProfileImage::Pointer image = m_images.value(uuid)) {
        profile = image->profile();
    }
    if (!profile)
        return;

    saveProfile(profile);
    if (uuid == selfUuid()) {
        emit gotSelfProfile(profile);
        if (m_syncing) {
            m_syncing = false;
            emit syncComplete(true);
        }
    }
    emit gotProfile(profile);
}

void ProfileService::onDatabaseChanged(const SqliteDatabase::Pointer &)
{
    m_profiles.clear();
    m_images.clear();
    QString uuid;
    if (const ProfileMapper::Pointer mapper = ProfileMapper::create())
        uuid = mapper->getSelfProfileUuid();
    if (uuid.isEmpty())
        uuid = Account::fromSettings().profileUuid();
    m_selfUuid = uuid;
}

void ProfileService::updateSelfProfileInternal(const OApiProfile &apiProfile)
{
    const CorvantaWebProfile::Pointer profile
            = OpenApiConversionUtils::convertOApiProfileToLocal(apiProfile);
    // The answer carries a photo address, not the photo: the one held stays
    // until the next download. Settings the server did not take stay too.
    if (const CorvantaWebProfile::Pointer local = getLocalSelfProfile()) {
        if (local->id() == profile->id() && profile->photo().isNull())
            profile->setPhoto(local->photo());
    }
    keepLocalSyncSettings(profile);
    removeFromCache(profile);
    saveProfile(profile);
    if (m_resyncAfterUpdate) {
        m_resyncAfterUpdate = false;
        refreshProfiles();
    }
    emit updatedSelfProfile(profile);
}

#include "moc_ProfileService.cpp"
