#include "IProfileService.h"

const QString IProfileService::PROFILE_UUID_DEFAULT_SELF = QStringLiteral("Self UUID Temp");
const QString IProfileService::PROFILE_NAME_DEFAULT_SELF = QStringLiteral("Me");

namespace {
IProfileService::Pointer &profileServiceOverride()
{
    static IProfileService::Pointer substitute;
    return substitute;
}
} // namespace

IProfileService::Pointer IProfileService::instance()
{
    return profileServiceOverride();
}

void IProfileService::setOverwritten(Pointer substitute)
{
    // The previous substitute is released when the argument goes.
    substitute.swap(profileServiceOverride());
}
