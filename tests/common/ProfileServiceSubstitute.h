#pragma once

#include "services/profile/IProfileService.h"

// Stands in for the profile service: a signed-in user named "owner".
class ProfileServiceSubstitute : public IProfileService
{
public:
    void sync() override {}
    void cancel() override {}
    QString selfUuid() const override { return QStringLiteral("owner"); }
};
