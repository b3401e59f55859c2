/*
 * Turns a typed search string into an OrQuery of AndQuery clauses, which hold field, value and
 * include flag. parseQuery prepares the text and runs a recursive descent over it: OR clauses, AND
 * clauses, terms, values, words. These steps share m_cursor and m_end, which point into m_query,
 * so m_query must not change while they run. They report bad input by throwing ParseException,
 * which parseQuery turns into stored error fields and an empty result.
 */
#include "SearchParser.h"

#include "libCorvanta/StringUtils.h"

namespace {

// Quotes and minus signs are not delimiters, so "e-mail" stays one word.
bool searchParserIsDelimiter(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(':');
}

} // namespace

// The minus goes before the field wherever it was typed: a query read from "title:-foo" is written
// as "-title:foo".
QString SearchParser::FieldQuery::toString() const
{
    QString result;
    if (!include)
        result += QLatin1Char('-');
    if (!field.isEmpty())
        result += field + QLatin1Char(':');
    return result + value;
}

QString SearchParser::AndQuery::toString() const
{
    QStringList parts;
    for (const FieldQuery &query : *this)
        parts.append(query.toString());
    return StringUtils::join(parts, QStringLiteral(" "));
}

QString SearchParser::OrQuery::toString() const
{
    QStringList parts;
    for (const AndQuery &query : *this)
        parts.append(query.toString());
    return StringUtils::join(parts, QStringLiteral(" "));
}

SearchParser::SearchParser() = default;

SearchParser::~SearchParser() = default;

SearchParser::OrQuery SearchParser::parseQuery(const QString &text)
{
    // Errors last until the next call, so an empty result can be told from a failed one by the
    // error type.
    m_errorType = ParseException::NoError;
    m_tokenError.clear();
    m_errorMessage.clear();

    // Text of nothing but quotes, asterisks and spaces is an empty query, not an error. The check
    // also ensures that m_query has a last character to look at below.
    QString significant = stripQueryOperators(text);
    significant.remove(QLatin1Char(' '));
    if (significant.isEmpty())
        return OrQuery();

    m_query = text;
    // The asterisk must come before the closing quote: an unfinished "foo ba with its opening
    // quote becomes a phrase ending in ba*. It also turns a trailing "or" into the value "or*", as
    // that no longer equals the keyword.
    if (m_smartPrefixSearch && m_query.at(m_query.size() - 1).isLetterOrNumber())
        m_query += QLatin1Char('*');
    if (m_query.count(QLatin1Char('"')) % 2 != 0)
        m_query += QLatin1Char('"');
    m_cursor = m_query.constData();
    m_end = m_cursor + m_query.size();

    try {
        OrQuery result = parseOrClauses();
        checkQuery(result);
        return result;
    } catch (const ParseException &exception) {
        m_errorType = exception.errorType();
        m_tokenError = exception.tokenError();
        m_errorMessage = exception.error();
        return OrQuery();
    }
}

QString SearchParser::stripQueryOperators(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('"'));
    result.remove(QLatin1Char('*'));
    return result;
}

bool SearchParser::isValidFieldName(const QString &) const
{
    return true;
}

// Runs inside parseQuery's try block, so a ParseException thrown from here becomes a stored error.
void SearchParser::checkQuery(const OrQuery &) { }

SearchParser::OrQuery SearchParser::parseOrClauses()
{
    OrQuery result;
    result.append(parseAndClause());
    while (!atEnd()) {
        consumeKeyword(QStringLiteral("OR"));
        const AndQuery clause = parseAndClause();
        // A clause can be empty without an error: in "a OR " only a space follows the keyword.
        if (!clause.isEmpty())
            result.append(clause);
    }
    return result;
}

SearchParser::AndQuery SearchParser::parseAndClause()
{
    AndQuery result;
    // The first term is never a keyword: "or" alone is searched for.
    result.append(parseTerm());
    while (!atEnd()) {
        if (peekCharacter().isSpace()) {
            ++m_cursor;
            continue;
        }
        const QChar *start = m_cursor;
        const QString word = parseWord().toUpper();
        m_cursor = start;
        if (word == QLatin1String("OR"))
            break;
        // AND is only skipped, since neighbouring terms are joined anyway: "a AND b" gives the
        // same clause as "a b".
        if (word == QLatin1String("AND"))
            consumeKeyword(QStringLiteral("AND"));
        else
            result.append(parseTerm());
    }
    return result;
}

QList<SearchParser::FieldQuery> SearchParser::parseTerm()
{
    // Looks ahead one word to see whether a colon follows, then rewinds. At the end of the text
    // parseWord throws, so a term must have something left to read.
    const QChar *start = m_cursor;
    parseWord();
    const QChar after = peekCharacter();
    m_cursor = start;

    QString field;
    bool negatedField = false;
    bool colonOwed = false;
    if (after == QLatin1Char(':')) {
        field = parseField();
        if (field.startsWith(QLatin1Char('-'))) {
            field.remove(0, 1);
            negatedField = true;
        }
        if (isValidFieldName(field)) {
            consumeCharacter(QLatin1Char(':'));
            // Allows "title: foo". With nothing after the colon, parseValue then fails at the end
            // of the text.
            consumeSpaces();
        } else {
            // Not a field: the prefix is read again as a value, and the
            // colon after it must still be consumed.
            m_cursor = start;
            negatedField = false;
            colonOwed = true;
        }
    }

    QList<FieldQuery> result;
    while (true) {
        bool negatedValue = false;
        FieldQuery query;
        query.field = field;
        query.value = parseValue(&negatedValue);
        // Two negations cancel out: "-title:-foo" includes foo, while "-title:foo" and
        // "title:-foo" exclude it.
        query.include = negatedValue == negatedField;
        if (!query.value.isEmpty())
            result.append(query);
        if (colonOwed) {
            consumeCharacter(QLatin1Char(':'));
            colonOwed = false;
        }
        // Values after a comma share the field: "title:a,-b" includes a and excludes b, both in
        // title. No spaces are skipped here, so in "title:a, b" the value after the comma is empty
        // and dropped, and b becomes a term without a field.
        if (!tryConsumeCharacter(QLatin1Char(',')))
            break;
    }
    return result;
}

QString SearchParser::parseField()
{
    return parseWord().toLower();
}

// Sets the flag only when it finds a minus, so the caller must pass it in as false.
QString SearchParser::parseValue(bool *negated)
{
    const QChar c = consumeCharacter();
    if (c == QLatin1Char('"')) {
        // The phrase keeps both its quotes, which tells it from a plain word later on.
        QString phrase = c;
        QChar next;
        do {
            next = consumeCharacter();
            phrase += next;
        } while (next != QLatin1Char('"'));
        return phrase;
    }
    if (c == QLatin1Char('-')) {
        *negated = true;
        return parseWord();
    }
    // Gives back the character that was only inspected, as it belongs to the word.
    --m_cursor;
    return parseWord();
}

// Throws at the end of the text, but on a delimiter returns an empty word and leaves the cursor in
// place, so callers must move past delimiters themselves.
QString SearchParser::parseWord()
{
    if (atEnd())
        consumeCharacter();
    const QChar *start = m_cursor;
    while (!atEnd() && !searchParserIsDelimiter(*m_cursor))
        ++m_cursor;
    return QString(start, static_cast<int>(m_cursor - start));
}

void SearchParser::consumeKeyword(const QString &keyword)
{
    const QString word = parseWord();
    if (word.compare(keyword, Qt::CaseInsensitive) != 0)
        throw ParseException(m_cursor, m_end, word, keyword);
}

QChar SearchParser::consumeCharacter()
{
    if (atEnd())
        throw ParseException(m_cursor, m_end, QStringLiteral("EOF"), QStringLiteral("<character>"));
    return *m_cursor++;
}

void SearchParser::consumeCharacter(QChar expected)
{
    const QChar c = consumeCharacter();
    if (c != expected)
        throw ParseException(m_cursor, m_end, QString(c), QString(expected));
}

bool SearchParser::tryConsumeCharacter(QChar c)
{
    if (atEnd() || *m_cursor != c)
        return false;
    ++m_cursor;
    return true;
}

// The null character returned at the end is neither a space nor a colon, so callers can compare it
// without checking for the end.
QChar SearchParser::peekCharacter() const
{
    return atEnd() ? QChar() : *m_cursor;
}

void SearchParser::consumeSpaces()
{
    while (!atEnd() && m_cursor->isSpace())
        ++m_cursor;
}
