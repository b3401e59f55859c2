#include "importExport/FirstPageRules.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

#include "old-metadata-extraction/TextUtil.h"

namespace {

// A reference or a citation names a cited work's year: a numbered
// reference, "et al.", "[Lee 2003]", "Lee (2003)", "Lee, 2003" or "Lee
// 2003;" in a list; a line that also says the paper's own dates
// ("Published 12 March, 2019") is none. Nor is the paper's own copyright
// line or running head naming its authors "et al." ("© 2010 Lee et
// al.; licensee", "Lee et al. Coastal Botany 2010, 4:1").
bool firstPageCitesWork(const QString &text)
{
    static const QRegularExpression reference(
            QStringLiteral("^\\s*\\[\\d+\\]|\\bet al\\b|\\[[^\\]]*(1[89]|20)\\d\\d[^\\]]*\\]"));
    static const QRegularExpression citation(
            QStringLiteral("\\p{Lu}\\p{Ll}+((,| \\() ?(1[89]|20)\\d\\d| (1[89]|20)\\d\\d[a-z]?;(?!\\s*\\d))"));
    static const QRegularExpression ownDate(
            QStringLiteral("\\x{00a9}|\\(c\\)|copyright|published|accepted|received"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ownLine(QStringLiteral(
            "^\\s*(\\x{00a9}|\\([cC]\\)|[cC]opyright\\b|COPYRIGHT\\b)|"
            "^\\s*\\p{Lu}[\\p{L}'\\x{2019}-]+ et al\\.? \\p{Lu}[^,;]* (1[89]|20)\\d\\d,"
            "\\s*\\d+:\\p{Lu}?\\d+\\b(?!\\s*[\\x{2013}-])"));
    if (ownLine.match(text).hasMatch() || TextUtil::IsOwnCitationLine(text))
        return false;
    return reference.match(text).hasMatch()
            || (citation.match(text).hasMatch() && !ownDate.match(text).hasMatch());
}

} // namespace

int FirstPageRules::publicationYear() const
{
    QStringList texts;
    for (const OldClient::Line &line : m_lines)
        texts.append(line.GetText());
    return publicationYear(texts, QDate::currentDate().year() + 1);
}

bool FirstPageRules::printsOwnYear(int year) const
{
    // The year alone or as an ISO date ("Accepted 2017-05-09").
    const QRegularExpression wanted(
            QStringLiteral("(?<![\\d./-])%1((?![\\d/-]|['\\x{2019}]?s\\b)|-\\d\\d-\\d\\d\\b)|"
                           "(?<![\\d./-])\\d{1,2}([./-])\\d{1,2}\\g{2}%1\\b")
                    .arg(year));
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&wanted](const OldClient::Line &line) {
        const QString text = line.GetText();
        return wanted.match(text).hasMatch() && !firstPageCitesWork(text);
    });
}

int FirstPageRules::arxivStampYear(const QString &text)
{
    // "arXiv:1901.01234v2 [cs.CL] 3 Mar 2019", printed along the left margin
    // or in the head: the date of the version in hand.
    static const QRegularExpression stamp(QStringLiteral(
            "arxiv:\\s*(?:\\d{4}\\.\\d{4,5}|[a-z.\\-]+/\\d{7})(?:v\\d+)?\\s*\\[[^\\]]{1,30}\\]\\s*"
            "\\d{1,2}\\s*[a-z]{3,9}\\.?\\s*((?:19|20)\\d\\d)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return stamp.match(text).captured(1).toInt();
}

int FirstPageRules::publicationYear(const QStringList &lines, int latestYear)
{
    // A decade ("the 1990's", "the 1990s") is no year.
    static const QRegularExpression yearPattern(
            QStringLiteral("(?<![\\d./-])(1[89]\\d\\d|20\\d\\d)(?![\\d/-]|['\\x{2019}]?s\\b)"));
    static const QRegularExpression cue(
            QStringLiteral("\\x{00a9}|\\(c\\)|copyright|published|accepted|received|revised|"
                           "submitted|available online|preprint|dated?:|date of|"
                           "\\b(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\\.?\\s+\\d|"
                           "\\d\\s+(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)|"
                           "\\b(january|february|march|april|june|july|august|september|"
                           "october|november|december)\\b|\\bvol(\\.|ume)|\\bno\\.\\s*\\d|"
                           "\\bissue\\b|\\bpp\\.?\\s*\\d"),
            QRegularExpression::CaseInsensitiveOption);
    // Where the paper appears: "To appear in", a proceedings or venue line.
    // A meeting named in running text ("the benchmark of the 2019
    // Conference on ...", as an abstract names one) is no venue line.
    static const QRegularExpression venue(
            QStringLiteral("\\b(to appear|appear(s|ed)? in|in proc(\\.|eedings)|proceedings of|"
                           "accepted (at|to|in|for publication)|published in)\\b"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression meeting(QStringLiteral("\\b(conference|symposium|workshop)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A journal's header line: volume, issue or pages with the year.
    static const QRegularExpression header(
            QStringLiteral("\\bvol(\\.|ume)|\\bno\\.\\s*\\d|\\bissue\\b|\\bpp\\.?\\s*\\d|"
                           "\\d+\\s*\\((1[89]|20)\\d\\d\\)|\\d\\s*[\\x{2013}-]\\s*\\d"),
            QRegularExpression::CaseInsensitiveOption);
    // A sentence about another version of the paper names that version's
    // venue and year ("A preliminary version was presented at ..."); the
    // online or printed version is the paper in hand.
    static const QRegularExpression otherVersion(
            QStringLiteral("\\b(preliminary|earlier|previous|shorter|short|conference|extended|full)"
                           "\\s+version\\b|\\bextended abstract\\b|\\bpresented at\\b|"
                           "(?<!online |electronic |print |printed |final |published )"
                           "\\bversion of this (paper|work|article)\\b"),
            QRegularExpression::CaseInsensitiveOption);
    // A sentence that dates a work by when it came out ("the study
    // published in 1991", as a replication's abstract names the work it
    // repeats) gives no date of this paper, nor its venue.
    static const QRegularExpression otherWorkDate(
            QStringLiteral("\\b(published|appeared)\\s+in\\s+(1[89]|20)\\d\\d\\b"),
            QRegularExpression::CaseInsensitiveOption);
    const int n = lines.size();
    // A date written with its day and month first ("received on
    // 13-06-2011") ends in its year.
    static const QRegularExpression dayMonthYear(
            QStringLiteral("(?<![\\d./-])(\\d{1,2})[./-](\\d{1,2})[./-]((1[89]|20)\\d\\d)\\b"));
    const auto yearsOf = [latestYear](const QString &line) {
        QVector<int> years;
        const QString text = QString(line).replace(dayMonthYear, QStringLiteral("\\1 \\2 \\3"));
        auto it = yearPattern.globalMatch(text);
        while (it.hasNext()) {
            const int year = it.next().captured(1).toInt();
            if (year <= latestYear)
                years.append(year);
        }
        return years;
    };
    // The arXiv stamp, then where the paper appears and the journal's
    // header line, then its own dates (copyright, received, accepted: the
    // latest), then a year alone in the page's head or foot.
    int stamped = 0;
    int placed = 0;
    int cued = 0;
    int plain = 0;
    bool aboutOtherVersion = false;
    for (int i = 0; i < n; ++i) {
        const QString &text = lines.at(i);
        if (stamped == 0)
            stamped = arxivStampYear(text);
        // The sentence goes on until a line ends it.
        const bool otherVersionLine = aboutOtherVersion || otherVersion.match(text).hasMatch();
        aboutOtherVersion = otherVersionLine && !text.trimmed().endsWith(QLatin1Char('.'));
        if (otherVersionLine || (TextUtil::IsRunningText(text) && otherWorkDate.match(text).hasMatch()))
            continue;
        // Without a cue only the page's head and foot speak of the paper.
        const bool headOrFoot = i < 8 || i >= n - 6;
        const bool isHeader = (headOrFoot && TextUtil::IsJournalHeadLine(text))
                || TextUtil::IsOwnCitationLine(text);
        if (!isHeader && firstPageCitesWork(text))
            continue;
        const bool hasCue = cue.match(text).hasMatch();
        const bool isPlace = isHeader || venue.match(text).hasMatch()
                || (meeting.match(text).hasMatch() && !TextUtil::IsRunningText(text))
                || (i < 3 && header.match(text).hasMatch());
        if (!hasCue && !headOrFoot && !isPlace)
            continue;
        QVector<int> years = yearsOf(text);
        // A venue line broken before its year: "Proceedings of the 30th
        // Coastal Conference," then a short line "Toronto, Canada, 2004"
        // (which reads like a citation "Canada, 2004" on its own).
        if (isPlace && years.isEmpty() && i + 1 < n && !text.trimmed().endsWith(QLatin1Char('.'))
            && lines.at(i + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 8)
            years = yearsOf(lines.at(i + 1));
        for (const int year : qAsConst(years)) {
            if (isPlace) {
                if (placed == 0)
                    placed = year;
            } else if (hasCue) {
                cued = std::max(cued, year);
            } else if (plain == 0) {
                plain = year;
            }
        }
    }
    for (const int year : {stamped, placed, cued})
        if (year != 0 && year <= latestYear)
            return year;
    return plain;
}
