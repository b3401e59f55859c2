/*
 * Extract cuts the styled lines into blocks of one style, drops those far from publication
 * information, cleans and merges the rest, appends the page lines as a last block and looks the
 * resulting texts up in m_Hash. That table is shared by the instances and built once under
 * m_InitMutex, by the first constructor or by InitHash; lookups take no lock. It holds positions
 * in the journal list, which FillLastResult turns into the journal that GetLastResult returns, so
 * GetLastResult speaks of the latest Extract call.
 */
#include "PublicationJournalExtractor3.h"

#include <QStringList>

#include <algorithm>

#include "old-metadata-extraction/PublicationJournalExtractor2.h"
#include "old-metadata-extraction/RecognitionUtil.h"

QHash<quint64, QPair<int, int>> PublicationJournalExtractor3::m_Hash;
bool PublicationJournalExtractor3::m_bInitialized = false;
std::mutex PublicationJournalExtractor3::m_InitMutex;

// Joins the words into the inside of a regular expression group. Escaping keeps their punctuation
// literal: "vol." and "no." give "vol\.|no\.".
static QString journalBlockAlternatives(const QVector<QString> &words)
{
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegExp::escape(word));
    return escaped.join(QLatin1Char('|'));
}

PublicationJournalExtractor3::PublicationJournalExtractor3(const QVector<QString> &volumeWords,
                                                           const QVector<QString> &pageWords,
                                                           const QVector<JournalInfo> &journals,
                                                           const QVector<Line> &pageLines)
    : m_Journals(journals)
    , m_PageLines(pageLines)
{
    // An empty list would give "\b()\W", which matches at nearly any word end, so the pattern is
    // set only when there are words.
    if (!volumeWords.isEmpty()) {
        // The closing \W asks for one more character after the word: "vol" is found in "Vol. 5"
        // but not in "volume".
        m_VolumeRegExp = QRegExp(QStringLiteral("\\b(") + journalBlockAlternatives(volumeWords)
                                         + QStringLiteral(")\\W"),
                                 Qt::CaseInsensitive);
    }
    // With the word "pp." this matches "pp. 12-18" and also "pp. S12 - S18"; a single page without
    // a range does not match.
    if (!pageWords.isEmpty()) {
        // Any hyphen or dash but the em dash, which does not join a range.
        m_PageRangeRegExp = QRegExp(
                QLatin1Char('(') + journalBlockAlternatives(pageWords)
                        + QStringLiteral(
                                ")\\s{0,2}(S|P|R)?\\d+\\s?(\\x002D|\\x2010|\\x2011|\\x2012|\\x2013"
                                "|\\x2015|\\xFE58|\\xFE63|\\xFF0D|\\-)\\s?(S|P|R)?\\d+"),
                Qt::CaseInsensitive);
    }
    // The word must be followed by a colon or white space, so "doi:10" and "DOI 10" match while
    // "doi" followed by a dot does not.
    m_DoiRegExp = QRegExp(QStringLiteral("doi((:\\s?)|\\s+)"), Qt::CaseInsensitive);

    // Check and build share one lock, so a second constructor waits until the table is full
    // instead of seeing it half built.
    std::lock_guard<std::mutex> locker(m_InitMutex);
    if (!m_bInitialized)
        BuildHash(m_Journals);
}

PublicationJournalExtractor3::~PublicationJournalExtractor3() = default;

// Keys depend on letter case here, so callers lower the text first, as BuildHash does for the
// table.
quint64 PublicationJournalExtractor3::GetHash(const QString &text)
{
    return PublicationJournalExtractor2::GetHash(text);
}

void PublicationJournalExtractor3::InitHash(const QVector<JournalInfo> &journals)
{
    std::lock_guard<std::mutex> locker(m_InitMutex);
    BuildHash(journals);
}

// Takes no lock itself: both callers already hold m_InitMutex, which cannot be locked twice by one
// thread.
void PublicationJournalExtractor3::BuildHash(const QVector<JournalInfo> &journals)
{
    m_Hash.clear();
    for (int i = 0; i < journals.size(); ++i) {
        const JournalInfo &journal = journals.at(i);
        // The key of the empty text would make an empty answer a known journal.
        const QString name = journal.GetLoweredName().toLower();
        if (!name.isEmpty())
            m_Hash.insert(GetHash(name), qMakePair(i, -1));
        // insert replaces an entry with the same key, so the later journal wins: if journal 0 has
        // the abbreviation "jb" and journal 4 the name "jb", the entry ends as (4, -1).
        const QVector<QString> abbreviations = journal.GetAbbreviations();
        for (int j = 0; j < abbreviations.size(); ++j) {
            const QString abbreviation = abbreviations.at(j).toLower();
            if (!abbreviation.isEmpty())
                m_Hash.insert(GetHash(abbreviation), qMakePair(i, j));
        }
    }
    m_bInitialized = true;
}

bool PublicationJournalExtractor3::ContainsMatch(QRegExp &regExp, const QString &text)
{
    return !regExp.isEmpty() && regExp.indexIn(text) >= 0;
}

// The reference is to a member that a later successful Extract overwrites. When found is false it
// still shows an earlier journal or a default one.
const JournalInfo &PublicationJournalExtractor3::GetLastResult(bool &found)
{
    found = m_bLastResultFound;
    return m_LastResult;
}

// "Cell" just passes, "cell" and "Ann" do not. The size test comes first because at(0) needs a
// character. MergeLines uses the same test to decide which lines may take in the following ones.
bool PublicationJournalExtractor3::IsLineValidJournalName(const QString &text)
{
    return text.size() >= 4 && text.at(0).isUpper();
}

// Only page ranges and volume words count here; a DOI does not, although RemoveBlocksWithNoPubInfo
// accepts one. Lines are tested one by one, so a range broken over two lines is not seen.
bool PublicationJournalExtractor3::IsBlockHasStopInfo(const Block &block)
{
    for (const Line &line : block) {
        const QString text = line.GetText();
        if (ContainsMatch(m_PageRangeRegExp, text) || ContainsMatch(m_VolumeRegExp, text))
            return true;
    }
    return false;
}

// Looks for the text as whole words in the page lines, ignoring case: "Nature" is found in "NATURE
// 12" but not in "Natures".
bool PublicationJournalExtractor3::IsIncluded2HeaderFooter(const QString &text)
{
    // The text comes from the PDF: escaped, a bracket in it stays a bracket.
    QRegExp regExp(QStringLiteral("\\b") + QRegExp::escape(text) + QStringLiteral("\\b"),
                   Qt::CaseInsensitive);
    for (const Line &line : qAsConst(m_PageLines)) {
        if (regExp.indexIn(line.GetText()) >= 0)
            return true;
    }
    return false;
}

// Drops whole blocks, not single lines. With a limit of 7 a block of 7 lines stays, and one of 8
// lines stays only if it has a page range or a volume word.
QVector<PublicationJournalExtractor3::Block>
PublicationJournalExtractor3::RemoveBigBlockLines(const QVector<Block> &blocks, int limit)
{
    QVector<Block> result;
    for (const Block &block : blocks) {
        if (block.size() <= limit || IsBlockHasStopInfo(block))
            result.append(block);
    }
    return result;
}

QVector<PublicationJournalExtractor3::Block>
PublicationJournalExtractor3::RemoveBlocksWithNoPubInfo(const QVector<Block> &blocks)
{
    QVector<bool> marked(blocks.size(), false);
    bool anyMarked = false;
    // Marks a block and its neighbours, clipped at both ends of the list. A page range in block 4
    // of ten keeps blocks 2 to 6; a volume word or DOI there keeps 1 to 7.
    const auto mark = [&](int centre, int reach) {
        for (int b = qMax(0, centre - reach); b <= qMin(blocks.size() - 1, centre + reach); ++b)
            marked[b] = true;
        anyMarked = true;
    };
    for (int b = 0; b < blocks.size(); ++b) {
        for (const Line &line : blocks.at(b)) {
            const QString text = line.GetText();
            if (ContainsMatch(m_PageRangeRegExp, text))
                mark(b, 2);
            if (ContainsMatch(m_VolumeRegExp, text))
                mark(b, 3);
            if (ContainsMatch(m_DoiRegExp, text))
                mark(b, 3);
        }
    }
    // With no hint anywhere there is nothing to measure distance from, so the blocks go on
    // unfiltered.
    if (!anyMarked)
        return blocks;
    QVector<Block> result;
    for (int b = 0; b < blocks.size(); ++b) {
        if (marked.at(b))
            result.append(blocks.at(b));
    }
    return result;
}

// Cuts a line such as "12/journal of Biology" into "12" and "Journal Of Biology". The raised first
// letters let the pieces pass IsLineValidJournalName, and the lookup is unaffected because it
// lowers the text.
QVector<PublicationJournalExtractor3::Block>
PublicationJournalExtractor3::SmartSplit(const QVector<Block> &blocks)
{
    const QString separators = QStringLiteral("(\\\\)|(\\|)|(\\/)");
    QRegExp separator(separators);
    QVector<Block> result;
    for (const Block &block : blocks) {
        Block split;
        for (const Line &line : block) {
            const QString text = line.GetText();
            // Only the first separator of the line decides; once it qualifies, the line is cut at
            // its other separators too.
            const int position = separator.indexIn(text);
            // Only a separator after a number, as in 12/Journal of Biology.
            if (position <= 0 || !text.at(position - 1).isDigit()) {
                split.append(line);
                continue;
            }
            // SplitBy leaves out empty words, which at(0) below relies on.
            for (Line piece : RecognitionUtil::SplitBy(line, separators)) {
                for (OldClient::Word &word : piece.words)
                    word.text.replace(0, 1, word.text.at(0).toUpper());
                split.append(piece);
            }
        }
        result.append(split);
    }
    return result;
}

// Separates a number glued to the front of a word: "12.Nature" becomes "12" and "Nature", both in
// the old word's style. Words where the junk pattern does not match at position 0 are kept as they
// are.
QVector<PublicationJournalExtractor3::Block>
PublicationJournalExtractor3::RemoveJunkInInvalidLine(const QVector<Block> &blocks)
{
    QRegExp junk(QStringLiteral("\\d+((\\|)|(\\/)|(\\.)|(\\,))+[a-zA-Z]"), Qt::CaseInsensitive);
    QRegExp digits(QStringLiteral("\\d+"), Qt::CaseInsensitive);
    QVector<Block> result = blocks;
    for (Block &block : result) {
        for (Line &line : block) {
            QVector<OldClient::Word> words;
            for (const OldClient::Word &word : qAsConst(line.words)) {
                if (junk.indexIn(word.text) != 0) {
                    words.append(word);
                    continue;
                }
                // The word is known to start with digits, so cap(0) is its leading number and the
                // number's length is where the rest begins.
                digits.indexIn(word.text);
                const QString number = digits.cap(0);
                words.append(OldClient::Word {number, word.style});
                const QString rest = RecognitionUtil::RemoveBoundedSymbols(
                        word.text.mid(number.size()), QStringLiteral("(\\s)*(\\|)*(\\/)*(\\.)*"));
                if (!rest.isEmpty())
                    words.append(OldClient::Word {rest, word.style});
            }
            line.words = words;
        }
    }
    return result;
}

// Lines are joined while the total stays below the limit: with 15, lines of 5 and 6 words become
// one of 11, and a following line of 4 stays out because 15 is not below 15. A line that fails the
// name test passes through alone.
QVector<PublicationJournalExtractor3::Block>
PublicationJournalExtractor3::MergeLines(const QVector<Block> &blocks, int limit)
{
    QVector<Block> result;
    for (const Block &block : blocks) {
        Block merged;
        int i = 0;
        while (i < block.size()) {
            Line line = block.at(i++);
            // A journal name broken over lines takes the lines after it.
            if (IsLineValidJournalName(line.GetText())) {
                while (i < block.size() && block.at(i).words.size() + line.words.size() < limit)
                    line.words += block.at(i++).words;
            }
            merged.append(line);
        }
        result.append(merged);
    }
    return result;
}

// Prefers texts seen in the running lines: of those not contained in another, the longest, so
// "Cell Biology" beats "Cell". Equal lengths go to the first in sort order. If none was seen
// there, the last candidate found is taken, and without candidates the result is empty.
QString PublicationJournalExtractor3::GetCandidateByOccurence(const QVector<Candidate> &candidates)
{
    QStringList texts;
    for (const Candidate &candidate : candidates) {
        if (candidate.second)
            texts.append(candidate.first);
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());

    QString choice;
    bool chosen = false;
    for (const QString &text : qAsConst(texts)) {
        const bool inside = std::any_of(texts.cbegin(), texts.cend(), [&](const QString &other) {
            return other != text && other.contains(text);
        });
        if (!inside && (!chosen || text.size() > choice.size())) {
            choice = text;
            chosen = true;
        }
    }
    if (!chosen && !candidates.isEmpty())
        choice = candidates.last().first;
    return choice;
}

// The position is checked against this instance's own list because the table is shared and may
// have been built from another one. On a miss the flag keeps the false that Extract set.
void PublicationJournalExtractor3::FillLastResult(const QString &text)
{
    const auto entry = m_Hash.constFind(GetHash(text.toLower()));
    if (entry == m_Hash.constEnd() || entry->first < 0 || entry->first >= m_Journals.size())
        return;
    m_LastResult = m_Journals.at(entry->first);
    m_bLastResultFound = true;
}

QVector<QString> PublicationJournalExtractor3::Extract(const QVector<Line> &lines)
{
    m_bLastResultFound = false;
    QString best;
    QVector<Candidate> candidates;
    int lastWordCount = 0;
    bool foundWithPubInfo = false;

    QVector<Block> blocks = RecognitionUtil::GetPartsByMaskEx(lines, 7);
    // Large blocks go first because RemoveBlocksWithNoPubInfo counts distance in blocks, and a
    // long paragraph between the name and the volume would use up part of the reach.
    blocks = RemoveBigBlockLines(blocks, 7);
    blocks = RemoveBlocksWithNoPubInfo(blocks);
    blocks = SmartSplit(blocks);
    blocks = RemoveJunkInInvalidLine(blocks);
    blocks = RecognitionUtil::RemoveEmptyBlocks(blocks);
    blocks = MergeLines(blocks, 15);
    // Added after the filters, so the page lines escape the size and distance rules, and scanned
    // last, only if no earlier block settled the answer.
    blocks.append(m_PageLines);
    // Done after MergeLines, which could otherwise join the pieces again.
    for (Block &block : blocks)
        block = RecognitionUtil::SplitBy(block, QStringLiteral("\\|"));

    const QRegExp needsVariants(QStringLiteral("(\\.)|(\\,)|(\\d)"), Qt::CaseSensitive);
    const QString trimmed = QStringLiteral(".,*?:| \t\r\n");
    for (const Block &block : qAsConst(blocks)) {
        const bool stop = IsBlockHasStopInfo(block);
        bool previousHadStop = false;
        for (const Line &line : block) {
            // Punctuation or numbers may surround the name inside the line.
            const QVector<Line> variants = needsVariants.indexIn(line.GetText()) >= 0
                    ? RecognitionUtil::GetVariants(line)
                    : QVector<Line> {line};
            bool matched = false;
            for (const Line &variant : variants) {
                const QString text = RecognitionUtil::TrimChars(variant, trimmed).GetText();
                if (!IsLineValidJournalName(text) || !m_Hash.contains(GetHash(text.toLower())))
                    continue;
                // A match with fewer words than the last accepted one is skipped, except as the
                // first match of a block with publication information: there 3 words may replace 5
                // from an earlier block.
                if (variant.words.size() < lastWordCount && previousHadStop == stop)
                    continue;
                // A part of the current best, or the same text again, adds nothing.
                if (best.contains(text))
                    continue;
                previousHadStop = stop;
                candidates.append(qMakePair(text, IsIncluded2HeaderFooter(text)));
                lastWordCount = variant.words.size();
                best = text;
                matched = true;
            }
            if (matched)
                foundWithPubInfo = stop;
        }
        // Tested after the whole block, so best is the last match accepted in it.
        if (foundWithPubInfo)
            break;
    }
    // No match lay beside publication information, so repetition in the running lines decides
    // instead.
    if (!foundWithPubInfo)
        best = GetCandidateByOccurence(candidates);

    FillLastResult(best);
    return {best};
}
