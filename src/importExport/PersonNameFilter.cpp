#include "importExport/PersonNameFilter.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

PersonNameFilter::PersonNameFilter(const WordListReader::WordSet &givenNames,
                                   const WordListReader::WordSet &surnames,
                                   const QSet<QString> &commonWords,
                                   const WordListReader::WordSet &places,
                                   const WordListReader::WordSet &institutionWords)
    : m_givenNames(givenNames)
    , m_surnames(surnames)
    , m_commonWords(commonWords)
    , m_places(places)
    , m_institutionWords(institutionWords)
{ }

// The heads of named things a page mentions that no person's name holds.
static bool isNamedThing(const QString &word)
{
    static const QSet<QString> heads {
            "prize",         "award",      "medal",        "foundation",  "society",
            "conference",    "symposium",  "workshop",     "journal",     "press",
            "council",       "fellowship", "lecture",      "observatory", "telescope",
            "survey",        "project",    "programme",    "program",     "committee",
            "agency",        "ministry",   "association",  "theorem",     "equation",
            "effect",        "abstract",   "introduction", "keywords",    "member",
            "fellow",        "senior",     "ieee",         "acm",         "group",
            "consortium",    "research",   "laboratories", "corporation", "company",
            "collaboration", "editors",    "editor",       "team",        "foundations",
            "journals",      "data",       "fraunhofer",   "tech",        "publishing",
            "publishers",    "publisher",  "publications", "reviewers",   "reviewer",
            "universidade",  "univ",       "design",       "fondazione",  "fondation",
            "fundaci\u00f3n", "funda\u00e7\u00e3o", "stiftung", "centrum",    "informatica"};
    if (heads.contains(word.toLower()))
        return true;
    // A discipline's name ("Ethnopharmacology") names a journal or a
    // department.
    static const QRegularExpression discipline(QStringLiteral("^\\p{L}{3,}olog(y|ie|ia|ical)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (discipline.match(word).hasMatch())
        return true;
    // A brand's capital inside its word ("BioMed", "PubMed"); a surname's
    // comes after its prefix ("MacLeod", "VanderWal"; "DeLong" has a short
    // one).
    static const QRegularExpression brand(QStringLiteral("^(\\p{Lu}\\p{Ll}{2,})\\p{Lu}\\p{Ll}"));
    static const QSet<QString> prefixes {"Mac", "Van", "Von", "Vander", "Vanden", "Fitz", "Der",
                                         "Den", "Del", "Della", "Dal", "Ten", "Ter", "Dos", "Das"};
    const QRegularExpressionMatch inner = brand.match(word);
    return inner.hasMatch() && !prefixes.contains(inner.captured(1));
}

// Words that open the names of places, not of people: "South Korea",
// "Santa Clara", "Los Alamos", "New York".
static bool opensPlaceName(const QString &word)
{
    static const QSet<QString> openers {
            "North", "South", "East", "West", "Santa", "San",   "Los",   "Las",   "Saint", "Sankt",
            "Fort",  "Mount", "Cape", "Port", "Puerto", "Rio", "Costa", "Nueva", "Nuevo", "New",
            "Hong",  "Tel", "Rua", "Rue", "Avenida", "Calle", "Carrer", "Viale", "Piazza"};
    return openers.contains(word);
}

// Cities that name the universities and institutes of author blocks
// ("ETH Zurich", "TU Berlin"). A person may bear one as a surname ("Ann
// Paris"), so a city makes no name a place unless all its words are places.
static bool isCity(const QString &word)
{
    static const QSet<QString> cities {
            "Amsterdam", "Athens",   "Barcelona", "Beijing",  "Berlin",    "Boston",    "Brussels",
            "Cambridge", "Chicago",  "Copenhagen", "Delft",   "Delhi",     "Diego",     "Dresden",
            "Edinburgh", "Geneva",   "Hamburg",   "Helsinki", "Kong",      "Lausanne",  "Lisbon",
            "London",    "Madrid",   "Milan",     "Montreal", "Moscow",    "Munich",    "Oslo",
            "Oxford",    "Paris",    "Prague",    "Rome",     "Seoul",     "Shanghai",  "Singapore",
            "Stockholm", "Stuttgart", "Sydney",   "Taipei",   "Tokyo",     "Toronto",   "Vancouver",
            "Vienna",    "Warsaw",   "York",      "Zurich",   "Z\u00fcrich", "Aviv"};
    return cities.contains(word);
}

// Institutions known by a name without a word that says what they are.
static const QVector<QStringList> &institutionNames()
{
    static const QVector<QStringList> names {
            {"Carnegie", "Mellon"}, {"Johns", "Hopkins"}, {"Max", "Planck"}, {"Stony", "Brook"},
            {"Georgia", "Tech"},    {"Virginia", "Tech"}};
    return names;
}

bool PersonNameFilter::holdsInstitutionName(const QStringList &words)
{
    for (const QStringList &name : institutionNames()) {
        for (int i = 0; i + name.size() <= words.size(); ++i) {
            if (words.mid(i, name.size()) == name)
                return true;
        }
    }
    return false;
}

bool PersonNameFilter::isInstitutionAcronym(const QString &word)
{
    static const QSet<QString> acronyms {"TU",   "ETH",   "EPFL", "KTH",   "UC",   "UCL",   "UCLA",
                                         "MIT",  "CMU",   "NYU",  "KAIST", "CNRS", "INRIA", "CNR",
                                         "CSIC", "CSIRO", "NIH",  "NIST",  "CERN", "IBM",   "SRI",
                                         "LMU",  "RWTH",  "KIT",  "TUM",   "INP"};
    return acronyms.contains(word);
}

bool PersonNameFilter::isSpacedHeading(const QStringList &words)
{
    // The words' letters run together, a section's number before them.
    static const QRegularExpression heading(QStringLiteral(
            "^([ivx]+|\\d+)?(abstract|introduction|indexterms|keywords?|references|contents|"
            "acknowledge?ments?|background|conclusions?|discussion|methods|results|summary|"
            "nomenclature|appendix|relatedwork|preliminaries|motivation|overview)$"));
    QString letters;
    for (const QString &word : words) {
        for (const QChar c : word) {
            if (c.isLetterOrNumber())
                letters += c.toLower();
        }
    }
    return heading.match(letters).hasMatch();
}

bool PersonNameFilter::isPerson(const QString &name) const
{
    static const QRegularExpression wordPattern(QStringLiteral("[\\p{L}'-]+"));
    QStringList words;
    auto it = wordPattern.globalMatch(name);
    while (it.hasNext())
        words.append(it.next().captured(0));
    if (words.isEmpty())
        return false;
    if (isSpacedHeading(words))
        return false;
    const QString simplified = words.join(QLatin1Char(' '));
    if (m_places.contains(simplified) || (words.size() > 1 && opensPlaceName(words.first())))
        return false;
    // An institution's acronym in capitals before its place ("TU Berlin",
    // "UC San Diego"; "Wei TU" may be a person), or places alone ("Paris
    // Berlin").
    if ((words.size() > 1 && isInstitutionAcronym(words.first())) || holdsInstitutionName(words)
        || std::all_of(words.cbegin(), words.cend(), [this](const QString &word) {
               return isCity(word) || m_places.contains(word);
           }))
        return false;
    // A word in capitals opens a name only where the whole name is so set
    // ("ANN LEE"): "CU Boulder" and "UT Austin" are an institution's
    // acronym and its place.
    // Initials run together ("CV Rajagopal") have no vowel.
    const auto capitals = [](const QString &word) { return word.size() >= 2 && word.toUpper() == word; };
    static const QRegularExpression vowel(QStringLiteral("[AEIOUY]"));
    const QString &first = words.first();
    if (words.size() > 1 && capitals(first) && (first.size() >= 4 || vowel.match(first).hasMatch())
        && !std::all_of(words.cbegin(), words.cend(), capitals))
        return false;
    // A country's name beside ordinary words names a company or a body
    // ("Sweden Software", "Norway Analytics"); before an initial or a name
    // it may be a given name ("Chad G Ball").
    // So does a city's ("Oslo Metrics"); plurals count as their words. A
    // word the dictionary also lists capitalised may be a surname ("Georgia
    // Wood").
    const auto ordinaryWord = [this](const QString &word) {
        const QString lower = word.toLower();
        return word.size() > 2 && !m_givenNames.contains(word) && !m_surnames.contains(word)
                && !m_commonWords.contains(word)
                && (m_commonWords.contains(lower)
                    || (lower.endsWith(QLatin1Char('s')) && m_commonWords.contains(lower.chopped(1))));
    };
    const auto place = [this](const QString &word) { return m_places.contains(word) || isCity(word); };
    // An acronym in capitals before them does too ("NC State").
    if (words.size() > 1 && std::any_of(words.cbegin(), words.cend(), [&](const QString &word) {
            return (place(word) && !m_givenNames.contains(word)) || (&word == &first && capitals(word));
        }) && std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
            return place(word) || ordinaryWord(word) || (&word == &first && capitals(word));
        }))
        return false;
    // A word the dictionary lists both ways reads as a given name where it
    // opens the name before a word that can be a surname ("Mike Burrows"),
    // not elsewhere ("The Atlas") nor before a short word ("Shanghai No.").
    const QString &last = words.constLast();
    const bool lastIsShortWord = last.size() <= 2 && m_commonWords.contains(last.toLower());
    bool known = false;
    bool ordinary = true;
    for (int i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (m_institutionWords.contains(word) || isNamedThing(word))
            return false;
        known = known || m_givenNames.contains(word) || m_surnames.contains(word);
        const QString lower = word.toLower();
        const bool givenName = i == 0 && words.size() > 1 && !lastIsShortWord
                && m_commonWords.contains(lower.at(0).toUpper() + lower.mid(1));
        ordinary = ordinary && word.size() > 1 && m_commonWords.contains(lower) && !givenName;
    }
    return known || !ordinary;
}

QSet<QString> PersonNameFilter::readCommonWords(const QString &path)
{
    QSet<QString> words;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return words;
    // A word the dictionary also lists capitalised may be a name as well
    // ("Mike" and "mike", but "Atlas" and "atlas"): kept in both forms.
    QSet<QString> capitalised;
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        if (word.isEmpty())
            continue;
        if (word.at(0).isLower())
            words.insert(word);
        else if (word.at(0).isUpper() && word.size() > 1 && word.mid(1).toLower() == word.mid(1))
            capitalised.insert(word);
    }
    for (const QString &word : qAsConst(capitalised)) {
        if (words.contains(word.toLower()))
            words.insert(word);
    }
    return words;
}

QStringList PersonNameFilter::filter(const QStringList &names) const
{
    QStringList people;
    for (const QString &name : names) {
        if (isPerson(name))
            people.append(name);
    }
    return people;
}
