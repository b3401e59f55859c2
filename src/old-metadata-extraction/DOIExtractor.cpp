#include "DOIExtractor.h"

#include "old-metadata-extraction/TextUtil.h"

#include <QRegExp>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

struct FoundDoi
{
    QString doi;
    // Where its cue ("doi:", "doi.org/", "Digital Object Identifier")
    // starts in the text, and the cue as printed.
    int cueStart = 0;
    QString cue;
};

// The DOI up to where its parentheses last balance: a closing one of the
// text around it, or an opening one left open at a line end, is not part
// of it.
QString balancedDoi(const QString &candidate)
{
    int depth = 0;
    int balanced = 0;
    for (int i = 0; i < candidate.size(); ++i) {
        if (candidate.at(i) == QLatin1Char('('))
            ++depth;
        else if (candidate.at(i) == QLatin1Char(')'))
            --depth;
        if (depth < 0)
            break;
        if (depth == 0)
            balanced = i;
    }
    return candidate.left(balanced + 1);
}

// A sentence's stops after a DOI ("10.5281/zenodo.1234.."): a DOI may end
// in one stop, never in two.
QString withoutTrailingStops(const QString &doi)
{
    if (!doi.endsWith(QLatin1String("..")))
        return doi;
    QString result = doi;
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

QVector<FoundDoi> findDois(const QString &text)
{
    // "doi:10.…", "DOI 10.…", "https://doi.org/10.…", "dx.doi.org/10.…",
    // "Digital Object Identifier 10.…". Every DOI starts "10.": one printed
    // with its first digit lost ("0.5281/…") names nothing that resolves.
    QRegExp doi(QStringLiteral("((doi(\\.org)?|digital\\s+object\\s+identifier)\\s?[:/]?\\s?(10\\.\\d+/"
                               "([\\<\\>\\./\\A-Za-z\\.0-9\\-\\(\\)_]+)))"),
                Qt::CaseInsensitive);
    QVector<FoundDoi> result;
    int offset = 0;
    int position;
    while ((position = doi.indexIn(text, offset)) >= 0) {
        const QString candidate = withoutTrailingStops(balancedDoi(doi.cap(4)));
        if (!candidate.isEmpty()) {
            result.append({candidate, position, doi.cap(2)});
            offset = position + candidate.size();
        } else {
            offset = position + doi.matchedLength();
        }
    }
    return result;
}

// Whether a DOI cut at the end of a line goes on at the start of the next:
// "10.21105/jose." + "00123", "10.1002/" + "anie.2019", "10.1007/s1-" +
// "019-5". A DOI that may end where it stands ("10.1000/abc") takes no word
// of the next line, nor one cut after a stop that the next line follows
// with a word ("10.1000/abc." + "The").
bool doiGoesOn(const QString &line, const QString &next)
{
    static const QRegularExpression cut(QStringLiteral("\\b\\d+\\.\\d+/([^\\s]*)$"));
    static const QRegularExpression continuation(
            QStringLiteral("^[A-Za-z0-9][A-Za-z0-9./\\-()_<>]*"));
    // A line opening with the separator the DOI goes on after is no word.
    static const QRegularExpression separated(QStringLiteral("^[./_\\-][A-Za-z0-9]"));
    const QRegularExpressionMatch end = cut.match(line);
    if (end.hasMatch() && !end.captured(1).isEmpty() && separated.match(next).hasMatch())
        return true;
    const QRegularExpressionMatch start = continuation.match(next);
    if (!end.hasMatch() || !start.hasMatch())
        return false;
    const QString suffix = end.captured(1);
    if (suffix.isEmpty() || suffix.endsWith(QLatin1Char('/')) || suffix.endsWith(QLatin1Char('-')))
        return true;
    const QString word = start.captured(0);
    const bool digit = std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
    return (suffix.endsWith(QLatin1Char('.')) || suffix.endsWith(QLatin1Char('_'))) && digit;
}

// A line of a reference or of a citation of another work: a numbered
// entry, "et al.", the year after the authors' names ("Lee, A. (2014).",
// "(Lee, 2014)", "Lee 2014;", "Lee. Tides. 2014."), a volume with its
// issue and pages. A line that gives the paper's own dates ("Received
// May, 2019") is none.
bool citesWork(const QString &text)
{
    static const QRegularExpression cited(QStringLiteral(
            "^\\s*(\\[\\d+\\]|\\d{1,3}\\.\\s+\\p{Lu})|\\bet al\\b|\\.\\s+(1[89]|20)\\d\\d[a-z]?\\.|"
            "\\(\\s*(1[89]|20)\\d\\d[a-z]?\\s*\\)\\.|"
            "\\p{Lu}\\.,?\\s+(\\(|\\b)(1[89]|20)\\d\\d[a-z]?\\b|"
            "\\b\\d+\\s*\\(\\d+\\)\\s*[:,]\\s*\\d+"));
    static const QRegularExpression citation(QStringLiteral(
            "\\p{Lu}\\p{Ll}+((,| \\() ?(1[89]|20)\\d\\d| (1[89]|20)\\d\\d[a-z]?;(?!\\s*\\d))"));
    static const QRegularExpression ownDate(
            QStringLiteral("\\x{00a9}|\\(c\\)|copyright|published|accepted|received|revised"),
            QRegularExpression::CaseInsensitiveOption);
    return cited.match(text).hasMatch()
            || (citation.match(text).hasMatch() && !ownDate.match(text).hasMatch());
}

// Whether the words around a bare DOI are a few of a sentence ("data are
// kept at 10.5281/zenodo.1234."), as a line too short to read as running
// text may hold: a journal's head line or a notice has hardly a word in
// lower case but its joining words.
bool runsInText(const QString &line, const QRegularExpression &doi)
{
    static const QSet<QString> joining {"of", "and", "the", "in",  "for", "on", "by",  "at",
                                        "to", "pp",  "no",  "vol", "de",  "la", "des", "und"};
    static const QRegularExpression word(QStringLiteral("\\b\\p{Ll}[\\p{L}'-]*\\b"));
    int lower = 0;
    for (auto it = word.globalMatch(QString(line).remove(doi)); it.hasNext();)
        lower += joining.contains(it.next().captured(0)) ? 0 : 1;
    return lower >= 2;
}

// Whether the DOI on the line is a reference's own: a numbered entry ("[3]
// A. Lee", "3. A. Lee") opens on it or on one of the six lines above it,
// under the references heading, and no link stands between them.
bool entrysLink(const QVector<QString> &page, int line, int references)
{
    static const QRegularExpression entry(
            QStringLiteral("^\\s*(\\[\\d+\\]|\\d{1,3}\\.\\s+\\p{Lu})"));
    static const QRegularExpression link(
            QStringLiteral("\\bdoi\\b|https?:|www\\.|\\b10\\.\\d{4,9}/"),
            QRegularExpression::CaseInsensitiveOption);
    for (int k = line; k > references && k >= line - 6; --k) {
        if (k < line && link.match(page.at(k)).hasMatch())
            return false;
        if (entry.match(page.at(k)).hasMatch())
            return true;
    }
    return false;
}

// A DOI printed without a cue ("10.1234/abc"), known by its shape, in the
// first page's head or foot: on a line of its own or in a notice, never in
// a line of running text, a reference or a link.
QVector<QString> bareDois(const QVector<QString> &page, int references)
{
    static const QRegularExpression bare(
            QStringLiteral("(?<![\\w./:\\-])10\\.\\d{4,9}/[<>./A-Za-z0-9\\-()_]+"));
    static const QRegularExpression cued(QStringLiteral("\\bdoi\\b|identifier|https?:|www\\."),
                                         QRegularExpression::CaseInsensitiveOption);
    // A notice of the paper's dates or licence, which a line of the DOI
    // alone may follow, as a side box under the names sets them.
    static const QRegularExpression notice(
            QStringLiteral("^(published|received|accepted|revised|edited by|"
                           "licen[cs]e|copyright|\\x{00a9})\\b"),
            QRegularExpression::CaseInsensitiveOption);
    const int n = int(page.size());
    QVector<QString> result;
    for (int i = 0; i < n; ++i) {
        const QString line = page.at(i).simplified();
        const bool foot = i >= n - 6;
        // The notice's date may run over to a line of its own.
        const bool afterNotice = i > 0 && i < references && bare.match(line).captured(0) == line
                && (notice.match(page.at(i - 1).simplified()).hasMatch()
                    || (i > 1 && notice.match(page.at(i - 2).simplified()).hasMatch()));
        // The journal's head line names the paper's volume and pages as a
        // reference does.
        const bool head = i < 8 && TextUtil::IsJournalHeadLine(line);
        if ((!afterNotice && ((i >= 8 && !foot) || (i >= references && !foot)))
            || cued.match(line).hasMatch() || (citesWork(line) && !head)
            || TextUtil::IsRunningText(line)
            || (!head && !notice.match(line).hasMatch() && runsInText(line, bare)))
            continue;
        auto matches = bare.globalMatch(line);
        while (matches.hasNext()) {
            const QString doi = withoutTrailingStops(balancedDoi(matches.next().captured(0)));
            if (!result.contains(doi))
                result.append(doi);
        }
    }
    return result;
}

// The number after the paper's own DOI notice where it lost its "10."
// ("DOI: 0.5281/zenodo.1234"): the part after its prefix, or nothing. A
// notice opens its line or stands in the page's head or foot.
QString misprintedOwnDoiSuffix(const QVector<QString> &page, int references)
{
    static const QRegularExpression misprinted(
            QStringLiteral("\\b(doi|digital\\s+object\\s+identifier)\\s*[:/]?\\s*"
                           "(?!10\\.)\\d{0,3}\\.\\d{4,9}/([<>./A-Za-z0-9\\-()_]+)"),
            QRegularExpression::CaseInsensitiveOption);
    const int n = int(page.size());
    for (int i = 0; i < std::min(n, references); ++i) {
        const QString line = page.at(i).simplified();
        const QRegularExpressionMatch match = misprinted.match(line);
        const bool opensLine = match.hasMatch()
                && !std::any_of(line.cbegin(), line.cbegin() + match.capturedStart(),
                                [](QChar c) { return c.isLetterOrNumber(); });
        if (match.hasMatch() && (opensLine || i < 8 || i >= n - 6))
            return withoutTrailingStops(balancedDoi(match.captured(2)));
    }
    return QString();
}

} // namespace

QVector<QString> DOIExtractor::Extract(const QString &text)
{
    QVector<QString> result;
    for (const FoundDoi &found : findDois(text))
        result.append(found.doi);
    return result;
}

QVector<QString> DOIExtractor::Extract(const QVector<QString> &lines)
{
    return Extract(JoinBrokenLines(lines).simplified());
}

QVector<QString> DOIExtractor::ExtractOwn(const QVector<QString> &page, bool firstPage)
{
    // The page as one text, a DOI broken at a line end joined again, and
    // where each line starts in it.
    QString text;
    QVector<int> starts;
    for (int i = 0; i < page.size(); ++i) {
        const QString line = page.at(i).simplified();
        if (i > 0 && !doiGoesOn(text, line))
            text += QLatin1Char('\n');
        starts.append(text.size());
        text += line;
    }
    // Nothing after the references heading is the paper's own but the foot.
    static const QRegularExpression referencesHeading(
            QStringLiteral("^\\W*(\\d+\\.?\\s*)?(references|bibliography|literature cited|works cited|"
                           "literatur|r\\x{00e9}f\\x{00e9}rences)\\W*$"),
            QRegularExpression::CaseInsensitiveOption);
    int references = int(page.size());
    for (int i = 0; i < page.size(); ++i) {
        if (referencesHeading.match(page.at(i)).hasMatch()) {
            references = i;
            break;
        }
    }
    const int n = int(page.size());
    const auto lineAt = [&starts](int position) {
        return int(std::upper_bound(starts.cbegin(), starts.cend(), position) - starts.cbegin()) - 1;
    };
    static const QRegularExpression letterOrParenthesis(QStringLiteral("[\\p{L}(]"));
    // "(doi:…", "(see https://…", "see https://…": a work the text cites.
    static const QRegularExpression parenthesised(
            QStringLiteral("(\\(\\s*(see\\s+)?|\\bsee\\s+)(https?://)?(dx\\.)?$"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression linkStart(QStringLiteral("(https?://)?(dx\\.|www\\.)?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression labelled(
            QStringLiteral("(\\bidentifier|\\bdoi)\\s*:?\\s*(https?://)?(dx\\.|www\\.)?$"),
            QRegularExpression::CaseInsensitiveOption);
    QVector<QString> result;
    for (const FoundDoi &found : findDois(text)) {
        const int cueLine = lineAt(found.cueStart);
        const int doiLine = lineAt(found.cueStart + found.cue.size());
        const bool foot = doiLine >= n - 6;
        // The foot may follow the references in reading order, but a
        // short page's last entry may stand in its foot too.
        if (doiLine >= references && (!foot || entrysLink(page, doiLine, references)))
            continue;
        // A reference's DOI often opens a line of its own under the entry.
        const QString before = text.mid(starts.at(cueLine), found.cueStart - starts.at(cueLine));
        const bool opensLine = !letterOrParenthesis.match(QString(before).remove(linkStart)).hasMatch();
        // A link opening its line after "see" or "(" at the end of the line
        // above it is a work the text cites, as one after them on its line.
        static const QRegularExpression citingLineEnd(QStringLiteral("(\\(|\\bsee)$"),
                                                      QRegularExpression::CaseInsensitiveOption);
        if (opensLine && cueLine > 0
            && citingLineEnd.match(page.at(cueLine - 1).simplified()).hasMatch())
            continue;
        // Past the references heading the foot's own DOI stands alone on
        // its line or after its label; one run on after a reference's words
        // (the text layer joins two entries into one line) is that entry's.
        if (doiLine >= references && !opensLine && !labelled.match(before).hasMatch()
            && !found.cue.startsWith(QLatin1String("DOI")))
            continue;
        const bool firstPageHead = firstPage && doiLine < 8 && doiLine < references;
        const QString entry = page.at(doiLine)
                + (opensLine && cueLine > 0 && !firstPageHead ? QLatin1Char(' ') + page.at(cueLine - 1)
                                                              : QString());
        // The journal's head line over the paper gives its year, volume and
        // pages as a reference would ("Coastal Science (2014) 126, 305-313
        // doi: …"): on the first page's head it names this paper.
        // So does the paper's own running citation over its DOI wherever the
        // first page prints them ("Lee et al. Coastal Botany (2015) 16:413").
        const bool ownCitation = firstPage && doiLine < references
                && (TextUtil::IsOwnCitationLine(page.at(doiLine))
                    || (opensLine && cueLine > 0 && TextUtil::IsOwnCitationLine(page.at(cueLine - 1))));
        if (citesWork(entry) && !ownCitation
            && !(firstPageHead && TextUtil::IsJournalHeadLine(page.at(doiLine))))
            continue;
        // A notice names the paper's DOI: its cue opens the line, or it is
        // "DOI" in capitals or the words, or a doi.org link follows them.
        const bool notice = opensLine || found.cue.startsWith(QLatin1String("DOI"))
                || found.cue.startsWith(QLatin1String("digital"), Qt::CaseInsensitive)
                || labelled.match(before).hasMatch();
        // A sentence of the text that names a DOI cites a work ("see
        // https://doi.org/…", "(doi:…)"), wherever it stands.
        if (!notice && (TextUtil::IsRunningText(page.at(cueLine)) || parenthesised.match(before).hasMatch()))
            continue;
        const bool headOrFoot = doiLine < 8 || foot;
        if ((notice || headOrFoot) && !result.contains(found.doi))
            result.append(found.doi);
    }
    if (result.isEmpty() && firstPage)
        result = bareDois(page, references);
    // With the paper's own DOI misprinted, another DOI of the page is one it
    // cites, unless it is the same number printed whole.
    const QString misprinted = misprintedOwnDoiSuffix(page, references);
    if (!misprinted.isEmpty()) {
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&misprinted](const QString &doi) {
                                        return doi.section(QLatin1Char('/'), 1) != misprinted;
                                    }),
                     result.end());
    }
    return result;
}
