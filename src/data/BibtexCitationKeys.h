#pragma once

#include <QSet>
#include <QString>

#include "data/Document.h"

// Unique BibTeX citation keys made from a document's first author and year.
class BibtexCitationKeys
{
public:
    // The characters BibTeX does not accept inside a key.
    static const QString CharsNotAllowedInKeyNames;

    // The first author's (else editor's) family name and the year, such as
    // "Stone2004"; when that is used, "Stone2004a" to "Stone2004z", then
    // "Stone2004ba" and on. The key joins usedKeys. Empty when there is no
    // family name.
    static QString generateCitationKey(QSet<QString> *usedKeys, Document::Pointer document);

    // The key, or the first of its suffixed forms ("a", "b" and on as
    // above) that is not in usedKeys; the result joins usedKeys.
    static QString uniqueCitationKey(QSet<QString> *usedKeys, const QString &key);

    // A key for a document that names no author or editor: "Unknown"
    // (translated) and the year, made unique the same way.
    static QString generateKeyWithoutPeople(QSet<QString> *usedKeys, Document::Pointer document);

    // Reduces accented Latin letters to their base letters and drops what a
    // key cannot hold; "Unknown" (translated) when nothing is left.
    static QString sanitiseKeyName(const QString &name);
};
