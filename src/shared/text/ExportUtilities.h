#pragma once

#include <QString>

// Fixes applied to values before the bibliography exports write them.
namespace ExportUtilities {

// Adds the braces that make a BibTeX value balance: a "}" at the end for each
// brace left open, a "{" at the front for each unmatched "}".
QString balanceBibtexBraces(const QString &value);

// Typographic dashes (U+2010 to U+2015) become ASCII hyphens.
QString cleanPageRange(const QString &pages);

} // namespace ExportUtilities
