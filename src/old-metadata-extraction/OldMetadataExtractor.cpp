/*
 * Extracts single fields of a paper by rules, from the text lines that a data source returns page
 * by page. Extract looks a field name up in a table and runs the method behind it; the method
 * picks the lines worth reading, sets up a specialised extractor with word lists from the
 * knowledge base and often passes the result through FormatConverter. SetDataSource has to come
 * first, since without a source there are no pages and no lines. The two journal methods also
 * leave side results in members, which hold the values of the latest run. References take a
 * separate path through ExtractReferencesWithHMM, which is not in the table.
 */
#include "OldMetadataExtractor.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "old-metadata-extraction/DOIExtractor.h"
#include "old-metadata-extraction/DataFilter.h"
#include "old-metadata-extraction/FormatConverter.h"
#include "old-metadata-extraction/HmmReferenceRecognizer.h"
#include "old-metadata-extraction/IssueNumberExtractor.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"
#include "old-metadata-extraction/KeywordExtractor.h"
#include "old-metadata-extraction/KnowledgeBaseUtil.h"
#include "old-metadata-extraction/PageNumbersExtractor.h"
#include "old-metadata-extraction/PageNumbersExtractor2.h"
#include "old-metadata-extraction/PublicationJournalExtractor2.h"
#include "old-metadata-extraction/PublicationJournalExtractor3.h"
#include "old-metadata-extraction/PublicationYearExtractor.h"
#include "old-metadata-extraction/ReferenceBlocker.h"
#include "old-metadata-extraction/StyledAuthorExtractor.h"
#include "old-metadata-extraction/StyledAuthorExtractor3.h"
#include "old-metadata-extraction/StyledTitleExtractor.h"
#include "old-metadata-extraction/VolumeNumberExtractor.h"

namespace {

// The words, each standing for itself, as alternatives of a pattern.
QString oldExtractorAlternation(const QVector<QString> &words)
{
    // Escaping keeps a period or bracket in a word from acting as pattern syntax. The result has
    // no parentheses of its own, so a caller has to group it before adding anything around it.
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegExp::escape(word));
    return escaped.join(QLatin1Char('|'));
}

// Blank lines stay in as empty texts, so index i means the same line in both lists.
// GetReferencesLines relies on this when it finds a heading by text and then cuts the lines.
QVector<QString> oldExtractorTexts(const QVector<OldClient::Line> &lines)
{
    QVector<QString> texts;
    texts.reserve(lines.size());
    for (const OldClient::Line &line : lines)
        texts.append(line.GetText());
    return texts;
}

} // namespace

namespace OldClient {

// Some limits have two uses. m_QueryHeadLines and m_QueryTailLines select the lines for volume,
// issue and page ranges, and also the head and foot that ExtractPageNumbers reads from single
// pages. m_KeywordExtraLines is both a margin on the searched text and the block limit given to
// KeywordExtractor. The knowledge base may be null; the word lists are then empty.
OldMetadataExtractor::OldMetadataExtractor(JournalKnowledgeBase *knowledgeBase)
    : m_YearHeadLines(20)
    , m_YearTailLines(15)
    , m_AbstractSearchLines(30)
    , m_AbstractBlockLines(30)
    , m_JournalHeadLines(3)
    , m_JournalTailLines(3)
    , m_JournalPage2HeadLines(13)
    , m_JournalPage2TailLines(15)
    , m_TitleLinesPerPage(100)
    , m_TitleMaxSourceLines(4)
    , m_KeywordExtraLines(4)
    , m_KeywordMinLineLength(20)
    , m_QueryHeadLines(5)
    , m_QueryTailLines(7)
    , m_ReferenceHeadingMaxWords(4)
    , m_RunningLinesLastPage(3)
    , m_KnowledgeBase(knowledgeBase)
    , m_ReferenceRecognizer(new HmmReferenceRecognizer)
{
    InitExtractors();
}

OldMetadataExtractor::~OldMetadataExtractor() = default;

void OldMetadataExtractor::InitExtractors()
{
    // These keys are the field names that Extract accepts, compared exactly and with case. A
    // method that is not entered here cannot be reached by name.
    m_Extractors.insert(QStringLiteral("Author2"), &OldMetadataExtractor::ExtractAuthor2);
    m_Extractors.insert(QStringLiteral("Author3"), &OldMetadataExtractor::ExtractAuthor3);
    m_Extractors.insert(QStringLiteral("Title"), &OldMetadataExtractor::ExtractTitle);
    m_Extractors.insert(QStringLiteral("PublYear"), &OldMetadataExtractor::ExtractPublicationYear);
    m_Extractors.insert(QStringLiteral("PublJournal"),
                        &OldMetadataExtractor::ExtractPublicationJournal);
    m_Extractors.insert(QStringLiteral("PublJournal3"),
                        &OldMetadataExtractor::ExtractPublicationJournal3);
    m_Extractors.insert(QStringLiteral("Volume"), &OldMetadataExtractor::ExtractVolumeNumber);
    m_Extractors.insert(QStringLiteral("Issue"), &OldMetadataExtractor::ExtractIssueNumber);
    m_Extractors.insert(QStringLiteral("Pages"), &OldMetadataExtractor::ExtractPageNumbers);
    m_Extractors.insert(QStringLiteral("DOI"), &OldMetadataExtractor::ExtractDOI);
    m_Extractors.insert(QStringLiteral("Keywords"), &OldMetadataExtractor::ExtractKeywords);
}

void OldMetadataExtractor::SetDataSource(const IFormatReader *source)
{
    // Only the pointer is kept, so the source has to stay alive while fields are extracted.
    m_DataSource = source;
}

QVector<QString> OldMetadataExtractor::Extract(const QString &fieldName)
{
    // An unknown field name gives an empty list, the same answer as a field that was not found.
    const ExtractionMethod method = m_Extractors.value(fieldName, nullptr);
    if (!method)
        return {};
    return (this->*method)();
}

int OldMetadataExtractor::GetNumberOfPages() const
{
    return m_DataSource ? m_DataSource->GetNumberOfPages() : 0;
}

const QVector<QString> &
OldMetadataExtractor::KnowledgeList(const QVector<QString> &(JournalKnowledgeBase::*list)()
                                            const) const
{
    // The function returns a reference, so the empty list has to outlive the call; a local one
    // would leave the caller with a dangling reference.
    static const QVector<QString> none;
    return m_KnowledgeBase ? (m_KnowledgeBase->*list)() : none;
}

const QVector<JournalInfo> &OldMetadataExtractor::JournalList() const
{
    static const QVector<JournalInfo> none;
    if (!m_KnowledgeBase)
        return none;
    // The journals are loaded on first use. The pointer is fetched again afterwards and may still
    // be null, in which case the empty list stands in.
    if (!m_KnowledgeBase->GetJournalsInfo())
        m_KnowledgeBase->LoadJournalsInfo();
    const QVector<JournalInfo> *journals = m_KnowledgeBase->GetJournalsInfo();
    return journals ? *journals : none;
}

QVector<QString> OldMetadataExtractor::GetNonKeywordsList() const
{
    return {};
}

QVector<QString> OldMetadataExtractor::GetStopWordListForTitle() const
{
    return {};
}

QVector<QString> OldMetadataExtractor::GetListOfBadPreffixesForYear() const
{
    return {QStringLiteral("Downloaded"), QStringLiteral("Recieved")};
}

QVector<QString> OldMetadataExtractor::GetPatternsForAuthorName() const
{
    // The four forms are, in order, "John A. Smith", "J. A. Smith", "Smith, John A." and "Smith,
    // J. A.". The classes hold only the letters A to Z, so an accented letter ends a match.
    return {QStringLiteral("([A-Z][A-Za-z-]+\\s([A-Z](\\.|[A-Za-z-]+)\\s*)*[A-Z][A-Za-z-]+)"),
            QStringLiteral("(([A-Z]\\.\\s)+[A-Z][A-Za-z]+)"),
            QStringLiteral("([A-Z][A-Za-z-]+,\\s[A-Z][A-Za-z-]+(\\s[A-Z](\\.|[A-Za-z-]+))*)"),
            QStringLiteral("([A-Z][A-Za-z]+,\\s([A-Z]\\.\\s?)+)")};
}

QRegExp OldMetadataExtractor::AbstractHeadingPattern() const
{
    // At most two characters may precede the heading, and after it the line must either end or go
    // on for at least five characters. "Abstract" and "Abstract: we show" match, while "Abstracts"
    // does not because a single letter follows.
    return QRegExp(QStringLiteral("^.{,2}(")
                           + oldExtractorAlternation(
                                   KnowledgeList(&JournalKnowledgeBase::GetAbstractNames))
                           + QStringLiteral(")(.{,0}|.{5,})$"),
                   Qt::CaseInsensitive);
}

QVector<Line> OldMetadataExtractor::GetLines(int page, int count, bool fromStart) const
{
    // Pages count from 1. A missing source or a page out of range gives no lines, so callers may
    // ask for pages 2 and 3 of a one-page paper.
    if (!m_DataSource || page < 1 || page > m_DataSource->GetNumberOfPages())
        return {};
    if (count == -1)
        return m_DataSource->GetLines(page, -1, 0);
    if (count < -1)
        return {};
    // A negative start counts from the end of the page: seven lines from the foot are asked for
    // with a count of 7 and a start of -7.
    return m_DataSource->GetLines(page, count, fromStart ? 0 : -count);
}

QVector<QString> OldMetadataExtractor::GetLinesAsText(int page, int count, bool fromStart) const
{
    return oldExtractorTexts(GetLines(page, count, fromStart));
}

QVector<Line> OldMetadataExtractor::GetLinesForJournal() const
{
    return GetLines(1, -1, true) + GetLines(2, -1, true) + GetLines(3, -1, true);
}

QVector<QString> OldMetadataExtractor::GetLinesAsTextForJournal() const
{
    const QVector<QString> first = GetLinesAsText(1, -1, true);
    QVector<QString> texts;
    const int n = first.size();
    if (n < m_JournalHeadLines) {
        texts = first;
    } else {
        texts = first.mid(0, m_JournalHeadLines);
        // The tail is cut so that it does not overlap the head: with five lines on the page the
        // head takes three and the tail the remaining two.
        const int tail = std::min(m_JournalTailLines, n - m_JournalHeadLines);
        texts += first.mid(n - tail);
    }
    const QVector<QString> second = GetLinesAsText(2, -1, true);
    const int m = second.size();
    // Head and tail of page 2 are taken independently, so a page with fewer than 28 lines
    // contributes some of them twice. With 20 lines the head is 0 to 12 and the tail 5 to 19.
    texts += second.mid(0, std::min(m_JournalPage2HeadLines, m));
    texts += second.mid(m - std::min(m_JournalPage2TailLines, m));
    return texts;
}

QVector<QString> OldMetadataExtractor::GetQueryListForVN() const
{
    const QVector<QString> texts = GetLinesAsText(1, -1, true);
    const int n = texts.size();
    // With the limits 5 and 7, a page of 13 lines or more is reduced to its head and foot. A
    // shorter one is returned whole, so no line appears twice.
    if (m_QueryHeadLines + m_QueryTailLines < n)
        return texts.mid(0, m_QueryHeadLines) + texts.mid(n - m_QueryTailLines);
    return texts;
}

QVector<Line> OldMetadataExtractor::GetLinesForAuthorAndTitle() const
{
    // Leading pages without any lines are passed over, and the first page that has some is the
    // only one used. Without a source the page count is 0, so the loop does not touch the null
    // pointer.
    QVector<Line> lines;
    for (int page = 1; page <= GetNumberOfPages() && lines.isEmpty(); ++page)
        lines = m_DataSource->GetLines(page, m_TitleLinesPerPage, 0);

    // With no abstract names the group in the pattern would be empty and match almost any line, so
    // the cut is left out in that case.
    if (!KnowledgeList(&JournalKnowledgeBase::GetAbstractNames).isEmpty()) {
        QRegExp heading = AbstractHeadingPattern();
        for (int i = 0; i < lines.size(); ++i) {
            if (heading.indexIn(lines.at(i).GetText()) >= 0)
                return lines.mid(0, i);
        }
    }

    const QVector<QString> &skipWords = KnowledgeList(&JournalKnowledgeBase::GetAuthorSkipWords);
    if (!skipWords.isEmpty()) {
        // Affiliations close the author block: nothing below the last one.
        QRegExp affiliation(QStringLiteral("\\b(") + oldExtractorAlternation(skipWords)
                                    + QStringLiteral(")\\b"),
                            Qt::CaseInsensitive);
        // Searching from the bottom finds the last affiliation first; that line itself is kept.
        // This step is reached only when no abstract heading has ended the block already.
        for (int i = lines.size() - 1; i >= 0; --i) {
            if (affiliation.indexIn(lines.at(i).GetText()) >= 0) {
                lines.resize(i + 1);
                break;
            }
        }
    }
    return lines;
}

QVector<Line> OldMetadataExtractor::GetReferencesLines() const
{
    const QString alternation = QLatin1Char('(')
            + oldExtractorAlternation(KnowledgeList(&JournalKnowledgeBase::GetReferencesNames))
            + QLatin1Char(')');
    QRegExp startPattern(QStringLiteral("^\\s*") + alternation, Qt::CaseInsensitive);
    QRegExp endPattern(alternation + QStringLiteral("\\s*$"), Qt::CaseInsensitive);
    QRegExp wordPattern(QStringLiteral("\\b[A-Za-z\\-]+\\b"), Qt::CaseInsensitive);

    const int pages = GetNumberOfPages();
    // The search runs backwards, from the last line of the last page, so the heading closest to
    // the end wins over an earlier mention such as a table of contents.
    for (int page = pages; page >= 1; --page) {
        const QVector<QString> texts = GetLinesAsText(page, -1, true);
        for (int i = texts.size() - 1; i >= 0; --i) {
            const QString &text = texts.at(i);
            if (startPattern.indexIn(text) < 0 && endPattern.indexIn(text) < 0)
                continue;
            int words = 0;
            int from = 0;
            // A heading is short, so a line with more than four words is taken for running text.
            // "References and Further Reading" has four and passes, while "see the list of
            // references" has five and is skipped. Numbers are not counted as words.
            while (words <= m_ReferenceHeadingMaxWords) {
                const int index = wordPattern.indexIn(text, from);
                if (index < 0)
                    break;
                ++words;
                from = index + std::max(1, wordPattern.matchedLength());
            }
            if (words > m_ReferenceHeadingMaxWords)
                continue;

            // The heading itself is left out; the rest of its page and all later pages belong to
            // the list.
            QVector<Line> lines = GetLines(page, -1, true).mid(i + 1);
            for (int later = page + 1; later <= pages; ++later)
                lines += GetLines(later, -1, true);
            return lines;
        }
    }
    return {};
}

QVector<Line> OldMetadataExtractor::GetPageDatas() const
{
    // The running head and foot repeat from page 2 on: pages 2 and 3,
    // which the journal's lines read as well, show them without laying out
    // more of the paper.
    const int pages = GetNumberOfPages();
    const int lastPage = std::min(pages, m_RunningLinesLastPage);
    QVector<Line> candidates;
    QMap<QString, int> counts;
    for (int page = 2; page <= lastPage; ++page) {
        const QVector<Line> lines = m_DataSource->GetLines(page, -1, 0);
        if (lines.size() < 4)
            continue;
        // Only the last two lines of a page become candidates, and pages with fewer than four
        // lines were passed over above.
        for (int k = lines.size() - 2; k < lines.size(); ++k) {
            candidates.append(lines.at(k));
            for (const Word &word : lines.at(k).words) {
                if (word.text.size() < 2)
                    continue;
                // Words that start with a lower-case letter or a digit are not counted. That
                // leaves out ordinary prose and page numbers, which change from page to page.
                const QChar first = word.text.at(0);
                if (first.category() == QChar::Letter_Lowercase
                    || first.category() == QChar::Number_DecimalDigit)
                    continue;
                ++counts[word.text.toLower()];
            }
        }
    }

    QStringList frequent;
    int largest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // lastPage - 1 is the number of pages visited: with pages 2 and 3 a word needs two
        // occurrences. Occurrences are counted and not pages, so two on one page are enough.
        if (it.value() >= lastPage - 1)
            frequent.append(it.key());
        largest = std::max(largest, it.value());
    }
    // When no word reaches that count, those with the highest count are used instead. If no word
    // was counted at all, the list stays empty and no line is returned.
    if (frequent.isEmpty()) {
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() == largest)
                frequent.append(it.key());
        }
    }

    // The words come from the document: they are matched as they are
    // written, never read as patterns.
    QVector<QRegExp> patterns;
    for (const QString &word : qAsConst(frequent))
        patterns.append(
                QRegExp(QStringLiteral("\\b") + QRegExp::escape(word) + QStringLiteral("\\b"),
                        Qt::CaseSensitive));
    QVector<Line> running;
    for (const Line &line : qAsConst(candidates)) {
        // The counted words are stored in lower case, so the text has to be lowered too before the
        // case-sensitive patterns can match.
        const QString text = line.GetText().toLower();
        for (QRegExp &pattern : patterns) {
            if (pattern.indexIn(text) >= 0) {
                running.append(line);
                // One matching word is enough; going on would append the same line once for each
                // further match.
                break;
            }
        }
    }
    return running;
}

QVector<QString> OldMetadataExtractor::ExtractAuthor2()
{
    const QVector<Line> lines = GetLinesForAuthorAndTitle();
    const QVector<QString> &skipWords = KnowledgeList(&JournalKnowledgeBase::GetAuthorSkipWords);
    // The skip words are used twice, first by the extractor and then by the filter that goes over
    // the names it found.
    const QVector<QString> names
            = StyledAuthorExtractor(GetPatternsForAuthorName(), skipWords).Extract(lines);
    return DataFilter::FilterAuthorsNames(names, skipWords);
}

QVector<QString> OldMetadataExtractor::ExtractAuthor3()
{
    const QVector<Line> lines = GetLinesForAuthorAndTitle();
    const QVector<JournalInfo> journals = JournalList();
    return StyledAuthorExtractor3(journals, GetPatternsForAuthorName(),
                                  KnowledgeList(&JournalKnowledgeBase::GetAuthorSkipWords), {})
            .Extract(lines);
}

QVector<QString> OldMetadataExtractor::ExtractTitle()
{
    QRegExp heading = AbstractHeadingPattern();
    // Only page 1 is read, unlike the author methods, which move on to the first page that has
    // lines.
    QVector<Line> lines = GetLines(1, m_TitleLinesPerPage, true);
    // A title never follows the abstract heading.
    for (int i = 0; i < lines.size(); ++i) {
        if (heading.indexIn(lines.at(i).GetText()) >= 0) {
            lines.resize(i);
            break;
        }
    }
    const QVector<QString> titles
            = StyledTitleExtractor(GetStopWordListForTitle(), m_TitleMaxSourceLines).Extract(lines);
    return FormatConverter::ConvertTitlesToRequiredFormat(titles);
}

QVector<QString> OldMetadataExtractor::ExtractPublicationJournal()
{
    const QVector<QString> texts = GetLinesAsTextForJournal();
    // The extractor keeps a reference to the knowledge base's own list.
    PublicationJournalExtractor2 extractor(JournalList(), true);
    const QVector<QString> names = extractor.Extract(texts);
    // The extractor leaves the journal's details in its own members during Extract, so they are
    // copied only afterwards. Each run replaces the values of the one before.
    m_RefFormat = extractor.refFormat;
    m_Discipline = extractor.discipline;
    m_SubDiscipline = extractor.subDiscipline;
    m_ImpactFactor = extractor.impactFactor;
    return FormatConverter::ConvertPublicationJournalsToRequiredFormat(names);
}

QVector<QString> OldMetadataExtractor::ExtractPublicationJournal3()
{
    const QVector<JournalInfo> journals = JournalList();
    PublicationJournalExtractor3 extractor(KnowledgeList(&JournalKnowledgeBase::GetVolumeNames),
                                           KnowledgeList(&JournalKnowledgeBase::GetPageNames),
                                           journals, GetPageDatas());
    const QVector<QString> result = extractor.Extract(GetLinesForJournal());
    bool found = false;
    // GetLastResult has to follow Extract, because it returns what that call left in the
    // extractor.
    m_LastJournal = extractor.GetLastResult(found);
    return result;
}

QVector<QString> OldMetadataExtractor::ExtractPublicationYear()
{
    QRegExp heading = AbstractHeadingPattern();
    const QVector<QString> texts = GetLinesAsText(1, -1, true);
    const int n = texts.size();
    int head = std::min(m_YearHeadLines, n);
    int tail = 0;

    int found = -1;
    for (int i = 0; i < std::min(m_AbstractSearchLines, n); ++i) {
        if (heading.indexIn(texts.at(i)) >= 0) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        // The head stops above the abstract heading, so a year mentioned in the abstract is not
        // offered to the extractor.
        head = std::min(head, found);
        // The abstract ends at its first blank line; the year is looked for
        // below it.
        const int limit = std::min(found + m_AbstractBlockLines, n);
        // Without a blank line the abstract is taken to reach the limit, at most 30 lines counted
        // from its heading.
        int stop = limit;
        for (int i = found + 1; i < limit; ++i) {
            if (texts.at(i).simplified().isEmpty()) {
                stop = i;
                break;
            }
        }
        tail = std::min(m_YearTailLines, n - stop);
    } else if (n > 60) {
        tail = 15;
    } else if (n > 30) {
        tail = n - 30;
    }

    const QVector<QString> text = texts.mid(0, head) + texts.mid(n - tail);
    return PublicationYearExtractor(GetListOfBadPreffixesForYear()).Extract(text);
}

QVector<QString> OldMetadataExtractor::ExtractVolumeNumber()
{
    return VolumeNumberExtractor(KnowledgeList(&JournalKnowledgeBase::GetVolumeNames))
            .Extract(GetQueryListForVN());
}

QVector<QString> OldMetadataExtractor::ExtractIssueNumber()
{
    return FormatConverter::ConvertIssueNumbersToRequiredFormat(
            IssueNumberExtractor(KnowledgeList(&JournalKnowledgeBase::GetIssueNames))
                    .Extract(GetQueryListForVN()));
}

QVector<QString> OldMetadataExtractor::ExtractPageNumbers()
{
    const int pages = GetNumberOfPages();
    // A range printed on page 1 is preferred; the numbers on the single pages are looked at only
    // when there is none.
    QVector<QString> ranges
            = PageNumbersExtractor(KnowledgeList(&JournalKnowledgeBase::GetPageNames), pages)
                      .Extract(GetQueryListForVN());
    // The numbers printed at the head or foot of every page. A single page
    // shows no run of numbers: only a number standing alone on a line is its
    // page there, or any year, volume or identifier on it would pass for one.
    if (ranges.isEmpty()) {
        static const QRegularExpression loneNumber(QStringLiteral("^\\s*\\d{1,6}\\s*$"));
        const auto pageText = [this, pages](int index) {
            // The extractor counts pages from 0, while GetLinesAsText counts them from 1.
            const int page = index + 1;
            QString text;
            const QVector<QString> lines = GetLinesAsText(page, m_QueryHeadLines, true)
                    + GetLinesAsText(page, m_QueryTailLines, false);
            for (const QString &line : lines) {
                if (pages > 1 || loneNumber.match(line).hasMatch())
                    text += QLatin1Char(' ') + line;
            }
            return text;
        };
        // Only the pages a run of numbers reaches are laid out.
        ranges = PageNumbersExtractor2(pages).Extract(pages, pageText);
    }
    return FormatConverter::ConvertPageNumbersToRequiredFormat(ranges);
}

QVector<QString> OldMetadataExtractor::ExtractDOI()
{
    // Each page on its own: its head and foot are where a paper prints its
    // DOI.
    QVector<QString> dois;
    for (int page = 1; page <= std::min(2, GetNumberOfPages()); ++page) {
        // The second argument tells the extractor whether it is looking at the first page.
        for (const QString &doi : DOIExtractor::ExtractOwn(GetLinesAsText(page, -1, true), page == 1)) {
            // A DOI printed on both pages is kept once, and those of page 1 come first.
            if (!dois.contains(doi))
                dois.append(doi);
        }
    }
    return dois;
}

QVector<QString> OldMetadataExtractor::ExtractKeywords()
{
    const QVector<QString> text = GetLinesAsText(1, -1, true) + GetLinesAsText(2, -1, true)
            + GetLinesAsText(3, -1, true);
    const int n = text.size();
    // A quarter of the lines, rounded up, plus the margin is searched: 150 lines give 38 + 4 = 42.
    // The upper bound matters for very short texts, where three lines would otherwise give 1 + 4 =
    // 5.
    const int kept = std::min((n + 3) / 4 + m_KeywordExtraLines, n);
    KeywordExtractor extractor(m_KeywordExtraLines, m_KeywordMinLineLength,
                               KnowledgeList(&JournalKnowledgeBase::GetKeywordNames),
                               GetNonKeywordsList());
    return FormatConverter::ConvertKeywordsToRequiredFormat(extractor.Extract(text.mid(0, kept)));
}

QVector<Metadata> OldMetadataExtractor::ExtractReferencesWithHMM()
{
    const QVector<QString> references = ReferenceBlocker::BlockReferences(GetReferencesLines());
    QVector<Metadata> records = m_ReferenceRecognizer->ExtractMetadatas(references);
    for (Metadata &record : records) {
        // An absent journal field reads as an empty text, and the record then keeps the discipline
        // it has.
        const QString journal = record.GetCustom(QStringLiteral("journal")).toString();
        if (!journal.isEmpty()) {
            // Setting a different discipline marks it in the record's mask.
            record.SetDiscipline(KnowledgeBaseUtil::GetFullDiscipline(m_KnowledgeBase, journal));
        }
        const QStringList keywords = record.GetKeywords();
        if (!keywords.isEmpty()) {
            const QStringList converted
                    = FormatConverter::ConvertKeywordsToRequiredFormat(keywords.toVector())
                              .toList();
            // A record whose keywords already have the required form is left alone, so its list
            // and its mask stay as the recognizer made them.
            if (converted != keywords)
                record.SetKeywords(converted);
        }
    }
    return records;
}

} // namespace OldClient
