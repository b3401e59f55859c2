#include "XmlUtils.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "shared/xml/XmlPath.h"
#include "shared/xml/XmlStreamReader.h"

namespace {

// The pass of both tag removers: pieces outside top-level tags are kept; a
// closed tag adds what closedTag returns for it (its start and end index).
template<class ClosedTag>
QString xmlUtilsStripTags(const QString &html, ClosedTag closedTag)
{
    QString result;
    int depth = 0;
    int tagStart = -1;
    int lastClosedEnd = -1;
    const int length = html.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            if (depth == 0) {
                result += html.midRef(lastClosedEnd + 1, i - lastClosedEnd - 1);
                tagStart = i;
            }
            ++depth;
        } else if (c == QLatin1Char('>')) {
            --depth;
            if (depth == 0) {
                result += closedTag(tagStart, i);
                tagStart = -1;
                lastClosedEnd = i;
            }
        }
    }
    // The rest after the last closed tag, unless a top-level tag is still
    // open; a stray ">" at the very end stays text like any other.
    if (depth <= 0 && lastClosedEnd < length - 1)
        result += html.midRef(lastClosedEnd + 1);
    return result;
}

} // namespace

QString XmlUtils::replaceIllegalChars(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\n' && u != '\r') || u == 0x7f)
            c = QLatin1Char(' ');
    }
    return result;
}

bool XmlUtils::xmlHasTextContent(const QString &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::Characters)
            continue;
        for (QChar c : reader.text()) {
            if (!c.isSpace())
                return true;
        }
    }
    return false;
}

bool XmlUtils::stringToBool(const QString &value)
{
    return value == QLatin1String("true") || value == QLatin1String("1");
}

QString XmlUtils::boolToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QList<QStringList> XmlUtils::parseTable(const QString &html)
{
    QList<QStringList> rows;
    XmlStreamReader reader(html);
    if (!reader.readToStartElement())
        return rows;

    XmlPath path;
    const int rowPath = path.addPath(QStringLiteral("tr"));
    const int cellPath = path.addPath(QStringLiteral("tr/td"));
    // The reader stands on the first element, so matching stays inside it.
    path.begin(&reader);
    int widest = 0;
    while (path.nextMatch()) {
        const int matched = path.matchedPath();
        if (matched == rowPath) {
            rows.append(QStringList());
        } else if (matched == cellPath && !rows.isEmpty()) {
            rows.last().append(reader.readNestedElementText(true));
            widest = qMax(widest, rows.last().size());
        }
    }
    for (QStringList &row : rows) {
        while (row.size() < widest)
            row.append(QString());
    }
    return rows;
}

QString XmlUtils::XmlProcessors::removeAllTags(const QString &html)
{
    return xmlUtilsStripTags(html, [](int, int) { return QString(); });
}

QString XmlUtils::XmlProcessors::removeTagsSmartly(const QString &html)
{
    static const QRegularExpression lineBreak(
            QRegularExpression::anchoredPattern(QStringLiteral("<br(\\s*)(/?)>")));
    // The tags at the very start with nothing between them add no space.
    int leadingRunEnd = 0;
    bool leadingRunOver = false;
    return xmlUtilsStripTags(html, [&](int start, int end) {
        const bool leading = !leadingRunOver && start == leadingRunEnd;
        if (leading)
            leadingRunEnd = end + 1;
        else
            leadingRunOver = true;
        if (leading || !lineBreak.match(html.midRef(start, end - start + 1)).hasMatch())
            return QString();
        const bool spaceBefore = start > 0 && html.at(start - 1).isSpace();
        const bool spaceAfter = end + 1 < html.size() && html.at(end + 1).isSpace();
        return spaceBefore || spaceAfter ? QString() : QStringLiteral(" ");
    });
}
