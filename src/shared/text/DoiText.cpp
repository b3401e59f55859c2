#include "shared/text/DoiText.h"

#include <QUrl>

#include <algorithm>

namespace DoiText {

namespace {

// Removes a leading prefix, ignoring case; true when there was one.
bool chopPrefix(QStringRef *text, QLatin1String prefix)
{
    if (!text->startsWith(prefix, Qt::CaseInsensitive))
        return false;
    *text = text->mid(prefix.size());
    return true;
}

} // namespace

QString normalized(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The common case: a bare DOI already.
    if (trimmed.startsWith(QLatin1String("10.")) || trimmed.isEmpty())
        return trimmed;

    QStringRef rest(&trimmed);
    bool link = false;
    if (chopPrefix(&rest, QLatin1String("https://")) || chopPrefix(&rest, QLatin1String("http://")))
        link = true;
    chopPrefix(&rest, QLatin1String("www."));
    if (chopPrefix(&rest, QLatin1String("dx.doi.org/")) || chopPrefix(&rest, QLatin1String("doi.org/"))
        || chopPrefix(&rest, QLatin1String("doi.acm.org/"))) {
        link = true;
    } else if (link) {
        // A link to another site is no DOI of its own.
        return trimmed;
    } else if (chopPrefix(&rest, QLatin1String("info:doi/")) || chopPrefix(&rest, QLatin1String("urn:doi:"))
               || chopPrefix(&rest, QLatin1String("doi"))) {
        rest = rest.trimmed();
        if (rest.startsWith(QLatin1Char(':')))
            rest = rest.mid(1).trimmed();
    }
    if (!rest.startsWith(QLatin1String("10.")))
        return trimmed;
    if (!link)
        return rest.toString();
    // A link's query and fragment are the resolver's, no part of the DOI;
    // the DOI's own "?" and "#" come percent-encoded.
    int end = rest.size();
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = rest.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    return QUrl::fromPercentEncoding(rest.left(end).toUtf8());
}

bool hasControlCharacter(const QString &doi)
{
    return std::any_of(doi.cbegin(), doi.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace DoiText
