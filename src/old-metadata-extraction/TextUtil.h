#pragma once

#include <QRegExp>
#include <QString>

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
    // year in parentheses after the name, then volume, issue and pages.
    static bool IsJournalHeadLine(const QString &text);
};
