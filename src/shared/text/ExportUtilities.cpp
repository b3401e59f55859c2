#include "ExportUtilities.h"

#include <algorithm>

#include "shared/text/NameParser.h"

QString ExportUtilities::balanceBibtexBraces(const QString &value)
{
    int depth = 0;
    int unmatched = 0;
    for (QChar c : value) {
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (depth > 0)
                --depth;
            else
                ++unmatched;
        }
    }
    return QString(unmatched, QLatin1Char('{')) + value + QString(depth, QLatin1Char('}'));
}

QString ExportUtilities::cleanPageRange(const QString &pages)
{
    // Between page ids that hold hyphens ("M-1–M-4") the dash is all that
    // tells the range's ends apart.
    const bool hasDash = std::any_of(pages.cbegin(), pages.cend(), [](QChar c) {
        return c.unicode() >= 0x2010 && c.unicode() <= 0x2015;
    });
    if (hasDash && pages.contains(QLatin1Char('-')))
        return pages;
    QString result = pages;
    for (QChar &c : result) {
        if (c.unicode() >= 0x2010 && c.unicode() <= 0x2015)
            c = QLatin1Char('-');
    }
    return result;
}

QString ExportUtilities::commaFormName(const QStringList &person)
{
    QString name = NameParser::formatName(person, NameParser::LastFirstOutput);
    if (person.size() != 1 || name.isEmpty())
        return name;
    // A trailing comma marks a body's name in RIS and EndNote, so one that
    // holds commas of its own reads back whole too; braces would be read
    // as part of the name by other tools.
    if (name.contains(QLatin1Char(','))
        || NameParser::parseName(name, NameParser::CommaSeparatedInput) != person)
        name += QLatin1Char(',');
    return name;
}
