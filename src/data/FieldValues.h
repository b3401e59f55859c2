#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>

#include "data/DocumentEnums.h"
#include "data/DocumentFile.h"

// One notion of equality for document field values, which Qt's QVariant
// comparison cannot give for the program's own types (people, URL and file
// lists, the document enumerations); also a field value as one line of text.
namespace Corvanta {

// The default value of each program type held in field values. An unset
// value compares equal to these; the enumerations default to their value 0.
class DefaultValueHash : public QHash<int, QVariant>
{
public:
    DefaultValueHash();
};

// A built-in type's default value, or the program type's entry of the
// table; an invalid variant for any other type.
QVariant defaultConstructed(int typeId);

// Whether two field values are the same value. An unset value equals its
// counterpart's default; values of different types are compared as text.
template<class T>
bool valueEquals(const T &a, const T &b);
template<>
bool valueEquals<QVariant>(const QVariant &a, const QVariant &b);

// The comparison of one program type.
template<class T>
bool isEqual(const QVariant &a, const QVariant &b);
template<>
bool isEqual<QList<QStringList>>(const QVariant &a, const QVariant &b);
template<>
bool isEqual<DocumentEnums::Privacy>(const QVariant &a, const QVariant &b);
template<>
bool isEqual<DocumentEnums::Type>(const QVariant &a, const QVariant &b);
template<>
bool isEqual<DocumentEnums::Importer>(const QVariant &a, const QVariant &b);
template<>
bool isEqual<QList<QUrl>>(const QVariant &a, const QVariant &b);
template<>
bool isEqual<QList<DocumentFile>>(const QVariant &a, const QVariant &b);

// The same keys, and equal values by valueEquals. An entry holding an empty
// value therefore differs from a missing entry.
template<class K, class V>
bool hashEquals(const QHash<K, V> &a, const QHash<K, V> &b)
{
    if (a.size() != b.size())
        return false;
    QList<K> aKeys = a.keys();
    QList<K> bKeys = b.keys();
    std::sort(aKeys.begin(), aKeys.end());
    std::sort(bKeys.begin(), bKeys.end());
    if (aKeys != bKeys)
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        if (!valueEquals<V>(it.value(), b.value(it.key())))
            return false;
    }
    return true;
}

QString documentVariantToString(const QVariant &value);

// Equality as the user sees it: tags, keywords and URLs in any order, and a
// note without text equal to no note.
bool compareUserField(DocumentEnums::Field field, QVariant a, QVariant b);

using UserFieldComparison = bool (*)(DocumentEnums::Field, QVariant, QVariant);

// Calls compare for every user field (ConfirmedField to YearField), also
// after a difference; true when every call was.
bool compareUserFields(const QHash<DocumentEnums::Field, QVariant> &a,
                       const QHash<DocumentEnums::Field, QVariant> &b, UserFieldComparison compare);

} // namespace Corvanta
