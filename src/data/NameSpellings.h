#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// How names were given part by part where their plain text would be split
// otherwise by the library's rules (a capitalised or unlisted particle, a
// suffix the rules do not know, a family name to be kept whole, given names
// alone): recorded where such a name is read, kept beside the name's row in
// the library file, and looked up by the name's plain text where it is cited.
class NameSpellings
{
public:
    // parts: the name object of the citation item format; an empty map
    // forgets the spelling.
    static void record(const QString &given, const QString &family, const QVariantMap &parts);
    // Empty when the name has no spelling of its own.
    static QVariantMap partsOf(const QString &given, const QString &family);
    // The same for a person of a people field (given names, family name last).
    static QVariantMap partsOf(const QStringList &person);
    // True while nothing is recorded: lookups can be skipped.
    static bool isEmpty();
    static void clear();
    // Changes whenever a spelling is recorded, changed or forgotten.
    static quint32 revision();
};
