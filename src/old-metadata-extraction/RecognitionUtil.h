#pragma once

#include "old-metadata-extraction/IndexedLine.h"
#include "old-metadata-extraction/Line.h"
#include "old-metadata-extraction/PersonName.h"

#include <QRegExp>
#include <QString>
#include <QVector>

// Stateless operations the rule-based extractors share on texts, words,
// lines and blocks of lines. A word or line left empty is dropped.
class RecognitionUtil
{
public:
    using Line = OldClient::Line;
    using Word = OldClient::Word;
    using Style = OldClient::Style;
    using Block = QVector<Line>;

    // Properties GetPartsByMask() and GetPartsByMaskEx() compare.
    enum StyleProperty { FontSize = 0x1, Bold = 0x2, Italic = 0x4, Underlined = 0x10 };
    // Words GetPartsByMask() rejects; each acts only on a tracked property.
    enum WordFilter {
        RejectNotBold = 0x1,
        RejectBold = 0x2,
        RejectNotItalic = 0x10,
        RejectItalic = 0x20,
        RejectOtherFontSize = 0x40,
        RejectSameFontSize = 0x80,
    };

    // ASCII letters and the letters above U+007F.
    static bool HasLetters(const QString &text);
    static QString TrimChars(const QString &text, const QString &chars);
    // Removes one match of the pattern at the start and one at the end.
    static QString RemoveBoundedSymbols(const QString &text, QString pattern);
    static PersonName ExtractPersonName(const QString &name);

    static Line TrimChars(const Line &line, const QString &chars);
    static Line RemoveBoundedSymbols(const Line &line, QString pattern);
    static QVector<Line> RemoveBoundedSymbols(const QVector<Line> &lines, QString pattern);
    // Cuts the words at every match of the pattern; each match ends a line.
    static QVector<Line> SplitBy(const Line &line, QString pattern);
    static QVector<Line> SplitBy(const QVector<Line> &lines, QString pattern);
    // Every run of consecutive words, by first word and then by length.
    static QVector<Line> GetVariants(const Line &line);

    static QVector<Line> RemoveEmptyLines(const QVector<Line> &lines);
    static QVector<Block> RemoveEmptyBlocks(const QVector<Block> &blocks);
    static QVector<Block> RemoveLinesByRegExps(const QVector<Block> &blocks, QRegExp regExp);
    static QVector<Block> RemoveLineWithNWords(const QVector<Block> &blocks, unsigned long n);
    static QVector<Block> RemoveBlockByFontSize(const QVector<Block> &blocks, int size);
    static Block GetBlockByFontSize(const QVector<Block> &blocks, int size, bool &found);

    static bool EqualStyles(const Style &a, const Style &b, int mask);
    static IndexedWord ConvertWordToIndexedWord(const Word &word);
    static IndexedLine ConvertLineToIndexedLine(const Line &line);
    static QVector<IndexedLine> ConvertLinesToIndexedLines(const QVector<Line> &lines);

    // Runs of accepted words whose tracked properties stay the same, across
    // line ends.
    static QVector<Line> GetPartsByMask(const QVector<Line> &lines, int fontSize, int properties,
                                        int filter);
    static QVector<IndexedLine> GetPartsByMask(const QVector<IndexedLine> &lines, int fontSize,
                                               int properties, int filter);
    // Blocks of lines of one style; a style change inside a line cuts it.
    static QVector<Block> GetPartsByMaskEx(const QVector<Line> &lines, int mask);
};
