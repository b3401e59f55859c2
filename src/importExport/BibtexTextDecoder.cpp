#include "importExport/BibtexTextDecoder.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "importExport/LatexCommandParser.h"

namespace BibtexTextDecoding {

// LaTeX's special characters and how they are written in text: the writer
// spells them so, the reader turns the commands back into them. The
// backslash's spelling is decoded last (removeBraces), so that the text it
// leaves is never taken for another command.
struct SpecialCharacterSpelling
{
    char character;
    const char *latex;
};

const SpecialCharacterSpelling specialCharacterSpellings[] = {
        {'{', "\\{"},
        {'}', "\\}"},
        {'$', "\\$"},
        {'%', "\\%"},
        {'&', "\\&"},
        {'#', "\\#"},
        {'_', "\\_"},
        {'~', "{\\textasciitilde}"},
        {'^', "{\\textasciicircum}"},
        {'<', "{\\textless}"},
        {'>', "{\\textgreater}"},
        {'\\', "\\textbackslash{}"},
};

// The command of a spelling: "\\%" of itself, "\\textless" of
// "{\\textless}", "\\textbackslash" of "\\textbackslash{}".
QString spellingCommand(const char *latex)
{
    QString command = QString::fromLatin1(latex);
    if (command.startsWith(QLatin1Char('{')))
        command = command.mid(1, command.size() - 2);
    if (command.endsWith(QLatin1String("{}")))
        command.chop(2);
    return command;
}

const QString textBackslash = QStringLiteral("textbackslash");

// The combining mark each accent command puts on its letter.
QChar accentMark(const QString &command)
{
    static const QHash<QString, ushort> marks {
            {QStringLiteral("'"), 0x0301}, {QStringLiteral("`"), 0x0300},
            {QStringLiteral("^"), 0x0302}, {QStringLiteral("\""), 0x0308},
            {QStringLiteral("~"), 0x0303}, {QStringLiteral("="), 0x0304},
            {QStringLiteral("."), 0x0307}, {QStringLiteral("u"), 0x0306},
            {QStringLiteral("v"), 0x030C}, {QStringLiteral("H"), 0x030B},
            {QStringLiteral("c"), 0x0327}, {QStringLiteral("k"), 0x0328},
            {QStringLiteral("r"), 0x030A}, {QStringLiteral("d"), 0x0323},
            {QStringLiteral("b"), 0x0331}};
    const auto found = marks.constFind(command);
    return found == marks.constEnd() ? QChar() : QChar(*found);
}

// Commands whose argument is the text itself.
bool isTextStyleCommand(const QString &command)
{
    static const QSet<QString> commands {
            QStringLiteral("emph"),       QStringLiteral("textit"),    QStringLiteral("textbf"),
            QStringLiteral("textsc"),     QStringLiteral("texttt"),    QStringLiteral("textrm"),
            QStringLiteral("textsf"),     QStringLiteral("textsl"),    QStringLiteral("textup"),
            QStringLiteral("textnormal"), QStringLiteral("mbox"),      QStringLiteral("text"),
            QStringLiteral("mathrm"),     QStringLiteral("mathit"),    QStringLiteral("mathbf"),
            QStringLiteral("textmd"),     QStringLiteral("uppercase"), QStringLiteral("it"),
            QStringLiteral("bf"),         QStringLiteral("em"),        QStringLiteral("sc"),
            QStringLiteral("rm"),         QStringLiteral("tt"),        QStringLiteral("sf"),
            // No text at all: it only ends what comes before it.
            QStringLiteral("relax")};
    return commands.contains(command);
}

QString wordCommand(const QString &command)
{
    static const QHash<QString, QString> words {
            {QStringLiteral("TeX"), QStringLiteral("TeX")},
            {QStringLiteral("LaTeX"), QStringLiteral("LaTeX")},
            {QStringLiteral("LaTeXe"), QStringLiteral("LaTeX2e")},
            {QStringLiteral("BibTeX"), QStringLiteral("BibTeX")},
            {QStringLiteral("i"), QString(QChar(0x0131))},
            {QStringLiteral("j"), QString(QChar(0x0237))},
            {QStringLiteral("textendash"), QString(QChar(0x2013))},
            {QStringLiteral("textemdash"), QString(QChar(0x2014))},
            {QStringLiteral("textquoteright"), QString(QChar(0x2019))},
            {QStringLiteral("textquoteleft"), QString(QChar(0x2018))},
            {QStringLiteral("textdegree"), QString(QChar(0x00B0))},
            {QStringLiteral("dots"), QString(QChar(0x2026))},
            {QStringLiteral("textbar"), QStringLiteral("|")}};
    const auto found = words.constFind(command);
    if (found != words.constEnd())
        return *found;
    // The special characters the writer spells as words; the backslash's
    // waits for removeBraces.
    const QChar special = command == textBackslash
            ? QChar()
            : BibtexTextDecoder::specialCharacterOf(QLatin1Char('\\') + command);
    return special.isNull() ? QString() : QString(special);
}

// Letters written as commands without an argument; TeX drops the spaces
// after them ("\\dh i" is "ði"). The LaTeX command tables' letters ("\\ss",
// "\\o") come from those tables, the ones they lack are added here.
QString letterCommand(const QString &command)
{
    static const QHash<QString, QString> letters = [] {
        QHash<QString, QString> byName {{QStringLiteral("dh"), QString(QChar(0x00F0))},
                                        {QStringLiteral("DH"), QString(QChar(0x00D0))},
                                        {QStringLiteral("th"), QString(QChar(0x00FE))},
                                        {QStringLiteral("TH"), QString(QChar(0x00DE))},
                                        {QStringLiteral("dj"), QString(QChar(0x0111))},
                                        {QStringLiteral("DJ"), QString(QChar(0x0110))},
                                        {QStringLiteral("ng"), QString(QChar(0x014B))},
                                        {QStringLiteral("NG"), QString(QChar(0x014A))}};
        for (const LatexCommandParser::Mapping *row = LatexCommandParser::standardCommands;
             row->latex; ++row) {
            const QString name = QString::fromLatin1(row->latex);
            const QString letter = QString::fromUcs4(row->unicode, 1);
            if (row->unicode[1] == 0 && (letter.at(0).isLower() || letter.at(0).isUpper())
                && std::all_of(name.cbegin(), name.cend(), LatexCommandParser::isAsciiLetter))
                byName.insert(name, letter);
        }
        return byName;
    }();
    return letters.value(command);
}

// Commands whose (last) argument is the text and whose other arguments, if
// any, come first: the command and those go, the text stays.
int readableCommandSkippedArguments(const QString &command)
{
    static const QHash<QString, int> commands {
            {QStringLiteral("mkbibquote"), 0},      {QStringLiteral("enquote"), 0},
            {QStringLiteral("mkbibemph"), 0},       {QStringLiteral("mkbibitalic"), 0},
            {QStringLiteral("mkbibbold"), 0},       {QStringLiteral("textquote"), 0},
            {QStringLiteral("textsuperscript"), 0}, {QStringLiteral("textsubscript"), 0},
            {QStringLiteral("NoCaseChange"), 0},    {QStringLiteral("nocase"), 0},
            {QStringLiteral("foreignlanguage"), 1}, {QStringLiteral("textcolor"), 1},
            {QStringLiteral("hyphenation"), 0}};
    const auto found = commands.constFind(command);
    return found == commands.constEnd() ? -1 : *found;
}

// The end of the brace group that opens at `open`, past its closing brace
// (or the text's end); escaped braces do not count.
int groupEnd(const QString &text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0)
                return i + 1;
        }
    }
    return text.size();
}

bool isLinkCommand(const QString &command)
{
    return command == QLatin1String("url") || command == QLatin1String("nolinkurl")
            || command == QLatin1String("href");
}

// The brace group at `from` after any spaces: its inside (*inner) and its
// end, or -1 when no group opens there.
int linkGroup(const QString &text, int from, QString *inner)
{
    while (from < text.size() && text.at(from) == QLatin1Char(' '))
        ++from;
    if (from >= text.size() || text.at(from) != QLatin1Char('{'))
        return -1;
    const int end = groupEnd(text, from);
    if (text.at(end - 1) != QLatin1Char('}') || end - from < 2)
        return -1;
    *inner = text.mid(from + 1, end - from - 2);
    return end;
}

// Appends what a link command that ends at `end` stands for: the link as
// written (escaped specials as the characters); for \href, its text, read
// as text, unless that is the link again. Returns where the text goes on.
int linkArgument(const QString &text, int end, const QString &command, QString *out)
{
    QString link;
    const int linkEnd = linkGroup(text, end, &link);
    if (linkEnd < 0)
        return end;
    if (command != QLatin1String("href")) {
        out->append(BibtexTextDecoder::unescapeSpecials(link));
        return linkEnd;
    }
    QString label;
    const int labelEnd = linkGroup(text, linkEnd, &label);
    if (labelEnd < 0 || label.trimmed() == link.trimmed()) {
        out->append(BibtexTextDecoder::unescapeSpecials(link));
        return labelEnd < 0 ? linkEnd : labelEnd;
    }
    // The text is read on as the rest is; the blanks TeX skips between the
    // two arguments are no part of it.
    int labelStart = linkEnd;
    while (labelStart < text.size() && text.at(labelStart) == QLatin1Char(' '))
        ++labelStart;
    return labelStart;
}

// The next dollar sign at or after `from` that is not escaped, or -1.
int unescapedDollar(const QString &text, int from)
{
    for (int i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('$'))
            return i;
    }
    return -1;
}

QChar scriptCharacter(QChar c, bool superscript)
{
    static const QString plain = QStringLiteral("0123456789+-=()");
    static const QString subscripts = QString::fromUtf8("₀₁₂₃₄₅₆₇₈₉₊₋₌₍₎");
    static const QString superscripts = QString::fromUtf8("⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁼⁽⁾");
    const int index = plain.indexOf(c);
    if (index < 0)
        return QChar();
    return (superscript ? superscripts : subscripts).at(index);
}

// "_2", "_{23}", "^+" and runs of them, or a null string when the math
// holds anything else: that stays as it was written.
QString scriptsOnly(const QString &math)
{
    QString out;
    int i = 0;
    while (i < math.size()) {
        const QChar marker = math.at(i);
        if (marker != QLatin1Char('_') && marker != QLatin1Char('^'))
            return QString();
        const bool superscript = marker == QLatin1Char('^');
        ++i;
        QString argument;
        if (i < math.size() && math.at(i) == QLatin1Char('{')) {
            const int close = math.indexOf(QLatin1Char('}'), i);
            if (close < 0)
                return QString();
            argument = math.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (i < math.size()) {
            argument = math.at(i);
            ++i;
        }
        if (argument.isEmpty())
            return QString();
        for (const QChar c : argument) {
            const QChar script = scriptCharacter(c, superscript);
            if (script.isNull())
                return QString();
            out.append(script);
        }
    }
    return out;
}

// TeX's ligatures of plain text: "---", "--" and the tie "~".
void appendTypography(QString *out, const QStringRef &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i + 1 < size && text.at(i + 1) == QLatin1Char('-')) {
            if (i + 2 < size && text.at(i + 2) == QLatin1Char('-')) {
                out->append(QChar(0x2014));
                i += 2;
            } else {
                out->append(QChar(0x2013));
                ++i;
            }
        } else if (c == QLatin1Char('~')) {
            out->append(QChar(0x00A0));
        } else {
            out->append(c);
        }
    }
}

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace BibtexTextDecoding

QStringList BibtexTextDecoder::splitOutsideBraces(const QString &text, QChar separator)
{
    QStringList pieces;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i; // An escaped brace groups nothing.
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            depth = qMax(0, depth - 1);
        } else if (c == separator && depth == 0) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

QString BibtexTextDecoder::removeBraces(const QString &text)
{
    using namespace BibtexTextDecoding;
    if (!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('}'))
        && !text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    const int size = text.size();
    // Once no closing dollar sign is left, none is looked for again.
    bool dollarsLeft = true;
    int i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < size) {
            const QChar next = text.at(i + 1);
            const int mathEnd = inlineMathEnd(text, i);
            if (mathEnd > 0) {
                // Inline maths keeps its braces, as maths between dollars.
                out.append(text.midRef(i, mathEnd - i));
                i = mathEnd;
                continue;
            }
            // Escaped braces and dollar signs: the rest were decoded before.
            const QChar special = QStringLiteral("{}$").contains(next)
                    ? specialCharacterOf(text.mid(i, 2))
                    : QChar();
            if (!special.isNull()) {
                out.append(special);
                i += 2;
                continue;
            }
            if (!isLetter(next)) {
                out.append(text.midRef(i, 2));
                i += 2;
                continue;
            }
            // A command decoding left: it stays whole, with the groups of
            // its arguments, so that its argument is not glued to it.
            // The backslash itself is decoded only now: before, it would
            // read as the start of an escape.
            const int nameEnd = i + 1 + textBackslash.size();
            if (text.midRef(i + 1, textBackslash.size()) == textBackslash
                && (nameEnd >= size || !isLetter(text.at(nameEnd)))) {
                out.append(specialCharacterOf(QLatin1Char('\\') + textBackslash));
                i = text.midRef(nameEnd, 2) == QLatin1String("{}") ? nameEnd + 2 : nameEnd;
                continue;
            }
            const int end = commandEnd(text, i);
            out.append(text.midRef(i, end - i));
            i = end;
            continue;
        }
        if (c == QLatin1Char('$') && dollarsLeft) {
            // Maths keeps its braces.
            const int close = unescapedDollar(text, i + 1);
            if (close < 0) {
                dollarsLeft = false;
                out.append(c);
                ++i;
            } else {
                const QStringRef math = text.midRef(i, close + 1 - i);
                if (math == QLatin1String("$\\backslash$"))
                    out.append(QLatin1Char('\\'));
                else
                    out.append(math);
                i = close + 1;
            }
            continue;
        }
        if (c != QLatin1Char('{') && c != QLatin1Char('}'))
            out.append(c);
        ++i;
    }
    return out;
}

int BibtexTextDecoder::commandEnd(const QString &text, int backslash)
{
    using namespace BibtexTextDecoding;
    int end = backslash + 1;
    while (end < text.size() && isLetter(text.at(end)))
        ++end;
    while (end < text.size() && text.at(end) == QLatin1Char('{'))
        end = groupEnd(text, end);
    return end;
}

QString BibtexTextDecoder::unescapeSpecials(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()
            && QStringLiteral("_%&#$~").contains(text.at(i + 1)))
            ++i;
        out.append(text.at(i));
    }
    return out;
}

int BibtexTextDecoder::inlineMathEnd(const QString &text, int backslash)
{
    if (text.midRef(backslash, 2) != QLatin1String("\\("))
        return -1;
    const int close = text.indexOf(QLatin1String("\\)"), backslash + 2);
    return close < 0 ? -1 : close + 2;
}

QString BibtexTextDecoder::decode(const QString &text, bool typography)
{
    using namespace BibtexTextDecoding;
    const bool ligatures = typography
            && (text.contains(QLatin1Char('~')) || text.contains(QLatin1String("--")));
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('$')) && !ligatures)
        return text;

    QString out;
    out.reserve(text.size());
    int i = 0;
    const int size = text.size();
    bool dollarsLeft = true;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('$')) {
            const int close = dollarsLeft ? unescapedDollar(text, i + 1) : -1;
            if (close < 0) {
                dollarsLeft = false;
                out.append(c);
                ++i;
                continue;
            }
            const QString math = text.mid(i + 1, close - i - 1);
            QString decoded = scriptsOnly(math);
            // "$\backslash$" and the like: one symbol the tables know.
            if (decoded.isEmpty() && math.startsWith(QLatin1Char('\\')) && math.size() > 1) {
                const QString name = math.mid(1);
                if (std::all_of(name.cbegin(), name.cend(), isLetter))
                    decoded = wordCommand(name);
            }
            // Other maths stays as written, its braces and commands with it.
            out.append(decoded.isEmpty() ? text.midRef(i, close + 1 - i) : QStringRef(&decoded));
            i = close + 1;
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= size) {
            // Plain text up to the next command or math goes in one piece.
            int next = i + 1;
            while (next < size && text.at(next) != QLatin1Char('\\')
                   && text.at(next) != QLatin1Char('$'))
                ++next;
            if (ligatures)
                appendTypography(&out, text.midRef(i, next - i));
            else
                out.append(text.midRef(i, next - i));
            i = next;
            continue;
        }
        const int mathEnd = inlineMathEnd(text, i);
        if (mathEnd > 0) {
            out.append(text.midRef(i, mathEnd - i));
            i = mathEnd;
            continue;
        }

        // A command: a run of letters or one other character.
        int end = i + 1;
        if (isLetter(text.at(end))) {
            while (end < size && isLetter(text.at(end)))
                ++end;
        } else {
            ++end;
        }
        const QString command = text.mid(i + 1, end - i - 1);

        // Escaped braces and dollar signs stay escaped until the protective
        // braces and the maths are told apart (removeBraces); so does the
        // line break "\\\\".
        if (command.size() == 1 && QStringLiteral("{}$\\").contains(command.at(0))) {
            out.append(text.midRef(i, end - i));
            i = end;
            continue;
        }
        const QChar special
                = command.size() == 1 ? specialCharacterOf(text.mid(i, end - i)) : QChar();
        if (!special.isNull()) {
            out.append(special);
            i = end;
            continue;
        }
        // Spacing commands: a thin space ("P.\,G.") or a control space is a
        // space; a discretionary hyphen or italic correction is nothing.
        // One space however written around it ("} \ (" is one), as the
        // parser makes every run of blanks one.
        if (command.size() == 1 && QStringLiteral(", ;:").contains(command.at(0))) {
            if (!out.endsWith(QLatin1Char(' ')))
                out.append(QLatin1Char(' '));
            i = end;
            while (i < size && text.at(i) == QLatin1Char(' '))
                ++i;
            continue;
        }
        if (command.size() == 1 && QStringLiteral("-/@").contains(command.at(0))) {
            i = end;
            continue;
        }

        const QChar mark = accentMark(command);
        if (!mark.isNull()) {
            // The letter: "{x}", "{\i}", "\i" or the next character (after
            // spaces for a letter command such as \H).
            int pos = end;
            if (isLetter(command.at(0))) {
                while (pos < size && text.at(pos) == QLatin1Char(' '))
                    ++pos;
            }
            bool braced = false;
            if (pos < size && text.at(pos) == QLatin1Char('{')) {
                braced = true;
                ++pos;
            }
            if (braced && pos < size && text.at(pos) == QLatin1Char('}')
                && (command == QLatin1String("~") || command == QLatin1String("^"))) {
                // "\~{}" is the tilde itself.
                out.append(command);
                i = pos + 1;
                continue;
            }
            QChar base;
            if (pos + 1 < size && text.at(pos) == QLatin1Char('\\')
                && (text.at(pos + 1) == QLatin1Char('i') || text.at(pos + 1) == QLatin1Char('j'))
                && (pos + 2 >= size || !isLetter(text.at(pos + 2)))) {
                base = text.at(pos + 1);
                pos += 2;
                while (braced && pos < size && text.at(pos) == QLatin1Char(' '))
                    ++pos;
            } else if (pos < size && text.at(pos).isLetter()) {
                base = text.at(pos);
                ++pos;
            }
            // Only a letter that has an accented form of its own, unless the
            // letter is braced ("\k{C}"): in a quoted value \"h is an
            // escaped quote before an h.
            const QString accented = base.isNull()
                    ? QString()
                    : (QString(base) + mark).normalized(QString::NormalizationForm_C);
            const bool umlautOfVowel = command != QLatin1String("\"")
                    || QStringLiteral("aeiouyAEIOUY").contains(base);
            const bool closedBrace = pos < size && text.at(pos) == QLatin1Char('}');
            if (!base.isNull()
                && (braced ? closedBrace : accented.size() == 1 && umlautOfVowel)) {
                if (braced)
                    ++pos;
                out.append(accented);
                i = pos;
                continue;
            }
            out.append(text.midRef(i, end - i));
            i = end;
            continue;
        }

        if (isTextStyleCommand(command)) {
            // The command goes, its argument stays; the braces around it
            // go with the other protective braces.
            i = end;
            while (i < size && text.at(i) == QLatin1Char(' '))
                ++i;
            continue;
        }

        const QString word = wordCommand(command);
        if (!word.isEmpty()) {
            out.append(word);
            i = end;
            // "\TeX{}" ends the command without leaving an empty group.
            if (i + 1 < size && text.at(i) == QLatin1Char('{')
                && text.at(i + 1) == QLatin1Char('}'))
                i += 2;
            continue;
        }

        const QString letter = letterCommand(command);
        if (!letter.isEmpty()) {
            out.append(letter);
            i = end;
            if (i + 1 < size && text.at(i) == QLatin1Char('{')
                && text.at(i + 1) == QLatin1Char('}'))
                i += 2;
            else
                while (i < size && text.at(i) == QLatin1Char(' '))
                    ++i;
            continue;
        }

        if (isLinkCommand(command)) {
            // TeX reads a link verbatim: no ties, dashes or accents inside.
            i = linkArgument(text, end, command, &out);
            continue;
        }

        const int skipped = readableCommandSkippedArguments(command);
        if (skipped >= 0) {
            i = end;
            for (int argument = 0; argument < skipped; ++argument) {
                while (i < size && text.at(i) == QLatin1Char(' '))
                    ++i;
                if (i < size && text.at(i) == QLatin1Char('{'))
                    i = groupEnd(text, i);
            }
            while (i < size && text.at(i) == QLatin1Char(' '))
                ++i;
            continue;
        }

        out.append(text.midRef(i, end - i));
        i = end;
    }
    return out;
}

QString BibtexTextDecoder::specialCharacterSpelling(QChar c)
{
    using namespace BibtexTextDecoding;
    for (const SpecialCharacterSpelling &row : specialCharacterSpellings) {
        if (c == QLatin1Char(row.character))
            return QString::fromLatin1(row.latex);
    }
    return QString();
}

QChar BibtexTextDecoder::specialCharacterOf(const QString &command)
{
    using namespace BibtexTextDecoding;
    static const QHash<QString, QChar> characters = [] {
        QHash<QString, QChar> byCommand;
        for (const SpecialCharacterSpelling &row : specialCharacterSpellings)
            byCommand.insert(spellingCommand(row.latex), QLatin1Char(row.character));
        return byCommand;
    }();
    return characters.value(command);
}
