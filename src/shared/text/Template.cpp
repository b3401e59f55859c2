/*
 * Fills tags in one left-to-right pass. The search runs over the input, not the result, so markers
 * inside an inserted value are not expanded.
 */
#include "Template.h"

#include <QtGlobal>

Template::Template(const QHash<QString, QVariant> &values)
    : m_values(values)
{ }

void Template::setTagMarkers(const QString &open, const QString &close)
{
    m_openMarker = open;
    m_closeMarker = close;
}

QString Template::render(const QString &text) const
{
    QString result = text;
    // Where a position of the input lies in the result.
    int offset = 0;
    int searchFrom = 0;
    while (true) {
        const int open = text.indexOf(m_openMarker, searchFrom);
        if (open < 0)
            return result;
        const int nameStart = open + m_openMarker.size();
        const int close = text.indexOf(m_closeMarker, nameStart);
        if (close < 0) {
            qWarning("Invalid template. Missing close tag: %s...",
                     qUtf8Printable(text.mid(open, 20)));
            return QString();
        }
        const int tagEnd = close + m_closeMarker.size();
        // A name missing from the table gives an empty string, so its tag disappears.
        const QString value = m_values.value(text.mid(nameStart, close - nameStart)).toString();
        result.replace(open + offset, tagEnd - open, value);
        // Replacing {{a}} at 0 by "xyz" turns five characters into three: offset becomes -2, and a
        // tag at input position 10 is replaced at 8.
        offset += value.size() - (tagEnd - open);
        searchFrom = tagEnd;
    }
}
