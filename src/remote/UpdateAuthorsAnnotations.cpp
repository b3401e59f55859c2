#include "remote/UpdateAuthorsAnnotations.h"

#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"

UpdateAuthorsAnnotations::UpdateAuthorsAnnotations(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    if (const IProfileService::Pointer profiles = IProfileService::instance()) {
        connect(profiles.data(), &IProfileService::gotProfile, this,
                &UpdateAuthorsAnnotations::profileResult, Qt::QueuedConnection);
        connect(profiles.data(), &IProfileService::gotProfileFailed, this,
                &UpdateAuthorsAnnotations::profileLookupFailed, Qt::QueuedConnection);
    }
}

void UpdateAuthorsAnnotations::updateAnnotations(const QList<RemoteAnnotation> &annotations)
{
    m_resolved.clear();
    m_pending.clear();
    m_lookups.clear();
    for (const RemoteAnnotation &remote : annotations) {
        const Annotation::Pointer &annotation = remote.annotation;
        if (annotation && (annotation->author() == m_myUserId || annotation->author().isEmpty())) {
            annotation->setAuthor(QString());
            annotation->setProfileUuid(m_myUserId);
            m_resolved.append(remote);
        } else {
            m_pending.append(remote);
        }
    }
    m_running = true;
    lookup();
}

void UpdateAuthorsAnnotations::lookup()
{
    if (m_pending.isEmpty()) {
        m_running = false;
        m_awaitedUuid.clear();
        emit annotationsWithAuthors(m_resolved);
        return;
    }
    const Annotation::Pointer &first = m_pending.first().annotation;
    m_awaitedUuid = first ? first->profileUuid() : QString();
    if (++m_lookups[m_awaitedUuid] > MaxLookupsPerProfile) {
        fail(ApiError(ApiError::UnknownError,
                      QStringLiteral("Unable to get the profile %1 of an annotation's author")
                              .arg(m_awaitedUuid)));
        return;
    }
    const IProfileService::Pointer profiles = IProfileService::instance();
    if (!profiles) {
        fail(ApiError(ApiError::UnknownError, QStringLiteral("No profile service")));
        return;
    }
    profiles->getProfile(m_awaitedUuid);
}

void UpdateAuthorsAnnotations::fail(const ApiError &error)
{
    m_running = false;
    m_awaitedUuid.clear();
    emit annotationsWithAuthorsFailed(error);
}

void UpdateAuthorsAnnotations::profileResult(const CorvantaWebProfile::Pointer &profile)
{
    if (!m_running || !profile)
        return;
    const QString author = QStringLiteral("%1 %2").arg(profile->firstName(), profile->lastName());
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const Annotation::Pointer &annotation = it->annotation;
        if (annotation && annotation->profileUuid() == profile->id()) {
            annotation->setAuthor(author);
            annotation->setProfileUuid(profile->id());
            m_resolved.append(*it);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    lookup();
}

void UpdateAuthorsAnnotations::profileLookupFailed(const QString &profileUuid,
                                                   const ApiError &apiError)
{
    if (!m_running || profileUuid != m_awaitedUuid)
        return;
    const Option<int> status = apiError.httpStatus();
    if (!status.hasValue() || status.value() != 404) {
        fail(apiError);
        return;
    }
    CorvantaWebProfile::Pointer placeholder = CorvantaWebProfile::create();
    placeholder->setId(profileUuid);
    placeholder->setFullName(tr("Deleted"), tr("User"));
    placeholder->setDisplayName(tr("Deleted User"));
    LOG << "Tried to get the profile of a deleted user" << profileUuid;
    profileResult(placeholder);
}

#include "moc_UpdateAuthorsAnnotations.cpp"
