#pragma once

// The settings keys whose defaults belong to the platform.
class PlatformSettings
{
public:
    // Called last when the key registry is filled.
    static void registerPlatformDefaultKeys();
};
