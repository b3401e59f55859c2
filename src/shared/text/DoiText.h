#pragma once

#include <QString>

// DOIs as other programs and people write them.
namespace DoiText {

// The bare DOI ("10.1000/xyz") of "doi:10.…", "DOI: 10.…", "info:doi/10.…" or
// a resolver link ("https://doi.org/10.…", "http://dx.doi.org/10.…", with
// its percent-encoding undone); anything else comes back trimmed. One form
// for every DOI, so that duplicates and citations see the same text.
QString normalized(const QString &text);

} // namespace DoiText
