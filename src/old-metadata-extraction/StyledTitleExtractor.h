#pragma once

#include "old-metadata-extraction/IndexedLine.h"
#include "old-metadata-extraction/Line.h"

#include <QRegExp>
#include <QString>
#include <QVector>

// Finds title candidates among a first page's top lines by typography: runs
// of words in one of the largest font sizes, preferring bold, joined over
// consecutive lines, without the blocks that look like anything but a title.
class StyledTitleExtractor
{
public:
    using Line = OldClient::Line;

    StyledTitleExtractor(const QVector<QString> &stopWords, int maxSourceLines);
    ~StyledTitleExtractor();

    // The candidates of the largest font size first.
    QVector<QString> Extract(const QVector<Line> &lines);
    QVector<QString> Extract(const Line &line);

    // At most the four largest font sizes, largest first.
    QVector<int> GetTitleFontSizes(const QVector<Line> &lines);
    QVector<QString> GetTextByFontSize(const QVector<IndexedLine> &lines, int fontSize);
    QVector<IndexedLine> Filter(const QVector<IndexedLine> &blocks);

private:
    int m_MaxSourceLines;
    QRegExp m_StopWordRegExp;
};
