#include "StyledTitleExtractor.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

#include "old-metadata-extraction/RecognitionUtil.h"
#include "old-metadata-extraction/TextUtil.h"

StyledTitleExtractor::StyledTitleExtractor(const QVector<QString> &stopWords, int maxSourceLines)
    : m_MaxSourceLines(maxSourceLines)
{
    QStringList escaped;
    for (const QString &word : stopWords)
        escaped.append(QRegExp::escape(word));
    m_StopWordRegExp = QRegExp(escaped.isEmpty() ? QStringLiteral("^$")
                                                 : QLatin1Char('(') + escaped.join(QLatin1Char('|'))
                                               + QLatin1Char(')'),
                               Qt::CaseInsensitive);
}

StyledTitleExtractor::~StyledTitleExtractor() = default;

QVector<QString> StyledTitleExtractor::Extract(const QVector<Line> &lines)
{
    const QVector<int> sizes = GetTitleFontSizes(lines);
    if (sizes.isEmpty())
        return {};

    // Each word remembers its layout line, so blocks can be joined over
    // consecutive lines and limited in how many lines they span.
    QVector<IndexedLine> indexed = RecognitionUtil::ConvertLinesToIndexedLines(lines);
    for (int i = 0; i < indexed.size(); ++i) {
        for (IndexedWord &word : indexed[i].words)
            word.index = i;
    }

    QVector<QString> result;
    for (const int size : sizes)
        result += GetTextByFontSize(indexed, size);
    return result;
}

QVector<QString> StyledTitleExtractor::Extract(const Line &line)
{
    return Extract(QVector<Line> {line});
}

QVector<int> StyledTitleExtractor::GetTitleFontSizes(const QVector<Line> &lines)
{
    QVector<int> sizes;
    for (const Line &line : lines) {
        for (const OldClient::Word &word : line.words) {
            if (!sizes.contains(word.style.fontSize))
                sizes.append(word.style.fontSize);
        }
    }
    std::sort(sizes.begin(), sizes.end());

    QVector<int> result;
    int examinedAfterFirst = -1;
    for (int i = sizes.size() - 1; i >= 0 && examinedAfterFirst < 3; --i) {
        const int size = sizes.at(i);
        if (examinedAfterFirst >= 0)
            ++examinedAfterFirst;
        const bool hasRuns = !RecognitionUtil::GetPartsByMask(lines, size, 15, 65).isEmpty()
                || !RecognitionUtil::GetPartsByMask(lines, size, 15, 64).isEmpty();
        if (hasRuns) {
            result.append(size);
            if (examinedAfterFirst < 0)
                examinedAfterFirst = 0;
        }
    }
    return result;
}

QVector<QString> StyledTitleExtractor::GetTextByFontSize(const QVector<IndexedLine> &lines,
                                                         int fontSize)
{
    // Where a size has bold text, only that is looked at.
    QVector<IndexedLine> runs = RecognitionUtil::GetPartsByMask(lines, fontSize, 15, 65);
    if (runs.isEmpty())
        runs = RecognitionUtil::GetPartsByMask(lines, fontSize, 15, 64);
    if (runs.isEmpty())
        return {};

    // A run joins the block of an earlier run in its style when it starts on
    // the next layout line; runs of another style in between come along.
    QVector<IndexedLine> blocks;
    int start = 0;
    while (start < runs.size()) {
        int last = start;
        const IndexedLine &first = runs.at(start);
        if (!first.words.isEmpty()) {
            int nextLine = first.words.first().index + 1;
            for (int j = start + 1; j < runs.size(); ++j) {
                const IndexedLine &run = runs.at(j);
                if (run.words.isEmpty() || run.words.first().index > nextLine)
                    break;
                if (RecognitionUtil::EqualStyles(run.words.first().style, first.words.first().style,
                                                 15)) {
                    last = j;
                    nextLine = run.words.first().index + 1;
                }
            }
        }
        IndexedLine block;
        for (int j = start; j <= last; ++j)
            block.words += runs.at(j).words;
        blocks.append(block);
        start = last + 1;
    }

    QVector<QString> texts;
    for (const IndexedLine &block : Filter(blocks))
        texts.append(block.GetText());
    return texts;
}

QVector<IndexedLine> StyledTitleExtractor::Filter(const QVector<IndexedLine> &blocks)
{
    QRegExp number(QStringLiteral("(\\b|\\s)\\d+(\\b|\\s)"), Qt::CaseInsensitive);
    QRegExp word(QStringLiteral("(\\b|\\s)[\\w\\-\\d]+(\\b|\\s)"), Qt::CaseInsensitive);
    QVector<IndexedLine> kept;
    for (const IndexedLine &block : blocks) {
        QSet<int> sourceLines;
        for (const IndexedWord &indexedWord : block.words) {
            sourceLines.insert(indexedWord.index);
            if (sourceLines.size() > m_MaxSourceLines)
                break;
        }
        if (sourceLines.size() > m_MaxSourceLines)
            continue;
        const QString text = block.GetText();
        if (text.size() <= 5)
            continue;
        if (m_StopWordRegExp.indexIn(text) >= 0)
            continue;
        if (text.contains(QLatin1Char('@')))
            continue;
        if (TextUtil::CountMatches(number, text, 5) >= 5)
            continue;
        if (TextUtil::CountMatches(word, text, 2) < 2)
            continue;
        kept.append(block);
    }
    return kept;
}
