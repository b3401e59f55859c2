/*
 * Cuts the year and open-access terms out of a search text with two patterns; "crispr year: 2015
 * open_access:yes " gives year 2015, open access true and the text "crispr ".
 */
#include "ui/lists/CatalogSearchQuery.h"

#include <QRegularExpression>

CatalogSearchQuery CatalogSearchQuery::parse(const QString &query)
{
    CatalogSearchQuery result;
    result.text = query;

    const QRegularExpression yearPattern(QStringLiteral("%1: *(\\d+) ").arg(QStringLiteral("year")));
    const QRegularExpressionMatch yearMatch = yearPattern.match(result.text);
    if (yearMatch.hasMatch()) {
        bool ok = false;
        const qint32 year = yearMatch.captured(1).toInt(&ok);
        // A number too large for 32 bits leaves the year unset, but its term is still removed.
        if (ok)
            result.year = year;
        // Removes every such term, though only the first one's value counts.
        result.text.remove(yearPattern);
    }

    const QRegularExpression openAccessPattern(
            QStringLiteral("%1: *(yes|no) ").arg(QStringLiteral("open_access")));
    const QRegularExpressionMatch openAccessMatch = openAccessPattern.match(result.text);
    if (openAccessMatch.hasMatch()) {
        result.openAccess = openAccessMatch.captured(1).toLower() == QLatin1String("yes");
        result.text.remove(openAccessPattern);
    }
    return result;
}
