#include "importExport/ZoteroApiConversionUtils.h"

#include <QDateTime>
#include <QHash>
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
// single "name" thus becomes one empty last name.
QList<QStringList> zoteroCreatorsToPeople(const ZoteroApiCreatorList &creators,
                                          const QString &creatorType)
{
    QList<QStringList> people;
    for (const ZoteroApiCreator &creator : creators) {
        if (creator.creatortype() != creatorType)
            continue;
        QStringList person;
        if (!creator.firstname().isEmpty())
            person.append(creator.firstname());
        person.append(creator.lastname());
        people.append(person);
    }
    return people;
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

    document->setFieldValue(DocumentEnums::TitleField, data.title());
    document->setFieldValue(DocumentEnums::AbstractField, data.abstractnote());
    document->setFieldValue(DocumentEnums::IsbnField, data.isbn());
    document->setFieldValue(DocumentEnums::PagesField,
                            data.pagesHasValue() ? data.pages() : data.numpages());
    document->setFieldValue(DocumentEnums::LanguageField, data.language());
    document->setFieldValue(DocumentEnums::EditionField, data.edition());
    document->setFieldValue(DocumentEnums::CityField, data.place());
    document->setFieldValue(DocumentEnums::PublisherField, data.publisher());
    document->setFieldValue(DocumentEnums::SeriesField, data.series());

    QStringList tags;
    for (const ZoteroApiTag &tag : data.tags())
        tags.append(tag.tag());
    document->setTags(tags);

    document->setFieldValue(DocumentEnums::DateAccessedField, data.accessdate());

    const ZoteroApiCreatorList creators = data.creators();
    document->setFieldValue(DocumentEnums::AuthorsField,
                            zoteroCreatorsToPeople(creators, QStringLiteral("author")));
    document->setFieldValue(DocumentEnums::EditorsField,
                            zoteroCreatorsToPeople(creators, QStringLiteral("editor")));
    document->setFieldValue(DocumentEnums::TranslatorsField,
                            zoteroCreatorsToPeople(creators, QStringLiteral("translator")));

    document->setFieldValue(DocumentEnums::VolumeField, data.volume());
    document->setFieldValue(DocumentEnums::ShortTitleField, data.shorttitle());
    if (!data.url().isEmpty())
        document->setUrls({QUrl(data.url(), QUrl::TolerantMode)});

    document->setFieldValue(DocumentEnums::AddedField, DateUtils::fromISO8601(data.dateadded()));
    document->setFieldValue(DocumentEnums::DoiField, data.doi());
    document->setFieldValue(DocumentEnums::IssnField, data.issn());
    document->setFieldValue(DocumentEnums::PublicationField, data.publicationtitle());
    document->setFieldValue(DocumentEnums::ImporterField,
                            static_cast<int>(DocumentEnums::ZoteroApiImporter));

    setZoteroDate(*document, data.date());
    return document;
}
