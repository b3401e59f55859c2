#pragma once

#include <QString>

#include "libCorvanta/Version.h"

// Static facts about the platform the program runs on.
class Platform
{
public:
    enum OperatingSystem { NotSet = 0, Windows = 1, Linux = 2, Mac = 3 };
    // Codes of the user-interface platform; code elsewhere compares with
    // WindowsXpGui to draw tree branches in that manner.
    enum GuiPlatform { MacGui = 4, X11Gui = 8, WindowsXpGui = 16 };
    enum DesktopEnvironment { Kde4Desktop = 0, OtherDesktop = 1 };

    // The operating system whose look the user interface follows; the
    // "--platform" option sets it. Unset, it is the one the program was built
    // for, fixed at the first read.
    static void setStylingOperatingSystem(OperatingSystem os);
    static OperatingSystem stylingOperatingSystem();
    // "mac", "windows", "linux" or "unknown": icon paths start with it.
    static QString stylingOperatingSystemIconPrefix();

    // "Linux": how reports and update requests name the system.
    static QString operatingSystemName();
    // "x64" on x86-64, "x86" on 32-bit x86, else Qt's name of the processor.
    static QString architectureName();
    // "<system>-<version>", e.g. "Linux-6.1.0"; support links send it.
    static QString operatingSystemVersionString();
    // The running kernel's version.
    static Version osVersion();
    static GuiPlatform guiPlatform();

    // Set by "--unix-distro-build": a distribution updates the program.
    static bool isUnixDistroBuild();
    static void setUnixDistroBuild(bool distroBuild);

    // KDE 4 when "KDE_SESSION_VERSION" is 4.
    static DesktopEnvironment linuxDesktopEnvironment();

    static void warnNotImplemented(const QString &function);
};
