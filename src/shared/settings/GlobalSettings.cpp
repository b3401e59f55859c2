#include "GlobalSettings.h"

#include "shared/settings/GlobalSettingStore.h"

GlobalSettings::GlobalSettings()
    : Settings(new GlobalSettingStore, nullptr)
{ }

GlobalSettings::~GlobalSettings()
{
    // Deleting the store writes its pending changes; the base then has no
    // store left to sync.
    deleteStore();
}

#include "moc_GlobalSettings.cpp"
