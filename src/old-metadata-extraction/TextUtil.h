#pragma once

#include <QRegExp>
#include <QRegularExpression>
#include <QString>
#include <QVector>

// Text helpers of the rule-based extractor.
class TextUtil
{
public:
    // Trimmed, with one final full stop removed.
    static QString RemoveSpecialSymbols(const QString &text);
    // True when the text has no lower-case form of its own.
    static bool IsUpper(const QString &text);
    // The matches of the pattern, each search starting where the previous
    // match ended, counted up to the limit.
    static int CountMatches(QRegExp regExp, const QString &text, int limit);
    // A line of running text: six words or more, most of them in lower case.
    static bool IsRunningText(const QString &text);
    // A journal's head line "Coastal Botany (2014), 26:1, 147-154": the
    // year in parentheses after the name, then volume, issue and pages; or
    // one that opens with the name before volume, issue and pages
    // ("Coastal Botany 12(3):45-67") or volume, issue and the article's
    // number ("Coastal Botany 6.1 (#3)").
    static bool IsJournalHeadLine(const QString &text);
    // Whether the line is the paper's own running citation, its authors
    // before the journal, the year and the volume with the article's
    // number: "Lee et al. Coastal Botany 2010, 4:1", "Lee and Vik Coastal
    // Botany (2015) 16:413".
    static bool IsOwnCitationLine(const QString &text);
    // The patterns of the head lines that open with the journal's name,
    // which they capture: capitalised words and connectors (a reference's
    // title has words in lower case).
    static const QVector<QRegularExpression> &JournalNameHeads();
};
