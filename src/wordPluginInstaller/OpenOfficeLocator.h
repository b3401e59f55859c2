#pragma once

#include <QList>
#include <QStringList>

#include "wordPluginInstaller/OpenOfficeVersion.h"

// Finds the LibreOffice installations of the machine: folders matching the
// installation patterns whose "program/bootstraprc" names a LibreOffice of
// a valid version and which hold "program/unopkg".
class OpenOfficeLocator
{
public:
    static QList<OpenOfficeVersion> findOpenOfficeVersions();

    // "/usr/lib/libreoffice" and "/opt/libreoffice*" unless set; the last
    // path part may be a wildcard.
    static QStringList installationPatterns();
    static void setInstallationPatterns(const QStringList &patterns);
};
