#pragma once

#include "shared/system/Platform.h"

// Sets the styling platform for a test and restores the previous one after.
class StylingPlatformScope
{
public:
    explicit StylingPlatformScope(Platform::OperatingSystem os)
        : m_previous(Platform::stylingOperatingSystem())
    {
        Platform::setStylingOperatingSystem(os);
    }
    ~StylingPlatformScope() { Platform::setStylingOperatingSystem(m_previous); }
    StylingPlatformScope(const StylingPlatformScope &) = delete;
    StylingPlatformScope &operator=(const StylingPlatformScope &) = delete;

private:
    Platform::OperatingSystem m_previous;
};
