/*
 * Finds author names by removing what is not a name and matching whole lines against patterns
 * built once in the constructor. Extract cuts the input into blocks of one style, deletes the
 * block in the largest font, splits the rest at separators and drops lines with removal words or a
 * single word. Each line left goes to FindAuthor with the patterns in turn, and the author list
 * and its style are carried from line to line. The steps depend on their order, because the later
 * ones expect a line to hold no more than one name.
 */
#include "StyledAuthorExtractor3.h"

#include <QStringList>

#include <algorithm>

#include "old-metadata-extraction/RecognitionUtil.h"

// Mixed-case templates use %param_1% and %param_2% for the characters
// allowed inside name words and %param_3% for a particle; upper-case ones
// %param_1% for the characters and %param_2% for the particle.
static const char *const styledAuthor3Templates[] = {
        "([A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*\\s)*([A-Z](\\.|\\s))?([A-Z]((\\.\\s)|\\s))*"
        "([A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*){1}(\\s[A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]"
        "*)*",
        "([A-Z][A-Z-'%param_1%]+\\s)*([A-Z](\\.|\\s))?([A-Z]((\\.\\s)|\\s))*([A-Z][A-Z-'%param_1%]+"
        "){1}"
        "(\\s[A-Z][A-Z-'%param_1%]+)*",
        "([A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*\\s)*([A-Z](\\.|\\s))?([A-Z]((\\.)|\\s))*",
        "([A-Z][A-Z-'%param_1%]+\\s)*([A-Z](\\.|\\s))?([A-Z]((\\.)|\\s))*",
        "([A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*\\s)+%param_3%([A-Z][a-z-'%param_1%][A-Za-z-'%"
        "param_2%]*)"
        "{1}(\\s[A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*)*",
        "([A-Z][A-Z-'%param_1%]+\\s)+%param_2%([A-Z][A-Z-'%param_1%]+){1}(\\s[A-Z][A-Z-'%param_1%]+"
        ")*",
        "([A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*\\s)*([A-Z](\\.|\\s))?([A-Z]((\\.\\s)|\\s))*%"
        "param_3%"
        "([A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]*){1}(\\s[A-Z][a-z-'%param_1%][A-Za-z-'%param_2%]"
        "*)*",
        "([A-Z][A-Z-'%param_1%]*\\s)*([A-Z](\\.|\\s))?([A-Z]((\\.\\s)|\\s))*%param_2%"
        "([A-Z][A-Z-'%param_1%]*){1}(\\s[A-Z][A-Z-'%param_1%]*)*",
};

static QRegExp styledAuthor3Alternatives(const QVector<QString> &words, const QStringList &extra)
{
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegExp::escape(word));
    // The extra words join only a list that has words already. With an empty list the pattern
    // matches nothing but an empty text.
    if (escaped.isEmpty())
        return QRegExp(QStringLiteral("^$"), Qt::CaseInsensitive);
    for (const QString &word : extra)
        escaped.append(QRegExp::escape(word));
    return QRegExp(QStringLiteral("\\b(") + escaped.join(QLatin1Char('|')) + QStringLiteral(")\\b"),
                   Qt::CaseInsensitive);
}

StyledAuthorExtractor3::StyledAuthorExtractor3(const QVector<JournalInfo> &journals,
                                               const QVector<QString> &patterns,
                                               const QVector<QString> &skipWords,
                                               const QVector<QString> &removalWords)
{
    Q_UNUSED(patterns)
    for (const JournalInfo &journal : journals)
        m_JournalNames.insert(journal.GetLoweredName(), 0);

    const QString diaeresis = QStringLiteral("\\x0308");
    const QString particle = QStringLiteral(
            "((van\\s+der\\s+)|(van\\s+)|(der\\s+)|(de\\s+)|(ter\\s+)|(den\\s+)|(des\\s+)"
            "|(du\\s+)|(le\\s+))");
    // The templates alternate between mixed and upper case, starting with mixed, and the flag
    // follows that order. It decides whether %param_2% becomes a character or the particle, so a
    // new template has to keep the alternation.
    bool mixedCase = true;
    for (const char *const text : styledAuthor3Templates) {
        QString pattern = QString::fromLatin1(text);
        pattern.replace(QLatin1String("%param_1%"), diaeresis);
        if (mixedCase) {
            pattern.replace(QLatin1String("%param_2%"), diaeresis);
            pattern.replace(QLatin1String("%param_3%"), particle);
        } else {
            pattern.replace(QLatin1String("%param_2%"), particle);
        }
        // Case counts here, and the particle is lower case in both kinds: "Jan van Dijk" fits a
        // mixed-case pattern and "JAN van DIJK" an upper-case one.
        m_NamePatterns.append(QRegExp(pattern, Qt::CaseSensitive));
        mixedCase = !mixedCase;
    }

    m_SkipWordsRegExp = styledAuthor3Alternatives(skipWords, {});
    m_RemoveLinesRegExp = styledAuthor3Alternatives(removalWords,
                                                    {QStringLiteral("of"), QStringLiteral("the")});
}

// The first word of a line is enough, as a block holds lines of one style. A result of 0 tells the
// caller that no sized text is left.
int StyledAuthorExtractor3::GetMaxFontSize(const QVector<Block> &blocks)
{
    int largest = 0;
    for (const Block &block : blocks) {
        for (const Line &line : block) {
            if (!line.words.isEmpty())
                largest = qMax(largest, line.words.first().style.fontSize);
        }
    }
    return largest;
}

QVector<StyledAuthorExtractor3::Block>
StyledAuthorExtractor3::Delete2ndSizedFontBlock(const QVector<Block> &blocks, bool &ok)
{
    ok = true;
    QVector<Block> current = blocks;
    while (true) {
        const int largest = GetMaxFontSize(current);
        if (largest == 0) {
            ok = false;
            return current;
        }
        bool found = false;
        const Block title = RecognitionUtil::GetBlockByFontSize(current, largest, found);
        if (!found) {
            ok = false;
            return current;
        }
        // A block made up of single characters, such as a large initial, is not taken for the
        // title. With "A" at 30, a title at 18 and names at 11, the first pass removes the "A",
        // the second removes the title and returns, and the names remain.
        bool hasLongWord = false;
        for (const Line &line : title) {
            for (const OldClient::Word &word : line.words)
                hasLongWord = hasLongWord || word.text.size() >= 2;
        }
        current = RecognitionUtil::RemoveBlockByFontSize(current, largest);
        if (hasLongWord)
            return current;
    }
}

QVector<StyledAuthorExtractor3::Block>
StyledAuthorExtractor3::UpdateStyleUppercase(const QVector<Block> &blocks)
{
    QVector<Block> result = blocks;
    for (Block &block : result) {
        for (Line &line : block) {
            for (OldClient::Word &word : line.words) {
                // Computed again because the cuts change the words: "BERG*" is not all upper case,
                // but "BERG" is. A full stop counts against it too, so "J." is not upper case.
                word.style.allUpperCase = std::all_of(word.text.cbegin(), word.text.cend(),
                                                      [](QChar c) { return c.isUpper(); });
            }
        }
    }
    return result;
}

bool StyledAuthorExtractor3::FindAuthor(const QRegExp &pattern, QVector<QString> &authors,
                                        Style &authorStyle, Style &lineStyle, const Line &line)
{
    const QString text = line.GetText();
    // The whole line has to fit the pattern, so a name inside a longer sentence is not found.
    if (!pattern.exactMatch(text))
        return false;
    // A skip word anywhere in the line rejects it, not just one at the start.
    if (m_SkipWordsRegExp.indexIn(text) >= 0)
        return false;
    // The keys were lowered in the constructor, so the text has to be lowered as well.
    if (m_JournalNames.contains(text.toLower()))
        return false;
    if (authors.isEmpty()) {
        authors.append(text);
        authorStyle = line.words.first().style;
        return true;
    }
    if (authorStyle.fontSize < lineStyle.fontSize) {
        authors = {text};
        authorStyle = lineStyle;
        return true;
    }
    // The mask covers size, bold and italic but not capitals, which are compared separately. After
    // "Anna Berg", a line "ANNA BERG" in the same style clears the list and becomes its only
    // entry.
    if (RecognitionUtil::EqualStyles(lineStyle, authorStyle, 7)) {
        // Names of one list share their capitalisation.
        if (lineStyle.allUpperCase != authorStyle.allUpperCase)
            authors.clear();
        authors.append(text);
        authorStyle = lineStyle;
    }
    // True even for a line whose style kept it off the list, so that Extract tries no further
    // pattern on it.
    return true;
}

QVector<QString> StyledAuthorExtractor3::Extract(const QVector<Line> &lines)
{
    QVector<Block> blocks
            = RecognitionUtil::RemoveEmptyBlocks(RecognitionUtil::GetPartsByMaskEx(lines, 7));
    bool ok = false;
    blocks = Delete2ndSizedFontBlock(blocks, ok);
    if (!ok)
        return {};
    for (Block &block : blocks)
        block = RecognitionUtil::SplitBy(block, QStringLiteral(";|,"));
    // Comes after the split at commas, so that "Anna Berg, Institute of Physics" can lose its
    // second part and keep the name. It comes before the split at "and", which would leave
    // "Design" from "University of Arts and Design" as a line of its own.
    blocks = RecognitionUtil::RemoveLinesByRegExps(blocks, m_RemoveLinesRegExp);
    for (Block &block : blocks) {
        block = RecognitionUtil::SplitBy(block,
                                         QStringLiteral("(and )|( and)|(^and$)|( &)|(& )|(^&$)"));
        // Also cuts a footnote mark off a name.
        block = RecognitionUtil::RemoveBoundedSymbols(
                block, QStringLiteral("(((and )|( and)|(^and$)|( &)|(& )|(^&$))*|(\\*)*|(\\?)*)"));
    }
    // The patterns also accept one capitalised word, so without this step a lone "Abstract" would
    // pass as a name. It has to follow the splits, which can produce such lines.
    blocks = RecognitionUtil::RemoveLineWithNWords(blocks, 1);
    blocks = UpdateStyleUppercase(blocks);

    QVector<QString> authors;
    Style authorStyle;
    authorStyle.fontSize = -1;
    for (const Block &block : qAsConst(blocks)) {
        for (const Line &line : block) {
            Style lineStyle = line.words.first().style;
            for (const QRegExp &pattern : qAsConst(m_NamePatterns)) {
                if (FindAuthor(pattern, authors, authorStyle, lineStyle, line))
                    break;
            }
        }
    }
    return authors;
}

QVector<QString> StyledAuthorExtractor3::Extract(const Line &line)
{
    return Extract(QVector<Line> {line});
}
