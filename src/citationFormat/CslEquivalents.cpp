/*
 * Translates document types, fields, locator labels, PubMed numbers and page fields between the
 * program's own terms and those of CSL, and prints the mapping as a readable report. The three
 * static tables are shared by the whole class and start empty, so a function that reads one first
 * calls the matching init function, which fills it on first use. After that the tables are only
 * read. Names without a counterpart don't raise errors: each lookup answers with a fallback such
 * as the generic type, an empty string, zero or NoLocator.
 */
#include "citationFormat/CslEquivalents.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>

#include "data/Document.h"
#include "data/FieldDescriptor.h"
#include "libCorvanta/StringUtils.h"
#include "shared/application/BuildConfiguration.h"
#include "shared/log/ApplicationLog.h"

QHash<DocumentEnums::Type, QString> CslEquivalents::m_typesCorvantaToCsl;
// Holds only fields that correspond to exactly one CSL variable. Authors, dates, URLs and the like
// are absent, so a lookup for them comes back empty. The table is read in both directions, which
// is why no variable may stand on two rows.
TwoWayHash<DocumentEnums::Field, QString> CslEquivalents::m_simpleFields;
TwoWayHash<CslEquivalents::LocatorType, QString> CslEquivalents::m_locatorTypeToCsl;

void CslEquivalents::initTypes()
{
    static std::once_flag filled;
    // call_once makes concurrent first callers wait until the table is complete, so no thread
    // reads a half-filled hash. Later calls pass straight through.
    std::call_once(filled, [] {
        const QList<QPair<DocumentEnums::Type, const char *>> types = {
                {DocumentEnums::Bill, "bill"},
                {DocumentEnums::Book, "book"},
                {DocumentEnums::BookSection, "chapter"},
                {DocumentEnums::Case, "legal_case"},
                {DocumentEnums::ComputerProgram, "article"},
                {DocumentEnums::ConferenceProceedings, "paper-conference"},
                {DocumentEnums::EncyclopediaArticle, "entry-encyclopedia"},
                {DocumentEnums::Film, "motion_picture"},
                {DocumentEnums::Generic, "article"},
                {DocumentEnums::Hearing, "speech"},
                {DocumentEnums::JournalArticle, "article-journal"},
                {DocumentEnums::MagazineArticle, "article-magazine"},
                {DocumentEnums::NewspaperArticle, "article-newspaper"},
                {DocumentEnums::Patent, "patent"},
                {DocumentEnums::Report, "report"},
                {DocumentEnums::Statute, "legislation"},
                {DocumentEnums::TelevisionBroadcast, "broadcast"},
                {DocumentEnums::Thesis, "thesis"},
                {DocumentEnums::WebPage, "webpage"},
                {DocumentEnums::WorkingPaper, "report"},
        };
        // Inserting a type a second time would replace its earlier CSL name, so each type gets one
        // row. CSL names may repeat, but then cslToCorvantaType needs a fixed answer for them.
        for (const auto &type : types)
            m_typesCorvantaToCsl.insert(type.first, QString::fromLatin1(type.second));
    });
}

void CslEquivalents::initFields()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        const QList<QPair<DocumentEnums::Field, const char *>> fields = {
                {DocumentEnums::AbstractField, "abstract"},
                {DocumentEnums::ChapterField, "chapter-number"},
                {DocumentEnums::CitationKeyField, "citation-label"},
                {DocumentEnums::DateAccessedField, "accessed"},
                {DocumentEnums::DoiField, "DOI"},
                {DocumentEnums::EditionField, "edition"},
                {DocumentEnums::GenreField, "genre"},
                {DocumentEnums::IsbnField, "ISBN"},
                {DocumentEnums::IssnField, "ISSN"},
                {DocumentEnums::IssueField, "issue"},
                {DocumentEnums::LanguageField, "language"},
                {DocumentEnums::LegalStatusField, "status"},
                {DocumentEnums::PublicationField, "container-title"},
                {DocumentEnums::PublisherField, "publisher"},
                {DocumentEnums::RevisionNumberField, "number"},
                {DocumentEnums::SeriesField, "collection-title"},
                {DocumentEnums::ShortTitleField, "title-short"},
                {DocumentEnums::TitleField, "title"},
                {DocumentEnums::VolumeField, "volume"},
        };
        for (const auto &field : fields)
            m_simpleFields.insert(field.first, QString::fromLatin1(field.second));
    });
}

void CslEquivalents::initLocatorTypes()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        const QList<QPair<LocatorType, const char *>> locators = {
                {BookLocator, "book"},           {ChapterLocator, "chapter"},
                {ColumnLocator, "column"},       {FigureLocator, "figure"},
                {FolioLocator, "folio"},         {IssueLocator, "issue"},
                {LineLocator, "line"},           {NoteLocator, "note"},
                {OpusLocator, "opus"},           {PageLocator, "page"},
                {ParagraphLocator, "paragraph"}, {PartLocator, "part"},
                {SectionLocator, "section"},     {SubVerboLocator, "sub verbo"},
                {VerseLocator, "verse"},         {VolumeLocator, "volume"},
        };
        for (const auto &locator : locators)
            m_locatorTypeToCsl.insert(locator.first, QString::fromLatin1(locator.second));
    });
}

QString CslEquivalents::corvantaToCslType(DocumentEnums::Type type)
{
    initTypes();
    const QString cslType = m_typesCorvantaToCsl.value(type);
    // A type missing from the table is treated as Generic and so becomes "article"; the result is
    // never empty.
    return cslType.isEmpty() ? m_typesCorvantaToCsl.value(DocumentEnums::Generic) : cslType;
}

// The reverse reading loses detail where a CSL name is shared: ComputerProgram goes out as
// "article" and comes back as Generic, WorkingPaper goes out as "report" and comes back as Report.
// A new row that reuses a CSL name needs its own branch ahead of the loop.
DocumentEnums::Type CslEquivalents::cslToCorvantaType(const QString &cslType)
{
    initTypes();
    // Two document types share each of these: the reading back is fixed
    // rather than left to the order of a hash walk.
    if (cslType == QLatin1String("article"))
        return DocumentEnums::Generic;
    if (cslType == QLatin1String("report"))
        return DocumentEnums::Report;
    for (auto it = m_typesCorvantaToCsl.constBegin(); it != m_typesCorvantaToCsl.constEnd(); ++it) {
        if (it.value() == cslType)
            return it.key();
    }
    // CSL types that no row produces end here, as does an empty string.
    return DocumentEnums::Generic;
}

// An empty result means that the field has no simple counterpart; equivalencesInfo relies on this
// to skip such fields.
QString CslEquivalents::corvantaToCslField(DocumentEnums::Field field)
{
    initFields();
    return m_simpleFields.value(field);
}

DocumentEnums::Field CslEquivalents::documentField(const QString &cslVariable)
{
    initFields();
    // Zero cast to the enum stands for "no such field". "author", for example, gives zero although
    // CSL defines it, because it isn't in the simple table, so callers must check before using the
    // result.
    return m_simpleFields.key(cslVariable, static_cast<DocumentEnums::Field>(0));
}

QStringList CslEquivalents::simpleFields()
{
    initFields();
    return m_simpleFields.values();
}

QString CslEquivalents::corvantaToCslLocator(LocatorType type)
{
    if (type == NoLocator)
        return QString();
    initLocatorTypes();
    return m_locatorTypeToCsl.value(type);
}

CslEquivalents::LocatorType CslEquivalents::cslToCorvantaLocator(const QString &label)
{
    // An absent label is ordinary input, so it returns before the lookup and is not logged as
    // unknown.
    if (label.isEmpty())
        return NoLocator;
    initLocatorTypes();
    // Fields written by earlier versions carry the one-word form.
    if (label == QLatin1String("subverbo"))
        return SubVerboLocator;
    const LocatorType type = m_locatorTypeToCsl.key(label, NoLocator);
    if (type == NoLocator) {
        // The label stays on the citation item for the processor; the user
        // cannot pick it in the citation editor, which the log tells once.
        static QMutex reportedLock;
        static QSet<QString> reported;
        // The set is shared by all callers, so the check and the insertion happen under one lock;
        // otherwise two threads could both log the same label.
        const QMutexLocker locker(&reportedLock);
        if (!reported.contains(label)) {
            reported.insert(label);
            LOG << "CSL locator label without a counterpart in the program:" << label;
        }
    }
    return type;
}

QString CslEquivalents::corvantaToCslPmid(quint64 pmid)
{
    // Zero means that the document has no PMID, and it becomes an empty string rather than "0".
    return pmid == 0 ? QString() : QString::number(pmid);
}

quint64 CslEquivalents::cslToCorvantaPmid(const QString &text)
{
    bool ok = false;
    const quint64 pmid = text.toULongLong(&ok);
    // Empty text, text with letters and numbers too large for 64 bits all fail to parse and give
    // 0, the same value as no PMID: "12345" gives 12345, "PMC123" gives 0.
    return ok ? pmid : 0;
}

QString CslEquivalents::cslFieldForPages(DocumentEnums::Type type)
{
    // For these types a plain number is taken as the length of the whole work; for others it is a
    // position within a container.
    switch (type) {
    case DocumentEnums::Book:
    case DocumentEnums::Report:
    case DocumentEnums::Thesis:
    case DocumentEnums::WorkingPaper:
        return QStringLiteral("number-of-pages");
    default:
        return QStringLiteral("page");
    }
}

// Lets the content overrule the type: a Book with "350" gives "number-of-pages", but with "12-30"
// or "12, 15" it gives "page", since a separator shows a range or list. The hyphen comes first in
// the character class so that it is matched literally.
QString CslEquivalents::cslFieldForPages(DocumentEnums::Type type, const QString &pages)
{
    // Hyphen, en dash, em dash, comma, ampersand.
    static const QRegularExpression pageList(QStringLiteral("[-\\x{2013}\\x{2014},&]"));
    if (pages.contains(pageList))
        return QStringLiteral("page");
    return cslFieldForPages(type);
}

// The last item is the CSL name and those before it are the program's fields: Year, Month, Day,
// issued becomes "Year, Month, Day -> issued".
QString CslEquivalents::formatEquivalence(const QStringList &items)
{
    if (items.isEmpty())
        return QString();
    return StringUtils::join(items.mid(0, items.size() - 1), QStringLiteral(", "))
            + QLatin1String(" -> ") + items.last();
}

QString CslEquivalents::equivalencesInfo()
{
    using F = DocumentEnums;
    // Mappings the simple table can't express, some of them joining several fields into one
    // variable. They serve this report only, so a change in how these fields are converted has to
    // be repeated here.
    const QList<QPair<QList<DocumentEnums::Field>, QString>> specialFields = {
            {{F::AuthorsField}, QStringLiteral("author")},
            {{F::EditorsField}, QStringLiteral("editor")},
            {{F::TranslatorsField}, QStringLiteral("translator")},
            {{F::NoteField}, QStringLiteral("note")},
            {{F::YearField, F::MonthField, F::DayField}, QStringLiteral("issued")},
            {{F::PmidField}, QStringLiteral("PMID")},
            {{F::CityField, F::CountryField}, QStringLiteral("publisher-place")},
            {{F::UrlsField}, QStringLiteral("URL")},
    };
    const QMetaEnum fieldEnum = QMetaEnum::fromType<DocumentEnums::Field>();

    QString info;
    // Captions depend on the document type, so the field list is built again for each type.
    for (DocumentEnums::Type type : Document::typeIds()) {
        if (!info.isEmpty())
            info += QLatin1Char('\n');
        info += QStringLiteral("* TYPE: %1 -> %2\n")
                        .arg(Document::typeName(type), corvantaToCslType(type));

        QStringList lines;
        for (int i = 0; i < fieldEnum.keyCount(); ++i) {
            // The loop counts positions in the enum, which need not equal the enumerator values,
            // hence the lookup by index.
            const auto field = static_cast<DocumentEnums::Field>(fieldEnum.value(i));
            const QString variable = corvantaToCslField(field);
            if (!variable.isEmpty())
                lines << formatEquivalence({FieldDescriptor::fieldCaption(field, type), variable});
        }
        for (const auto &special : specialFields) {
            QStringList items;
            for (DocumentEnums::Field field : special.first)
                items << FieldDescriptor::fieldCaption(field, type);
            lines << formatEquivalence(items << special.second);
        }
        // Sorting mixes simple and special lines into one order by caption. It compares character
        // codes, not the user's language rules.
        std::sort(lines.begin(), lines.end());
        for (QString &line : lines)
            line.prepend(QLatin1String("  "));
        info += lines.join(QLatin1Char('\n'));

        if (type == DocumentEnums::Thesis) {
            info += QStringLiteral("\nNote: if %1 is empty, CSL \"publisher\" contains %2")
                            .arg(FieldDescriptor::fieldCaption(F::PublisherField, type),
                                 FieldDescriptor::fieldCaption(F::InstitutionField, type));
        }
        // Ends the last line of the block; the newline added at the start of the next round then
        // leaves a blank line between types.
        info += QLatin1Char('\n');
    }
    info += QLatin1Char('\n');
    info += QStringLiteral("Corvanta Version %1 (Build %2)\n")
                    .arg(QCoreApplication::applicationVersion(),
                         BuildConfiguration::buildVersion());
    return info;
}

#include "moc_CslEquivalents.cpp"
