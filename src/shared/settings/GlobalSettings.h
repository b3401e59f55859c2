#pragma once

#include "shared/settings/Settings.h"

// The process-wide settings (Settings::global): owns its store over the
// global settings file.
class GlobalSettings : public Settings
{
    Q_OBJECT

public:
    GlobalSettings();
    ~GlobalSettings() override;
};
