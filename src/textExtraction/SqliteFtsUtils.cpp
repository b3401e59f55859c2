/*
 * Turns search expressions into SQL that SQLite's standard full-text syntax can run, and turns
 * what SQLite reports back into QString terms. A search text is split into words, grouped into
 * alternatives at each OR, optionally joined again into a single MATCH, and then written and bound
 * as one statement. The numbers given to the alternatives tie the placeholders in the statement to
 * the values bound later, so both steps must get the same list. Whether the linked library reads
 * the standard syntax at all is tested once on a small in-memory table.
 */
#include "SqliteFtsUtils.h"

#include "shared/sqlite/SqliteQuery.h"

#include <QDebug>
#include <QRegularExpression>

#include <limits>

// The schema of an index stores this name when its tables are created, so a change here reaches
// new index files only.
const QString SqliteFtsUtils::STANDARD_TOKENIZER = QStringLiteral("unicode61");

namespace {

// The words of a match text in the enhanced syntax: split at blanks outside
// double quotes, a quoted phrase staying one word.
QStringList splitMatchWords(const QString &expression)
{
    // The quotes stay in the words, because isPhrase looks for them and the MATCH needs them.
    // After an unclosed quote the rest of the text is one word.
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : expression) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(' ') && !quoted) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool isPhrase(const QString &value)
{
    // Only the first character counts; a closing quote is not checked here.
    return value.startsWith(QLatin1Char('"'));
}

// In the standard syntax a "-" in front of a token excludes it, also inside
// a word ("heart-attack" would read as heart NOT attack). The tokenizer
// treats the hyphen as a separator anyway, so a blank keeps the words and
// drops the operator.
QString bareTerm(const QString &value)
{
    QString term = value;
    term.replace(QLatin1Char('-'), QLatin1Char(' '));
    return term.simplified();
}

QVector<qint64> probeDocids(SqliteDatabase::Pointer database, const QString &match)
{
    QVector<qint64> docids;
    SqliteQuery query(database);
    if (!query.prepare(QStringLiteral(
                "SELECT docid FROM temp.syntaxProbe WHERE content MATCH :query ORDER BY docid"))
        || !query.bindValue(":query", match) || !query.exec()) {
        // No row has docid -1, so a failed query can never equal a result the probe expects.
        return {-1};
    }
    while (query.next())
        docids.append(query.value(0).toLongLong());
    return docids;
}

// Runs two queries whose results differ between the syntaxes. With the rows "alpha" and "alpha
// beta", the standard syntax reads the first query as (alpha OR gamma) AND beta and finds row 2
// only. Any failure on the way, such as a build without FTS4, also counts as "not standard".
bool probeStandardQuerySyntax()
{
    SqliteDatabase::Pointer database = SqliteDatabase::create();
    if (!database->open(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                        SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr)) {
        return false;
    }
    SqliteQuery query(database);
    if (!query.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.syntaxProbe USING fts4(content)"))
        || !query.exec(
                QStringLiteral("INSERT INTO temp.syntaxProbe (docid, content) VALUES (1, 'alpha')"))
        || !query.exec(QStringLiteral(
                "INSERT INTO temp.syntaxProbe (docid, content) VALUES (2, 'alpha beta')"))) {
        return false;
    }
    // Standard syntax: OR binds tighter than the implicit AND, and "-"
    // excludes. The enhanced syntax would find 1 and 2, then only 2.
    return probeDocids(database, QStringLiteral("alpha OR gamma beta")) == QVector<qint64> {2}
    && probeDocids(database, QStringLiteral("alpha -beta")) == QVector<qint64> {1};
}

} // namespace

QString SqliteFtsUtils::MatchAlternative::exclusionExpression() const
{
    // OR is enough here because each operand is a single phrase. Bare entries get quotes: by pass
    // and "heart attack" become "by pass" OR "heart attack". Without the quotes, by and pass would
    // be separate terms.
    QStringList phrases;
    for (const QString &phrase : excludedPhrases)
        phrases.append(isPhrase(phrase) ? phrase : QLatin1Char('"') + phrase + QLatin1Char('"'));
    return phrases.join(QLatin1String(" OR "));
}

int SqliteFtsUtils::utf8Bytes(unsigned int codePoint)
{
    // The limits are those of the UTF-8 scheme with up to six bytes. Text from a QString stays at
    // four or below; a value with the top bit set has no encoding and counts 0.
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    if (codePoint < 0x200000)
        return 4;
    if (codePoint < (1u << 26))
        return 5;
    if (static_cast<int>(codePoint) < 0)
        return 0;
    return 6;
}

int SqliteFtsUtils::utf8ToUtf16Pos(const QString &text, int bytes)
{
    int count = 0;
    int i = 0;
    while (i < text.size()) {
        // Tested before each character, so an offset inside a character moves on to the next one,
        // and an offset past the end gives the text's length. In "été" byte 3 is position 2: the
        // first letter takes two bytes, the "t" one.
        if (count >= bytes)
            return i;
        unsigned int codePoint = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            // A surrogate pair is one character of four bytes but two QString positions. Counted
            // separately, the halves would add three bytes each and shift all later positions.
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        ++i;
        count += utf8Bytes(codePoint);
    }
    return text.size();
}

QVector<int> SqliteFtsUtils::splitNumberList(const QString &text)
{
    // Read for every row a search finds: numbers and blanks are taken in one
    // pass; anything else goes the long way, toInt's way.
    QVector<int> numbers;
    // A number takes at least one digit and a blank, so this is enough: "0 0 4 5" has 7 characters
    // and room for 4 numbers.
    numbers.reserve(text.size() / 2 + 1);
    qint64 value = 0;
    bool inNumber = false;
    bool plain = true;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            value = value * 10 + (c.unicode() - '0');
            inNumber = true;
            // Tested after every digit, so the 64-bit value itself cannot overflow, however long
            // the number is.
            if (value > std::numeric_limits<int>::max()) {
                plain = false;
                break;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inNumber)
                numbers.append(int(value));
            value = 0;
            inNumber = false;
        } else {
            plain = false;
            break;
        }
    }
    if (plain) {
        if (inNumber)
            numbers.append(int(value));
        return numbers;
    }
    // Starts over, dropping what the fast pass had collected. A part that is no int becomes 0 and
    // keeps its place, so "1 x 3" gives 1, 0, 3 and the groups a caller reads by position do not
    // shift.
    numbers.clear();
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    numbers.reserve(parts.size());
    for (const QString &part : parts)
        numbers.append(part.toInt());
    return numbers;
}

QStringList SqliteFtsUtils::tokenizeString(SqliteDatabase::Pointer database,
                                           const QString &tokenizer, const QString &text,
                                           TokenizeResult mode)
{
    Q_UNUSED(database)
    // The name becomes part of a statement: only a plain identifier may pass.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The virtual table is created in a database of its own, so nothing is written to the
    // caller's, and the table goes away with the connection.
    SqliteDatabase::Pointer memory = SqliteDatabase::create();
    if (!identifier.match(tokenizer).hasMatch()
        || !memory->open(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                         SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr)) {
        qWarning() << "Unable to find SQLite tokenizer" << tokenizer;
        return {};
    }

    SqliteQuery query(memory);
    if (!query.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.tokens USING fts3tokenize(%1)")
                            .arg(tokenizer))) {
        qWarning() << "Unable to create tokenizer" << tokenizer;
        return {};
    }
    // The start and end columns count UTF-8 bytes, so the source words are cut from these bytes
    // and not from the QString, where any character beyond ASCII would shift them.
    const QByteArray input = text.toUtf8();
    if (!query.prepare(QStringLiteral(
                "SELECT token, start, \"end\" FROM temp.tokens WHERE input = :input"))
        || !query.bindValue(":input", text) || !query.exec()) {
        qWarning() << "Unable to open tokenizer module" << tokenizer;
        return {};
    }

    QStringList words;
    while (query.next()) {
        if (mode == SourceText) {
            const int start = query.value(1).toInt();
            const int end = query.value(2).toInt();
            words.append(QString::fromUtf8(input.mid(start, end - start)));
        } else {
            words.append(query.value(0).toString());
        }
    }
    return words;
}

SqliteFtsUtils::MatchAlternative SqliteFtsUtils::matchAlternative(const QStringList &included,
                                                                  const QStringList &excluded,
                                                                  int alternative)
{
    MatchAlternative result;
    result.alternative = alternative;
    QStringList terms;
    for (const QString &value : included) {
        const QString term = isPhrase(value) ? value : bareTerm(value);
        if (!term.isEmpty())
            terms.append(term);
    }
    // Must come before the exclusions: with only "-term" parts the expression would not be empty,
    // and callers would run a MATCH that includes nothing.
    if (terms.isEmpty())
        return result;
    for (const QString &value : excluded) {
        const QString term = isPhrase(value) ? value : bareTerm(value);
        if (term.isEmpty())
            continue;
        // "-" reaches one token only. An excluded by-pass has become by pass, and "-by pass" would
        // exclude by but require pass, so it is kept as a phrase for the separate MATCH.
        if (isPhrase(term) || term.contains(QLatin1Char(' ')))
            result.excludedPhrases.append(term);
        else
            terms.append(QLatin1Char('-') + term);
    }
    // Included heart with excluded attack and "by pass" gives the expression heart -attack and one
    // excluded phrase.
    result.expression = terms.join(QLatin1Char(' '));
    return result;
}

QVector<SqliteFtsUtils::MatchAlternative>
SqliteFtsUtils::parseMatchExpression(const QString &expression)
{
    QVector<MatchAlternative> alternatives;
    QStringList included;
    QStringList excluded;
    int alternative = 0;
    bool negated = false;
    const auto addAlternative = [&] {
        // The number goes up even when the alternative is dropped, so it stays the position in the
        // query: "NOT a OR b" gives one alternative, numbered 1.
        const MatchAlternative result = matchAlternative(included, excluded, alternative++);
        if (!result.expression.isEmpty())
            alternatives.append(result);
        included.clear();
        excluded.clear();
        negated = false;
    };
    for (const QString &word : splitMatchWords(expression)) {
        if (word == QLatin1String("OR")) {
            addAlternative();
        } else if (word == QLatin1String("NOT")) {
            // Holds for the next word only: "a NOT b c" includes a and c and excludes b. An OR in
            // between cancels it.
            negated = true;
        } else {
            (negated ? excluded : included).append(word);
            negated = false;
        }
    }
    // No OR follows the last alternative, so it is added here. An empty expression adds nothing
    // and gives an empty list.
    addAlternative();
    return alternatives;
}

QString SqliteFtsUtils::alternativesStatement(const QVector<MatchAlternative> &alternatives,
                                              const QString &select, const QString &exclusion,
                                              const QString &compound)
{
    QStringList parts;
    for (const MatchAlternative &alternative : alternatives) {
        // Every %1 in the template becomes the alternative's number, so alternative 2 gets :query2
        // and :excluded2, the names that bindAlternatives builds.
        QString part = select.arg(alternative.alternative);
        if (!alternative.excludedPhrases.isEmpty())
            part += exclusion.arg(alternative.alternative);
        parts.append(part);
    }
    return parts.join(QLatin1Char(' ') + compound + QLatin1Char(' '));
}

bool SqliteFtsUtils::bindAlternatives(SqliteQuery *query,
                                      const QVector<MatchAlternative> &alternatives)
{
    bool ok = true;
    for (const MatchAlternative &alternative : alternatives) {
        const QString suffix = QString::number(alternative.alternative);
        ok = ok && query->bindValue(QStringLiteral(":query") + suffix, alternative.expression);
        // The same condition as in alternativesStatement, since the :excluded placeholder exists
        // only then. After a first failure nothing more is bound.
        if (!alternative.excludedPhrases.isEmpty())
            ok = ok
                    && query->bindValue(QStringLiteral(":excluded") + suffix,
                                        alternative.exclusionExpression());
    }
    return ok;
}

bool SqliteFtsUtils::hasStandardQuerySyntax()
{
    // The first caller runs the probe and initialization happens once even with several threads. A
    // negative result also stays for the life of the process.
    static const bool standard = probeStandardQuerySyntax();
    return standard;
}

QString SqliteFtsUtils::querySyntaxError()
{
    return QStringLiteral(
            "The SQLite library does not read full-text queries in the standard syntax");
}

QString SqliteFtsUtils::noTermError()
{
    return QStringLiteral("The search has no term to look for");
}

QVector<SqliteFtsUtils::MatchAlternative>
SqliteFtsUtils::joinAlternatives(const QVector<MatchAlternative> &alternatives)
{
    if (alternatives.size() < 2)
        return alternatives;
    QStringList terms;
    for (const MatchAlternative &alternative : alternatives) {
        const QString &term = alternative.expression;
        // One alternative that does not qualify sends the whole list back. Joining heart attack
        // with stroke would give "heart attack OR stroke", which the standard syntax reads as
        // heart AND (attack OR stroke).
        if (!alternative.excludedPhrases.isEmpty() || term.isEmpty())
            return alternatives;
        const int quotes = term.count(QLatin1Char('"'));
        // Exactly two quotes, one at each end, means a single phrase; two phrases in a row have
        // four and are refused.
        const bool phrase = quotes == 2 && isPhrase(term) && term.endsWith(QLatin1Char('"'));
        // A bare term must stay one term: no blank, no exclusion and no
        // word the syntax reads as an operator.
        const bool bare = quotes == 0 && !term.contains(QLatin1Char(' '))
                && !term.startsWith(QLatin1Char('-')) && term != QLatin1String("OR")
                && term != QLatin1String("AND") && term != QLatin1String("NOT")
                && !term.startsWith(QLatin1String("NEAR"));
        if (!phrase && !bare)
            return alternatives;
        terms.append(term);
    }
    MatchAlternative joined;
    // heart, "by pass" and card* become heart OR "by pass" OR card*. The result has no excluded
    // phrases, so its statement gets no exclusion condition.
    joined.expression = terms.join(QLatin1String(" OR "));
    joined.alternative = alternatives.first().alternative;
    return {joined};
}
