#include "importExport/FirstPageRules.h"

#include "importExport/PersonNameFilter.h"

#include <QHash>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "importExport/FirstPageRulesText.h"
#include "old-metadata-extraction/TextUtil.h"

using namespace FirstPageRulesText;

namespace {

int firstPageLetterCount(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }));
}

// Lines that are set large on some pages but are no title: running heads,
// journal banners, stamps, dates and identifiers.
bool firstPageIsHeading(const QString &text)
{
    static const QRegularExpression pattern(
            QStringLiteral("(^|\\b)(arxiv|preprint|issn|isbn|doi|vol\\.|volume|proceedings|"
                           "journal of|transactions on|letters|copyright|received|accepted|"
                           "published|available online|submitted to|draft|page \\d|"
                           "article in press|research article|original article|"
                           "www\\.|https?:)|\\x{00a9}|@"),
            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

// A line with no letters or digits ("\u221a", "*", a rule of underscores),
// or a note mark set smaller than its neighbours ("a", "1").
bool firstPageIsMarkOrRule(const QString &text, bool smaller)
{
    const QString trimmed = text.trimmed();
    const int letters = int(std::count_if(trimmed.cbegin(), trimmed.cend(),
                                          [](QChar c) { return c.isLetterOrNumber(); }));
    return letters == 0 || (smaller && trimmed.size() <= 2);
}

bool firstPageIsAbstractHeading(const QString &text)
{
    static const QRegularExpression pattern(
            QStringLiteral(
                    "^\\W*(abstract|summary|keywords|key words|index terms|"
                    "a b s t r a c t|article info|introduction|(1|[IVX]+)\\.? introduction)\\b"),
            QRegularExpression::CaseInsensitiveOption);
    // Small capitals come out of the text layer with their capital apart
    // ("A BSTRACT", "I. I NTRODUCTION").
    static const QRegularExpression smallCapitals(QStringLiteral("\\b(\\p{Lu}) (\\p{Lu}{2,})\\b"));
    return pattern.match(text).hasMatch()
            || pattern.match(QString(text).replace(smallCapitals, QStringLiteral("\\1\\2")))
                       .hasMatch();
}

const QStringList &firstPageParticles()
{
    static const QStringList particles {"van", "von", "de", "der", "den", "da", "di", "la",
                                        "le", "du", "del", "della", "dos", "das", "ter", "ten",
                                        "bin", "ibn", "al", "el", "y", "e"};
    return particles;
}

// An e-mail address, also one set letter-spaced in small capitals with
// spaces around its "@" and dots ("SHIPRA @ IEOR . COLUMBIA . EDU").
const QRegularExpression &firstPageEmail()
{
    static const QRegularExpression pattern(QStringLiteral(
            "[\\w.+{},-]*\\w[\\w}]*\\s*@\\s*\\w[\\w-]*(\\s*\\.\\s*\\w[\\w-]*)+"));
    return pattern;
}

// A line that holds an e-mail address and no more than a short label
// beside it ("E-mail:", "{ann, jo}").
bool firstPageIsEmailLine(const QString &text)
{
    // An address broken after its "@" ("ANAKAMURA @" / "LANL . EDU").
    static const QRegularExpression broken(QStringLiteral("^[\\w.+-]+\\s*@$"));
    if (broken.match(text.trimmed()).hasMatch())
        return true;
    QString rest = text;
    rest.remove(firstPageEmail());
    static const QRegularExpression label(
            QStringLiteral("\\b(e-?mail|emails?|contact|correspondence)\\b\\s*:?"),
            QRegularExpression::CaseInsensitiveOption);
    rest.remove(label);
    return rest.size() < text.size() && firstPageLetterCount(rest) <= 2;
}

// What stands between the names of an author line.
const QRegularExpression &firstPageNameSeparators()
{
    static const QRegularExpression separators(
            QStringLiteral("\\s*(,|;|&|\\x{00b7}|\\x{2022}|\\band\\b|\\bAND\\b)\\s*"));
    return separators;
}

// Where the line stands on the page; empty where that is unknown.
QRectF firstPageBox(const OldClient::Line &line)
{
    QRectF box;
    for (const OldClient::Word &word : line.words)
        box |= word.box;
    return box;
}

bool firstPageIsBold(const OldClient::Line &line)
{
    return !line.words.isEmpty()
            && std::all_of(line.words.cbegin(), line.words.cend(),
                           [](const OldClient::Word &word) { return word.style.bold; });
}

// Whether the line's words are set in a sans-serif face.
bool firstPageIsSans(const OldClient::Line &line)
{
    return !line.words.isEmpty()
            && std::all_of(line.words.cbegin(), line.words.cend(),
                           [](const OldClient::Word &word) { return word.style.sansSerif; });
}

// Which words of the line belong to an e-mail address.
QVector<bool> firstPageEmailWords(const OldClient::Line &line)
{
    QVector<bool> email(line.words.size(), false);
    QString text;
    QVector<int> starts;
    for (const OldClient::Word &word : line.words) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        starts.append(int(text.size()));
        text += word.text;
    }
    auto it = firstPageEmail().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (int i = 0; i < starts.size(); ++i) {
            const int start = starts.at(i);
            const int end = start + int(line.words.at(i).text.size());
            if (start < match.capturedEnd() && end > match.capturedStart())
                email[i] = true;
        }
    }
    return email;
}

// Affiliations, addresses, e-mails, notes. Institutions known by their
// acronym in capitals ("ETH Zurich", "UC San Diego", "TU Berlin"), the
// research and design arms of companies, foundations named after a person
// ("Fondazione Bruno Kessler") and universities abbreviated ("Vienna
// Univ.") count too.
bool firstPageIsAffiliation(const QString &text)
{
    static const QRegularExpression pattern(
            QStringLiteral("\\b(\\w*universit\\w*|universidad\\w*|department|dept\\.?|\\w*"
                           "institut\\w*|college|"
                           "departament\\w*|d\\x{00e9}partement|facultad|faculdade|fakult\\w*|"
                           "escuela|escola|centro|zentrum|laboratoire|fraunhofer|"
                           "school|laborator\\w*|labs?|cent(er|re)|hospital|faculty|academy|"
                           "research|tech|corporation|inc\\b\\.?|ltd|gmbh|teams?|projects?|"
                           "received|accepted|published|"
                           "licen[cs]ed?|e-?mail|"
                           "street|avenue|road|corresponding|edited by|academic editor|handling "
                           "editor|communicated by|"
                           "supervised by|supervisors?|advisors?|advised by|examiners?|"
                           "foundation|fondazione|fondation|fundaci\\x{00f3}n|funda\\x{00e7}\\x{"
                           "00e3}o|stiftung|"
                           "design\\s+(groups?|studios?))\\b|"
                           "\\beditors?\\s*:|\\buniv\\."),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wordPattern(QStringLiteral("\\p{L}+"));
    QStringList words;
    for (auto it = wordPattern.globalMatch(text); it.hasNext();)
        words.append(it.next().captured(0));
    const bool acronym = std::any_of(words.cbegin(), words.cend(), PersonNameFilter::isInstitutionAcronym);
    const bool institution = PersonNameFilter::holdsInstitutionName(words);
    // A line of names in capitals may hold a surname such an acronym
    // spells ("WEI TU").
    const bool capitals = text.toUpper() == text && text.simplified().contains(QLatin1Char(' '));
    // Where it opens the line or a part of it, such an acronym is one
    // ("MIT CSAIL, BOSTON, MA").
    bool opensPart = false;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString first = part.simplified().section(QLatin1Char(' '), 0, 0);
        opensPart = opensPart || (part.simplified().contains(QLatin1Char(' '))
                                  && PersonNameFilter::isInstitutionAcronym(first));
    }
    // A line naming a city alone: "New York, NY", "San Diego".
    static const QRegularExpression place(QStringLiteral(
            "^(New|San|Santa|Los|Las|Saint|St\\.|Hong|Tel)\\s+\\p{Lu}\\p{L}+(\\s*,.*)?$"));
    return pattern.match(text).hasMatch() || ((!capitals || opensPart) && acronym) || institution
            || place.match(text.trimmed()).hasMatch();
}

// Addresses: street numbers and postcodes, streets, company forms.
bool firstPageIsAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
            "\\b\\d{4,}\\b|\\b(Ltd|B\\.V|GmbH|Inc|Pvt)\\b|"
            "\\b(Way|Street|Avenue|Ave\\.|Road|Rd\\.|Drive|Boulevard|Blvd|Lane|Suite|"
            "Parkway|Plaza)\\b|\\bP\\.?\\s?O\\.?\\s+Box\\b|"
            "\\b(Rua|Rue|Avenida|Calle|Carrer|Viale|Piazza|Stra\\x{00df}e|Strasse)\\s+\\p{Lu}"));
    return pattern.match(text).hasMatch();
}

// Lines that end the author block: affiliations, the abstract, running text.
bool firstPageEndsAuthors(const QString &text)
{
    if (firstPageIsAffiliation(text) || firstPageIsAbstractHeading(text) || text.size() > 160)
        return true;
    // Running text: most words in lower case.
    int words = 0;
    int lower = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ++words;
        if (word.at(0).isLower() && word != QLatin1String("and")
            && !firstPageParticles().contains(word))
            ++lower;
    }
    return lower >= 3 && lower * 2 > words;
}

bool firstPageIsInitial(const QString &token)
{
    static const QRegularExpression pattern(
            QStringLiteral("^(\\p{Lu}\\.)+(-\\p{Lu}\\.)?$|^\\p{Lu}$"));
    return pattern.match(token).hasMatch();
}

// A word in capitals becomes a capitalised word; initials and mixed case
// words stay as written.
QString firstPageCapitalised(const QString &token)
{
    if (token.size() < 2 || token.toUpper() != token || token.toLower() == token
        || firstPageIsInitial(token))
        return token;
    QString result = token.toLower();
    bool start = true;
    for (int i = 0; i < result.size(); ++i) {
        if (start && result.at(i).isLetter())
            result[i] = result.at(i).toUpper();
        start = result.at(i) == QLatin1Char('-') || result.at(i) == QLatin1Char('\'');
    }
    return result;
}

bool firstPageIsHonorific(const QString &token)
{
    static const QStringList honorifics {"dr", "dr.", "prof", "prof.", "professor", "sir", "mr",
                                         "mr.", "mrs", "mrs.", "ms", "ms."};
    return honorifics.contains(token.toLower());
}

// A word in capitals that reads as an institution's acronym ("CU",
// "NVIDIA") or a name set in capitals, not as initials run together ("CV").
bool firstPageIsCapitalsWord(const QString &token)
{
    const int letters = firstPageLetterCount(token);
    static const QRegularExpression vowel(QStringLiteral("[AEIOUY]"));
    return letters >= 2 && token.toUpper() == token && token.toLower() != token
            && !token.contains(QLatin1Char('.')) && (letters >= 4 || vowel.match(token).hasMatch());
}

// The tokens of one name, or nothing when they cannot be a person's name.
QString firstPageName(const QStringList &tokens)
{
    // A name opens in capitals only where it is all in capitals ("ANN
    // LEE", or "Wei TU" with its surname so set); "CU Boulder" and "UT
    // Austin" are an institution's acronym and its place.
    const bool mixed = tokens.size() > 1
            && std::any_of(tokens.cbegin() + 1, tokens.cend(),
                           [](const QString &token) { return token.toUpper() != token; });
    if (mixed && firstPageIsCapitalsWord(tokens.first()))
        return QString();
    // Initials run together in capitals before a surname that is not
    // ("CV Rajagopal") stay initials.
    QStringList kept;
    for (const QString &token : tokens)
        kept.append(firstPageCapitalised(token));
    if (mixed && tokens.first().size() <= 3 && tokens.first().toUpper() == tokens.first())
        kept.first() = tokens.first();
    if (kept.size() < 2 || kept.size() > 5 || kept.first() == QLatin1String("The")
        || PersonNameFilter::isSpacedHeading(kept))
        return QString();
    int initials = 0;
    for (const QString &token : qAsConst(kept)) {
        if (firstPageParticles().contains(token))
            continue;
        // A label ("Published: January") is no name.
        if (!token.at(0).isUpper() || token.endsWith(QLatin1Char(':')))
            return QString();
        initials += firstPageIsInitial(token) ? 1 : 0;
    }
    // The surname comes last and is no initial nor particle.
    if (firstPageIsInitial(kept.last()) || firstPageParticles().contains(kept.last())
        || initials == kept.size())
        return QString();
    return kept.join(QLatin1Char(' '));
}

// Names set side by side without separators: a name ends at a full word
// that is followed by another capitalised word, once it holds two words.
QStringList firstPageSplitRun(const QStringList &tokens)
{
    if (tokens.size() <= 3)
        return {tokens.join(QLatin1Char(' '))};
    QStringList names;
    QStringList current;
    for (int i = 0; i < tokens.size(); ++i) {
        current.append(tokens.at(i));
        const bool full = !firstPageIsInitial(tokens.at(i))
                && !firstPageParticles().contains(tokens.at(i));
        const bool more = i + 1 < tokens.size();
        if (full && more && current.size() >= 2
            && !firstPageParticles().contains(tokens.at(i + 1))) {
            names.append(current.join(QLatin1Char(' ')));
            current.clear();
        }
    }
    if (!current.isEmpty()) {
        if (current.size() == 1 && !names.isEmpty())
            names.last() += QLatin1Char(' ') + current.first();
        else
            names.append(current.join(QLatin1Char(' ')));
    }
    return names;
}

// Whether the line's words stand at the spaces between the words of one
// name: every word placed, none further from the one before it than most of
// the type's height. Names set side by side stand further apart.
bool firstPageEvenlySpaced(const OldClient::Line &line)
{
    if (line.words.size() < 2)
        return false;
    qreal height = 0;
    for (const OldClient::Word &word : line.words) {
        if (word.box.isEmpty())
            return false;
        height = std::max(height, word.box.height());
    }
    for (int i = 1; i < line.words.size(); ++i) {
        if (line.words.at(i).box.left() - line.words.at(i - 1).box.right() > height * 0.8)
            return false;
    }
    return true;
}

// The names of a byline "Family, Given, Family, Given and Family, Given"
// ("Lee, Ann and Vik, J."), given names first; none for any other shape.
// Commas alone cannot tell such pairs from places or surnames ("Lee, Vik,
// Holt and Ries"): the list ends in "and" before its last pair.
QStringList firstPageInvertedNames(const QString &text)
{
    // The parts and whether what stands after each is more than a comma;
    // a run of separators counts as one.
    QStringList parts;
    QVector<bool> joins;
    bool joined = false;
    int at = 0;
    const auto take = [&](int end) {
        const QString part = text.mid(at, end - at).simplified();
        if (part.isEmpty())
            return;
        if (!parts.isEmpty())
            joins.append(joined);
        parts.append(part);
        joined = false;
    };
    for (auto it = firstPageNameSeparators().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        take(int(match.capturedStart()));
        joined = joined || match.captured(1) != QLatin1String(",");
        at = int(match.capturedEnd());
    }
    take(int(text.size()));
    if (parts.size() < 4 || parts.size() % 2 != 0 || !joins.at(joins.size() - 2))
        return {};
    const auto word = [](const QString &token) {
        return firstPageLetterCount(token) >= 2 && token.at(0).isUpper() && !firstPageIsInitial(token);
    };
    QStringList names;
    for (int k = 0; k < parts.size(); k += 2) {
        const QStringList family = parts.at(k).split(QLatin1Char(' '));
        const QStringList given = parts.at(k + 1).split(QLatin1Char(' '));
        const int particles = int(std::count_if(family.cbegin(), family.cend(), [](const QString &token) {
            return firstPageParticles().contains(token);
        }));
        if (joins.at(k) || family.size() > 3 || particles != family.size() - 1 || !word(family.last())
            || given.size() > 3
            || !std::all_of(given.cbegin(), given.cend(), [&](const QString &token) {
                   return word(token) || firstPageIsInitial(token);
               }))
            return {};
        const QString name = firstPageName(given + family);
        if (name.isEmpty())
            return {};
        names.append(name);
    }
    return names;
}

// Whether a line of several names ends inside a name: its last words after
// the last separator are capitalised words that make no name of their own,
// and no mark or separator follows them.
bool firstPageEndsInsideName(const OldClient::Line &line)
{
    if (line.words.isEmpty())
        return false;
    const OldClient::Word &last = line.words.constLast();
    const QChar end = last.text.at(last.text.size() - 1);
    if (!end.isLetter() && end != QLatin1Char('.'))
        return false;
    const QStringList parts = line.GetText().split(firstPageNameSeparators());
    if (parts.size() < 2)
        return false;
    // A line of places ("NVIDIA, Seoul, Korea") names no one to go on.
    const bool named = std::any_of(parts.cbegin(), parts.cend() - 1, [](const QString &part) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return std::count_if(words.cbegin(), words.cend(),
                             [](const QString &word) { return word.at(0).isUpper(); })
                >= 2;
    });
    const QStringList tokens = parts.constLast().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return named && !tokens.isEmpty() && tokens.size() <= 3 && tokens.first().at(0).isUpper()
            && std::all_of(tokens.cbegin(), tokens.cend(),
                           [](const QString &token) {
                               return token.at(0).isUpper() || firstPageParticles().contains(token);
                           })
            && firstPageName(tokens).isEmpty();
}

// Whether a title line goes on in the next: it ends in a colon, a dash or a
// small word that cannot end a title ("of", "the").
bool firstPageRunsOn(const QString &text)
{
    static const QRegularExpression runsOn(
            QStringLiteral("([:\\x{2013}\\x{2014}-]|\\b(at|of|in|on|for|the|a|an|and|or|to|with|"
                           "from|via))$"),
            QRegularExpression::CaseInsensitiveOption);
    return runsOn.match(text).hasMatch();
}

// Words as a title's run on: one of them a small word in lower case ("of",
// "a survey"), which names and a journal's name do not have.
bool firstPageHasTitleWords(const QStringList &words)
{
    return std::any_of(words.cbegin(), words.cend(), [](const QString &word) {
        return word.size() >= 2 && word.at(0).isLower() && word.toLower() == word
                && word != QLatin1String("and") && word != QLatin1String("by")
                && !firstPageParticles().contains(word);
    });
}

} // namespace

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
    const int size = lineSize(m_lines.at(index));
    const QString text = mainText(m_lines.at(index));
    if (index > 2 || firstPageRunsOn(text)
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
                && !firstPageEndsAuthors(text) && !firstPageIsAddress(text) && !firstPageIsEmailLine(text))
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
    const QString surname = name.section(QLatin1Char(' '), -1);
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
    const bool byline = !authorLines(&affiliations).isEmpty();
    const int signature = byline ? -1 : signatureLine();
    const QSet<int> title = byline || signature >= 0 ? titleLines() : QSet<int>();
    const QSet<int> outside = footAndMarginLines();
    const auto take = [&](int i) {
        const QString text = m_lines.at(i).GetText();
        if (!title.contains(i) && !text.startsWith(QLatin1String("The "))
            && !firstPageEndsAuthors(text) && !firstPageIsAddress(text)
            && !firstPageIsEmailLine(text) && !affiliations.contains(i) && !outside.contains(i))
            m_nameLines.append(text);
    };
    for (int i = 0; i < m_lines.size() && !firstPageIsAbstractHeading(m_lines.at(i).GetText()); ++i)
        take(i);
    for (const int i : besideAuthorLines())
        take(i);
    if (signature >= 0)
        m_nameLines.append(m_lines.at(signature).GetText());
    return m_nameLines;
}

QSet<int> FirstPageRules::footAndMarginLines() const
{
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
    QSet<int> outside;
    if (bodyLines < 5)
        return outside;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRectF box = firstPageBox(m_lines.at(i));
        if (!box.isEmpty()
            && (box.top() >= body.bottom() || box.right() <= body.left()
                || box.left() >= body.right()))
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
    // Marks glued to a name, separators and the words that join names.
    static const QRegularExpression marks(
            QStringLiteral("[0-9*\\x{2020}\\x{2021}\\x{00a7}\\x{00b6}\\x{2016}#\\x{2217}\\x{22c6}\\x{2605}"
                           "\\x{00b9}\\x{00b2}\\x{00b3}\\x{2070}-\\x{209f}\\(\\)\\[\\]{}]+"));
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
    text.replace(marks, QStringLiteral(","));
    QStringList names = firstPageInvertedNames(text);
    if (!names.isEmpty())
        return names;
    const bool evenlySpaced = firstPageEvenlySpaced(line);
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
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
