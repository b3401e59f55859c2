#pragma once

#include <QString>
#include <QStringList>

// Turns what the LaTeX command tables leave in a BibTeX value into plain
// text: accents on any letter (also the dotless i), text-style commands,
// escaped specials, logos and simple sub- and superscripts; and drops the
// braces that only protect capitals ("{P}rincipia").
class BibtexTextDecoder
{
public:
    // Braces stay: they still group the words of names. Unknown commands
    // stay as they are. With typography, TeX's "--", "---" and "~" outside
    // maths become an en dash, an em dash and a no-break space (not for
    // pages, which keep their own rules).
    static QString decode(const QString &text, bool typography = true);
    // The inline maths "\(...\)" that starts at `backslash`: its end past
    // "\)", or -1 when there is none.
    static int inlineMathEnd(const QString &text, int backslash);
    // Drops the braces that protect text; escaped braces and dollar signs
    // become plain ones. Maths and the commands decode leaves stay as
    // written, braces and all, so no command is glued to its argument.
    static QString removeBraces(const QString &text);
    // The pieces between the separators that stand outside braces: a
    // braced group ("{Trials, Randomized}") holds its separators.
    static QStringList splitOutsideBraces(const QString &text, QChar separator);
    // "\_", "\%", "\&", "\#", "\$" and "\~" as the plain characters: for
    // links and identifiers, whose other characters are taken as written.
    static QString unescapeSpecials(const QString &text);
    // Past the command whose backslash is at `backslash` and the brace
    // groups of its arguments.
    static int commandEnd(const QString &text, int backslash);
    // How the BibTeX writer spells one of LaTeX's special characters
    // (# $ % & ^ _ { } ~ < > and the backslash) in text, from the one table
    // the reader decodes them by; a null string for any other character.
    static QString specialCharacterSpelling(QChar c);
    // The special character a command (its backslash and name, "\%" or
    // "\textless") stands for in that table, or a null character.
    static QChar specialCharacterOf(const QString &command);
};
