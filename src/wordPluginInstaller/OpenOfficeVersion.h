#pragma once

#include <QMetaType>
#include <QString>

#include "libCorvanta/Version.h"

// One installed OpenOffice or LibreOffice suite: which suite, its version
// and the path of its "unopkg" tool.
class OpenOfficeVersion
{
public:
    enum Suite { NoSuite = -1, OpenOffice = 0, LibreOffice = 1 };

    // By case-insensitive wildcards "openoffice*" and "libreoffice*".
    static Suite suiteFromString(const QString &name);
    // "OpenOffice", "LibreOffice", else empty.
    static QString suiteToString(Suite suite);
    static OpenOfficeVersion fromStrings(const QString &name, const QString &versionText);
    // "<suite> <version>", split at single spaces; anything else stays invalid.
    static OpenOfficeVersion fromString(const QString &text);

    bool isValid() const { return version.isValid() && suite != NoSuite; }

    Suite suite = NoSuite;
    Version version;
    QString path;
};

Q_DECLARE_METATYPE(OpenOfficeVersion::Suite)
