#pragma once

#include <QString>

// Tests of a first page's texts that the layout rules of the title, the
// names and the journal share.
namespace FirstPageRulesText {

// Letters of a text, lower case, for comparing titles found by different
// extractors whatever their spacing and punctuation.
QString firstPageLetters(const QString &text);
// A text that ends in a word broken at a hyphen ("Soft-").
bool firstPageBrokenAtHyphen(const QString &text);
// The values a document class prints where the paper gives none: "Vol.
// VV, No. N, Article XXX", "Month YYYY".
bool firstPageIsPlaceholder(const QString &text);
// A class's placeholder of the conference a paper appears at: the page is
// set as a conference paper that names no venue of its own.
bool firstPageIsConferencePlaceholder(const QString &text);

} // namespace FirstPageRulesText
