#include "importExport/PersonNameShapes.h"

#include <QSet>

#include <algorithm>

#include "shared/text/NameParser.h"

namespace PersonNameShapesWords {

// The small words that lead a family name or close the given names.
bool isParticle(const QString &word)
{
    static const QSet<QString> particles {"van", "von", "der",   "den", "de",    "du",  "le",
                                          "la",  "di",  "da",    "del", "della", "dos", "das",
                                          "ter", "ten", "ibn",   "bin", "al",    "el",  "y",
                                          "zu",  "dei", "degli", "des", "do",    "af",  "av"};
    return particles.contains(word.toLower());
}

// Words that join the words of a body's name, never a person's.
bool isConnector(const QString &word)
{
    // Not "in" nor "ten": they open Dutch family names ("in 't Veld").
    static const QSet<QString> connectors {"of",  "for", "and",  "the",    "&",
                                           "und", "für", "pour", "against"};
    return connectors.contains(word);
}

// Heads of the names of bodies.
bool isBodyWord(const QString &word)
{
    static const QSet<QString> words {
            "organization",  "organisation", "organizations", "institute",
            "institut",      "instituto",    "institutes",    "university",
            "universität",   "université",   "universidad",   "association",
            "society",       "council",      "committee",     "commission",
            "department",    "ministry",     "agency",        "foundation",
            "group",         "consortium",   "collaboration", "collaborative",
            "centre",        "center",       "centers",       "centres",
            "office",        "board",        "bureau",        "network",
            "corporation",   "corp",         "corp.",         "company",
            "inc",           "inc.",         "ltd",           "ltd.",
            "llc",           "gmbh",         "laboratory",    "laboratories",
            "services",      "federation",   "union",         "academy",
            "panel",         "trust",        "authority",     "team",
            "project",       "programme",    "program",       "school",
            "college",       "hospital",     "league",        "alliance",
            "investigators", "initiative",   "forum",         "administration",
            "government",    "nations",      "coalition",     "trialists",
            "taskforce",     "registry"};
    return words.contains(word.toLower());
}

QStringList wordsOf(const QString &text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "Ann", "Jean-Paul", "O'Neil", "SMITH", "J.", "J.-P.": letters with
// hyphens, apostrophes and full stops, a capital first.
bool isNameWord(const QString &word)
{
    if (word.isEmpty() || !word.at(0).isUpper())
        return false;
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.isLetter() || c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QChar(0x2019)
                || c == QLatin1Char('.');
    });
}

// "J.", "JP", "J.-P.": capitals only, at most three.
bool isInitials(const QString &word)
{
    int capitals = 0;
    for (const QChar c : word) {
        if (c.isUpper())
            ++capitals;
        else if (c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    }
    return capitals >= 1 && capitals <= 3;
}

bool isSuffix(const QString &part)
{
    static const QSet<QString> suffixes {"Jr", "Jr.", "Sr", "Sr.", "II", "III", "IV"};
    return suffixes.contains(part);
}

// One to four words, each a name word or a particle, one of them a name.
bool hasNameShape(const QString &part)
{
    const QStringList words = wordsOf(part);
    if (words.isEmpty() || words.size() > 4)
        return false;
    bool named = false;
    for (const QString &word : words) {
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
    const QStringList words = wordsOf(part);
    return words.size() >= 2 && hasNameShape(part) && isNameWord(words.first())
            && !isParticle(words.first()) && isNameWord(words.last()) && !isInitials(words.last());
}

// A family name alone: one word that is no initial.
bool isBareFamilyName(const QString &part)
{
    const QStringList words = wordsOf(part);
    return words.size() == 1 && isNameWord(words.first()) && !isInitials(words.first())
            && !words.first().contains(QLatin1Char('.'));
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
    const QStringList words = wordsOf(text);
    if (words.size() < 2)
        return false;
    return std::any_of(words.cbegin(), words.cend(), [](const QString &word) {
        QString bare = word;
        while (bare.endsWith(QLatin1Char(',')))
            bare.chop(1);
        return isConnector(bare) || isBodyWord(bare);
    });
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
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma < 0) {
        if (looksCorporate(name))
            return {name};
        return NameParser::parseName(name, NameParser::CommaSeparatedInput);
    }
    // "World Health Organization," is the comma form of a body's name.
    if (comma == name.size() - 1)
        return {name.left(comma).trimmed()};
    // More commas than "Family, Given, Jr." cannot be parted so that the
    // name reads back the same; nor can a family part with words that join
    // a body's name ("University of California, Berkeley").
    if (name.count(QLatin1Char(',')) >= 3)
        return {name};
    const QStringList words = wordsOf(name);
    if (std::any_of(words.cbegin(), words.cend(), [](const QString &word) {
            QString bare = word;
            while (bare.endsWith(QLatin1Char(',')))
                bare.chop(1);
            return isConnector(bare);
        }))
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
    QList<QStringList> people;
    if (text.contains(QLatin1Char(';'))) {
        for (const QString &piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList person = personOfText(piece);
            if (!person.isEmpty())
                people.append(person);
        }
        return people;
    }
    if (text.count(QLatin1Char(',')) < 3)
        return {personOfText(text)};

    QStringList parts;
    for (const QString &part : text.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    // "Ann Lee, Bo Ek, Tom Wu": a person each.
    if (std::all_of(parts.cbegin(), parts.cend(), isGivenFamilyName)) {
        for (const QString &part : qAsConst(parts))
            people.append(NameParser::parseName(part, NameParser::CommaSeparatedInput));
        return people;
    }
    // Family names only cannot tell a family name from a given one.
    if (std::all_of(parts.cbegin(), parts.cend(), isBareFamilyName))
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
        if (!hasNameShape(parts.at(i + 1)) || isSuffix(parts.at(i + 1)))
            return {{text}};
        QString person = parts.at(i) + QLatin1String(", ") + parts.at(i + 1);
        i += 2;
        if (i < parts.size() && isSuffix(parts.at(i))) {
            person += QLatin1String(", ") + parts.at(i);
            ++i;
        }
        people.append(NameParser::parseName(person, NameParser::CommaSeparatedInput));
    }
    return people;
}
