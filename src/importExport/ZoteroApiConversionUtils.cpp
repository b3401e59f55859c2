#include "importExport/ZoteroApiConversionUtils.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include "shared/text/DateTime.h"
#include "shared/text/DateUtils.h"

namespace {

DocumentEnums::Type zoteroToItemType(const QString &itemType)
{
    // Built once, thread-safely, on first use; looked up without regard to case.
    static const QHash<QString, DocumentEnums::Type> zoteroTypeToCorvanta = [] {
        const std::pair<const char *, DocumentEnums::Type> rows[] = {
                {"book", DocumentEnums::Book},
                {"booksection", DocumentEnums::BookSection},
                {"journalarticle", DocumentEnums::JournalArticle},
                {"magazineArticle", DocumentEnums::MagazineArticle},
                {"newspaperarticle", DocumentEnums::NewspaperArticle},
                {"thesis", DocumentEnums::Thesis},
                {"letter", DocumentEnums::Generic},
                {"manuscript", DocumentEnums::Generic},
                {"interview", DocumentEnums::Generic},
                {"film", DocumentEnums::Film},
                {"artwork", DocumentEnums::Generic},
                {"webpage", DocumentEnums::WebPage},
                {"attachment", DocumentEnums::Generic},
                {"report", DocumentEnums::Report},
                {"bill", DocumentEnums::Bill},
                {"case", DocumentEnums::Case},
                {"hearing", DocumentEnums::Hearing},
                {"patent", DocumentEnums::Patent},
                {"statute", DocumentEnums::Statute},
                {"email", DocumentEnums::Generic},
                {"map", DocumentEnums::Generic},
                {"blogpost", DocumentEnums::Generic},
                {"instantmessage", DocumentEnums::Generic},
                {"forumpost", DocumentEnums::Generic},
                {"audiorecording", DocumentEnums::Generic},
                {"tvrecording", DocumentEnums::TelevisionBroadcast},
                {"radiobroadcast", DocumentEnums::Generic},
                {"podcast", DocumentEnums::Generic},
                {"computerProgram", DocumentEnums::ComputerProgram},
                {"conferencepaper", DocumentEnums::ConferenceProceedings},
                {"document", DocumentEnums::Generic},
                {"encyclopediaArticle", DocumentEnums::EncyclopediaArticle},
                {"dictionaryentry", DocumentEnums::Generic},
        };
        QHash<QString, DocumentEnums::Type> table;
        for (const auto &row : rows)
            table.insert(QString::fromLatin1(row.first).toLower(), row.second);
        return table;
    }();
    return zoteroTypeToCorvanta.value(itemType.toLower(), DocumentEnums::Generic);
}

// A person is its given names, then its last name; a creator given by a
// single "name" (an organisation) is that one literal name.
QList<QStringList> zoteroCreatorsToPeople(const ZoteroApiCreatorList &creators,
                                          const QSet<QString> &creatorTypes)
{
    QList<QStringList> people;
    for (const ZoteroApiCreator &creator : creators) {
        if (!creatorTypes.contains(creator.creatortype()))
            continue;
        QStringList person;
        if (creator.firstname().isEmpty() && creator.lastname().isEmpty()
            && !creator.name().isEmpty()) {
            person.append(creator.name());
        } else {
            if (!creator.firstname().isEmpty())
                person.append(creator.firstname());
            person.append(creator.lastname());
        }
        people.append(person);
    }
    return people;
}

// The creator type that stands first for an item type without authors, as
// Zotero's schema lists it; "author" for the others.
QString zoteroPrimaryCreatorType(const QString &itemType)
{
    static const QHash<QString, QString> primary = [] {
        const std::pair<const char *, const char *> rows[] = {
                {"artwork", "artist"},          {"audioRecording", "performer"},
                {"bill", "sponsor"},            {"computerProgram", "programmer"},
                {"film", "director"},           {"hearing", "contributor"},
                {"interview", "interviewee"},   {"map", "cartographer"},
                {"patent", "inventor"},         {"podcast", "podcaster"},
                {"presentation", "presenter"},  {"radioBroadcast", "director"},
                {"tvBroadcast", "director"},    {"videoRecording", "director"}};
        QHash<QString, QString> table;
        for (const auto &row : rows)
            table.insert(QString::fromLatin1(row.first).toLower(), QString::fromLatin1(row.second));
        return table;
    }();
    return primary.value(itemType.toLower(), QStringLiteral("author"));
}

// The value of a base field of the schema: the field itself, or the field
// of the item's type that stands for it (Zotero's base field mappings).
QString zoteroBaseValue(const QString &base, std::initializer_list<QString> typeSpecific)
{
    if (!base.isEmpty())
        return base;
    for (const QString &value : typeSpecific) {
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Year, month and day of a Zotero date. Zotero keeps the date as the user
// typed it, so a text that is not ISO 8601 ("March 2012") is read as free
// text, keeping whatever parts it has; parts it lacks are 0.
void setZoteroDate(Document &document, const QString &text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // The plain "yyyy-mm-dd" most items hold, read without the time zone
    // work a date and time takes.
    const QDate plain = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    const QDateTime iso = plain.isValid() ? QDateTime() : DateUtils::fromISO8601(text);
    if (plain.isValid()) {
        year = plain.year();
        month = plain.month();
        day = plain.day();
    } else if (iso.isValid()) {
        year = iso.date().year();
        month = iso.date().month();
        day = iso.date().day();
    } else {
        const DateTime free = DateUtils::fromFreeText(text);
        if (free.isYearValid() && free.year() > 0) {
            year = free.year();
            if (free.isMonthValid() && free.month() >= 1 && free.month() <= 12) {
                month = free.month();
                if (free.isDayValid() && free.day() >= 1 && free.day() <= 31)
                    day = free.day();
            }
        }
    }
    document.setFieldValue(DocumentEnums::YearField, year);
    document.setFieldValue(DocumentEnums::MonthField, month);
    document.setFieldValue(DocumentEnums::DayField, day);
}

} // namespace

Document::Pointer ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(const ZoteroApiItem &item)
{
    return zoteroDocumentItemToCorvanta(item.data());
}

Document::Pointer
ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(const ZoteroApiItemData &data)
{
    Document::Pointer document = Document::create(QString());
    document->setType(zoteroToItemType(data.itemtype()));

    document->setFieldValue(DocumentEnums::TitleField,
                            zoteroBaseValue(data.title(),
                                            {data.casename(), data.nameofact(), data.subject()}));
    document->setFieldValue(DocumentEnums::AbstractField, data.abstractnote());
    document->setFieldValue(DocumentEnums::IsbnField, data.isbn());
    document->setFieldValue(DocumentEnums::PagesField,
                            data.pagesHasValue()
                                    ? data.pages()
                                    : zoteroBaseValue(QString(), {data.firstpage(),
                                                                  data.codepages(),
                                                                  data.numpages()}));
    document->setFieldValue(DocumentEnums::LanguageField, data.language());
    document->setFieldValue(DocumentEnums::EditionField, data.edition());
    document->setFieldValue(DocumentEnums::CityField, data.place());
    document->setFieldValue(
            DocumentEnums::PublisherField,
            zoteroBaseValue(data.publisher(),
                            {data.university(), data.institution(), data.company(), data.label(),
                             data.distributor(), data.network(), data.studio()}));
    document->setFieldValue(DocumentEnums::SeriesField, data.series());

    QStringList tags;
    for (const ZoteroApiTag &tag : data.tags())
        tags.append(tag.tag());
    document->setTags(tags);

    document->setFieldValue(DocumentEnums::DateAccessedField, data.accessdate());

    const ZoteroApiCreatorList creators = data.creators();
    // The primary creator type of the item type stands for its authors
    // (the inventors of a patent, the programmers of a program).
    const QSet<QString> authorTypes {QStringLiteral("author"),
                                     zoteroPrimaryCreatorType(data.itemtype())};
    document->setFieldValue(DocumentEnums::AuthorsField,
                            zoteroCreatorsToPeople(creators, authorTypes));
    document->setFieldValue(DocumentEnums::EditorsField,
                            zoteroCreatorsToPeople(creators, {QStringLiteral("editor")}));
    document->setFieldValue(DocumentEnums::TranslatorsField,
                            zoteroCreatorsToPeople(creators, {QStringLiteral("translator")}));

    document->setFieldValue(DocumentEnums::VolumeField,
                            zoteroBaseValue(data.volume(),
                                            {data.reportervolume(), data.codevolume()}));
    document->setFieldValue(DocumentEnums::IssueField, data.issue());
    document->setFieldValue(DocumentEnums::ShortTitleField, data.shorttitle());
    if (!data.url().isEmpty())
        document->setUrls({QUrl(data.url(), QUrl::TolerantMode)});

    document->setFieldValue(DocumentEnums::AddedField, DateUtils::fromISO8601(data.dateadded()));
    document->setFieldValue(DocumentEnums::DoiField, data.doi());
    document->setFieldValue(DocumentEnums::IssnField, data.issn());
    document->setFieldValue(
            DocumentEnums::PublicationField,
            zoteroBaseValue(data.publicationtitle(),
                            {data.booktitle(), data.proceedingstitle(), data.encyclopediatitle(),
                             data.dictionarytitle(), data.websitetitle(), data.blogtitle(),
                             data.forumtitle(), data.programtitle()}));
    document->setFieldValue(DocumentEnums::ImporterField,
                            static_cast<int>(DocumentEnums::ZoteroApiImporter));

    setZoteroDate(*document, zoteroBaseValue(data.date(), {data.datedecided(),
                                                           data.dateenacted(), data.issuedate()}));
    return document;
}
