/*
 * Builds the old extractor's lines from compact specs and turns lines and blocks back into plain
 * strings, so that tests can compare both sides as text.
 */
#include "StyledTestLines.h"

#include <QRegExp>

namespace StyledTestLines {

OldClient::Line line(const QString &spec)
{
    const QRegExp styleSuffix(QStringLiteral("@(\\d+)((\\+[bi])*)$"));
    OldClient::Line result;
    for (const QString &item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        OldClient::Word word;
        word.text = item;
        word.style.fontSize = 10;
        const int at = styleSuffix.indexIn(item);
        if (at >= 0) {
            word.text = item.left(at);
            word.style.fontSize = styleSuffix.cap(1).toInt();
            word.style.bold = styleSuffix.cap(2).contains(QLatin1String("+b"));
            word.style.italic = styleSuffix.cap(2).contains(QLatin1String("+i"));
        }
        result.words.append(word);
    }
    return result;
}

QVector<OldClient::Line> lines(const QStringList &specs)
{
    QVector<OldClient::Line> result;
    for (const QString &spec : specs)
        result.append(line(spec));
    return result;
}

QStringList texts(const QVector<OldClient::Line> &lines)
{
    QStringList result;
    for (const OldClient::Line &line : lines)
        result.append(line.GetText());
    return result;
}

QStringList blockTexts(const QVector<QVector<OldClient::Line>> &blocks)
{
    QStringList result;
    for (const QVector<OldClient::Line> &block : blocks)
        result.append(texts(block).join(QLatin1Char('|')));
    return result;
}

} // namespace StyledTestLines
