#pragma once

#include <QString>

// Unique BibTeX citation keys made from a document's first author and year.
class BibtexCitationKeys
{
public:
    // The characters BibTeX does not accept inside a key.
    static const QString CharsNotAllowedInKeyNames;

    // Reduces accented Latin letters to their base letters and drops what a
    // key cannot hold; "Unknown" (translated) when nothing is left.
    static QString sanitiseKeyName(const QString &name);
};
