/*
 * Checks how Zotero items become documents. The first class wraps small field maps as API items
 * and tests the converted document one aspect at a time. The second takes one ZoteroBothItem,
 * writes it to a temporary database and also lays it out as API data, reads it through
 * zoteroReadLocally and zoteroReadFromWeb, and flattens both documents with zoteroReadValues so
 * that they compare as plain maps. Another test in that class starts from the exporter's output
 * instead of a handwritten item. Both readers return a null pointer on failure, which the tests
 * check before using the document.
 */
#include "ZoteroTestDatabase.h"
#include "common/TestRegistry.h"
#include "common/ZoteroExportedItem.h"
#include "importExport/ZoteroApiConversionUtils.h"
#include "importExport/ZoteroImportPlugin.h"
#include "importExport/ZoteroItemMapping.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// What the web library sync hands the conversion: one item as the API sends
// it, read through the same record reader.
class ZoteroApiConversionUtilsTest : public QObject
{
    Q_OBJECT

    static ZoteroApiItem zoteroItemFrom(QVariantMap data)
    {
        // The key and version stand both inside "data" and in the outer map, with the same values.
        // The map is taken by value, so the caller's copy stays as it was, and an entry the caller
        // gave under either name is replaced.
        data.insert("key", "ABCD2345");
        data.insert("version", 7);
        bool ok = false;
        QString error;
        const ZoteroApiItem item = ZoteroApiItem::fromQVariant(
                QVariantMap {{"key", "ABCD2345"}, {"version", 7}, {"data", data}}, &ok, error);
        // A failed read only warns and the item is still returned, so a row may then fail later on
        // a wrong value. The warning in the log tells the two cases apart.
        if (!ok)
            qWarning() << "item not read:" << error;
        return item;
    }

    // Builds one creator entry. A null name part leaves its key out of the map, while an empty but
    // non-null string is still sent as an empty value.
    static QVariantMap creator(const QString &type, const QString &first, const QString &last)
    {
        QVariantMap map {{"creatorType", type}};
        if (!first.isNull())
            map.insert("firstName", first);
        if (!last.isNull())
            map.insert("lastName", last);
        return map;
    }

private slots:
    void itemTypes_data()
    {
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<int>("expected");
        QTest::newRow("journalArticle") << "journalArticle" << int(DocumentEnums::JournalArticle);
        QTest::newRow("magazineArticle")
                << "magazineArticle" << int(DocumentEnums::MagazineArticle);
        // The type name has to match whatever its letter case.
        QTest::newRow("capitals") << "MAGAZINEARTICLE" << int(DocumentEnums::MagazineArticle);
        QTest::newRow("statute") << "statute" << int(DocumentEnums::Statute);
        QTest::newRow("computerProgram")
                << "computerProgram" << int(DocumentEnums::ComputerProgram);
        // Zotero's television type; the type table names it tvRecording.
        QTest::newRow("tvBroadcast") << "tvBroadcast" << int(DocumentEnums::TelevisionBroadcast);
        QTest::newRow("tvRecording") << "tvRecording" << int(DocumentEnums::TelevisionBroadcast);
        QTest::newRow("conferencePaper")
                << "conferencePaper" << int(DocumentEnums::ConferenceProceedings);
        // Item types without a document type of their own fall back to Generic rather than failing
        // the conversion.
        QTest::newRow("presentation") << "presentation" << int(DocumentEnums::Generic);
        QTest::newRow("letter") << "letter" << int(DocumentEnums::Generic);
        // The null string makes itemTypes() leave the key out, so this row stands for an item that
        // has no "itemType" entry at all.
        QTest::newRow("none") << QString() << int(DocumentEnums::Generic);
    }

    void itemTypes()
    {
        QFETCH(QString, itemType);
        QFETCH(int, expected);
        QVariantMap data;
        // isNull() rather than isEmpty() is tested here: an empty, non-null type would still be
        // inserted and would be a different case from a missing one.
        if (!itemType.isNull())
            data.insert("itemType", itemType);
        const Document::Pointer document
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(zoteroItemFrom(data));
        QCOMPARE(int(document->type()), expected);
    }

    void textFields_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        using E = DocumentEnums;
        // Both "pages" and "numPages" end in PagesField, so the first three rows fix which of them
        // wins: "12-20" beats "300", and "300" is used only when there is no "pages" entry.
        QTest::newRow("pages before numPages")
                << QVariantMap {{"pages", "12-20"}, {"numPages", "300"}} << int(E::PagesField)
                << "12-20";
        QTest::newRow("numPages without pages")
                << QVariantMap {{"numPages", "300"}} << int(E::PagesField) << "300";
        // It is the presence of "pages" that decides, not its content: an empty "pages" leaves the
        // field empty and "300" is not taken instead.
        QTest::newRow("empty pages still wins")
                << QVariantMap {{"pages", ""}, {"numPages", "300"}} << int(E::PagesField) << "";
        QTest::newRow("title") << QVariantMap {{"title", "Tides"}} << int(E::TitleField) << "Tides";
        QTest::newRow("abstract") << QVariantMap {{"abstractNote", "About tides"}}
                                  << int(E::AbstractField) << "About tides";
        QTest::newRow("place to city")
                << QVariantMap {{"place", "Lyon"}} << int(E::CityField) << "Lyon";
        QTest::newRow("publicationTitle") << QVariantMap {{"publicationTitle", "Estuaries"}}
                                          << int(E::PublicationField) << "Estuaries";
        QTest::newRow("DOI") << QVariantMap {{"DOI", "10.1000/x1"}} << int(E::DoiField)
                             << "10.1000/x1";
        // The access date has to stay the text that was sent. It is not parsed and written out
        // again, which could change its form or time zone.
        QTest::newRow("accessDate unchanged")
                << QVariantMap {{"accessDate", "2019-01-02T03:04:05Z"}} << int(E::DateAccessedField)
                << "2019-01-02T03:04:05Z";
        // An absent field gives an invalid QVariant, whose text is empty and compares equal to the
        // "" expected here.
        QTest::newRow("missing value") << QVariantMap() << int(E::PublisherField) << "";
    }

    void textFields()
    {
        QFETCH(QVariantMap, data);
        QFETCH(int, field);
        QFETCH(QString, expected);
        const Document::Pointer document
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(zoteroItemFrom(data));
        // An empty value is not held at all.
        QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::Field(field)).toString(), expected);
    }

    void creators()
    {
        // Five creators in mixed order: the editor is taken out to its own list, and the other
        // four must keep their order among themselves. The last one has a capital in its role and
        // must still land among the authors.
        const QVariantMap data {
                {"creators",
                 QVariantList {creator("author", "Jane", "Smith"), creator("editor", "John", "Doe"),
                               creator("contributor", "Ann", "Roe"),
                               // An organisation: Zotero sends "name" alone, kept
                               // as one literal name.
                               QVariantMap {{"creatorType", "author"}, {"name", "Acme Lab"}},
                               creator("Author", "Case", "Sensitive")}}};
        const Document::Pointer document
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(zoteroItemFrom(data));
        using People = QList<QStringList>;
        // Every role but editors and translators counts among the authors,
        // as the local reader counts it.
        QCOMPARE(document->fieldValue<People>(DocumentEnums::AuthorsField),
                 (People {{"Jane", "Smith"}, {"Ann", "Roe"}, {"Acme Lab"}, {"Case", "Sensitive"}}));
        QCOMPARE(document->fieldValue<People>(DocumentEnums::EditorsField),
                 (People {{"John", "Doe"}}));
        // No creator above is a translator, so an entry here would mean that a role was sorted
        // wrongly.
        QVERIFY(document->fieldValue<People>(DocumentEnums::TranslatorsField).isEmpty());
    }

    void dates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // Zero stands for a part that is not known. "March 2012" gives 2012, 3 and 0, and "2012"
        // gives 2012, 0 and 0, so a missing part must not be filled in with 1.
        QTest::newRow("iso day") << "2012-03-04" << 2012 << 3 << 4;
        QTest::newRow("month name") << "March 2012" << 2012 << 3 << 0;
        QTest::newRow("year alone") << "2012" << 2012 << 0 << 0;
        QTest::newRow("nothing") << "" << 0 << 0 << 0;
        // Text that holds no date gives the same three zeros as an empty date, not an error or a
        // partial result.
        QTest::newRow("no date at all") << "unknown" << 0 << 0 << 0;
    }

    void dates()
    {
        QFETCH(QString, date);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        const Document::Pointer document = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(
                zoteroItemFrom({{"date", date}}));
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), year);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField), month);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::DayField), day);
    }

    void addedImporterUuidTagsAndUrl()
    {
        const ZoteroApiItem item = zoteroItemFrom(
                {{"dateAdded", "2017-05-02T10:11:12Z"},
                 {"url", "http://example.org/a b"},
                 {"tags",
                  QVariantList {QVariantMap {{"tag", "tides"}}, QVariantMap {{"tag", "grass"}}}}});
        // The same item is converted twice on purpose, so that the UUIDs of the two documents can
        // be compared below.
        const Document::Pointer first
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(item);
        const Document::Pointer second
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(item);

        const QDateTime added = first->fieldValue<QDateTime>(DocumentEnums::AddedField);
        // QDateTime's equality compares moments in time, so a local time for the same moment would
        // pass too. That is why the time spec is checked on its own in the next step.
        QCOMPARE(added, QDateTime(QDate(2017, 5, 2), QTime(10, 11, 12), Qt::UTC));
        QCOMPARE(added.timeSpec(), Qt::UTC);
        QCOMPARE(first->fieldValue<int>(DocumentEnums::ImporterField),
                 int(DocumentEnums::ZoteroApiImporter));
        QVERIFY(first->isReadOnly());
        const QString uuid = first->fieldValue<QString>(DocumentEnums::UuidField);
        QVERIFY(!uuid.isEmpty());
        // Two conversions of one item must give different UUIDs, so the UUID cannot be used to
        // recognise an item that was converted before.
        QVERIFY(uuid != second->fieldValue<QString>(DocumentEnums::UuidField));
        const QStringList tags = first->tags();
        // Compared as sets because the order of the tags is not part of what is tested. A repeated
        // tag would not show up here either.
        QCOMPARE(QSet<QString>(tags.begin(), tags.end()), (QSet<QString> {"tides", "grass"}));
        QCOMPARE(first->urls().size(), 1);
        // The address has a raw space in it. Tolerant parsing accepts that and encodes it, so the
        // expected URL is built in the same mode.
        QCOMPARE(first->urls().first(), QUrl("http://example.org/a b", QUrl::TolerantMode));

        // An empty address leaves the URLs alone.
        const Document::Pointer noUrl = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(
                zoteroItemFrom({{"url", ""}}));
        QVERIFY(noUrl->urls().isEmpty());
    }
};

CORVANTA_TEST_CLASS(ZoteroApiConversionUtilsTest)

namespace {

// One Zotero item as both the local database and the web library hold it.
struct ZoteroBothItem
{
    // Needed by Q_DECLARE_METATYPE, which asks for a public default constructor, and by the export
    // test, which fills an item step by step.
    ZoteroBothItem() = default;
    // The trailing arguments have defaults, so a row may stop early. To give a later one the
    // earlier ones must be written out as {}, as the row with automatic tags does for creators and
    // bases.
    ZoteroBothItem(const QString &type, const QList<QPair<QString, QString>> &fields,
                   const QList<ZoteroTestItem::Creator> &creators = {},
                   const QList<QPair<QString, QString>> &bases = {},
                   const QStringList &tags = {}, const QStringList &automaticTags = {})
        : type(type)
        , fields(fields)
        , creators(creators)
        , bases(bases)
        , tags(tags)
        , automaticTags(automaticTags)
    { }

    QString type;
    // A list of pairs, not a map, so that the order given in a row is the order in which the
    // fields are handed to the database.
    QList<QPair<QString, QString>> fields; // as the web library gives them
    QList<ZoteroTestItem::Creator> creators;
    // Type-specific field to base field, as the database's tables list them.
    QList<QPair<QString, QString>> bases;
    // Expected in the document's tags, while those in automaticTags are expected among its
    // keywords.
    QStringList tags;
    QStringList automaticTags;
};

// The date as the local database stores it: an SQL date, then the text.
QString zoteroStoredDate(const QString &written)
{
    // Missing parts are filled with "00": "2001-03" splits into 2001 and 03, gets 00 added, and
    // becomes "2001-03-00 2001-03". The input has to be digits with dashes, year first, since a
    // month name would not be turned into a number.
    QStringList parts = written.split(QLatin1Char('-'));
    while (parts.size() < 3)
        parts.append(QStringLiteral("00"));
    return parts.join(QLatin1Char('-')) + QLatin1Char(' ') + written;
}

// Writes the item to a fresh database file and reads it back through the import plugin. It returns
// null when the commit fails or when the import does not give exactly one record.
Document::Pointer zoteroReadLocally(const ZoteroBothItem &item)
{
    // Removes the folder when the function returns. It is declared first and so destroyed last,
    // after the QFile that points into it.
    QTemporaryDir dir;
    // The subfolder has to exist before a database file can be created in it.
    QDir().mkpath(dir.filePath(QStringLiteral("Zotero")));
    const QString path = dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
    {
        // The inner block ends the database object's life before the plugin opens the same file,
        // so reader and writer do not overlap.
        ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
        database.begin();
        for (const auto &base : item.bases)
            database.addBaseFieldMapping(item.type, base.first, base.second);
        ZoteroTestItem stored;
        stored.id = 1;
        stored.type = item.type;
        for (const auto &field : item.fields) {
            // Only the field named "date" is stored in the two-part form. Every other value goes
            // in exactly as the row gives it.
            const bool isDate = field.first == QLatin1String("date");
            stored.fields.append(
                    {field.first, isDate ? zoteroStoredDate(field.second) : field.second});
        }
        stored.creators = item.creators;
        stored.tags = item.tags;
        stored.automaticTags = item.automaticTags;
        database.addItem(stored);
        if (!database.commit())
            return {};
    }
    ZoteroImportPlugin plugin;
    QFile file(path);
    const auto records
            = plugin.openAndImportDocuments(ImportJob::Pointer(), &file, true, QDateTime(), {});
    // Any count but one counts as a failure, so an item that was skipped or read twice shows up as
    // a null document instead of being hidden by first().
    return records.size() == 1 ? records.first().document : Document::Pointer();
}

// Lays the same item out as the API would and converts it. item.bases is not used here: the web
// form carries no base field table, so the conversion has to know by itself that, for example,
// "studio" means the publisher.
Document::Pointer zoteroReadFromWeb(const ZoteroBothItem &item)
{
    // The row's fields are inserted into this same map, so one named "key", "version" or
    // "itemType" would overwrite the entry set here, and of two fields with one name the last
    // would stay.
    QVariantMap data {{"key", "ABCD2345"}, {"version", 3}, {"itemType", item.type}};
    for (const auto &field : item.fields)
        data.insert(field.first, field.second);
    QVariantList creators;
    // The list keeps the order of the row, which matters because the authors are later compared in
    // order.
    for (const ZoteroTestItem::Creator &creator : item.creators)
        creators.append(QVariantMap {{"creatorType", creator.type},
                                     {"firstName", creator.firstName},
                                     {"lastName", creator.lastName}});
    data.insert("creators", creators);
    QVariantList tags;
    for (const QString &tag : item.tags)
        tags.append(QVariantMap {{"tag", tag}});
    // Automatic tags differ from the others only by "type" 1. Without that entry they would be
    // expected among the tags, not the keywords.
    for (const QString &tag : item.automaticTags)
        tags.append(QVariantMap {{"tag", tag}, {"type", 1}});
    data.insert("tags", tags);
    bool ok = false;
    QString error;
    const ZoteroApiItem read = ZoteroApiItem::fromQVariant(
            QVariantMap {{"key", "ABCD2345"}, {"version", 3}, {"data", data}}, &ok, error);
    // Gives null instead of a half-read item, so the caller's QVERIFY stops the test at the read
    // and not at some later comparison.
    if (!ok)
        return {};
    return ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(read);
}

// What the test compares: the type, the people and the named fields.
QVariantMap zoteroReadValues(const Document::Pointer &document, const QList<int> &fields)
{
    // Field values are turned into text, so a number and its string form compare alike: month 3
    // becomes "3". An unset field becomes an empty string, which differs from "0". The keys are
    // the enum names, the same ones the rows use.
    QVariantMap values;
    values.insert("type", int(document->type()));
    for (int field : fields)
        values.insert(DocumentEnums::nameFromField(DocumentEnums::Field(field)),
                      document->fieldValue<QVariant>(DocumentEnums::Field(field)).toString());
    // People are held as lists of name parts, which toString() cannot render, so they are joined
    // by hand: a first and a last name become one string with a space between. A one-part name
    // with the same text would look the same here. Both keys are added even when the lists are
    // empty.
    for (DocumentEnums::Field people : {DocumentEnums::AuthorsField, DocumentEnums::EditorsField}) {
        QStringList names;
        for (const QStringList &person : document->fieldValue<QList<QStringList>>(people))
            names.append(person.join(QLatin1Char(' ')));
        values.insert(DocumentEnums::nameFromField(people), names);
    }
    // Tags and keywords are compared as lists, so their order counts, unlike in the set comparison
    // of the first test class.
    values.insert("tags", document->tags());
    values.insert("keywords", document->keywords());
    return values;
}

} // namespace

// Lets QVariant, and with it addColumn and QFETCH, carry the struct. It has to stand outside any
// namespace and before the first use as a column type.
Q_DECLARE_METATYPE(ZoteroBothItem)

// The local database and the web library hand the same item over in two
// forms; both readers make the same document of it.
class ZoteroItemMappingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before any test function of the class runs.
    void initTestCase() { Document::initClass(); }

    // Each row gives an item, the document type, some fields as text and the authors. Only fields
    // named in the row are compared, so a field that must stay unset has to be listed with an
    // empty string, as the thesis and report rows do for the publisher.
    void bothPathsReadTheSameValues_data()
    {
        using E = DocumentEnums;
        using Creator = ZoteroTestItem::Creator;
        QTest::addColumn<ZoteroBothItem>("item");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("expected"); // field name -> text
        QTest::addColumn<QStringList>("authors");

        // The roles "director" and "castMember" have to count among the authors on both paths, in
        // the order given. Studio and format reach their fields through the base mapping locally
        // and by their own names from the web.
        QTest::newRow("video recording")
                << ZoteroBothItem {"videoRecording",
                                   {{"title", "Reef"},
                                    {"studio", "Blue Films"},
                                    {"videoRecordingFormat", "DVD"}},
                                   {Creator {"Ann", "Lee", "director"},
                                    Creator {"Bob", "Ray", "castMember"}},
                                   {{"studio", "publisher"}, {"videoRecordingFormat", "medium"}}}
                << int(E::Generic)
                << QVariantMap {{"PublisherField", "Blue Films"}, {"MediumField", "DVD"}}
                << QStringList {"Ann Lee", "Bob Ray"};
        // Three type-specific names in one item, each with a different base field. The program
        // title must end in the publication and leave the item's own title alone.
        QTest::newRow("radio broadcast") << ZoteroBothItem {"radioBroadcast",
                                                            {{"title", "Tides"},
                                                             {"programTitle", "Sea Hour"},
                                                             {"network", "Wave FM"},
                                                             {"audioRecordingFormat", "MP3"}},
                                                            {Creator {"Cy", "Moe", "director"}},
                                                            {{"programTitle", "publicationTitle"},
                                                             {"network", "publisher"},
                                                             {"audioRecordingFormat", "medium"}}}
                                         << int(E::Generic)
                                         << QVariantMap {{"PublicationField", "Sea Hour"},
                                                         {"PublisherField", "Wave FM"},
                                                         {"MediumField", "MP3"}}
                                         << QStringList {"Cy Moe"};
        QTest::newRow("dataset repository and format")
                << ZoteroBothItem {"dataset",
                                   {{"title", "Cores"},
                                    {"repository", "Zenodo"},
                                    {"format", "CSV"}},
                                   {},
                                   {{"repository", "publisher"}, {"format", "medium"}}}
                << int(E::Generic)
                << QVariantMap {{"PublisherField", "Zenodo"}, {"MediumField", "CSV"}}
                << QStringList();
        QTest::newRow("presentation session")
                << ZoteroBothItem {"presentation",
                                   {{"title", "Talk"}, {"sessionTitle", "Soils II"}},
                                   {Creator {"Di", "Fox", "presenter"}},
                                   {{"sessionTitle", "publicationTitle"}}}
                << int(E::Generic) << QVariantMap {{"PublicationField", "Soils II"}}
                << QStringList {"Di Fox"};
        QTest::newRow("podcast file type")
                << ZoteroBothItem {"podcast",
                                   {{"title", "Ep"}, {"audioFileType", "OGG"}},
                                   {},
                                   {{"audioFileType", "medium"}}}
                << int(E::Generic) << QVariantMap {{"MediumField", "OGG"}} << QStringList();
        QTest::newRow("interview medium")
                << ZoteroBothItem {"interview",
                                   {{"title", "Q"}, {"interviewMedium", "Phone"}},
                                   {},
                                   {{"interviewMedium", "medium"}}}
                << int(E::Generic) << QVariantMap {{"MediumField", "Phone"}} << QStringList();
        // "status" has no base field entry, so both readers have to know it by its own name.
        QTest::newRow("standard status")
                << ZoteroBothItem {"standard", {{"title", "ISO"}, {"status", "withdrawn"}}, {}, {}}
                << int(E::Generic) << QVariantMap {{"LegalStatusField", "withdrawn"}}
                << QStringList();
        // The base table maps "university" to "publisher", yet the value belongs in the
        // institution. Following the base field blindly would fill PublisherField, which this row
        // requires to be empty.
        QTest::newRow("thesis university")
                << ZoteroBothItem {"thesis",
                                   {{"title", "Mud"}, {"university", "Leeds"}},
                                   {},
                                   {{"university", "publisher"}}}
                << int(E::Thesis)
                << QVariantMap {{"InstitutionField", "Leeds"}, {"PublisherField", ""}}
                << QStringList();
        QTest::newRow("report institution")
                << ZoteroBothItem {"report",
                                   {{"title", "Silt"}, {"institution", "NERC"}},
                                   {},
                                   {{"institution", "publisher"}}}
                << int(E::Report)
                << QVariantMap {{"InstitutionField", "NERC"}, {"PublisherField", ""}}
                << QStringList();
        // The number of a report goes to RevisionNumberField, although its base field is the plain
        // "number".
        QTest::newRow("report number")
                << ZoteroBothItem {"report",
                                   {{"title", "Silt"}, {"reportNumber", "R-12"}},
                                   {},
                                   {{"reportNumber", "number"}}}
                << int(E::Report) << QVariantMap {{"RevisionNumberField", "R-12"}}
                << QStringList();
        // The local form is "2001-03-00 2001-03", so the "00" must be read as no day. DayField is
        // expected to be empty, and a stored zero would show as "0" and fail.
        QTest::newRow("month without a day")
                << ZoteroBothItem {"journalArticle", {{"title", "A"}, {"date", "2001-03"}}, {}, {}}
                << int(E::JournalArticle)
                << QVariantMap {{"YearField", "2001"}, {"MonthField", "3"}, {"DayField", ""}}
                << QStringList();
        QTest::newRow("television broadcast")
                << ZoteroBothItem {"tvBroadcast", {{"title", "News"}}, {}, {}}
                << int(E::TelevisionBroadcast) << QVariantMap {{"TitleField", "News"}}
                << QStringList();
        // Each labelled line of "extra" fills its own field, and the last line, which has no
        // label, must not disturb the four before it.
        QTest::newRow("labelled extra lines")
                << ZoteroBothItem {"document",
                                   {{"title", "Leaflet"},
                                    {"extra",
                                     "Publication Title: Soil News\nISBN: 978-1\nSeries: "
                                     "Mud\nEdition: 2\nnot a label"}},
                                   {},
                                   {}}
                << int(E::Generic)
                << QVariantMap {{"PublicationField", "Soil News"},
                                {"IsbnField", "978-1"},
                                {"SeriesField", "Mud"},
                                {"EditionField", "2"}}
                << QStringList();
        // The item's own ISBN "111" stays; a labelled line may only fill a field that would
        // otherwise be empty.
        QTest::newRow("extra does not replace a field")
                << ZoteroBothItem {"book",
                                   {{"title", "B"}, {"ISBN", "111"}, {"extra", "ISBN: 222"}},
                                   {},
                                   {}}
                << int(E::Book) << QVariantMap {{"IsbnField", "111"}} << QStringList();
        // Two fields of one item never overwrite each other in one field.
        for (const bool publisherFirst : {true, false}) {
            // Run in both orders, so that the result cannot depend on which field is read last.
            // The order reaches only the local reader: the web form is a QVariantMap, which sorts
            // its entries by name.
            QList<QPair<QString, QString>> values {{"publisher", "Wiley-VCH"},
                                                   {"legislativeBody", "House"}};
            if (!publisherFirst)
                std::reverse(values.begin(), values.end());
            // Added after the reversal, so the title stays first in both rows and only the other
            // two trade places.
            values.prepend({"title", "Hearing"});
            QTest::addRow("hearing, %s first", publisherFirst ? "publisher" : "legislative body")
                    << ZoteroBothItem {"hearing", values, {}, {{"legislativeBody", "authority"}}}
                    << int(E::Hearing)
                    << QVariantMap {{"PublisherField", "Wiley-VCH"}, {"InstitutionField", "House"}}
                    << QStringList();
        }
        // The same field and base as in the hearing rows, but on a bill the legislative body goes
        // to the publisher and the institution stays empty. A rule for this field has to look
        // beyond its name.
        QTest::newRow("bill legislative body")
                << ZoteroBothItem {"bill",
                                   {{"title", "Bill"}, {"legislativeBody", "Senate"}},
                                   {},
                                   {{"legislativeBody", "authority"}}}
                << int(E::Bill)
                << QVariantMap {{"PublisherField", "Senate"}, {"InstitutionField", ""}}
                << QStringList();
        // A type Zotero lacks leaves as a document with a line naming it.
        QTest::newRow("working paper named in extra")
                << ZoteroBothItem {"document",
                                   {{"title", "Paper"},
                                    {"extra", "City: Oslo\nDocument Type: Working Paper"}},
                                   {},
                                   {}}
                << int(E::WorkingPaper) << QVariantMap {{"CityField", "Oslo"}} << QStringList();
        // The type line counts only on an item of type "document". A book stays a book whatever
        // its "extra" says.
        QTest::newRow("type line beside a type of Zotero's own")
                << ZoteroBothItem {"book",
                                   {{"title", "Book"}, {"extra", "Document Type: Working Paper"}},
                                   {},
                                   {}}
                << int(E::Book) << QVariantMap() << QStringList();
        // "Leaflet" is no known document type, so the item keeps Generic, as it would without the
        // line.
        QTest::newRow("type line naming no type")
                << ZoteroBothItem {"document",
                                   {{"title", "Leaflet"}, {"extra", "Document Type: Leaflet"}},
                                   {},
                                   {}}
                << int(E::Generic) << QVariantMap() << QStringList();
        // The kind of work, in the field each item type keeps it in; the
        // database maps each of those to the base field "type".
        const struct
        {
            // One entry per item type: the type name, the name of the field that holds its kind,
            // and the document type expected from it.
            const char *itemType;
            const char *field;
            E::Type type;
        } kinds[] = {
                {"document", "type", E::Generic},
                {"dataset", "type", E::Generic},
                {"standard", "type", E::Generic},
                {"report", "reportType", E::Report},
                {"film", "genre", E::Film},
                {"preprint", "genre", E::Generic},
                {"webpage", "websiteType", E::WebPage},
                {"blogPost", "websiteType", E::Generic},
                {"letter", "letterType", E::Generic},
                {"manuscript", "manuscriptType", E::Generic},
                {"map", "mapType", E::Generic},
                {"presentation", "presentationType", E::Generic},
                {"forumPost", "postType", E::Generic},
        };
        for (const auto &kind : kinds) {
            const QString field = QString::fromLatin1(kind.field);
            QList<QPair<QString, QString>> bases;
            // A field already called "type" is the base field itself and needs no mapping. For a
            // report, "reportType" is mapped to "type"; for a dataset, nothing is added.
            if (field != QLatin1String("type"))
                bases.append({field, "type"});
            // The row name joins the two, as in "report reportType", which keeps the rows apart
            // where item types share a field name such as "genre". UserTypeField is listed as
            // empty because the kind must not end up there as well.
            QTest::addRow("%s %s", kind.itemType, kind.field)
                    << ZoteroBothItem {kind.itemType, {{"title", "Kind"}, {field, "Leaflet"}}, {},
                                       bases}
                    << int(kind.type)
                    << QVariantMap {{"SourceTypeField", "Leaflet"}, {"UserTypeField", ""}}
                    << QStringList();
        }
        // A thesis's type is its degree, kept where it always went, even
        // though the database maps it to "type" as well.
        QTest::newRow("thesis type")
                << ZoteroBothItem {"thesis",
                                   {{"title", "Mud"}, {"thesisType", "PhD"}},
                                   {},
                                   {{"thesisType", "type"}}}
                << int(E::Thesis) << QVariantMap {{"SourceTypeField", ""}, {"UserTypeField", "PhD"}}
                << QStringList();
        // Another field the database maps to "type" is not a kind: the web
        // library, naming fields by item type, would not give it as one.
        QTest::newRow("another field the database maps to type")
                << ZoteroBothItem {"report",
                                   {{"title", "Silt"}, {"category", "internal"}},
                                   {},
                                   {{"category", "type"}}}
                << int(E::Report) << QVariantMap {{"SourceTypeField", ""}} << QStringList();
        // In "extra" a "type" line is an item type for citation styles; the
        // export's own "Type of Work" line is the kind, where the item has
        // none of its own.
        QTest::newRow("extra type line is not the kind")
                << ZoteroBothItem {"document",
                                   {{"title", "Cores"}, {"extra", "type: dataset\ngenre: Survey"}},
                                   {},
                                   {}}
                << int(E::Generic) << QVariantMap {{"SourceTypeField", ""}} << QStringList();
        // Here the item has no "type" field, so the labelled line supplies the kind. The document
        // stays Generic, since the line gives a kind and not a document type.
        QTest::newRow("extra Type of Work line of an earlier export")
                << ZoteroBothItem {"document",
                                   {{"title", "Leaflet"}, {"extra", "Type of Work: Pamphlet"}},
                                   {},
                                   {}}
                << int(E::Generic) << QVariantMap {{"SourceTypeField", "Pamphlet"}}
                << QStringList();
        // The kind in "reportType" goes before the labelled line, the same precedence that the
        // ISBN row shows for other fields.
        QTest::newRow("own kind before the extra line")
                << ZoteroBothItem {"report",
                                   {{"title", "Silt"},
                                    {"reportType", "Memo"},
                                    {"extra", "Type of Work: Pamphlet"}},
                                   {},
                                   {{"reportType", "type"}}}
                << int(E::Report) << QVariantMap {{"SourceTypeField", "Memo"}} << QStringList();
        // No tags appear in the expected columns: the test body takes them from the item, "mud" as
        // the tag and "auto" as the keyword.
        QTest::newRow("automatic tags are keywords")
                << ZoteroBothItem {"book", {{"title", "B"}}, {}, {}, {"mud"}, {"auto"}}
                << int(E::Book) << QVariantMap() << QStringList();
    }

    // What the export writes of a document's kind comes back into the same
    // field from the local database and from the web library alike.
    void exportedKindComesBackOnBothPaths_data()
    {
        using E = DocumentEnums;
        QTest::addColumn<int>("type");
        // The rows are named after the enum keys. valueToKey needs the exact enum value, and it
        // gives a null pointer for one it does not know.
        const QMetaEnum types = QMetaEnum::fromType<E::Type>();
        for (E::Type type : {E::Generic, E::WorkingPaper, E::Report, E::Film, E::WebPage,
                             E::Thesis, E::JournalArticle})
            QTest::newRow(types.valueToKey(type)) << int(type);
    }

    // A round trip: a document is exported, its properties are turned into a ZoteroBothItem, and
    // that item is read back on both paths. The document type and both type fields must survive,
    // whether the kind travels in a field of its own or by some other property.
    void exportedKindComesBackOnBothPaths()
    {
        using E = DocumentEnums;
        QFETCH(int, type);
        const Document::Pointer document = Document::create(QString());
        document->setType(E::Type(type));
        document->setFieldValue(E::TitleField, QStringLiteral("Kind"));
        document->setFieldValue(E::SourceTypeField, QStringLiteral("Pamphlet"));
        // A thesis carries two values at once, the degree in UserTypeField and the kind in
        // SourceTypeField. The export has to keep them apart, because both are checked after the
        // reading.
        if (type == E::Thesis)
            document->setFieldValue(E::UserTypeField, QStringLiteral("PhD"));
        bool found = false;
        const QVariantMap properties = zoteroExportedItem(document, &found);
        // Stops here if the exported item was not found, since the properties could not be relied
        // on below.
        QVERIFY(found);
        const QString itemType = properties.value("itemType").toString();

        ZoteroBothItem item;
        item.type = itemType;
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            // The type is passed on in item.type, and both readers set it from there, so it must
            // not appear as a field too. Values are taken as text, so this suits plain properties
            // only, not lists or maps.
            if (it.key() != QLatin1String("itemType"))
                item.fields.append({it.key(), it.value().toString()});
        }
        // The database maps the type's kind field to the base field, as
        // Zotero's own tables do.
        const QString kind = ZoteroItemMapping::kindFieldName(itemType);
        // No mapping is added when the item type has no kind field or when that field is already
        // the base field "type".
        if (!kind.isEmpty() && kind != QLatin1String("type"))
            item.bases.append({kind, QStringLiteral("type")});
        const QList<int> fields {E::SourceTypeField, E::UserTypeField};
        const Document::Pointer local = zoteroReadLocally(item);
        // QVERIFY leaves the function when it fails, so a null document never reaches
        // zoteroReadValues, which uses the pointer unchecked.
        QVERIFY(local);
        const Document::Pointer web = zoteroReadFromWeb(item);
        QVERIFY(web);
        const QVariantMap fromWeb = zoteroReadValues(web, fields);
        // Once the two maps are equal, the checks that follow need to look only at the web result
        // to cover both readers.
        QCOMPARE(zoteroReadValues(local, fields), fromWeb);
        QCOMPARE(fromWeb.value("type").toInt(), type);
        QCOMPARE(fromWeb.value("SourceTypeField").toString(), QStringLiteral("Pamphlet"));
        // For the other types the field must stay empty, so a kind that slipped into UserTypeField
        // on the way back is caught here.
        QCOMPARE(fromWeb.value("UserTypeField").toString(),
                 type == E::Thesis ? QStringLiteral("PhD") : QString());
    }

    // Builds one map of wanted values from the row and holds each reader's result against it.
    void bothPathsReadTheSameValues()
    {
        QFETCH(ZoteroBothItem, item);
        QFETCH(int, type);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, authors);
        QList<int> fields;
        // The names in a row must be exact enum keys, because keyToValue returns -1 for a name it
        // does not know and no real field would then be read.
        for (const QString &name : expected.keys())
            fields.append(QMetaEnum::fromType<DocumentEnums::Field>().keyToValue(qPrintable(name)));
        // Maps are equal only if they have the same keys, so every entry that zoteroReadValues
        // adds by itself has to be added here as well. A new entry there needs its match in this
        // list.
        QVariantMap wanted = expected;
        wanted.insert("type", type);
        wanted.insert("AuthorsField", authors);
        // Always an empty list, so no row may contain an editor unless a column for editors is
        // added.
        wanted.insert("EditorsField", QStringList());
        wanted.insert("tags", item.tags);
        wanted.insert("keywords", item.automaticTags);

        const Document::Pointer local = zoteroReadLocally(item);
        QVERIFY(local);
        const Document::Pointer web = zoteroReadFromWeb(item);
        QVERIFY(web);
        // Each result is compared with the wanted values and not only with the other one, so two
        // readers that agree on a wrong value still fail.
        QCOMPARE(zoteroReadValues(local, fields), wanted);
        QCOMPARE(zoteroReadValues(web, fields), wanted);
    }
};

// The moc include at the end is needed because the Q_OBJECT classes are defined in a source file.
// One include serves both test classes, and each class is registered separately.
CORVANTA_TEST_CLASS(ZoteroItemMappingTest)
#include "tst_ZoteroApiConversionUtils.moc"
