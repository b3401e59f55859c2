/*
 * Keeps required and excluded terms in two separate maps from field to term list, both handled by
 * the same helpers. Setting a field replaces its list, while += appends to it. Neither leaves an
 * empty list behind, so the field getters name only fields that have terms.
 */
#include "data/search/SearchParameters.h"

SearchParameters::SearchParameters(DocumentEnums::Field field, const QStringList &mustContain,
                                   const QStringList &mustNotContain)
{
    setMustContain(field, mustContain);
    setMustNotContain(field, mustNotContain);
}

void SearchParameters::setTerms(TermMap *map, DocumentEnums::Field field, const QStringList &terms)
{
    // Removing the entry instead of storing an empty list makes a cleared field compare equal to
    // one never set.
    if (terms.isEmpty())
        map->remove(field);
    else
        map->insert(field, terms);
}

void SearchParameters::setMustContain(DocumentEnums::Field field, const QStringList &terms)
{
    setTerms(&m_mustContain, field, terms);
}

void SearchParameters::setMustNotContain(DocumentEnums::Field field, const QStringList &terms)
{
    setTerms(&m_mustNotContain, field, terms);
}

QStringList SearchParameters::mustContain(DocumentEnums::Field field) const
{
    return m_mustContain.value(field);
}

QStringList SearchParameters::mustNotContain(DocumentEnums::Field field) const
{
    return m_mustNotContain.value(field);
}

QList<DocumentEnums::Field> SearchParameters::mustContainFields() const
{
    return m_mustContain.keys();
}

QList<DocumentEnums::Field> SearchParameters::mustNotContainFields() const
{
    return m_mustNotContain.keys();
}

QStringList SearchParameters::allTerms(const TermMap &map)
{
    QStringList terms;
    // A term listed under two fields appears twice, and its field is no longer known.
    for (const QStringList &list : map)
        terms += list;
    return terms;
}

QStringList SearchParameters::allMustContainTerms() const
{
    return allTerms(m_mustContain);
}

QStringList SearchParameters::allMustNotContainTerms() const
{
    return allTerms(m_mustNotContain);
}

void SearchParameters::appendTerms(TermMap *map, const TermMap &other)
{
    // A field not held yet starts as an empty list here. Duplicates stay: "a" plus "a, b" gives
    // "a, a, b".
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        (*map)[it.key()] += it.value();
}

SearchParameters &SearchParameters::operator+=(const SearchParameters &other)
{
    appendTerms(&m_mustContain, other.m_mustContain);
    appendTerms(&m_mustNotContain, other.m_mustNotContain);
    return *this;
}

bool SearchParameters::operator==(const SearchParameters &other) const
{
    // Term order counts: "a, b" differs from "b, a".
    return m_mustContain == other.m_mustContain && m_mustNotContain == other.m_mustNotContain;
}
