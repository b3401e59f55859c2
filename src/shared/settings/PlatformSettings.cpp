#include "PlatformSettings.h"

#include "shared/settings/Settings.h"

void PlatformSettings::registerPlatformDefaultKeys()
{
    Settings::registerKey(
            Settings::Feature_UsePlatformNetworkLib,
            {"Features/usePlatformNetworkLib", QVariant(false), QMetaType::Bool, nullptr});
}
