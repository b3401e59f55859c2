#include "shared/system/Platform.h"

#include <QtGlobal>

#include <atomic>

namespace {

std::atomic<int> platformStylingOperatingSystem {Platform::NotSet};

constexpr Platform::OperatingSystem platformBuildOperatingSystem()
{
#if defined(Q_OS_MACOS)
    return Platform::Mac;
#elif defined(Q_OS_WIN)
    return Platform::Windows;
#else
    return Platform::Linux;
#endif
}

} // namespace

void Platform::setStylingOperatingSystem(OperatingSystem os)
{
    platformStylingOperatingSystem.store(os);
}

Platform::OperatingSystem Platform::stylingOperatingSystem()
{
    int expected = NotSet;
    platformStylingOperatingSystem.compare_exchange_strong(expected,
                                                           platformBuildOperatingSystem());
    return static_cast<OperatingSystem>(platformStylingOperatingSystem.load());
}
