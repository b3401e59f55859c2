#include "remote/OpenApiConversionUtils.h"

#include <QDateTime>
#include <QRegExp>
#include <QUrl>

#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/text/DateUtils.h"

namespace {

QStringList namePartsFrom(const QString &firstName, const QString &lastName)
{
    QStringList parts;
    // Split at every blank with empty parts kept: two blanks in a row give
    // an empty part between them.
    if (!firstName.isEmpty())
        parts = firstName.split(QLatin1Char(' '));
    parts.append(lastName.isNull() ? QStringLiteral("") : lastName);
    return parts;
}

} // namespace

QStringList OpenApiConversionUtils::personApiToLocal(const OApiPerson &person)
{
    return namePartsFrom(person.firstName(), person.lastName());
}

QStringList OpenApiConversionUtils::personApi1ToLocal(const OApi1Person &person)
{
    return namePartsFrom(person.forename(), person.surname());
}

OApiPerson OpenApiConversionUtils::personLocalToApi(const QStringList &nameParts)
{
    OApiPerson person;
    person.setFirstName(nameParts.mid(0, qMax(0, nameParts.size() - 1)).join(QLatin1Char(' ')));
    person.setLastName(nameParts.isEmpty() ? QStringLiteral("") : nameParts.last());
    return person;
}

OApiGroupInvitations
OpenApiConversionUtils::convertStringListToOApiGroupInvitations(const QStringList &addresses)
{
    OApiGroupInvitationList recipients;
    recipients.reserve(addresses.size());
    for (const QString &address : addresses) {
        OApiGroupInvitation invitation;
        invitation.setEmail(address);
        recipients.append(invitation);
    }
    OApiGroupInvitations invitations;
    invitations.setRecipients(recipients);
    return invitations;
}

// Document types and identifiers

template<class Record>
QMultiHash<typename Record::Type, DocumentEnums::Type> createTypeMap()
{
    QMultiHash<typename Record::Type, DocumentEnums::Type> map;
    map.insertMulti(Record::Generic, DocumentEnums::Generic);
    map.insertMulti(Record::Bill, DocumentEnums::Bill);
    map.insertMulti(Record::Book, DocumentEnums::Book);
    map.insertMulti(Record::BookSection, DocumentEnums::BookSection);
    map.insertMulti(Record::Case, DocumentEnums::Case);
    map.insertMulti(Record::ComputerProgram, DocumentEnums::ComputerProgram);
    map.insertMulti(Record::ConferenceProceedings, DocumentEnums::ConferenceProceedings);
    map.insertMulti(Record::EncyclopediaArticle, DocumentEnums::EncyclopediaArticle);
    map.insertMulti(Record::Film, DocumentEnums::Film);
    map.insertMulti(Record::Hearing, DocumentEnums::Hearing);
    map.insertMulti(Record::Journal, DocumentEnums::JournalArticle);
    map.insertMulti(Record::MagazineArticle, DocumentEnums::MagazineArticle);
    map.insertMulti(Record::NewspaperArticle, DocumentEnums::NewspaperArticle);
    map.insertMulti(Record::Patent, DocumentEnums::Patent);
    map.insertMulti(Record::Report, DocumentEnums::Report);
    map.insertMulti(Record::Statute, DocumentEnums::Statute);
    map.insertMulti(Record::Thesis, DocumentEnums::Thesis);
    map.insertMulti(Record::TelevisionBroadcast, DocumentEnums::TelevisionBroadcast);
    map.insertMulti(Record::WebPage, DocumentEnums::WebPage);
    map.insertMulti(Record::WorkingPaper, DocumentEnums::WorkingPaper);
    return map;
}

template QMultiHash<OApiUserDocument::Type, DocumentEnums::Type> createTypeMap<OApiUserDocument>();
template QMultiHash<OApiPlainDocument::Type, DocumentEnums::Type>
createTypeMap<OApiPlainDocument>();

namespace {

const QMultiHash<OApiUserDocument::Type, DocumentEnums::Type> s_userTypeMap
        = createTypeMap<OApiUserDocument>();

} // namespace

DocumentEnums::Type OpenApiConversionUtils::documentTypeApiToLocal(OApiUserDocument::Type type)
{
    return s_userTypeMap.value(type, DocumentEnums::Generic);
}

DocumentEnums::Type OpenApiConversionUtils::documentTypeApiToLocal(OApiPlainDocument::Type type)
{
    // Built on first use; a function-local static is initialised once even
    // when the first calls come from several threads.
    static const QMultiHash<OApiPlainDocument::Type, DocumentEnums::Type> s_plainTypeMap
            = createTypeMap<OApiPlainDocument>();
    return s_plainTypeMap.value(type, DocumentEnums::Generic);
}

OApiUserDocument::Type OpenApiConversionUtils::documentTypeLocalToApi(DocumentEnums::Type type)
{
    for (auto it = s_userTypeMap.cbegin(); it != s_userTypeMap.cend(); ++it) {
        if (it.value() == type)
            return it.key();
    }
    return OApiUserDocument::Generic;
}

void docIdentifiersApiToLocal(const OApiDocumentIdentifiers &identifiers,
                              Document::Pointer document)
{
    if (identifiers.arxivHasValue())
        document->setFieldValue(DocumentEnums::ArxivIdField, identifiers.arxiv());
    if (identifiers.doiHasValue())
        document->setFieldValue(DocumentEnums::DoiField, identifiers.doi());
    if (identifiers.isbnHasValue())
        document->setFieldValue(DocumentEnums::IsbnField, identifiers.isbn());
    if (identifiers.issnHasValue())
        document->setFieldValue(DocumentEnums::IssnField, identifiers.issn());
    if (identifiers.pmidHasValue()) {
        bool ok = false;
        const quint64 pmid = identifiers.pmid().toULongLong(&ok, 10);
        document->setFieldValue(DocumentEnums::PmidField, ok ? pmid : quint64(0));
    }
}

// Library documents from the web API

namespace {

// Writes one record's list members, converted element by element, into a
// new document.
template<class Record>
class FromApiToDocFieldSetter
{
public:
    FromApiToDocFieldSetter(const Record &record, const Document::Pointer &document)
        : m_record(record)
        , m_document(document)
    { }

    template<class List, class Converter>
    void convertSet(bool (Record::*hasValue)() const, List (Record::*getter)() const,
                    DocumentEnums::Field field, Converter convert)
    {
        if ((m_record.*hasValue)())
            m_document->setFieldValue(field, convert((m_record.*getter)()));
    }

private:
    const Record &m_record;
    Document::Pointer m_document;
};

QList<QStringList> peopleApiToLocal(const OApiPersonList &people)
{
    QList<QStringList> result;
    result.reserve(people.size());
    for (const OApiPerson &person : people)
        result.append(OpenApiConversionUtils::personApiToLocal(person));
    return result;
}

template<class List>
QList<QUrl> webLinksApiToLocal(const List &links)
{
    QList<QUrl> result;
    result.reserve(links.size());
    for (const QString &link : links) {
        const QUrl url(link, QUrl::TolerantMode);
        if (url.isValid())
            result.append(url);
    }
    return result;
}

template<class List>
QStringList stringsApiToLocal(const List &list)
{
    return QStringList(list.toList());
}

// A plain document's title is required, a library document's optional.
void copyTitle(const OApiPlainDocument &record, Document &document)
{
    document.setFieldValue(DocumentEnums::TitleField, record.title());
}

void copyTitle(const OApiUserDocument &record, Document &document)
{
    if (record.titleHasValue())
        document.setFieldValue(DocumentEnums::TitleField, record.title());
}

// Only library documents carry notes.
void copyNotes(const OApiPlainDocument &, Document &) { }

void copyNotes(const OApiUserDocument &record, Document &document)
{
    if (record.notesHasValue())
        document.setFieldValue(DocumentEnums::NoteField, record.notes());
}

template<class Record, class T>
void copyIfSet(const Record &record, bool (Record::*hasValue)() const, T (Record::*getter)() const,
               Document &document, DocumentEnums::Field field)
{
    if ((record.*hasValue)())
        document.setFieldValue(field, (record.*getter)());
}

} // namespace

template<class Record>
Document::Pointer OpenApiConversionUtils::convertDocumentMetadata(const Record &record,
                                                                  const QString &uuid)
{
    const Document::Pointer document = Document::create(uuid);
    Document &d = *document;
    d.setType(documentTypeApiToLocal(record.type()));

    copyTitle(record, d);
    copyIfSet(record, &Record::abstractHasValue, &Record::abstract, d,
              DocumentEnums::AbstractField);
    copyIfSet(record, &Record::dayHasValue, &Record::day, d, DocumentEnums::DayField);
    copyIfSet(record, &Record::monthHasValue, &Record::month, d, DocumentEnums::MonthField);
    copyIfSet(record, &Record::yearHasValue, &Record::year, d, DocumentEnums::YearField);
    copyIfSet(record, &Record::chapterHasValue, &Record::chapter, d, DocumentEnums::ChapterField);
    copyIfSet(record, &Record::cityHasValue, &Record::city, d, DocumentEnums::CityField);
    copyIfSet(record, &Record::editionHasValue, &Record::edition, d, DocumentEnums::EditionField);
    copyIfSet(record, &Record::institutionHasValue, &Record::institution, d,
              DocumentEnums::InstitutionField);
    copyIfSet(record, &Record::issueHasValue, &Record::issue, d, DocumentEnums::IssueField);
    copyIfSet(record, &Record::pagesHasValue, &Record::pages, d, DocumentEnums::PagesField);
    copyIfSet(record, &Record::sourceHasValue, &Record::source, d, DocumentEnums::PublicationField);
    copyIfSet(record, &Record::publisherHasValue, &Record::publisher, d,
              DocumentEnums::PublisherField);
    copyIfSet(record, &Record::revisionHasValue, &Record::revision, d,
              DocumentEnums::RevisionNumberField);
    copyIfSet(record, &Record::seriesHasValue, &Record::series, d, DocumentEnums::SeriesField);
    copyIfSet(record, &Record::volumeHasValue, &Record::volume, d, DocumentEnums::VolumeField);
    copyIfSet(record, &Record::citationKeyHasValue, &Record::citationKey, d,
              DocumentEnums::CitationKeyField);
    copyIfSet(record, &Record::languageHasValue, &Record::language, d,
              DocumentEnums::LanguageField);
    copyIfSet(record, &Record::sourceTypeHasValue, &Record::sourceType, d,
              DocumentEnums::SourceTypeField);
    copyIfSet(record, &Record::shortTitleHasValue, &Record::shortTitle, d,
              DocumentEnums::ShortTitleField);
    copyIfSet(record, &Record::reprintEditionHasValue, &Record::reprintEdition, d,
              DocumentEnums::ReprintEditionField);
    copyIfSet(record, &Record::genreHasValue, &Record::genre, d, DocumentEnums::GenreField);
    copyIfSet(record, &Record::countryHasValue, &Record::country, d, DocumentEnums::CountryField);
    copyIfSet(record, &Record::seriesEditorHasValue, &Record::seriesEditor, d,
              DocumentEnums::SeriesEditorField);
    copyIfSet(record, &Record::codeHasValue, &Record::code, d, DocumentEnums::CodeField);
    copyIfSet(record, &Record::mediumHasValue, &Record::medium, d, DocumentEnums::MediumField);
    copyIfSet(record, &Record::userContextHasValue, &Record::userContext, d,
              DocumentEnums::UserTypeField);
    copyIfSet(record, &Record::departmentHasValue, &Record::department, d,
              DocumentEnums::DepartmentField);
    copyIfSet(record, &Record::patentOwnerHasValue, &Record::patentOwner, d,
              DocumentEnums::OwnerField);
    copyIfSet(record, &Record::patentApplicationNumberHasValue, &Record::patentApplicationNumber, d,
              DocumentEnums::ApplicationNumberField);
    copyIfSet(record, &Record::patentLegalStatusHasValue, &Record::patentLegalStatus, d,
              DocumentEnums::LegalStatusField);
    // Kept as received; only the way out normalises the date.
    copyIfSet(record, &Record::accessedHasValue, &Record::accessed, d,
              DocumentEnums::DateAccessedField);
    copyNotes(record, d);

    FromApiToDocFieldSetter<Record> setter(record, document);
    // Keywords keep their order and repeats, unlike Document::setKeywords.
    setter.convertSet(&Record::keywordsHasValue, &Record::keywords, DocumentEnums::KeywordsField,
                      stringsApiToLocal<typename Record::KeywordsList>);
    setter.convertSet(&Record::authorsHasValue, &Record::authors, DocumentEnums::AuthorsField,
                      peopleApiToLocal);
    setter.convertSet(&Record::editorsHasValue, &Record::editors, DocumentEnums::EditorsField,
                      peopleApiToLocal);
    setter.convertSet(&Record::translatorsHasValue, &Record::translators,
                      DocumentEnums::TranslatorsField, peopleApiToLocal);
    setter.convertSet(&Record::websitesHasValue, &Record::websites, DocumentEnums::UrlsField,
                      webLinksApiToLocal<typename Record::WebsitesList>);
    docIdentifiersApiToLocal(record.identifiers(), document);
    setter.convertSet(&Record::tagsHasValue, &Record::tags, DocumentEnums::TagsField,
                      stringsApiToLocal<typename Record::TagsList>);
    return document;
}

template Document::Pointer
OpenApiConversionUtils::convertDocumentMetadata<OApiUserDocument>(const OApiUserDocument &,
                                                                  const QString &);
template Document::Pointer
OpenApiConversionUtils::convertDocumentMetadata<OApiPlainDocument>(const OApiPlainDocument &,
                                                                   const QString &);

Document::Pointer OpenApiConversionUtils::plainDocumentApiToLocal(const OApiPlainDocument &record)
{
    return convertDocumentMetadata(record, QString());
}

Document::Pointer OpenApiConversionUtils::userDocumentApiToLocal(const OApiUserDocument &record)
{
    QString uuid;
    bool parsed = false;
    const QVariant clientData = JsonUtils::parse(record.clientData().toUtf8(), &parsed);
    if (parsed) {
        const QVariantMap object = clientData.toMap();
        const auto it = object.constFind(QStringLiteral("dorazer_id"));
        // An empty id would make the uuid "{}", shared by every such record.
        if (it != object.constEnd() && !it.value().toString().isEmpty())
            uuid = Corvanta::Uuid::addCurlyBrackets(it.value().toString());
    }

    const Document::Pointer document = convertDocumentMetadata(record, uuid);
    Document &d = *document;
    copyIfSet(record, &OApiUserDocument::confirmedHasValue, &OApiUserDocument::confirmed, d,
              DocumentEnums::ConfirmedField);
    copyIfSet(record, &OApiUserDocument::readHasValue, &OApiUserDocument::read, d,
              DocumentEnums::ReadField);
    copyIfSet(record, &OApiUserDocument::hiddenHasValue, &OApiUserDocument::hidden, d,
              DocumentEnums::HideFromCorvantaWebIndexField);
    copyIfSet(record, &OApiUserDocument::starredHasValue, &OApiUserDocument::starred, d,
              DocumentEnums::FavouriteField);
    if (record.authoredHasValue()) {
        d.setFieldValue(DocumentEnums::PrivacyField,
                        record.authored() ? DocumentEnums::PublishedDocument
                                          : DocumentEnums::NormalDocument);
    }
    // An unset or unreadable time is invalid, which the document does not store.
    d.setFieldValue(DocumentEnums::AddedField, DateUtils::fromISO8601(record.created()));
    return document;
}

qint64 OpenApiConversionUtils::documentVersionFromApi(const OApiUserDocument &record)
{
    const QString lastModified = record.lastModified();
    return DateUtils::msecsSinceEpochFromIso8601(lastModified.isEmpty() ? record.created()
                                                                        : lastModified);
}

// Library documents to the web API

namespace {

// Fills one record (the document or its identifiers) from the document's
// fields that have a value.
template<class Record>
class FromDocToApiFieldSetter
{
public:
    FromDocToApiFieldSetter(const Document &document, Record &record)
        : m_document(document)
        , m_record(record)
    { }

    template<class T, class Param>
    void set(void (Record::*setter)(Param), DocumentEnums::Field field)
    {
        if (m_document.fieldHasValue(field))
            (m_record.*setter)(m_document.fieldValue<T>(field));
    }

    void convertSet(void (Record::*setter)(const OApiPersonList &), DocumentEnums::Field field)
    {
        if (!m_document.fieldHasValue(field))
            return;
        const QList<QStringList> people = m_document.fieldValue<QList<QStringList>>(field);
        OApiPersonList list;
        list.reserve(people.size());
        for (const QStringList &person : people) {
            // A person without any name part has no family name to send.
            if (!person.isEmpty())
                list.append(OpenApiConversionUtils::personLocalToApi(person));
        }
        (m_record.*setter)(list);
    }

private:
    const Document &m_document;
    Record &m_record;
};

QString dateAccessedLocalToApi(const QString &text)
{
    const int currentYear = QDate::currentDate().year();
    return DateUtils::YYYYMMDDString(DateUtils::fromFreeText(text), 1900, currentYear, currentYear);
}

OApiUserDocument::WebsitesList webLinksLocalToApi(const QList<QUrl> &urls)
{
    OApiUserDocument::WebsitesList links;
    links.reserve(urls.size());
    for (const QUrl &url : urls) {
        if (url.isValid())
            links.append(url.toString());
    }
    return links;
}

} // namespace

OApiUserDocument OpenApiConversionUtils::userDocumentLocalToApi(const Document::Pointer &document,
                                                                const QString &groupId)
{
    document->truncateFields();
    const Document &d = *document;

    OApiUserDocument record;
    const QString uuid
            = Corvanta::Uuid::removeCurlyBrackets(d.fieldValue<QString>(DocumentEnums::UuidField));
    record.setClientData(QString::fromUtf8(
            JsonUtils::formatJson(JsonUtils::fromKeyValue(QStringLiteral("dorazer_id"), uuid), true)
                    .constData()));
    record.setGroupId(groupId);
    record.setType(documentTypeLocalToApi(d.type()));

    FromDocToApiFieldSetter<OApiUserDocument> setter(d, record);
    using R = OApiUserDocument;
    setter.set<QString>(&R::setTitle, DocumentEnums::TitleField);
    setter.set<QString>(&R::setAbstract, DocumentEnums::AbstractField);
    setter.set<int>(&R::setDay, DocumentEnums::DayField);
    setter.set<int>(&R::setMonth, DocumentEnums::MonthField);
    setter.set<int>(&R::setYear, DocumentEnums::YearField);
    setter.set<QString>(&R::setChapter, DocumentEnums::ChapterField);
    setter.set<QString>(&R::setCity, DocumentEnums::CityField);
    setter.set<QString>(&R::setEdition, DocumentEnums::EditionField);
    setter.set<QString>(&R::setInstitution, DocumentEnums::InstitutionField);
    setter.set<QString>(&R::setIssue, DocumentEnums::IssueField);
    setter.set<QString>(&R::setPages, DocumentEnums::PagesField);
    setter.set<QString>(&R::setSource, DocumentEnums::PublicationField);
    setter.set<QString>(&R::setPublisher, DocumentEnums::PublisherField);
    setter.set<QString>(&R::setRevision, DocumentEnums::RevisionNumberField);
    setter.set<QString>(&R::setSeries, DocumentEnums::SeriesField);
    setter.set<QString>(&R::setVolume, DocumentEnums::VolumeField);
    setter.set<QString>(&R::setCitationKey, DocumentEnums::CitationKeyField);
    setter.set<QString>(&R::setLanguage, DocumentEnums::LanguageField);
    setter.set<QString>(&R::setSourceType, DocumentEnums::SourceTypeField);
    setter.set<QString>(&R::setShortTitle, DocumentEnums::ShortTitleField);
    setter.set<QString>(&R::setReprintEdition, DocumentEnums::ReprintEditionField);
    setter.set<QString>(&R::setGenre, DocumentEnums::GenreField);
    setter.set<QString>(&R::setCountry, DocumentEnums::CountryField);
    setter.set<QString>(&R::setSeriesEditor, DocumentEnums::SeriesEditorField);
    setter.set<QString>(&R::setCode, DocumentEnums::CodeField);
    setter.set<QString>(&R::setMedium, DocumentEnums::MediumField);
    setter.set<QString>(&R::setUserContext, DocumentEnums::UserTypeField);
    setter.set<QString>(&R::setDepartment, DocumentEnums::DepartmentField);
    setter.set<QString>(&R::setPatentOwner, DocumentEnums::OwnerField);
    setter.set<QString>(&R::setPatentApplicationNumber, DocumentEnums::ApplicationNumberField);
    setter.set<QString>(&R::setPatentLegalStatus, DocumentEnums::LegalStatusField);
    setter.set<QString>(&R::setNotes, DocumentEnums::NoteField);
    if (d.fieldHasValue(DocumentEnums::DateAccessedField)) {
        record.setAccessed(
                dateAccessedLocalToApi(d.fieldValue<QString>(DocumentEnums::DateAccessedField)));
    }
    if (d.fieldHasValue(DocumentEnums::KeywordsField)) {
        record.setKeywords(d.fieldValue<QStringList>(DocumentEnums::KeywordsField).toVector());
    }
    setter.convertSet(&R::setAuthors, DocumentEnums::AuthorsField);
    setter.convertSet(&R::setEditors, DocumentEnums::EditorsField);
    setter.convertSet(&R::setTranslators, DocumentEnums::TranslatorsField);
    if (d.fieldHasValue(DocumentEnums::UrlsField))
        record.setWebsites(webLinksLocalToApi(d.fieldValue<QList<QUrl>>(DocumentEnums::UrlsField)));

    OApiDocumentIdentifiers identifiers;
    FromDocToApiFieldSetter<OApiDocumentIdentifiers> identifierSetter(d, identifiers);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setArxiv, DocumentEnums::ArxivIdField);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setDoi, DocumentEnums::DoiField);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setIsbn, DocumentEnums::IsbnField);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setIssn, DocumentEnums::IssnField);
    if (d.fieldHasValue(DocumentEnums::PmidField))
        identifiers.setPmid(QString::number(d.fieldValue<quint64>(DocumentEnums::PmidField)));
    record.setIdentifiers(identifiers);

    setter.set<bool>(&R::setConfirmed, DocumentEnums::ConfirmedField);
    setter.set<bool>(&R::setRead, DocumentEnums::ReadField);
    setter.set<bool>(&R::setHidden, DocumentEnums::HideFromCorvantaWebIndexField);
    setter.set<bool>(&R::setStarred, DocumentEnums::FavouriteField);
    if (d.fieldHasValue(DocumentEnums::TagsField))
        record.setTags(d.fieldValue<QStringList>(DocumentEnums::TagsField).toVector());
    if (d.fieldHasValue(DocumentEnums::PrivacyField)) {
        record.setAuthored(DocumentEnums::enumFromVariant<DocumentEnums::Privacy>(
                                   d.fieldValue<QVariant>(DocumentEnums::PrivacyField))
                           == DocumentEnums::PublishedDocument);
    }
    if (d.fieldHasValue(DocumentEnums::ModifiedField)) {
        // The text ends in "Z": a time kept in local time is sent as UTC.
        record.setLastModified(DateUtils::toISO8601(
                d.fieldValue<QDateTime>(DocumentEnums::ModifiedField).toUTC()));
    }
    return record;
}

// Catalogue documents

namespace {

QList<QStringList> catalogPeopleApiToLocal(const QVector<OApi1Person> &people)
{
    QList<QStringList> result;
    result.reserve(people.size());
    for (const OApi1Person &person : people)
        result.append(OpenApiConversionUtils::personApi1ToLocal(person));
    return result;
}

} // namespace

CanonicalDocument
OpenApiConversionUtils::canonicalDocumentApiToLocal(const OApiCanonicalDocument &record)
{
    CanonicalDocument canonical(record.id());
    const Document::Pointer document = Document::create(QString());
    Document &d = *document;
    d.setFieldValue(DocumentEnums::AddedField, QDateTime::currentDateTime());
    d.setFieldValue(DocumentEnums::TitleField, record.title());
    d.setFieldValue(DocumentEnums::AbstractField, record.abstract());
    d.setFieldValue(DocumentEnums::PublicationField, record.publishedIn());
    d.setFieldValue(DocumentEnums::YearField, record.year());
    d.setFieldValue(DocumentEnums::PagesField, record.pages());
    d.setFieldValue(DocumentEnums::VolumeField, record.volume());
    d.setKeywords(QStringList(record.keywords().toList()));
    d.setFieldValue(DocumentEnums::IssueField, record.issue());
    d.setFieldValue(DocumentEnums::AuthorsField, catalogPeopleApiToLocal(record.authors()));
    d.setType(canonicalDocumentTypeApiToLocal(record.type()));
    if (record.identifiersHasValue())
        docIdentifiersApiToLocal(record.identifiers(), document);
    if (!record.website().isEmpty())
        d.setUrls({QUrl(record.website(), QUrl::TolerantMode)});

    const QString url = record.url();
    if (!url.isEmpty()) {
        const QUrl full(url, QUrl::TolerantMode);
        if (full.isValid() && !full.isRelative()) {
            canonical.setCatalogUrl(full);
        } else {
            const Account account = Account::fromSettings();
            canonical.setCatalogUrl(QUrl(account.serverUrl() + QStringLiteral("/research/") + url
                                                 + QLatin1Char('/'),
                                         QUrl::TolerantMode));
        }
    }

    if (!record.publicFileHash().isEmpty()) {
        DocumentFile file(record.publicFileHash(), QUrl());
        file.setCatalogDocumentId(canonical.id());
        file.setDownloadRestricted(false);
        d.setFiles({file});
    }
    canonical.setMetadata(document);
    return canonical;
}

QList<CanonicalDocument>
OpenApiConversionUtils::canonicalDocumentsSummaryApiToLocal(const OApiDocumentSummaryList &list)
{
    QList<CanonicalDocument> result;
    result.reserve(list.size());
    for (const OApiDocumentSummary &summary : list) {
        CanonicalDocument canonical(summary.uuid());
        const Document::Pointer document = Document::create(QString());
        document->setFieldValue(DocumentEnums::TitleField, summary.title());
        document->setFieldValue(DocumentEnums::PublicationField, summary.publicationOutlet());
        document->setFieldValue(DocumentEnums::YearField, summary.year());
        document->setFieldValue(DocumentEnums::AuthorsField,
                                catalogPeopleApiToLocal(summary.authors()));
        document->setFieldValue(DocumentEnums::DoiField, summary.doi());
        canonical.setMetadata(document);
        result.append(canonical);
    }
    return result;
}

DocumentEnums::Type OpenApiConversionUtils::canonicalDocumentTypeApiToLocal(const QString &type)
{
    // The catalogue writes its types as lower-case words; "journal" alone
    // stands for a journal article.
    static const QHash<QString, QString> catalogTypes {
            {QStringLiteral("Journal"), QStringLiteral("JournalArticle")}};

    const QStringList parts = type.split(QRegExp(QStringLiteral(" |_")));
    QString name;
    for (const QString &part : parts) {
        // No type name comes from an empty word.
        if (part.isEmpty())
            return DocumentEnums::Generic;
        name += part.at(0).toUpper() + part.mid(1);
    }
    return Document::typeId(catalogTypes.value(name, name));
}
