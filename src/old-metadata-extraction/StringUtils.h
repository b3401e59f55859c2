#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Text operations of the reference blocker and the reference recogniser,
// beside the utility library's own string helpers in the same namespace.
namespace StringUtils {

// The characters the recogniser strips from volume, issue and page texts.
extern const QString SpecialSymbols;

// Curly double quotes become plain ones, en and em dashes a hyphen.
QString ConvertSpecialSymbols(const QString &text);
// "12." or "[12]" at the very start.
bool TextStartsWithNumber(const QString &text);
// Trimmed, then leading digits, full stops, spaces and square brackets dropped.
QString RemoveLeadingNumbers(const QString &text);
// Drops a final hyphen that follows a letter (a word broken at a line end).
QString RemoveHyphen(const QString &text, bool &removed);

// The single names of a reference's author field.
QStringList SplitAuthors(const QString &text);
// The first year from 1900 to 2099 in the text, or 0.
int ExtractYear(const QString &text);
// Every character of symbols removed, compared without regard to case.
QString RemoveSymbols(const QString &text, const QString &symbols);
// One symbol dropped from the start (or end), then the text trimmed.
QString RemoveLeadingSymbol(const QString &text, QChar symbol);
QString RemoveTrailingSymbol(const QString &text, QChar symbol);
// The text before (after) the first symbol; a null text without one.
QString GetPartUntilSymbol(const QString &text, QChar symbol);
QString GetPartAfterSymbol(const QString &text, QChar symbol);

} // namespace StringUtils
