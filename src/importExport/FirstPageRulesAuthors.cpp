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

QVector<OldClient::Line> FirstPageRules::authorLines() const
{
    return authorLines(nullptr);
}

QVector<OldClient::Line> FirstPageRules::authorLines(QSet<int> *affiliations) const
{
    QVector<OldClient::Line> lines;
    const int first = titleStart(true);
    if (first < 0)
        return lines;
    const int titleSize = lineSize(m_lines.at(first));
    // The names' size once author blocks turn out to stand in rows.
    int rowSize = 0;
    // The names' line of the last author block found one under another.
    int blockStart = -1;
    int i = first;
    while (i < m_lines.size() && lineSize(m_lines.at(i)) == titleSize)
        ++i;
    i = subtitleEnd(i, titleSize);
    i += subtitleLines(i);
    for (; i < m_lines.size() && lines.size() < 8; ++i) {
        const QString text = m_lines.at(i).GetText();
        // The margin and foot beside a byline in the body's column hold no
        // author, wherever the reading order puts their lines.
        if (!lines.isEmpty() && besideBylineInColumn(m_lines.at(i), lines.first()))
            continue;
        // The editors' or reviewers' label ends the authors: no row of
        // author blocks goes on after it.
        if (!lines.isEmpty() && firstPageNamesEditors(text))
            break;
        // A byline "By Ann Lee and Jo Vik on 3 March 2019": the names
        // before its date.
        static const QRegularExpression byline(
                QStringLiteral("^by\\s+\\S.*?\\s+(on|\\x{2022}|\\|)\\s+.*\\b(1[89]|20)\\d\\d\\b"),
                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch bylineMatch = byline.match(text);
        if (bylineMatch.hasMatch()) {
            OldClient::Line names;
            for (const OldClient::Word &word : m_lines.at(i).words) {
                if (word.text == bylineMatch.captured(1))
                    break;
                if (!names.words.isEmpty() || word.text.compare(QLatin1String("by"), Qt::CaseInsensitive) != 0)
                    names.words.append(word);
            }
            lines.append(names);
            continue;
        }
        // Addresses between the names of some classes, and leader lines
        // of dots or rules between the title and the names; an e-mail line
        // of an author's block neither names nor ends the block.
        // A name before a bullet keeps its line: "Name \u2022 Company Inc.".
        const int bullet = int(text.indexOf(QChar(0x2022)));
        const bool named = bullet > 0 && !firstPageEndsAuthors(text.left(bullet))
                && !firstPageIsAddress(text.left(bullet));
        if (!named
            && (firstPageIsAddress(text) || firstPageIsMarkOrRule(text, false)
                || firstPageIsEmailLine(text)))
            continue;
        if (!firstPageEndsAuthors(text)) {
            // In rows of author blocks the lines set smaller than the names
            // are their affiliations, named or not ("Kelpworks Analytics"),
            // and so are those in another weight where the names are bold.
            // In blocks one under another a line between a block's names
            // and its e-mail line is the block's affiliation.
            const bool aboveEmail = blockStart >= 0 && i > blockStart && i + 1 < m_lines.size()
                    && firstPageIsEmailLine(m_lines.at(i + 1).GetText());
            if (aboveEmail && affiliations)
                affiliations->insert(i);
            if (!aboveEmail
                && (rowSize == 0
                    || (lineSize(m_lines.at(i)) >= rowSize
                        && (!firstPageIsBold(lines.first()) || firstPageIsBold(m_lines.at(i))))))
                lines.append(m_lines.at(i));
            continue;
        }
        // "University of Tokyo, Japan and Eric Svensson ESVENSSON @ UT . EDU":
        // a block's affiliation runs on into the next block's name.
        const OldClient::Line tail = nextAuthorBlockAfterAnd(i);
        if (!tail.words.isEmpty()) {
            lines.append(tail);
            continue;
        }
        // "NAME and NAME, Institute, Country" or "Name \u2022 Institute": one
        // line of names and their affiliation, as some classes set each
        // author; the words up to the affiliation are kept and the block
        // goes on.
        static const QRegularExpression apart(QStringLiteral("[,\\x{2022}]"));
        const int comma = int(text.indexOf(apart));
        if (comma <= 0 || firstPageEndsAuthors(text.left(comma))) {
            int row = -1;
            if (!lines.isEmpty()) {
                row = nextAuthorRow(i, lineSize(lines.first()));
                if (row < 0) {
                    row = nextAuthorBlock(i, lines.first());
                    blockStart = row;
                }
            }
            // Subtitle lines before a byline ("By Ann Lee on 3 March 2019").
            for (int k = i + 1; lines.isEmpty() && row < 0 && k < m_lines.size() && k <= i + 3;
                 ++k) {
                if (byline.match(m_lines.at(k).GetText()).hasMatch())
                    row = k;
            }
            if (row < 0)
                break;
            if (!lines.isEmpty())
                rowSize = lineSize(lines.first());
            i = row - 1;
            continue;
        }
        // The affiliation's words before the one that tells it is one
        // ("Northport" of "Northport University") go with it.
        OldClient::Line names;
        QString seen;
        int kept = 0;
        for (const OldClient::Word &word : m_lines.at(i).words) {
            seen += word.text + QLatin1Char(' ');
            const QString part = seen.split(apart).constLast();
            if (firstPageEndsAuthors(part) || firstPageIsAddress(part))
                break;
            names.words.append(word);
            if (word.text.contains(apart))
                kept = int(names.words.size());
        }
        names.words.resize(kept);
        lines.append(names);
    }
    return lines;
}

int FirstPageRules::subtitleLines(int index) const
{
    // A subtitle that the title announces with its colon, or that opens
    // with one or a dash, set larger than the line of names under it.
    if (index <= 0 || index >= m_lines.size())
        return 0;
    const QString titleEnd = m_lines.at(index - 1).GetText();
    const QString text = m_lines.at(index).GetText();
    static const QRegularExpression opening(QStringLiteral("^[:\\x{2013}\\x{2014}-]"));
    if (!titleEnd.endsWith(QLatin1Char(':')) && !opening.match(text).hasMatch())
        return 0;
    const int size = lineSize(m_lines.at(index));
    int end = index;
    while (end < m_lines.size() && end - index < 3 && lineSize(m_lines.at(end)) == size
           && !firstPageEndsAuthors(m_lines.at(end).GetText()))
        ++end;
    if (end == index || end >= m_lines.size())
        return 0;
    const OldClient::Line &names = m_lines.at(end);
    return size > lineSize(names) && size * 10 >= m_bodySize * 12 && !firstPageEndsAuthors(names.GetText())
                    && !firstPageIsEmailLine(names.GetText()) && !namesOfLine(names).isEmpty()
            ? end - index
            : 0;
}

QSet<int> FirstPageRules::titleLines() const
{
    QSet<int> lines;
    int i = titleStart(true);
    if (i < 0)
        return lines;
    const int size = lineSize(m_lines.at(i));
    for (; i < m_lines.size() && lineSize(m_lines.at(i)) == size; ++i)
        lines.insert(i);
    for (const int end = subtitleEnd(i, size); i < end; ++i)
        lines.insert(i);
    for (int k = subtitleLines(i); k > 0; --k)
        lines.insert(i + k - 1);
    return lines;
}

QVector<int> FirstPageRules::besideAuthorLines() const
{
    QVector<int> beside;
    const QSet<int> title = titleLines();
    double titleBottom = -1;
    for (const int i : title) {
        const QRectF box = firstPageBox(m_lines.at(i));
        if (!box.isEmpty())
            titleBottom = std::max(titleBottom, box.bottom());
    }
    int heading = 0;
    while (heading < m_lines.size() && !firstPageIsAbstractHeading(m_lines.at(heading).GetText()))
        ++heading;
    if (titleBottom < 0 || heading >= m_lines.size())
        return beside;
    const QRectF headingBox = firstPageBox(m_lines.at(heading));
    if (headingBox.isEmpty() || headingBox.top() <= titleBottom)
        return beside;
    // Lines above the heading's top and under the title; a little overlap
    // is the type's.
    for (int i = heading + 1; i < m_lines.size(); ++i) {
        const QRectF box = firstPageBox(m_lines.at(i));
        if (!box.isEmpty() && box.top() >= titleBottom - 1 && box.bottom() <= headingBox.top() + 1)
            beside.append(i);
    }
    return beside;
}

int FirstPageRules::nextAuthorRow(int affiliation, int nameSize) const
{
    // Author blocks set side by side wrap into rows: names, their
    // affiliations in smaller type, the next row of names in the names' type
    // and its own affiliations. Without that second affiliation the line
    // after the first one is no author.
    const int size = lineSize(m_lines.at(affiliation));
    if (size <= 0 || size >= nameSize || !firstPageIsAffiliation(m_lines.at(affiliation).GetText()))
        return -1;
    int i = affiliation + 1;
    // Four blocks side by side, of a department, an institution, a place and
    // an e-mail each, give up to twenty such lines.
    while (i < m_lines.size() && i - affiliation < 20 && lineSize(m_lines.at(i)) == size)
        ++i;
    // The row's names may stand one a line, up to three.
    int under = i;
    while (under < m_lines.size() && under - i < 3 && lineSize(m_lines.at(under)) == nameSize)
        ++under;
    if (under == i || under >= m_lines.size() || lineSize(m_lines.at(under)) != size
        || firstPageEndsAuthors(m_lines.at(i).GetText()))
        return -1;
    // The next row's affiliation may name a company without a word that
    // says so ("Kelpworks"); then the line of names must read as names.
    const QString names = m_lines.at(i).GetText();
    if (firstPageIsAffiliation(m_lines.at(under).GetText()) || firstPageIsEmailLine(m_lines.at(under).GetText())
        || (names.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 8
            && !firstPageIsAddress(names) && !namesOfLine(m_lines.at(i)).isEmpty()))
        return i;
    return -1;
}

OldClient::Line FirstPageRules::nextAuthorBlockAfterAnd(int affiliation) const
{
    // The name after the line's last "and", behind an affiliation with its
    // place ("Tokyo, Japan"), in a few words, with an e-mail beside it or
    // under it or another affiliation line under it. "Institute of Science
    // and Technology Austria" names no one.
    const OldClient::Line &line = m_lines.at(affiliation);
    OldClient::Line tail;
    int at = int(line.words.size()) - 1;
    while (at > 0 && line.words.at(at).text.compare(QLatin1String("and"), Qt::CaseInsensitive) != 0)
        --at;
    if (at <= 0)
        return tail;
    OldClient::Line before;
    before.words = line.words.mid(0, at);
    tail.words = line.words.mid(at + 1);
    const QString place = before.GetText();
    const QVector<bool> email = firstPageEmailWords(tail);
    QString tailText;
    for (int k = 0; k < tail.words.size(); ++k) {
        if (!email.at(k))
            tailText += tail.words.at(k).text + QLatin1Char(' ');
    }
    const bool emailBeside = std::find(email.cbegin(), email.cend(), true) != email.cend();
    const QString under = affiliation + 1 < m_lines.size() ? m_lines.at(affiliation + 1).GetText() : QString();
    const bool blockUnder = firstPageIsEmailLine(under) || firstPageIsAffiliation(under);
    if (!place.contains(QLatin1Char(',')) || !firstPageEndsAuthors(place) || firstPageEndsAuthors(tailText)
        || tailText.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 5 || !(emailBeside || blockUnder)
        || namesOfLine(tail).isEmpty())
        tail.words.clear();
    return tail;
}

int FirstPageRules::nextAuthorBlock(int affiliation, const OldClient::Line &names) const
{
    // Blocks one under another in one size: a name, then its affiliation,
    // address and e-mail lines. The next block opens with the first line
    // after them, when it reads as names, is set as the first block's names
    // (bold where they are) and has an e-mail beside it or an affiliation or
    // e-mail line under it (one line of the block may come between).
    const int nameSize = lineSize(names);
    const auto bold = firstPageIsBold;
    const auto detail = [](const QString &text) {
        return firstPageIsAffiliation(text) || firstPageIsAddress(text) || firstPageIsEmailLine(text);
    };
    // The block's own affiliation may name a company without a word that
    // says so ("Kelpworks Analytics") above its e-mail.
    const int n = int(m_lines.size());
    int i = affiliation + 1;
    while (i < n && i <= affiliation + 4 && detail(m_lines.at(i).GetText()))
        ++i;
    if (i >= n || i > affiliation + 4)
        return -1;
    const OldClient::Line &line = m_lines.at(i);
    const QString text = line.GetText();
    if (lineSize(line) != nameSize || (bold(names) && !bold(line)) || firstPageEndsAuthors(text)
        || text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 10)
        return -1;
    const QVector<bool> email = firstPageEmailWords(line);
    bool blockUnder = std::find(email.cbegin(), email.cend(), true) != email.cend();
    for (int k = i + 1; k < n && k <= i + 2 && !blockUnder; ++k) {
        const QString under = m_lines.at(k).GetText();
        if (lineSize(m_lines.at(k)) > nameSize || firstPageIsAbstractHeading(under))
            break;
        blockUnder = detail(under);
    }
    return blockUnder && !namesOfLine(line).isEmpty() ? i : -1;
}

int FirstPageRules::signatureLine() const
{
    // An article signed at its end, as a magazine's column or a letter is:
    // the author's name alone on a line, then the affiliation, address and
    // e-mail lines and perhaps a date, and nothing after them but the
    // page's number. The e-mail address must be the signer's own, spelling
    // the surname or the given name, or the lines may be a note's.
    static const QRegularExpression pageNumber(QStringLiteral("^\\d{1,4}$"));
    static const QRegularExpression date(QStringLiteral(
            "^(\\p{L}+\\.?\\s+)?(\\d{1,2}(st|nd|rd|th)?,?\\s+)?(\\p{L}+\\s+)?(1[89]|20)\\d\\d\\.?$"));
    const int n = int(m_lines.size());
    int end = n;
    while (end > 0 && (pageNumber.match(m_lines.at(end - 1).GetText()).hasMatch()
                       || firstPageIsMarkOrRule(m_lines.at(end - 1).GetText(), false)))
        --end;
    if (end > 0 && date.match(m_lines.at(end - 1).GetText()).hasMatch())
        --end;
    QStringList emails;
    int i = end - 1;
    for (; i >= 0 && end - i <= 5; --i) {
        QString text = m_lines.at(i).GetText();
        // An affiliation broken at a hyphen ("Lab-" "oratory") reads whole.
        const QString above = i > 0 ? m_lines.at(i - 1).GetText() : QString();
        if (!text.isEmpty() && text.at(0).isLower() && firstPageBrokenAtHyphen(above)) {
            text = above.chopped(1) + text;
            --i;
        }
        if (firstPageIsEmailLine(text)) {
            for (auto it = firstPageEmail().globalMatch(text); it.hasNext();)
                emails.append(it.next().captured(0).section(QLatin1Char('@'), 0, 0));
        } else if (!firstPageIsAffiliation(text) && !firstPageIsAddress(text)) {
            break;
        }
    }
    if (i < 0 || i == end - 1 || emails.isEmpty())
        return -1;
    const OldClient::Line &line = m_lines.at(i);
    const QString text = line.GetText();
    const QStringList names = namesOfLine(line);
    if (names.size() != 1 || lineSize(line) > m_bodySize || firstPageEndsAuthors(text)
        || names.first().count(QLatin1Char(' ')) != text.count(QLatin1Char(' ')))
        return -1;
    // Addresses spell names in plain letters, without their accents.
    static const QRegularExpression notPlain(QStringLiteral("[^a-z0-9]"));
    const auto plain = [](const QString &word) {
        return firstPageLetters(word.normalized(QString::NormalizationForm_D)).remove(notPlain);
    };
    const QString surname = plain(names.first().section(QLatin1Char(' '), -1));
    const QString given = plain(names.first().section(QLatin1Char(' '), 0, 0));
    const bool own = std::any_of(emails.cbegin(), emails.cend(), [&](const QString &local) {
        const QString letters = plain(local);
        return (surname.size() >= 3 && letters.contains(surname))
                || (given.size() >= 3 && letters.contains(given));
    });
    return own ? i : -1;
}

QStringList FirstPageRules::authorNames() const
{
    // A name broken at a hyphen at the end of a line goes on in the next:
    // "Kings-" "ley" is one word, "Jean-" "Paul" keeps its hyphen.
    QVector<OldClient::Line> lines = authorLines();
    // No byline under the title: the author may sign at the end.
    if (lines.isEmpty()) {
        const int signature = signatureLine();
        return signature < 0 ? QStringList() : namesOfLine(m_lines.at(signature));
    }
    // The names of the right column's author blocks where the reading order
    // puts them after the abstract: lines beside the author lines, set as
    // their names are.
    if (!lines.isEmpty()) {
        const OldClient::Line &first = lines.first();
        for (const int i : besideAuthorLines()) {
            const OldClient::Line &line = m_lines.at(i);
            const QString text = line.GetText();
            if (lineSize(line) == lineSize(first) && firstPageIsBold(line) == firstPageIsBold(first)
                && !besideBylineInColumn(line, first) && !firstPageEndsAuthors(text)
                && !firstPageIsAddress(text) && !firstPageIsEmailLine(text))
                lines.append(line);
        }
    }
    for (int i = 0; i + 1 < lines.size(); ++i) {
        QVector<OldClient::Word> &words = lines[i].words;
        QVector<OldClient::Word> &next = lines[i + 1].words;
        if (words.isEmpty() || next.isEmpty())
            continue;
        const QString last = words.last().text;
        if (last.size() < 3 || !firstPageBrokenAtHyphen(last) || !next.first().text.at(0).isLetter())
            continue;
        const QString rest = next.first().text;
        words.last().text = rest.at(0).isLower() ? last.chopped(1) + rest : last + rest;
        words.last().spaceAfter = next.first().spaceAfter;
        words += next.mid(1);
        lines.remove(i + 1);
        --i;
    }
    // A name broken over two lines ("Ann Lee, Walter" "Kingsley and Jo
    // Vik"): a line of names whose last part after a separator is no name
    // of its own, a given name with or without initials, goes on in the
    // next line.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QVector<OldClient::Word> &next = lines.at(i + 1).words;
        if (next.isEmpty() || !next.first().text.at(0).isUpper() || !firstPageEndsInsideName(lines.at(i)))
            continue;
        lines[i].words += next;
        lines.remove(i + 1);
        --i;
    }
    // A byline "Family, Given" broken after a separator reads whole.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        OldClient::Line joined = lines.at(i);
        joined.words += lines.at(i + 1).words;
        if (firstPageInvertedNames(joined.GetText()).isEmpty()
            || namesOfLine(joined).size() <= namesOfLine(lines.at(i)).size() + namesOfLine(lines.at(i + 1)).size())
            continue;
        lines[i] = joined;
        lines.remove(i + 1);
        --i;
    }
    QStringList names;
    for (const OldClient::Line &line : qAsConst(lines))
        names += namesOfLine(line);
    return names;
}

bool FirstPageRules::onNameLine(const QString &name) const
{
    // The ORCID mark after a name ("Jo Vik ID") is none of its words: every
    // line of names marked so prints it.
    const QString surname = QString(name).remove(firstPageOrcidMark()).trimmed().section(QLatin1Char(' '), -1);
    if (surname.isEmpty())
        return false;
    const QRegularExpression word(QStringLiteral("(^|[^\\p{L}])") + QRegularExpression::escape(surname)
                                          + QStringLiteral("($|[^\\p{L}])"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QVector<QString> &lines = nameLines();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString &text) { return word.match(text).hasMatch(); });
}

const QVector<QString> &FirstPageRules::nameLines() const
{
    if (m_nameLinesKnown)
        return m_nameLines;
    m_nameLinesKnown = true;
    // Names stand above the abstract; headings below it are no names.
    // A line of names: no affiliation, address, e-mail or running text, nor
    // a line the author blocks hold as an affiliation.
    // The title and its subtitle are no name lines either ("QUANTUM HALL
    // MULTI-LAYERS"); the right column's author blocks that the reading
    // order puts after the abstract are.
    // Where the page has no author lines under its layout title, that
    // "title" may be the names themselves.
    // Nor are the page's foot and margins, where a publisher's imprint and
    // a journal's editors and reviewers stand.
    // The author's signature at the end tells the title from names too.
    QSet<int> affiliations;
    const QVector<OldClient::Line> authors = authorLines(&affiliations);
    const bool byline = !authors.isEmpty();
    const int signature = byline ? -1 : signatureLine();
    const QSet<int> title = byline || signature >= 0 ? titleLines() : QSet<int>();
    const QSet<int> outside = footAndMarginLines(byline ? authors.first() : OldClient::Line());
    const auto take = [&](int i) {
        const QString text = m_lines.at(i).GetText();
        if (!title.contains(i) && !text.startsWith(QLatin1String("The "))
            && !firstPageEndsAuthors(text) && !firstPageIsAddress(text)
            && !firstPageIsEmailLine(text) && !affiliations.contains(i) && !outside.contains(i))
            m_nameLines.append(text);
    };
    // Under the title, the lines of names that an editors' or reviewers'
    // label ("Reviewed by") opens are theirs: up to three, set alike.
    const int first = titleStart(true);
    int underLabel = 0;
    int labelSize = 0;
    for (int i = 0; i < m_lines.size() && !firstPageIsAbstractHeading(m_lines.at(i).GetText());
         ++i) {
        const OldClient::Line &line = m_lines.at(i);
        if (first >= 0 && i > first && firstPageNamesEditors(line.GetText())) {
            underLabel = 3;
            labelSize = 0;
            continue;
        }
        if (underLabel > 0) {
            if (labelSize == 0)
                labelSize = lineSize(line);
            --underLabel;
            if (lineSize(line) == labelSize && !firstPageEndsAuthors(line.GetText())
                && !namesOfLine(line).isEmpty())
                continue;
            underLabel = 0;
        }
        take(i);
    }
    for (const int i : besideAuthorLines())
        take(i);
    if (signature >= 0)
        m_nameLines.append(m_lines.at(signature).GetText());
    return m_nameLines;
}

QRectF FirstPageRules::bodyColumn() const
{
    if (m_bodyColumnKnown)
        return m_bodyColumn;
    m_bodyColumnKnown = true;
    // The body's column is where its lines of running text stand; a page
    // with few of them (a cover, a title page) has no foot nor margin to
    // tell.
    QRectF body;
    int bodyLines = 0;
    for (const OldClient::Line &line : m_lines) {
        const QRectF box = firstPageBox(line);
        if (box.isEmpty() || lineSize(line) != m_bodySize || line.words.size() < 6
            || !TextUtil::IsRunningText(line.GetText()))
            continue;
        body |= box;
        ++bodyLines;
    }
    if (bodyLines >= 5)
        m_bodyColumn = body;
    return m_bodyColumn;
}

bool FirstPageRules::apartFrom(const QRectF &text, const OldClient::Line &line) const
{
    const QRectF box = firstPageBox(line);
    return !text.isEmpty() && !box.isEmpty()
            && (box.top() >= bodyColumn().bottom() || box.right() <= text.left()
                || box.left() >= text.right());
}

bool FirstPageRules::besideBylineInColumn(const OldClient::Line &line,
                                          const OldClient::Line &byline) const
{
    // A byline printed over the body's column names the authors there; the
    // margin beside the body's text lists editors, reviewers and
    // correspondence, with their ORCID marks, in any size, and the foot
    // under it notes. A byline that is itself a column beside the body
    // (authors left of the abstract) says nothing of it.
    if (!apartFrom(bodyColumn(), line) || firstPageBox(byline).isEmpty()
        || apartFrom(bodyColumn(), byline))
        return false;
    // The body's running text may stand in one column of two (a first page
    // whose abstract is set in another size), so the title's width counts
    // as the text's too, and author blocks above the text are no margin.
    // The text begins with the body or with an abstract above it, set in
    // another size (a side box stands beside the abstract).
    if (!m_textColumnKnown) {
        m_textColumnKnown = true;
        m_textColumn = bodyColumn();
        for (const int i : titleLines())
            m_textColumn |= firstPageBox(m_lines.at(i));
        m_textTop = bodyColumn().top();
        for (const OldClient::Line &heading : m_lines) {
            if (firstPageIsAbstractHeading(heading.GetText())
                && !apartFrom(m_textColumn, heading)) {
                m_textTop = std::min(m_textTop, firstPageBox(heading).top());
                break;
            }
        }
    }
    return apartFrom(m_textColumn, line) && firstPageBox(line).bottom() > m_textTop;
}

QSet<int> FirstPageRules::footAndMarginLines(const OldClient::Line &byline) const
{
    QSet<int> outside;
    if (bodyColumn().isEmpty())
        return outside;
    // A column beside the body set in its size or larger holds the authors
    // (a layout that sets them left of the abstract); the margin's notes,
    // editors and reviewers are set smaller, or stand beside a byline of
    // the body's column.
    const double bottom = bodyColumn().bottom();
    for (int i = 0; i < m_lines.size(); ++i) {
        const OldClient::Line &line = m_lines.at(i);
        const QRectF box = firstPageBox(line);
        if ((apartFrom(bodyColumn(), line) && (box.top() >= bottom || lineSize(line) < m_bodySize))
            || besideBylineInColumn(line, byline))
            outside.insert(i);
    }
    return outside;
}

QStringList FirstPageRules::namesOfLine(const OldClient::Line &line)
{
    // No line of names opens with an article: "The Edmond and Lily Safra"
    // is an institution's name broken before the word that says so.
    if (!line.words.isEmpty() && line.words.first().text == QLatin1String("The"))
        return {};
    // Superscript marks are set smaller than the names they follow. The
    // words of an e-mail address are no name, whatever its spacing.
    const int size = lineSize(line);
    const QVector<bool> email = firstPageEmailWords(line);
    QString text;
    for (int i = 0; i < line.words.size(); ++i) {
        const OldClient::Word &word = line.words.at(i);
        // A byline's "by" ("by Ann Lee, Northport University").
        if (i == 0 && word.text.compare(QLatin1String("by"), Qt::CaseInsensitive) == 0)
            continue;
        if (email.at(i))
            text += QLatin1Char(',');
        else if (size > 0 && word.style.fontSize > 0 && word.style.fontSize * 10 < size * 8)
            text += QLatin1Char(',');
        else
            text += QLatin1Char(' ') + word.text;
    }
    // Marks glued to a name, separators and the words that join names; an
    // icon's glyph (a private use character) before or after a name too.
    static const QRegularExpression marks(
            QStringLiteral("[0-9*\\x{2020}\\x{2021}\\x{00a7}\\x{00b6}\\x{2016}#\\x{2217}\\x{22c6}\\x{2605}"
                           "\\x{00b9}\\x{00b2}\\x{00b3}\\x{2070}-\\x{209f}\\x{e000}-\\x{f8ff}\\(\\)\\[\\]{}]+"));
    const QRegularExpression &separators = firstPageNameSeparators();
    // Groups in parentheses ("(MUSO Collaboration)", "(Editor)") are no names.
    static const QRegularExpression parenthesised(QStringLiteral("\\([^)]*\\)"));
    text.replace(parenthesised, QStringLiteral(","));
    // A membership grade after a name, with or without its comma ("Ann
    // Lee Member, IEEE", "Jo Vik, Senior Member, IEEE").
    static const QRegularExpression membership(
            QStringLiteral("\\b((graduate\\s+)?student\\s+|(life\\s+)?senior\\s+|life\\s+)?"
                           "(member|fellow)\\s*,?\\s*(IEEE|ACM|OSA|SPIE|IET)\\b"),
            QRegularExpression::CaseInsensitiveOption);
    text.replace(membership, QStringLiteral(","));
    text.replace(firstPageOrcidMark(), QStringLiteral(","));
    text.replace(marks, QStringLiteral(","));
    QStringList names = firstPageInvertedNames(text);
    if (!names.isEmpty())
        return names;
    const bool evenlySpaced = firstPageEvenlySpaced(line);
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    // "Seshagiri M, Ramesh K and Lakshmi P": a given name before an initial,
    // taken where the line writes every name so, as no other line does.
    static const QRegularExpression givenInitial(
            QStringLiteral("^\\p{Lu}\\p{Ll}{2,}(-\\p{Lu}?\\p{Ll}+)? \\p{Lu}{1,2}\\.?$"));
    QStringList simplified;
    for (const QString &part : parts) {
        if (!part.simplified().isEmpty())
            simplified.append(part.simplified());
    }
    if (simplified.size() >= 2 && std::all_of(simplified.cbegin(), simplified.cend(), [](const QString &part) {
            return givenInitial.match(part).hasMatch();
        }))
        return simplified;
    for (const QString &part : parts) {
        QStringList tokens = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        tokens.erase(std::remove_if(tokens.begin(), tokens.end(), firstPageIsHonorific),
                     tokens.end());
        if (tokens.isEmpty())
            continue;
        // Between separators four words are one name with a compound
        // surname ("Erik Tjong Kim Sang"); only a line without separators
        // sets names side by side, and then apart: four or five words at a
        // word's spacing on a line of their own are one name with two given
        // names and two family names ("Maria Clara Souza Lima").
        const bool one = parts.size() > 1 ? tokens.size() <= 4 : tokens.size() <= 5 && evenlySpaced;
        const QStringList runs
                = one ? QStringList(tokens.join(QLatin1Char(' '))) : firstPageSplitRun(tokens);
        for (const QString &run : runs) {
            const QString name = firstPageName(run.split(QLatin1Char(' ')));
            if (!name.isEmpty())
                names.append(name);
        }
    }
    return names;
}

bool FirstPageRules::isNameShaped(const QString &name)
{
    return !firstPageName(name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)).isEmpty();
}
