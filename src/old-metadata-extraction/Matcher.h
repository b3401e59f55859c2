#pragma once

#include "old-metadata-extraction/HmmToken.h"

#include <QList>
#include <QString>
#include <QStringList>

// Splits the author field of a reference into single names at commas,
// semicolons, "and", "et al" and the like.
class Matcher
{
public:
    enum SeparatorFlag {
        Comma = 1,
        Semicolon = 2,
        Period = 4,
        Ampersand = 8,
        And = 16,
        EtAl = 32,
        Blank = 64,
        Colon = 128,
    };

    Matcher();

    QStringList Parse(const QString &text) const;
    // The order in the separator table of the separator that occurs first
    // at or after from (its start goes into position), or -1.
    int IndexOfSeparator(const QString &text, int from, int &position) const;

private:
    // The first occurrence of a separator at or after from, or -1; the word
    // "and" counts only where a word starts.
    static int findSeparator(const QString &text, const HmmToken &separator, int from);

    QList<HmmToken> m_separators;
};
