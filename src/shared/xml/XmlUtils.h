#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Small text operations around XML and HTML.
namespace XmlUtils {

// Control characters other than line feed and carriage return, and DEL,
// become spaces; the length is kept.
QString replaceIllegalChars(const QString &text);
// Whether the fragment holds any text that is not white space.
bool xmlHasTextContent(const QString &xml);
bool stringToBool(const QString &value);
QString boolToString(bool value);
// The td cells of each tr of the first element, rows padded to equal length.
QList<QStringList> parseTable(const QString &html);

namespace XmlProcessors {

// The text outside tags; entities stay as they are.
QString removeAllTags(const QString &html);
// As removeAllTags, but a line break between two words becomes a space.
QString removeTagsSmartly(const QString &html);

} // namespace XmlProcessors

} // namespace XmlUtils
