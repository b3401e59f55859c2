#include "importExport/BibtexGenerator.h"

#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/BibtexCitationKeys.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/BibtexTextDecoder.h"
#include "importExport/SpelledNames.h"
#include "shared/text/ExportUtilities.h"
#include "shared/text/NameParser.h"

BibtexGenerator::BibtexGenerator(QIODevice *device)
    : m_stream(device)
{
    m_stream.setCodec("UTF-8");
    m_stream.setGenerateByteOrderMark(false);
    // Accents and symbols through the tables; LaTeX's special characters,
    // when the library's setting asks for them, by encodeText, which
    // escapes what the reader would otherwise change.
    m_latexParser.addStandardMappings(LatexCommandParser::NeverEscape);
    m_escapeSpecialChars = LatexCommandParser::libraryEscapesSpecialChars();
}

BibtexGenerator::~BibtexGenerator()
{
    m_stream.flush();
}

void BibtexGenerator::writeEntry(const BibtexParser::Entry &entry)
{
    m_stream << '@' << entry.type << '{' << entry.key;
    QStringList names = entry.fields.uniqueKeys();
    // Plain code-unit order: capitalised names before small ones.
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names)) {
        const QString value = entry.fields.value(name);
        if (name.isEmpty() || value.isEmpty())
            continue;
        m_stream << ",\n";
        writeField(name, value);
    }
    m_stream << "\n}\n";
}

void BibtexGenerator::writeField(const QString &name, const QString &value)
{
    QString text;
    if (BibtexParser::isNameField(name)) {
        // People come from formatNames() with each part already encoded.
        text = value;
    } else if (BibtexParser::isVerbatimField(name)) {
        // The reader takes links, paths and identifiers as written (links
        // but for the escaped specials other writers put there).
        text = value;
    } else if (name == QLatin1String("keywords") && value.contains(QLatin1Char('{'))) {
        // A braced keyword's braces group it: only its text is encoded.
        QStringList pieces = BibtexTextDecoder::splitOutsideBraces(value, QLatin1Char(','));
        for (QString &piece : pieces) {
            const bool grouped = piece.size() > 1 && piece.startsWith(QLatin1Char('{'))
                    && piece.endsWith(QLatin1Char('}'))
                    && BibtexTextDecoder::splitOutsideBraces(piece.mid(1, piece.size() - 2),
                                                             QLatin1Char(','))
                                    .size()
                            > 1;
            piece = grouped ? QLatin1Char('{') + encodeValue(piece.mid(1, piece.size() - 2), true)
                            + QLatin1Char('}')
                            : encodeValue(piece, true);
        }
        text = pieces.join(QLatin1Char(','));
    } else {
        text = encodeValue(value, name != QLatin1String("pages"));
    }
    const QString writtenName = BibtexCitationKeys::sanitiseKeyName(name);
    if (name == QLatin1String("title"))
        text = addBracesToPreserveCapitalization(text);

    if (name == QLatin1String("month")) {
        m_stream << writtenName << " = {" << text << '}';
        return;
    }
    if (name == QLatin1String("doi")) {
        // A DOI may hold "_" and other characters the encoder would escape;
        // it is balanced all the same, as one stray brace would make readers
        // take the rest of the file into this value.
        m_stream << writtenName << " = {" << ExportUtilities::balanceBibtexBraces(value) << '}';
        return;
    }
    text = ExportUtilities::balanceBibtexBraces(text);
    m_stream << writtenName << " = {" << text << '}';
}

QString BibtexGenerator::addBracesToPreserveCapitalization(const QString &text) const
{
    const bool hasCapital = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c.unicode() > 0x7f && c.category() == QChar::Letter_Uppercase);
    });
    return hasCapital ? QLatin1Char('{') + text + QLatin1Char('}') : text;
}

QString BibtexGenerator::formatPageRange(const QString &pages) const
{
    // Dashes are written as LaTeX spells them; a hyphen inside a page id
    // ("M-1--M-4") stays one. A single hyphen between two pages is the
    // range's.
    static const QRegularExpression singleHyphen(QStringLiteral("^(\\s*[^-\\s][^-]*)-([^-]+)$"));
    QStringList parts = pages.split(QLatin1Char(','));
    for (QString &part : parts) {
        part.replace(QChar(0x2014), QLatin1String("---"));
        part.replace(QChar(0x2015), QLatin1String("---"));
        for (const ushort dash : {0x2010, 0x2011, 0x2012, 0x2013})
            part.replace(QChar(dash), QLatin1String("--"));
        // Only between two page numbers: "pages-1" or "xi-xv" is an id.
        static const QRegularExpression digit(QStringLiteral("[0-9]"));
        const QRegularExpressionMatch range = singleHyphen.match(part);
        if (!part.contains(QLatin1String("--")) && range.hasMatch()
            && range.captured(1).contains(digit) && range.captured(2).contains(digit))
            part.replace(singleHyphen, QStringLiteral("\\1--\\2"));
    }
    return parts.join(QLatin1Char(','));
}

QString BibtexGenerator::encodeText(const QString &text) const
{
    return encodeValue(text, true);
}

QString BibtexGenerator::readBack(const QString &written) const
{
    return BibtexTextDecoder::removeBraces(
            BibtexTextDecoder::decode(m_latexParser.decode(written)));
}

QString BibtexGenerator::encodeMath(const QString &math) const
{
    QString out;
    out.reserve(math.size() + 8);
    for (int i = 0; i < math.size(); ++i) {
        const QChar c = math.at(i);
        const QString symbol = c.unicode() < 128 ? QString() : m_latexParser.encode(QString(c));
        // "$\alpha$": a symbol only maths has.
        if (symbol.size() > 3 && symbol.startsWith(QLatin1String("$\\"))
            && symbol.endsWith(QLatin1Char('$'))) {
            out += symbol.midRef(1, symbol.size() - 2);
            if (i + 1 < math.size() && LatexCommandParser::isAsciiLetter(math.at(i + 1)))
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

QString BibtexGenerator::encodeValue(const QString &text, bool typography) const
{
    // With escaping off the user's values go out as they are, LaTeX and
    // all; only characters the tables have a command for are spelled.
    // A no-break space as TeX's tie: the reader takes white space of any
    // kind for a plain space.
    if (!m_escapeSpecialChars)
        return m_latexParser.encode(text).replace(QChar(0x00A0), QLatin1Char('~'));

    QString out;
    out.reserve(text.size() + 16);
    int runStart = 0;
    const auto flush = [&](int end) {
        if (end > runStart)
            out += m_latexParser.encode(text.mid(runStart, end - runStart));
    };
    const auto isLetter = [](QChar c) { return LatexCommandParser::isAsciiLetter(c); };
    // Whether a command's braces pair, so that it can go out as it is: the
    // writer would otherwise balance them, and "\foo{bar" would read back
    // as "\foo{bar}". Escaped braces count too, as BibTeX counts them.
    const auto bracesPair = [&text](int from, int to) {
        int depth = 0;
        for (int at = from; at < to; ++at) {
            if (text.at(at) == QLatin1Char('{'))
                ++depth;
            else if (text.at(at) == QLatin1Char('}') && --depth < 0)
                return false;
        }
        return depth == 0;
    };
    bool dollarsLeft = true;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        QString escaped;
        int next = i + 1;
        if (c == QLatin1Char('$')) {
            const int close = dollarsLeft ? text.indexOf(QLatin1Char('$'), i + 1) : -1;
            if (close < 0)
                dollarsLeft = false;
            // Maths hugs its dollar signs ("$x^2$"); "$5 and $6" are prices.
            if (close < 0 || close == i + 1 || text.at(i + 1).isSpace()
                || text.at(close - 1).isSpace()) {
                escaped = BibtexTextDecoder::specialCharacterSpelling(c);
            } else {
                // Maths read from a file is kept as written: it goes back the
                // same way, its symbols as math commands.
                escaped = encodeMath(text.mid(i, close + 1 - i));
                next = close + 1;
            }
        } else if (c == QLatin1Char('\\')) {
            const int mathEnd = BibtexTextDecoder::inlineMathEnd(text, i);
            const int commandEnd = i + 1 < size && isLetter(text.at(i + 1))
                    ? BibtexTextDecoder::commandEnd(text, i)
                    : -1;
            if (mathEnd > 0) {
                escaped = encodeMath(text.mid(i, mathEnd - i));
                next = mathEnd;
            } else if (commandEnd > 0 && bracesPair(i, commandEnd)
                       && readBack(text.mid(i, commandEnd - i)) == text.midRef(i, commandEnd - i)) {
                // A command the reader keeps: back as it came, arguments too.
                next = commandEnd;
                escaped = text.mid(i, next - i).replace(QChar(0x00A0), QLatin1Char('~'));
            } else {
                // A backslash the reader would take for a command of its own.
                escaped = BibtexTextDecoder::specialCharacterSpelling(c);
            }
        } else if (typography && c == QLatin1Char('-') && i + 1 < size
                   && QStringLiteral("-\u2013\u2014").contains(text.at(i + 1))) {
            // Hyphens kept apart, as the reader takes "--" for a dash.
            escaped = QStringLiteral("-{}");
        } else if (typography && (c == QChar(0x2013) || c == QChar(0x2014))) {
            escaped = c == QChar(0x2013) ? QStringLiteral("--") : QStringLiteral("---");
            if (i + 1 < size && QStringLiteral("-\u2013\u2014").contains(text.at(i + 1)))
                escaped += QLatin1String("{}");
        } else if (typography && c == QChar(0x00A0)) {
            escaped = QStringLiteral("~");
        } else {
            // LaTeX's other special characters, spelled from the table the
            // reader decodes them by.
            escaped = c.unicode() < 128 ? BibtexTextDecoder::specialCharacterSpelling(c)
                                        : QString();
            if (escaped.isNull()) {
                ++i;
                continue;
            }
        }
        flush(i);
        out += escaped;
        i = next;
        runStart = next;
    }
    flush(size);
    return out;
}

QString BibtexGenerator::monthVariableName(int month)
{
    static const char *const names[]
            = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (month < 1 || month > 12)
        return QStringLiteral("unknown");
    return QLatin1String(names[month - 1]);
}

namespace {

// Whether the import reads the written name back as this person with these
// parts (any, for a person without parts of its own).
bool readsBack(const QString &written, const QStringList &person, const QVariantMap &parts)
{
    QVector<QVariantMap> readParts;
    return BibtexImportPlugin::toPersonList({written}, &readParts) == QList<QStringList> {person}
    && (parts.isEmpty() || readParts.value(0) == parts);
}

} // namespace

QString BibtexGenerator::formatNames(const QList<QStringList> &people,
                                     const QVector<QVariantMap> &spelled, QString *keyed) const
{
    const auto encode = [this](const QString &text) { return encodeText(text); };
    const auto asIs = [](const QString &text) { return text; };
    QStringList names;
    QStringList keyedNames;
    bool allRead = true;
    for (int i = 0; i < people.size(); ++i) {
        const QStringList &person = people.at(i);
        QStringList encoded;
        encoded.reserve(person.size());
        for (const QString &part : person)
            encoded.append(encodeText(part));
        // Checked as the import reads the text the parser has decoded.
        QString plain = NameParser::formatName(person, NameParser::BibtexOutput);
        QString name = NameParser::formatName(encoded, NameParser::BibtexOutput);
        QString keyedName;
        const QVariantMap given = spelled.value(i);
        if (!readsBack(plain, person, given)) {
            // The parts a name was given, or else those the library's
            // rules read off its text.
            const QVariantMap parts
                    = given.isEmpty() ? DocumentToCiteprocJson::personByRules(person) : given;
            if (!parts.contains(QStringLiteral("literal"))) {
                const SpelledNames::NameParts nameParts = SpelledNames::partsOf(parts);
                if (!given.isEmpty()) {
                    plain = SpelledNames::bibtexName(nameParts, asIs);
                    name = SpelledNames::bibtexName(nameParts, encode);
                }
                if (!readsBack(plain, person, given)) {
                    keyedName = SpelledNames::keyedName(nameParts, encode);
                    allRead = false;
                }
            }
        }
        names.append(name);
        keyedNames.append(keyedName.isEmpty() ? name : keyedName);
    }
    if (keyed) {
        keyed->clear();
        if (!allRead)
            *keyed = keyedNames.join(QLatin1String(" and "));
    }
    return names.join(QLatin1String(" and "));
}
