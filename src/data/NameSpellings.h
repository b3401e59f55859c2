#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// How one record's names were given part by part where their plain text
// would be split otherwise by the library's rules (a capitalised or
// unlisted particle, a suffix the rules do not know, a family name to be
// kept whole, given names alone). The record holds it beside its people
// (Document::nameSpellings), the library file keeps it beside each name's
// row, and the record's citation item sends the name in those parts. A
// person whose text was edited into another no longer matches and goes by
// the rules again. Implicitly shared: most records hold none.
class NameSpellings
{
public:
    bool isEmpty() const { return m_spellings.isEmpty(); }
    // parts: the name object of the citation item format; an empty map
    // forgets the spelling of that name.
    void set(const QString &given, const QString &family, const QVariantMap &parts);
    // Empty when the name has no spelling of its own.
    QVariantMap partsOf(const QString &given, const QString &family) const;
    // The same for a person of a people field (given names, family name last).
    QVariantMap partsOf(const QStringList &person) const;

    bool operator==(const NameSpellings &other) const;
    bool operator!=(const NameSpellings &other) const { return !(*this == other); }

private:
    struct Spelling
    {
        QString given;
        QString family;
        QVariantMap parts;
        bool operator==(const Spelling &other) const
        {
            return given == other.given && family == other.family && parts == other.parts;
        }
    };
    // A record names a few people at most: searched in order.
    QVector<Spelling> m_spellings;
};
