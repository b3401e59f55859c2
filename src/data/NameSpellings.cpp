/*
 * Remembers a map of parts for single names in lists of people. A person is a list of strings
 * whose last entry is the family name, and a spelling is found by field, given names, family name
 * and occurrence, which counts equal names in a list from 0. Because occurrences depend on the
 * list, followList() and followOrigins() read the parts against the old list with partsOfList()
 * and number them anew for the new one with setList().
 */
#include "data/NameSpellings.h"

#include <QHash>

#include <algorithm>

namespace {

// The person's given names joined with one blank, compared in place.
bool sameGivenNames(const QString &text, const QStringList &person)
{
    // Walks along the text without building the joined string. For "Ann", "B.", "Lee" and the text
    // "Ann B.", it moves from 0 to 3, over the blank to 4 and on to 6, the end, so the names
    // match.
    int at = 0;
    for (int i = 0; i + 1 < person.size(); ++i) {
        const QString &word = person.at(i);
        if (i > 0) {
            if (at >= text.size() || text.at(at) != QLatin1Char(' '))
                return false;
            ++at;
        }
        if (text.midRef(at, word.size()) != word)
            return false;
        at += word.size();
    }
    return at == text.size();
}

QString givenNamesOf(const QStringList &person)
{
    // Callers rule out an empty person first. A person with just a family name gives empty text.
    return person.mid(0, person.size() - 1).join(QLatin1Char(' '));
}

// A name's text as a spelling keeps it: the given names joined with one
// blank, then the family name.
QString textOf(const QString &given, const QString &family)
{
    return given + QChar(0x1f) + family;
}

} // namespace

// Empty parts remove the entry, and a match is updated in place, so there is at most one entry per
// key and none with empty parts.
void NameSpellings::set(Field field, int occurrence, const QString &given, const QString &family,
                        const QVariantMap &parts)
{
    for (int i = 0; i < m_spellings.size(); ++i) {
        const Spelling &spelling = m_spellings.at(i);
        if (spelling.field != field || spelling.occurrence != occurrence
            || spelling.family != family || spelling.given != given)
            continue;
        if (parts.isEmpty())
            m_spellings.remove(i);
        else if (spelling.parts != parts)
            m_spellings[i].parts = parts;
        return;
    }
    if (!parts.isEmpty())
        m_spellings.append({field, occurrence, given, family, parts});
}

// An empty map means that there is no spelling, since empty parts are not stored.
QVariantMap NameSpellings::partsOf(Field field, int occurrence, const QString &given,
                                   const QString &family) const
{
    for (const Spelling &spelling : m_spellings) {
        if (spelling.field == field && spelling.occurrence == occurrence
            && spelling.family == family && spelling.given == given)
            return spelling.parts;
    }
    return QVariantMap();
}

// The result is either empty, when no name has a spelling, or exactly as long as people, with
// empty maps for names without one.
QVector<QVariantMap> NameSpellings::partsOfList(Field field, const QList<QStringList> &people) const
{
    // By family name first: a list of thousands of names, each of its own
    // spelling, is read in one pass.
    QMultiHash<QString, const Spelling *> byFamily;
    for (const Spelling &spelling : m_spellings) {
        if (spelling.field == field)
            byFamily.insert(spelling.family, &spelling);
    }
    if (byFamily.isEmpty())
        return {};
    QVector<QVariantMap> parts(people.size());
    // Occurrences are counted only for the names that have a spelling.
    QHash<QString, int> seen;
    bool any = false;
    for (int i = 0; i < people.size(); ++i) {
        const QStringList &person = people.at(i);
        if (person.isEmpty())
            continue;
        // Stays null until a spelling matches the name. With "Ann Lee" listed twice and a spelling
        // for occurrence 1, the first entry compares with 0 and gets nothing, the second compares
        // with 1 and gets the parts.
        int *occurrence = nullptr;
        for (auto it = byFamily.constFind(person.constLast());
             it != byFamily.constEnd() && it.key() == person.constLast(); ++it) {
            const Spelling *spelling = it.value();
            if (!sameGivenNames(spelling->given, person))
                continue;
            if (!occurrence)
                occurrence = &seen[textOf(spelling->given, spelling->family)];
            if (spelling->occurrence == *occurrence) {
                parts[i] = spelling->parts;
                any = true;
            }
        }
        // Counted up only after all spellings of the name were compared, so each of them sees the
        // same occurrence.
        if (occurrence)
            ++*occurrence;
    }
    return any ? parts : QVector<QVariantMap>();
}

void NameSpellings::setList(Field field, const QList<QStringList> &people,
                            const QVector<QVariantMap> &parts)
{
    // The field starts over: entries for names that are not in people go as well.
    m_spellings.erase(
            std::remove_if(m_spellings.begin(), m_spellings.end(),
                           [field](const Spelling &spelling) { return spelling.field == field; }),
            m_spellings.end());
    QHash<QString, int> seen;
    for (int i = 0; i < people.size() && i < parts.size(); ++i) {
        const QStringList &person = people.at(i);
        if (person.isEmpty())
            continue;
        const QString given = givenNamesOf(person);
        // Names without parts are counted too, or a spelling on the second "Ann Lee" would be
        // stored as occurrence 0 and move to the first.
        int &count = seen[textOf(given, person.constLast())];
        if (!parts.at(i).isEmpty())
            m_spellings.append({field, count, given, person.constLast(), parts.at(i)});
        ++count;
    }
}

void NameSpellings::followList(Field field, const QList<QStringList> &before,
                               const QList<QStringList> &after)
{
    // Parts that match none of the names before were set for the new list.
    const QVector<QVariantMap> was = partsOfList(field, before);
    if (was.isEmpty())
        return;
    int prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Limited to what the prefix left over. From two equal names to one, the prefix takes one and
    // the suffix has to stay 0, or the remaining name would be matched twice.
    int suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    QVector<QVariantMap> parts(after.size());
    for (int i = 0; i < prefix; ++i)
        parts[i] = was.at(i);
    for (int i = 0; i < suffix; ++i)
        parts[after.size() - 1 - i] = was.at(before.size() - 1 - i);
    // Between prefix and suffix, parts follow the name wherever it moved: from A, B, C, D to A, C,
    // B, D, the entries B and C swap with their parts. Equal names are served in their old order,
    // and a name that was altered finds no match and loses its parts.
    QHash<QString, QList<QVariantMap>> replaced;
    for (int i = prefix; i < before.size() - suffix; ++i) {
        if (!before.at(i).isEmpty())
            replaced[textOf(givenNamesOf(before.at(i)), before.at(i).constLast())].append(
                    was.at(i));
    }
    for (int i = prefix; i < after.size() - suffix && !replaced.isEmpty(); ++i) {
        if (after.at(i).isEmpty())
            continue;
        const auto it = replaced.find(textOf(givenNamesOf(after.at(i)), after.at(i).constLast()));
        if (it != replaced.end() && !it->isEmpty())
            parts[i] = it->takeFirst();
    }
    setList(field, after, parts);
}

// For callers that know where each entry came from: origins gives, for each index in after, the
// index in before. An index out of range, such as -1, marks an entry without origin, and parts are
// carried over only if the name itself is unchanged.
void NameSpellings::followOrigins(Field field, const QList<QStringList> &before,
                                  const QList<QStringList> &after, const QVector<int> &origins)
{
    const QVector<QVariantMap> was = partsOfList(field, before);
    if (was.isEmpty())
        return;
    QVector<QVariantMap> parts(after.size());
    for (int i = 0; i < after.size() && i < origins.size(); ++i) {
        const int origin = origins.at(i);
        if (origin >= 0 && origin < was.size() && before.at(origin) == after.at(i))
            parts[i] = was.at(origin);
    }
    setList(field, after, parts);
}

bool NameSpellings::hasField(Field field) const
{
    for (const Spelling &spelling : m_spellings) {
        if (spelling.field == field)
            return true;
    }
    return false;
}

// Gives the number that set() and partsOf() expect: for "Ann Lee", "Bo Day", "Ann Lee", index 2
// gives 1. The index has to lie within the list.
int NameSpellings::occurrenceAt(const QList<QStringList> &people, int index)
{
    const QStringList &person = people.at(index);
    if (person.isEmpty())
        return 0;
    const QString given = givenNamesOf(person);
    int count = 0;
    for (int i = 0; i < index; ++i) {
        const QStringList &other = people.at(i);
        count += !other.isEmpty() && other.constLast() == person.constLast()
                        && sameGivenNames(given, other)
                ? 1
                : 0;
    }
    return count;
}

// The order of the entries counts as well as their content.
bool NameSpellings::operator==(const NameSpellings &other) const
{
    return m_spellings == other.m_spellings;
}
