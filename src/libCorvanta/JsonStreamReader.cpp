/*
 * Reads JSON text in place, token by token, without building a document. A caller looks ahead with
 * peek(), enters an object or array, and then reads or skips one value after each nextKey() or
 * nextElement() that returns true. A single position moves forward through the buffer. An error
 * sets a flag that makes later calls fail too, so false from a next call means either the closing
 * bracket or an error, and the flag tells which. Strings are checked while they are scanned and
 * decoded in a separate step.
 */
#include "JsonStreamReader.h"

#include <cmath>

namespace {

// Well below QJsonDocument's own limit, so that nothing it refuses for depth
// is taken here.
const int depthLimit = 512;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isContinuation(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (the only ones
// QJsonDocument takes), or 0.
int utf8Length(const uchar *p, const uchar *end)
{
    const uchar lead = p[0];
    // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms,
    // and leads above 0xF4 lie outside Unicode.
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    if (lead < 0xE0)
        return end - p >= 2 && isContinuation(p[1]) ? 2 : 0;
    // These bounds concern the second byte alone. After 0xE0 it must be at least 0xA0, since E0 80
    // 80 would be an overlong form.
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead < 0xF0) {
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
        return end - p >= 3 && p[1] >= low && p[1] <= high && isContinuation(p[2]) ? 3 : 0;
    }
    if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F; // nothing above U+10FFFF
    return end - p >= 4 && p[1] >= low && p[1] <= high && isContinuation(p[2])
                    && isContinuation(p[3])
            ? 4
            : 0;
}

// A string already checked by scanString, with escapes, into UTF-16 as
// QJsonDocument makes it: every \u escape one unit, as written.
QString decodeEscaped(const char *begin, const char *end)
{
    // Never more units than bytes.
    QString text(int(end - begin), Qt::Uninitialized);
    QChar *out = text.data();
    const auto *p = reinterpret_cast<const uchar *>(begin);
    const auto *stop = reinterpret_cast<const uchar *>(end);
    while (p < stop) {
        const uchar c = *p;
        if (c == '\\') {
            const char escaped = char(p[1]);
            // Past the backslash and the letter, so that p[0] is the first hexadecimal digit in
            // the 'u' case.
            p += 2;
            switch (escaped) {
            case 'b':
                *out++ = QChar(0x8);
                break;
            case 'f':
                *out++ = QChar(0xC);
                break;
            case 'n':
                *out++ = QChar(0xA);
                break;
            case 'r':
                *out++ = QChar(0xD);
                break;
            case 't':
                *out++ = QChar(0x9);
                break;
            case 'u': {
                ushort unit = 0;
                // Each digit shifts in four bits: for 00E9 the unit goes 0, 0, 0xE, 0xE9.
                for (int i = 0; i < 4; ++i)
                    unit = ushort(unit << 4 | hexValue(char(p[i])));
                p += 4;
                *out++ = QChar(unit);
                break;
            }
            default: // '"', '\\' and '/'
                *out++ = QLatin1Char(escaped);
                break;
            }
        } else if (c < 0x80) {
            *out++ = QLatin1Char(char(c));
            ++p;
        } else {
            const int length = utf8Length(p, stop);
            // The mask keeps the lead's payload bits. For C3 A9 the length is 2 and the mask 0x1F,
            // which leaves 3; the next byte adds 0x29, giving 0xE9.
            uint code = c & (0x7F >> length);
            for (int i = 1; i < length; ++i)
                code = code << 6 | (p[i] & 0x3F);
            p += length;
            if (QChar::requiresSurrogates(code)) {
                *out++ = QChar(QChar::highSurrogate(code));
                *out++ = QChar(QChar::lowSurrogate(code));
            } else {
                *out++ = QChar(ushort(code));
            }
        }
    }
    // Cuts off the unwritten rest of the buffer.
    text.resize(int(out - text.constData()));
    return text;
}

QString decode(const char *begin, const char *end, bool escaped, bool ascii)
{
    // Tested before ascii, because a string of ASCII bytes may still hold escapes.
    if (escaped)
        return decodeEscaped(begin, end);
    if (ascii)
        return QString::fromLatin1(begin, int(end - begin));
    return QString::fromUtf8(begin, int(end - begin));
}

// QJsonDocument keeps a number as an integer when it is one that fits.
QJsonValue numberValue(double value)
{
    const double limit = 9223372036854775808.0; // 2^63
    // The upper bound is strict: 2^63 does not fit a qint64, while -2^63 does. So 1000.0 becomes
    // an integer and 1.5 stays a double.
    if (value >= -limit && value < limit && std::trunc(value) == value)
        return QJsonValue(qint64(value));
    return QJsonValue(value);
}

} // namespace

// Both pointers lead into m_json, which therefore must not change while the reader is in use and
// must be declared before them.
JsonStreamReader::JsonStreamReader(const QByteArray &json)
    : m_json(json)
    , m_pos(m_json.constData())
    , m_end(m_json.constData() + m_json.size())
{ }

bool JsonStreamReader::fail()
{
    // Nothing in these methods clears the flag again, so one error ends the reading.
    m_failed = true;
    return false;
}

bool JsonStreamReader::skipSpace()
{
    while (m_pos < m_end && isSpace(*m_pos))
        ++m_pos;
    return m_pos < m_end;
}

// Judges by the first character only: "tru" is reported as True and fails later in scanLiteral.
// White space is consumed, the token is not, and Invalid does not set the error flag by itself.
JsonStreamReader::Token JsonStreamReader::peek()
{
    if (m_failed || !skipSpace())
        return Invalid;
    switch (*m_pos) {
    case '"':
        return String;
    case '{':
        return Object;
    case '[':
        return Array;
    case 't':
        return True;
    case 'f':
        return False;
    case 'n':
        return Null;
    default:
        return *m_pos == '-' || isDigit(*m_pos) ? Number : Invalid;
    }
}

bool JsonStreamReader::enter(char bracket)
{
    if (m_failed || !skipSpace() || *m_pos != bracket || ++m_depth > depthLimit)
        return fail();
    ++m_pos;
    // Tells next() that the first entry comes without a comma.
    m_opened = true;
    return true;
}

bool JsonStreamReader::enterObject()
{
    return enter('{');
}

bool JsonStreamReader::enterArray()
{
    return enter('[');
}

// Past the separator before the next entry, or past the closing bracket.
bool JsonStreamReader::next(char closing)
{
    if (m_failed || !skipSpace())
        return fail();
    const bool first = m_opened;
    // Cleared at once, so that an outer container wants its comma again after an inner one. In
    // [[],1] the inner closing bracket is met with the flag set and clears it, and the comma
    // before 1 is then required.
    m_opened = false;
    if (*m_pos == closing) {
        ++m_pos;
        --m_depth;
        // A regular end, so the error flag stays unset.
        return false;
    }
    if (!first) {
        if (*m_pos != ',')
            return fail();
        ++m_pos;
        // No entry after the comma is an error of the text.
        if (!skipSpace() || *m_pos == closing)
            return fail();
    }
    return true;
}

// Stops after the colon, with the position before the value. Only the key's bounds are kept, and a
// nested object overwrites them, so keyText() must be called before such a value is read or
// skipped.
bool JsonStreamReader::nextKey()
{
    if (!next('}'))
        return false;
    bool ascii = false;
    if (*m_pos != '"' || !scanString(&m_keyBegin, &m_keyEnd, &m_keyEscaped, &ascii))
        return fail();
    if (!skipSpace() || *m_pos != ':')
        return fail();
    ++m_pos;
    return true;
}

bool JsonStreamReader::nextElement()
{
    return next(']');
}

QString JsonStreamReader::keyText() const
{
    // Whether the key was plain ASCII is not kept; decoding it as UTF-8 gives the same text.
    return decode(m_keyBegin, m_keyEnd, m_keyEscaped, false);
}

// Expects m_pos on the opening quote and moves it only once the closing quote is found. Escapes
// and UTF-8 sequences are checked here, which lets decodeEscaped read them without checks.
bool JsonStreamReader::scanString(const char **begin, const char **end, bool *escaped, bool *ascii)
{
    const auto *p = reinterpret_cast<const uchar *>(m_pos + 1);
    const auto *stop = reinterpret_cast<const uchar *>(m_end);
    *begin = reinterpret_cast<const char *>(p);
    *escaped = false;
    *ascii = true;
    while (p < stop) {
        const uchar c = *p;
        if (c == '"') {
            *end = reinterpret_cast<const char *>(p);
            m_pos = reinterpret_cast<const char *>(p + 1);
            // QJsonDocument wants more text after a string's closing quote.
            return m_pos < m_end || fail();
        }
        if (c == '\\') {
            *escaped = true;
            if (stop - p < 2)
                return fail();
            switch (p[1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                // Steps over both characters, so that an escaped quote does not end the string.
                p += 2;
                break;
            case 'u':
                // Six bytes are needed: the backslash, the letter and four digits.
                if (stop - p < 6)
                    return fail();
                for (int i = 2; i < 6; ++i) {
                    if (hexValue(char(p[i])) < 0)
                        return fail();
                }
                p += 6;
                break;
            default:
                // QJsonDocument takes other escapes its own way.
                return fail();
            }
        } else if (c < 0x80) {
            // Control characters too: QJsonDocument takes them as they are.
            ++p;
        } else {
            const int length = utf8Length(p, stop);
            if (length == 0)
                return fail();
            *ascii = false;
            p += length;
        }
    }
    return fail();
}

bool JsonStreamReader::readString(QString *text)
{
    if (peek() != String)
        return fail();
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;
    bool ascii = false;
    if (!scanString(&begin, &end, &escaped, &ascii))
        return false;
    *text = decode(begin, end, escaped, ascii);
    return true;
}

// Expects m_pos on a minus sign or a digit, as peek() found it, so the first byte is read without
// a bounds test.
bool JsonStreamReader::scanNumber(QJsonValue *value)
{
    // Only the grammar of the JSON standard; QJsonDocument takes a few more
    // forms, which the usual way reads.
    const char *start = m_pos;
    const char *p = m_pos;
    if (*p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return fail();
    // A leading zero stands alone: in [012] the number ends after 0, and next() then fails on the
    // 1 because it is no comma.
    if (*p == '0') {
        ++p;
    } else {
        while (p < m_end && isDigit(*p))
            ++p;
    }
    const char *integerEnd = p;
    // QJsonDocument reads a fraction of only zeros as an integer first.
    bool integral = true;
    if (p < m_end && *p == '.') {
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p)) {
            // 1.00 stays integral, 1.05 does not.
            integral = integral && *p == '0';
            ++p;
        }
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < m_end && (*p == '-' || *p == '+'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    // QJsonDocument wants more text after a number.
    if (p == m_end)
        return fail();
    m_pos = p;

    // Counts without the sign: -42 has two digits, and the loop below starts at the 4.
    const int digits = int(integerEnd - start) - (*start == '-' ? 1 : 0);
    // Eighteen digits cannot overflow a qint64, whose largest value has nineteen, so the loop
    // needs no overflow check.
    if (integral && integerEnd == p && digits <= 18) {
        qint64 number = 0;
        for (const char *d = integerEnd - digits; d < integerEnd; ++d)
            number = number * 10 + (*d - '0');
        *value = QJsonValue(*start == '-' ? -number : number);
        return true;
    }
    const QByteArray text(start, int(p - start));
    bool ok = false;
    if (integral) {
        const qlonglong number = text.toLongLong(&ok);
        if (ok) {
            *value = QJsonValue(qint64(number));
            return true;
        }
    }
    const double number = text.toDouble(&ok);
    if (!ok)
        return fail();
    *value = numberValue(number);
    return true;
}

bool JsonStreamReader::scanLiteral(const char *literal, int size)
{
    // The length is compared first, so that a text cut short is not read past its end. What
    // follows the word is left to the next call: [truex] fails at the x.
    if (m_end - m_pos < size || qstrncmp(m_pos, literal, uint(size)) != 0)
        return fail();
    m_pos += size;
    return true;
}

bool JsonStreamReader::readScalar(QJsonValue *value)
{
    switch (peek()) {
    case String: {
        QString text;
        if (!readString(&text))
            return false;
        *value = QJsonValue(text);
        return true;
    }
    case Number:
        return scanNumber(value);
    // The value is set before the rest of the word is checked, so it counts only when the method
    // returns true.
    case True:
        *value = QJsonValue(true);
        return scanLiteral("true", 4);
    case False:
        *value = QJsonValue(false);
        return scanLiteral("false", 5);
    case Null:
        *value = QJsonValue(QJsonValue::Null);
        return scanLiteral("null", 4);
    default:
        return fail();
    }
}

// Calls itself once for each level of nesting, which the limit in enter() bounds. Skipped text is
// checked as strictly as text that is read, but strings are not decoded.
bool JsonStreamReader::skipValue()
{
    switch (peek()) {
    case Object:
        if (!enterObject())
            return false;
        while (nextKey()) {
            if (!skipValue())
                return false;
        }
        // The loop ends in the same way on the closing bracket and on an error; the flag decides.
        return !m_failed;
    case Array:
        if (!enterArray())
            return false;
        while (nextElement()) {
            if (!skipValue())
                return false;
        }
        return !m_failed;
    case String: {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;
        bool ascii = false;
        return scanString(&begin, &end, &escaped, &ascii);
    }
    // Invalid comes here as well, and readScalar turns it into an error.
    default: {
        QJsonValue scalar;
        return readScalar(&scalar);
    }
    }
}

bool JsonStreamReader::atEnd()
{
    // White space may follow the last value; after an error the result is false even at the end of
    // the text.
    return !m_failed && !skipSpace();
}
