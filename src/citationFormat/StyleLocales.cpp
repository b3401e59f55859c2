/*
 * Finds the CSL locale files, gives them readable names and reads their text. The list comes from
 * the file names in a folder, is then named from the JSON file there and sorted; readLocales()
 * keeps it in a static list shared by all callers. Text lookups do not use that list: they build
 * the path from the code and fall back to the default locale.
 */
#include "citationFormat/StyleLocales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

#include "libCorvanta/JsonUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"

QList<StyleLocales::LocaleInfo> StyleLocales::s_styleLocalesInformation;

namespace {

const char defaultLocaleCode[] = "en-US";

QString localeFileName(const QString &code)
{
    return QStringLiteral("locales-%1.xml").arg(code);
}

} // namespace

// Ignores case, so "english" and "English" are equal and neither sorts first, as std::sort
// requires of its comparison.
bool styleLocaleInformationLessThan(const StyleLocales::LocaleInfo &a,
                                    const StyleLocales::LocaleInfo &b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

QList<StyleLocales::LocaleInfo> StyleLocales::readLocales()
{
    if (s_styleLocalesInformation.isEmpty()) {
        s_styleLocalesInformation
                = readLocalesIn(ShippedResources::find(ShippedResources::CitationLocales));
    }
    return s_styleLocalesInformation;
}

QList<StyleLocales::LocaleInfo> StyleLocales::readLocalesIn(const QString &directory)
{
    QList<LocaleInfo> locales;
    const QDir folder(directory);
    // The group takes everything between the hyphen and the next dot: "locales-de-AT.xml" gives
    // the code "de-AT".
    const QRegularExpression pattern(QStringLiteral("locales-([^\\.]+)\\.xml"));
    const QStringList files = folder.entryList(QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch match = pattern.match(file);
        // The code stands in as the name until the names file supplies a better one.
        if (match.hasMatch())
            locales.append({match.captured(1), match.captured(1)});
    }

    QFile namesFile(
            folder.filePath(ShippedResources::fileName(ShippedResources::CitationLocaleNames)));
    // The names are optional: if the file does not open, the locales are still listed under their
    // codes.
    if (namesFile.open(QIODevice::ReadOnly)) {
        const QVariantMap names = JsonUtils::parseObject(namesFile.readAll())
                                          .value(QStringLiteral("language-names"))
                                          .toMap();
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            const QVariantList pair = it.value().toList();
            // An entry must be a list of two, of which the second is used; anything else leaves
            // the code as the name.
            if (pair.size() != 2)
                continue;
            for (LocaleInfo &locale : locales) {
                if (locale.code == it.key())
                    locale.name = pair.at(1).toString();
            }
        }
    }

    // Sorting has to wait until the names are set, because it compares names and not codes.
    std::sort(locales.begin(), locales.end(), styleLocaleInformationLessThan);
    return locales;
}

QString StyleLocales::pathForLocale(const QString &code)
{
    const QString path = Locations::findResource(QStringLiteral("%1/%2").arg(
            ShippedResources::path(ShippedResources::CitationLocales), localeFileName(code)));
    // A missing file or a directory becomes an empty path, which readLocaleFile() takes as a sign
    // to use the fallback.
    return QFileInfo(path).isFile() ? path : QString();
}

QString StyleLocales::localeContent(const QString &code)
{
    return readLocaleFile(pathForLocale(code), pathForLocale(QLatin1String(defaultLocaleCode)));
}

QString StyleLocales::localeContentIn(const QString &directory, const QString &code)
{
    const QDir folder(directory);
    return readLocaleFile(folder.filePath(localeFileName(code)),
                          folder.filePath(localeFileName(QLatin1String(defaultLocaleCode))));
}

QString StyleLocales::readLocaleFile(const QString &path, const QString &fallbackPath)
{
    // A locale without a file comes with an empty path: it is not opened,
    // which would only make Qt warn about the missing name.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG << "Can't open style local file:" << path;
        // The same QFile can be given another name because it is not open at this point.
        file.setFileName(fallbackPath);
        if (fallbackPath.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            LOG << "Can't open default locale file";
            // With neither file readable the caller gets an empty string, not an error.
            return QString();
        }
    }
    QTextStream stream(&file);
    // Without this, Qt 5 would decode with the system's codec and could garble accented letters.
    stream.setCodec("UTF-8");
    return stream.readAll();
}
