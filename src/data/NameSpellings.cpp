#include "data/NameSpellings.h"

namespace {

// The person's given names joined with one blank, compared in place.
bool sameGivenNames(const QString &text, const QStringList &person)
{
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

} // namespace

void NameSpellings::set(const QString &given, const QString &family, const QVariantMap &parts)
{
    for (int i = 0; i < m_spellings.size(); ++i) {
        const Spelling &spelling = m_spellings.at(i);
        if (spelling.family != family || spelling.given != given)
            continue;
        if (parts.isEmpty())
            m_spellings.remove(i);
        else if (spelling.parts != parts)
            m_spellings[i].parts = parts;
        return;
    }
    if (!parts.isEmpty())
        m_spellings.append({given, family, parts});
}

QVariantMap NameSpellings::partsOf(const QString &given, const QString &family) const
{
    for (const Spelling &spelling : m_spellings) {
        if (spelling.family == family && spelling.given == given)
            return spelling.parts;
    }
    return QVariantMap();
}

QVariantMap NameSpellings::partsOf(const QStringList &person) const
{
    if (person.isEmpty())
        return QVariantMap();
    for (const Spelling &spelling : m_spellings) {
        if (spelling.family == person.constLast() && sameGivenNames(spelling.given, person))
            return spelling.parts;
    }
    return QVariantMap();
}

bool NameSpellings::operator==(const NameSpellings &other) const
{
    return m_spellings == other.m_spellings;
}
