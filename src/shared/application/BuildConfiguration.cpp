#include "shared/application/BuildConfiguration.h"

bool BuildConfiguration::isDevelopmentBuild()
{
    return false;
}

QString BuildConfiguration::buildVersion()
{
    return QStringLiteral("86483e8");
}

QString BuildConfiguration::organizationName()
{
    return QStringLiteral("Corvanta Ltd.");
}

QString BuildConfiguration::domain()
{
    return QStringLiteral("corvanta.com");
}

QString BuildConfiguration::applicationName()
{
    return QStringLiteral("Corvanta Dorazer");
}

QString BuildConfiguration::versionString()
{
    return QStringLiteral(CORVANTA_VERSION);
}
