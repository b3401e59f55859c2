#pragma once

#include <QString>
#include <QStringList>

// Fixes applied to values before the bibliography exports write them.
namespace ExportUtilities {

// Adds the braces that make a BibTeX value balance: a "}" at the end for each
// brace left open, a "{" at the front for each unmatched "}".
QString balanceBibtexBraces(const QString &value);

// Typographic dashes (U+2010 to U+2015) become ASCII hyphens, unless the
// text holds hyphens too: then the dash is what separates page ids such as
// "M-1" and "M-4", and the text stays as it is.
QString cleanPageRange(const QString &pages);

// A person as RIS and EndNote XML write one: "Family, Given Names". A name of
// one part that the comma form would split at its blanks ("World Health
// Organization") ends with a comma, which their readers take as "all of
// this is the family name"; so does one that holds commas, which these
// readers then take whole.
QString commaFormName(const QStringList &person);

} // namespace ExportUtilities
