#pragma once

#include "services/profile/IProfileService.h"

// Stands in for the profile service: a signed-in user, "owner" unless named.
class ProfileServiceSubstitute : public IProfileService
{
public:
    explicit ProfileServiceSubstitute(const QString &selfUuid = QStringLiteral("owner"))
        : m_selfUuid(selfUuid)
    {}
    void sync() override {}
    void cancel() override {}
    QString selfUuid() const override { return m_selfUuid; }
    CorvantaWebProfile::Pointer getLocalSelfProfile() override { return selfProfile; }

    CorvantaWebProfile::Pointer selfProfile; // null unless a test sets one

private:
    QString m_selfUuid;
};
