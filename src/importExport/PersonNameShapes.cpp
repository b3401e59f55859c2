#include "importExport/PersonNameShapes.h"

#include <QVector>

#include <algorithm>
#include <vector>

#include "shared/text/NameParser.h"

namespace PersonNameShapesWords {

// A word list sorted for lookups in the given letter case; made once.
class WordTable
{
public:
    WordTable(std::initializer_list<QLatin1String> words, Qt::CaseSensitivity cs)
        : m_words(words)
        , m_cs(cs)
    {
        std::sort(m_words.begin(), m_words.end(),
                  [cs](QLatin1String a, QLatin1String b) { return QString(a).compare(b, cs) < 0; });
    }

    bool contains(const QStringRef &word) const
    {
        const auto found = std::lower_bound(m_words.cbegin(), m_words.cend(), word,
                                            [this](QLatin1String entry, const QStringRef &w) {
                                                return w.compare(entry, m_cs) > 0;
                                            });
        return found != m_words.cend() && word.compare(*found, m_cs) == 0;
    }

private:
    std::vector<QLatin1String> m_words;
    Qt::CaseSensitivity m_cs;
};

// The small words that lead a family name or close the given names.
bool isParticle(const QStringRef &word)
{
    static const WordTable particles(
            {QLatin1String("van"), QLatin1String("von"), QLatin1String("der"),
             QLatin1String("den"), QLatin1String("de"),  QLatin1String("du"),
             QLatin1String("le"),  QLatin1String("la"),  QLatin1String("di"),
             QLatin1String("da"),  QLatin1String("del"), QLatin1String("della"),
             QLatin1String("dos"), QLatin1String("das"), QLatin1String("ter"),
             QLatin1String("ten"), QLatin1String("ibn"), QLatin1String("bin"),
             QLatin1String("al"),  QLatin1String("el"),  QLatin1String("y"),
             QLatin1String("zu"),  QLatin1String("dei"), QLatin1String("degli"),
             QLatin1String("des"), QLatin1String("do"),  QLatin1String("af"),
             QLatin1String("av")},
            Qt::CaseInsensitive);
    return particles.contains(word);
}

// Words that join the words of a body's name, never a person's. Not "in"
// nor "ten": they open Dutch family names ("in 't Veld").
bool isConnector(const QStringRef &word)
{
    // All are in small letters or "&": most words of a name are rejected
    // by their first letter.
    if (word.isEmpty() || word.at(0).isUpper())
        return false;
    static const WordTable connectors(
            {QLatin1String("of"), QLatin1String("for"), QLatin1String("and"), QLatin1String("the"),
             QLatin1String("&"), QLatin1String("und"), QLatin1String("f\xfcr"),
             QLatin1String("pour"), QLatin1String("against")},
            Qt::CaseSensitive);
    return connectors.contains(word);
}

// Heads of the names of bodies.
bool isBodyWord(const QStringRef &word)
{
    static const WordTable words({QLatin1String("organization"),
                                  QLatin1String("organisation"),
                                  QLatin1String("organizations"),
                                  QLatin1String("institute"),
                                  QLatin1String("institut"),
                                  QLatin1String("instituto"),
                                  QLatin1String("institutes"),
                                  QLatin1String("university"),
                                  QLatin1String("universit\xe4t"),
                                  QLatin1String("universit\xe9"),
                                  QLatin1String("universidad"),
                                  QLatin1String("association"),
                                  QLatin1String("society"),
                                  QLatin1String("council"),
                                  QLatin1String("committee"),
                                  QLatin1String("commission"),
                                  QLatin1String("department"),
                                  QLatin1String("ministry"),
                                  QLatin1String("agency"),
                                  QLatin1String("foundation"),
                                  QLatin1String("group"),
                                  QLatin1String("consortium"),
                                  QLatin1String("collaboration"),
                                  QLatin1String("collaborative"),
                                  QLatin1String("centre"),
                                  QLatin1String("center"),
                                  QLatin1String("centers"),
                                  QLatin1String("centres"),
                                  QLatin1String("office"),
                                  QLatin1String("board"),
                                  QLatin1String("bureau"),
                                  QLatin1String("network"),
                                  QLatin1String("corporation"),
                                  QLatin1String("corp"),
                                  QLatin1String("corp."),
                                  QLatin1String("company"),
                                  QLatin1String("inc"),
                                  QLatin1String("inc."),
                                  QLatin1String("ltd"),
                                  QLatin1String("ltd."),
                                  QLatin1String("llc"),
                                  QLatin1String("gmbh"),
                                  QLatin1String("laboratory"),
                                  QLatin1String("laboratories"),
                                  QLatin1String("services"),
                                  QLatin1String("federation"),
                                  QLatin1String("union"),
                                  QLatin1String("academy"),
                                  QLatin1String("panel"),
                                  QLatin1String("trust"),
                                  QLatin1String("authority"),
                                  QLatin1String("team"),
                                  QLatin1String("project"),
                                  QLatin1String("programme"),
                                  QLatin1String("program"),
                                  QLatin1String("school"),
                                  QLatin1String("college"),
                                  QLatin1String("hospital"),
                                  QLatin1String("league"),
                                  QLatin1String("alliance"),
                                  QLatin1String("investigators"),
                                  QLatin1String("initiative"),
                                  QLatin1String("forum"),
                                  QLatin1String("administration"),
                                  QLatin1String("government"),
                                  QLatin1String("nations"),
                                  QLatin1String("coalition"),
                                  QLatin1String("trialists"),
                                  QLatin1String("taskforce"),
                                  QLatin1String("registry")},
                                 Qt::CaseInsensitive);
    return words.contains(word);
}

// The blank-separated words of a text, without commas after them.
QVector<QStringRef> wordsOf(const QString &text)
{
    QVector<QStringRef> words = text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QStringRef &word : words) {
        while (word.endsWith(QLatin1Char(',')))
            word.chop(1);
    }
    return words;
}

// Whether a word of the text between from and size, without the commas
// after it, passes the test; allocates nothing, as most names hold no such
// word.
template<typename Test>
bool anyWord(const QString &text, Test test, int from = 0, int size = -1)
{
    if (size < 0)
        size = text.size();
    for (int start = from; start < size;) {
        while (start < size && text.at(start) == QLatin1Char(' '))
            ++start;
        int end = start;
        while (end < size && text.at(end) != QLatin1Char(' '))
            ++end;
        int last = end;
        while (last > start && text.at(last - 1) == QLatin1Char(','))
            --last;
        if (last > start && test(text.midRef(start, last - start)))
            return true;
        start = end;
    }
    return false;
}

// "Ann", "Jean-Paul", "O'Neil", "SMITH", "J.", "J.-P.": letters with
// hyphens, apostrophes and full stops, a capital first.
bool isNameWord(const QStringRef &word)
{
    if (word.isEmpty() || !word.at(0).isUpper())
        return false;
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.isLetter() || c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QChar(0x2019)
                || c == QLatin1Char('.');
    });
}

// "J.", "JP", "J.-P.": capitals only, at most three unless told.
bool isInitials(const QStringRef &word, int maxCapitals = 3)
{
    int capitals = 0;
    for (const QChar c : word) {
        if (c.isUpper())
            ++capitals;
        else if (c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    }
    return capitals >= 1 && capitals <= maxCapitals;
}

// One to four words, each a name word or a particle, one of them a name.
bool hasNameShape(const QString &part)
{
    const QVector<QStringRef> words = wordsOf(part);
    if (words.isEmpty() || words.size() > 4)
        return false;
    bool named = false;
    for (const QStringRef &word : words) {
        if (isBodyWord(word))
            return false;
        if (isNameWord(word))
            named = true;
        else if (!isParticle(word))
            return false;
    }
    return named;
}

// "Ann Lee", "Ann M. de la Cruz": given names first, then a family name
// that is no initial.
bool isGivenFamilyName(const QString &part)
{
    const QVector<QStringRef> words = wordsOf(part);
    return words.size() >= 2 && hasNameShape(part) && isNameWord(words.first())
            && !isParticle(words.first()) && isNameWord(words.last()) && !isInitials(words.last());
}

// A family name alone: one word that is no initial.
bool isBareFamilyName(const QString &part)
{
    const QVector<QStringRef> words = wordsOf(part);
    return words.size() == 1 && isNameWord(words.first()) && !isInitials(words.first())
            && !words.first().contains(QLatin1Char('.'));
}

// "JABC", "J.A.": the initials MEDLINE and others write after a family
// name, up to four.
bool isTrailingInitials(const QStringRef &word)
{
    return isInitials(word, 4);
}

// "LI", "WU", "ZHANG": a family name in capitals sounds as a word; "JK",
// "J." and "T" do not. Initials that do ("JA") need a whole line of them
// to be read so.
bool isCapitalsFamilyWord(const QStringRef &word)
{
    if (word.size() < 2)
        return false;
    bool vowel = false;
    for (const QChar c : word) {
        if (!c.isLetter() || !c.isUpper())
            return false;
        if (QStringLiteral("AEIOUY").contains(c))
            vowel = true;
    }
    return vowel;
}

bool isSuffixWord(const QStringRef &word)
{
    for (const char *suffix : {"Jr", "Jr.", "Sr", "Sr.", "II", "III", "IV"}) {
        if (word == QLatin1String(suffix))
            return true;
    }
    return false;
}

// The words of "Smith J Jr" without the suffix after the initials.
int wordsBeforeSuffix(const QVector<QStringRef> &words)
{
    return words.size() >= 3 && isSuffixWord(words.last()) ? words.size() - 1 : words.size();
}

// Where the initials after a family name start: "Smith J. A." and
// "Smith J A" give them apart.
int initialsStart(const QVector<QStringRef> &words, int count)
{
    int start = count - 1;
    while (start > 1 && isTrailingInitials(words.at(start - 1)))
        --start;
    return start;
}

// "Smith J", "Smith J. A.", "van der Berg JA", "Smith J Jr": a family name,
// the initials after it and maybe a suffix.
bool isFamilyInitials(const QString &part)
{
    const QVector<QStringRef> words = wordsOf(part);
    const int count = wordsBeforeSuffix(words);
    if (count < 2 || !isTrailingInitials(words.at(count - 1)))
        return false;
    bool named = false;
    for (int i = 0; i < initialsStart(words, count); ++i) {
        if (isBodyWord(words.at(i)))
            return false;
        if (isNameWord(words.at(i)) && !isInitials(words.at(i)))
            named = true;
        else if (!isParticle(words.at(i)))
            return false;
    }
    return named;
}

// "Wei LI", "Xiao Ming ZHANG": given names, then the family name in
// capitals.
bool isGivenCapitalsFamily(const QString &part)
{
    const QVector<QStringRef> words = wordsOf(part);
    return words.size() >= 2 && hasNameShape(part) && isNameWord(words.first())
            && !isParticle(words.first()) && !isTrailingInitials(words.first())
            && isCapitalsFamilyWord(words.last());
}

// "Smith J Jr" read in the comma form: "Doe JA" alone has two long words
// and would read as given name "Doe".
QStringList familyInitialsPerson(const QString &part)
{
    const QVector<QStringRef> words = wordsOf(part);
    const int count = wordsBeforeSuffix(words);
    const int start = initialsStart(words, count);
    QStringList family;
    for (int i = 0; i < start; ++i)
        family.append(words.at(i).toString());
    // The name parser parts up to three run-together initials; "JABC" too.
    QStringList initials;
    for (int i = start; i < count; ++i) {
        QString word = words.at(i).toString();
        if (!word.contains(QLatin1Char('.')) && !word.contains(QLatin1Char('-'))) {
            for (int k = word.size() - 1; k > 0; --k)
                word.insert(k, QLatin1Char(' '));
        }
        initials.append(word);
    }
    QString text
            = family.join(QLatin1Char(' ')) + QLatin1String(", ") + initials.join(QLatin1Char(' '));
    if (count < words.size())
        text += QLatin1String(", ") + words.last().toString();
    return NameParser::parseName(text, NameParser::CommaSeparatedInput);
}

// The most single-word parts a line of "Family, Given" pairs is read as.
const int maxBarePairParts = 16;

QString withoutTrailingCommas(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(','))
        --end;
    return text.left(end).trimmed();
}

// Whether each part between the commas has a person's name shape.
bool allPartsHaveNameShape(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        return part.trimmed().isEmpty() || hasNameShape(part);
    });
}

bool isBraced(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return false;
    // "{A} and {B}" opens and closes twice: not one braced text.
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('{'))
            ++depth;
        else if (text.at(i) == QLatin1Char('}') && --depth == 0 && i + 1 < text.size())
            return false;
    }
    return depth == 0;
}

} // namespace PersonNameShapesWords

bool PersonNameShapes::looksCorporate(const QString &text)
{
    using namespace PersonNameShapesWords;
    // One word is a name of its own ("Aristotle").
    if (!text.trimmed().contains(QLatin1Char(' ')))
        return false;
    return anyWord(text,
                   [](const QStringRef &word) { return isConnector(word) || isBodyWord(word); });
}

bool PersonNameShapes::isBodyNameWord(const QString &word)
{
    return PersonNameShapesWords::isBodyWord(QStringRef(&word));
}

QStringList PersonNameShapes::personOfText(const QString &text)
{
    using namespace PersonNameShapesWords;
    const QString name = text.trimmed();
    if (name.isEmpty())
        return {};
    // The exports brace a body's name that holds commas.
    if (isBraced(name))
        return {name.mid(1, name.size() - 2).trimmed()};
    // "World Health Organization," and "Ministry of Health, Labour and
    // Welfare," are the comma form of a body's name, whatever commas come
    // before the last; "Smith, John," is a person with a stray comma.
    if (name.endsWith(QLatin1Char(','))) {
        const QString body = withoutTrailingCommas(name);
        if (body.count(QLatin1Char(',')) == 0 || body.count(QLatin1Char(',')) > 2
            || !allPartsHaveNameShape(body))
            return {body};
        const QStringList person = personOfText(body);
        return person.size() > 1 ? person : QStringList {body};
    }
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma < 0) {
        if (looksCorporate(name))
            return {name};
        return NameParser::parseName(name, NameParser::CommaSeparatedInput);
    }
    // More commas than "Family, Given, Jr." cannot be parted so that the
    // name reads back the same; nor can a family part with words that join
    // a body's name ("University of California, Berkeley"). The given part
    // may hold them ("Pliny, the Elder"), but for the "and" of a list of
    // people ("Doe, Jane and Roe, Rick").
    if (name.count(QLatin1Char(',')) >= 3)
        return {name};
    if (anyWord(name, isConnector, 0, comma))
        return {name};
    // "Royal Society, the": a body's name with its article put last.
    const QStringRef family = name.leftRef(comma);
    if (family.contains(QLatin1Char(' ')) && anyWord(name, isBodyWord, 0, comma))
        return {name};
    if (!anyWord(
                name, [](const QStringRef &word) { return !isConnector(word); }, comma + 1))
        return {name};
    const auto joinsPeople = [](const QStringRef &word) {
        const QChar first = word.isEmpty() ? QChar() : word.at(0);
        if (first != QLatin1Char('a') && first != QLatin1Char('&') && first != QLatin1Char('u'))
            return false;
        return word == QLatin1String("and") || word == QLatin1String("&")
                || word == QLatin1String("und");
    };
    if (anyWord(name, joinsPeople, comma + 1))
        return {name};
    return NameParser::parseName(name, NameParser::CommaSeparatedInput);
}

QList<QStringList> PersonNameShapes::peopleOfLine(const QString &line)
{
    using namespace PersonNameShapesWords;
    const QString text = line.trimmed();
    if (text.isEmpty())
        return {};
    if (isBraced(text))
        return {personOfText(text)};
    if (text.endsWith(QLatin1Char(','))) {
        // "Smith, J., Doe, J.,": people with a stray comma after them. A
        // run of single words is a body's name or a list kept as written.
        const QString body = withoutTrailingCommas(text);
        if (body.count(QLatin1Char(',')) < 3 || !allPartsHaveNameShape(body))
            return {personOfText(text)};
        const QStringList parts = body.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (std::all_of(parts.cbegin(), parts.cend(),
                        [](const QString &part) { return isBareFamilyName(part.trimmed()); }))
            return {{body}};
        return peopleOfLine(body);
    }
    QList<QStringList> people;
    if (text.contains(QLatin1Char(';'))) {
        for (const QString &piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList person = personOfText(piece);
            if (!person.isEmpty())
                people.append(person);
        }
        return people;
    }
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    // "Smith J, Doe JA, Lee K": MEDLINE's family names with initials; no
    // person's comma form has initials on both sides of its commas. Where
    // every "initials" word sounds as a word ("Wei LI, Ming WU") the line
    // more likely gives family names in capitals after the given names.
    const auto familyInitials = [&parts] {
        return parts.size() > 1 && std::all_of(parts.cbegin(), parts.cend(), isFamilyInitials)
                && !std::all_of(parts.cbegin(), parts.cend(), isGivenCapitalsFamily);
    };
    const auto familyInitialsPeople = [&parts] {
        QList<QStringList> people;
        for (const QString &part : qAsConst(parts))
            people.append(familyInitialsPerson(part));
        return people;
    };
    if (text.count(QLatin1Char(',')) < 3)
        return familyInitials() ? familyInitialsPeople() : QList<QStringList> {personOfText(text)};

    // "Ann Lee, Bo Ek, Tom Wu": a person each.
    if (std::all_of(parts.cbegin(), parts.cend(), isGivenFamilyName)) {
        for (const QString &part : qAsConst(parts))
            people.append(NameParser::parseName(part, NameParser::CommaSeparatedInput));
        return people;
    }
    if (familyInitials())
        return familyInitialsPeople();
    const auto givenCapitals = [](const QString &part) {
        return isGivenFamilyName(part) || isGivenCapitalsFamily(part);
    };
    if (std::all_of(parts.cbegin(), parts.cend(), givenCapitals)) {
        for (const QString &part : qAsConst(parts)) {
            if (!isGivenCapitalsFamily(part)) {
                people.append(NameParser::parseName(part, NameParser::CommaSeparatedInput));
                continue;
            }
            // Parted here: the name parser reads "LI" as initials.
            QStringList person;
            for (const QStringRef &word : wordsOf(part))
                person.append(word.toString());
            people.append(person);
        }
        return people;
    }
    // Single words cannot tell a family name from a given one. A few in
    // pairs are the "Family, Given" people RIS writes ("Lee, Ann, Ek, Bo");
    // a long run of them is a list of family names, kept as written.
    if (std::all_of(parts.cbegin(), parts.cend(), isBareFamilyName)
        && (parts.size() % 2 != 0 || parts.size() > maxBarePairParts))
        return {{text}};
    // "Family, Given" pairs, a suffix after a pair, a family name alone at
    // the end; any other part and the line is kept as written.
    for (int i = 0; i < parts.size();) {
        if (!hasNameShape(parts.at(i)))
            return {{text}};
        if (i + 1 == parts.size()) {
            people.append({parts.at(i)});
            break;
        }
        if (!hasNameShape(parts.at(i + 1)) || isSuffixWord(QStringRef(&parts.at(i + 1))))
            return {{text}};
        QString person = parts.at(i) + QLatin1String(", ") + parts.at(i + 1);
        i += 2;
        if (i < parts.size() && isSuffixWord(QStringRef(&parts.at(i)))) {
            person += QLatin1String(", ") + parts.at(i);
            ++i;
        }
        people.append(NameParser::parseName(person, NameParser::CommaSeparatedInput));
    }
    return people;
}
