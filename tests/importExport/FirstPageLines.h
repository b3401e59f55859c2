#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "old-metadata-extraction/Line.h"

// The styled lines of a first page from entries "size|text": words starting
// with "^" are set at half the size, as superscript marks are; words
// starting with "_" too, and they follow the word before them without a
// gap, as a subscript does. An entry "size@x,y|text" also places the line
// on the page, its top left at (x, y), each letter half the size wide; a
// word "~" there is no word but two sizes of space. A size followed by "s"
// ("17s|Help Desk") sets the line in a sans-serif face.
inline QVector<OldClient::Line> firstPageLines(const QStringList &entries)
{
    QVector<OldClient::Line> lines;
    for (const QString &entry : entries) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        const QStringList head = entry.left(bar).split(QLatin1Char('@'));
        const bool sans = head.first().endsWith(QLatin1Char('s'));
        const int size = (sans ? head.first().chopped(1) : head.first()).toInt();
        const QStringList at = head.value(1).split(QLatin1Char(','));
        qreal x = at.value(0).toDouble();
        const qreal y = at.value(1).toDouble();
        OldClient::Line line;
        for (const QString &text : entry.mid(bar + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (text == QLatin1String("~") && head.size() > 1) {
                x += 2 * size;
                continue;
            }
            OldClient::Word word;
            const bool glued = text.startsWith(QLatin1Char('_'));
            const bool mark = glued || text.startsWith(QLatin1Char('^'));
            word.text = mark ? text.mid(1) : text;
            word.style.fontSize = mark ? size / 2 : size;
            word.style.sansSerif = sans;
            if (head.size() > 1) {
                word.box = QRectF(x, y, word.text.size() * size / 2.0, size);
                x += word.box.width() + size / 2.0;
            }
            if (glued && !line.words.isEmpty())
                line.words.last().spaceAfter = false;
            line.words.append(word);
        }
        lines.append(line);
    }
    return lines;
}

// Body lines that make 10 points a page's body size.
inline QStringList firstPageBody()
{
    QStringList body;
    for (int i = 0; i < 6; ++i)
        body.append(QStringLiteral("10|The sediments of the estuary hold salt and sand in layers"));
    return body;
}

// Lines of one text set in a column: count entries "size@x,y|text", the
// first at (x, top), each the step under the one before.
inline QStringList firstPagePlacedLines(const QString &text, int size, int x, int top, int step,
                                        int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("%1@%2,%3|%4").arg(size).arg(x).arg(top + step * i).arg(text));
    return lines;
}
