#pragma once

#include "data/DocumentEnums.h"

#include <QList>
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
//
// Each name is its own: an author and an editor of the same plain text,
// or two authors of one list, keep their own parts. A name is found by
// its people field, its text and how many names of the same text come
// before it in that field's list, so that reordering a list keeps them.
class NameSpellings
{
public:
    using Field = DocumentEnums::Field;

    bool isEmpty() const { return m_spellings.isEmpty(); }
    // occurrence: how many names of the same text come before this one in
    // the field's list (0 for the first). parts: the name object of the
    // citation item format; an empty map forgets the spelling of that name.
    void set(Field field, int occurrence, const QString &given, const QString &family,
             const QVariantMap &parts);
    // Empty when the name has no spelling of its own.
    QVariantMap partsOf(Field field, int occurrence, const QString &given,
                        const QString &family) const;
    // The parts of each person of a field's list (given names, family name
    // last), in list order; an empty vector when none of them has any.
    QVector<QVariantMap> partsOfList(Field field, const QList<QStringList> &people) const;
    // The field's list is given anew: parts.at(i) for people.at(i), an
    // empty map (or none) where the rules read the name right.
    void setList(Field field, const QList<QStringList> &people, const QVector<QVariantMap> &parts);
    bool hasField(Field field) const;
    // The field's list changed from before to after: the names kept at the
    // start and end keep their parts, and the names in between take those
    // of the names of the same text they replace, in order.
    void followList(Field field, const QList<QStringList> &before, const QList<QStringList> &after);
    // The same where it is known which name each one after is:
    // origins.at(i) its place before, -1 for a name new to the list.
    void followOrigins(Field field, const QList<QStringList> &before,
                       const QList<QStringList> &after, const QVector<int> &origins);

    // How many people of the same text come before index in the list.
    static int occurrenceAt(const QList<QStringList> &people, int index);

    bool operator==(const NameSpellings &other) const;
    bool operator!=(const NameSpellings &other) const { return !(*this == other); }

private:
    struct Spelling
    {
        Field field;
        int occurrence;
        QString given;
        QString family;
        QVariantMap parts;
        bool operator==(const Spelling &other) const
        {
            return field == other.field && occurrence == other.occurrence && given == other.given
                    && family == other.family && parts == other.parts;
        }
    };
    // A record names a few people at most: searched in order.
    QVector<Spelling> m_spellings;
};
