/*
 * Walks through a text with two patterns side by side: four-digit years, and contexts in which a
 * given word is followed by such a number. Years before or between contexts are collected, those
 * inside one are passed over. The constructors only prepare the context pattern, and the overload
 * for lines joins them and runs the same scan.
 */
#include "PublicationYearExtractor.h"

#include <QDate>
#include <QRegExp>
#include <QStringList>

#include <algorithm>

PublicationYearExtractor::PublicationYearExtractor()
    : m_pattern(QStringLiteral("^$"))
{ }

PublicationYearExtractor::PublicationYearExtractor(const QVector<QString> &words)
    : m_pattern(BuildPattern(words))
{ }

// "^$" matches only an empty text, so without words no year is hidden. With "Downloaded", the text
// "Downloaded on 5 May 2012" forms a context.
QString PublicationYearExtractor::BuildPattern(const QVector<QString> &words) const
{
    if (words.isEmpty())
        return QStringLiteral("^$");
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegExp::escape(word));
    return QStringLiteral("(\\b(") + escaped.join(QLatin1Char('|'))
            + QStringLiteral(")\\b.{,65}\\b\\d{4}\\b)");
}

bool PublicationYearExtractor::IsYearCorrect(int year)
{
    return year >= 1800 && year <= QDate::currentDate().year() + 1;
}

QVector<QString> PublicationYearExtractor::Extract(const QString &text)
{
    QRegExp context(m_pattern, Qt::CaseInsensitive);
    // Ends a context at its first year: in "Downloaded 2012. Published 2010" only 2012 is hidden,
    // where a greedy match would swallow both.
    context.setMinimal(true);
    // A decade ("the 1990's") is no year.
    QRegExp year(QStringLiteral("\\b(\\d{4})\\b(?!['\\x2019]s\\b)"), Qt::CaseInsensitive);

    QStringList years;
    int contextOffset = 0;
    int yearPosition = year.indexIn(text, 0);
    // Reads the current match before searching on, since the next indexIn overwrites the captures.
    const auto collectAndMoveOn = [&]() {
        if (IsYearCorrect(year.cap(1).toInt()))
            years.append(year.cap(1));
        yearPosition = year.indexIn(text, yearPosition + 1);
    };
    while (yearPosition >= 0) {
        const int contextPosition = context.indexIn(text, contextOffset);
        if (contextPosition < 0) {
            while (yearPosition >= 0)
                collectAndMoveOn();
            break;
        }
        while (yearPosition >= 0 && yearPosition < contextPosition)
            collectAndMoveOn();
        if (yearPosition < 0)
            break;
        // A context always holds a word, so the scan moves on.
        contextOffset = contextPosition + qMax(1, context.matchedLength());
        while (yearPosition >= 0 && yearPosition < contextOffset)
            yearPosition = year.indexIn(text, yearPosition + 1);
    }
    years.removeDuplicates();
    // The strings all have four digits, so text order is also number order.
    std::sort(years.begin(), years.end(), std::greater<QString>());
    return years.toVector();
}

QVector<QString> PublicationYearExtractor::Extract(const QVector<QString> &lines)
{
    return Extract(JoinBrokenLines(lines));
}
