#pragma once

#include "old-metadata-extraction/JournalInfo.h"
#include "old-metadata-extraction/Line.h"

#include <QHash>
#include <QRegExp>
#include <QString>
#include <QVector>

// Finds a first page's author names by typography: without the title's
// block, cut at the separators between names, the lines that read as a
// person's name and are neither skip words nor a journal, kept in the
// largest font and, within it, in one capitalisation.
class StyledAuthorExtractor3
{
public:
    using Line = OldClient::Line;
    using Style = OldClient::Style;
    using Block = QVector<Line>;

    // The name patterns are the extractor's own; the second argument is
    // accepted for the callers' sake and not read.
    StyledAuthorExtractor3(const QVector<JournalInfo> &journals, const QVector<QString> &patterns,
                           const QVector<QString> &skipWords, const QVector<QString> &removalWords);

    QVector<QString> Extract(const QVector<Line> &lines);
    QVector<QString> Extract(const Line &line);

    int GetMaxFontSize(const QVector<Block> &blocks);
    // Removes the blocks of the largest font; a largest block made only of
    // single characters (a drop capital) takes the next largest with it.
    QVector<Block> Delete2ndSizedFontBlock(const QVector<Block> &blocks, bool &ok);
    QVector<Block> UpdateStyleUppercase(const QVector<Block> &blocks);
    bool FindAuthor(const QRegExp &pattern, QVector<QString> &authors, Style &authorStyle,
                    Style &lineStyle, const Line &line);

private:
    QVector<QRegExp> m_NamePatterns;
    QRegExp m_SkipWordsRegExp;
    QRegExp m_RemoveLinesRegExp;
    QHash<QString, int> m_JournalNames;
};
