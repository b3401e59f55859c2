#pragma once

#include "services/profile/IProfileService.h"

#include <QHash>
#include <QMetaObject>
#include <QStringList>

// Stands in for the profile service: a signed-in user, "owner" unless named.
// getProfile answers later, like the real service, from the fixtures: a
// profile put in `profiles`, else the failure put in `failures`; a uuid in
// neither is never answered. Every uuid asked for is kept in `requested`.
class ProfileServiceSubstitute : public IProfileService
{
public:
    explicit ProfileServiceSubstitute(const QString &selfUuid = QStringLiteral("owner"))
        : m_selfUuid(selfUuid)
    { }
    void sync() override { }
    void cancel() override { }
    QString selfUuid() const override { return m_selfUuid; }
    const QString &selfAuthorName() const override { return m_selfUuid; }
    CorvantaWebProfile::Pointer getLocalSelfProfile() override { return selfProfile; }
    void saveProfile(const CorvantaWebProfile::Pointer &) override { }
    // Answers later, as the service does, when the test chose an answer.
    void getSelfProfile() override
    {
        ++selfRequests;
        if (selfAnswer == NoSelfAnswer)
            return;
        QMetaObject::invokeMethod(
                this,
                [this] {
                    if (selfAnswer == AnswerSelfProfile)
                        emit gotSelfProfile(selfProfile);
                    else
                        emit gotSelfProfileFailed(ApiError());
                },
                Qt::QueuedConnection);
    }
    void getMigrationStatus() override { }
    void updateSelfProfile() override { }

    CorvantaWebProfile::Pointer selfProfile; // null unless a test sets one
    enum SelfAnswer { NoSelfAnswer, AnswerSelfProfile, FailSelfProfile };
    SelfAnswer selfAnswer = NoSelfAnswer;
    int selfRequests = 0;

    void getProfile(const QString &profileUuid) override
    {
        requested.append(profileUuid);
        QMetaObject::invokeMethod(
                this,
                [this, profileUuid] {
                    if (const CorvantaWebProfile::Pointer profile = profiles.value(profileUuid))
                        emit gotProfile(profile);
                    else if (failures.contains(profileUuid))
                        emit gotProfileFailed(profileUuid, failures.value(profileUuid));
                },
                Qt::QueuedConnection);
    }

    QHash<QString, CorvantaWebProfile::Pointer> profiles;
    QHash<QString, ApiError> failures;
    QStringList requested;

private:
    QString m_selfUuid;
};
