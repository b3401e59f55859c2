/*
 * Checks how library documents become Zotero item properties, in two stages. First come the maps
 * the mapping util builds from a document alone, then those maps once they are fitted to the
 * fields and creator types an item type really has. Most checks are table driven: a slot ending in
 * _data fills the rows, and Qt Test runs the slot of the same name once for each row, reading the
 * columns back by name. The helpers at the top build a document from a type number and a list of
 * field values, and spell out the creators and tags expected in return. Two checks walk whole
 * ranges of types against the published schema instead of listing results by hand, and the last
 * ones cover the turning of notes into HTML.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/ZoteroExportedItem.h"

#include "data/Document.h"
#include "importExport/ZoteroItemMapping.h"
#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"
#include "services/farewell/ZoteroItemType.h"

#include <QMetaEnum>
#include <QtTest>

namespace {

using FarewellFieldValues = QList<QPair<DocumentEnums::Field, QVariant>>;

// Each inner list is one person, given names first and the last name at the end; a single entry is
// a last name alone. The list has to be wrapped with fromValue because QVariant has no constructor
// of its own for a list of string lists.
QVariant farewellPeople(const QList<QStringList> &people)
{
    // The stored type is exactly a list of string lists, so code that reads a people field back
    // must ask the QVariant for that same type.
    return QVariant::fromValue(people);
}

// A record of the type with these values on top of a new record's own.
Document::Pointer farewellDocument(int type, const FarewellFieldValues &values)
{
    // Since create() may put values of its own into the record, the expected maps of the rows also
    // show that none of those leak into the export.
    Document::Pointer document = Document::create();
    // The type is set before the values, and by a cast from int. A number with no enumerator, such
    // as 1001, therefore gets into the document as it is, which the rows for unknown types depend
    // on.
    document->setFieldValue(DocumentEnums::TypeField,
                            QVariant::fromValue(DocumentEnums::Type(type)));
    // Values are set in the order of the row's list. Tags and keywords take their own setters,
    // which want a string list, so a row must give a QStringList for these two fields; the rest go
    // through the general setter as they stand.
    for (const auto &value : values) {
        if (value.first == DocumentEnums::TagsField)
            document->setTags(value.second.toStringList());
        else if (value.first == DocumentEnums::KeywordsField)
            document->setKeywords(value.second.toStringList());
        else
            document->setFieldValue(value.first, value.second);
    }
    return document;
}

// The arguments run last name before first name, the reverse of the order in farewellPeople, so
// take care when copying a person from one to the other. Both name keys are present even for a
// person with one name, whose first name is then an empty string and not a missing key.
QVariantMap farewellCreator(const QString &role, const QString &last, const QString &first)
{
    return {{"creatorType", role}, {"lastName", last}, {"firstName", first}};
}

// A plain tag has the one key "tag". An entry made from a keyword also has a "type" key, so the
// two compare as different even when their text is the same.
QVariantMap farewellTag(const QString &tag)
{
    return {{"tag", tag}};
}

} // namespace

// Needed for this list type to be a column of a test table and to be fetched again. It must stand
// at global scope, outside the unnamed namespace, and ahead of the class whose slots use the type.
// The alias also matters: written out in full, the comma inside QPair would split the macro's
// argument.
Q_DECLARE_METATYPE(FarewellFieldValues)

// The Zotero properties of library documents, type by type.
class FarewellMappingsTest : public QObject
{
    Q_OBJECT

private slots:
    // One row for each library type, plus a number outside the enumeration. Several types may
    // share an item type: Generic, WorkingPaper and 1001 all end as "document".
    void itemTypes_data()
    {
        // The column is an int and not the enumeration, so that a row can hold a number that is no
        // enumerator.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("itemType");
        const QList<QPair<int, QString>> rows {
                {DocumentEnums::Generic, "document"},
                {DocumentEnums::Bill, "bill"},
                {DocumentEnums::Book, "book"},
                {DocumentEnums::BookSection, "bookSection"},
                {DocumentEnums::Case, "case"},
                {DocumentEnums::ComputerProgram, "computerProgram"},
                {DocumentEnums::ConferenceProceedings, "conferencePaper"},
                {DocumentEnums::EncyclopediaArticle, "encyclopediaArticle"},
                {DocumentEnums::Film, "film"},
                {DocumentEnums::Hearing, "hearing"},
                {DocumentEnums::JournalArticle, "journalArticle"},
                {DocumentEnums::MagazineArticle, "magazineArticle"},
                // The service refuses "newsPaperArticle", and with it the batch.
                {DocumentEnums::NewspaperArticle, "newspaperArticle"},
                {DocumentEnums::Patent, "patent"},
                {DocumentEnums::Report, "report"},
                {DocumentEnums::Statute, "statute"},
                {DocumentEnums::Thesis, "thesis"},
                {DocumentEnums::TelevisionBroadcast, "tvBroadcast"},
                {DocumentEnums::WebPage, "webpage"},
                {DocumentEnums::WorkingPaper, "document"},
                {1001, "document"},
        };
        // The number is part of the row's name because the item type alone would repeat:
        // "document" stands for three rows, one of which is named "document1001". With distinct
        // names a failing row can be told apart and run by itself.
        for (const auto &row : rows)
            QTest::newRow(qPrintable(row.second + QString::number(row.first)))
                    << row.first << row.second;
    }

    // The item type is asked for in two ways, straight from docTypeMapping and as the "itemType"
    // entry of the built map, so the two cannot drift apart unnoticed.
    void itemTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, itemType);
        // No values are given at all, so a document without even a title has to map successfully;
        // only the type is needed here.
        const Document::Pointer document = farewellDocument(type, {});
        QCOMPARE(FarewellQrvToZoteroMappingsUtil::docTypeMapping(document), itemType);
        // The result is a pair: first says whether the mapping succeeded, second holds the
        // properties. For 1001 the flag must be true as well, so an unknown type falls back to
        // "document" and is no failure.
        const auto mapped = FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(document);
        QVERIFY(mapped.first);
        QCOMPARE(mapped.second.value("itemType").toString(), itemType);
    }

    // These rows show the first stage only, before the item type's schema is applied. The expected
    // map is complete: a key that a row leaves out must be absent from the result, not merely
    // empty.
    void propertyMaps_data()
    {
        // The column names are what QFETCH looks up in propertyMaps, so a name changed here has to
        // be changed there too.
        QTest::addColumn<int>("type");
        QTest::addColumn<FarewellFieldValues>("values");
        QTest::addColumn<QVariantMap>("expected");
        using D = DocumentEnums;

        // A shared field the type has no own row for goes under its own
        // name here; the schema moves it to the extra text or leaves it out.
        QTest::newRow("journal article: values as text")
                << int(D::JournalArticle)
                << FarewellFieldValues {{D::TitleField, "Grasses"},
                                        {D::YearField, 2004},
                                        {D::VolumeField, "12"},
                                        {D::DoiField, "10.1000/xyz"},
                                        {D::CityField, "Leeds"},
                                        {D::AuthorsField, farewellPeople({{"Ann", "Holloway"}, {"Kingsley"}})}}
                << QVariantMap {{"itemType", "journalArticle"},
                                {"title", "Grasses"},
                                {"date", "2004"},
                                {"volume", "12"},
                                {"DOI", "10.1000/xyz"},
                                {"place", "Leeds"},
                                {"creators",
                                 QVariantList {farewellCreator("author", "Holloway", "Ann"),
                                               farewellCreator("author", "Kingsley", "")}}};
        // An empty title must leave the key out altogether; a "title" holding an empty string
        // would make the maps differ. The other field shows that the rest of the record is still
        // mapped.
        QTest::newRow("present but empty title gives no title")
                << int(D::Book) << FarewellFieldValues {{D::TitleField, ""}, {D::IsbnField, "123"}}
                << QVariantMap {{"itemType", "book"}, {"ISBN", "123"}};
        // A case has its own names for title, year and pages: "caseName", "dateDecided" and
        // "firstPage". The DOI has no such row and keeps the shared name.
        QTest::newRow("case") << int(D::Case)
                              << FarewellFieldValues {{D::TitleField, "Roe"},
                                                      {D::YearField, 1973},
                                                      {D::PagesField, "113"},
                                                      {D::DoiField, "10.1/c"}}
                              << QVariantMap {{"itemType", "case"},
                                              {"caseName", "Roe"},
                                              {"dateDecided", "1973"},
                                              {"firstPage", "113"},
                                              {"DOI", "10.1/c"}};
        // The revision number has no property here and becomes a labelled line in "extra", where
        // the label depends on the type: "Statute Number" for a statute, plain "Number" for a
        // working paper. The city is still "place" at this stage; the schema later moves it to
        // "extra" for this type.
        QTest::newRow("statute") << int(D::Statute)
                                 << FarewellFieldValues {{D::TitleField, "Clean Air Act"},
                                                         {D::YearField, 1970},
                                                         {D::CityField, "Washington"},
                                                         {D::RevisionNumberField, "88-206"}}
                                 << QVariantMap {
                                            {"itemType", "statute"},
                                            {"nameOfAct", "Clean Air Act"},
                                            {"dateEnacted", "1970"},
                                            {"place", "Washington"},
                                            {"extra", "Statute Number: 88-206"}};
        // Two lines share "extra", divided by a newline, and their order counts because the text
        // is compared whole: the document type first, then the number.
        QTest::newRow("working paper") << int(D::WorkingPaper)
                                       << FarewellFieldValues {{D::TitleField, "Draft"},
                                                               {D::CityField, "Oslo"},
                                                               {D::RevisionNumberField, "7"}}
                                       << QVariantMap {{"itemType", "document"},
                                                       {"title", "Draft"},
                                                       {"place", "Oslo"},
                                                       // Zotero has no such type: a line
                                                       // names it for the way back.
                                                       {"extra",
                                                        "Document Type: Working "
                                                        "Paper\nNumber: 7"}};
        // The DOI is expected under its own key although nothing else but the title is set, so it
        // must not hang on some other field being present.
        QTest::newRow("generic with only a DOI")
                << int(D::Generic)
                << FarewellFieldValues {{D::TitleField, "Note"}, {D::DoiField, "10.9/g"}}
                << QVariantMap {{"itemType", "document"}, {"title", "Note"}, {"DOI", "10.9/g"}};
        // Authors become creators of type "programmer", in the order given. The editor is left out
        // entirely: no creator entry, and no line in "extra" either.
        QTest::newRow("computer program: programmers, no editor")
                << int(D::ComputerProgram)
                << FarewellFieldValues {{D::TitleField, "Tool"},
                                        {D::AuthorsField,
                                         farewellPeople({{"Ada", "Byron"}, {"Alan", "Turing"}})},
                                        {D::EditorsField, farewellPeople({{"Grace", "Hopper"}})},
                                        {D::PagesField, "12"}}
                << QVariantMap {{"itemType", "computerProgram"},
                                {"title", "Tool"},
                                {"creators",
                                 QVariantList {farewellCreator("programmer", "Byron", "Ada"),
                                               farewellCreator("programmer", "Turing", "Alan")}},
                                {"pages", "12"}};
        // The last part of a name is the last name and the parts before it are joined with a
        // space, so three parts give a first name of two words. A person with one part gets an
        // empty first name. Authors come before editors in the one list.
        QTest::newRow("one author, two editors, three-part name")
                << int(D::JournalArticle)
                << FarewellFieldValues {{D::TitleField, "T"},
                                        {D::AuthorsField,
                                         farewellPeople({{"Mary", "Ann", "Evans"}})},
                                        {D::EditorsField, farewellPeople({{"Eve", "Ng"}, {"Li"}})}}
                << QVariantMap {{"itemType", "journalArticle"},
                                {"title", "T"},
                                {"creators",
                                 QVariantList {farewellCreator("author", "Evans", "Mary Ann"),
                                               farewellCreator("editor", "Ng", "Eve"),
                                               farewellCreator("editor", "Li", "")}}};
        // The editors must not depend on there being authors: with none, the list begins with the
        // editor.
        QTest::newRow("editors without authors are exported")
                << int(D::Book)
                << FarewellFieldValues {{D::TitleField, "Collected"},
                                        {D::EditorsField, farewellPeople({{"Eve", "Ng"}})}}
                << QVariantMap {
                           {"itemType", "book"},
                           {"title", "Collected"},
                           {"creators", QVariantList {farewellCreator("editor", "Ng", "Eve")}}};
        // A thesis takes no editors, and as there is no other person the whole "creators" key is
        // missing, not an empty list. The department has no property and goes to "extra" under its
        // label.
        QTest::newRow("thesis: no editors, one language")
                << int(D::Thesis)
                << FarewellFieldValues {{D::TitleField, "Th"},
                                        {D::LanguageField, "en"},
                                        {D::EditorsField, farewellPeople({{"Eve", "Ng"}})},
                                        {D::DepartmentField, "Botany"}}
                << QVariantMap {{"itemType", "thesis"},
                                {"title", "Th"},
                                {"language", "en"},
                                {"extra", "Department: Botany"}};
        // The tags go in as b, a and are expected as a, b, so the result does not follow the order
        // of entry. A change in that order would fail this row although the same tags are present.
        QTest::newRow("tags without keywords are exported")
                << int(D::Report)
                << FarewellFieldValues {{D::TitleField, "R"},
                                        {D::TagsField, QStringList {"b", "a"}}}
                << QVariantMap {{"itemType", "report"},
                                {"title", "R"},
                                {"tags", QVariantList {farewellTag("a"), farewellTag("b")}}};
        // The tag "a" and the keyword "a" both stay, which makes three entries: the two tags
        // first, then the keyword. Merging equal texts would lose the mark that sets the keyword
        // apart.
        QTest::newRow("tags then keywords, repeats kept")
                << int(D::Report)
                << FarewellFieldValues {{D::TitleField, "R"},
                                        {D::TagsField, QStringList {"a", "b"}},
                                        {D::KeywordsField, QStringList {"a"}}}
                << QVariantMap {{"itemType", "report"},
                                {"title", "R"},
                                // A keyword is marked as Zotero marks its automatic tags.
                                {"tags",
                                 QVariantList {farewellTag("a"), farewellTag("b"),
                                               QVariantMap {{"tag", "a"}, {"type", 1}}}}};
        // Only one link fits "url", so the first goes there and the second becomes a "URL:" line,
        // after the country's. The pages still have a key of their own here; the film row of the
        // schema table shows them moved to "extra".
        QTest::newRow("film extra, second link in extra")
                << int(D::Film)
                << FarewellFieldValues {{D::TitleField, "F"},
                                        {D::CityField, "Paris"},
                                        {D::PagesField, "90"},
                                        {D::CountryField, "France"},
                                        {D::UrlsField,
                                         QVariant::fromValue(
                                                 QList<QUrl> {QUrl("https://a.example/1"),
                                                              QUrl("https://b.example/2")})}}
                << QVariantMap {{"itemType", "film"},
                                {"title", "F"},
                                {"url", "https://a.example/1"},
                                {"place", "Paris"},
                                {"pages", "90"},
                                {"extra", "Country: France\nURL: https://b.example/2"}};
        // With no known type there is no date property to fill, so the year goes to "extra" as
        // "Year: 1999" instead of to "date". The shared fields keep their keys.
        QTest::newRow("type outside the table") << 1001
                                                << FarewellFieldValues {{D::TitleField, "Odd"},
                                                                        {D::YearField, 1999},
                                                                        {D::PublisherField, "P"},
                                                                        {D::PagesField, "4"}}
                                                << QVariantMap {{"itemType", "document"},
                                                                {"title", "Odd"},
                                                                {"publisher", "P"},
                                                                {"pages", "4"},
                                                                {"extra", "Year: 1999"}};
    }

    // Builds the row's document, maps it and compares the whole map, so a surplus key fails the
    // row just as a missing or wrong one does.
    void propertyMaps()
    {
        QFETCH(int, type);
        QFETCH(FarewellFieldValues, values);
        QFETCH(QVariantMap, expected);
        Document::Pointer document = farewellDocument(type, values);
        for (const auto &value : values) {
            // A title the editor would refuse, present but empty.
            if (value.first == DocumentEnums::TitleField && value.second.toString().isEmpty()) {
                // The fields are copied, changed and set back as a whole, which goes round the
                // single-field setter used by farewellDocument. The title is thus sure to be in
                // the record, and empty, when the mapping runs; otherwise the row for the empty
                // title might only test a missing one.
                QHash<DocumentEnums::Field, QVariant> fields = document->fields();
                fields.insert(DocumentEnums::TitleField, QString());
                document->setFields(fields);
            }
        }
        // The map is built after the title has been put back, since the result is a finished pair
        // that later changes to the document would not reach.
        const auto mapped = FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(document);
        QVERIFY(mapped.first);
        QCOMPARE(mapped.second, expected);
        // Every value is text or a list: the item JSON holds fields as strings.
        for (auto it = mapped.second.constBegin(); it != mapped.second.constEnd(); ++it) {
            // The comparison above may not be enough for this: depending on the Qt version,
            // comparing two QVariants can convert between types, and a year left as the number
            // 2004 could then equal the text "2004". Hence the stored type is looked at directly,
            // and the key is printed to show which field broke the rule.
            QVERIFY2(it.value().userType() == QMetaType::QString
                             || it.value().userType() == QMetaType::QVariantList,
                     qPrintable(it.key()));
        }
    }

    // Zero stands for a missing part. The expected texts follow one pattern: the year or a space,
    // a dash, the month or a space, and then a dash and the day if there is one. Numbers are not
    // padded, so May is "5" and not "05".
    void newspaperDates_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("date"); // null: no "date"
        QTest::newRow("full") << 2004 << 5 << 17 << "2004-5-17";
        // A missing day drops its dash as well: 2004, 5, 0 gives "2004-5" and not "2004-5-".
        QTest::newRow("no day") << 2004 << 5 << 0 << "2004-5";
        // The month's place is kept even when it is empty, so a year alone ends in a dash and a
        // space. The trailing space is part of the expected value.
        QTest::newRow("year alone") << 2004 << 0 << 0 << "2004- ";
        QTest::newRow("month alone") << 0 << 3 << 0 << " -3";
        // Both earlier places are held by spaces: a space for the year, a dash, a space for the
        // month, a dash, then 12.
        QTest::newRow("day alone") << 0 << 0 << 12 << " - -12";
        // A day of 40 with nothing beside it gives no date at all, whereas 12 by itself does. The
        // null string is the table's sign for that and has to stay null, not empty.
        QTest::newRow("day out of range alone") << 0 << 0 << 40 << QString();
        // Beside a year the same 40 is written out as it is. Whether the day is within range thus
        // decides only if there is a date when the day stands alone.
        QTest::newRow("year and day out of range") << 2004 << 0 << 40 << "2004- -40";
        QTest::newRow("nothing") << 0 << 0 << 0 << QString();
    }

    // Looks at single keys instead of the whole map, because the table holds only the date. The
    // other values are the same for each row.
    void newspaperDates()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, date);
        const Document::Pointer document = farewellDocument(DocumentEnums::NewspaperArticle,
                                                            {{DocumentEnums::TitleField, "News"},
                                                             {DocumentEnums::YearField, year},
                                                             {DocumentEnums::MonthField, month},
                                                             {DocumentEnums::DayField, day},
                                                             {DocumentEnums::DoiField, "10.5/n"}});
        // Only the map is taken from the pair; the success flag is covered by the other tests.
        const QVariantMap map
                = FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(document).second;
        QCOMPARE(map.value("itemType").toString(), QStringLiteral("newspaperArticle"));
        // Presence is checked apart from the text. A missing key reads as an empty string, and
        // QCOMPARE treats null and empty strings as equal, so the next comparison alone could not
        // tell "no date" from an empty date.
        QCOMPARE(map.contains("date"), !date.isNull());
        QCOMPARE(map.value("date").toString(), date);
        // Neither the DOI nor an unused date part may turn into a line of "extra", not even in the
        // rows where no date comes out.
        QVERIFY(!map.contains("extra"));
    }

    // A document without a type is the failing case, unlike one whose type is merely unknown. The
    // failure shows in the flag and in the log.
    void missingTypeFailsAndIsLogged()
    {
        // The capture is set up ahead of the mapping whose message is looked for at the end.
        LogCapture log;
        Document::Pointer document = farewellDocument(
                DocumentEnums::Book,
                {{DocumentEnums::TitleField, "Typeless"}, {DocumentEnums::IsbnField, "978"}});
        // farewellDocument sets a type on each document it makes, so the type has to be taken away
        // afterwards, by storing an invalid QVariant over it.
        document->setFieldValue(DocumentEnums::TypeField, QVariant());
        // Confirms the starting point. If the setter had kept the old type or put in a default,
        // the checks below would be testing something else.
        QVERIFY(!document->fieldHasValue(DocumentEnums::TypeField));
        const auto mapped = FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(document);
        QVERIFY(!mapped.first);
        // Even on failure the map is filled with what could be mapped, here the title. A caller
        // therefore has to look at the flag; a map with entries in it is no sign of success.
        QVERIFY(!mapped.second.contains("itemType"));
        QCOMPARE(mapped.second.value("title").toString(), QStringLiteral("Typeless"));
        // The text is matched letter for letter and ends with the title, which is how a reader of
        // the log finds the document concerned.
        QVERIFY(log.text().contains(
                "Madatory fields missing for Corvanta-Zotero item mapping: Typeless"));
    }

    // The other half of the unknown type's behaviour: the mapping succeeds as "document", as the
    // rows for 1001 show, but it must leave a trace in the log.
    void unknownTypeIsLogged()
    {
        LogCapture log;
        // The result is dropped on purpose, since only the message matters here.
        FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(farewellDocument(1001, {}));
        QVERIFY(log.text().contains("Unknown document type"));
    }

    // Works on an item type put together by hand, so the outcome depends on the three fields and
    // one creator type given here and not on the published schema.
    void schemaLeavesOutWhatTheTypeHasNot()
    {
        LogCapture log;
        ZoteroItemType program(QStringLiteral("computerProgram"));
        // "company" is a field of the type but has no value in the properties. It must not appear
        // in the result, since restricting does not add fields the item had no value for.
        for (const char *field : {"title", "extra", "company"})
            program.addField(QString::fromLatin1(field));
        program.setCreatorTypes({QVariantMap {{"creatorType", "programmer"}}});
        // The map mixes what the type has (title, extra, a programmer) with what it has not
        // (language, an editor). "itemType" and "tags" are not among the type's fields either, yet
        // must come through unchanged.
        QVariantMap properties {{"itemType", "computerProgram"},
                                {"title", "Tool"},
                                {"language", "en"},
                                {"extra", "Pages: 3"},
                                {"tags", QVariantList {farewellTag("x")}},
                                {"creators",
                                 QVariantList {farewellCreator("programmer", "Byron", "Ada"),
                                               farewellCreator("editor", "Smith", "Al")}}};
        // The map is changed in place, so the comparison below looks at the same variable that
        // went in.
        FarewellQrvToZoteroMappingsUtil::restrictToItemType(properties, program, "\"Tool\"");
        // The language line is added after the text already in "extra", on a line of its own, so
        // nothing there is lost. The extra parentheses round the expected map are needed: without
        // them the preprocessor would take the commas between the braces as dividing the macro's
        // arguments.
        QCOMPARE(properties,
                 (QVariantMap {{"itemType", "computerProgram"},
                               {"title", "Tool"},
                               // A language the type has no field for goes with a label.
                               {"extra", "Pages: 3\nLanguage: en"},
                               {"tags", QVariantList {farewellTag("x")}},
                               {"creators",
                                QVariantList {farewellCreator("programmer", "Byron", "Ada")}}}));
        const QString text = log.text();
        // The language was kept, as a labelled line, so it must not be reported as left out. The
        // editor was really dropped and so has to be reported.
        QVERIFY(!text.contains("has no field \"language\""));
        QVERIFY(text.contains("has no creator type \"editor\""));

        // No creator left: no "creators" at all.
        ZoteroItemType hearing(QStringLiteral("hearing"));
        hearing.setCreatorTypes({QVariantMap {{"creatorType", "contributor"}}});
        // The only creator has a role the type lacks. Once it is dropped the key has to go too,
        // because an empty list would make the two maps differ.
        QVariantMap heard {{"itemType", "hearing"},
                           {"creators", QVariantList {farewellCreator("editor", "A", "B")}}};
        FarewellQrvToZoteroMappingsUtil::restrictToItemType(heard, hearing, "\"H\"");
        QCOMPARE(heard, (QVariantMap {{"itemType", "hearing"}}));
    }

    // One restriction serves every item of its type, whatever texts their
    // names are kept in: names made anew for each item (one text freed and
    // the next made where it was), more of them than the restriction keeps
    // by their text, and roles likewise.
    void oneRestrictionForManyItemsOfFreshNames()
    {
        // Three fields and two roles are allowed. The loop mixes these with names the type lacks,
        // so each lookup has both a yes and a no to give.
        ZoteroItemType article(QStringLiteral("journalArticle"));
        for (const char *field : {"title", "extra", "volume"})
            article.addField(QString::fromLatin1(field));
        article.setCreatorTypes(
                {QVariantMap {{"creatorType", "author"}}, QVariantMap {{"creatorType", "editor"}}});
        // Built once, outside the loop, and used for all 700 items. If it remembered a name by
        // where its text lies in memory, a new name made in the same place could be given the old
        // one's answer.
        FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction restriction(article);
        LogCapture log;
        // Even items use a field and a role the type has, "volume" and "editor"; odd ones use two
        // it lacks, "medium" and "dancer". The right answer thus changes with each item, and an
        // answer carried over from the one before shows at once.
        for (int i = 0; i < 700; ++i) {
            // Each name a text of its own, freed with its item.
            const bool even = i % 2 == 0;
            // fromLatin1 makes a new text on each pass. QStringLiteral would give the same static
            // text each time, and no name would then be fresh.
            const QString field = QString::fromLatin1(even ? "volume" : "medium");
            const QString role = QString::fromLatin1(even ? "editor" : "dancer");
            // Gives 300 different names, none of them a field of the type, and goes through them
            // twice and then up to field99. The repeats test that a name met before still gets the
            // right answer.
            const QString numbered = QStringLiteral("field%1").arg(i % 300);
            QVariantMap properties {{QStringLiteral("itemType"), "journalArticle"},
                                    {field, "7"},
                                    {numbered, "x"},
                                    {QStringLiteral("creators"),
                                     QVariantList {farewellCreator(role, "Lee", "Ann")}}};
            // The item's name is handed over as a callable and not as a text, so making it can
            // wait until a message needs it.
            restriction.apply(properties, [] { return QStringLiteral("\"Item\""); });
            // The numbered field is expected in no item: it is dropped, not labelled. Odd items
            // also lose "creators", as the dancer was their only person, and keep "medium" as the
            // line "Medium: 7".
            QVariantMap expected {{"itemType", "journalArticle"}};
            if (even) {
                expected.insert("volume", "7");
                expected.insert("creators", QVariantList {farewellCreator("editor", "Lee", "Ann")});
            } else {
                expected.insert("extra", "Medium: 7");
            }
            // The item's number goes into the message because this is a loop within one test, with
            // no row name to say which pass failed.
            QVERIFY2(properties == expected, qPrintable(QStringLiteral("item %1").arg(i)));
        }
        // The highest numbered name, first met at item 299, must still be reported, even though
        // many other names came before it.
        QVERIFY(log.text().contains("has no field \"field299\""));
        QVERIFY(log.text().contains("has no creator type \"dancer\""));
    }

    // Rows for the finished item, after both stages. Several repeat a document of the first table
    // in short form, and the differences between the two results are the work of the schema.
    void schemaPlacesPeopleAndFields_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<FarewellFieldValues>("values");
        QTest::addColumn<QVariantMap>("expected");
        using D = DocumentEnums;
        // The patent's date goes to "issueDate" with month and day padded to two digits: 1843, 5,
        // 7 gives "1843-05-07". The newspaper table above has the unpadded form that the first
        // stage makes. Authors of a patent become inventors.
        QTest::newRow("patent: inventors, full date, DOI")
                << int(D::Patent)
                << FarewellFieldValues {{D::TitleField, "Engine"},
                                        {D::YearField, 1843},
                                        {D::MonthField, 5},
                                        {D::DayField, 7},
                                        {D::DoiField, "10.1/p"},
                                        {D::AuthorsField, farewellPeople({{"Ada", "Byron"}})}}
                << QVariantMap {{"itemType", "patent"},
                                {"title", "Engine"},
                                {"issueDate", "1843-05-07"},
                                {"DOI", "10.1/p"},
                                {"creators",
                                 QVariantList {farewellCreator("inventor", "Byron", "Ada")}}};
        // With no author or editor, the translator alone has to bring about the "creators" list.
        QTest::newRow("newspaper: DOI, volume, issue, translator")
                << int(D::NewspaperArticle)
                << FarewellFieldValues {{D::TitleField, "News"},
                                        {D::DoiField, "10.5/n"},
                                        {D::VolumeField, "4"},
                                        {D::IssueField, "9"},
                                        {D::TranslatorsField, farewellPeople({{"Li", "Wei"}})}}
                << QVariantMap {{"itemType", "newspaperArticle"},
                                {"title", "News"},
                                {"DOI", "10.5/n"},
                                {"volume", "4"},
                                {"issue", "9"},
                                {"creators",
                                 QVariantList {farewellCreator("translator", "Wei", "Li")}}};
        // A year and a month without a day give "2004-11", with nothing held open for the day. The
        // book has no place for an issue, so that becomes a line. People are listed as authors,
        // then editors, then translators.
        QTest::newRow("book: volume, issue to extra, month, every role")
                << int(D::Book)
                << FarewellFieldValues {{D::TitleField, "Volumes"},
                                        {D::YearField, 2004},
                                        {D::MonthField, 11},
                                        {D::VolumeField, "3"},
                                        {D::IssueField, "2"},
                                        {D::AuthorsField, farewellPeople({{"Ann", "Ho"}})},
                                        {D::EditorsField, farewellPeople({{"Eve", "Ng"}})},
                                        {D::TranslatorsField, farewellPeople({{"Li", "Wei"}})}}
                << QVariantMap {{"itemType", "book"},
                                {"title", "Volumes"},
                                {"date", "2004-11"},
                                {"volume", "3"},
                                {"extra", "Issue: 2"},
                                {"creators",
                                 QVariantList {farewellCreator("author", "Ho", "Ann"),
                                               farewellCreator("editor", "Ng", "Eve"),
                                               farewellCreator("translator", "Wei", "Li")}}};
        // Each value finds a property under its shared name, so there must be no "extra" at all.
        QTest::newRow("conference paper: ISBN, ISSN, series, short title, volume")
                << int(D::ConferenceProceedings)
                << FarewellFieldValues {{D::TitleField, "Talk"},
                                        {D::IsbnField, "978-1"},
                                        {D::IssnField, "1234-5678"},
                                        {D::SeriesField, "LNCS"},
                                        {D::ShortTitleField, "T"},
                                        {D::VolumeField, "7"}}
                << QVariantMap {{"itemType", "conferencePaper"},
                                {"title", "Talk"},
                                {"ISBN", "978-1"},
                                {"ISSN", "1234-5678"},
                                {"series", "LNCS"},
                                {"shortTitle", "T"},
                                {"volume", "7"}};
        // Only the ISBN lacks a property here. Its line keeps the capitals of the name, "ISBN:
        // 978-2".
        QTest::newRow("journal: place and publisher; ISBN to extra")
                << int(D::JournalArticle)
                << FarewellFieldValues {{D::TitleField, "J"},
                                        {D::CityField, "Leeds"},
                                        {D::PublisherField, "Wiley"},
                                        {D::IsbnField, "978-2"}}
                << QVariantMap {{"itemType", "journalArticle"},
                                {"title", "J"},
                                {"place", "Leeds"},
                                {"publisher", "Wiley"},
                                {"extra", "ISBN: 978-2"}};
        // Shows the order the two stages give: the country's line is there from the first stage,
        // and the pages, which the schema then turns away, are added after it.
        QTest::newRow("film: place; pages and country to extra")
                << int(D::Film)
                << FarewellFieldValues {{D::TitleField, "F"},
                                        {D::CityField, "Paris"},
                                        {D::PagesField, "90"},
                                        {D::CountryField, "France"}}
                << QVariantMap {{"itemType", "film"},
                                {"title", "F"},
                                {"place", "Paris"},
                                {"extra", "Country: France\nPages: 90"}};
        // The first stage keeps the edition under a key; the schema has no such field for a thesis
        // and turns it into "Edition: 2", while the other values stay where they are.
        QTest::newRow("thesis: place, ISBN, series; edition to extra")
                << int(D::Thesis)
                << FarewellFieldValues {{D::TitleField, "Th"},
                                        {D::CityField, "Bonn"},
                                        {D::IsbnField, "978-3"},
                                        {D::SeriesField, "Theses"},
                                        {D::EditionField, "2"}}
                << QVariantMap {{"itemType", "thesis"}, {"title", "Th"},
                                {"place", "Bonn"},      {"ISBN", "978-3"},
                                {"series", "Theses"},   {"extra", "Edition: 2"}};
        // The city was "place" after the first stage, but its line is labelled "City". The moved
        // values follow the statute number, which was in "extra" already.
        QTest::newRow("statute: city and publisher to extra")
                << int(D::Statute)
                << FarewellFieldValues {{D::TitleField, "Act"},
                                        {D::CityField, "Washington"},
                                        {D::PublisherField, "Congress"},
                                        {D::RevisionNumberField, "88-206"}}
                << QVariantMap {{"itemType", "statute"},
                                {"nameOfAct", "Act"},
                                {"extra",
                                 "Statute Number: 88-206\nCity: Washington\nPublisher: Congress"}};
        // The same library fields go to other properties here: the revision number to
        // "reportNumber" instead of a line in "extra", and the series to "seriesTitle", where a
        // conference paper uses "series".
        QTest::newRow("report: number, series and institution in their own fields")
                << int(D::Report)
                << FarewellFieldValues {{D::TitleField, "Silt"},
                                        {D::RevisionNumberField, "R-12"},
                                        {D::SeriesField, "Silt series"},
                                        {D::InstitutionField, "NERC"}}
                << QVariantMap {{"itemType", "report"},
                                {"title", "Silt"},
                                {"reportNumber", "R-12"},
                                {"seriesTitle", "Silt series"},
                                {"institution", "NERC"}};
        // A hearing has no authors in the schema, so they go in under a role it does have instead
        // of being dropped for a wrong one.
        QTest::newRow("hearing: authors as contributors")
                << int(D::Hearing)
                << FarewellFieldValues {{D::TitleField, "Heard"},
                                        {D::AuthorsField, farewellPeople({{"Al", "Bo"}})}}
                << QVariantMap {{"itemType", "hearing"},
                                {"title", "Heard"},
                                {"creators",
                                 QVariantList {farewellCreator("contributor", "Bo", "Al")}}};
    }

    // Against the service's published schema: people under the creator
    // types the type has, the date whole, shared fields in their own
    // fields where the type has them and in the extra text where not.
    void schemaPlacesPeopleAndFields()
    {
        QFETCH(int, type);
        QFETCH(FarewellFieldValues, values);
        QFETCH(QVariantMap, expected);
        const Document::Pointer document = farewellDocument(type, values);
        // Starts as false, so that the check below passes only if the call itself sets it. It is
        // tested before the properties, which mean little without it.
        bool found = false;
        const QVariantMap properties = zoteroExportedItem(document, &found);
        QVERIFY(found);
        QCOMPARE(properties, expected);
    }

    // Every value of every type against the published schema: it goes to
    // a field of the item's type that means it when the type has one free,
    // and into the extra text only when it has none.
    void everyValueGoesWhereTheSchemaKeepsIt()
    {
        using D = DocumentEnums;
        // Each library field with the Zotero fields that can hold it.
        const QList<QPair<D::Field, QStringList>> meanings {
                {D::PublicationField,
                 {"publicationTitle", "bookTitle", "proceedingsTitle", "encyclopediaTitle",
                  "websiteTitle", "programTitle"}},
                {D::SeriesField, {"series", "seriesTitle"}},
                {D::PublisherField,
                 {"publisher", "company", "distributor", "network", "issuingAuthority",
                  "legislativeBody"}},
                {D::CityField, {"place"}},
                {D::VolumeField, {"volume", "reporterVolume"}},
                {D::IssueField, {"issue"}},
                {D::PagesField, {"pages", "numPages", "codePages", "firstPage"}},
                {D::EditionField, {"edition"}},
                {D::IsbnField, {"ISBN"}},
                {D::IssnField, {"ISSN"}},
                {D::DoiField, {"DOI"}},
                {D::ShortTitleField, {"shortTitle"}},
                {D::LanguageField, {"language"}},
                {D::SeriesNumberField, {"seriesNumber"}},
                // A hearing's institution is its legislative body.
                {D::InstitutionField, {"institution", "university", "legislativeBody"}},
                {D::LengthField, {"runningTime"}},
                {D::CountryField, {"country"}},
                {D::OwnerField, {"assignee"}},
                {D::CodeField, {"code"}},
                {D::CodeVolumeField, {"codeVolume"}},
                {D::CodeNumberField, {"codeNumber", "billNumber"}},
                {D::PublicLawNumberField, {"publicLawNumber"}},
                {D::SectionsField, {"section"}},
                {D::SessionField, {"session"}},
                {D::CommitteeField, {"committee"}},
                {D::LegalStatusField, {"legalStatus"}},
                {D::ApplicationNumberField, {"applicationNumber"}},
                {D::UserTypeField, {"thesisType"}},
                {D::RevisionNumberField, {"versionNumber", "patentNumber", "reportNumber"}},
                // A thesis's "thesisType" is its degree: the type field's.
                {D::SourceTypeField, {"type", "reportType", "genre", "websiteType"}},
        };
        // Misplaced values are gathered and judged at the end, so that one run names them all
        // instead of stopping at the first.
        QStringList misplaced;
        // Goes through the numbers from Generic to WorkingPaper. This relies on the enumerators
        // lying together between those two; a type numbered outside them would not be covered.
        for (int type = D::Generic; type <= D::WorkingPaper; ++type) {
            FarewellFieldValues values {{D::TitleField, QStringLiteral("Every value")}};
            // The value is made from the field's own number, so it is different for each field: a
            // field numbered 12 would get "v12". That lets the code below find where a value went
            // by looking for its text alone.
            for (const auto &meaning : meanings)
                values.append({meaning.first, QStringLiteral("v%1").arg(int(meaning.first))});
            bool found = false;
            const QVariantMap properties
                    = zoteroExportedItem(farewellDocument(type, values), &found);
            // The item type's name is read from the result, because several library types can lead
            // to one item type.
            const QString typeName = properties.value("itemType").toString();
            QVERIFY2(found, qPrintable(typeName));
            const ZoteroItemType itemType = zoteroPublishedItemType(typeName, &found);
            // Without an "extra" the split gives a single empty string, which matches no value, so
            // that case needs no branch of its own.
            const QStringList extra = properties.value("extra").toString().split('\n');
            for (const auto &meaning : meanings) {
                const QString value = QStringLiteral("v%1").arg(int(meaning.first));
                // Looks up the property by its value. The match is on the whole text, so a value
                // that is only part of a line in "extra" is not found here and gives an empty key.
                const QString where = properties.key(value);
                if (!where.isEmpty()) {
                    // The value did land in a property, but it has to be one listed as able to
                    // hold this field. Once it is placed, whether rightly or not, "extra" is of no
                    // concern to it.
                    if (!meaning.second.contains(where))
                        misplaced.append(
                                QStringLiteral("%1: %2 in %3").arg(typeName, value, where));
                    continue;
                }
                // The value must be all that follows the label on its line, hence the test for a
                // colon and a space in front of it.
                const bool inExtra
                        = std::any_of(extra.begin(), extra.end(), [&](const QString &line) {
                              return line.endsWith(QStringLiteral(": ") + value);
                          });
                for (const QString &field : meaning.second) {
                    // A value in "extra" is misplaced only if the type has a fitting field and
                    // that field is still free. A hearing's "legislativeBody" is listed for both
                    // the publisher and the institution, for instance; once one of them has it,
                    // the other may rightly be in "extra".
                    if (inExtra && itemType.hasField(field) && !properties.contains(field))
                        misplaced.append(QStringLiteral("%1: %2 in extra, not in %3")
                                                 .arg(typeName, value, field));
                }
            }
        }
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));
    }

    // The kind of work goes to the field the item type's schema keeps it
    // in, under the type's own name for it; into "extra" where the type has
    // none, or where the type field fills it (a thesis's degree).
    void kindGoesToTheTypesOwnField_data()
    {
        using D = DocumentEnums;
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("property"); // "extra": a "Type of Work" line
        // Only the types with a field for the kind are listed. The lookup below falls back to
        // "extra" for the others, so a book's row expects a line and a film's row expects "genre".
        const QHash<int, QString> owned {{D::Generic, "type"},      {D::WorkingPaper, "type"},
                                         {D::Report, "reportType"}, {D::Film, "genre"},
                                         {D::WebPage, "websiteType"}};
        // Used to name the rows after the enumerators, so a failure reads as a type and not as a
        // number.
        const QMetaEnum types = QMetaEnum::fromType<D::Type>();
        for (int type = D::Generic; type <= D::WorkingPaper; ++type)
            QTest::newRow(types.valueToKey(type)) << type << owned.value(type, "extra");
        // An unknown type is exported as "document" and so uses that type's field, "type", just as
        // Generic does.
        QTest::newRow("type outside the table") << 1001 << "type";
    }

    void kindGoesToTheTypesOwnField()
    {
        using D = DocumentEnums;
        QFETCH(int, type);
        QFETCH(QString, property);
        // Both fields are set for each type, because a thesis is where they could collide: its one
        // field of this sort goes to "PhD", and "Pamphlet" has to move to "extra".
        const Document::Pointer document = farewellDocument(
                type,
                {{D::TitleField, "Kind"}, {D::SourceTypeField, "Pamphlet"}, {D::UserTypeField, "PhD"}});
        bool found = false;
        const QVariantMap properties = zoteroExportedItem(document, &found);
        QVERIFY(found);
        const QStringList extra = properties.value("extra").toString().split('\n');
        // Collects all properties whose whole value is this text, so a kind written to two fields
        // at once is caught too. A labelled line in "extra" is not an exact match and does not
        // count.
        const QStringList holders = properties.keys(QStringLiteral("Pamphlet"));
        // Either a complete line in "extra" and no property, or exactly the one property and no
        // trace in "extra". Checking both sides shows that the kind is neither lost nor doubled.
        if (property == QLatin1String("extra")) {
            QVERIFY2(holders.isEmpty(), qPrintable(holders.join(", ")));
            QVERIFY2(extra.contains(QStringLiteral("Type of Work: Pamphlet")),
                     qPrintable(properties.value("extra").toString()));
        } else {
            QCOMPARE(holders, QStringList {property});
            QVERIFY2(!properties.value("extra").toString().contains("Pamphlet"),
                     qPrintable(properties.value("extra").toString()));
        }
        // The type field goes to a thesis's own field for it, and nowhere
        // else: no other type has one.
        QCOMPARE(properties.value("thesisType").toString(),
                 type == D::Thesis ? QStringLiteral("PhD") : QString());
    }

    // The name the import and the export give each item type's kind field
    // is the one the published schema lists for the type, and a type
    // without one lists none of the names that stand for the base field.
    void kindFieldNamesAreTheSchemas()
    {
        const QStringList kindNames {"type",       "reportType",     "thesisType",
                                     "genre",      "websiteType",    "letterType",
                                     "manuscriptType", "mapType",    "presentationType",
                                     "postType"};
        for (const ZoteroPublishedItemType &published : zoteroPublishedSchema()) {
            // Holds the kind names this type's fields contain, in the order of the list above and
            // not in the schema's.
            QStringList listed;
            for (const QString &name : kindNames) {
                if (published.fields.contains(name))
                    listed.append(name);
            }
            // value(0) on an empty list gives an empty string, so for a type without such a field
            // kindFieldName has to return an empty name as well.
            QCOMPARE(ZoteroItemMapping::kindFieldName(published.itemType),
                     listed.value(0));
            // With two names listed, the comparison above would depend on which comes first in the
            // list. At most one per type keeps the choice free of doubt.
            QVERIFY2(listed.size() <= 1, qPrintable(published.itemType));
        }
    }

    // noteHtml takes both stored markup and plain text and has to treat them differently. The
    // result is one paragraph in either case.
    void notesBecomeEscapedHtml_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "Read again"
                               << "<p>Read again</p>";
        QTest::newRow("line breaks") << "one<m:linebreak/>two"
                                     << "<p>one<br/>two</p>";
        // The stored text is escaped already, so its entities must come out as they went in;
        // escaping again would turn the ampersand's entity into visible text. The bold element
        // only loses its prefix.
        QTest::newRow("bold, text escaped once")
                << "<m:bold>Fish</m:bold> &amp; chips<m:linebreak/>a &lt; b"
                << "<p><b>Fish</b> &amp; chips<br/>a &lt; b</p>";
        QTest::newRow("stored markup as it is") << "<b>x</b> &amp; <i>y</i><br/>z"
                                                << "<p><b>x</b> &amp; <i>y</i><br/>z</p>";
        // There is no markup here, so the text counts as plain: the bare ampersand is escaped and
        // the newline becomes a line break element.
        QTest::newRow("sticky note lines") << "a & b\nc"
                                           << "<p>a &amp; b<br/>c</p>";
    }

    void notesBecomeEscapedHtml()
    {
        QFETCH(QString, note);
        QFETCH(QString, html);
        QCOMPARE(FarewellQrvToZoteroMappingsUtil::noteHtml(note), html);
    }

    // A sticky note is plain text: whatever looks like markup stays text.
    void stickyNotesAreEscapedOnce_data()
    {
        // These rows are for plainNoteHtml, which does not try to recognise markup, unlike
        // noteHtml above. It suits only text known to be plain.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("less than") << "a < b"
                                   << "<p>a &lt; b</p>";
        // The middle part could be read as an element called b and vanish from view in the HTML.
        // Both angle brackets have to be escaped to keep the words.
        QTest::newRow("looks like a tag") << "a<b and c>d"
                                          << "<p>a&lt;b and c&gt;d</p>";
        // Double quotes are escaped too, and the newline becomes a break element that is itself
        // left unescaped, so the break has to be put in after the escaping.
        QTest::newRow("quote, ampersand, line break")
                << "x < y & \"q\"\nsecond line"
                << "<p>x &lt; y &amp; &quot;q&quot;<br/>second line</p>";
        // What looks like an entity was typed as such, so its ampersand is escaped like any other
        // and the reader sees the same characters again. noteHtml would keep the entity where it
        // stands in stored markup.
        QTest::newRow("already escaped text stays as typed") << "&amp;"
                                                             << "<p>&amp;amp;</p>";
    }

    void stickyNotesAreEscapedOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(FarewellQrvToZoteroMappingsUtil::plainNoteHtml(text), html);
    }
};

// The include below has to stay: a class with Q_OBJECT that is defined in a .cpp needs its
// generated code compiled in the same file, where the class is visible.
CORVANTA_TEST_CLASS(FarewellMappingsTest)
#include "tst_FarewellMappings.moc"
