#include "importExport/FirstPageRules.h"

#include "importExport/PersonNameFilter.h"

#include <QHash>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "importExport/FirstPageRulesText.h"
#include "importExport/FirstPageRulesShapes.h"
#include "old-metadata-extraction/TextUtil.h"

using namespace FirstPageRulesText;
using namespace FirstPageRulesShapes;

bool FirstPageRules::isSectionStart(const QString &text)
{
    // Numbers up to 99, each part of a numbered subsection too.
    static const QRegularExpression pattern(
            QStringLiteral("^[1-9]\\d?(\\.\\d+)*\\.?$|"
                           "^[1-9]\\d?(\\.\\d+)*\\.?\\s+\\p{Lu}[\\p{L}'\\-]*(\\s+[\\p{L}'\\-]+){0,5}$"));
    return pattern.match(text.simplified()).hasMatch();
}

FirstPageRules::FirstPageRules(const QVector<OldClient::Line> &lines)
{
    QHash<int, int> letters;
    for (const OldClient::Line &line : lines) {
        if (line.GetText().isEmpty())
            continue;
        m_lines.append(line);
        for (const OldClient::Word &word : line.words)
            letters[word.style.fontSize] += firstPageLetterCount(word.text);
    }
    int most = -1;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < m_bodySize)) {
            most = it.value();
            m_bodySize = it.key();
        }
    }
    for (const OldClient::Line &line : qAsConst(m_lines))
        m_largestSize = std::max(m_largestSize, lineSize(line));
}

int FirstPageRules::lineSize(const OldClient::Line &line)
{
    // The size most of the line's letters are set in: marks and
    // superscripts do not make a line larger or smaller.
    QHash<int, int> letters;
    for (const OldClient::Word &word : line.words)
        letters[word.style.fontSize] += std::max(1, firstPageLetterCount(word.text));
    int size = 0;
    int most = -1;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() > size)) {
            most = it.value();
            size = it.key();
        }
    }
    return size;
}

QString FirstPageRules::mainText(const OldClient::Line &line)
{
    const int size = lineSize(line);
    const auto isSmall = [size](const OldClient::Word &word) {
        return word.style.fontSize * 10 < size * 8;
    };
    const QVector<OldClient::Word> &words = line.words;
    // A sub- or superscript within the line's text ("a_b", "H_2O") is a
    // part of it; marks after the last word of the line's size are notes.
    int last = int(words.size()) - 1;
    while (last >= 0 && isSmall(words.at(last)))
        --last;
    QString text;
    bool glued = false;
    for (int i = 0; i <= last; ++i) {
        const OldClient::Word &word = words.at(i);
        if (isSmall(word)) {
            // A note mark between the line's words ("grasses* in") goes;
            // the words on either side stay apart.
            const bool mark = std::none_of(word.text.cbegin(), word.text.cend(),
                                           [](QChar c) { return c.isLetterOrNumber(); });
            if (mark) {
                glued = false;
                continue;
            }
            const bool touches = glued || !word.spaceAfter;
            if (!touches)
                continue;
        }
        if (!text.isEmpty() && !glued)
            text += QLatin1Char(' ');
        text += word.text;
        glued = !word.spaceAfter;
    }
    return text.simplified();
}

// Whether the lower line stands a blank line or more under the upper one:
// a title's lines follow each other at their leading, a title page sets
// the author's name apart. Unknown where either line's place is.
static bool firstPageSetApart(const OldClient::Line &upper, const OldClient::Line &lower)
{
    const QRectF above = firstPageBox(upper);
    const QRectF below = firstPageBox(lower);
    return !above.isEmpty() && !below.isEmpty() && below.top() - above.bottom() > above.height();
}

bool FirstPageRules::titleCandidate(int index, const QStringList &banners) const
{
    const QString text = m_lines.at(index).GetText();
    if (isSectionStart(text))
        return false;
    const bool oneWord = !text.contains(QLatin1Char(' '));
    if (oneWord ? !oneWordTitle(index) : firstPageLetterCount(text) < 8)
        return false;
    const QString letters = firstPageLetters(text);
    for (const QString &banner : banners) {
        if (!banner.isEmpty() && firstPageLetters(banner) == letters)
            return false;
    }
    return !firstPageIsHeading(text) && !firstPageIsAbstractHeading(text);
}

bool FirstPageRules::readsAsTitle(int index) const
{
    // Several words, some of them small words in lower case as a title's
    // are ("of", "in", "the"); names and a journal's name have none.
    const QStringList words
            = mainText(m_lines.at(index)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 3 || lineSize(m_lines.at(index)) * 10 < m_bodySize * 13)
        return false;
    return firstPageHasTitleWords(words);
}

bool FirstPageRules::oneWordTitle(int index) const
{
    // A title of one word ("Kelp") is set larger than every other line of
    // the page's head; a label of the article's kind is none, and a line
    // under it, before any line of names, that reads as a title makes it
    // the journal's banner.
    static const QRegularExpression word(QStringLiteral("^\\p{L}[\\p{L}\\-]{3,}$"));
    static const QStringList labels {
            "article",      "articles",       "letter",     "letters",       "review",
            "reviews",      "editorial",      "commentary", "research",      "perspective",
            "perspectives", "report",         "reports",    "preprint",      "abstract",
            "contents",     "correspondence", "erratum",    "corrigendum",   "viewpoint",
            "essay",        "note",           "notes",      "communication", "original",
            "brief",        "feature",        "news",       "opinion",       "highlights",
            "insight",      "analysis",       "supplement", "appendix",      "chapter",
            "introduction", "summary",        "draft",      "manuscript",    "proceedings",
            "journal",      "transactions",   "magazine",   "bulletin",      "annals",
            "archives",     "newsletter",     "vignette",   "documentation", "manual"};
    const QString text = mainText(m_lines.at(index));
    const int size = lineSize(m_lines.at(index));
    const int n = int(m_lines.size());
    if (index >= 12 || !word.match(text).hasMatch() || labels.contains(text.toLower())
        || size * 10 < m_bodySize * 13)
        return false;
    for (int i = 0; i < n && i < index + 12; ++i) {
        if (i != index && lineSize(m_lines.at(i)) >= size)
            return false;
    }
    // A sentence set large under the names (a magazine's deck) is no title.
    for (int i = index + 1; i < n && i < index + 12; ++i) {
        const QString text = m_lines.at(i).GetText();
        if (firstPageIsAbstractHeading(text)
            || (!firstPageEndsAuthors(text) && !namesOfLine(m_lines.at(i)).isEmpty()))
            break;
        if (readsAsTitle(i))
            return false;
    }
    return true;
}

bool FirstPageRules::isBanner(int index, const QStringList &banners) const
{
    // A journal's banner: one short line at the very top of the page, set
    // larger than the title under it.
    // A line that goes on in the next (the title's first line before its
    // subtitle) is none, even where the running head repeats it.
    // The journal's small print (its ISSN, "Open Access", the article's
    // kind) may stand above it.
    const int size = lineSize(m_lines.at(index));
    const QString text = mainText(m_lines.at(index));
    const bool top = index <= 2 || std::all_of(m_lines.cbegin(), m_lines.cbegin() + index, [this](const OldClient::Line &line) {
        return lineSize(line) < m_bodySize;
    });
    if (!top || index > 6 || firstPageRunsOn(text)
        || text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 5
        || (index + 1 < m_lines.size() && lineSize(m_lines.at(index + 1)) == size))
        return false;
    if (isColumnHead(index, banners))
        return true;
    // It prints a volume or a year, or the page repeats it in its head or
    // foot: surely no title. Capitals alone or a mix of cases ("nature
    // GENETICS") may also set a short title, so then something must stand
    // between it and the title.
    const QString letters = firstPageLetters(text);
    const bool numbered
            = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    const int n = int(m_lines.size());
    bool repeated = false;
    for (int i = 0; i < n && !repeated; ++i) {
        repeated = i != index && (i < 8 || i >= n - 6) && lineSize(m_lines.at(i)) < size
                && firstPageLetters(m_lines.at(i).GetText()).contains(letters);
    }
    const QString firstWord = text.section(QLatin1Char(' '), 0, 0);
    const bool capitals = text.toUpper() == text
            || (firstWord.toLower() == firstWord && text.toLower() != text);
    if (!numbered && !repeated && !capitals)
        return false;
    const int first = numbered || repeated ? index + 1 : index + 2;
    // The title stands above the abstract and the running text; a heading
    // further on is none.
    for (int i = first; i < n / 2 + 1 && i < n; ++i) {
        const int other = lineSize(m_lines.at(i));
        const QString line = m_lines.at(i).GetText();
        if (firstPageIsAbstractHeading(line) || (other == m_bodySize && TextUtil::IsRunningText(line)))
            break;
        if (other < size && titleCandidate(i, banners) && readsAsTitle(i))
            return true;
    }
    return false;
}

bool FirstPageRules::isColumnHead(int index, const QStringList &banners) const
{
    // A magazine's standing column head ("Help Desk") over the article's
    // title, smaller but well above the body, and the running text straight
    // under the title, with no byline between. A title over a line of names
    // set large and the running text looks the same; the column head is
    // set in a sans-serif face and the title in another, or the article is
    // signed at its end by someone the line under the head does not name.
    // A title over its subtitle or a deck in sentence case ("a survey of
    // the northern coast") is none: the article's title under a column's
    // name is in title case, every longer word capitalised.
    const int n = int(m_lines.size());
    const OldClient::Line &head = m_lines.at(index);
    int title = index + 1;
    while (title < n && firstPageIsMarkOrRule(m_lines.at(title).GetText(), false))
        ++title;
    if (title >= n || mainText(head).endsWith(QLatin1Char(':')))
        return false;
    const OldClient::Line &titleLine = m_lines.at(title);
    const int size = lineSize(titleLine);
    const QStringList words = mainText(titleLine).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool titleCase = std::none_of(words.cbegin(), words.cend(), [](const QString &word) {
        return firstPageLetterCount(word) >= 4 && word.at(0).isLower();
    });
    if (size >= lineSize(head) || size * 10 < m_bodySize * 13 || !titleCase
        || !titleCandidate(title, banners))
        return false;
    int body = title;
    while (body < n && body - title < 3 && lineSize(m_lines.at(body)) == size)
        ++body;
    // The running text's first line may be short; with the next it reads
    // as running text.
    if (body >= n || lineSize(m_lines.at(body)) > m_bodySize)
        return false;
    QString text = m_lines.at(body).GetText();
    if (body + 1 < n && lineSize(m_lines.at(body + 1)) <= m_bodySize)
        text += QLatin1Char(' ') + m_lines.at(body + 1).GetText();
    if (!TextUtil::IsRunningText(text))
        return false;
    const bool otherFace = firstPageIsSans(head)
            && std::none_of(titleLine.words.cbegin(), titleLine.words.cend(),
                            [](const OldClient::Word &word) { return word.style.sansSerif; });
    if (otherFace)
        return true;
    const int signature = signatureLine();
    if (signature < 0)
        return false;
    const QString surname = firstPageLetters(
            namesOfLine(m_lines.at(signature)).value(0).section(QLatin1Char(' '), -1));
    return !surname.isEmpty() && !firstPageLetters(titleLine.GetText()).contains(surname);
}

int FirstPageRules::titleStart(bool skipImplausible, const QStringList &banners) const
{
    // The layout passes over a banner above the title; the plain rule
    // takes it.
    int banner = -1;
    for (int round = 0; round < 2; ++round) {
        int largest = 0;
        for (int i = 0; i < m_lines.size(); ++i) {
            if (i != banner && (!skipImplausible || titleCandidate(i, banners)))
                largest = std::max(largest, lineSize(m_lines.at(i)));
        }
        if (largest == 0)
            return -1;
        for (int i = 0; i < m_lines.size(); ++i) {
            if (i == banner || (skipImplausible && !titleCandidate(i, banners))
                || lineSize(m_lines.at(i)) != largest)
                continue;
            if (!skipImplausible || round > 0 || !isBanner(i, banners))
                return i;
            banner = i;
            break;
        }
    }
    return -1;
}

FirstPageRules::Title FirstPageRules::titleFrom(int first, bool skipImplausible) const
{
    Title title;
    if (first < 0)
        return title;
    const int size = lineSize(m_lines.at(first));
    QStringList texts;
    int i = first;
    // The plain rule reads four lines; the layout reads a long title whole.
    const int most = skipImplausible ? 12 : 4;
    // A note mark on a line of its own and a rule do not end the title; a
    // symbol alone goes with the title line after it.
    QString symbol;
    int last = first;
    for (; i < m_lines.size() && texts.size() < most; ++i) {
        // Superscript marks of notes are no part of the title.
        const QString text = skipImplausible ? mainText(m_lines.at(i)) : m_lines.at(i).GetText();
        const int otherSize = lineSize(m_lines.at(i));
        if (skipImplausible && i > first && isSectionStart(text))
            break;
        if (skipImplausible && i > first && firstPageIsMarkOrRule(text, otherSize < size)) {
            if (otherSize == size && text.size() <= 2)
                symbol = text;
            continue;
        }
        if (otherSize != size)
            break;
        if (i > first && skipImplausible
            && (firstPageIsHeading(text) || firstPageIsAbstractHeading(text)
                || firstPageSetApart(m_lines.at(last), m_lines.at(i))))
            break;
        texts.append(symbol + text);
        symbol.clear();
        last = i;
    }
    if (skipImplausible) {
        // The title's second line a size smaller than its first.
        const int end = subtitleEnd(i, size);
        if (end > i) {
            title.lead = texts.join(QLatin1Char(' ')).simplified();
            for (; i < end; ++i)
                texts.append(mainText(m_lines.at(i)));
        }
    }
    if (skipImplausible) {
        // A title line with a formula ("\u221as = 13 TeV in") may be read
        // after the names beside it: lines of the title's size a little
        // further on, before the abstract and the body, go where a title
        // line ends in a word that cannot end it, else at its end. A lone
        // symbol belongs to the word after it.
        QString moved;
        QString symbol;
        for (int j = i; j < m_lines.size() && j < i + 6; ++j) {
            const QString text = mainText(m_lines.at(j));
            const int otherSize = lineSize(m_lines.at(j));
            if (firstPageIsAbstractHeading(text) || isSectionStart(text) || otherSize <= m_bodySize)
                break;
            if (otherSize != size || firstPageIsHeading(text)
                || firstPageSetApart(m_lines.at(last), m_lines.at(j)))
                continue;
            // A rule is no word; a symbol alone counts with the line it
            // belongs to, and only then.
            if (firstPageIsMarkOrRule(text, false)) {
                if (text.size() <= 2)
                    symbol = text;
                continue;
            }
            if (!moved.isEmpty())
                moved += QLatin1Char(' ');
            moved += symbol + text;
            symbol.clear();
        }
        if (!moved.isEmpty()) {
            static const QRegularExpression open(
                    QStringLiteral("\\b(at|of|in|on|for|the|a|an|and|or|to|with|from|by|via)$"),
                    QRegularExpression::CaseInsensitiveOption);
            int at = int(texts.size()) - 1;
            for (int k = 0; k < texts.size() - 1; ++k) {
                if (open.match(texts.at(k)).hasMatch()) {
                    at = k;
                    break;
                }
            }
            texts.insert(at + 1, moved);
        }
    }
    title.text = texts.join(QLatin1Char(' ')).simplified();
    // A title line broken at a hyphen joins again.
    static const QRegularExpression broken(QStringLiteral("(\\p{Ll})- (\\p{Ll})"));
    title.text.replace(broken, QStringLiteral("\\1\\2"));
    title.lead.replace(broken, QStringLiteral("\\1\\2"));
    title.score = m_bodySize > 0 ? double(size) / m_bodySize : 0;
    return title;
}

int FirstPageRules::subtitleEnd(int next, int titleSize) const
{
    // The page's size steps decide: a run of lines set smaller than the
    // title and larger than the body, with the line under them (the
    // byline, the affiliations, the abstract) set smaller still, that read
    // as a title's words and not as names, places, dates or headings.
    const int n = int(m_lines.size());
    if (next <= 0 || next >= n)
        return next;
    const int size = lineSize(m_lines.at(next));
    if (size >= titleSize || size <= m_bodySize)
        return next;
    static const QRegularExpression year(QStringLiteral("\\b(1[89]|20)\\d\\d\\b"));
    const bool titleRunsOn = firstPageRunsOn(mainText(m_lines.at(next - 1)));
    // Names carry note marks set small, or stand apart by commas.
    const auto namesShaped = [](const OldClient::Line &line, const QStringList &words) {
        const int lineFont = lineSize(line);
        const bool marked = std::any_of(line.words.cbegin(), line.words.cend(),
                                        [lineFont](const OldClient::Word &word) {
                                            return word.style.fontSize * 10 < lineFont * 8;
                                        });
        const auto capitalised
                = std::count_if(words.cbegin(), words.cend(),
                                [](const QString &word) { return word.at(0).isUpper(); });
        return marked
                || (line.GetText().contains(QLatin1Char(',')) && capitalised * 2 > words.size());
    };
    // A subtitle the title's colon announces may list capitalised terms
    // ("Dirichlet Priors, Gaussian Processes and Laplace" "Transforms"):
    // its lines read as names or hold no small words, and the line of names
    // under them, set smaller, tells them from the names themselves.
    const bool announced = mainText(m_lines.at(next - 1)).endsWith(QLatin1Char(':'));
    int run = next;
    while (run < n && run < next + 3 && lineSize(m_lines.at(run)) == size)
        ++run;
    const bool namesUnder = announced && run < n && lineSize(m_lines.at(run)) < size
            && !firstPageEndsAuthors(m_lines.at(run).GetText())
            && !firstPageIsEmailLine(m_lines.at(run).GetText())
            && !namesOfLine(m_lines.at(run)).isEmpty();
    int end = next;
    for (; end < run; ++end) {
        const QString text = mainText(m_lines.at(end));
        const QString whole = m_lines.at(end).GetText();
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool readsAsTitle = namesUnder
                || (!namesShaped(m_lines.at(end), words)
                    && (firstPageHasTitleWords(words) || (end == next && titleRunsOn)));
        if (words.isEmpty() || !readsAsTitle || firstPageIsHeading(whole)
            || firstPageIsAbstractHeading(text) || isSectionStart(text)
            || firstPageIsMarkOrRule(text, false) || firstPageIsAffiliation(text)
            || firstPageIsAddress(text) || firstPageIsEmailLine(whole)
            || year.match(text).hasMatch())
            return next;
    }
    return end < n && lineSize(m_lines.at(end)) < size ? end : next;
}

FirstPageRules::Title FirstPageRules::largestFontTitle() const
{
    return titleFrom(titleStart(false), false);
}

FirstPageRules::Title FirstPageRules::layoutTitle(const QStringList &banners) const
{
    // The journal the page names in its head may be set as large as a title.
    return titleFrom(titleStart(true, banners + QStringList(cuedJournal())), true);
}

double FirstPageRules::titleScore(const QString &candidate) const
{
    const QString wanted = firstPageLetters(candidate);
    if (wanted.isEmpty() || m_bodySize <= 0)
        return 0;
    // The lines that the candidate holds, largest type first (a running
    // head may repeat the title in small type), and how much of it they
    // cover; marks set small are no part of a line here.
    // A journal's banner above the title is no title line, nor the journal
    // the page names in its head.
    const QString journal = firstPageLetters(cuedJournal());
    QVector<QPair<int, int>> held; // size, letters
    for (int i = 0; i < m_lines.size(); ++i) {
        const OldClient::Line &line = m_lines.at(i);
        const QString letters = firstPageLetters(mainText(line));
        if (letters.size() >= 3 && wanted.contains(letters) && !isBanner(i, QStringList())
            && (journal.isEmpty() || letters != journal))
            held.append({lineSize(line), int(letters.size())});
    }
    std::stable_sort(held.begin(), held.end(),
                     [](const QPair<int, int> &a, const QPair<int, int> &b) { return a.first > b.first; });
    double sizes = 0;
    int covered = 0;
    int lines = 0;
    for (const auto &line : qAsConst(held)) {
        sizes += line.first * double(line.second);
        covered += line.second;
        ++lines;
        if (covered >= wanted.size())
            break;
    }
    if (lines == 0)
        return 0;
    const double coverage = std::min(1.0, double(covered) / wanted.size());
    return sizes / covered / m_bodySize * coverage;
}

bool FirstPageRules::holds(const QString &text) const
{
    const QString wanted = firstPageLetters(text);
    if (wanted.isEmpty())
        return false;
    QString page;
    for (const OldClient::Line &line : m_lines)
        page += firstPageLetters(line.GetText());
    return page.contains(wanted);
}
