#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "old-metadata-extraction/Line.h"

// The styled lines of a first page from entries "size|text": words starting
// with "^" are set at half the size, as superscript marks are; words
// starting with "_" too, and they follow the word before them without a
// gap, as a subscript does.
inline QVector<OldClient::Line> firstPageLines(const QStringList &entries)
{
    QVector<OldClient::Line> lines;
    for (const QString &entry : entries) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        const int size = entry.left(bar).toInt();
        OldClient::Line line;
        for (const QString &text : entry.mid(bar + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            OldClient::Word word;
            const bool glued = text.startsWith(QLatin1Char('_'));
            const bool mark = glued || text.startsWith(QLatin1Char('^'));
            word.text = mark ? text.mid(1) : text;
            word.style.fontSize = mark ? size / 2 : size;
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
