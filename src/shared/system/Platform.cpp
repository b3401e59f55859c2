#include "shared/system/Platform.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QtGlobal>

#include <atomic>

namespace {

std::atomic<int> platformStylingOperatingSystem {Platform::NotSet};
std::atomic<bool> platformUnixDistroBuild {false};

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

QString Platform::stylingOperatingSystemIconPrefix()
{
    switch (stylingOperatingSystem()) {
    case Mac:
        return QStringLiteral("mac");
    case Windows:
        return QStringLiteral("windows");
    case Linux:
        return QStringLiteral("linux");
    default:
        return QStringLiteral("unknown");
    }
}

QString Platform::operatingSystemName()
{
    return QStringLiteral("Linux");
}

QString Platform::architectureName()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("x64");
    if (cpu == QLatin1String("i386"))
        return QStringLiteral("x86");
    return cpu;
}

QString Platform::operatingSystemVersionString()
{
    return QStringLiteral("%1-%2").arg(operatingSystemName(), osVersion().toString());
}

Version Platform::osVersion()
{
    // The kernel's release, such as "6.1.0-18-amd64": its leading numbers.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(QSysInfo::kernelVersion());
    if (!match.hasMatch())
        return Version();
    return Version(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

Platform::GuiPlatform Platform::guiPlatform()
{
    return X11Gui;
}

bool Platform::isUnixDistroBuild()
{
    return platformUnixDistroBuild.load();
}

void Platform::setUnixDistroBuild(bool distroBuild)
{
    platformUnixDistroBuild.store(distroBuild);
}

Platform::DesktopEnvironment Platform::linuxDesktopEnvironment()
{
    bool ok = false;
    const int version = qEnvironmentVariableIntValue("KDE_SESSION_VERSION", &ok);
    return ok && version == 4 ? Kde4Desktop : OtherDesktop;
}

void Platform::warnNotImplemented(const QString &function)
{
    qWarning("%s is not implemented on this platform.", qUtf8Printable(function));
}
