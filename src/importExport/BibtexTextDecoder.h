#pragma once

#include <QString>

// Turns what the LaTeX command tables leave in a BibTeX value into plain
// text: accents on any letter (also the dotless i), text-style commands,
// escaped specials, logos and simple sub- and superscripts; and drops the
// braces that only protect capitals ("{P}rincipia").
class BibtexTextDecoder
{
public:
    // Braces stay: they still group the words of names. Unknown commands
    // stay as they are.
    static QString decode(const QString &text);
    // Drops every brace but the escaped ones, which become plain braces.
    static QString removeBraces(const QString &text);
};
