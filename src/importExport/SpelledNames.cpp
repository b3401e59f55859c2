#include "importExport/SpelledNames.h"

#include "data/NameSpellings.h"

#include <algorithm>

namespace {

bool startsLowerCase(const QString &word)
{
    return !word.isEmpty() && word.at(0).isLower();
}

// BibTeX would take a lower-case word of a family name for a particle, and
// "and" or a comma for the end of the name: braced, it is read whole.
bool bibtexPartsFamily(const QString &family)
{
    if (family.contains(QLatin1Char(',')))
        return true;
    for (const QString &word : family.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (startsLowerCase(word) || word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool containsAnd(const QString &text)
{
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A biblatex key's value, braced where a comma or "=" would end it.
QString keyedValue(const QString &value)
{
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('='))
        || value != value.trimmed())
        return QLatin1Char('{') + value + QLatin1Char('}');
    return value;
}

// Whether the first count words joined by blanks are text.
bool joinsTo(const QStringList &words, int count, const QString &text)
{
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (at >= text.size() || text.at(at) != QLatin1Char(' '))
                return false;
            ++at;
        }
        const QString &word = words.at(i);
        if (text.midRef(at, word.size()) != word)
            return false;
        at += word.size();
    }
    return at == text.size();
}

} // namespace

SpelledNames::NameParts SpelledNames::partsOf(const QVariantMap &name)
{
    NameParts parts;
    parts.family = name.value(QStringLiteral("family")).toString();
    parts.given = name.value(QStringLiteral("given")).toString();
    parts.nonDropping = name.value(QStringLiteral("non-dropping-particle")).toString();
    parts.dropping = name.value(QStringLiteral("dropping-particle")).toString();
    parts.suffix = name.value(QStringLiteral("suffix")).toString();
    parts.commaSuffix = name.value(QStringLiteral("comma-suffix")).toBool();
    return parts;
}

QVariantMap SpelledNames::spellingOf(const QStringList &person, const NameParts &parts)
{
    QVariantMap spelled;
    // Given and family names alone, as most are, make the person {given,
    // family}: compared as they stand, without building it.
    if (parts.nonDropping.isEmpty() && parts.dropping.isEmpty() && parts.suffix.isEmpty()
        && !parts.given.isEmpty() && !parts.family.isEmpty()) {
        if (person.size() < 2 || person.constLast() != parts.family
            || !joinsTo(person, person.size() - 1, parts.given))
            return spelled;
        DocumentToCiteprocJson::recordedPerson(parts, &spelled);
        return spelled;
    }
    // The same text, however the given names were split into words.
    const QStringList made = DocumentToCiteprocJson::personFromParts(parts);
    const auto givenNames = [](const QStringList &name) {
        return name.mid(0, name.size() - 1).join(QLatin1Char(' '));
    };
    if (person.isEmpty() || made.isEmpty() || made.constLast() != person.constLast()
        || givenNames(made) != givenNames(person))
        return spelled;
    DocumentToCiteprocJson::recordedPerson(parts, &spelled);
    return spelled;
}

QString SpelledNames::bibtexName(const NameParts &parts,
                                 const std::function<QString(const QString &)> &encode)
{
    // Only a particle of small words is BibTeX's "von"; a capitalised one
    // ("La Fontaine") or one written against the name ("d'Alembert") is
    // read as part of the family name, and a dropping one that is not a
    // "von" goes with the given names, as the library writes it.
    const auto isVon = [](const QString &particle) {
        const QStringList words = particle.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return !words.isEmpty() && !DocumentToCiteprocJson::particleJoinsName(particle)
                && !particle.contains(QLatin1Char(','))
                && std::all_of(words.cbegin(), words.cend(), startsLowerCase);
    };
    QString family = parts.family;
    QString given = parts.given;
    QStringList von;
    if (!family.isEmpty() && !parts.dropping.isEmpty() && isVon(parts.dropping))
        von << parts.dropping.trimmed();
    else if (!parts.dropping.isEmpty())
        given = given.isEmpty() ? parts.dropping : given + QLatin1Char(' ') + parts.dropping;
    if (!family.isEmpty() && isVon(parts.nonDropping)) {
        von << parts.nonDropping.trimmed();
    } else if (!parts.nonDropping.isEmpty()) {
        NameParts joined;
        joined.family = family;
        joined.nonDropping = parts.nonDropping;
        family = DocumentToCiteprocJson::personFromParts(joined).value(0);
    }
    const auto grouped = [&encode](const QString &text) {
        return QLatin1Char('{') + encode(text) + QLatin1Char('}');
    };
    // Given names alone, or a suffix without them, have no BibTeX form of
    // their own: the name is one braced word, which readers take whole.
    if (family.isEmpty())
        return given.isEmpty() ? QString() : grouped(given);
    if (given.isEmpty() && !parts.suffix.isEmpty()) {
        NameParts whole = parts;
        whole.given.clear();
        whole.dropping.clear();
        return grouped(DocumentToCiteprocJson::personFromParts(whole).value(0));
    }
    QString name;
    if (!von.isEmpty())
        name = encode(von.join(QLatin1Char(' '))) + QLatin1Char(' ');
    name += bibtexPartsFamily(family) || family.contains(QLatin1Char(' ')) ? grouped(family)
                                                                           : encode(family);
    // A comma or "and" would end the part or the name.
    const auto part = [&](const QString &text) {
        return text.contains(QLatin1Char(',')) || containsAnd(text) ? grouped(text) : encode(text);
    };
    if (!parts.suffix.isEmpty())
        name += QStringLiteral(", ") + part(parts.suffix);
    if (!given.isEmpty())
        name += QStringLiteral(", ") + part(given);
    return name;
}

QString SpelledNames::keyedName(const NameParts &parts,
                                const std::function<QString(const QString &)> &encode)
{
    QStringList keyed;
    const auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            keyed << QLatin1String(key) + QLatin1Char('=') + keyedValue(encode(value));
    };
    add("family", parts.family);
    add("given", parts.given);
    QString prefix = parts.dropping;
    if (!parts.nonDropping.isEmpty())
        prefix = prefix.isEmpty() ? parts.nonDropping
                                  : prefix + QLatin1Char(' ') + parts.nonDropping;
    add("prefix", prefix);
    if (!prefix.isEmpty())
        keyed << (parts.nonDropping.isEmpty() ? QStringLiteral("useprefix=false")
                                              : QStringLiteral("useprefix=true"));
    add("suffix", parts.suffix);
    return keyed.join(QStringLiteral(", "));
}

QString SpelledNames::commaFormWithSuffix(const NameParts &parts)
{
    if (parts.suffix.isEmpty() || parts.given.isEmpty() || parts.family.isEmpty()
        || parts.suffix.contains(QLatin1Char(',')) || parts.given.contains(QLatin1Char(',')))
        return QString();
    QString family = parts.family;
    if (!parts.nonDropping.isEmpty())
        family = DocumentToCiteprocJson::particleJoinsName(parts.nonDropping)
                ? parts.nonDropping + family
                : parts.nonDropping.trimmed() + QLatin1Char(' ') + family;
    QString given = parts.given;
    if (!parts.dropping.isEmpty())
        given += QLatin1Char(' ') + parts.dropping;
    return QStringLiteral("%1, %2, %3").arg(family, given, parts.suffix);
}

QVariantMap SpelledNames::spellingOfCommaForm(const QString &text, const QStringList &person)
{
    // Most names hold one comma or none: told before splitting them.
    if (text.count(QLatin1Char(',')) != 2)
        return QVariantMap();
    const QStringList pieces = text.split(QLatin1Char(','));
    NameParts parts;
    parts.family = pieces.at(0).trimmed();
    parts.given = pieces.at(1).trimmed();
    parts.suffix = pieces.at(2).trimmed();
    if (parts.family.isEmpty() || parts.given.isEmpty() || parts.suffix.isEmpty())
        return QVariantMap();
    // "King, Jr., Martin Luther" puts the suffix first, as the exports
    // write one the rules read: the rules read it.
    if (DocumentToCiteprocJson::isNameSuffix(parts.given, true)
        && !DocumentToCiteprocJson::isNameSuffix(parts.suffix, true))
        return QVariantMap();
    // The particles go by the rules, as in the plain form: only the
    // suffix is the form's own.
    const QVariantMap byRules = DocumentToCiteprocJson::personByRules({parts.given, parts.family});
    parts.nonDropping = byRules.value(QStringLiteral("non-dropping-particle")).toString();
    if (!parts.nonDropping.isEmpty())
        parts.family = byRules.value(QStringLiteral("family")).toString();
    return spellingOf(person, parts);
}

void SpelledNames::keep(const Document::Pointer &document, DocumentEnums::Field field,
                        const QList<QStringList> &people, const QVector<QVariantMap> &spelled)
{
    NameSpellings spellings = document->nameSpellings();
    const bool any = std::any_of(spelled.cbegin(), spelled.cend(),
                                 [](const QVariantMap &parts) { return !parts.isEmpty(); });
    if (!any && !spellings.hasField(field))
        return;
    spellings.setList(field, people, spelled);
    document->setNameSpellings(spellings);
}
