/*
 * Translates between the web API's records and the client's own documents, groups, profiles and
 * annotations. A downloaded library record goes through one template shared with plain records: it
 * collects the field values in a list, from which the document is made in one step, and the local
 * uuid and the names' parts are read out of the record's client data. An upload fills a whole
 * record from the document, and an upload of changes picks keys out of that same whole record, so
 * both share one mapping. The group conversions from the API are not pure: they look up, change
 * and add objects in the RemoteGroupPool, so converting the same id again updates the group
 * already there.
 */
#include "remote/OpenApiConversionUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegExp>
#include <QUrl>

#include "data/FieldDescriptor.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NameSpellings.h"
#include "data/SharedGroup.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "remote/RemoteGroupPool.h"
#include "services/profile/IProfileService.h"
#include "shared/account/Account.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/settings/Settings.h"
#include "shared/text/DateUtils.h"

namespace {

// Lays a person out as the parts of the first name followed by the family name: "A B" and "C" give
// the three parts A, B, C, and an empty first name gives the family name alone. personLocalToApi
// counts on this order when it turns the list back.
QStringList namePartsFrom(const QString &firstName, const QString &lastName)
{
    QStringList parts;
    // Split at every blank with empty parts kept: two blanks in a row give
    // an empty part between them. Most first names have no blank, and are
    // taken whole into a list made for two.
    if (firstName.contains(QLatin1Char(' '))) {
        parts = firstName.split(QLatin1Char(' '));
    } else {
        parts.reserve(2);
        if (!firstName.isEmpty())
            parts.append(firstName);
    }
    // The family name is appended even when it is missing, so the list is never empty and its last
    // element can be read as the family name without a check.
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

// Takes the last part as the family name and joins the ones before it with a blank. The way back
// splits at blanks, so a part that holds a blank itself does not survive: the parts "A B" and "C"
// are sent as first name "A B" and return as A, B, C. namePartsLocalToApi carries the real parts
// beside the person for this reason.
OApiPerson OpenApiConversionUtils::personLocalToApi(const QStringList &nameParts)
{
    OApiPerson person;
    // A list of one part gives a length of 0 and so a person with a family name alone. qMax keeps
    // the length from becoming -1 for an empty list, which mid() would read as "up to the end".
    person.setFirstName(nameParts.mid(0, qMax(0, nameParts.size() - 1)).join(QLatin1Char(' ')));
    person.setLastName(nameParts.isEmpty() ? QStringLiteral("") : nameParts.last());
    return person;
}

// Wraps the addresses one by one, in the order given. Nothing is checked or merged here, so
// repeated or malformed addresses are passed on and have to be sorted out by the caller
// beforehand.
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
    // The single table behind both directions: downloads look a type up by its key, and
    // documentTypeLocalToApi scans the values for uploads. A type added here works both ways at
    // once, while one left out turns into Generic in either direction.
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
    // The one pair whose names differ. Matching the two enums by name instead of through this
    // table would lose journal articles.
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

// The template's body stands in this source file, so these explicit instantiations are what lets
// other source files link against it. A further record kind needs its own line.
template QMultiHash<OApiUserDocument::Type, DocumentEnums::Type> createTypeMap<OApiUserDocument>();
template QMultiHash<OApiPlainDocument::Type, DocumentEnums::Type>
createTypeMap<OApiPlainDocument>();

namespace {

// Built while the program's statics are initialised. The order of that between source files is not
// fixed, so an initialiser in another file must not convert types through this map; the map for
// plain documents is built on first use instead.
const QMultiHash<OApiUserDocument::Type, DocumentEnums::Type> s_userTypeMap
        = createTypeMap<OApiUserDocument>();

} // namespace

// A type that the map lacks reads as Generic, so a record of an unfamiliar type still becomes a
// document instead of being refused.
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

// The map is keyed by the API type, so the local type has to be searched among its twenty values.
// The iteration order of a hash is unspecified, which is harmless as long as a local type stands
// under one key; mapping two API types to the same local one would make the choice between them
// arbitrary.
OApiUserDocument::Type OpenApiConversionUtils::documentTypeLocalToApi(DocumentEnums::Type type)
{
    for (auto it = s_userTypeMap.cbegin(); it != s_userTypeMap.cend(); ++it) {
        if (it.value() == type)
            return it.key();
    }
    return OApiUserDocument::Generic;
}

namespace {

// A new document's values in the order the setters would apply them, given
// to the document all at once when it is made.
class NewDocumentValues
{
public:
    // Room for the fields a typical record maps, kept under the size from
    // which the allocator sweeps its free lists on every request; a record
    // with more grows the list once.
    NewDocumentValues() { m_values.reserve(32); }

    // Wraps numbers, flags, enums and lists through Qt's meta-type, so T must be a type the
    // meta-type system knows. For a QString both overloads fit equally well, and C++ then prefers
    // the one that is not a template. Values are appended without a search: a field set twice
    // stands in the list twice, in the order of the calls.
    template<class T>
    void setFieldValue(DocumentEnums::Field field, const T &value)
    {
        m_values.emplace_back(field, QVariant::fromValue(value));
    }
    // Texts go into the variant directly, not through the meta-type.
    void setFieldValue(DocumentEnums::Field field, QString text)
    {
        m_values.emplace_back(field, QVariant(std::move(text)));
    }
    // The type goes in as the value of an ordinary field, so it takes its place in the order of
    // values like the rest.
    void setType(DocumentEnums::Type type) { setFieldValue(DocumentEnums::TypeField, type); }

    // Moves the collected values into the new document, which leaves this object spent: call it
    // once, as the last step, and add no values afterwards.
    Document::Pointer create(const QString &uuid)
    {
        return Document::create(uuid, std::move(m_values));
    }

private:
    // A list and not a map, because the order of the entries is the order in which the document
    // receives the values.
    std::vector<std::pair<DocumentEnums::Field, QVariant>> m_values;
};

// Target can be anything with a setFieldValue(field, value): the value list of a document still to
// be made, or an existing Document through docIdentifiersApiToLocal. An identifier the record
// lacks is skipped, so whatever the target already holds for it stays.
template<class Target>
void copyIdentifiers(const OApiDocumentIdentifiers &identifiers, Target &target)
{
    if (identifiers.arxivHasValue())
        target.setFieldValue(DocumentEnums::ArxivIdField, identifiers.arxiv());
    if (identifiers.doiHasValue())
        target.setFieldValue(DocumentEnums::DoiField, identifiers.doi());
    if (identifiers.isbnHasValue())
        target.setFieldValue(DocumentEnums::IsbnField, identifiers.isbn());
    if (identifiers.issnHasValue())
        target.setFieldValue(DocumentEnums::IssnField, identifiers.issn());
    if (identifiers.pmidHasValue()) {
        // The pmid arrives as text but is kept as a 64-bit number. Text that does not read as a
        // decimal number, or is too large for 64 bits, is stored as 0: "123" gives 123, while
        // "x123" gives 0.
        bool ok = false;
        const quint64 pmid = identifiers.pmid().toULongLong(&ok, 10);
        target.setFieldValue(DocumentEnums::PmidField, ok ? pmid : quint64(0));
    }
}

} // namespace

// Writes straight into an existing document. The pointer is followed without a check, so it must
// not be null, and since it is the pointer that is copied and not the document, the caller sees
// the change.
void docIdentifiersApiToLocal(const OApiDocumentIdentifiers &identifiers,
                              Document::Pointer document)
{
    copyIdentifiers(identifiers, *document);
}

// Library documents from the web API

namespace {

// Writes one record's list members, converted element by element, into a
// new document's values.
template<class Record, class Target>
class FromApiToDocFieldSetter
{
public:
    FromApiToDocFieldSetter(const Record &record, Target &target)
        : m_record(record)
        , m_target(target)
    { }

    // Asks whether the member is present and converts it only then, so a missing list leaves the
    // field out, while a list that is present but empty is stored as an empty one. List is deduced
    // from the getter, which lets the same function serve people, links and plain strings of both
    // record kinds.
    template<class List, class Converter>
    void convertSet(bool (Record::*hasValue)() const, List (Record::*getter)() const,
                    DocumentEnums::Field field, Converter convert)
    {
        if ((m_record.*hasValue)())
            m_target.setFieldValue(field, convert((m_record.*getter)()));
    }

private:
    // Both members are references: the setter must not outlive the record and the target it was
    // made with. copyDocumentMetadata keeps to this by using it as a local variable for one
    // record.
    const Record &m_record;
    Target &m_target;
};

// Gives one entry per person and leaves none out, so a position in this list is the person's
// position in the record.
QList<QStringList> peopleApiToLocal(const OApiPersonList &people)
{
    QList<QStringList> result;
    result.reserve(people.size());
    for (const OApiPerson &person : people)
        result.append(OpenApiConversionUtils::personApiToLocal(person));
    return result;
}

// Tolerant parsing mends small faults, such as a blank that was not encoded. A link that is still
// invalid is dropped, and so is an empty text, since an empty QUrl is not valid; the result can
// therefore be shorter than the record's list.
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

// The records keep their strings in vectors of their own list types, the document wants a
// QStringList. Nothing is sorted or merged on the way.
template<class List>
QStringList stringsApiToLocal(const List &list)
{
    return QStringList(list.toList());
}

// A plain document's title is required, a library document's optional.
template<class Target>
void copyTitle(const OApiPlainDocument &record, Target &document)
{
    document.setFieldValue(DocumentEnums::TitleField, record.title());
}

// The two overloads are told apart by the record's type at compile time, so the shared
// copyDocumentMetadata can call copyTitle for either kind. Here an absent title leaves the field
// out instead of storing an empty one.
template<class Target>
void copyTitle(const OApiUserDocument &record, Target &document)
{
    if (record.titleHasValue())
        document.setFieldValue(DocumentEnums::TitleField, record.title());
}

// Only library documents carry notes.
template<class Target>
void copyNotes(const OApiPlainDocument &, Target &)
{ }

// The overload for plain documents is empty so that the shared template compiles without asking a
// plain record for a member it does not have.
template<class Target>
void copyNotes(const OApiUserDocument &record, Target &document)
{
    if (record.notesHasValue())
        document.setFieldValue(DocumentEnums::NoteField, record.notes());
}

// Copies one member unconverted, in the type its getter returns. The presence check keeps a
// missing member from turning into a default value: a record without a year leaves YearField out
// of the document instead of storing a year of 0.
template<class Record, class T, class Target>
void copyIfSet(const Record &record, bool (Record::*hasValue)() const, T (Record::*getter)() const,
               Target &document, DocumentEnums::Field field)
{
    if ((record.*hasValue)())
        document.setFieldValue(field, (record.*getter)());
}

// The metadata both record kinds carry, mapped alike.
template<class Record>
void copyDocumentMetadata(const Record &record, NewDocumentValues &d)
{
    // The overload, and with it the type map, follows from the type of record.type(), so both
    // record kinds can share this line. The type is the first value put in the list.
    d.setType(OpenApiConversionUtils::documentTypeApiToLocal(record.type()));

    copyTitle(record, d);
    // The pairs listed from here on have counterparts in userDocumentLocalToApi and in
    // userDocumentKeyOfField. A field added in one place has to be added in the other two as well,
    // or it is lost in one direction or missing from the uploads of changes.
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
    // Several members change their name on the way in: source becomes the publication, revision
    // the revision number, userContext the user type and patentOwner the owner. The upload applies
    // the same renames backwards.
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

    FromApiToDocFieldSetter<Record, NewDocumentValues> setter(record, d);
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
    // Presence is checked for each identifier inside copyIdentifiers, so nothing is asked about
    // the identifiers as a whole.
    copyIdentifiers(record.identifiers(), d);
    setter.convertSet(&Record::tagsHasValue, &Record::tags, DocumentEnums::TagsField,
                      stringsApiToLocal<typename Record::TagsList>);
}

} // namespace

// Makes a document from the metadata alone, under the uuid it is given. The flags, the added time
// and the names' parts of a library record are not copied here; userDocumentApiToLocal needs them
// in the same document and therefore calls copyDocumentMetadata itself.
template<class Record>
Document::Pointer OpenApiConversionUtils::convertDocumentMetadata(const Record &record,
                                                                  const QString &uuid)
{
    NewDocumentValues values;
    copyDocumentMetadata(record, values);
    return values.create(uuid);
}

// The two record kinds this template can be linked for. Another kind would need a line here and
// also an overload of copyTitle, copyNotes and documentTypeApiToLocal.
template Document::Pointer
OpenApiConversionUtils::convertDocumentMetadata<OApiUserDocument>(const OApiUserDocument &,
                                                                  const QString &);
template Document::Pointer
OpenApiConversionUtils::convertDocumentMetadata<OApiPlainDocument>(const OApiPlainDocument &,
                                                                   const QString &);

// The uuid is passed as a null text: unlike a library record, a plain one is not asked for client
// data that could name a local id.
Document::Pointer OpenApiConversionUtils::plainDocumentApiToLocal(const OApiPlainDocument &record)
{
    return convertDocumentMetadata(record, QString());
}

namespace {

// These are the four blanks JSON allows between tokens. QChar::isSpace() accepts more, for
// instance the no-break space, and would let the quick read pass text that is not valid JSON.
bool isJsonBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
}

// The id of client data written as this program writes it, {"dorazer_id":
// "<id>"} with an id of printable ASCII and no escapes, read without a JSON
// parse; false for any other text, which the parser reads.
bool plainLocalId(const QString &clientData, QStringRef *id)
{
    // The scan moves a pointer through the text and copies nothing. The id it hands out is a
    // reference into clientData, so it is usable only while that string lives unchanged, and it is
    // written only when the whole text has matched.
    const QChar *at = clientData.constData();
    const QChar *end = at + clientData.size();
    const auto skipBlanks = [&at, end] {
        while (at != end && isJsonBlank(*at))
            ++at;
    };
    // The text, at once or after blanks.
    const auto take = [&](QLatin1String text, bool afterBlanks = true) {
        if (afterBlanks)
            skipBlanks();
        // The remaining length is compared before the view is made, so the view cannot reach past
        // the end of the text.
        if (end - at < text.size() || QStringView(at, text.size()) != text)
            return false;
        at += text.size();
        return true;
    };
    // The tokens are taken one after the other, and the first that does not match ends the
    // attempt. With { "dorazer_id" : "ab-1" } all four match, despite the blanks between them, and
    // the pointer then stands on the "a" of ab-1.
    if (!(take(QLatin1String("{")) && take(QLatin1String("\"dorazer_id\""))
          && take(QLatin1String(":")) && take(QLatin1String("\""))))
        return false;
    const QChar *idBegin = at;
    while (at != end && at->unicode() >= 0x20 && at->unicode() < 0x7f && *at != QLatin1Char('"')
           && *at != QLatin1Char('\\'))
        ++at;
    const QChar *idEnd = at;
    // No blanks are skipped before the closing quote, because a blank there belongs to the id. An
    // escape, a control character or a non-ASCII character ends the loop above at something other
    // than a quote and fails here. A comma in place of the curly bracket fails too, so client data
    // with a second key goes to the parser.
    if (!(take(QLatin1String("\""), false) && take(QLatin1String("}"))))
        return false;
    // After the closing bracket only blanks may follow. Text with anything more is left for the
    // JSON parser to accept or refuse.
    skipBlanks();
    if (at != end)
        return false;
    *id = clientData.midRef(int(idBegin - clientData.constData()), int(idEnd - idBegin));
    return true;
}

// The local uuid the client data names, in curly brackets; empty when it
// names none.
QString localUuidFromClientData(const QString &clientData)
{
    QStringRef plainId;
    QString id;
    if (plainLocalId(clientData, &plainId)) {
        // Every record of a page carries client data of this form.
        if (plainId.isEmpty())
            return QString();
        // An id that already has its curly brackets is kept as it is. Otherwise they are added in
        // a string reserved at its final length, so ab-1 becomes {ab-1} with one allocation.
        if (plainId.startsWith(QLatin1Char('{')) && plainId.endsWith(QLatin1Char('}')))
            return plainId.toString();
        QString uuid;
        uuid.reserve(plainId.size() + 2);
        uuid.append(QLatin1Char('{')).append(plainId).append(QLatin1Char('}'));
        return uuid;
    }
    // Reached when the quick read has turned the text down: a second key such as the names' parts,
    // an escape, or a text laid out differently. Malformed JSON gives a document that is not an
    // object, which leaves the id empty. Going through a variant lets an id stored as a number be
    // read as text as well.
    const QJsonDocument parsed = QJsonDocument::fromJson(clientData.toUtf8());
    if (parsed.isObject())
        id = parsed.object().value(QLatin1String("dorazer_id")).toVariant().toString();
    // An empty id would make the uuid "{}", shared by every such record.
    return id.isEmpty() ? QString() : Corvanta::Uuid::addCurlyBrackets(id);
}

// The people fields the service keeps, by the keys this program gives their
// names' parts in a document's client data.
const QVector<QPair<DocumentEnums::Field, QString>> &namePartsRoles()
{
    // The order of this list is also the order in which the entries are written to the client
    // data. The texts end up in stored records, so renaming one would leave the parts already
    // uploaded without a list to belong to.
    static const QVector<QPair<DocumentEnums::Field, QString>> roles {
            {DocumentEnums::AuthorsField, QStringLiteral("authors")},
            {DocumentEnums::EditorsField, QStringLiteral("editors")},
            {DocumentEnums::TranslatorsField, QStringLiteral("translators")}};
    return roles;
}

// Used for writing the parts and for finding them again, so a changed key would make the parts
// already stored with the service unreadable.
const QString namePartsKey = QStringLiteral("dorazer_name_parts");

// The parts the document's names were given, as its client data carries
// them: the service's person has a first and a last name only. Each entry
// names its list, place and plain name, so that a name another program
// changed goes by the rules again.
QVariantList namePartsLocalToApi(const Document &document)
{
    QVariantList entries;
    const NameSpellings spellings = document.nameSpellings();
    // Ends the work early for a document without spellings of its own. The empty list also tells
    // userDocumentLocalToApi to write the short client data with the id alone.
    if (spellings.isEmpty())
        return entries;
    for (const auto &role : namePartsRoles()) {
        const QList<QStringList> people = document.fieldValue<QList<QStringList>>(role.first);
        // Holds one map per name in list order, an empty map standing for a name without parts of
        // its own. The loop below reads people by the index of this vector, so it counts on the
        // vector being no longer than the list of people.
        const QVector<QVariantMap> parts = spellings.partsOfList(role.first, people);
        if (parts.isEmpty())
            continue;
        // How many names the service holds with the same text before each:
        // it finds the name again after another program moved it.
        QHash<QPair<QString, QString>, int> seen;
        for (int i = 0; i < parts.size(); ++i) {
            const OApiPerson person = OpenApiConversionUtils::personLocalToApi(people.at(i));
            // Counted for every name, also for one without parts, and therefore before the check
            // that skips those. Take the names A X, B X, A X, where only the third has parts: the
            // counts are 0, 0, 1, and the entry says occurrence 1. Counting after the check would
            // give 0, and the download would hand the parts to the first A X.
            const int occurrence = seen[qMakePair(person.firstName(), person.lastName())]++;
            if (parts.at(i).isEmpty())
                continue;
            // namePartsApiToLocal matches an entry by its role and the two names, then picks by
            // the occurrence among equal ones. The place is consulted only for an entry that has
            // no occurrence.
            entries.append(QVariantMap {{QStringLiteral("role"), role.second},
                                        {QStringLiteral("at"), i},
                                        {QStringLiteral("occurrence"), occurrence},
                                        {QStringLiteral("first_name"), person.firstName()},
                                        {QStringLiteral("last_name"), person.lastName()},
                                        {QStringLiteral("parts"), parts.at(i)}});
        }
    }
    return entries;
}

// The document's names take the parts its client data gives them, found by
// the person: another program may have reordered the list, or added and
// removed names. An entry whose name is no longer there (its text was
// changed) is dropped, and that name goes by the rules.
void namePartsApiToLocal(const QString &clientData, const Document::Pointer &document)
{
    // A plain text search spares the JSON parse when there are no parts to read. The document's
    // people fields must be filled before this function is called, because the entries are matched
    // against them.
    if (!clientData.contains(namePartsKey))
        return;
    const QVariantList entries = JsonUtils::parseObject(clientData).value(namePartsKey).toList();
    NameSpellings spellings;
    for (const auto &role : namePartsRoles()) {
        const QList<QStringList> people = document->fieldValue<QList<QStringList>>(role.first);
        // The places of each name, by its text as the service holds it.
        QHash<QPair<QString, QString>, QVector<int>> places;
        // For the names A X, B X, A X this gives the places 0 and 2 under (A, X) and 1 under (B,
        // X). The text comes from personLocalToApi, as it did on upload, so both sides join the
        // parts in the same way and the keys compare equal.
        for (int i = 0; i < people.size(); ++i) {
            const OApiPerson person = OpenApiConversionUtils::personLocalToApi(people.at(i));
            places[qMakePair(person.firstName(), person.lastName())].append(i);
        }
        // One slot per person, empty until an entry claims it, so the vector has the same length
        // as the list of people it is handed over with.
        QVector<QVariantMap> parts(people.size());
        bool any = false;
        for (const QVariant &value : entries) {
            const QVariantMap entry = value.toMap();
            if (entry.value(QStringLiteral("role")).toString() != role.second)
                continue;
            const QVector<int> held
                    = places.value(qMakePair(entry.value(QStringLiteral("first_name")).toString(),
                                             entry.value(QStringLiteral("last_name")).toString()));
            if (held.isEmpty())
                continue;
            // Among names of one text, the one that had as many before it;
            // an entry that does not say (of an older version) goes by its
            // place, else to the first such name.
            int at = -1;
            const QVariant occurrence = entry.value(QStringLiteral("occurrence"));
            if (occurrence.isValid()) {
                // The default of -1 covers an occurrence beyond the names still held: with the
                // places 0 and 2, occurrence 1 leads to place 2, and occurrence 2 gives -1, which
                // drops the entry below.
                at = held.value(occurrence.toInt(), -1);
            } else {
                // An entry without a place reads as -1, which is never among the places held, so
                // it goes to the first name with that text.
                const int place = entry.value(QStringLiteral("at"), -1).toInt();
                at = held.contains(place) ? place : held.constFirst();
            }
            // The first entry that brings parts for a place keeps it; a later one for the same
            // name is ignored instead of overwriting it.
            if (at < 0 || !parts.at(at).isEmpty())
                continue;
            parts[at] = entry.value(QStringLiteral("parts")).toMap();
            any = true;
        }
        // A list that no entry matched is left out of the spellings, and when this holds for all
        // three lists the document is not touched.
        if (any)
            spellings.setList(role.first, people, parts);
    }
    if (!spellings.isEmpty())
        document->setNameSpellings(spellings);
}

} // namespace

// Collects the shared metadata and then what only a library record has, and makes the document
// from all of it at once. The names' parts have to come last, since they are matched against the
// people fields of the finished document.
Document::Pointer OpenApiConversionUtils::userDocumentApiToLocal(const OApiUserDocument &record)
{
    // Empty when the client data names no id. It is passed on like that, so a caller that needs to
    // know whether the record came with a local uuid has to look at the document.
    const QString uuid = localUuidFromClientData(record.clientData());

    NewDocumentValues d;
    copyDocumentMetadata(record, d);
    copyIfSet(record, &OApiUserDocument::confirmedHasValue, &OApiUserDocument::confirmed, d,
              DocumentEnums::ConfirmedField);
    copyIfSet(record, &OApiUserDocument::readHasValue, &OApiUserDocument::read, d,
              DocumentEnums::ReadField);
    copyIfSet(record, &OApiUserDocument::hiddenHasValue, &OApiUserDocument::hidden, d,
              DocumentEnums::HideFromCorvantaWebIndexField);
    copyIfSet(record, &OApiUserDocument::starredHasValue, &OApiUserDocument::starred, d,
              DocumentEnums::FavouriteField);
    // The API has a yes-or-no flag where the document has a privacy value: true becomes
    // PublishedDocument and false NormalDocument. A record that does not say leaves the field out,
    // which is not the same as false.
    if (record.authoredHasValue()) {
        d.setFieldValue(DocumentEnums::PrivacyField,
                        record.authored() ? DocumentEnums::PublishedDocument
                                          : DocumentEnums::NormalDocument);
    }
    // An unset or unreadable time is invalid, which the document does not store.
    d.setFieldValue(DocumentEnums::AddedField, DateUtils::fromISO8601(record.created()));
    const Document::Pointer document = d.create(uuid);
    namePartsApiToLocal(record.clientData(), document);
    return document;
}

// The version is the time of the last change in milliseconds since the epoch, so versions can be
// compared as numbers: a change one second later is higher by 1000. A record without a
// modification time counts from its creation.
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

    // Passes a field on only when the document has a value for it, so an unset field leaves the
    // record's member untouched instead of filling it with a default. Param is deduced from the
    // setter and may be a value or a const reference; T cannot be deduced and has to be named in
    // the call.
    template<class T, class Param>
    void set(void (Record::*setter)(Param), DocumentEnums::Field field)
    {
        if (m_document.fieldHasValue(field))
            (m_record.*setter)(m_document.fieldValue<T>(field));
    }

    // Sends the people in the document's order. A field that has a value is set even when every
    // person in it was skipped, and the record then carries an empty list; a field without a value
    // leaves the member unset.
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
    // References again, so the document and the record must both outlive this object. The record
    // is filled in place, and the caller goes on using it directly between the calls.
    const Document &m_document;
    Record &m_record;
};

// The access date is free text in the document and goes out in one fixed form. The current year is
// asked for at each call and not kept in a static, so a program left running over the turn of the
// year goes on with the right one.
QString dateAccessedLocalToApi(const QString &text)
{
    const int currentYear = QDate::currentDate().year();
    return DateUtils::YYYYMMDDString(DateUtils::fromFreeText(text), 1900, currentYear, currentYear);
}

// The counterpart of webLinksApiToLocal: invalid links are left out here too, and the others keep
// their order.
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
    // Called on the caller's own document and not on a copy, so an upload can change what is held
    // locally. It must stay ahead of the reads below, or the record would be filled from fields
    // that were not yet truncated.
    document->truncateFields();
    const Document &d = *document;

    OApiUserDocument record;
    // The id travels without its curly brackets, and localUuidFromClientData puts them back:
    // {ab-1} is sent as ab-1 and returns as {ab-1}.
    const QString uuid
            = Corvanta::Uuid::removeCurlyBrackets(d.fieldValue<QString>(DocumentEnums::UuidField));
    // Most documents carry their local id alone, which the download reads
    // without a JSON parse.
    const QVariantList nameParts = namePartsLocalToApi(d);
    // Client data gets its second key only when there are names' parts to carry. plainLocalId then
    // turns the text down on download, and the JSON parser reads both keys.
    if (nameParts.isEmpty())
        record.setClientData(QString::fromUtf8(
                JsonUtils::formatJson(JsonUtils::fromKeyValue(QStringLiteral("dorazer_id"), uuid),
                                      true)
                        .constData()));
    else
        record.setClientData(QString::fromUtf8(JsonUtils::formatJson(
                QVariantMap {{QStringLiteral("dorazer_id"), uuid}, {namePartsKey, nameParts}},
                false)));
    record.setGroupId(groupId);
    record.setType(documentTypeLocalToApi(d.type()));

    FromDocToApiFieldSetter<OApiUserDocument> setter(d, record);
    using R = OApiUserDocument;
    // The type in angle brackets is the one in which the document holds the field. Day, month and
    // year are the numbers among the texts here, as they are on download.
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
    // Not done through the setter, because the text has to be converted first. An incomplete date
    // can come out as an empty text, which userDocumentChangesLocalToApi turns into a cleared key.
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

    // The identifiers are a record of their own inside the document's record, hence the second
    // setter. The inner record is attached whether or not one of them has a value; the missing
    // ones are merely left out of it.
    OApiDocumentIdentifiers identifiers;
    FromDocToApiFieldSetter<OApiDocumentIdentifiers> identifierSetter(d, identifiers);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setArxiv, DocumentEnums::ArxivIdField);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setDoi, DocumentEnums::DoiField);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setIsbn, DocumentEnums::IsbnField);
    identifierSetter.set<QString>(&OApiDocumentIdentifiers::setIssn, DocumentEnums::IssnField);
    // The reverse of the number parse in copyIdentifiers: the document's 64-bit number goes back
    // to decimal text, which the generic setter would not do.
    if (d.fieldHasValue(DocumentEnums::PmidField))
        identifiers.setPmid(QString::number(d.fieldValue<quint64>(DocumentEnums::PmidField)));
    record.setIdentifiers(identifiers);

    setter.set<bool>(&R::setConfirmed, DocumentEnums::ConfirmedField);
    setter.set<bool>(&R::setRead, DocumentEnums::ReadField);
    setter.set<bool>(&R::setHidden, DocumentEnums::HideFromCorvantaWebIndexField);
    setter.set<bool>(&R::setStarred, DocumentEnums::FavouriteField);
    if (d.fieldHasValue(DocumentEnums::TagsField))
        record.setTags(d.fieldValue<QStringList>(DocumentEnums::TagsField).toVector());
    // True is sent for PublishedDocument and false for any other stored privacy. Without a stored
    // value the flag stays out of the record.
    if (d.fieldHasValue(DocumentEnums::PrivacyField)) {
        record.setAuthored(DocumentEnums::enumFromVariant<DocumentEnums::Privacy>(
                                   d.fieldValue<QVariant>(DocumentEnums::PrivacyField))
                           == DocumentEnums::PublishedDocument);
    }
    // Of the two times only the modification goes out. The added time, which the download takes
    // from the record's creation time, is not written back.
    if (d.fieldHasValue(DocumentEnums::ModifiedField)) {
        // The text ends in "Z": a time kept in local time is sent as UTC.
        record.setLastModified(DateUtils::toISO8601(
                d.fieldValue<QDateTime>(DocumentEnums::ModifiedField).toUTC()));
    }
    return record;
}

// Catalogue documents

namespace {

// The catalogue has its own person type with differently named getters, but it ends in the same
// namePartsFrom, so the lists have the shape that library documents use.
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
    // The values are set on this document one by one, without the value list that library records
    // go through and mostly without presence checks: a member the catalogue left out is stored as
    // its getter returns it.
    const Document::Pointer document = Document::create(QString());
    Document &d = *document;
    // The time of the conversion, not one from the record, so converting the same record twice
    // gives two different added times.
    d.setFieldValue(DocumentEnums::AddedField, QDateTime::currentDateTime());
    d.setFieldValue(DocumentEnums::TitleField, record.title());
    d.setFieldValue(DocumentEnums::AbstractField, record.abstract());
    d.setFieldValue(DocumentEnums::PublicationField, record.publishedIn());
    d.setFieldValue(DocumentEnums::YearField, record.year());
    d.setFieldValue(DocumentEnums::PagesField, record.pages());
    d.setFieldValue(DocumentEnums::VolumeField, record.volume());
    // These go through Document::setKeywords and so, unlike a library record's keywords, do not
    // keep the received order and repeats.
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
        // The catalogue sends either a full address or just the last piece of one. A full address
        // has a scheme and is used unchanged; a text such as "abc" has none, counts as relative,
        // and becomes the account's server address followed by /research/abc/.
        const QUrl full(url, QUrl::TolerantMode);
        if (full.isValid() && !full.isRelative()) {
            canonical.setCatalogUrl(full);
        } else {
            // Read from the settings at the time of the conversion, so the page belongs to the
            // server of the account that is set up at that moment.
            const Account account = Account::fromSettings();
            canonical.setCatalogUrl(QUrl(account.serverUrl() + QStringLiteral("/research/") + url
                                                 + QLatin1Char('/'),
                                         QUrl::TolerantMode));
        }
    }

    // A hash is the sign that there is a public file. The file entry is made from the hash with an
    // empty URL, and the catalogue id is stored with it so that the file can be traced back to its
    // catalogue document. Without a hash the document gets no file entry.
    if (!record.publicFileHash().isEmpty()) {
        DocumentFile file(record.publicFileHash(), QUrl());
        file.setCatalogDocumentId(canonical.id());
        file.setDownloadRestricted(false);
        d.setFiles({file});
    }
    // Handed over after the last change to the document, so the result is complete whether the
    // metadata is shared or copied from here on.
    canonical.setMetadata(document);
    return canonical;
}

// Gives one document per summary, in the same order. Only the title, outlet, year, authors and DOI
// are filled in; the type, added time, catalogue address and file that the full conversion deals
// with are not set here, so a caller must not count on them.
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

    // Splits at every blank or underscore and joins the words with capital first letters, which
    // gives the spelling of the local type names: "conference_proceedings" becomes
    // ConferenceProceedings and "book section" becomes BookSection.
    const QStringList parts = type.split(QRegExp(QStringLiteral(" |_")));
    QString name;
    for (const QString &part : parts) {
        // No type name comes from an empty word.
        if (part.isEmpty())
            return DocumentEnums::Generic;
        name += part.at(0).toUpper() + part.mid(1);
    }
    // The name serves as its own default, so Journal alone is replaced and other names reach
    // typeId unchanged.
    return Document::typeId(catalogTypes.value(name, name));
}

// Groups and profiles

namespace {

// A missing or unknown role reads as the owner's.
Group::Role groupRoleFromApi(const QString &role)
{
    // The texts are compared with regard to case. "normal" and "member" both read as Member, so a
    // normal role is written back as "member". The default matters beyond the role itself, since
    // convertOApiGroupToRemoteGroup derives the owner flag and the permissions from what is
    // returned here.
    static const QHash<QString, Group::Role> roles {
            {QStringLiteral("normal"), Group::Member},
            {QStringLiteral("owner"), Group::Owner},
            {QStringLiteral("admin"), Group::Admin},
            {QStringLiteral("member"), Group::Member},
            {QStringLiteral("invited"), Group::Invited},
            {QStringLiteral("follower"), Group::Follower},
    };
    return roles.value(role, Group::Owner);
}

QString groupRoleToApi(Group::Role role)
{
    // A role without an entry gives a null text. convertRemoteGroupToOApiGroup therefore asks for
    // the text only when a role has been set.
    static const QHash<int, QString> texts {
            {Group::Owner, QStringLiteral("owner")},
            {Group::Admin, QStringLiteral("admin")},
            {Group::Member, QStringLiteral("member")},
            {Group::Invited, QStringLiteral("invited")},
            {Group::Follower, QStringLiteral("follower")},
    };
    return texts.value(role);
}

SyncedFilter::AccessType groupAccessFromApi(const QString &accessLevel)
{
    // An unknown or missing level is taken as private, so a level this program has not heard of
    // never makes a group appear public.
    static const QHash<QString, SyncedFilter::AccessType> levels {
            {QStringLiteral("public"), SyncedFilter::PublicAccess},
            {QStringLiteral("private"), SyncedFilter::PrivateAccess},
            {QStringLiteral("invite_only"), SyncedFilter::SubscribedAccess},
    };
    return levels.value(accessLevel, SyncedFilter::PrivateAccess);
}

QString groupIconNameFromApi(const QString &accessLevel)
{
    // Keyed by the same three texts as groupAccessFromApi, but without its fallback: for an
    // unknown level the access is private while the icon name stays empty. A new level has to be
    // entered in both tables.
    static const QHash<QString, QString> icons {
            {QStringLiteral("public"), QStringLiteral("shared-public-group")},
            {QStringLiteral("private"), QStringLiteral("shared-private-group")},
            {QStringLiteral("invite_only"), QStringLiteral("shared-invite-group")},
    };
    return icons.value(accessLevel);
}

Group::Permissions groupPermissionsOfRole(Group::Role role)
{
    // Owners, admins and members may write. The default takes in the invited, the followers and a
    // role that is not set, who may only read.
    switch (role) {
    case Group::Owner:
    case Group::Admin:
    case Group::Member:
        return Group::ReadWrite;
    default:
        return Group::ReadOnly;
    }
}

// A page of the group on the web site; the site is the build's own, not the
// signed-in account's.
QUrl groupWebPage(const QString &tab, const QString &groupId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web));
    url.setPath(QStringLiteral("/clientcontent/group/"));
    // Both markers are filled by one arg() call, so a percent sign followed by a digit in the
    // first text is not mistaken for the place of the second. The tab "members" gives
    // tab=members&groupUUID= and the id.
    url.setQuery(QStringLiteral("tab=%1&groupUUID=%2").arg(tab, groupId));
    return url;
}

// Looks the title up under the context named here and returns the title itself when there is no
// translation. This happens at each call, so the views get the language in use when the group is
// converted.
QString groupViewTitle(const char *title)
{
    return QCoreApplication::translate("OpenApiConversionUtils", title);
}

} // namespace

QString OpenApiConversionUtils::convertAccessLevelToString(SyncedFilter::AccessType accessType)
{
    // The reverse of groupAccessFromApi. There is no default label, which lets a compiler warn
    // when the enum gains a value that is not handled here; the return after the switch serves
    // such values with a null text.
    switch (accessType) {
    case SyncedFilter::PublicAccess:
        return QStringLiteral("public");
    case SyncedFilter::PrivateAccess:
        return QStringLiteral("private");
    case SyncedFilter::SubscribedAccess:
        return QStringLiteral("invite_only");
    }
    return QString();
}

RemoteGroup
OpenApiConversionUtils::convertOApiGroupToRemoteGroup(const OApiGroup &apiGroup,
                                                      CorvantaWebProfile::Pointer ownerProfile)
{
    const QString name = apiGroup.name();
    const QString id = apiGroup.id();
    const Group::Role role = groupRoleFromApi(apiGroup.role());

    RemoteGroup remoteGroup;
    remoteGroup.type = RemoteEnums::SharedGroupType;
    remoteGroup.remoteUuid = id;

    // Privacy has two values where access has three: private access alone makes a group Private,
    // so an invite-only group counts as Public here.
    const SyncedFilter::AccessType accessType = groupAccessFromApi(apiGroup.accessLevel());
    const Group::Privacy privacy
            = accessType == SyncedFilter::PrivateAccess ? Group::Private : Group::Public;

    // The pool holds the group for an id. A group already there is updated in place, so whoever
    // keeps a pointer to it sees the new values; a new object is made and inserted only when the
    // id is unknown or its entry is not a SharedGroup. The result refers to the pool's object and
    // does not get one of its own.
    RemoteGroupPool *pool = RemoteGroupPool::instance();
    SharedGroup *group = nullptr;
    if (pool->exists(id))
        group = qobject_cast<SharedGroup *>(pool->fetch(id));
    if (!group) {
        group = new SharedGroup(name, nullptr, nullptr, nullptr);
        pool->insert(id, group);
    }

    group->setAccessType(accessType);
    group->setName(name);
    group->setIsOwner(role == Group::Owner);
    group->setOwnerWebProfile(ownerProfile);
    group->setRole(role);
    group->setPrivacy(privacy);
    group->setCreated(DateUtils::fromISO8601(apiGroup.created()));
    group->setLink(QUrl(apiGroup.link(), QUrl::TolerantMode));
    // A missing list or text is set to empty instead of being skipped. The group may come from the
    // pool, and skipping would leave the tags or the description of an earlier conversion in
    // place.
    group->setTags(apiGroup.tagsHasValue() ? QStringList(apiGroup.tags().toList()) : QStringList());
    group->setDescription(apiGroup.descriptionHasValue() ? apiGroup.description() : QString());
    group->setWebpage(apiGroup.webpage());
    // Passing states are cleared for the same reason: a group from the pool may still carry them.
    // If they still apply, they have to be set again after the conversion.
    group->setFrozen(false);
    group->setSpaceWarning(false);
    group->setStatuses({});
    group->setUuid(id);
    remoteGroup.group = group;

    const Settings *settings = Settings::global();
    // The views are put together afresh on each conversion, so a changed setting takes effect with
    // the next one. Documents is there in any case, Overview comes before it and Members after it
    // when their settings are on.
    QList<Filter::View> views;
    if (settings->value(Settings::Feature_GroupsShowOverview).toBool())
        views.append(Filter::View(Filter::View::WebPage, groupViewTitle("Overview"),
                                  groupWebPage(QStringLiteral("overview"), id), {}));
    views.append(Filter::View(Filter::View::DocumentList, groupViewTitle("Documents"), QUrl()));
    if (settings->value(Settings::Feature_GroupsShowMembers).toBool())
        views.append(Filter::View(Filter::View::WebPage, groupViewTitle("Members"),
                                  groupWebPage(QStringLiteral("members"), id), {}));
    group->setViews(views);

    group->setPermissions(groupPermissionsOfRole(role));
    group->setIconName(groupIconNameFromApi(apiGroup.accessLevel()));
    group->setPrivacy(privacy);
    return remoteGroup;
}

RemoteGroup OpenApiConversionUtils::createPersonalRemoteGroup(CorvantaWebProfile::Pointer profile)
{
    // The profile is read straight away, so it must not be null here. The conversion of a shared
    // group merely passes its owner profile on.
    const SyncedFilter::SyncPolicy libraryPolicy = profile->librarySyncPolicy();
    const SyncedFilter::SyncPolicy publicationsPolicy = profile->myPublicationsSyncPolicy();

    RemoteGroup remoteGroup;
    remoteGroup.type = RemoteEnums::PersonalGroupType;
    remoteGroup.ownerUuid = profile->id();
    remoteGroup.remoteUuid = QString();

    RemoteGroupPool *pool = RemoteGroupPool::instance();
    // The personal library has no remote uuid and is kept in the pool under a null id, so this one
    // key must stay reserved for it. When the cast gives null a new library group is made and
    // inserted; otherwise the existing one is updated in place, as with shared groups.
    LibraryGroup *group = qobject_cast<LibraryGroup *>(pool->fetch(QString()));
    if (!group) {
        group = new LibraryGroup(nullptr, nullptr);
        pool->insert(QString(), group);
    }
    // The publications have a sync policy separate from the library's. The filter can be null, in
    // which case their policy is dropped.
    if (MyPublicationsFilter *publications = group->myPublicationsFilter())
        publications->setSyncPolicy(publicationsPolicy);
    group->setOwnerWebProfile(profile);
    group->setSyncPolicy(libraryPolicy);
    group->setFrozen(false);
    group->setSpaceWarning(false);
    group->setStatuses({});
    group->setUuid(QString());
    remoteGroup.group = group;

    const QVector<Filter::DetailView> detailViews {
            Filter::DetailView(1, QStringLiteral("Details"), QUrl(), false),
            Filter::DetailView(2, QStringLiteral("Notes"), QUrl(), false),
    };
    group->setViews({Filter::View(Filter::View::DocumentList, QStringLiteral("Documents"), QUrl(),
                                  detailViews)});
    // No role is looked at for the personal library: it is writable and private by definition.
    group->setPermissions(Group::ReadWrite);
    group->setIconName(QStringLiteral("personal-group"));
    group->setPrivacy(Group::Private);
    return remoteGroup;
}

OApiGroup OpenApiConversionUtils::convertRemoteGroupToOApiGroup(const RemoteGroup &remoteGroup)
{
    OApiGroup apiGroup;
    // UnsetGroupUuid marks a group without an id at the server. It must not be sent as if it were
    // a real id, so the member stays unset.
    if (remoteGroup.remoteUuid != RemoteGroup::UnsetGroupUuid)
        apiGroup.setId(remoteGroup.remoteUuid);
    apiGroup.setUrlSlug(QStringLiteral(""));
    const Group *group = remoteGroup.group;
    // Without a group object the record goes back with what has been set so far, and the caller
    // has to reckon with a record that has no name.
    if (!group)
        return apiGroup;

    apiGroup.setAccessLevel(convertAccessLevelToString(group->accessType()));
    apiGroup.setCreated(DateUtils::toISO8601(group->created()));
    // The optional members, here and below, are set only when they have content, so an empty text
    // or list is left out of the record and not sent as an empty value.
    if (!group->description().isEmpty())
        apiGroup.setDescription(group->description());
    if (!group->disciplines().isEmpty())
        apiGroup.setDisciplines(OApiDisciplinesList(group->disciplines().toVector()));
    // The link is written without a password it may contain, and with its path tidied: /a/../b
    // becomes /b.
    if (!group->link().isEmpty())
        apiGroup.setLink(
                group->link().toDisplayString(QUrl::RemovePassword | QUrl::NormalizePathSegments));
    apiGroup.setName(group->name());
    // A group without an owning profile is sent as belonging to the user's own profile. When there
    // is no profile service either, the owner goes out empty.
    QString owner = group->owningProfileId();
    if (owner.isEmpty()) {
        if (const IProfileService::Pointer profiles = IProfileService::instance())
            owner = profiles->selfUuid();
    }
    apiGroup.setOwningProfileId(owner);
    if (group->role() != Group::NoRoleSet)
        apiGroup.setRole(groupRoleToApi(group->role()));
    const Photo photo = group->photo();
    // The original picture decides whether there is a photo at all. Once it is there, the other
    // two sizes are sent along unchecked, even if one of them is empty.
    if (!photo.originalUrl().isEmpty()) {
        OApiPhoto apiPhoto;
        apiPhoto.setOriginal(photo.originalUrl().toString());
        apiPhoto.setSquare(photo.squareUrl().toString());
        apiPhoto.setStandard(photo.standardUrl().toString());
        apiGroup.setPhoto(apiPhoto);
    }
    if (!group->tags().isEmpty())
        apiGroup.setTags(OApiTagsList(group->tags().toVector()));
    if (!group->webpage().isEmpty())
        apiGroup.setWebpage(group->webpage());
    return apiGroup;
}

CorvantaWebProfile::Pointer
OpenApiConversionUtils::convertOApiProfileToLocal(const OApiProfile &apiProfile)
{
    CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setId(apiProfile.id());
    profile->setFirstName(apiProfile.firstName());
    profile->setLastName(apiProfile.lastName());
    profile->setDisplayName(apiProfile.displayName());
    profile->setLink(QUrl(apiProfile.link(), QUrl::TolerantMode));

    const QString clientData = apiProfile.clientData();
    // The API has no members for the sync policies, so they travel as JSON in the profile's client
    // data. Without client data both count as not set. With it, a missing key gives an empty text,
    // and syncPolicyFromString decides what that means.
    if (clientData.isEmpty()) {
        profile->setLibrarySyncPolicy(SyncedFilter::SyncPolicyNotSet);
        profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicyNotSet);
    } else {
        const QVariantMap data = JsonUtils::parseObject(clientData);
        profile->setLibrarySyncPolicy(SyncedFilter::syncPolicyFromString(
                data.value(QStringLiteral("sync_files")).toString()));
        profile->setMyPublicationsSyncPolicy(SyncedFilter::syncPolicyFromString(
                data.value(QStringLiteral("sync_publications")).toString()));
    }
    if (apiProfile.photoHasValue())
        profile->setPhotoUrl(QUrl(apiProfile.photo().square()));
    return profile;
}

OApiProfileAmendment OpenApiConversionUtils::convertCorvantaWebProfileToOApiProfileAmendment(
        const CorvantaWebProfile::Pointer &profile)
{
    OApiProfileAmendment amendment;
    // A missing name stays missing; its "Unknown" stand-in is for display.
    if (!profile->storedFirstName().isEmpty())
        amendment.setFirstName(profile->storedFirstName());
    if (!profile->storedLastName().isEmpty())
        amendment.setLastName(profile->storedLastName());
    // Both policies are written whatever their value, under the keys convertOApiProfileToLocal
    // reads. A key renamed on one side only would lose the user's choice on the next download.
    const QVariantMap clientData {
            {QStringLiteral("sync_files"),
             SyncedFilter::stringFromSyncPolicy(profile->librarySyncPolicy())},
            {QStringLiteral("sync_publications"),
             SyncedFilter::stringFromSyncPolicy(profile->myPublicationsSyncPolicy())},
    };
    amendment.setClientData(QString::fromUtf8(JsonUtils::formatJson(clientData, false)));
    return amendment;
}

// Annotations

#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "openapi/OApiPagePositionList.h"
#include "shared/log/ApplicationLog.h"

namespace {

OApiPosition annotationApiPosition(const QPointF &point)
{
    OApiPosition position;
    position.setX(point.x());
    position.setY(point.y());
    return position;
}

OApiPagePosition annotationApiPagePosition(int page, const QPointF &topLeft,
                                           const QPointF &bottomRight)
{
    OApiPagePosition position;
    position.setPage(page);
    position.setTopLeft(annotationApiPosition(topLeft));
    position.setBottomRight(annotationApiPosition(bottomRight));
    return position;
}

// A note is a single point and goes out as a rectangle whose two corners are that point. A
// highlight sends one entry for each rectangle of its region, in order, so one that runs over
// three lines gives three. A null annotation or one of another class gives an empty list.
OApiPagePositionList OApiAnnotationPositionsList(const Annotation::Pointer &annotation)
{
    OApiPagePositionList positions;
    if (!annotation)
        return positions;
    if (qobject_cast<const PdfNote *>(annotation.data())) {
        const PdfPoint point = annotation->position();
        positions.append(
                annotationApiPagePosition(point.pageNumber(), point.point(), point.point()));
    } else if (qobject_cast<const PdfHighlight *>(annotation.data())) {
        for (const PdfRect &rect : annotation->region())
            positions.append(annotationApiPagePosition(rect.pageNumber(), rect.rect().topLeft(),
                                                       rect.rect().bottomRight()));
    }
    return positions;
}

// Rectangles are taken as the server gives them, not normalised; a note's
// rectangle collapses to its bottom-left corner.
QList<PdfRect> annotationRegionFromApi(const OApiAnnotationResult &apiAnnotation, bool isNote)
{
    QList<PdfRect> region;
    const OApiPagePositionList positions = apiAnnotation.positions();
    for (const OApiPagePosition &position : positions) {
        const QPointF topLeft(position.topLeft().x(), position.topLeft().y());
        const QPointF bottomRight(position.bottomRight().x(), position.bottomRight().y());
        // The size is the difference of the corners and can be negative: a top left of (10, 50)
        // and a bottom right of (30, 40) give a width of 20 and a height of -10.
        QRectF rect(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(),
                    bottomRight.y() - topLeft.y());
        // A note needs a point. With the corners (10, 50) and (30, 40) the rectangle shrinks to
        // (10, 40) without size, as 50 plus the height of -10 is 40. A note whose corners
        // coincide, as this program sends it, stays as it is.
        if (isNote && (rect.width() != 0 || rect.height() != 0))
            rect = QRectF(topLeft.x(), rect.y() + rect.height(), 0, 0);
        region.append(PdfRect(quint16(position.page()), rect));
    }
    // The region must not be empty, because the conversion of a note reads its first rectangle
    // without a check. An annotation without positions gets the default rectangle for that reason.
    if (region.isEmpty()) {
        LOG_VERBOSE << "Annotation without positions field: " << apiAnnotation.id();
        region.append(PdfRect::defaultPdfRect());
    }
    return region;
}

// An absent time gives an invalid QDateTime, and the text is not parsed at all in that case.
QDateTime annotationTimeFromApi(bool present, const QString &text)
{
    return present ? DateUtils::fromISO8601(text) : QDateTime();
}

} // namespace

QColor OpenApiConversionUtils::convertApiColorToColor(const OApiColor &color)
{
    // The API's colour has no transparency: alpha is set to fully opaque here, and the way back
    // drops it. A half-transparent colour would therefore return opaque.
    return QColor(color.r(), color.g(), color.b(), 255);
}

OApiColor OpenApiConversionUtils::convertColorToApiColor(const QColor &color)
{
    OApiColor apiColor;
    apiColor.setR(color.red());
    apiColor.setG(color.green());
    apiColor.setB(color.blue());
    return apiColor;
}

RemoteAnnotation OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
        const OApiAnnotationResult &apiAnnotation)
{
    RemoteAnnotation remote;
    const QString id = apiAnnotation.id();
    const QString fileHash = apiAnnotation.filehash();
    const QDateTime created
            = annotationTimeFromApi(apiAnnotation.createdHasValue(), apiAnnotation.created());
    const QDateTime modified = annotationTimeFromApi(apiAnnotation.lastModifiedHasValue(),
                                                     apiAnnotation.lastModified());
    remote.documentRemoteId = apiAnnotation.documentId();
    const QColor color = apiAnnotation.colorHasValue()
            ? convertApiColorToColor(apiAnnotation.color())
            : Annotation::defaultColor();

    const QString type = apiAnnotation.type();
    const bool isNote = type == QLatin1String("sticky_note");
    const QList<PdfRect> region = annotationRegionFromApi(apiAnnotation, isNote);
    // The type's text decides which class is made. Any other text makes none, so the annotation
    // stays null and callers have to check for it, although the document id and the revision are
    // filled in.
    if (isNote) {
        remote.annotation
                = PdfNote::create(region.first().topLeftPoint(), fileHash, QString(), created,
                                  modified, id, QString(), color, Annotation::Linked);
    } else if (type == QLatin1String("highlight")) {
        remote.annotation = PdfHighlight::create(region, fileHash, QString(), created,
                                                 Annotation::Linked, id, color);
    }
    if (remote.annotation) {
        // Set after creation for both kinds, since the two create functions take different values:
        // the one for highlights is given no modification time, and the one for notes gets a point
        // instead of the region.
        remote.annotation->setNote(apiAnnotation.text());
        remote.annotation->setModificationTime(modified);
        remote.annotation->setRegion(region);
        remote.annotation->setProfileUuid(apiAnnotation.profileId());
    }
    // The modification time in milliseconds serves as the revision. It is also set when no
    // annotation was made, and an absent time goes in as an invalid one.
    remote.revision = DateUtils::dateTimeToMSecsSinceEpoch(modified);
    return remote;
}

OApiAnnotationUpdate OpenApiConversionUtils::createOApiAnnotationUpdateFromRemoteAnnotation(
        const RemoteAnnotation &remote)
{
    // Holds what can change in an annotation: colour, file hash, positions and text. The
    // annotation's id is not part of it, so the caller has to supply that separately. A null
    // annotation gives an update with nothing set.
    OApiAnnotationUpdate update;
    const Annotation::Pointer &annotation = remote.annotation;
    if (!annotation)
        return update;
    update.setColor(convertColorToApiColor(annotation->color(false)));
    update.setFilehash(annotation->fileHash());
    update.setPositions(OApiAnnotationPositionsList(annotation));
    update.setText(annotation->note());
    return update;
}

OApiAnnotationResult OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(
        const RemoteAnnotation &remote)
{
    OApiAnnotationResult result;
    // The privacy follows from the group alone: without a group uuid the annotation is private,
    // with one it belongs to the group. This and the document id are set even when there is no
    // annotation object.
    result.setPrivacyLevel(remote.groupUuid.isEmpty() ? QStringLiteral("private")
                                                      : QStringLiteral("group"));
    result.setDocumentId(remote.documentRemoteId);
    const Annotation::Pointer &annotation = remote.annotation;
    if (!annotation)
        return result;
    result.setProfileId(annotation->profileUuid());
    result.setId(annotation->uuid());
    if (qobject_cast<const PdfHighlight *>(annotation.data())
        || qobject_cast<const PdfNote *>(annotation.data())) {
        result.setColor(convertColorToApiColor(annotation->color(false)));
        result.setFilehash(annotation->fileHash());
        const QString created = annotation->creationTime().toString(Qt::ISODate);
        result.setCreated(created);
        result.setLastModified(created);
        result.setPositions(OApiAnnotationPositionsList(annotation));
    }
    // Whatever is not a highlight is sent as a sticky note, and only that branch sets the text.
    if (annotation->type() == Annotation::HighlightType) {
        result.setType(QStringLiteral("highlight"));
    } else {
        result.setType(QStringLiteral("sticky_note"));
        result.setText(annotation->note());
    }
    return result;
}

// Document changes to the web API

QString OpenApiConversionUtils::userDocumentKeyOfField(DocumentEnums::Field field)
{
    // The keys are those under which OApiUserDocument::toQVariant files the members, which is
    // where userDocumentChangesLocalToApi looks them up. The five identifier fields share one key,
    // so a changed DOI sends all identifiers together. A field that is not listed, such as the
    // added time, gives an empty key and is not sent as a change.
    static const QHash<DocumentEnums::Field, QString> keys {
            {DocumentEnums::TitleField, QStringLiteral("title")},
            {DocumentEnums::TypeField, QStringLiteral("type")},
            {DocumentEnums::AbstractField, QStringLiteral("abstract")},
            {DocumentEnums::DayField, QStringLiteral("day")},
            {DocumentEnums::MonthField, QStringLiteral("month")},
            {DocumentEnums::YearField, QStringLiteral("year")},
            {DocumentEnums::ChapterField, QStringLiteral("chapter")},
            {DocumentEnums::CityField, QStringLiteral("city")},
            {DocumentEnums::EditionField, QStringLiteral("edition")},
            {DocumentEnums::InstitutionField, QStringLiteral("institution")},
            {DocumentEnums::IssueField, QStringLiteral("issue")},
            {DocumentEnums::PagesField, QStringLiteral("pages")},
            {DocumentEnums::PublicationField, QStringLiteral("source")},
            {DocumentEnums::PublisherField, QStringLiteral("publisher")},
            {DocumentEnums::RevisionNumberField, QStringLiteral("revision")},
            {DocumentEnums::SeriesField, QStringLiteral("series")},
            {DocumentEnums::VolumeField, QStringLiteral("volume")},
            {DocumentEnums::CitationKeyField, QStringLiteral("citation_key")},
            {DocumentEnums::LanguageField, QStringLiteral("language")},
            {DocumentEnums::SourceTypeField, QStringLiteral("source_type")},
            {DocumentEnums::ShortTitleField, QStringLiteral("short_title")},
            {DocumentEnums::ReprintEditionField, QStringLiteral("reprint_edition")},
            {DocumentEnums::GenreField, QStringLiteral("genre")},
            {DocumentEnums::CountryField, QStringLiteral("country")},
            {DocumentEnums::SeriesEditorField, QStringLiteral("series_editor")},
            {DocumentEnums::CodeField, QStringLiteral("code")},
            {DocumentEnums::MediumField, QStringLiteral("medium")},
            {DocumentEnums::UserTypeField, QStringLiteral("user_context")},
            {DocumentEnums::DepartmentField, QStringLiteral("department")},
            {DocumentEnums::OwnerField, QStringLiteral("patent_owner")},
            {DocumentEnums::ApplicationNumberField, QStringLiteral("patent_application_number")},
            {DocumentEnums::LegalStatusField, QStringLiteral("patent_legal_status")},
            {DocumentEnums::NoteField, QStringLiteral("notes")},
            {DocumentEnums::DateAccessedField, QStringLiteral("accessed")},
            {DocumentEnums::KeywordsField, QStringLiteral("keywords")},
            {DocumentEnums::AuthorsField, QStringLiteral("authors")},
            {DocumentEnums::EditorsField, QStringLiteral("editors")},
            {DocumentEnums::TranslatorsField, QStringLiteral("translators")},
            {DocumentEnums::UrlsField, QStringLiteral("websites")},
            {DocumentEnums::ArxivIdField, QStringLiteral("identifiers")},
            {DocumentEnums::DoiField, QStringLiteral("identifiers")},
            {DocumentEnums::IsbnField, QStringLiteral("identifiers")},
            {DocumentEnums::IssnField, QStringLiteral("identifiers")},
            {DocumentEnums::PmidField, QStringLiteral("identifiers")},
            {DocumentEnums::ConfirmedField, QStringLiteral("confirmed")},
            {DocumentEnums::ReadField, QStringLiteral("read")},
            {DocumentEnums::HideFromCorvantaWebIndexField, QStringLiteral("hidden")},
            {DocumentEnums::FavouriteField, QStringLiteral("starred")},
            {DocumentEnums::TagsField, QStringLiteral("tags")},
            {DocumentEnums::PrivacyField, QStringLiteral("authored")},
    };
    return keys.value(field);
}

QVariantMap
OpenApiConversionUtils::userDocumentChangesLocalToApi(const Document::Pointer &document,
                                                      const QString &groupId,
                                                      const QList<DocumentEnums::Field> &fields)
{
    // The whole record is built even for a single changed field, so a change is converted exactly
    // as a full upload would convert it. This also truncates the document's fields. The group id
    // is in the whole record but not in the result, since no field leads to its key.
    const QVariantMap whole
            = OApiUserDocument::toQVariant(userDocumentLocalToApi(document, groupId), false);
    QVariantMap body;
    for (DocumentEnums::Field field : fields) {
        const QString key = userDocumentKeyOfField(field);
        if (key.isEmpty())
            continue;
        // A field the document has no value for was never set in the record, so its key can be
        // missing here, and the lookup then gives an invalid variant.
        QVariant value = whole.value(key);
        // An emptied field, or a value the server cannot take (an
        // incomplete date), is cleared rather than sent as empty text.
        const bool empty = !value.isValid()
                || (value.type() == QVariant::String && value.toString().isEmpty())
                || (value.type() == QVariant::Map && value.toMap().isEmpty())
                || (value.type() == QVariant::List && value.toList().isEmpty());
        // A cleared key stays in the body with a null value, which sets it apart from a key that
        // is absent because its field was not in the list. Numbers and flags do not count as
        // empty, so false is sent as false. Two identifier fields write the same entry twice with
        // the same value, which does no harm.
        body.insert(key, empty ? QVariant() : value);
        // The names' parts go with the names, in the client data.
        if (FieldDescriptor::fieldDataType(field) == FieldDescriptor::PeopleType)
            body.insert(QStringLiteral("client_data"), whole.value(QStringLiteral("client_data")));
    }
    // Empty when none of the given fields has a key, so a caller can tell from this that there is
    // nothing to send.
    return body;
}
