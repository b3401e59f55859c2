/*
 * Turns names and version texts into OpenOfficeVersion values. fromString() cuts its text in two
 * and passes the parts to fromStrings(), which has suiteFromString() pick the suite: "LibreOffice
 * 7.3" gives LibreOffice with version 7.3.
 */
#include "wordPluginInstaller/OpenOfficeVersion.h"

#include <QRegExp>
#include <QStringList>

OpenOfficeVersion::Suite OpenOfficeVersion::suiteFromString(const QString &name)
{
    // exactMatch() must cover the whole name, so "OpenOffice 4" matches through the trailing "*"
    // while "My OpenOffice" does not.
    if (QRegExp(QStringLiteral("openoffice*"), Qt::CaseInsensitive, QRegExp::Wildcard)
                .exactMatch(name))
        return OpenOffice;
    if (QRegExp(QStringLiteral("libreoffice*"), Qt::CaseInsensitive, QRegExp::Wildcard)
                .exactMatch(name))
        return LibreOffice;
    return NoSuite;
}

QString OpenOfficeVersion::suiteToString(Suite suite)
{
    switch (suite) {
    case OpenOffice:
        return QStringLiteral("OpenOffice");
    case LibreOffice:
        return QStringLiteral("LibreOffice");
    default:
        return QString();
    }
}

OpenOfficeVersion OpenOfficeVersion::fromStrings(const QString &name, const QString &versionText)
{
    OpenOfficeVersion result;
    result.suite = suiteFromString(name);
    result.version = Version(versionText);
    return result;
}

OpenOfficeVersion OpenOfficeVersion::fromString(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return OpenOfficeVersion();
    return fromStrings(parts.at(0), parts.at(1));
}
