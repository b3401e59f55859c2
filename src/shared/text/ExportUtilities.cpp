#include "ExportUtilities.h"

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
    QString result = pages;
    for (QChar &c : result) {
        if (c.unicode() >= 0x2010 && c.unicode() <= 0x2015)
            c = QLatin1Char('-');
    }
    return result;
}
