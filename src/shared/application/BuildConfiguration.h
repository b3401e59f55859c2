#pragma once

#include <QString>

// Fixed facts of this build: the program's names and version.
class BuildConfiguration
{
public:
    static bool isDevelopmentBuild();
    // The source revision the program was built from.
    static QString buildVersion();
    static QString organizationName();
    static QString domain();
    static QString applicationName();
    static QString versionString();
};
