#include "importExport/FirstPageRules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "importExport/FirstPageRulesText.h"
#include "old-metadata-extraction/TextUtil.h"

using namespace FirstPageRulesText;

namespace {

// A journal's name as its own lines print it: capitalised words, whole or
// abbreviated ("J. Pain Res."), joined by small words or commas ("Clinical,
// Cosmetic and Investigational Dentistry"); never the volume's word.
const QString &printedName()
{
    static const QString word = QStringLiteral(
            "(?!(?i:vol|volume|no|issue|number|article|citation|cite|doi|https?)\\b)"
            "\\p{Lu}[\\p{L}\\p{N}'\\x{2019}\\-]*\\.?");
    static const QString name = QStringLiteral("(%1(?:(?:,?\\s+|\\s+(?:(?:of|and|for|the|in|on|&|de|du|des|et|y|"
                                               "und|f\\x{00fc}r)\\s+)+)%1)*)")
                                        .arg(word);
    return name;
}

// The journal of a head or foot line in a shape only a journal's own line
// has: its citation "Lee et al. Coastal Botany (2015) 16:413", the year
// before the volume ("Coastal Botany 2019; 12: 45-67", "Coast Bot. 2020;
// 8(3):e123", "Coastal Botany 2019:12 45-67"), the volume and number or
// article ("Coastal Botany Vol. 3 No. 2 (2019)", "Coastal Botany Volume
// 2019, Article ID 123") or the bars of "Coastal Botany | Volume 12 |
// Article 34".
QString journalOfOwnLine(const QString &text)
{
    static const QString year = QStringLiteral("(?:1[89]|20)\\d\\d");
    static const QVector<QRegularExpression> shapes {
            QRegularExpression(QStringLiteral("^\\p{Lu}[\\p{L}'\\x{2019}\\-]+(?:\\s+et\\s+al\\.?|\\s+(?:and|&)\\s+"
                                              "\\p{Lu}[\\p{L}'\\x{2019}\\-]+)[,:]?\\s+%1\\s*\\(%2\\)\\s*\\d+\\s*"
                                              "(?:\\(\\d+\\))?\\s*:\\s*\\p{Lu}?\\d+")
                                       .arg(printedName(), year)),
            QRegularExpression(QStringLiteral("^%1\\.?,?\\s+%2\\s*[;:]\\s*\\d+\\s*(?:\\(\\s*\\d+\\s*\\))?\\s*"
                                              "(?::\\s*|\\s+)\\p{L}{0,2}\\d+")
                                       .arg(printedName(), year)),
            QRegularExpression(QStringLiteral("^%1,?\\s+(?i:vol(?:\\.|ume)?)\\s*\\d+\\s*,?\\s*"
                                              "(?:(?i:no|issue|number)\\.?\\s*(?:\\d+|$)|(?i:article)\\b|\\(%2\\))")
                                       .arg(printedName(), year)),
            QRegularExpression(QStringLiteral("^%1\\s*\\|(?:[^|]*\\|)*?\\s*(?i:vol(?:\\.|ume)?)\\s*\\d+")
                                       .arg(printedName()))};
    // A publisher's address or brand beside the name on its line ("submit
    // your manuscript | www.example.com Coastal Botany 2019:12").
    static const QRegularExpression address(QStringLiteral("^.*\\bwww\\.\\S+\\s+(?=\\p{Lu})"));
    // A reference's authors are no name: "Lee A, Vik B. Tidal Patterns.
    // Coastal Botany. 2019;12:45-67" in a foot.
    static const QRegularExpression initials(QStringLiteral("\\p{Lu}\\p{Ll}+\\s+\\p{Lu}{1,2}\\.?\\s*[,;.](?=\\s)"));
    const QString line = text.trimmed();
    for (const QString &shown : {line, QString(line).remove(address)}) {
        for (const QRegularExpression &shape : shapes) {
            const QRegularExpressionMatch match = shape.match(shown);
            if (!match.hasMatch() || initials.match(match.captured(1)).hasMatch())
                continue;
            // The full stop after an undotted name ("Coast Bot Rep. 2020;")
            // parts it from the year; a dotted abbreviation keeps its own.
            QString name = match.captured(1);
            if (name.endsWith(QLatin1Char('.')) && !name.chopped(1).contains(QLatin1Char('.')))
                name.chop(1);
            return name;
        }
    }
    return QString();
}

// The journal of the paper's citation as a box on the page prints it
// ("Citation: Lee A, Vik B (2020) Tidal patterns of grasses. Coast Bot.
// 7:34. doi: ..."): the name between the title, which the page prints as
// its title too, and the volume. The title tells where the name begins, as
// both may hold full stops.
QString journalOfCitationBox(const QStringList &texts)
{
    static const QRegularExpression cue(
            QStringLiteral("^\\W*(?:citation|cite this article(?: as)?|to cite this article|"
                           "how to cite(?: this article)?|please cite this article(?: in press)? as)\\s*:\\s*"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ends(QStringLiteral("\\bdoi\\b|https?:"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression volume(QStringLiteral(
            "\\s\\d+\\s*(?:\\(\\s*\\d+\\s*\\))?\\s*:\\s*\\p{L}{0,2}\\d+|\\s(?:1[89]|20)\\d\\d\\s*[,;]\\s*\\d+|"
            ",?\\s+(?i:vol(?:\\.|ume)?)\\s*\\d+"));
    static const QRegularExpression wholeName(QStringLiteral("^%1$").arg(printedName()));
    for (int i = 0; i < texts.size(); ++i) {
        const QRegularExpressionMatch opened = cue.match(texts.at(i));
        if (!opened.hasMatch())
            continue;
        QString box = texts.at(i).mid(opened.capturedLength());
        int last = i;
        while (!ends.match(box).hasMatch() && last + 1 < texts.size() && last < i + 6) {
            const QString next = texts.at(++last).trimmed();
            box = firstPageBrokenAtHyphen(box) ? box.chopped(1) + next : box + QLatin1Char(' ') + next;
        }
        const QRegularExpressionMatch at = volume.match(box);
        if (!at.hasMatch())
            continue;
        const QString cited = box.left(at.capturedStart()).simplified();
        QString page;
        for (int j = 0; j < texts.size(); ++j) {
            if (j < i || j > last)
                page += firstPageLetters(texts.at(j));
        }
        // Where a title may begin (after the names or the year) and where
        // it may end (a full stop).
        QVector<int> starts {0};
        QVector<int> stops;
        for (int k = 1; k < cited.size(); ++k) {
            if (cited.at(k) == QLatin1Char(' ') && (cited.at(k - 1) == QLatin1Char('.') || cited.at(k - 1) == QLatin1Char(')')))
                starts.append(k + 1);
            if (cited.at(k - 1) == QLatin1Char('.') && cited.at(k) == QLatin1Char(' '))
                stops.append(k - 1);
        }
        QString journal;
        int longest = 0;
        for (const int start : qAsConst(starts)) {
            for (const int stop : qAsConst(stops)) {
                const QString title = firstPageLetters(cited.mid(start, stop - start));
                const QString name = cited.mid(stop + 1).trimmed();
                if (stop > start && title.size() >= 12 && title.size() > longest && page.contains(title)
                    && wholeName.match(name).hasMatch()) {
                    longest = title.size();
                    journal = name;
                }
            }
        }
        if (!journal.isEmpty())
            return journal;
    }
    return QString();
}

} // namespace

QString FirstPageRules::cuedJournal() const
{
    static const QRegularExpression cue(QStringLiteral(
            "\\b(?:submitted to|accepted (?:in|for publication in)|to appear in|published (?:online )?in)"
            "\\s+(?:the\\s+)?([\\p{L}][\\p{L}&:\\- ]{1,80}?|[\\p{L}][\\p{L}.&:\\- ]{1,80}?\\.(?=\\S))"
            "\\s*(?:[,;(]|\\.\\s|\\.$|\\d|$)"),
                                      QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression head(QStringLiteral(
            "^([\\p{Lu}][\\p{L}.& ]{1,40}?)\\s+\\d+\\s*,\\s*\\d+\\s*[\\x{2013}-]\\s*\\d+\\s*\\((?:1[89]|20)\\d\\d\\)"));
    // A head "X (2014), 26:1, 147-154": year, volume, issue and pages.
    static const QRegularExpression yearHead(QStringLiteral(
            "^([\\p{Lu}][\\p{L}.&' ]{1,60}?)\\s*\\((?:1[89]|20)\\d\\d\\)\\s*,?\\s*\\d+\\s*"
            "(?:\\(\\d+\\)|:\\s*\\d+)?\\s*,\\s*(?:pp\\.?\\s*)?\\d+\\s*[\\x{2013}-]\\s*\\d+"));
    // A head "X 86:368-388, 2003": volume and pages, then the year.
    static const QRegularExpression pagesHead(QStringLiteral(
            "^([\\p{Lu}][\\p{L}.&' ]{1,80}?)\\s+\\d+\\s*:\\s*\\d+\\s*[\\x{2013}-]\\s*\\d+\\s*,\\s*(?:1[89]|20)\\d\\d\\b"));
    // The cue opens the line or follows what names the paper ("Preprint
    // submitted to"); "jobs submitted to a cluster" is running text.
    static const QRegularExpression leadIn(
            QStringLiteral("^[^\\p{L}]*$|(\\b(preprint|manuscript|paper|article|version|draft|work|"
                           "chapter|been|be|is|was|has|and)|[;.:,)])[^\\p{L}]*$"),
            QRegularExpression::CaseInsensitiveOption);
    // A running head "X, Vol. 12, No. 4, ..." as many journals print it.
    static const QRegularExpression volumeHead(QStringLiteral(
            "^([\\p{Lu}][\\p{L}.&:' ]{1,80}?),\\s*vol(?:\\.|ume)?\\s*\\d+"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A journal's banner at the top of the page: "Journal of Open Source
    // Education", "International Journal of ...", "The R Journal", alone on
    // its line or before its volume, year or pages; its words capitalised.
    static const QRegularExpression banner(QStringLiteral(
            "^((?:(?i:the)\\s+)?(?:\\p{Lu}[\\p{L}'\\-]*\\s+){0,3}(?i:journal)\\s+(?i:of|on|for)"
            "(?:\\s+(?:\\p{Lu}[\\p{L}'\\-]*|(?i:and|of|for|in|on|the)|&))*\\s+\\p{Lu}[\\p{L}'\\-]*|"
            "(?:(?i:the)\\s+)?(?:\\p{Lu}[\\p{L}'\\-]*\\s+){1,4}(?i:journal))"
            "(?:\\s*[,.;:(]?\\s*(?:\\d|(?i:vol)).*|[.,]?\\s*$)"));
    // Only the page's head and foot: the text names other journals.
    const int n = m_lines.size();
    for (int i = 0; i < n; ++i) {
        if (i >= 15 && i < n - 6)
            continue;
        QString text = m_lines.at(i).GetText();
        if (i + 1 < n && firstPageBrokenAtHyphen(text))
            text = text.chopped(1) + m_lines.at(i + 1).GetText();
        // A name broken after a word that joins it ("Journal of") goes on in
        // the next line.
        static const QRegularExpression joinedOn(QStringLiteral("\\b(of|for|on|and|in|the|&)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (i + 1 < n && joinedOn.match(text.trimmed()).hasMatch())
            text = text.trimmed() + QLatin1Char(' ') + m_lines.at(i + 1).GetText();
        QRegularExpressionMatch match = cue.match(text);
        if (match.hasMatch()
            && (!leadIn.match(text.left(match.capturedStart(0))).hasMatch()
                || !match.captured(1).at(0).isUpper()))
            match = QRegularExpressionMatch();
        if (!match.hasMatch())
            match = head.match(text);
        if (!match.hasMatch())
            match = yearHead.match(text);
        if (!match.hasMatch())
            match = volumeHead.match(text);
        if (!match.hasMatch())
            match = pagesHead.match(text);
        // A reference may open a line of the foot with its journal.
        for (const QRegularExpression &nameHead : TextUtil::JournalNameHeads()) {
            if (!match.hasMatch() && i < 15)
                match = nameHead.match(text);
        }
        if (!match.hasMatch() && i < 15)
            match = banner.match(text);
        // A journal's own head or citation line, the list or not; the line
        // may break before its volume or year ("Coastal Botany" "Volume
        // 2019, Article ID 123", "Coastal Botany Vol" "3, No. 2").
        if (!match.hasMatch()) {
            QString own = journalOfOwnLine(text);
            if (own.isEmpty() && i + 1 < n && journalOfOwnLine(m_lines.at(i + 1).GetText()).isEmpty())
                own = journalOfOwnLine(text.trimmed() + QLatin1Char(' ') + m_lines.at(i + 1).GetText());
            if (isJournalName(own))
                return own;
        }
        // The volume's word before its number is no part of the name
        // ("Coastal Botany Vol 3").
        static const QRegularExpression volumeWord(QStringLiteral("\\s+(vol(ume)?|no|issue)\\.?$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        // Nor is the publisher's brand the head prints beside it
        // ("Journal of Coastal Botany Dovepress").
        static const QRegularExpression brand(QStringLiteral("\\s+(dove\\s?press|hindawi|mdpi|elsevier|biomed central)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QString name = match.captured(1).trimmed().remove(volumeWord).remove(brand);
        // Publishers are named after the same cues.
        if (match.hasMatch() && isJournalName(name))
            return name;
    }
    QStringList texts;
    for (const OldClient::Line &line : m_lines)
        texts.append(line.GetText());
    const QString cited = journalOfCitationBox(texts);
    return isJournalName(cited) ? cited : QString();
}

namespace {

// Words of a text in lower case, "&" read as "and", with single spaces, so
// that a name is found as whole words whatever its punctuation.
QString firstPageWords(const QString &text, bool keepCase = false)
{
    QString words;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.isLetterOrNumber())
            words += keepCase ? c : c.toLower();
        else if (c == QLatin1Char('&'))
            words += QStringLiteral(" and ");
        else if (!c.isMark())
            words += QLatin1Char(' ');
    }
    return QLatin1Char(' ') + words.simplified() + QLatin1Char(' ');
}

// The kind of article a journal prints above the title ("Research
// Article", "Case Report") and its brand for free access.
bool isArticleKind(const QString &text)
{
    static const QRegularExpression articleKind(QStringLiteral(
            "^(?:open access )?(?:(?:original|research|review|clinical|short|brief|rapid|mini|systematic|"
            "technical|full|invited|regular|case)\\s+)*(?:research|article|paper|report|"
            "communication|review|study|note|letter|editorial|commentary|perspective|opinion|"
            "articles)(?: article)?(?: open access)?$|^open access$"));
    return articleKind.match(firstPageWords(text).simplified()).hasMatch();
}

} // namespace

bool FirstPageRules::isJournalName(const QString &name)
{
    // Words that name no journal of their own, publishers, and the values
    // document classes and templates leave in a file's metadata.
    static const QStringList generic {"proceedings", "world wide web", "journal", "journals",
                                      "conference", "transactions", "letters", "magazine",
                                      "review", "article",
                                      "preprint", "arxiv", "journal name", "journal title",
                                      "name of the journal", "your journal", "submitted",
                                      "elsevier", "springer", "wiley", "ieee", "acm", "aip",
                                      "aps", "iop", "taylor and francis", "sage", "mdpi",
                                      "oxford university press", "cambridge university press",
                                      "elsevier science", "springer verlag", "wiley vch"};
    static const QRegularExpression template_(
            QStringLiteral("\\b(latex|tex|template|class files?|documentclass|journal name|"
                           "xx+|\\d+x+|acm conference|conference\\s*['\\x{2019}]\\s*\\d\\d|"
                           "woodstock\\s*['\\x{2019}]\\s*\\d\\d)\\b"),
            QRegularExpression::CaseInsensitiveOption);
    const QString words = firstPageWords(name).simplified();
    return words.size() >= 3 && !generic.contains(words) && !isArticleKind(name)
            && !template_.match(name).hasMatch();
}

bool FirstPageRules::printsJournal(const QString &journal, const QString &title,
                                   const QStringList &abbreviations) const
{
    const QString name = firstPageLetters(journal);
    if (name.isEmpty() || !isJournalName(journal))
        return false;
    // A name that is a word of the title counts only where another line
    // prints it ("GLIA" in the head of a paper on glia).
    const QString titleLetters = firstPageLetters(title);
    const bool inTitle = !title.isEmpty() && titleLetters.contains(name);
    // Subject categories ("H.3.3 [Information Systems]") and keywords name
    // fields, not journals; a category block runs on under its heading.
    static const QRegularExpression subjects(
            QStringLiteral("subject descriptors|ccs concepts|\\x{2192}|^\\W*(keywords|key words|index terms|"
                           "general terms)\\b|\\b[A-K]\\.(\\d+|m)(\\.(\\d+|m))?\\s*\\["),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression subjectHeading(
            QStringLiteral("subject descriptors|ccs concepts"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nextHeading(
            QStringLiteral("^\\W*(general terms|keywords|key words|additional key words|index terms|"
                           "acm reference format|abstract|introduction|\\d+\\.?\\s+\\p{Lu})"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
    // A page set as a conference paper with the class's placeholder for its
    // venue names journals only in the class's other placeholders.
    QStringList texts;
    int subjectLines = 0;
    bool inBracket = false;
    for (const OldClient::Line &line : m_lines) {
        QString text = line.GetText();
        if (firstPageIsConferencePlaceholder(text))
            return false;
        // A bracket left open runs over the line break.
        if (inBracket) {
            const int close = text.indexOf(QLatin1Char(']'));
            text = close < 0 ? QString() : text.mid(close + 1);
            inBracket = close < 0;
        }
        if (subjectLines > 0 && nextHeading.match(text).hasMatch())
            subjectLines = 0;
        const QString letters = firstPageLetters(text);
        const bool subject = subjects.match(text).hasMatch() || subjectLines > 0;
        // A few lines at most: the block ends where the text resumes.
        subjectLines = subjectHeading.match(text).hasMatch() ? 4 : std::max(0, subjectLines - 1);
        text.remove(bracketed);
        if (text.lastIndexOf(QLatin1Char('[')) >= 0) {
            inBracket = true;
            text.truncate(text.lastIndexOf(QLatin1Char('[')));
        }
        if ((inTitle && !letters.isEmpty() && titleLetters.contains(letters)) || subject
            || firstPageIsPlaceholder(text))
            text.clear();
        texts.append(text);
    }
    // A subject printed over or under the kind of article ("Plant Science"
    // over "Research Article") is the paper's section, not its journal.
    static const QRegularExpression subjectLine(QStringLiteral("^\\W*\\p{Lu}\\D{0,40}$"));
    for (int i = 0; i < texts.size(); ++i) {
        if (!isArticleKind(texts.at(i)))
            continue;
        for (const int near : {i - 1, i + 1}) {
            if (near >= 0 && near < texts.size() && subjectLine.match(texts.at(near).trimmed()).hasMatch()
                && texts.at(near).simplified().count(QLatin1Char(' ')) < 4)
                texts[near].clear();
        }
    }
    // The name as printed: its longer words capitalised ("Medical Care",
    // not "demand for medical care"), as whole words.
    const auto printed = [](const QString &name) {
        QString pattern = QStringLiteral(" ");
        for (const QString &word : firstPageWords(name).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            static const QStringList small {"and", "for", "the", "with", "from", "into"};
            if (word.size() >= 4 && !small.contains(word))
                pattern += QRegularExpression::escape(word.left(1).toUpper()) + QStringLiteral("(?i)")
                        + QRegularExpression::escape(word.mid(1)) + QStringLiteral("(?-i) ");
            else
                pattern += QStringLiteral("(?i)") + QRegularExpression::escape(word) + QStringLiteral("(?-i) ");
        }
        return QRegularExpression(pattern);
    };
    const QRegularExpression wanted = printed(journal);
    const int n = texts.size();
    if (firstPageWords(journal).count(QLatin1Char(' ')) == 2) {
        // A one-word name in the page's head or foot followed by a volume
        // or a year, as a journal's line is.
        static const QRegularExpression volumeOrYear(
                QStringLiteral("^.*?\\b((1[89]|20)\\d\\d\\b|vol)"), QRegularExpression::CaseInsensitiveOption);
        for (int i = 0; i < n; ++i) {
            if (i >= 8 && i < n - 6)
                continue;
            // The name opens the line: "Botany 12, 1-10", not "(R
            // Development Core Team 2008)".
            const QString words = firstPageWords(texts.at(i), true);
            const QRegularExpressionMatch match = wanted.match(words);
            if (match.hasMatch() && match.capturedStart() == 0
                && volumeOrYear.match(words.mid(match.capturedEnd())).hasMatch())
                return true;
        }
        return false;
    }
    // The page's words, a line's words after the last one's, and where the
    // lines meet (a name may run over a line break; "Journal of
    // Statistical Soft-" "ware" is one name).
    QString pageWords = QStringLiteral(" ");
    QSet<int> breaks {0};
    QString pending;
    for (const QString &text : qAsConst(texts)) {
        if (firstPageBrokenAtHyphen(text)) {
            pending += text.chopped(1);
            continue;
        }
        const QString words = firstPageWords(pending + text, true).trimmed();
        pending.clear();
        if (words.isEmpty())
            continue;
        pageWords += words + QLatin1Char(' ');
        breaks.insert(pageWords.size() - 1);
    }
    // A name in a longer one ("Center for Artificial Intelligence") is
    // none of its own; one in another case ("nature NEUROSCIENCE") stands
    // as a name only on a line of its own or before its volume.
    static const QRegularExpression connector(
            QStringLiteral("\\b(for|of|on|at|and|de|des|der|du|del|di|fur|f\\x{00fc}r)$"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression volumeAfter(
            QStringLiteral("^(\\d+|vol|volume|no|issue|number)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression capitalisedBefore(QStringLiteral("\\b(\\p{Lu}\\p{Ll}+)$"));
    static const QStringList leadWords {"in", "to", "the", "from", "see"};
    static const QRegularExpression longerBeforeVolume(
            QStringLiteral("^ ((?:(?!(?i:vol|volume|no|issue|number|article|pages?|pp)\\b)\\p{Lu}\\p{Ll}+ ){1,2})"
                           "(?:(1[89]|20)\\d\\d|\\d+|vol|volume)\\b"));
    const auto standsAsName = [&](const QRegularExpression &pattern, bool anyCase) {
        const QRegularExpression lowered(pattern.pattern().remove(QStringLiteral("(?-i)")),
                                         QRegularExpression::CaseInsensitiveOption);
        auto it = (anyCase ? lowered : pattern).globalMatch(pageWords);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const int start = int(match.capturedStart());
            const int end = int(match.capturedEnd()) - 1;
            if (connector.match(pageWords.left(start)).hasMatch())
                continue;
            // A capitalised word before it on its line makes it part of a
            // longer name ("Convolutional Neural Networks") unless the
            // journal's volume follows.
            const QRegularExpressionMatch before = capitalisedBefore.match(pageWords.left(start));
            if (before.hasMatch() && !breaks.contains(start)
                && !leadWords.contains(before.captured(1).toLower())
                && !volumeAfter.match(pageWords.mid(end + 1)).hasMatch())
                continue;
            // Capitalised words after it on its line before a volume make
            // it the start of a longer name ("Analytical Chemistry Insights
            // 2015:10").
            const QRegularExpressionMatch after = longerBeforeVolume.match(pageWords.mid(end));
            if (after.hasMatch()
                && std::none_of(breaks.cbegin(), breaks.cend(), [&](int at) {
                       return at > end && at < end + after.capturedEnd(1) - 1;
                   }))
                continue;
            const bool cased = pattern.match(pageWords, start, QRegularExpression::NormalMatch,
                                             QRegularExpression::AnchoredMatchOption)
                                       .hasMatch();
            const bool alone = breaks.contains(start)
                    && (breaks.contains(end) || volumeAfter.match(pageWords.mid(end + 1)).hasMatch());
            // A name the title holds must stand alone: the text quotes the
            // title's words.
            if (alone || (cased && !inTitle))
                return true;
        }
        return false;
    };
    if (standsAsName(wanted, true))
        return true;
    for (const QString &abbreviation : abbreviations) {
        // A one-word abbreviation ("Nature") is a word of any text.
        if (firstPageWords(abbreviation).count(QLatin1Char(' ')) > 2
            && standsAsName(printed(abbreviation), false))
            return true;
    }
    return false;
}
