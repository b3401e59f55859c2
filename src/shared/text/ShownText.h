#pragma once

#include <QString>

// A value as far as a line, a cell or a tip can show it. Laying a text out
// costs time with its whole length, while no painter shows more than a few
// thousand characters of a line: every view of a field that may hold an
// imported value of any length draws this prefix, elided as before. The
// value itself stays whole.
namespace ShownText {

// Wider than any screen's line of the smallest font, with room to spare,
// and longer than any real title.
const int maxCharacters = 4096;

// The text, or its first characters and an ellipsis; a surrogate pair is
// never cut in two.
QString bounded(const QString &text, int maxLength = maxCharacters);
// The same for rich text, which is never cut inside a tag or an entity.
QString boundedMarkup(const QString &html, int maxLength = maxCharacters);

} // namespace ShownText
