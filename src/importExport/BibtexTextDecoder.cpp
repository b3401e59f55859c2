#include "importExport/BibtexTextDecoder.h"

#include <QHash>
#include <QSet>

namespace BibtexTextDecoding {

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
            QStringLiteral("rm"),         QStringLiteral("tt"),        QStringLiteral("sf")};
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
            {QStringLiteral("textasciitilde"), QStringLiteral("~")}};
    return words.value(command);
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

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace BibtexTextDecoding

QString BibtexTextDecoder::removeBraces(const QString &text)
{
    if (!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('}')))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('{') || text.at(i + 1) == QLatin1Char('}'))) {
            out.append(text.at(++i));
        } else if (c != QLatin1Char('{') && c != QLatin1Char('}')) {
            out.append(c);
        }
    }
    return out;
}

QString BibtexTextDecoder::decode(const QString &text)
{
    using namespace BibtexTextDecoding;
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('$')))
        return text;

    QString out;
    out.reserve(text.size());
    int i = 0;
    const int size = text.size();
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('$')) {
            const int close = text.indexOf(QLatin1Char('$'), i + 1);
            const QString scripts
                    = close < 0 ? QString() : scriptsOnly(text.mid(i + 1, close - i - 1));
            if (scripts.isEmpty()) {
                out.append(c);
                ++i;
            } else {
                out.append(scripts);
                i = close + 1;
            }
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= size) {
            // Plain text up to the next command or math goes in one piece.
            int next = i + 1;
            while (next < size && text.at(next) != QLatin1Char('\\')
                   && text.at(next) != QLatin1Char('$'))
                ++next;
            out.append(text.midRef(i, next - i));
            i = next;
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

        if (command.size() == 1 && QStringLiteral("&%$#_").contains(command.at(0))) {
            out.append(command);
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
            // Only a letter that has an accented form of its own: in a
            // quoted value \"h is an escaped quote before an h.
            const QString accented = base.isNull()
                    ? QString()
                    : (QString(base) + mark).normalized(QString::NormalizationForm_C);
            const bool umlautOfVowel = command != QLatin1String("\"")
                    || QStringLiteral("aeiouyAEIOUY").contains(base);
            if (accented.size() == 1 && umlautOfVowel
                && (!braced || (pos < size && text.at(pos) == QLatin1Char('}')))) {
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

        out.append(text.midRef(i, end - i));
        i = end;
    }
    return out;
}
