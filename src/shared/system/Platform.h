#pragma once

// Static facts about the platform the program runs on.
class Platform
{
public:
    enum OperatingSystem { NotSet = 0, Windows = 1, Linux = 2, Mac = 3 };

    // The operating system whose look the user interface follows; the
    // "--platform" option sets it. Unset, it is the one the program was built
    // for, fixed at the first read.
    static void setStylingOperatingSystem(OperatingSystem os);
    static OperatingSystem stylingOperatingSystem();
};
