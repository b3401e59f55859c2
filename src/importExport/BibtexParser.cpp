#include "importExport/BibtexParser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>
#include <QLocale>
#include <QRegExp>
#include <QSet>
#include <QTextCodec>

#include <utility>

#include "data/BibtexCitationKeys.h"
#include "importExport/BibtexTextDecoder.h"

#include <QRegularExpression>
#include "importExport/ImportUtilities.h"
#include "shared/log/ApplicationLog.h"

QStringList BibtexParser::m_keepMultipleValuesFields;

BibtexParser::BibtexParser(QIODevice *device)
{
    // A buffer's bytes are shared, not copied: the import reads the whole
    // file into one.
    if (const auto *buffer = qobject_cast<QBuffer *>(device)) {
        m_input.setBytes(buffer->data());
    } else {
        device->seek(0);
        m_input.setBytes(device->readAll());
    }
    if (m_keepMultipleValuesFields.isEmpty())
        m_keepMultipleValuesFields.append(QStringLiteral("keywords"));
    // The special characters are decoded whatever the library's setting
    // (by BibtexTextDecoder): a file reads the same in every library.
    m_latexParser.addStandardMappings(LatexCommandParser::NeverEscape);
    addPredefinedStrings();
    m_codec = QTextCodec::codecForName("UTF-8");
    next();
}

bool BibtexParser::hasNext() const
{
    // An entry cut off by the end of the input is still handed out, so the
    // pending entry decides rather than the end-of-file token.
    return m_hasEntry;
}

BibtexParser::Entry BibtexParser::next()
{
    Entry result = m_entry;
    m_hasEntry = false;
    while (m_token.type != EndOfFile) {
        if (!std::exchange(m_entryBegun, false)) {
            skipToEntry();
            nextToken();
        }
        switch (m_token.type) {
        case AtString:
            parseStringEntry();
            break;
        case AtPreamble:
            parsePreambleEntry();
            break;
        case AtComment:
            readComment();
            break;
        case AtEntry:
            // An "@" in the text between entries (an e-mail address in a
            // comment) opens nothing.
            if (!entryBodyFollows())
                break;
            m_entry = parseRecordEntry();
            // A last entry without its closing brace keeps what was read of
            // it; one with nothing in it is only the tail of the file.
            m_hasEntry = m_token.type != EndOfFile || !m_entry.fields.isEmpty();
            return result;
        default:
            break;
        }
    }
    return result;
}

qint64 BibtexParser::position() const
{
    return m_input.pos();
}

BibtexParser::Token BibtexParser::readToken()
{
    Token token;
    skipWhitespace();
    if (m_input.atEnd()) {
        token.type = EndOfFile;
        return token;
    }

    QVarLengthArray<char, 256> number;
    char c = 0;
    while (m_input.getChar(&c)) {
        const uchar byte = uchar(c);
        if (c == '@') {
            m_text = readUntil(BibtexCitationKeys::CharsNotAllowedInKeyNames, false, true);
            if (m_text.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0)
                token.type = AtString;
            else if (m_text.compare(QLatin1String("comment"), Qt::CaseInsensitive) == 0)
                token.type = AtComment;
            else if (m_text.compare(QLatin1String("preamble"), Qt::CaseInsensitive) == 0)
                token.type = AtPreamble;
            else
                token.type = AtEntry;
            return token;
        }
        if ((byte < 0x80 && LatexCommandParser::isAsciiLetter(QLatin1Char(c)))
            || (byte >= 0x80 && QChar::fromLatin1(c).isLetter())) {
            // The first byte may lead a multi-byte letter: decode it with the rest.
            QVarLengthArray<char, 256> bytes;
            bytes.append(c);
            readBytesUntil(BibtexCitationKeys::CharsNotAllowedInKeyNames, false, true, &bytes);
            m_text = varLengthArrayToString(bytes).toLower();
            token.type = Name;
            return token;
        }
        if (c >= '0' && c <= '9') {
            if (!mayHold(number.size()))
                break;
            number.append(c);
            if (m_input.atEnd())
                break;
            continue;
        }
        if (!number.isEmpty()) {
            m_input.ungetChar(c);
            break;
        }
        switch (c) {
        case '"':
        case '\'':
            token.type = Quote;
            token.character = QLatin1Char(c);
            break;
        case '#':
            token.type = Concatenation;
            break;
        case '{':
        case '(':
            token.type = OpenBrace;
            token.character = QLatin1Char(c);
            break;
        case '}':
        case ')':
            token.type = CloseBrace;
            token.character = QLatin1Char(c);
            break;
        case ',':
            token.type = Comma;
            break;
        case '=':
            token.type = Equals;
            break;
        default:
            token.type = Unknown;
            token.character = QChar::fromLatin1(c);
            break;
        }
        return token;
    }
    if (!number.isEmpty()) {
        m_text = varLengthArrayToString(number);
        token.type = Number;
    } else {
        token.type = EndOfFile;
    }
    return token;
}

BibtexParser::Token BibtexParser::nextToken()
{
    m_token = readToken();
    return m_token;
}

BibtexParser::Token BibtexParser::peekToken()
{
    const qint64 start = m_input.pos();
    m_token = readToken();
    m_input.seek(start);
    return m_token;
}

BibtexParser::Token BibtexParser::eatToken(TokenType expected)
{
    m_token = readToken();
    if (m_token.type != expected) {
        LOG << "Unexpected token" << m_token.type << "expected" << expected;
        const char *what = expected == Equals ? QT_TRANSLATE_NOOP("BibtexParser", "\"=\"")
                : expected == OpenBrace  ? QT_TRANSLATE_NOOP("BibtexParser", "an opening brace")
                : expected == CloseBrace ? QT_TRANSLATE_NOOP("BibtexParser", "a closing brace")
                                         : QT_TRANSLATE_NOOP("BibtexParser", "a separator");
        warn(QCoreApplication::translate("BibtexParser", "Expected %1.")
                     .arg(QCoreApplication::translate("BibtexParser", what)));
    }
    return m_token;
}

bool BibtexParser::equalsFollows()
{
    const qint64 start = m_input.pos();
    skipWhitespace();
    char c = 0;
    const bool found = m_input.getChar(&c) && c == '=';
    m_input.seek(start);
    return found;
}

bool BibtexParser::entryBodyFollows()
{
    const qint64 start = m_input.pos();
    skipWhitespace();
    char c = 0;
    const bool found = m_input.getChar(&c) && (c == '{' || c == '(');
    m_input.seek(start);
    return found;
}

int BibtexParser::currentLine()
{
    const qint64 position = m_input.pos();
    if (position < m_countedPosition) {
        m_countedPosition = 0;
        m_countedLines = 1;
    }
    if (position > m_countedPosition) {
        m_input.seek(m_countedPosition);
        const QByteArray passed = m_input.read(position - m_countedPosition);
        m_countedLines += int(passed.count('\n'));
        m_countedPosition = position;
        m_input.seek(position);
    }
    return m_countedLines;
}

void BibtexParser::warn(const QString &message, bool damagedEntry)
{
    // Hostile input could make one per byte; the first ones tell the story.
    const int maximumWarnings = 200;
    if (m_warnings.size() >= maximumWarnings)
        return;
    m_warnings.append(QCoreApplication::translate("BibtexParser", "Line %1: %2")
                              .arg(currentLine())
                              .arg(message));
    if (damagedEntry)
        m_damagedEntries.append(m_warnings.last());
}

void BibtexParser::skipToEntry()
{
    // An "@" after a backslash opens nothing, as in the reads of values.
    // Each look ahead copies what it sees, and the next entry mostly
    // follows within a few bytes: the window starts small and grows.
    char previous = 0;
    qint64 window = 256;
    for (;; window = qMin<qint64>(window * 4, 64 * 1024)) {
        const QByteArray ahead = m_input.peek(window);
        if (ahead.isEmpty())
            return;
        for (int at = ahead.indexOf('@'); at >= 0; at = ahead.indexOf('@', at + 1)) {
            if ((at > 0 ? ahead.at(at - 1) : previous) != '\\') {
                m_input.skip(at);
                return;
            }
        }
        previous = ahead.at(ahead.size() - 1);
        m_input.skip(ahead.size());
    }
}

bool BibtexParser::holdsTooMuch()
{
    if (m_overflowLine == 0) {
        m_overflowLine = currentLine();
        // Every read from here on finds the end.
        m_input.seek(m_input.size());
    }
    return false;
}

QString BibtexParser::overflowText() const
{
    return QCoreApplication::translate("BibtexParser",
                                       "the value on line %1 is longer than %L2 bytes.")
            .arg(m_overflowLine)
            .arg(maxHeldBytes);
}

void BibtexParser::skipWhitespace()
{
    char c = 0;
    while (m_input.getChar(&c)) {
        if (!QChar::fromLatin1(c).isSpace()) {
            m_input.ungetChar(c);
            return;
        }
    }
}

QString BibtexParser::readUntil(const QString &terminators, bool consumeTerminator,
                                bool skipLeadingWhitespace)
{
    QVarLengthArray<char, 256> bytes;
    readBytesUntil(terminators, consumeTerminator, skipLeadingWhitespace, &bytes);
    return varLengthArrayToString(bytes);
}

void BibtexParser::readBytesUntil(const QString &terminators, bool consumeTerminator,
                                  bool skipLeadingWhitespace, QVarLengthArray<char, 256> *bytes)
{
    if (skipLeadingWhitespace)
        skipWhitespace();
    const int first = bytes->size();
    char c = 0;
    while (m_input.getChar(&c)) {
        const bool escaped = bytes->size() > first && bytes->last() == '\\';
        if (!escaped && terminators.contains(QChar::fromLatin1(c))) {
            if (!consumeTerminator)
                m_input.ungetChar(c);
            break;
        }
        if (!mayHold(bytes->size()))
            return;
        bytes->append(c);
    }
}

QString BibtexParser::readName()
{
    return readUntil(BibtexCitationKeys::CharsNotAllowedInKeyNames, false, true);
}

QString BibtexParser::readUntilNested(QChar open, QChar close)
{
    const char openByte = open.toLatin1();
    const char closeByte = close.toLatin1();
    QVarLengthArray<char, 256> bytes;
    int depth = 1;
    char c = 0;
    while (m_input.getChar(&c)) {
        if (c == openByte) {
            ++depth;
        } else if (c == closeByte) {
            if (--depth == 0)
                break;
        }
        if (!mayHold(bytes.size()))
            break;
        bytes.append(c);
    }
    return varLengthArrayToString(bytes);
}

QString BibtexParser::readComment()
{
    return readUntil(QStringLiteral("\n"), true, true);
}

QString BibtexParser::varLengthArrayToString(const QVarLengthArray<char, 256> &bytes) const
{
    return m_codec->toUnicode(bytes.constData(), bytes.size());
}

void BibtexParser::addPredefinedStrings()
{
    static const char *const names[]
            = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char *const months[]
            = {"January", "February", "March",     "April",   "May",      "June",
               "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i)
        m_strings.insert(QLatin1String(names[i]), QLatin1String(months[i]));
}

void BibtexParser::parseStringEntry()
{
    eatToken(OpenBrace);
    // A macro keeps its spaces: "Proceedings of the " # "Workshop".
    const QPair<QString, QString> field = parseField(QString(), true);
    if (!field.first.isEmpty())
        m_strings.insert(field.first, field.second);
    eatToken(CloseBrace);
}

void BibtexParser::parsePreambleEntry()
{
    parseValue();
}

BibtexParser::Entry BibtexParser::parseRecordEntry()
{
    Entry entry;
    entry.type = m_text.toLower();
    eatToken(OpenBrace);
    // Keys such as O'Brien2001 are common: only what ends a key ends it.
    entry.key = readUntil(QStringLiteral(" \n\t\r,(){}="), false, true);
    // Google Scholar writes a letter's TeX accent into the key
    // ("m{\"u}ller2019uber"): a braced group that closes before the key
    // would end is part of it.
    for (char next = 0; m_input.getChar(&next);) {
        m_input.ungetChar(next);
        if (next != '{')
            break;
        const QByteArray ahead = m_input.peek(64);
        int depth = 0;
        int end = -1;
        for (int i = 0; i < ahead.size() && end < 0; ++i) {
            const char c = ahead.at(i);
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                end = i;
            else if (c == ',' || c == '=' || c == '\n' || c == ' ' || c == '\t' || c == '\r')
                break;
        }
        // "@article{k{" is no key of that shape: a group must follow a
        // key's letters or be followed by them.
        if (end < 0 || end + 1 >= ahead.size()
            || QByteArray(" \n\t\r=}{").contains(ahead.at(end + 1))
            || (entry.key.isEmpty() && ahead.at(end + 1) == ','))
            break;
        entry.key += m_codec->toUnicode(m_input.read(end + 1));
        entry.key += readUntil(QStringLiteral(" \n\t\r,(){}="), false, false);
    }
    for (;;) {
        nextToken();
        QString readName;
        if (m_token.type == Name && equalsFollows()) {
            readName = m_text;
            warn(QCoreApplication::translate("BibtexParser",
                                             "Entry %1: a comma is missing before the field %2.")
                         .arg(entry.key, readName));
        } else if (m_token.type != Comma) {
            break;
        }
        const QPair<QString, QString> field = parseField(readName);
        if (field.first.isEmpty())
            continue;
        QString value = field.second;
        // BibTeX's sorting trick ("{\noopsort{1973b}}1973") is no text.
        if (value.contains(QLatin1String("\\noopsort"), Qt::CaseInsensitive)
            || value.contains(QLatin1String("\\SortNoop"))) {
            static const QRegularExpression sortKey(
                    QStringLiteral("\\\\(noopsort|SortNoop)\\s*\\{[^{}]*\\}"),
                    QRegularExpression::CaseInsensitiveOption);
            value.remove(sortKey);
        }
        // Links are taken as written, as TeX takes them: a "\url{...}"
        // around one is no part of it.
        if (isLinkField(field.first)) {
            static const QRegularExpression wrapped(
                    QStringLiteral("^\\s*\\\\(?:url|nolinkurl)\\s*\\{(.*)\\}\\s*$"),
                    QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch link = value.contains(QLatin1Char('\\'))
                    ? wrapped.match(value)
                    : QRegularExpressionMatch();
            value = BibtexTextDecoder::unescapeSpecials(link.hasMatch() ? link.captured(1) : value);
        } else
            value = decodeCommands(value);
        if (!isVerbatimField(field.first))
            value = BibtexTextDecoder::decode(value, field.first != QLatin1String("pages"));
        else if (field.first == QLatin1String("year"))
            value = BibtexTextDecoder::removeBraces(value).trimmed();
        if (m_keepMultipleValuesFields.contains(field.first)) {
            entry.fields.insert(field.first, value);
            continue;
        }
        const auto kept = entry.fields.constFind(field.first);
        if (kept == entry.fields.cend() || kept.value().isEmpty()) {
            entry.fields.replace(field.first, value);
        } else if (kept.value() != value) {
            // BibTeX itself takes the first; the other is named so that it
            // is not lost without a word.
            static const int shownLength = 80;
            const QString shown
                    = value.size() > shownLength ? value.left(shownLength) + QChar(0x2026) : value;
            warn(QCoreApplication::translate("BibtexParser",
                                             "Entry %1 gives the field %2 twice; the first value "
                                             "is kept, the other (\"%3\") is not imported.")
                         .arg(entry.key, field.first, shown));
        }
    }
    const bool nextEntry = m_token.type == AtEntry || m_token.type == AtString
            || m_token.type == AtPreamble || m_token.type == AtComment;
    if (nextEntry) {
        // The entry lost its closing brace: the next one begins here, and
        // is read as such rather than skipped as the rest of this one.
        m_entryBegun = true;
        warn(QCoreApplication::translate("BibtexParser",
                                         "Entry %1 has no closing brace; it ends where the next "
                                         "entry begins.")
                     .arg(entry.key),
             true);
    } else if (m_token.type != CloseBrace) {
        LOG << "Expected right brace";
        warn(m_token.type == EndOfFile
                     ? QCoreApplication::translate("BibtexParser",
                                                   "Entry %1 is cut off by the end of the file.")
                               .arg(entry.key)
                     : QCoreApplication::translate(
                               "BibtexParser",
                               "Entry %1: expected a comma or a closing brace; the rest of the "
                               "entry was skipped.")
                               .arg(entry.key),
             true);
    }
    return entry;
}

QString BibtexParser::decodeCommands(const QString &value) const
{
    // Inline maths, "\(\mu\)", is kept as written, as maths between
    // dollar signs is.
    if (!value.contains(QLatin1String("\\(")))
        return m_latexParser.decode(value);
    QString out;
    int start = 0;
    for (int i = value.indexOf(QLatin1String("\\(")); i >= 0;
         i = value.indexOf(QLatin1String("\\("), start)) {
        const int end = BibtexTextDecoder::inlineMathEnd(value, i);
        if (end < 0)
            break;
        out += m_latexParser.decode(value.mid(start, i - start));
        out += value.midRef(i, end - i);
        start = end;
    }
    return out + m_latexParser.decode(value.mid(start));
}

QPair<QString, QString> BibtexParser::parseField(const QString &readName, bool macro)
{
    const QString name = readName.isEmpty()
            ? readUntil(BibtexCitationKeys::CharsNotAllowedInKeyNames, false, true).toLower()
            : readName;
    if (name.isEmpty()) {
        LOG << "Empty field name";
        return {};
    }
    eatToken(Equals);
    QString value = parseValue();
    if (macro)
        return qMakePair(name, value);
    value = preserveNewLinesInField(name) ? simplifiedPreservingNewLines(value)
                                          : value.simplified();

    if (value.size() >= 2 && value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}'))
        && !isNameField(name)) {
        // Strip the outer pair only when it encloses the whole value, not
        // in {Smith} and {Jones}.
        int depth = 0;
        bool enclosing = true;
        for (int i = 1; i < value.size() - 1; ++i) {
            if (value.at(i) == QLatin1Char('{'))
                ++depth;
            else if (value.at(i) == QLatin1Char('}') && --depth < 0) {
                enclosing = false;
                break;
            }
        }
        if (enclosing)
            value = value.mid(1, value.size() - 2);
    }
    // A control space at the end ("end\ ", "{end\ }") is a blank, which
    // the value loses with the others; its backslash alone would escape
    // nothing.
    int end = value.size();
    while (end > 0 && value.at(end - 1).isSpace())
        --end;
    int backslashes = 0;
    while (backslashes < end && value.at(end - 1 - backslashes) == QLatin1Char('\\'))
        ++backslashes;
    if (backslashes % 2 == 1 && !isVerbatimField(name))
        value.truncate(end - 1);
    return qMakePair(name, value);
}

QString BibtexParser::parseValue()
{
    // Concatenations are chained in a loop: a long run of "#" in hostile
    // input must not become deep recursion.
    QString value = parseSingleValue();
    while (peekToken().type == Concatenation) {
        eatToken(Concatenation);
        value += parseSingleValue();
    }
    return value;
}

QString BibtexParser::parseSingleValue()
{
    nextToken();
    switch (m_token.type) {
    case Quote:
        return readUntil(QString(m_token.character), true, false);
    case OpenBrace:
        return readUntilNested(m_token.character,
                               m_token.character == QLatin1Char('(') ? QLatin1Char(')')
                                                                     : QLatin1Char('}'));
    case Number:
        return m_text;
    case Name: {
        const auto found = m_strings.constFind(m_text);
        if (found != m_strings.constEnd())
            return *found;
        LOG << "String entry" << m_text << "has not been defined";
        warn(QCoreApplication::translate("BibtexParser", "The string %1 is not defined.")
                     .arg(m_text));
        return QString();
    }
    default:
        LOG << "Could not parse value, unexpected token" << m_token.type;
        return QString();
    }
}

QString BibtexParser::simplifiedPreservingNewLines(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool afterSpace = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('\n')) {
            result.append(c);
            afterSpace = true;
        } else if (c.isSpace()) {
            if (!afterSpace)
                result.append(c);
            afterSpace = true;
        } else {
            result.append(c);
            afterSpace = false;
        }
    }
    return result;
}

bool BibtexParser::preserveNewLinesInField(const QString &name)
{
    return name == QLatin1String("note") || name == QLatin1String("annote")
            || name == QLatin1String("annotation") || name == QLatin1String("abstract");
}

bool BibtexParser::isVerbatimField(const QString &name)
{
    static const QSet<QString> names {
            QStringLiteral("url"),    QStringLiteral("doi"),       QStringLiteral("file"),
            QStringLiteral("pdf"),    QStringLiteral("local-url"), QStringLiteral("sentelink"),
            QStringLiteral("eprint"), QStringLiteral("crossref"),  QStringLiteral("urldate"),
            QStringLiteral("date"),   QStringLiteral("year"),      QStringLiteral("pmid"),
            QStringLiteral("isbn"),   QStringLiteral("issn"),      QStringLiteral("arxivid")};
    return names.contains(name);
}

bool BibtexParser::isLinkField(const QString &name)
{
    return name == QLatin1String("url") || name == QLatin1String("doi")
            || name == QLatin1String("eprint") || name == QLatin1String("arxivid");
}

bool BibtexParser::isNameField(const QString &name)
{
    static const QSet<QString> names {"author",
                                      "editor",
                                      "translator",
                                      namePartsField(QStringLiteral("author")),
                                      namePartsField(QStringLiteral("editor")),
                                      namePartsField(QStringLiteral("translator"))};
    return names.contains(name);
}

QString BibtexParser::namePartsField(const QString &nameField)
{
    return QStringLiteral("corvanta-%1-parts").arg(nameField);
}

QStringList BibtexParser::Entry::splitNames(const QString &fieldName) const
{
    const QString value = fields.value(fieldName);
    // The blank after "and" is left for the next one: "A and and B" is two
    // people.
    QRegExp separator(QStringLiteral("((^|\\W)and(?=\\W|$)|$)"), Qt::CaseInsensitive);
    QStringList names;
    int start = 0;
    int search = 0;
    // Brace balance of value[start, counted), kept as the search moves on so
    // a long braced value is not rescanned for every "and" inside it.
    int counted = 0;
    int balance = 0;
    while (search <= value.size()) {
        const int p = separator.indexIn(value, search, QRegExp::CaretAtOffset);
        if (p < 0)
            break;
        const int n = separator.matchedLength();
        for (; counted < p; ++counted) {
            if (value.at(counted) == QLatin1Char('{'))
                ++balance;
            else if (value.at(counted) == QLatin1Char('}'))
                --balance;
        }
        if (!(start < p && balance != 0)) {
            const QString name = value.mid(start, p - start).trimmed();
            // "and others" marks a cut list; it is no person.
            if (!name.isEmpty() && name != QLatin1String("others"))
                names.append(name);
            start = p + n;
            counted = start;
            balance = 0;
        }
        search = p + (n > 0 ? n : 1);
    }
    return names;
}

QStringList BibtexParser::Entry::authors() const
{
    return splitNames(QStringLiteral("author"));
}

QStringList BibtexParser::Entry::editors() const
{
    return splitNames(QStringLiteral("editor"));
}

QStringList BibtexParser::Entry::translators() const
{
    return splitNames(QStringLiteral("translator"));
}

namespace BibtexParserDates {

// Year, month and day from "2001", "2001-02-03", "2013-02-21/2013-03-01" or
// "{1995--1996}"; zero for what is not given.
QVector<int> leadingDate(const QString &text)
{
    static const QRegExp date(QStringLiteral("^\\s*(\\d{4})(-(\\d{1,2})(-(\\d{1,2}))?)?(\\D|$)"));
    QRegExp matcher(date);
    if (matcher.indexIn(text) < 0)
        return {0, 0, 0};
    const int month = matcher.cap(3).toInt();
    const int day = matcher.cap(5).toInt();
    // "1995-96" is a range of years, not a month.
    if (month < 1 || month > 12)
        return {matcher.cap(1).toInt(), 0, 0};
    return {matcher.cap(1).toInt(), month, day >= 1 && day <= 31 ? day : 0};
}

// The parts the library holds of a biblatex date: "2001-02-03", a range
// "2020-03-15/2020-04-02" by its start, an open start "/2005-06" or
// "../2005-06" by its end, an uncertain or approximate "1850~", "1923?" or
// "2004-22%" by what it names; unspecified digits ("199X", "2001-XX") give
// nothing of their part. *exact tells whether those parts are the whole date.
QVector<int> biblatexDate(const QString &text, bool *exact)
{
    static const QRegularExpression single(QStringLiteral(
            "^(\\d{4}|\\d{3}X|\\d{2}XX)(?:-(\\d{2}|XX)(?:-(\\d{2}|XX))?)?([?~%]?)$"));
    const QString trimmed = text.trimmed();
    const int slash = trimmed.indexOf(QLatin1Char('/'));
    QString start = slash < 0 ? trimmed : trimmed.left(slash).trimmed();
    if ((start.isEmpty() || start == QLatin1String("..")) && slash >= 0)
        start = trimmed.mid(slash + 1).trimmed();
    const QRegularExpressionMatch match = single.match(start);
    bool whole = slash < 0 && match.hasMatch() && match.captured(4).isEmpty()
            && !start.contains(QLatin1Char('X'));
    const auto parts = [&](int year, int month, int day) {
        if (exact)
            *exact = whole;
        return QVector<int> {year, month, day};
    };
    if (!match.hasMatch()) {
        if (exact)
            *exact = false;
        return leadingDate(trimmed);
    }
    bool numeric = false;
    const int year = match.captured(1).toInt(&numeric);
    if (!numeric)
        return parts(0, 0, 0);
    if (match.captured(2).isEmpty())
        return parts(year, 0, 0);
    const int month = match.captured(2).toInt(&numeric);
    // Months 21 to 24 are seasons, which the library has no field for.
    if (!numeric || month < 1 || month > 12) {
        whole = false;
        return parts(year, 0, 0);
    }
    if (match.captured(3).isEmpty())
        return parts(year, month, 0);
    const int day = match.captured(3).toInt(&numeric);
    if (!numeric || day < 1 || day > 31) {
        whole = false;
        return parts(year, month, 0);
    }
    return parts(year, month, day);
}

// The month of a month field ("January", "jan", "02", "June 2010") and a
// day written after its name ("January~15", "Jan 15"), zero when none.
QPair<int, int> monthAndDay(const QString &text)
{
    bool numeric = false;
    const int number = text.toInt(&numeric);
    if (numeric)
        return {number >= 1 && number <= 12 ? number : 0, 0};
    // The name ends at a space, a tie or the day.
    int end = 0;
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('~')
           && !text.at(end).isDigit())
        ++end;
    if (end == 0)
        return {0, 0};
    const QStringRef name = text.leftRef(end);
    // The default locale is the system's unless the application set one.
    const QLocale locale;
    int month = 0;
    for (int candidate = 1; candidate <= 12 && month == 0; ++candidate) {
        if (locale.monthName(candidate, QLocale::LongFormat).startsWith(name, Qt::CaseInsensitive))
            month = candidate;
    }
    if (month == 0)
        return {0, 0};
    while (end < text.size() && (text.at(end).isSpace() || text.at(end) == QLatin1Char('~')))
        ++end;
    int digits = end;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    // One or two digits: "June 2010" names a year, not a day.
    const int day = digits - end <= 2 ? text.midRef(end, digits - end).toInt() : 0;
    return {month, day >= 1 && day <= 31 ? day : 0};
}

} // namespace BibtexParserDates

QVector<int> BibtexParser::Entry::date() const
{
    bool ok = false;
    const QString yearText = fields.value(QStringLiteral("year"));
    const int value = yearText.toInt(&ok, 10);
    if (ok)
        return {value, 0, 0};
    const QVector<int> parts = BibtexParserDates::leadingDate(yearText);
    if (parts.at(0) != 0)
        return parts;
    return BibtexParserDates::biblatexDate(fields.value(QStringLiteral("date")), nullptr);
}

QString BibtexParser::Entry::dateTextNotHeld() const
{
    // Only where the date is read: a year field of its own comes first.
    const QString yearText = fields.value(QStringLiteral("year"));
    bool numeric = false;
    yearText.toInt(&numeric);
    if (numeric || BibtexParserDates::leadingDate(yearText).at(0) != 0)
        return QString();
    const QString text = fields.value(QStringLiteral("date")).trimmed();
    bool exact = true;
    if (!text.isEmpty())
        BibtexParserDates::biblatexDate(text, &exact);
    return exact ? QString() : text;
}

int BibtexParser::Entry::year() const
{
    return date().at(0);
}

int BibtexParser::Entry::day() const
{
    // A "day" beside the month, as the export writes it; else a day the
    // month field names ("jan # {~15}"); else the day of a biblatex date
    // when no month field says otherwise.
    const QString monthText = fields.value(QStringLiteral("month"));
    bool numeric = false;
    const int written = fields.value(QStringLiteral("day")).toInt(&numeric);
    if (numeric && written >= 1 && written <= 31 && !monthText.isEmpty())
        return written;
    if (!monthText.isEmpty())
        return BibtexParserDates::monthAndDay(monthText).second;
    return date().at(2);
}

int BibtexParser::Entry::month() const
{
    const QString text = fields.value(QStringLiteral("month"));
    if (text.isEmpty())
        return date().at(1);
    return BibtexParserDates::monthAndDay(text).first;
}

QString BibtexParser::Entry::pages() const
{
    // Braces that protect page ids ("{I-II}---{III-IV}") are no part of them.
    const QString text = BibtexTextDecoder::removeBraces(fields.value(QStringLiteral("pages")));
    if (text.isEmpty())
        return QString();
    bool ok = false;
    const QString converted = ImportUtilities::convertPageRange(text, &ok);
    if (ok)
        return converted;
    // Page ids ("M-1--M-4") keep their hyphens; LaTeX's dashes become the
    // characters, which the writer turns back into them.
    QString pages = text;
    pages.replace(QLatin1String("---"), QString(QChar(0x2014)));
    pages.replace(QLatin1String("--"), QString(QChar(0x2013)));
    return pages;
}

QString BibtexParser::Entry::note() const
{
    QStringList parts;
    for (const char *name : {"annote", "note", "comment", "annotation"}) {
        const QString value = fields.value(QLatin1String(name));
        if (!value.isEmpty())
            parts.append(value);
    }
    return parts.join(QLatin1Char('\n'));
}

QDateTime BibtexParser::Entry::dateTime() const
{
    const int y = year();
    const int m = month();
    if (y == 0 || m == 0)
        return QDateTime();
    return QDateTime(QDate(y, m, 1), QTime(0, 0));
}

void BibtexParser::Entry::importFields(const Entry &other)
{
    // Values of one name come newest first, so a repeated name brings the
    // value inserted last.
    for (auto it = other.fields.constBegin(); it != other.fields.constEnd(); ++it) {
        if (!fields.contains(it.key()))
            fields.insert(it.key(), it.value());
    }
}
