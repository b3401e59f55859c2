/*
 * Finds the first line that opens with one of the heading words and cuts the text after the
 * heading, and the lines just below it, into short phrases. Extract drives the search with the
 * pattern from InitializePattern and passes the text to ExtractKeyWords. The phrases meet in a
 * set, so duplicates fall away and the result does not follow the order of the text.
 */
#include "KeywordExtractor.h"

#include <QRegExp>
#include <QStringList>

KeywordExtractor::KeywordExtractor(int maximumBlockLines, int minimumLineLength,
                                   const QVector<QString> &headingWords,
                                   const QVector<QString> &excludedKeywords)
    : m_maximumBlockLines(maximumBlockLines)
    , m_minimumLineLength(minimumLineLength)
    , m_headingWords(headingWords)
    , m_excludedKeywords(excludedKeywords)
{ }

QString KeywordExtractor::InitializePattern()
{
    QStringList escaped;
    for (const QString &word : qAsConst(m_headingWords))
        escaped.append(QRegExp::escape(word));
    return QStringLiteral("^.{0,3}(") + escaped.join(QLatin1Char('|')) + QStringLiteral(")\\s*");
}

QSet<QString> KeywordExtractor::ExtractKeyWords(const QString &text)
{
    // A run longer than four words is cut by count: "deep neural network model training" gives
    // "deep neural network model" and "training".
    QRegExp phrase(QStringLiteral("((\\s*[\\w\\-]+\\s*){1,4})([,;\\-\\n\\.\\r])?"),
                   Qt::CaseInsensitive);
    QSet<QString> keywords;
    for (int position = 0; (position = phrase.indexIn(text, position)) >= 0;
         position += qMax(1, phrase.matchedLength())) {
        const QString keyword = phrase.cap(1).simplified();
        if (!m_excludedKeywords.contains(keyword))
            keywords.insert(keyword);
    }
    return keywords;
}

QVector<QString> KeywordExtractor::Extract(const QString &text)
{
    return Extract(QVector<QString> {text});
}

QVector<QString> KeywordExtractor::Extract(const QVector<QString> &lines)
{
    QRegExp heading(InitializePattern(), Qt::CaseInsensitive);
    int headingLine = -1;
    for (int i = 0; i < lines.size() && headingLine < 0; ++i) {
        if (heading.indexIn(lines.at(i)) >= 0)
            headingLine = i;
    }
    if (headingLine < 0)
        return {};

    QSet<QString> keywords;
    // The pattern is anchored at the line start, so the matched length is also where the text
    // after the heading begins.
    const QString rest = lines.at(headingLine).mid(heading.matchedLength()).simplified();
    if (rest.size() > 3)
        keywords += ExtractKeyWords(rest);
    // The limit counts the heading line: with 4, at most three lines below it are read.
    const int end = qMin(headingLine + m_maximumBlockLines, lines.size());
    for (int i = headingLine + 1; i < end; ++i) {
        if (lines.at(i).size() < m_minimumLineLength)
            break;
        keywords += ExtractKeyWords(lines.at(i));
    }
    return keywords.values().toVector();
}
