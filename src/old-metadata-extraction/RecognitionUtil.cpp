/*
 * Stateless helpers that trim, split, filter and regroup words which carry a style, plus a parser
 * for person names. Text helpers work on a single string; the line and block forms apply them word
 * by word, keep the style and drop what becomes empty. The GetParts functions go the other way and
 * cut lines into runs or blocks wherever the style changes. Inputs are left unchanged and results
 * are returned as new values.
 */
#include "RecognitionUtil.h"

#include <QStringList>

#include "old-metadata-extraction/TextUtil.h"

static bool recognitionIsLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    return c.isLetter();
}

// Outside ASCII only the Unicode uppercase category counts, so a title-case letter does not.
static bool recognitionIsUpperLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    return c.category() == QChar::Letter_Uppercase;
}

// Digits are not letters, so recognitionPartsByMask treats "12" like a comma and leaves it with
// the accepted word before it.
bool RecognitionUtil::HasLetters(const QString &text)
{
    for (const QChar c : text) {
        if (recognitionIsLetter(c))
            return true;
    }
    return false;
}

// chars is a set of characters, not a pattern: with ".,*" the text ".,Cell*" becomes "Cell".
// Characters inside the text stay, and a text made only of them becomes empty.
QString RecognitionUtil::TrimChars(const QString &text, const QString &chars)
{
    int start = 0;
    int end = text.size();
    while (start < end && chars.contains(text.at(start)))
        ++start;
    while (end > start && chars.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The anchors are joined to the pattern without a group, so alternatives must come in their own
// parentheses: "^a|b" would anchor only the a. The end is cleaned on the result of the first step.
QString RecognitionUtil::RemoveBoundedSymbols(const QString &text, QString pattern)
{
    QString result = text;
    result.replace(QRegExp(QLatin1Char('^') + pattern, Qt::CaseInsensitive), QString());
    result.replace(QRegExp(pattern + QLatin1Char('$'), Qt::CaseInsensitive), QString());
    return result;
}

// With a comma the surname is the part before it. Without one, the name is cut at dots and white
// space, and the number and shape of the parts decide. An empty name gives an empty person.
PersonName RecognitionUtil::ExtractPersonName(const QString &name)
{
    PersonName person;
    const QRegExp separators(QStringLiteral("\\.|\\s"));
    if (!name.contains(QLatin1Char(','))) {
        const QStringList parts = name.split(separators, Qt::SkipEmptyParts);
        if (parts.size() == 1) {
            person.m_lastName = parts.at(0);
        } else if (parts.size() == 2) {
            const QString &first = parts.at(0);
            const QString &second = parts.at(1);
            // Two characters ending in a capital are read as initials: "Smith JA" gives Smith, J,
            // A. In "Li Wu" the second part ends in a small letter, so Wu becomes the surname.
            if (second.size() == 2 && recognitionIsUpperLetter(second.at(1))) {
                person.m_lastName = first;
                person.m_firstName = second.at(0);
                // "Smith J." leaves the single letter "J" after the cut, so the surname stands
                // first here as well.
                person.m_middleName = second.at(1);
            } else if (second.size() == 1) {
                person.m_lastName = first;
                person.m_firstName = second;
            } else {
                person.m_lastName = second;
                // "JA Smith" gives J and A. The surname must not be in capitals too, for then
                // capitals say nothing about initials and the first part stays whole as a first
                // name.
                if (first.size() == 2 && TextUtil::IsUpper(first) && !TextUtil::IsUpper(second)) {
                    person.m_firstName = first.at(0);
                    person.m_middleName = first.at(1);
                } else {
                    person.m_firstName = first;
                }
            }
        } else if (parts.size() >= 3) {
            person.m_lastName = parts.at(2);
            // A lone initial before a full name becomes the middle name: "J. Robert Smith" gives
            // Robert, J, Smith, while "John A. Smith" gives John, A, Smith.
            if (parts.at(0).size() == 1 && parts.at(1).size() > 1) {
                person.m_firstName = parts.at(1);
                person.m_middleName = parts.at(0);
            } else {
                person.m_firstName = parts.at(0);
                person.m_middleName = parts.at(1);
            }
        }
        return person;
    }

    const QStringList parts = name.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A name of nothing but commas leaves no parts.
    if (parts.isEmpty())
        return person;
    person.m_lastName = TextUtil::RemoveSpecialSymbols(parts.at(0));
    if (parts.size() < 2)
        return person;
    const QString given = parts.at(1).trimmed();
    // "Smith, JA" gives J and A. The letter tests keep out "J.", which is also two characters long
    // and is handled by the cut below.
    if (given.size() == 2 && TextUtil::IsUpper(given) && recognitionIsLetter(given.at(0))
        && recognitionIsLetter(given.at(1))) {
        person.m_firstName = given.at(0);
        person.m_middleName = given.at(1);
        return person;
    }
    const QStringList pieces = given.split(separators, Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        person.m_firstName = TextUtil::RemoveSpecialSymbols(pieces.at(0));
    if (pieces.size() > 1)
        person.m_middleName = TextUtil::RemoveSpecialSymbols(pieces.at(1));
    return person;
}

// Trims each word separately and keeps its style. A word made only of these characters disappears,
// so the line may come back shorter or without words.
RecognitionUtil::Line RecognitionUtil::TrimChars(const Line &line, const QString &chars)
{
    Line result;
    for (Word word : line.words) {
        word.text = TrimChars(word.text, chars);
        if (!word.text.isEmpty())
            result.words.append(word);
    }
    return result;
}

RecognitionUtil::Line RecognitionUtil::RemoveBoundedSymbols(const Line &line, QString pattern)
{
    Line result;
    for (Word word : line.words) {
        word.text = RemoveBoundedSymbols(word.text, pattern);
        if (!word.text.isEmpty())
            result.words.append(word);
    }
    return result;
}

// Unlike the form for one line, this one also drops lines left without words, so positions need
// not match those of the input.
QVector<RecognitionUtil::Line> RecognitionUtil::RemoveBoundedSymbols(const QVector<Line> &lines,
                                                                     QString pattern)
{
    QVector<Line> result;
    for (const Line &line : lines) {
        const Line cleaned = RemoveBoundedSymbols(line, pattern);
        if (!cleaned.words.isEmpty())
            result.append(cleaned);
    }
    return result;
}

// Separators are sought inside single words, but a piece runs on over the following words: "a",
// "b|c", "d" split at a bar gives the lines "a b" and "c d". Each piece keeps the style of the
// word it was cut from.
QVector<RecognitionUtil::Line> RecognitionUtil::SplitBy(const Line &line, QString pattern)
{
    const QRegExp separator(pattern, Qt::CaseInsensitive);
    const QString space = QStringLiteral("\\s");
    QVector<Line> result;
    Line current;
    for (const Word &word : line.words) {
        int position = 0;
        while (true) {
            const int match = separator.indexIn(word.text, position);
            // A separator that matches nothing would never move on, so it
            // counts as no separator at all.
            if (match < 0 || separator.matchedLength() == 0) {
                const QString rest = RemoveBoundedSymbols(word.text.mid(position), space);
                if (!rest.isEmpty())
                    current.words.append(Word {rest, word.style});
                break;
            }
            const QString piece
                    = RemoveBoundedSymbols(word.text.mid(position, match - position), space);
            if (!piece.isEmpty())
                current.words.append(Word {piece, word.style});
            // Separators in a row, or one at the very start, would otherwise give empty lines.
            if (!current.words.isEmpty()) {
                result.append(current);
                current = Line();
            }
            position = match + separator.matchedLength();
        }
    }
    if (!current.words.isEmpty())
        result.append(current);
    return result;
}

// The pieces form one flat list, so a line may yield several lines, or none if it holds only
// separators.
QVector<RecognitionUtil::Line> RecognitionUtil::SplitBy(const QVector<Line> &lines, QString pattern)
{
    QVector<Line> result;
    for (const Line &line : lines)
        result += SplitBy(line, pattern);
    return result;
}

// Lists the runs of neighbouring words by first word and then by length: "a b c" gives a, a b, a b
// c, b, b c, c. A line of n words gives n(n+1)/2 variants, so 4 words give 10 and long lines grow
// costly.
QVector<RecognitionUtil::Line> RecognitionUtil::GetVariants(const Line &line)
{
    QVector<Line> result;
    const int count = line.words.size();
    for (int first = 0; first < count; ++first) {
        for (int last = first; last < count; ++last)
            result.append(Line {line.words.mid(first, last - first + 1)});
    }
    return result;
}

// A line counts as empty when it has no letter, digit or underscore: "***" goes, "12" stays.
QVector<RecognitionUtil::Line> RecognitionUtil::RemoveEmptyLines(const QVector<Line> &lines)
{
    const QRegExp wordCharacter(QStringLiteral("\\w"));
    QVector<Line> result;
    for (const Line &line : lines) {
        if (wordCharacter.indexIn(line.GetText()) >= 0)
            result.append(line);
    }
    return result;
}

QVector<RecognitionUtil::Block> RecognitionUtil::RemoveEmptyBlocks(const QVector<Block> &blocks)
{
    QVector<Block> result;
    for (const Block &block : blocks) {
        const Block kept = RemoveEmptyLines(block);
        if (!kept.isEmpty())
            result.append(kept);
    }
    return result;
}

// Removes the lines in which the pattern matches anywhere, then the blocks left without lines.
QVector<RecognitionUtil::Block> RecognitionUtil::RemoveLinesByRegExps(const QVector<Block> &blocks,
                                                                      QRegExp regExp)
{
    QVector<Block> result;
    for (const Block &block : blocks) {
        Block kept;
        for (const Line &line : block) {
            if (regExp.indexIn(line.GetText()) < 0)
                kept.append(line);
        }
        if (!kept.isEmpty())
            result.append(kept);
    }
    return result;
}

// Keeps only lines with more than n words: with n = 2, lines of 0, 1 or 2 words go and those of 3
// stay.
QVector<RecognitionUtil::Block> RecognitionUtil::RemoveLineWithNWords(const QVector<Block> &blocks,
                                                                      unsigned long n)
{
    QVector<Block> result;
    for (const Block &block : blocks) {
        Block kept;
        for (const Line &line : block) {
            if (static_cast<unsigned long>(line.words.size()) > n)
                kept.append(line);
        }
        if (!kept.isEmpty())
            result.append(kept);
    }
    return result;
}

// The first word of the first line stands for the whole block. Blocks without such a word are
// dropped as well, whatever the size asked for.
QVector<RecognitionUtil::Block> RecognitionUtil::RemoveBlockByFontSize(const QVector<Block> &blocks,
                                                                       int size)
{
    QVector<Block> result;
    for (const Block &block : blocks) {
        if (!block.isEmpty() && !block.first().words.isEmpty()
            && block.first().words.first().style.fontSize != size)
            result.append(block);
    }
    return result;
}

// Returns the first block that fits, judged by its first word alone. found is needed because the
// returned block is empty on failure.
RecognitionUtil::Block RecognitionUtil::GetBlockByFontSize(const QVector<Block> &blocks, int size,
                                                           bool &found)
{
    for (const Block &block : blocks) {
        if (!block.isEmpty() && !block.first().words.isEmpty()
            && block.first().words.first().style.fontSize == size) {
            found = true;
            return block;
        }
    }
    found = false;
    return Block();
}

// Compares only the properties named in the mask, so a mask with none of these three bits makes
// any two styles equal. Underlining is not looked at here; GetPartsByMaskEx compares it itself.
bool RecognitionUtil::EqualStyles(const Style &a, const Style &b, int mask)
{
    if ((mask & FontSize) && a.fontSize != b.fontSize)
        return false;
    if ((mask & Bold) && a.bold != b.bold)
        return false;
    if ((mask & Italic) && a.italic != b.italic)
        return false;
    return true;
}

IndexedWord RecognitionUtil::ConvertWordToIndexedWord(const Word &word)
{
    return IndexedWord {word.text, word.style, -1};
}

IndexedLine RecognitionUtil::ConvertLineToIndexedLine(const Line &line)
{
    IndexedLine result;
    result.words.reserve(line.words.size());
    for (const Word &word : line.words)
        result.words.append(ConvertWordToIndexedWord(word));
    return result;
}

// Gives one line for each input line, empty ones included, so positions in the two lists agree.
QVector<IndexedLine> RecognitionUtil::ConvertLinesToIndexedLines(const QVector<Line> &lines)
{
    QVector<IndexedLine> result;
    result.reserve(lines.size());
    for (const Line &line : lines)
        result.append(ConvertLineToIndexedLine(line));
    return result;
}

// Shared by the two GetPartsByMask forms, which differ only in their word type.
template<typename LineType>
static QVector<LineType> recognitionPartsByMask(const QVector<LineType> &lines, int fontSize,
                                                int properties, int filter)
{
    // A part is a run of accepted words in one style, and it may cross line ends. With only size
    // 12 accepted, the sizes 12, 9, 12 give two parts: the rejected word sets changed, and the
    // next accepted one then starts a new part.
    QVector<LineType> result;
    LineType current;
    bool changed = false;
    bool acceptedPrevious = false;
    // No real size equals -1, so the first word counts as a change; that closes nothing, as
    // current is still empty.
    int previousSize = -1;
    bool previousBold = false;
    bool previousItalic = false;
    for (const LineType &line : lines) {
        for (const auto &word : line.words) {
            // Punctuation after an accepted word stays with it whatever its style.
            if (acceptedPrevious && !RecognitionUtil::HasLetters(word.text)) {
                // Skips the style bookkeeping below, so a comma in another font does not end the
                // run.
                current.words.append(word);
                continue;
            }
            bool rejected = false;
            if (properties & RecognitionUtil::FontSize) {
                const int size = word.style.fontSize;
                if (((filter & RecognitionUtil::RejectOtherFontSize) && size != fontSize)
                    || ((filter & RecognitionUtil::RejectSameFontSize) && size == fontSize))
                    rejected = true;
                if (size != previousSize)
                    changed = true;
                previousSize = size;
            }
            if (properties & RecognitionUtil::Bold) {
                const bool bold = word.style.bold;
                if (((filter & RecognitionUtil::RejectNotBold) && !bold)
                    || ((filter & RecognitionUtil::RejectBold) && bold))
                    rejected = true;
                if (bold != previousBold)
                    changed = true;
                previousBold = bold;
            }
            if (properties & RecognitionUtil::Italic) {
                const bool italic = word.style.italic;
                if (((filter & RecognitionUtil::RejectNotItalic) && !italic)
                    || ((filter & RecognitionUtil::RejectItalic) && italic))
                    rejected = true;
                if (italic != previousItalic)
                    changed = true;
                previousItalic = italic;
            }
            // changed is left set here, so the gap is remembered. Punctuation after a rejected
            // word is judged by its own style.
            if (rejected) {
                acceptedPrevious = false;
                continue;
            }
            if (changed) {
                if (!current.words.isEmpty())
                    result.append(current);
                current = LineType();
                changed = false;
            }
            current.words.append(word);
            acceptedPrevious = true;
        }
    }
    // No style change follows the last part, so it is added here.
    if (!current.words.isEmpty())
        result.append(current);
    return result;
}

QVector<RecognitionUtil::Line> RecognitionUtil::GetPartsByMask(const QVector<Line> &lines,
                                                               int fontSize, int properties,
                                                               int filter)
{
    return recognitionPartsByMask(lines, fontSize, properties, filter);
}

QVector<IndexedLine> RecognitionUtil::GetPartsByMask(const QVector<IndexedLine> &lines,
                                                     int fontSize, int properties, int filter)
{
    return recognitionPartsByMask(lines, fontSize, properties, filter);
}

// Starts a new block at each word whose masked style differs from that of the block's first word.
// Unlike GetPartsByMask it rejects nothing and keeps the line structure inside a block.
QVector<RecognitionUtil::Block> RecognitionUtil::GetPartsByMaskEx(const QVector<Line> &lines,
                                                                  int mask)
{
    QVector<Block> result;
    if (lines.isEmpty() || lines.first().words.isEmpty())
        return result;
    const int maskEx = mask & (FontSize | Bold | Italic);
    Style reference = lines.first().words.first().style;
    Block block;
    Line current;
    bool lineClosed = false;
    for (const Line &line : lines) {
        for (const Word &word : line.words) {
            if (word.text.isEmpty())
                continue;
            const bool differs = !EqualStyles(word.style, reference, maskEx)
                    || ((mask & Underlined) && word.style.underlined != reference.underlined);
            if (differs) {
                // If the style changes in mid-line, the words before the change are added as a
                // line of the old block. If it changes at a line start, that line was already
                // added at its end, and adding current would leave an empty line.
                if (!(current.words.isEmpty() && lineClosed))
                    block.append(current);
                result.append(block);
                block = Block();
                current = Line {{word}};
                // The word that opens a block becomes its reference, so later words are compared
                // with it and not with the first word of the text.
                reference = word.style;
                lineClosed = false;
            } else {
                current.words.append(word);
            }
        }
        if (!current.words.isEmpty()) {
            block.append(current);
            current = Line();
            lineClosed = true;
        }
    }
    // The last block is added untested and can be empty when the words had no text; Extract of the
    // journal extractor removes such blocks with RemoveEmptyBlocks.
    result.append(block);
    return result;
}
