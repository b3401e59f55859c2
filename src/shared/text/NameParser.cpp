#include "NameParser.h"

#include <QRegExp>
#include <QRegularExpression>

#include <algorithm>

#include "shared/text/ExportUtilities.h"

namespace {

bool nameParserIsSeparator(QChar c)
{
    return c == QLatin1Char(',') || c.isSpace();
}

bool nameParserIsLowerCaseStart(const QString &part)
{
    if (part.isEmpty())
        return false;
    const QChar c = part.at(0);
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c.unicode() > 127 && c.isLower());
}

bool nameParserIsUpperCaseLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c.unicode() > 127 && c.isUpper());
}

int nameParserLetterCount(const QString &text)
{
    int count = 0;
    for (QChar c : text) {
        if (c.isLetter())
            ++count;
    }
    return count;
}

// The part without the braces that group its words; a command's argument
// keeps its braces ("\\foo{Bar}"), so the command is not glued to it.
QString nameParserWithoutGroupingBraces(const QString &part)
{
    if (!part.contains(QLatin1Char('{')) && !part.contains(QLatin1Char('}')))
        return part;
    const auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    QString out;
    out.reserve(part.size());
    const int size = part.size();
    int i = 0;
    while (i < size) {
        const QChar c = part.at(i);
        if (c == QLatin1Char('\\') && i + 1 < size && !isLetter(part.at(i + 1))) {
            out += part.midRef(i, 2);
            i += 2;
        } else if (c == QLatin1Char('\\')) {
            int end = i + 1;
            while (end < size && isLetter(part.at(end)))
                ++end;
            while (end < size && part.at(end) == QLatin1Char('{')) {
                int depth = 0;
                do {
                    if (part.at(end) == QLatin1Char('{'))
                        ++depth;
                    else if (part.at(end) == QLatin1Char('}'))
                        --depth;
                    ++end;
                } while (end < size && depth > 0);
            }
            out += part.midRef(i, end - i);
            i = end;
        } else {
            if (c != QLatin1Char('{') && c != QLatin1Char('}'))
                out += c;
            ++i;
        }
    }
    return out;
}

// Given names of several words that, written plain, would not be read back
// as they are: a word would be taken for a particle or split into initials
// ("{W.M.P. van der} Aalst"). Such a run is one given name, kept whole in
// braces both ways; other braced runs ("{Ann Marie}") are words as before.
bool nameParserKeptWhole(const QString &part)
{
    if (!std::any_of(part.cbegin(), part.cend(), nameParserIsSeparator))
        return false;
    QString word;
    for (int i = 0; i <= part.size(); ++i) {
        if (i < part.size() && !nameParserIsSeparator(part.at(i))) {
            word += part.at(i);
            continue;
        }
        if (!word.isEmpty()
            && (nameParserIsLowerCaseStart(word)
                || NameParser::splitInitials({word}, 0, 0) != QStringList {word}))
            return true;
        word.clear();
    }
    return false;
}

// A tie ("~") outside braces in a written name part. BibTeX splits names at
// ties as at blanks, and a tie the reader kept came from inside braces, so
// such a part goes out braced to read back whole. "\~" is an accent.
bool nameParserHasTie(const QString &written)
{
    int depth = 0;
    for (int i = 0; i < written.size(); ++i) {
        const QChar c = written.at(i);
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}'))
            --depth;
        else if (c == QLatin1Char('~') && depth == 0
                 && (i == 0 || written.at(i - 1) != QLatin1Char('\\')))
            return true;
    }
    return false;
}

QString nameParserGroupedJoin(const QStringList &parts, int from, int to)
{
    QStringList words;
    for (int i = from; i < to; ++i) {
        const QString &part = parts.at(i);
        words.append(nameParserKeptWhole(part) ? QLatin1Char('{') + part + QLatin1Char('}') : part);
    }
    return words.join(QLatin1Char(' '));
}

// The words of a given-names text, split at the blanks outside braces.
QStringList nameParserTopLevelWords(const QString &text)
{
    QStringList words;
    int depth = 0;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(QLatin1Char(' '));
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}'))
            --depth;
        else if (c == QLatin1Char(' ') && depth <= 0) {
            if (i > start)
                words.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

} // namespace

QStringList NameParser::parseName(const QString &text, InputFormat format,
                                  InputProcessingFlags flags)
{
    QStringList result;
    if (format == CommaSeparatedInput)
        result = parseCommaSeparatedName(text);
    else if (format == BibtexInput)
        result = bibtexNameToStringList(parseBibtexName(text));
    if (flags.testFlag(NormalizeCase))
        result = normalizeCase(result);
    return result;
}

QList<QStringList> NameParser::parseNameList(const QString &text, InputFormat format,
                                             QChar separator)
{
    QList<QStringList> result;
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        result.append(parseName(piece, format));
    return result;
}

// "Jr" and "Sr" are set in small letters too ("Hansen jr.").
bool NameParser::isSuffix(const QString &part)
{
    static const QStringList juniors {QStringLiteral("Jr"), QStringLiteral("Jr."),
                                      QStringLiteral("Sr"), QStringLiteral("Sr.")};
    static const QStringList numerals {QStringLiteral("II"), QStringLiteral("III"),
                                       QStringLiteral("IV")};
    return juniors.contains(part, Qt::CaseInsensitive) || numerals.contains(part);
}

bool NameParser::isGenerationSuffix(const QString &part)
{
    static const QStringList suffixes {QStringLiteral("Jnr."), QStringLiteral("Snr.")};
    return isSuffix(part) || suffixes.contains(part);
}

QString NameParser::formatName(const QStringList &name, OutputFormat format)
{
    QString result;
    formatName(&result, name, format);
    return result;
}

void NameParser::formatName(QString *out, const QStringList &name, OutputFormat format)
{
    if (name.isEmpty())
        return;
    const QString &surname = name.last();
    const int givenCount = name.size() - 1;
    switch (format) {
    case BibtexOutput:
        *out += formatBibtexName(name);
        break;
    case LastFirstOutput:
        *out += surname;
        if (givenCount > 0)
            *out += QLatin1Char(',');
        for (int i = 0; i < givenCount; ++i)
            *out += QLatin1Char(' ') + name.at(i);
        break;
    case FirstLastOutput:
        *out += name.join(QLatin1Char(' '));
        break;
    case InitialsLastOutput:
        for (int i = 0; i < givenCount; ++i) {
            const QString &given = name.at(i);
            if (!given.isEmpty() && nameParserIsUpperCaseLetter(given.at(0)))
                *out += given.at(0);
            else
                *out += given;
        }
        *out += QLatin1Char(' ') + surname;
        break;
    }
}

void NameParser::formatNameList(QString *out, const QList<QStringList> &names, OutputFormat format,
                                const QString &separator, int maximum)
{
    int written = 0;
    for (const QStringList &name : names) {
        if (written >= maximum)
            break;
        if (written > 0)
            *out += separator;
        formatName(out, name, format);
        ++written;
    }
    if (written < names.size())
        *out += QLatin1String(" et al.");
}

QString NameParser::formatBibtexName(const QStringList &name)
{
    if (name.isEmpty())
        return QString();

    QString surname = name.last();
    QString result;
    // "Smith Jr." goes out as "Smith, Jr., John": braced, every reader
    // would take the suffix for part of the family name.
    QString suffix;
    const int blank = surname.lastIndexOf(QLatin1Char(' '));
    if (name.size() > 1 && blank > 0 && surname.at(blank - 1) != QLatin1Char(',')
        && isGenerationSuffix(surname.mid(blank + 1))) {
        suffix = surname.mid(blank + 1);
        surname.truncate(blank);
    }
    if (!surname.isEmpty()) {
        const int upperCaseWords = countUpperCaseWords(surname);
        // Several capitalised words are one surname only when braced; so is
        // a lower-case one ("al-Hasan"), which would read as a particle,
        // and one holding the word "and", which would split into people.
        static const QRegExp andWord(QStringLiteral("\\sand\\s"), Qt::CaseInsensitive);
        // So is a name whose words are not particles before one last word
        // ("National institute of health"), which would split at its
        // particles.
        const QStringList words = surname.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool particlesThenLast = !words.isEmpty() && !nameParserIsLowerCaseStart(words.last());
        for (int i = 0; i + 1 < words.size(); ++i)
            particlesThenLast = particlesThenLast && nameParserIsLowerCaseStart(words.at(i));
        const bool braced = upperCaseWords > 1 || (upperCaseWords == 0 && surname.at(0).isLower())
                || surname.contains(andWord) || (words.size() > 1 && !particlesThenLast)
                || nameParserHasTie(surname);
        result = braced ? QLatin1Char('{') + surname + QLatin1Char('}') : surname;
    }

    // The first given name stays one ("Smith, john"): in front of the
    // surname it would read as a particle.
    int lastGiven = name.size() - 2;
    while (lastGiven >= 1) {
        const QString &part = name.at(lastGiven);
        // A given name kept whole stays a given name, in braces.
        if (nameParserLetterCount(part) < 2 || !part.at(0).isLower() || nameParserKeptWhole(part)
            || nameParserHasTie(part))
            break;
        result.prepend(part + QLatin1Char(' '));
        --lastGiven;
    }

    if (!suffix.isEmpty())
        result += QStringLiteral(", ") + suffix;
    if (lastGiven >= 0 && !surname.isEmpty())
        result += QLatin1Char(',');
    for (int i = 0; i <= lastGiven; ++i) {
        const QString given = ExportUtilities::balanceBibtexBraces(name.at(i));
        const bool braced = nameParserKeptWhole(given) || nameParserHasTie(given);
        result += QLatin1Char(' ') + (braced ? QLatin1Char('{') + given + QLatin1Char('}') : given);
    }
    return result;
}

NameParser::BibtexName NameParser::parseBibtexName(const QString &text)
{
    const NameParts split = extractNameParts(text);
    const QStringList &parts = split.parts;
    const int count = parts.size();

    int firstComma = -1;
    int secondComma = -1;
    for (int i = 0; i < count; ++i) {
        if (split.terminators.at(i) != QLatin1Char(','))
            continue;
        if (firstComma < 0) {
            firstComma = i;
        } else {
            secondComma = i;
            break;
        }
    }

    // The von part: the first run of lower-case words before the first comma.
    const int vonLimit = firstComma < 0 ? count : firstComma;
    int vonStart = -1;
    int vonEnd = -1;
    for (int i = 0; i < vonLimit; ++i) {
        if (!nameParserIsLowerCaseStart(parts.at(i)))
            continue;
        vonStart = i;
        vonEnd = i + 1;
        while (vonEnd < vonLimit && nameParserIsLowerCaseStart(parts.at(vonEnd)))
            ++vonEnd;
        break;
    }

    BibtexName name;
    if (vonStart >= 0)
        name.von = namePartsJoin(parts, vonStart, vonEnd);

    if (firstComma < 0) {
        // A suffix needs a surname before it, and a given name or particle
        // before that.
        int end = count;
        if (count >= 3 && NameParser::isSuffix(parts.last()) && (vonStart < 0 || vonEnd < count - 1)) {
            name.jr = parts.last();
            end = count - 1;
        }
        if (vonStart < 0) {
            name.last = end > 0 ? parts.at(end - 1) : QString();
            name.first = nameParserGroupedJoin(parts, 0, end - 1);
        } else {
            name.first = nameParserGroupedJoin(parts, 0, vonStart);
            name.last = namePartsJoin(parts, vonEnd, end);
        }
        return name;
    }

    name.last = namePartsJoin(parts, vonStart < 0 ? 0 : vonEnd, firstComma + 1);
    if (secondComma < 0) {
        name.first = nameParserGroupedJoin(parts, firstComma + 1, count);
    } else {
        name.jr = namePartsJoin(parts, firstComma + 1, secondComma + 1);
        name.first = nameParserGroupedJoin(parts, secondComma + 1, count);
    }
    return name;
}

QStringList NameParser::bibtexNameToStringList(const BibtexName &name)
{
    // A braced word is one given name as it stands: neither split at its
    // blanks nor into initials.
    QStringList result;
    for (const QString &word : nameParserTopLevelWords(name.first)) {
        if (word.size() > 1 && word.startsWith(QLatin1Char('{')) && word.endsWith(QLatin1Char('}'))
            && nameParserKeptWhole(word))
            result.append(word.mid(1, word.size() - 2));
        else
            result.append(splitInitials({word}, 0, 0));
    }
    QStringList surname;
    for (const QString *part : {&name.von, &name.last, &name.jr}) {
        if (!part->isEmpty())
            surname.append(*part);
    }
    result.append(surname.join(QLatin1Char(' ')));
    return result;
}

QStringList NameParser::parseCommaSeparatedName(const QString &text)
{
    QStringList result;
    const int firstComma = text.indexOf(QLatin1Char(','));
    if (firstComma < 0) {
        result = text.split(QLatin1Char(' '));
        // Kept with the surname, wherever that stands.
        const QString suffix = result.size() > 2 && NameParser::isSuffix(result.last())
                ? result.takeLast()
                : QString();
        int longIndex = -1;
        int longCount = 0;
        for (int i = 0; i < result.size(); ++i) {
            if (result.at(i).size() >= 2) {
                longIndex = i;
                ++longCount;
            }
        }
        // One long word among initials is the surname, wherever it stands.
        if (longCount == 1 && longIndex != result.size() - 1)
            result.append(result.takeAt(longIndex));
        if (!suffix.isEmpty())
            result.last() += QLatin1Char(' ') + suffix;
    } else {
        const int secondComma = text.indexOf(QLatin1Char(','), firstComma + 1);
        QString given = secondComma < 0
                ? text.mid(firstComma + 1)
                : text.mid(firstComma + 1, secondComma - firstComma - 1);
        QString surname = text.left(firstComma).trimmed();
        const QString last = secondComma < 0 ? QString() : text.mid(secondComma + 1).trimmed();
        const auto suffixWord = [](const QString &word) {
            return NameParser::isSuffix(word) || word == QLatin1String("Esq.")
                    || word == QLatin1String("Esq");
        };
        if (secondComma >= 0 && suffixWord(given.trimmed()) && !suffixWord(last)) {
            // "King, Jr., Martin Luther": the suffix stays after the
            // surname's comma, as the library writes such a name.
            surname += QStringLiteral(", ") + given.trimmed();
            given = last;
        } else if (secondComma >= 0) {
            // "Smith, John, Jr.": one blank before the suffix, however the
            // line was spaced.
            surname += QLatin1Char(' ') + last;
        }
        result = given.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        result.append(surname.trimmed());
    }
    return splitInitials(result, 0, result.size() - 2);
}

QStringList NameParser::normalizeCase(const QStringList &parts)
{
    // A capital inside a word after a small letter or an apostrophe is the
    // writer's own casing: "Kit-Ying", "O'Brien" and "McDonald" stay as
    // written; names in capitals and in small letters are recased.
    static const QRegularExpression ownCasing(
            QStringLiteral("\\p{Ll}[-'\\x{2019}]?\\p{Lu}|\\p{Lu}['\\x{2019}]\\p{Lu}\\p{Ll}"));
    QStringList result;
    result.reserve(parts.size());
    for (const QString &part : parts) {
        if (part.isEmpty() || ownCasing.match(part).hasMatch())
            result.append(part);
        else
            result.append(part.left(1).toUpper() + part.mid(1).toLower());
    }
    return result;
}

QStringList NameParser::splitInitials(const QStringList &parts, int from, int to)
{
    QStringList result;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i < from || i > to) {
            result.append(part);
            continue;
        }
        if (part.isEmpty())
            continue;
        // Each initial keeps the full stop written after it: "Eric A." is
        // a different spelling from "Eric A", and exports and citations show
        // the name as the user entered it.
        QStringList letters;
        bool initialsOnly = true;
        for (QChar c : part) {
            if (nameParserIsUpperCaseLetter(c)) {
                letters.append(QString(c));
            } else if (c != QLatin1Char('.')) {
                initialsOnly = false;
                break;
            } else if (!letters.isEmpty() && !letters.last().endsWith(QLatin1Char('.'))) {
                letters.last() += c;
            }
        }
        if (initialsOnly && letters.size() <= 3)
            result.append(letters);
        else
            result.append(part);
    }
    return result;
}

int NameParser::countUpperCaseWords(const QString &text)
{
    int count = 0;
    bool atWordStart = true;
    for (QChar c : text) {
        if (c.isSpace()) {
            atWordStart = true;
            continue;
        }
        if (atWordStart && !c.isLower())
            ++count;
        atWordStart = false;
    }
    return count;
}

NameParser::NameParts NameParser::extractNameParts(const QString &text)
{
    NameParts result;
    const int length = text.size();
    int depth = 0;
    int start = 0;
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}'))
            --depth;
        const bool last = i == length - 1;
        // Separators inside braces, and one at the very start, do not split.
        if (!last && !(i > 0 && depth == 0 && nameParserIsSeparator(c)))
            continue;
        const int end = last && !nameParserIsSeparator(c) ? i + 1 : i;
        const QString part = nameParserWithoutGroupingBraces(text.mid(start, end - start));
        if (!part.isEmpty()) {
            result.parts.append(part);
            result.terminators.append(c);
        }
        start = i + 1;
    }
    return result;
}

QString NameParser::namePartsJoin(const QStringList &parts, int from, int to)
{
    if (from >= to)
        return QString();
    return parts.mid(from, to - from).join(QLatin1Char(' '));
}
