#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace StringUtils {

// Levenshtein distance: insertions, deletions and substitutions cost 1.
int editDistance(const QString &a, const QString &b,
                 Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// The text cut to at most maxLength characters, the cut marked with "...";
// a surrogate pair is never split.
QString elideText(const QString &text, int maxLength);

// Backslash-escapes backslashes and double quotes, for a quoted script string.
QString escapeQuotes(const QString &text);

// Escapes the XML special characters; a line separator (U+2028) becomes <br/>.
QString xhtmlEscape(const QString &text);

QString fromUtf8(const QByteArray &bytes);

// A copy that shares no data with the text (a null text stays null), for a
// value handed to another thread: the last reference to shared text may
// otherwise drop on either thread, and the text be freed inside Qt, where
// the thread sanitizer sees nothing order the free.
QString unsharedCopy(const QString &text);

// Whether bytes look like binary data rather than text: a zero byte, or more
// than one in ten bytes a control character other than white space.
bool isBinaryData(const QByteArray &bytes);

// Every character outside the Basic Multilingual Plane (and any unpaired
// surrogate) becomes the replacement text.
QString replaceNonBMPChars(const QString &text, const QString &replacement);

// Whether the text holds characters beyond the European alphabets (Latin,
// Greek, Cyrillic, Armenian), which need a font covering the whole Basic
// Multilingual Plane.
bool needsFullBMPFontHint(const QString &text);

// Every character that is not printable becomes the replacement.
QString replaceUnprintableChars(const QString &text, QChar replacement);

// Percent-encodes everything outside the unreserved URL characters.
QString toPercentEncoding(const QString &text);

// In place, length kept: a character from U+007B up whose canonical or
// compatibility decomposition is two characters becomes the first of them.
void stripAccents(QString &text);

bool caseInsensitiveLessThan(const QString &a, const QString &b);
void sortCaseInsensitive(QStringList &list);

// Joins items; the separator goes in only once the text built so far is not
// empty, so empty leading items leave no separator behind.
QString join(const QStringList &items, const QString &separator);

} // namespace StringUtils
