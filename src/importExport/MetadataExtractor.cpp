#include "importExport/MetadataExtractor.h"

#include <QCoreApplication>
#include <QRegExp>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

#include "importExport/ArxivIdExtractor.h"
#include "importExport/FirstPageRules.h"
#include "importExport/ImportUtilities.h"
#include "importExport/IsbnExtractor.h"
#include "importExport/PdfTextExtractorAdapter.h"
#include "importExport/PersonNameFilter.h"
#include "importExport/PersonNameShapes.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "old-metadata-extraction/DOIExtractor.h"
#include "old-metadata-extraction/DataFilter.h"
#include "old-metadata-extraction/JournalInfo.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"
#include "old-metadata-extraction/Metadata.h"
#include "old-metadata-extraction/OldMetadataExtractor.h"
#include "old-metadata-extraction/PublicationYearExtractor.h"
#include "shared/settings/ShippedResources.h"
#include "shared/text/NameParser.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"
#include "textExtraction/XmpExtractor.h"

// Q_INIT_RESOURCE must not run inside a class's member function.
static void registerMetadataExtractorResources()
{
    Q_INIT_RESOURCE(OldMetadataExtraction);
}

SvmMetadataExtractor *MetadataExtractor::m_authorExtractor = nullptr;
JournalKnowledgeBase *MetadataExtractor::m_knowledgeBase = nullptr;
PersonNameFilter *MetadataExtractor::m_nameFilter = nullptr;

MetadataExtractor::MetadataExtractor(QObject *parent)
    : QObject(parent)
{ }

MetadataExtractor::~MetadataExtractor()
{
    delete m_ruleBasedExtractor;
}

void MetadataExtractor::deleteKnowledgeBase()
{
    delete m_authorExtractor;
    m_authorExtractor = nullptr;
    delete m_knowledgeBase;
    m_knowledgeBase = nullptr;
    delete m_nameFilter;
    m_nameFilter = nullptr;
}

int MetadataExtractor::extractionStepCount()
{
    return 16;
}

void MetadataExtractor::createSharedResources()
{
    const LibSvmModelInfo lineModel {ShippedResources::find(ShippedResources::LineClassifierModel),
                                     ShippedResources::find(ShippedResources::LineClassifierRange)};
    const LibSvmModelInfo contextModel {
            ShippedResources::find(ShippedResources::ContextClassifierModel),
            ShippedResources::find(ShippedResources::ContextClassifierRange)};
    m_authorExtractor = new SvmMetadataExtractor(lineModel, contextModel);
    m_knowledgeBase = new JournalKnowledgeBase;
    m_knowledgeBase->init(ShippedResources::find(ShippedResources::JournalsDatabase),
                          ShippedResources::find(ShippedResources::JournalsList));
    m_nameFilter = new PersonNameFilter(
            WordListReader::read(ShippedResources::find(ShippedResources::FirstNameList)),
            WordListReader::read(ShippedResources::find(ShippedResources::SurnameList))
                    + WordListReader::read(
                            ShippedResources::find(ShippedResources::ChineseSurnameList)),
            PersonNameFilter::readCommonWords(
                    ShippedResources::find(ShippedResources::DictionaryList)),
            WordListReader::read(ShippedResources::find(ShippedResources::CountryNameList)),
            WordListReader::read(ShippedResources::find(ShippedResources::InstitutionCueList)));
    registerMetadataExtractorResources();
}

static QString metadataExtractorPagesText(PdfTextExtractor *extractor, int pages,
                                          FormatStream *formats)
{
    QString text;
    QTextStream stream(&text);
    extractor->extractText(&stream, 0, pages, TextExtractor::IncludeRotatedText, formats);
    stream.flush();
    return text;
}

bool MetadataExtractor::processText(TextExtractor *textExtractor, XmpExtractor *xmpExtractor,
                                    WorkerJob::Pointer job)
{
    if (job && job->isCanceled())
        return false;
    m_stepCount = 0;
    m_progressMessage.clear();
    m_documents.clear();
    m_xmpValues.clear();
    m_xmpQuality = XmpQuality();
    m_firstPage.clear();
    m_ruleBasedAnswers.clear();
    m_classifierTitle.clear();
    m_classifierAuthors.clear();

    if (!m_knowledgeBase)
        createSharedResources();
    if (!m_ruleBasedExtractor)
        m_ruleBasedExtractor = new OldClient::OldMetadataExtractor(m_knowledgeBase);
    m_xmpExtractor = xmpExtractor;

    auto *pdfExtractor = dynamic_cast<PdfTextExtractor *>(textExtractor);
    if (!pdfExtractor)
        return false;
    const PdfTextExtractorAdapter adapter(pdfExtractor);
    m_ruleBasedExtractor->SetDataSource(&adapter);
    // The extractor keeps the adapter only for this call.
    struct DataSourceReset
    {
        OldClient::OldMetadataExtractor *extractor;
        ~DataSourceReset() { extractor->SetDataSource(nullptr); }
    } dataSourceReset {m_ruleBasedExtractor};

    // Rotated stamps in the margin are no part of the page's layout.
    m_firstPage = pdfExtractor->GetLines(1, -1, 0, false);
    // The classifier reads the field text with its format runs.
    FormatStream formats;
    const QString fieldText = metadataExtractorPagesText(pdfExtractor, 2, &formats);
    const int pageCount = pdfExtractor->pageCount();
    QString identifierText = fieldText;
    if (pageCount >= 31) {
        FormatStream identifierFormats;
        identifierText = metadataExtractorPagesText(pdfExtractor, 7, &identifierFormats);
    }

    Document::Pointer document = Document::create(QString());
    document->setType(Document::JournalArticle);
    if (m_extractionMode != IdentifiersOnly) {
        // The embedded metadata from the document the pages were read from,
        // not from the file opened once more.
        if (m_xmpExtractor)
            m_xmpExtractor->setPacket(pdfExtractor->catalogMetadata());
        extractDocument(document, fieldText, job, &formats);
    }

    if (!job || !job->isCanceled()) {
        if (pageCount > 0) {
            extractIdentifiers(document, identifierText);
            if (!document->fieldValue<QString>(Document::IsbnField).isEmpty() && pageCount > 30)
                document->setType(Document::Book);
        }
        m_documents.append(document);
    }
    return !job || !job->isCanceled();
}

void MetadataExtractor::stepDone()
{
    ++m_stepCount;
    emit progressChanged(m_progressMessage, m_stepCount, extractionStepCount());
}

bool MetadataExtractor::extractDocument(Document::Pointer document, const QString &text,
                                        WorkerJob::Pointer job, const FormatStream *formats)
{
    using Step = void (MetadataExtractor::*)(Document::Pointer, const QString &);
    static const std::pair<const char *, Step> steps[] = {
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting authors"),
             &MetadataExtractor::extractAuthors},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting title"),
             &MetadataExtractor::extractTitle},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting publication date"),
             &MetadataExtractor::extractPublicationDate},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting journal"),
             &MetadataExtractor::extractJournal},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting volume and issue"),
             &MetadataExtractor::extractVolumeAndIssue},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting page numbers"),
             &MetadataExtractor::extractPageRange},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting keywords"),
             &MetadataExtractor::extractKeywords},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting publisher"),
             &MetadataExtractor::extractPublisher},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting URLs"),
             &MetadataExtractor::extractUrl},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting type"),
             &MetadataExtractor::extractType},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting edition"),
             &MetadataExtractor::extractEdition},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting genre"),
             &MetadataExtractor::extractGenre},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting ISSN"),
             &MetadataExtractor::extractIssn},
            {QT_TRANSLATE_NOOP("MetadataExtractor", "Extracting abstract"),
             &MetadataExtractor::extractAbstract},
    };

    XmpQuality quality;
    QHash<QString, QStringList> values;
    if (m_xmpExtractor) {
        m_xmpExtractor->extract();
        values = m_xmpExtractor->values();
    }
    quality.check(values, text);
    setXmp(values, quality);

    // The line classifier reads the text with its format runs once. Its
    // title and authors enter the author and title steps beside the page's
    // layout and the rules rather than before them: the layout and the rules
    // are right more often where both find an answer, and the classifier's
    // answer stands where they find none (or, for the title, where it is set
    // in larger type).
    if (m_authorExtractor) {
        const SvmMetadataExtractor::Result found = m_authorExtractor->extract(text, formats);
        setClassifierResult(found.title, found.authors);
    }

    const int count = int(sizeof(steps) / sizeof(steps[0]));
    m_progressMessage = QCoreApplication::translate("MetadataExtractor", steps[0].first);
    for (int i = 0; i < count; ++i) {
        (this->*steps[i].second)(document, text);
        if (i + 1 < count)
            m_progressMessage = QCoreApplication::translate("MetadataExtractor", steps[i + 1].first);
        stepDone();
        if (job && job->isCanceled())
            break;
    }
    return !job || !job->isCanceled();
}

void MetadataExtractor::setXmp(const QHash<QString, QStringList> &values,
                               const XmpQuality &quality)
{
    m_xmpValues = values;
    m_xmpQuality = quality;
}

void MetadataExtractor::setClassifierResult(const QString &title, const QStringList &authors)
{
    m_classifierTitle = title;
    m_classifierAuthors = authors;
}

bool MetadataExtractor::isDefaultTitle(const QString &title)
{
    return Document::isDefaultTitle(title);
}

bool MetadataExtractor::hasXmp(const QString &property) const
{
    return m_xmpQuality.acceptable() && m_xmpValues.contains(property);
}

bool MetadataExtractor::xmpAgreesWithPage() const
{
    // Embedded metadata is often partial: the first creator of three, a
    // title short of a symbol its font lacks. It stands only when the page
    // prints its title and it lists the page's author lines' people; as
    // those lines may hold an affiliation read as a name, a list of at
    // least half their names counts as whole.
    if (m_firstPage.isEmpty())
        return true;
    const FirstPageRules page(m_firstPage);
    const int layoutAuthors = keepPeople(page.authorNames()).size();
    const int creators = int(creatorNames(m_xmpValues.value(QStringLiteral("dc:creator"))).size());
    return page.holds(m_xmpValues.value(QStringLiteral("dc:title")).value(0)) && creators * 2 > layoutAuthors;
}

QStringList MetadataExtractor::creatorNames(const QStringList &values)
{
    // A value may hold all names, as "A, B and C" or "Lee, Ann; Vik, Jo".
    static const QRegularExpression listSeparator(QStringLiteral("\\s*(;|&|\\band\\b)\\s*"));
    // "Ann Lee": a given name first, no particle ("de Souza") opening it.
    static const QRegularExpression givenFamily(
            QStringLiteral("^\\p{Lu}[\\p{L}.'\\x{2019}-]*(\\s+[\\p{L}.'\\x{2019}-]+)+$"));
    QStringList names;
    for (const QString &value : values) {
        for (const QString &group : value.split(listSeparator, Qt::SkipEmptyParts)) {
            // "Ann Lee, Jo Vik" names two people, "Lee, Ann" and "Lam, Kit
            // Ying" one each: only where every part reads "Given Family" is
            // the comma a list's.
            QStringList parts;
            for (const QString &part : group.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!part.simplified().isEmpty())
                    parts.append(part.simplified());
            }
            const bool list = parts.size() > 1 && std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) {
                return givenFamily.match(part).hasMatch();
            });
            if (list) {
                names += parts;
                continue;
            }
            for (const QStringList &person : PersonNameShapes::peopleOfLine(group))
                names.append(person.join(QLatin1Char(' ')).simplified());
        }
    }
    return names;
}

QString MetadataExtractor::xmpValue(const QString &property) const
{
    if (!m_xmpQuality.acceptable())
        return QString();
    return m_xmpValues.value(property).value(0);
}

QVector<QString> MetadataExtractor::ruleBasedValues(const QString &fieldName)
{
    if (!m_ruleBasedExtractor)
        return QVector<QString>();
    // The journal lookups serve the title and the journal; each runs once.
    auto found = m_ruleBasedAnswers.constFind(fieldName);
    if (found == m_ruleBasedAnswers.constEnd())
        found = m_ruleBasedAnswers.insert(fieldName, m_ruleBasedExtractor->Extract(fieldName));
    return found.value();
}

QString MetadataExtractor::ruleBasedValue(const QString &fieldName)
{
    return ruleBasedValues(fieldName).value(0);
}

QStringList MetadataExtractor::filterAuthors(const QStringList &candidates) const
{
    return m_authorExtractor ? m_authorExtractor->filter(candidates) : QStringList();
}

QStringList MetadataExtractor::keepPeople(const QStringList &names) const
{
    return m_nameFilter ? m_nameFilter->filter(names) : names;
}

QStringList MetadataExtractor::nameShaped(const QStringList &names)
{
    QStringList kept;
    std::copy_if(names.cbegin(), names.cend(), std::back_inserter(kept),
                 FirstPageRules::isNameShaped);
    return kept;
}

QList<QStringList> MetadataExtractor::convertAuthors(const QStringList &names)
{
    QList<QStringList> authors;
    for (const QString &name : names)
        authors.append(NameParser::parseName(name, NameParser::CommaSeparatedInput,
                                             NameParser::NormalizeCase));
    return authors;
}

Document::Pointer MetadataExtractor::convertToDocument(const Metadata &metadata)
{
    Document::Pointer document = Document::create(QString());
    document->setType(Document::JournalArticle);
    document->setFieldValue(Document::TitleField, metadata.GetTitle());
    document->setFieldValue(Document::AuthorsField, convertAuthors(metadata.GetAuthors()));
    document->setKeywords(metadata.GetKeywords());
    document->setFieldValue(Document::YearField, metadata.GetYear());
    document->setFieldValue(Document::VolumeField,
                            metadata.GetCustom(QStringLiteral("volume")).toString());
    document->setFieldValue(Document::IssueField,
                            metadata.GetCustom(QStringLiteral("issue")).toString());
    document->setFieldValue(Document::PagesField,
                            metadata.GetCustom(QStringLiteral("pages")).toString());
    document->setFieldValue(Document::PublicationField,
                            metadata.GetCustom(QStringLiteral("journal")).toString());
    return document;
}

void MetadataExtractor::extractAuthors(Document::Pointer document, const QString &)
{
    if (!document->fieldValue<QList<QStringList>>(Document::AuthorsField).isEmpty())
        return;
    QStringList names;
    if (hasXmp(QStringLiteral("dc:creator")) && xmpAgreesWithPage())
        names = filterAuthors(creatorNames(m_xmpValues.value(QStringLiteral("dc:creator"))));
    // Then the lines under the title; the rule-based extractors and the
    // classifier where they find more names that agree with those lines
    // (all of the lines' surnames, every name on a name line of the page).
    // None of them may take a place or a phrase for a person.
    if (names.isEmpty()) {
        const FirstPageRules page(m_firstPage);
        // A list that names one person twice read a line again (a running
        // head, a note): each person counts once.
        const auto distinct = [](const QStringList &list) {
            QStringList kept;
            QSet<QString> seen;
            for (const QString &name : list) {
                const QString key = name.simplified().toLower();
                if (!seen.contains(key)) {
                    seen.insert(key);
                    kept.append(name);
                }
            }
            return kept;
        };
        names = distinct(keepPeople(page.authorNames()));
        const auto surnames = [](const QStringList &list) {
            QStringList result;
            for (const QString &name : list)
                result.append(name.section(QLatin1Char(' '), -1).toLower());
            return result;
        };
        const auto onNameLine = [&](const QString &name) { return m_firstPage.isEmpty() || page.onNameLine(name); };
        // A layout name whose surname stands on no line of names (the
        // words of an e-mail address or of an affiliation read as a name)
        // binds no other list: one that holds the layout's other names and
        // more of them is taken, however long the layout's list is.
        QStringList confirmed;
        std::copy_if(names.cbegin(), names.cend(), std::back_inserter(confirmed), onNameLine);
        const QStringList layoutSurnames = surnames(confirmed);
        // The names shaped as a person's that stand on name lines: on a tie
        // the list with more of them is taken, whichever extractor gave it.
        const auto shaped = [&](const QStringList &list) {
            QStringList kept;
            std::copy_if(list.cbegin(), list.cend(), std::back_inserter(kept), [&](const QString &name) {
                return FirstPageRules::isNameShaped(name) && onNameLine(name);
            });
            return kept;
        };
        const QStringList layoutShaped = surnames(shaped(names));
        const QList<QStringList> others {
                distinct(keepPeople(filterAuthors(ruleBasedValues(QStringLiteral("Author3")).toList()))),
                distinct(keepPeople(filterAuthors(ruleBasedValues(QStringLiteral("Author2")).toList()))),
                distinct(keepPeople(nameShaped(m_classifierAuthors)))};
        // A list that reads the first words of a layout name as a name of
        // their own ("Maria Clara" of "Maria Clara Souza Lima") parts one
        // person in two, however many names it then has.
        const auto partsLayoutName = [&](const QStringList &list) {
            return std::any_of(list.cbegin(), list.cend(), [&](const QString &name) {
                const QStringList words
                        = name.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                return std::any_of(confirmed.cbegin(), confirmed.cend(), [&](const QString &whole) {
                    const QStringList all
                            = whole.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    return words.size() < all.size() && words.last() != all.last()
                            && all.mid(0, int(words.size())) == words;
                });
            });
        };
        int layoutCount = int(confirmed.size());
        int bestShaped = int(layoutShaped.size());
        for (const QStringList &found : others) {
            // Names set each on a line of its own with the address lines
            // between them: one address piece read as a name ("Universidade
            // de Sao Paulo") is left out, not the whole list with it. A list
            // of which more names than that, and more than a third, stand on
            // no name line read the wrong lines.
            QStringList other;
            std::copy_if(found.cbegin(), found.cend(), std::back_inserter(other), onNameLine);
            const int strays = int(found.size() - other.size());
            if ((strays > 1 && strays * 3 > found.size()) || other.size() < layoutCount
                || other.isEmpty() || partsLayoutName(other))
                continue;
            const QStringList otherSurnames = surnames(other);
            const auto holds = [&](const QStringList &wanted) {
                return std::all_of(wanted.cbegin(), wanted.cend(),
                                   [&](const QString &s) { return otherSurnames.contains(s); });
            };
            const int otherShaped = int(shaped(other).size());
            const bool longer = other.size() > layoutCount && holds(layoutSurnames);
            const bool betterShaped = other.size() == layoutCount && otherShaped > bestShaped && holds(layoutShaped);
            if (longer || betterShaped) {
                names = other;
                layoutCount = int(other.size());
                bestShaped = otherShaped;
            }
        }
    }
    if (!names.isEmpty())
        document->setFieldValue(Document::AuthorsField, convertAuthors(names));
}

void MetadataExtractor::extractTitle(Document::Pointer document, const QString &)
{
    const QString current = document->fieldValue<QString>(Document::TitleField);
    // A new document starts with a translated default title, which the
    // untranslated comparison alone would take for a found one.
    if (!current.isEmpty() && !isDefaultTitle(current))
        return;
    // A DOI is no title, whichever source gives it: publishers' files may
    // carry the DOI as their embedded title, and the page prints it.
    static const QRegularExpression doi(
            QStringLiteral(
                    "^\\s*(doi\\s*:?\\s*|https?://(dx\\.)?doi\\.org/)?10\\.\\d{4,9}/\\S+\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
    const auto isDoi = [](const QString &text) { return doi.match(text).hasMatch(); };
    // Nor is a section's heading with its number.
    QString title;
    if (hasXmp(QStringLiteral("dc:title")) && xmpAgreesWithPage())
        title = xmpValue(QStringLiteral("dc:title"));
    if (isDoi(title))
        title.clear();
    if (title.isEmpty()) {
        // The layout rule's title, unless another extractor's title sits in
        // larger type on the page; on a tie the layout rule wins.
        // A journal's name set large above the title is a banner.
        const FirstPageRules page(m_firstPage);
        const FirstPageRules::Title layout = page.layoutTitle(
                {ruleBasedValue(QStringLiteral("PublJournal3")),
                 ruleBasedValue(QStringLiteral("PublJournal")), page.cuedJournal()});
        title = layout.text;
        // A title that runs on in smaller type (a subtitle) scores as its
        // lines in the title's first size: an extractor's title of those
        // lines alone is a part of it.
        double best = layout.text.isEmpty()
                ? 0
                : std::max(page.titleScore(layout.text), page.titleScore(layout.lead));
        const QString ruled = ruleBasedValue(QStringLiteral("Title"));
        for (const QString &candidate : {ruled, m_classifierTitle}) {
            const double score = page.titleScore(candidate);
            if (!candidate.isEmpty() && !isDoi(candidate)
                && !FirstPageRules::isSectionStart(candidate)
                && (title.isEmpty() || score > best)) {
                title = candidate;
                best = score;
            }
        }
    }
    if (!title.isEmpty())
        document->setFieldValue(Document::TitleField, title);
}

void MetadataExtractor::extractPublicationDate(Document::Pointer document, const QString &text)
{
    QVector<QString> candidates;
    if (hasXmp(QStringLiteral("prism:publicationDate")))
        candidates = PublicationYearExtractor().Extract(
                xmpValue(QStringLiteral("prism:publicationDate")));
    // The text holds the rotated lines the page's layout leaves out, as the
    // arXiv stamp set along the left margin.
    if (candidates.isEmpty()) {
        const int stamped = FirstPageRules::arxivStampYear(text);
        if (stamped != 0)
            candidates.append(QString::number(stamped));
    }
    if (candidates.isEmpty()) {
        const int year = FirstPageRules(m_firstPage).publicationYear();
        if (year != 0)
            candidates.append(QString::number(year));
    }
    // The rules read the text too, where cited works' years stand: their
    // year counts only where the page prints it as no citation does.
    if (candidates.isEmpty()) {
        const FirstPageRules page(m_firstPage);
        for (const QString &candidate : ruleBasedValues(QStringLiteral("PublYear"))) {
            const int year = candidate.toInt();
            if (m_firstPage.isEmpty() || (year > 0 && page.printsOwnYear(year)))
                candidates.append(candidate);
        }
    }
    if (candidates.isEmpty())
        return;
    bool ok = false;
    const int year = candidates.first().toInt(&ok, 10);
    if (ok)
        document->setFieldValue(Document::YearField, year);
}

namespace {

// Whether each word of a short name opens a word of the long one, in order:
// "Proc. ACM Program. Lang." of "Proceedings of the ACM on Programming
// Languages".
bool abbreviates(const QString &abbreviation, const QString &name)
{
    static const QRegularExpression separator(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList shortWords = abbreviation.split(separator, Qt::SkipEmptyParts);
    const QStringList longWords = name.split(separator, Qt::SkipEmptyParts);
    if (shortWords.size() < 2)
        return false;
    int next = 0;
    for (const QString &word : shortWords) {
        while (next < longWords.size() && !longWords.at(next).startsWith(word, Qt::CaseInsensitive))
            ++next;
        if (next == longWords.size())
            return false;
        ++next;
    }
    return true;
}

} // namespace

QStringList MetadataExtractor::journalAbbreviations(const QString &journal)
{
    QStringList abbreviations;
    const QVector<JournalInfo> *journals = m_knowledgeBase ? m_knowledgeBase->GetJournalsInfo() : nullptr;
    if (!journals || journal.isEmpty())
        return abbreviations;
    for (const QString &abbreviation : m_knowledgeBase->GetAbbreviationsOf(journal.toLower()))
        abbreviations.append(abbreviation);
    return abbreviations;
}

void MetadataExtractor::extractJournal(Document::Pointer document, const QString &)
{
    QString journal;
    // The journal knowledge base: first the names in the page's head and
    // foot with their volume and pages, then any name the page prints.
    // Their answers count where the page prints the journal's whole name or
    // a known abbreviation of it, not where a journal's name is a word of
    // the title or of the text.
    // A name that is only a part of the journal the page names after a cue
    // ("Botany" of "Journal of Coastal Botany") is another journal.
    const FirstPageRules page(m_firstPage);
    const QString title = document->fieldValue<QString>(Document::TitleField);
    const auto printed = [&](const QString &candidate) {
        return m_firstPage.isEmpty() || page.printsJournal(candidate, title, journalAbbreviations(candidate));
    };
    // Templates and publishers fill the journal's property with their own
    // values ("Journal of LaTeX Class Files", the publisher's name), and a
    // class its own journal in a paper set for another venue: embedded
    // metadata's journal stands where the page prints it, whole or
    // abbreviated ("J. ACM").
    const QString cuedOnPage = page.cuedJournal();
    if (hasXmp(QStringLiteral("prism:publicationName"))) {
        const QString named = xmpValue(QStringLiteral("prism:publicationName")).simplified();
        if (FirstPageRules::isJournalName(named)
            && named.compare(xmpValue(QStringLiteral("dc:publisher")).simplified(), Qt::CaseInsensitive) != 0
            && (printed(named) || abbreviates(cuedOnPage, named)))
            journal = named;
    }
    const QString cued = journal.isEmpty() ? cuedOnPage : QString();
    // Every candidate is tried: the first may be one the page only names
    // in its text.
    for (const QString &field : {QStringLiteral("PublJournal3"), QStringLiteral("PublJournal")}) {
        for (const QString &candidate : ruleBasedValues(field)) {
            if (!journal.isEmpty())
                break;
            const bool partOfCued = cued.size() > candidate.size()
                    && cued.contains(candidate, Qt::CaseInsensitive);
            if (!partOfCued && FirstPageRules::isJournalName(candidate) && printed(candidate))
                journal = candidate;
        }
    }
    // Then a journal the page names after a cue.
    if (journal.isEmpty())
        journal = cued;
    if (!journal.isEmpty())
        document->setFieldValue(Document::PublicationField, journal);
}

void MetadataExtractor::extractVolumeAndIssue(Document::Pointer document, const QString &)
{
    QString volume;
    QString issue;
    if (hasXmp(QStringLiteral("prism:volume")))
        volume = xmpValue(QStringLiteral("prism:volume"));
    if (hasXmp(QStringLiteral("prism:number")))
        issue = xmpValue(QStringLiteral("prism:number"));
    if (volume.isEmpty())
        volume = ruleBasedValue(QStringLiteral("Volume"));
    if (!volume.isEmpty())
        document->setFieldValue(Document::VolumeField, volume);
    if (issue.isEmpty())
        issue = ruleBasedValue(QStringLiteral("Issue")).simplified();
    if (issue.isEmpty())
        return;
    const int year = document->fieldValue<int>(Document::YearField);
    if (year != 0)
        issue = DataFilter::FilterIssue(issue, QString::number(year));
    document->setFieldValue(Document::IssueField, issue);
}

void MetadataExtractor::extractPageRange(Document::Pointer document, const QString &)
{
    QString pages;
    if (hasXmp(QStringLiteral("prism:pageRange"))) {
        pages = xmpValue(QStringLiteral("prism:pageRange"));
    } else if (hasXmp(QStringLiteral("prism:startingPage"))) {
        pages = xmpValue(QStringLiteral("prism:startingPage"));
        if (hasXmp(QStringLiteral("prism:endingPage")))
            pages += QLatin1Char('-') + xmpValue(QStringLiteral("prism:endingPage"));
    }
    if (pages.isEmpty())
        pages = ruleBasedValue(QStringLiteral("Pages"));
    if (pages.isEmpty())
        return;
    document->setFieldValue(Document::PagesField, ImportUtilities::convertPageRange(pages));
}

void MetadataExtractor::extractKeywords(Document::Pointer document, const QString &)
{
    QStringList keywords;
    if (hasXmp(QStringLiteral("pdf:Keywords")))
        keywords += xmpValue(QStringLiteral("pdf:Keywords"))
                            .split(QRegExp(QStringLiteral("\\s*;\\s*")), Qt::SkipEmptyParts);
    if (hasXmp(QStringLiteral("pim:keyword")))
        keywords += m_xmpValues.value(QStringLiteral("pim:keyword"));
    if (hasXmp(QStringLiteral("prism:keyword")))
        keywords += m_xmpValues.value(QStringLiteral("prism:keyword"));
    keywords += ruleBasedValues(QStringLiteral("Keywords")).toList();
    if (keywords.isEmpty())
        return;
    keywords.removeDuplicates();
    document->setKeywords(keywords);
}

void MetadataExtractor::extractPublisher(Document::Pointer document, const QString &)
{
    if (hasXmp(QStringLiteral("dc:publisher")))
        document->setFieldValue(Document::PublisherField, xmpValue(QStringLiteral("dc:publisher")));
}

void MetadataExtractor::extractUrl(Document::Pointer document, const QString &)
{
    if (!hasXmp(QStringLiteral("prism:url")))
        return;
    QList<QUrl> urls;
    for (const QString &value : m_xmpValues.value(QStringLiteral("prism:url")))
        urls.append(QUrl(value, QUrl::TolerantMode));
    if (!urls.isEmpty())
        document->setUrls(urls);
}

void MetadataExtractor::extractType(Document::Pointer document, const QString &)
{
    if (!hasXmp(QStringLiteral("prism:aggregationType")))
        return;
    const QString type = xmpValue(QStringLiteral("prism:aggregationType"));
    if (type.compare(QLatin1String("book"), Qt::CaseInsensitive) == 0)
        document->setType(Document::Book);
    else if (type.compare(QLatin1String("journal"), Qt::CaseInsensitive) == 0)
        document->setType(Document::JournalArticle);
    else
        document->setType(Document::Generic);
}

void MetadataExtractor::extractEdition(Document::Pointer document, const QString &)
{
    if (hasXmp(QStringLiteral("prism:edition")))
        document->setFieldValue(Document::EditionField, xmpValue(QStringLiteral("prism:edition")));
}

void MetadataExtractor::extractGenre(Document::Pointer document, const QString &)
{
    if (hasXmp(QStringLiteral("prism:genre")))
        document->setFieldValue(Document::GenreField, xmpValue(QStringLiteral("prism:genre")));
}

void MetadataExtractor::extractIssn(Document::Pointer document, const QString &)
{
    if (hasXmp(QStringLiteral("prism:issn")))
        document->setFieldValue(Document::IssnField, xmpValue(QStringLiteral("prism:issn")));
}

void MetadataExtractor::extractAbstract(Document::Pointer document, const QString &)
{
    if (m_xmpQuality.acceptableWithDescription())
        document->setFieldValue(Document::AbstractField,
                                m_xmpValues.value(QStringLiteral("dc:description")).value(0));
}

void MetadataExtractor::extractIdentifiers(Document::Pointer document, const QString &text)
{
    m_progressMessage = QCoreApplication::translate("MetadataExtractor", "Extracting DOI");
    stepDone();

    // The identifiers are read from XMP whatever its grade; a DOI starts "10.".
    const QRegExp doiPattern(QStringLiteral("(10\\.\\d+/([\\<\\>\\./\\A-Za-z\\.0-9\\-\\(\\)]+))"),
                             Qt::CaseInsensitive);
    QString doi;
    for (const QString &property : {QStringLiteral("prism:doi"), QStringLiteral("UniqueIdentifier:doi")}) {
        const QString value = m_xmpValues.value(property).value(0);
        if (m_xmpValues.contains(property) && doiPattern.exactMatch(value)) {
            doi = value;
            break;
        }
    }
    if (doi.isEmpty() && m_xmpValues.contains(QStringLiteral("dc:identifier")))
        doi = DOIExtractor().Extract(m_xmpValues.value(QStringLiteral("dc:identifier")).value(0))
                      .value(0);
    if (doi.isEmpty())
        doi = ruleBasedValue(QStringLiteral("DOI"));
    if (!doi.isEmpty())
        document->setFieldValue(Document::DoiField, doi);

    ArxivIdExtractor().extract(text, document);
    IsbnExtractor().extract(text, document);
}

#include "moc_MetadataExtractor.cpp"
