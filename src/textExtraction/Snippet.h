#pragma once

#include <QString>
#include <QVector>

// The excerpt of a text around its best cluster of matches, as HTML: the text
// is escaped, the matches are marked with <b> and </b>, and cut ends get an
// ellipsis.
class Snippet
{
public:
    struct Match
    {
        int length = 0;
        int start = 0; // UTF-16 position in the text
        int term = 0; // the query term's number as SQLite counts it, or 0
    };

    // Matches are expected in ascending order of start.
    static QString createSnippet(const QString &text, const QVector<Match> &matches);
    static Match chooseSnippetAnchor(const QVector<Match> &matches);

    // The start of the n-th whole word before position (the word position
    // lies in is not counted), or 0 when fewer words precede it.
    static int goBackNWords(const QString &text, int position, int n);
    // The end of the n-th word after position, or the text's length.
    static int goForwardsNWords(const QString &text, int position, int n);

    // ASCII digits and letters, and letters and numbers from U+0080 up.
    static bool isWordCharacter(QChar c);
};
