#pragma once

#include <QString>
#include <QVariant>

#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"

// What reached the global settings file under the key name, read through a
// store of its own as the next run would read it; invalid when absent.
inline QVariant storedGlobalSetting(const char *keyName)
{
    Settings::global()->store()->sync();
    GlobalSettingStore store;
    return store.value(QLatin1String(keyName), QVariant());
}
