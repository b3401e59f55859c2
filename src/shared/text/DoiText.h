#pragma once

#include <QString>

// DOIs as other programs and people write them.
namespace DoiText {

// The bare DOI ("10.1000/xyz") of "doi:10.…", "DOI: 10.…", "info:doi/10.…" or
// a resolver link ("https://doi.org/10.…", "http://dx.doi.org/10.…",
// "http://doi.acm.org/10.…", without the link's query and fragment, with its
// percent-encoding undone); anything else comes back trimmed. One form for
// every DOI, so that duplicates and citations see the same text.
QString normalized(const QString &text);
// Whether the text holds a control character (one that came in as "%00",
// say), which no DOI has.
bool hasControlCharacter(const QString &doi);

} // namespace DoiText
