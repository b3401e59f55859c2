#pragma once

#include <QString>

// Text operations of the reference blocker, beside the utility library's
// own string helpers in the same namespace.
namespace StringUtils {

// Curly double quotes become plain ones, en and em dashes a hyphen.
QString ConvertSpecialSymbols(const QString &text);
// "12." or "[12]" at the very start.
bool TextStartsWithNumber(const QString &text);
// Trimmed, then leading digits, full stops, spaces and square brackets dropped.
QString RemoveLeadingNumbers(const QString &text);
// Drops a final hyphen that follows a letter (a word broken at a line end).
QString RemoveHyphen(const QString &text, bool &removed);

} // namespace StringUtils
