#include "importExport/FirstPageRulesShapes.h"

#include "importExport/PersonNameFilter.h"

#include <QRegularExpression>

#include <algorithm>

#include "importExport/FirstPageRulesText.h"
#include "old-metadata-extraction/TextUtil.h"

using namespace FirstPageRulesText;

namespace FirstPageRulesShapes {

int firstPageLetterCount(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }));
}

// Lines that are set large on some pages but are no title: running heads,
// journal banners, stamps, dates and identifiers.
bool firstPageIsHeading(const QString &text)
{
    // "Draft" as a stamp ("DRAFT", "Draft version 3", "Draft: 2 May"), not
    // as a title's word ("Draft genome sequence of ...").
    static const QRegularExpression pattern(
            QStringLiteral("(^|\\b)(arxiv|preprint|issn|isbn|doi|vol\\.|volume|proceedings|"
                           "journal of|transactions on|letters|copyright|received|accepted|"
                           "published|available online|submitted to|"
                           "draft(?=\\W*$|\\s*[:,(\\x{2013}\\x{2014}-]|\\s+(v(ersion)?\\.?\\s*\\d|version|of\\s+\\d|"
                           "\\d|copy|manuscript|paper|only|do not))|page \\d|"
                           "article in press|research article|original article|"
                           "www\\.|https?:)|\\x{00a9}|@"),
            QRegularExpression::CaseInsensitiveOption);
    // A line that says only what kind of article follows.
    static const QRegularExpression articleType(
            QStringLiteral("^\\W*(short|brief|rapid) (communication|report)s?\\W*$"),
            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch() || articleType.match(text).hasMatch();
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
// The ORCID mark a byline prints after each name: "ID" or "iD" as a word.
const QRegularExpression &firstPageOrcidMark()
{
    static const QRegularExpression mark(QStringLiteral("(?<![\\p{L}\\d])(ID|iD)(?![\\p{L}\\d])"));
    return mark;
}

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
                           "street|avenue|road|corresponding|"
                           "supervised by|supervisors?|advisors?|advised by|examiners?|"
                           "foundation|fondazione|fondation|fundaci\\x{00f3}n|funda\\x{00e7}\\x{"
                           "00e3}o|stiftung|"
                           "design\\s+(groups?|studios?))\\b|"
                           "\\buniv\\."),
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
            || place.match(text.trimmed()).hasMatch() || firstPageNamesEditors(text);
}

// The label of the journal's editors or reviewers, whose names follow it.
bool firstPageNamesEditors(const QString &text)
{
    static const QRegularExpression label(
            QStringLiteral(
                    "\\b(edited by|academic editor|handling editor|communicated by|reviewed by)\\b|"
                    "\\b(editors?|reviewers?)\\s*:"),
            QRegularExpression::CaseInsensitiveOption);
    return label.match(text).hasMatch();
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

} // namespace FirstPageRulesShapes
