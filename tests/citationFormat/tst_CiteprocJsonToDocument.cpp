/*
 * Checks how citeproc JSON items are read into library documents, largely by sending the document
 * back through the opposite converter and comparing what comes out. The name tests add a detour:
 * storedAuthor() saves the document in a library file and reads it again, so that citedAuthor()
 * sees only what survived storage. getDocument() takes its item by pointer and removes keys it has
 * used, which is why items are not const and why some tests look at what is left in them. Each
 * test builds its own items, documents and libraries; only the class setup and the registered type
 * are shared.
 */
#include "common/TestRegistry.h"

#include "citationFormat/CiteprocJsonToDocument.h"
#include "citationFormat/CslEquivalents.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/Document.h"
#include "data/DocumentModelHelper.h"
#include "data/DocumentsModel.h"
#include "data/FakeDataStore.h"
#include "data/SimpleGroup.h"
#include "data/TestLibraryStore.h"
#include "data/search/SearchFilter.h"
#include "importExport/BibtexGenerator.h"
#include "libCorvanta/JsonUtils.h"

#include <QtTest>

namespace {

// The item's one author read into a document, which then goes through
// the library file and back as the next start reads it; the author is the
// person as read, and the file keeps the given names as one text, read
// back word by word.
void storedAuthor(const QVariantMap &name, const QStringList &person, TestLibraryStore &library,
                  Document::Pointer *stored)
{
    // The checks in this helper return from the helper alone, not from the test that called it.
    // Callers must therefore ask QTest::currentTestFailed() before they use the stored document,
    // which may still be null.
    QVariantMap item {{"type", "book"}, {"title", "Fables"}, {"author", QVariantList {name}}};
    Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
    QCOMPARE(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
             QList<QStringList> {person});
    // Taken before the library is reopened, because the identifier is the only link between the
    // document added here and the one read back from the file.
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    library->groupFromId(0)->addDocuments({document});
    library.reopen();
    *stored = library->documentFromUuid(uuid);
    // Stops here on a null pointer, which the next statement would dereference.
    QVERIFY(*stored);
    const QList<QStringList> authors
            = (*stored)->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    // Checked first, since first() on an empty list is not allowed.
    QCOMPARE(authors.size(), 1);
    // Compared as joined text because the number of entries may change: "Abd al-Rahman" can come
    // back as two given names, and both forms join to the same words.
    QCOMPARE(authors.first().join(QLatin1Char(' ')), person.join(QLatin1Char(' ')));
    // The joined text alone would not show where the family name begins: {"Anna von dem",
    // "Busche"} and {"Anna", "von dem Busche"} join alike. Comparing the last entry settles that.
    QCOMPARE(authors.first().last(), person.last());
}

// The first author as the document's citation item sends it.
QVariantMap citedAuthor(const Document::Pointer &document)
{
    // Each step tolerates a missing value: with no author, value(0) gives an invalid variant and
    // toMap() an empty map, so the caller's comparison fails instead of the access.
    return DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), false)
            .value(QStringLiteral("author"))
            .toList()
            .value(0)
            .toMap();
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// then runs once per row. The two need not stand together, as with datesRoundTrip_data() and
// datesRoundTrip().
class CiteprocJsonToDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Registered under the normalised spelling, which is the one Qt uses when it looks up a
        // signal's argument types.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void place_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        // Only the first comma divides the place: "Boston" is the city, and "MA, USA" stays
        // together as the country.
        QTest::newRow("city and two parts") << "Boston, MA, USA"
                                            << "Boston"
                                            << "MA, USA";
        QTest::newRow("city only") << "Paris"
                                   << "Paris"
                                   << "";
        // The blanks are treated differently on the two sides. The city keeps the blank before the
        // comma, "New York ", while the country loses those around it.
        QTest::newRow("blanks") << "New York , USA "
                                << "New York "
                                << "USA";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }

    void place()
    {
        QFETCH(QString, place);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QVariantMap item {{"publisher-place", place}};
        // The item has no type, and the place is split all the same.
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::CityField), city);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::CountryField), country);
        // The place stays in the item.
        QVERIFY(item.contains("publisher-place"));
    }

    void pagesByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("pages");
        // For whole works such as a book or a report the page count wins, here 300, and for a part
        // such as a chapter the range 1-10 does.
        QTest::newRow("book") << "book"
                              << "300";
        QTest::newRow("report") << "report"
                                << "300";
        QTest::newRow("chapter") << "chapter"
                                 << "1-10";
    }

    void pagesByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, pages);
        // Both variables are present, so the type has to decide between them.
        QVariantMap item {{"type", type}, {"number-of-pages", "300"}, {"page", "1-10"}};
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::PagesField), pages);

        // Without the type's own variable, the other one: a book's cited
        // range, a chapter's count.
        for (const char *variable : {"number-of-pages", "page"}) {
            // With one variable alone there is nothing to choose, and it has to be taken whatever
            // the type. Each of the three types is tried with each variable.
            QVariantMap single {{"type", type}, {variable, "42"}};
            QCOMPARE(CiteprocJsonToDocument::getDocument(&single)->fieldValue<QString>(
                             DocumentEnums::PagesField),
                     QStringLiteral("42"));
        }
    }

    void typeIssuedAndPmid()
    {
        // The date parts are texts here and a number in the second item below, while PMID is a
        // number here and a text there. Both spellings must give the same kind of field value.
        QVariantMap item {
                {"type", "article"},
                {"PMID", 123},
                {"title", "T"},
                {"DOI", "10.1/x"},
                {"URL", "https://example.org"},
                {"issued",
                 QVariantMap {{"date-parts",
                               QVariantList {QVariant(QVariantList {"2010", "5", "3"})}}}}};
        Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        // The item type "article" gives the generic document type, and so does the second item,
        // which has no type at all.
        QCOMPARE(document->type(), DocumentEnums::Generic);
        QCOMPARE(document->fieldValue<qulonglong>(DocumentEnums::PmidField), 123ULL);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), 2010);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField), 5);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::DayField), 3);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::DoiField), QStringLiteral("10.1/x"));
        QCOMPARE(document->urls(), QList<QUrl> {QUrl(QStringLiteral("https://example.org"))});
        // Consumed keys are gone; the others stay.
        QCOMPARE(item.keys(), (QStringList {"PMID"}));

        // The assignment replaces the whole map, so nothing left over from the first item takes
        // part.
        item = {{"PMID", "123"},
                {"issued",
                 QVariantMap {{"date-parts", QVariantList {QVariant(QVariantList {2011})}}}}};
        document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<qulonglong>(DocumentEnums::PmidField), 123ULL);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), 2011);
        QCOMPARE(document->type(), DocumentEnums::Generic);
    }

    void datesThatSetNothing_data()
    {
        QTest::addColumn<QVariant>("issued");
        // In each of these rows the key is present but gives no usable date, which must end in
        // unset fields and not in an error.
        QTest::newRow("empty date-parts")
                << QVariant(QVariantMap {{"date-parts", QVariantList {}}});
        QTest::newRow("empty first part")
                << QVariant(QVariantMap {{"date-parts", QVariantList {QVariant(QVariantList {})}}});
        // Too many parts spoil the whole date. Reading only the first three would set year 1,
        // month 2 and day 3.
        QTest::newRow("four parts") << QVariant(
                QVariantMap {{"date-parts", QVariantList {QVariant(QVariantList {1, 2, 3, 4})}}});
        QTest::newRow("no date-parts") << QVariant(QVariantMap {{"season", "2"}});
    }

    void datesThatSetNothing()
    {
        QFETCH(QVariant, issued);
        QVariantMap item {{"issued", issued}};
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        // An unset number field reads as 0, so 0 stands for "no year" and "no month" here.
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), 0);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField), 0);
        // The key is used up even when it set nothing.
        QVERIFY(!item.contains("issued"));
    }

    // A manuscript item's dates come into the document as far as it holds
    // them, and go back to the processor the same.
    void datesRoundTrip_data()
    {
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QList<int>>("yearMonthDay");
        QTest::addColumn<QString>("accessed");
        QTest::addColumn<QVariantList>("issuedBack");
        // Builds a date from a list of dates: one entry for a single day, month or year, two for a
        // range.
        const auto parts = [](const QVariantList &dates) {
            return QVariantMap {{"date-parts", dates}};
        };
        // Wraps the list in a variant so that it nests as one element. Braces round a bare
        // QVariantList can be taken as a plain copy of it, which would lose one level.
        const auto date = [](const QVariantList &values) { return QVariant(values); };
        // Numbers go in and texts come back: 2019 is stored as a number, with 0 for the missing
        // month and day, and returns as "2019" alone.
        QTest::newRow("year") << QVariantMap {{"issued", parts({date({2019})})}}
                              << QList<int> {2019, 0, 0} << "" << QVariantList {date({"2019"})};
        QTest::newRow("year and month")
                << QVariantMap {{"issued", parts({date({2019, 5})})}} << QList<int> {2019, 5, 0}
                << "" << QVariantList {date({"2019", "5"})};
        QTest::newRow("full date")
                << QVariantMap {{"issued", parts({date({2019, 5, 4})})}} << QList<int> {2019, 5, 4}
                << "" << QVariantList {date({"2019", "5", "4"})};
        // The year, month and day fields have room for one date, so the start, May 2019, is kept
        // and the end, June 2020, is dropped.
        QTest::newRow("range") << QVariantMap {{"issued",
                                                parts({date({2019, 5}), date({2020, 6})})}}
                               << QList<int> {2019, 5, 0} << ""
                               << QVariantList {date({"2019", "5"})};
        QTest::newRow("literal") << QVariantMap {{"issued",
                                                  QVariantMap {{"literal", "4 May 2019"}}}}
                                 << QList<int> {2019, 5, 4} << ""
                                 << QVariantList {date({"2019", "5", "4"})};
        // The access date is kept as text, with month and day padded to two digits: 2020, 1, 2
        // becomes "2020-01-02". It returns as the unpadded parts.
        QTest::newRow("accessed") << QVariantMap {{"issued", parts({date({2019})})},
                                                  {"accessed", parts({date({2020, 1, 2})})}}
                                  << QList<int> {2019, 0, 0} << "2020-01-02"
                                  << QVariantList {date({"2019"})};
        // A text field can hold wording that is no exact date, so the literal is kept as written.
        // The item has no issue date, hence the zeros and the empty list.
        QTest::newRow("accessed literal")
                << QVariantMap {{"accessed", QVariantMap {{"literal", "spring 2020"}}}}
                << QList<int> {0, 0, 0} << "spring 2020" << QVariantList {};
        QTest::newRow("literal month and year")
                << QVariantMap {{"issued", QVariantMap {{"literal", "August 2003"}}}}
                << QList<int> {2003, 8, 0} << "" << QVariantList {date({"2003", "8"})};
        // Texts that are no date set no year: the free-text reader's "no
        // year" would print as 1 BC, and a month found inside a word is none.
        for (const char *text : {"in press", "forthcoming", "n.d.", "no date", "maybe 2000",
                                 "maybe 5 2000", "Decade of 1990s", "1990s"}) {
            // "maybe" begins with "may" and "Decade" with "dec", which must not pass for months.
            // The "s" in "1990s" likewise keeps it from being read as the year 1990.
            QTest::newRow(text) << QVariantMap {{"issued", QVariantMap {{"literal", text}}}}
                                << QList<int> {0, 0, 0} << "" << QVariantList {};
        }
        // A season, an approximate date and a range keep their year, a
        // range its start, whether written as a literal date or as text the
        // processor parses ("raw"); texts without a year set none either way.
        struct TextDate
        {
            const char *text;
            // Three entries in each case, with 0 for a part the text does not give. The loop below
            // relies on index 1 and 2 being there.
            QList<int> yearMonthDay;
        };
        // "c. August 1850" keeps its month, and "May 2001 – June 2002" gives the start, {2001, 5,
        // 0}. "Spring 5 2001" and "in press/1999" set nothing, although a year stands in both: a
        // day does not go with a season, and the start of that range is no date.
        const TextDate texts[]
                = {{"Spring 2001", {2001, 0, 0}},      {"winter 1999", {1999, 0, 0}},
                   {"c. 1850", {1850, 0, 0}},          {"circa 1850", {1850, 0, 0}},
                   {"ca. 1850", {1850, 0, 0}},         {"c. August 1850", {1850, 8, 0}},
                   {"1998/1999", {1998, 0, 0}},        {"1998-1999", {1998, 0, 0}},
                   {"1998 \u2013 1999", {1998, 0, 0}}, {"May 2001 \u2013 June 2002", {2001, 5, 0}},
                   {"2003-08-05", {2003, 8, 5}},       {"in press", {0, 0, 0}},
                   {"forthcoming", {0, 0, 0}},         {"n.d.", {0, 0, 0}},
                   {"Spring 5 2001", {0, 0, 0}},       {"in press/1999", {0, 0, 0}}};
        // Each of the 16 texts runs under both keys, which makes 32 rows with the same
        // expectations for either key.
        for (const char *key : {"literal", "raw"}) {
            // Within this loop the names date and parts mean the entry and its list, not the
            // lambdas declared above.
            for (const TextDate &date : texts) {
                QVariantList back;
                // A year of 0 means that no date is expected, so back stays empty, which is also
                // what a missing "issued" gives when it is read back.
                if (date.yearMonthDay.at(0)) {
                    QVariantList parts {QString::number(date.yearMonthDay.at(0))};
                    // Stops at the first 0, so {1850, 8, 0} becomes {"1850", "8"} and a day never
                    // follows a missing month.
                    for (int i = 1; i < 3 && date.yearMonthDay.at(i); ++i)
                        parts << QString::number(date.yearMonthDay.at(i));
                    back << QVariant(parts);
                }
                // The key is part of the row name, which keeps the two runs of a text apart. The
                // text is decoded as UTF-8 because some entries contain an en dash.
                QTest::addRow("%s: %s", key, date.text)
                        << QVariantMap {{"issued",
                                         QVariantMap {{key, QString::fromUtf8(date.text)}}}}
                        << date.yearMonthDay << "" << back;
            }
        }
    }

    // A text field holds a range whole, and gives it back as the range.
    void rangesInTextDates_data()
    {
        QTest::addColumn<QVariantMap>("date");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("back");
        const auto date = [](const QVariantList &values) { return QVariant(values); };
        // Two dates are joined by a slash, and the slash is what divides them again on the way
        // back.
        QTest::newRow("years") << QVariantMap {{"date-parts",
                                                QVariantList {date({1998}), date({1999})}}}
                               << "1998/1999" << QVariantList {date({"1998"}), date({"1999"})};
        // Months are padded in the stored text, "2003-08", but not in the parts that are sent,
        // where the month is "8".
        QTest::newRow("months") << QVariantMap {{"date-parts",
                                                 QVariantList {date({2003, 8}), date({2003, 9})}}}
                                << "2003-08/2003-09"
                                << QVariantList {date({"2003", "8"}), date({"2003", "9"})};
        QTest::newRow("text to parse") << QVariantMap {{"raw", "1901/1902"}} << "1901/1902"
                                       << QVariantList {date({"1901"}), date({"1902"})};
        // A single date gets no slash and comes back as one entry, not as a range with equal ends.
        QTest::newRow("one date") << QVariantMap {{"date-parts", QVariantList {date({1850})}}}
                                  << "1850" << QVariantList {date({"1850"})};
    }

    void rangesInTextDates()
    {
        QFETCH(QVariantMap, date);
        QFETCH(QString, text);
        QFETCH(QVariantList, back);
        // The original date goes to a text field, unlike "issued", whose number fields would keep
        // only the start of a range.
        QVariantMap item {{"type", "book"}, {"title", "Origins"}, {"original-date", date}};
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::OriginalPublicationField), text);
        const QVariantMap converted = DocumentToCiteprocJson::convert(document, "ITEM-1", false);
        QCOMPARE(converted.value("original-date").toMap().value("date-parts").toList(), back);
    }

    void datesRoundTrip()
    {
        QFETCH(QVariantMap, item);
        QFETCH(QList<int>, yearMonthDay);
        QFETCH(QString, accessed);
        QFETCH(QVariantList, issuedBack);
        // Added here so that the rows hold nothing but their dates. The insert changes this run's
        // fetched copy, not the table.
        item.insert("type", "article-journal");
        item.insert("title", "Deep sea vents");
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), yearMonthDay.at(0));
        QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField), yearMonthDay.at(1));
        QCOMPARE(document->fieldValue<int>(DocumentEnums::DayField), yearMonthDay.at(2));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::DateAccessedField), accessed);

        // None of the items has a URL, so the document gets one after its fields are checked and
        // before the conversion that sends the access date.
        document->setUrls({QUrl(QStringLiteral("https://example.org/vents"))});
        const QVariantMap back = DocumentToCiteprocJson::convert(document, "ITEM-1", true);
        QCOMPARE(back.value("issued").toMap().value("date-parts").toList(), issuedBack);
        // Only this access date has a year, month and day to compare. "spring 2020" was checked
        // above as stored text.
        if (accessed == QLatin1String("2020-01-02")) {
            QCOMPARE(back.value("accessed").toMap().value("date-parts").toList(),
                     QVariantList {QVariant(QVariantList {"2020", "1", "2"})});
        }
    }

    void contributors()
    {
        // Nine entries go in and eight people come out, as the one that is a text and not an
        // object is skipped without shifting the others.
        const QList<QStringList> people = CiteprocJsonToDocument::getContributors(
                {QVariantMap {{"family", "Diridizaz"},
                              {"given", "Vazido"},
                              {"non-dropping-particle", "van"}},
                 QVariantMap {
                         {"family", "La Fontaine"}, {"given", "Jean"}, {"dropping-particle", "de"}},
                 QVariantMap {{"literal", "World Health Organization"}},
                 QVariant(QStringLiteral("not an object")),
                 QVariantMap {{"family", "Doe"}, {"given", "John"}, {"suffix", "III"}},
                 QVariantMap {{"family", "King"},
                              {"given", "Martin"},
                              {"suffix", "Jr."},
                              {"comma-suffix", true}},
                 QVariantMap {
                         {"family", "Jones"}, {"given", "Anna"}, {"non-dropping-particle", "d’"}},
                 QVariantMap {{"family", "Rashid"}, {"non-dropping-particle", "al-"}},
                 QVariantMap {{"family", "Gogh"}, {"dropping-particle", "van"}}});
        // A person is a list with the family name last. A non-dropping particle goes before the
        // family name, a dropping one after the given names, and a suffix after the family name,
        // with a comma if "comma-suffix" is set. A particle ending in an apostrophe or hyphen is
        // joined without a blank, as in "al-Rashid". Without given names, a dropping particle
        // takes their place: {"van", "Gogh"}.
        QCOMPARE(people,
                 (QList<QStringList> {{"Vazido", "van Diridizaz"},
                                      {"Jean de", "La Fontaine"},
                                      {"World Health Organization"},
                                      {"John", "Doe III"},
                                      {"Martin", "King, Jr."},
                                      {"Anna", "d’Jones"},
                                      {"al-Rashid"},
                                      {"van", "Gogh"}}));
    }

    // A name the processor would parse has its suffix read from the given
    // names as the processor reads it; a name marked to be taken as written
    // is kept whole.
    void suffixesInTheGivenNames_data()
    {
        QTest::addColumn<QVariantMap>("name");
        QTest::addColumn<QStringList>("person");
        // The text after the comma leaves the given names and joins the family name: "John, III"
        // and "Doe" become "John" and "Doe III".
        QTest::newRow("suffix after a comma")
                << QVariantMap {{"family", "Doe"}, {"given", "John, III"}}
                << QStringList {"John", "Doe III"};
        // The exclamation mark after the comma asks for the comma to be printed. It is not stored
        // itself, so the result is "King, Jr.".
        QTest::newRow("suffix printed with its comma")
                << QVariantMap {{"family", "King"}, {"given", "Martin,! Jr."}}
                << QStringList {"Martin", "King, Jr."};
        // Setting the flag to true has the same result as leaving it out; only false turns the
        // reading of suffixes off.
        QTest::newRow("parse-names true")
                << QVariantMap {{"family", "Doe"}, {"given", "John, III"}, {"parse-names", true}}
                << QStringList {"John", "Doe III"};
        // The same name as in the first row, but with parsing off the comma and "III" stay in the
        // given names.
        QTest::newRow("unparsed") << QVariantMap {{"family", "Doe"},
                                                  {"given", "John, III"},
                                                  {"parse-names", false}}
                                  << QStringList {"John, III", "Doe"};
        QTest::newRow("unparsed family with a suffix")
                << QVariantMap {{"family", "Doe III"}, {"given", "John"}, {"parse-names", false}}
                << QStringList {"John", "Doe III"};
        // Nothing follows the comma, so there is no suffix to move, and the given names keep their
        // comma.
        QTest::newRow("a comma with nothing after it")
                << QVariantMap {{"family", "Doe"}, {"given", "John,"}}
                << QStringList {"John,", "Doe"};
    }

    void suffixesInTheGivenNames()
    {
        QFETCH(QVariantMap, name);
        QFETCH(QStringList, person);
        QCOMPARE(CiteprocJsonToDocument::getContributors({name}), QList<QStringList> {person});
    }

    // A name as an item gives its parts, or as the processor reads them off
    // a name it parses, is stored in plain text as it reads, and the list,
    // the BibTeX export (by BibTeX's rules: a dropping particle goes to the
    // "von" part, a family name that would read otherwise in braces) and
    // the search results print it so; sent back, it goes in the parts it
    // was given, also where the library's rules would read the plain text
    // otherwise (a capitalised particle, a suffix they do not know, a
    // family name to keep whole): the library file keeps them.
    void namesStoredAsGiven_data()
    {
        QTest::addColumn<QVariantMap>("name");
        QTest::addColumn<QStringList>("person");
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("bibtex");
        QTest::addColumn<QString>("search");
        // Lists every part, empty ones too, because the maps are compared as a whole and a missing
        // key would count as a difference. With "parse-names" false the processor takes the parts
        // as they are and does not look for particles again.
        const auto sent
                = [](const QString &family, const QString &given,
                     const QString &nonDropping = QString(), const QString &dropping = QString(),
                     const QString &suffix = QString()) {
                      return QVariantMap {{"family", family},
                                          {"given", given},
                                          {"non-dropping-particle", nonDropping},
                                          {"dropping-particle", dropping},
                                          {"suffix", suffix},
                                          {"parse-names", false}};
                  };
        // The plain text "La Fontaine" no longer shows that "La" is a particle. That it is sent
        // back apart from "Fontaine" proves that the parts were kept beside the text.
        QTest::newRow("capitalised particle")
                << QVariantMap {{"family", "Fontaine"},
                                {"given", "Jean"},
                                {"non-dropping-particle", "La"}}
                << QStringList {"Jean", "La Fontaine"} << sent("Fontaine", "Jean", "La")
                << "La Fontaine, Jean"
                << "{La Fontaine}, Jean"
                << "Jean La Fontaine";
        // A family name with nothing else returns as a literal, so "van" is not split off as a
        // particle.
        QTest::newRow("family name alone")
                << QVariantMap {{"family", "van Gogh"}} << QStringList {"van Gogh"}
                << QVariantMap {{"literal", "van Gogh"}} << "van Gogh"
                << "van Gogh"
                << "van Gogh";
        // The particle moves with the reader: after the given names in the list, before the family
        // name in BibTeX.
        QTest::newRow("dropping particle")
                << QVariantMap {{"family", "Beethoven"},
                                {"given", "Ludwig"},
                                {"dropping-particle", "van"}}
                << QStringList {"Ludwig van", "Beethoven"} << sent("Beethoven", "Ludwig", "", "van")
                << "Beethoven, Ludwig van"
                << "van Beethoven, Ludwig"
                << "Ludwig van Beethoven";
        // BibTeX gets its form with two commas, in which the suffix stands between family and
        // given names: "de {La Fontaine}, III, Jean".
        QTest::newRow("capitalised and dropping particles and a suffix")
                << QVariantMap {{"family", "Fontaine"},
                                {"given", "Jean"},
                                {"dropping-particle", "de"},
                                {"non-dropping-particle", "La"},
                                {"suffix", "III"}}
                << QStringList {"Jean de", "La Fontaine III"}
                << sent("Fontaine", "Jean", "La", "de", "III") << "La Fontaine III, Jean de"
                << "de {La Fontaine}, III, Jean"
                << "Jean de La Fontaine III";
        // No braces are needed here, as BibTeX itself reads lower-case words before the family
        // name as its "von" part.
        QTest::newRow("lower-case particle")
                << QVariantMap {{"family", "Gogh"},
                                {"given", "Vincent"},
                                {"non-dropping-particle", "van"}}
                << QStringList {"Vincent", "van Gogh"} << sent("Gogh", "Vincent", "van")
                << "van Gogh, Vincent"
                << "van Gogh, Vincent"
                << "Vincent van Gogh";
        // The lambda does not set "comma-suffix", so the flag is added to its map for this row.
        QVariantMap comma = sent("King", "Martin", "", "", "Jr.");
        comma.insert("comma-suffix", true);
        QTest::newRow("suffix after a comma")
                << QVariantMap {{"family", "King"},
                                {"given", "Martin"},
                                {"suffix", "Jr."},
                                {"comma-suffix", true}}
                << QStringList {"Martin", "King, Jr."} << comma << "King, Jr., Martin"
                << "{King, Jr.}, Martin"
                << "Martin King, Jr.";
        // This suffix is braced together with the family name in BibTeX, unlike "III" above, which
        // gets a place of its own.
        QTest::newRow("suffix outside the library's list")
                << QVariantMap {{"family", "Doe"}, {"given", "John"}, {"suffix", "Esq."}}
                << QStringList {"John", "Doe Esq."} << sent("Doe", "John", "", "", "Esq.")
                << "Doe Esq., John"
                << "{Doe Esq.}, John"
                << "John Doe Esq.";
        // Quotes round the family name ask for it to be kept whole. They are dropped from the
        // stored name, and "van Happel" goes back as the family name with an empty particle.
        QTest::newRow("family name in the processor's quotes")
                << QVariantMap {{"family", "\"van Happel\""}, {"given", "Pierre"}}
                << QStringList {"Pierre", "van Happel"} << sent("van Happel", "Pierre")
                << "van Happel, Pierre"
                << "van Happel, Pierre"
                << "Pierre van Happel";
        // The particle stands where given names would, so the list prints "Gogh, van", yet it
        // still returns as a dropping particle and not as a given name.
        QTest::newRow("dropping particle without given names")
                << QVariantMap {{"family", "Gogh"}, {"dropping-particle", "van"}}
                << QStringList {"van", "Gogh"} << sent("Gogh", "", "", "van") << "Gogh, van"
                << "Gogh, van"
                << "van Gogh";
        // Goes back as a family name with parsing off and not as a literal, unlike the
        // organisation in the next row.
        QTest::newRow("literal with a joined particle")
                << QVariantMap {{"literal", "d'Artagnan"}} << QStringList {"d'Artagnan"}
                << sent("d'Artagnan", "") << "d'Artagnan"
                << "{d'Artagnan}"
                << "d'Artagnan";
        // The braces keep BibTeX from splitting the three words into first and last names.
        QTest::newRow("organisation") << QVariantMap {{"literal", "World Health Organization"}}
                                      << QStringList {"World Health Organization"}
                                      << QVariantMap {{"literal", "World Health Organization"}}
                                      << "World Health Organization"
                                      << "{World Health Organization}"
                                      << "World Health Organization";
    }

    void namesStoredAsGiven()
    {
        QFETCH(QVariantMap, name);
        QFETCH(QStringList, person);
        QFETCH(QVariantMap, sent);
        QFETCH(QString, list);
        QFETCH(QString, bibtex);
        QFETCH(QString, search);

        TestLibraryStore library;
        Document::Pointer document;
        storedAuthor(name, person, library, &document);
        // A failed check in the helper ended only the helper. Going on would use a document that
        // may be null.
        if (QTest::currentTestFailed())
            return;
        const QList<QStringList> stored
                = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);

        // The document was read from the reopened file, so the parts compared here have been
        // through storage.
        QCOMPARE(citedAuthor(document), sent);
        QCOMPARE(DocumentModelHelper::peopleLine(document), list);
        // The buffer only gives the generator a device to be built on. The names come back as the
        // return value, and nothing is read from the buffer.
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QCOMPARE(BibtexGenerator(&buffer).formatNames(stored), bibtex);
        const QString result = SearchFilter::formatBasicDocumentString(document);
        // The result is HTML with more than the names in it, so the expected text is escaped and
        // searched for instead of compared whole.
        QVERIFY2(result.contains(search.toHtmlEscaped()), qPrintable(result));
    }

    // A name's parts as the item gives them, or as the processor reads them
    // off a name it parses, come back as the same parts, whatever their
    // case, after the library file kept them; the names are stored in
    // plain text, without any mark.
    void namePartsKeepTheirRoles_data()
    {
        QTest::addColumn<QVariantMap>("name");
        QTest::addColumn<QStringList>("person");
        // Six texts per row in a fixed order, so an absent part shows as an empty text in its own
        // place.
        QTest::addColumn<QStringList>("parts");
        // parts: family, given, non-dropping and dropping particle, suffix,
        // and "," for a suffix printed after a comma.
        QTest::newRow("capitalised particle, dropping particle and suffix")
                << QVariantMap {{"family", "Fontaine"},
                                {"given", "Jean"},
                                {"dropping-particle", "de"},
                                {"non-dropping-particle", "La"},
                                {"suffix", "III"}}
                << QStringList {"Jean de", "La Fontaine III"}
                << QStringList {"Fontaine", "Jean", "La", "de", "III", ""};
        // Capitalised and still a particle, because the item says so. "De Quincey" further down
        // looks alike but was given as a family name and stays one.
        QTest::newRow("capitalised particle") << QVariantMap {{"family", "Dyck"},
                                                              {"given", "Anthony"},
                                                              {"non-dropping-particle", "Van"}}
                                              << QStringList {"Anthony", "Van Dyck"}
                                              << QStringList {"Dyck", "Anthony", "Van", "", "", ""};
        QTest::newRow("suffix outside the library's list")
                << QVariantMap {{"family", "Doe"}, {"given", "John"}, {"suffix", "Esq."}}
                << QStringList {"John", "Doe Esq."}
                << QStringList {"Doe", "John", "", "", "Esq.", ""};
        // Everything after the comma is the suffix, including the final "d'", which must not be
        // taken for a particle.
        QTest::newRow("suffix after a comma outside the list")
                << QVariantMap {{"family", "Roe"}, {"given", "Pierre, abb\u00e9 d'"}}
                << QStringList {"Pierre", "Roe abb\u00e9 d'"}
                << QStringList {"Roe", "Pierre", "", "", "abb\u00e9 d'", ""};
        // The comma is part of the stored text, and the sixth entry shows that it returns as a
        // flag and not inside the suffix.
        QTest::newRow("comma suffix outside the list")
                << QVariantMap {{"family", "Roe"},
                                {"given", "Pierre"},
                                {"suffix", "abb\u00e9"},
                                {"comma-suffix", true}}
                << QStringList {"Pierre", "Roe, abb\u00e9"}
                << QStringList {"Roe", "Pierre", "", "", "abb\u00e9", ","};
        // The counterpart of the next row: both are stored as a family name followed by a Roman
        // numeral, but here the numeral was given as a suffix.
        QTest::newRow("roman suffix outside the list")
                << QVariantMap {{"family", "Tudor"}, {"given", "Henry"}, {"suffix", "VIII"}}
                << QStringList {"Henry", "Tudor VIII"}
                << QStringList {"Tudor", "Henry", "", "", "VIII", ""};
        // With parsing off "Poe III" is one family name, and it may not be divided on the way back
        // although "III" looks like a suffix.
        QTest::newRow("family name ending like a suffix")
                << QVariantMap {{"family", "Poe III"}, {"given", "Ed"}, {"parse-names", false}}
                << QStringList {"Ed", "Poe III"} << QStringList {"Poe III", "Ed", "", "", "", ""};
        // Stored exactly like a name whose "van" was given as a particle, but this one must come
        // back undivided.
        QTest::newRow("family name starting like a particle")
                << QVariantMap {{"family", "van Gogh"}, {"given", "Theo"}, {"parse-names", false}}
                << QStringList {"Theo", "van Gogh"}
                << QStringList {"van Gogh", "Theo", "", "", "", ""};
        QTest::newRow("capitalised dropping particle")
                << QVariantMap {{"family", "Mare"},
                                {"given", "Walter"},
                                {"dropping-particle", "De"}}
                << QStringList {"Walter De", "Mare"}
                << QStringList {"Mare", "Walter", "", "De", "", ""};
        // The given names contain a blank and "al-", which is no particle here. They return as one
        // text even though the file is read back word by word.
        QTest::newRow("unlisted lower-case particle")
                << QVariantMap {{"family", "Khaldun"},
                                {"given", "Abd al-Rahman"},
                                {"non-dropping-particle", "ibn"}}
                << QStringList {"Abd al-Rahman", "ibn Khaldun"}
                << QStringList {"Khaldun", "Abd al-Rahman", "ibn", "", "", ""};
        QTest::newRow("family name in quotes")
                << QVariantMap {{"family", "\"van Happel\""}, {"given", "Pierre"}}
                << QStringList {"Pierre", "van Happel"}
                << QStringList {"van Happel", "Pierre", "", "", "", ""};
        // A single stored word could be a family name or a literal as well; it has to come back as
        // the given name.
        QTest::newRow("given names alone")
                << QVariantMap {{"given", "Madonna"}} << QStringList {"Madonna"}
                << QStringList {"", "Madonna", "", "", "", ""};
        // No particle is named in the item. The lower-case words at the end of the given names are
        // split off together and become the dropping particle "von dem".
        QTest::newRow("processor's dropping particle of two words")
                << QVariantMap {{"family", "Busche"}, {"given", "Hans von dem"}}
                << QStringList {"Hans von dem", "Busche"}
                << QStringList {"Busche", "Hans", "", "von dem", "", ""};
        // Lower-case words at the start of the family name become the non-dropping particle, again
        // both words together.
        QTest::newRow("processor's particle of two words")
                << QVariantMap {{"family", "von dem Busche"}, {"given", "Anna"}}
                << QStringList {"Anna", "von dem Busche"}
                << QStringList {"Busche", "Anna", "von dem", "", "", ""};
        // A one-word particle at the end of the given names; the stored text does not change, only
        // the parts that are sent.
        QTest::newRow("processor's particle il")
                << QVariantMap {{"family", "Medici"}, {"given", "Lorenzo il"}}
                << QStringList {"Lorenzo il", "Medici"}
                << QStringList {"Medici", "Lorenzo", "", "il", "", ""};
        QTest::newRow("processor's particle dela")
                << QVariantMap {{"family", "Cruz"}, {"given", "Maria dela"}}
                << QStringList {"Maria dela", "Cruz"}
                << QStringList {"Cruz", "Maria", "", "dela", "", ""};
        // The library's own forms, unchanged.
        QTest::newRow("lower-case particle")
                << QVariantMap {{"family", "Beethoven"},
                                {"given", "Ludwig"},
                                {"non-dropping-particle", "van"}}
                << QStringList {"Ludwig", "van Beethoven"}
                << QStringList {"Beethoven", "Ludwig", "van", "", "", ""};
        // Capitalised words at the start are left in the family name when the item does not give
        // them as a particle.
        QTest::newRow("capitalised family name")
                << QVariantMap {{"family", "De Quincey"}, {"given", "Thomas"}}
                << QStringList {"Thomas", "De Quincey"}
                << QStringList {"De Quincey", "Thomas", "", "", "", ""};
        QTest::newRow("known suffix") << QVariantMap {{"family", "King"},
                                                      {"given", "Martin"},
                                                      {"suffix", "Jr."},
                                                      {"comma-suffix", true}}
                                      << QStringList {"Martin", "King, Jr."}
                                      << QStringList {"King", "Martin", "", "", "Jr.", ","};
    }

    void namePartsKeepTheirRoles()
    {
        QFETCH(QVariantMap, name);
        QFETCH(QStringList, person);
        QFETCH(QStringList, parts);
        TestLibraryStore library;
        Document::Pointer document;
        storedAuthor(name, person, library, &document);
        // The stored document is usable only if every check in the helper passed.
        if (QTest::currentTestFailed())
            return;
        const QList<QStringList> stored
                = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
        // Marks such as the quotes round "van Happel" may steer the reading but must not end up in
        // the stored text. The size check in storedAuthor() makes first() valid here.
        for (const QString &part : stored.first())
            QVERIFY2(!part.contains(QLatin1Char('"')), qPrintable(part));

        const QVariantMap back = citedAuthor(document);
        // A key that was not sent gives an empty text or false, so rows need not tell an empty
        // part from a missing one.
        const QStringList backParts {back.value("family").toString(),
                                     back.value("given").toString(),
                                     back.value("non-dropping-particle").toString(),
                                     back.value("dropping-particle").toString(),
                                     back.value("suffix").toString(),
                                     back.value("comma-suffix").toBool() ? "," : ""};
        QCOMPARE(backParts, parts);
    }

    // A name's parts belong to the document that was given them. Another
    // document of the same plain name, typed in or read by the rules, in
    // the same library or in another one the user switches to and back,
    // prints by the rules; the first keeps its parts. Both hold after the
    // library file kept them, also once another author was added.
    void namePartsStayWithTheirDocument_data()
    {
        // The two flags give four rows: how the second document gets its author, and whether it
        // lives in the same library.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("otherLibrary");
        QTest::newRow("typed in the same library") << true << false;
        QTest::newRow("read by the rules in the same library") << false << false;
        QTest::newRow("typed in another library") << true << true;
        QTest::newRow("read by the rules in another library") << false << true;
    }

    void namePartsStayWithTheirDocument()
    {
        QFETCH(bool, typed);
        QFETCH(bool, otherLibrary);
        const auto sent = [](const QString &family, const QString &nonDropping) {
            return QVariantMap {{"family", family},
                                {"given", "Jean"},
                                {"non-dropping-particle", nonDropping},
                                {"dropping-particle", ""},
                                {"suffix", ""},
                                {"parse-names", false}};
        };
        // Both describe a person whose plain text is "Jean" and "La Fontaine". Only the parts
        // differ, so mixing up the two documents shows as the wrong map.
        const QVariantMap spelled = sent("Fontaine", "La");
        const QVariantMap plain = sent("La Fontaine", "");

        TestLibraryStore first;
        QVariantMap item {{"type", "book"},
                          {"title", "Fables"},
                          {"author",
                           QVariantList {QVariantMap {{"family", "Fontaine"},
                                                      {"given", "Jean"},
                                                      {"non-dropping-particle", "La"}}}}};
        const Document::Pointer given = CiteprocJsonToDocument::getDocument(&item);
        // The document is looked up by this identifier after each reopening, when the library
        // holds newly read documents.
        const QString givenUuid = given->fieldValue<QString>(DocumentEnums::UuidField);
        first->groupFromId(0)->addDocuments({given});
        // Checked before anything is closed, so a later failure can be put down to storage or to
        // the second document.
        QCOMPARE(citedAuthor(given), spelled);

        // The user switches to the other library, closing the first.
        QScopedPointer<TestLibraryStore> second;
        // The first library is closed before the second one is created, and every later switch
        // also closes one before it opens the other, so the two are never open together.
        if (otherLibrary) {
            first.close();
            second.reset(new TestLibraryStore);
        }
        // Refers to the library that takes the second document. The pointer is dereferenced only
        // if it was set just above.
        TestLibraryStore &library = otherLibrary ? *second : first;
        Document::Pointer other;
        // Typed names reach the field as plain text and have no parts of their own. In the other
        // branch they come through the reader as a family name without a particle.
        if (typed) {
            other = Document::create(QString());
            other->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Contes"));
            other->setFieldValue(DocumentEnums::AuthorsField,
                                 QList<QStringList> {{"Jean", "La Fontaine"}});
        } else {
            QVariantMap plainItem {{"type", "book"},
                                   {"title", "Contes"},
                                   {"author",
                                    QVariantList {QVariantMap {{"family", "La Fontaine"},
                                                               {"given", "Jean"},
                                                               {"parse-names", false}}}}};
            other = CiteprocJsonToDocument::getDocument(&plainItem);
        }
        const QString otherUuid = other->fieldValue<QString>(DocumentEnums::UuidField);
        library->groupFromId(0)->addDocuments({other});
        QCOMPARE(citedAuthor(other), plain);
        // Adding the second document must not change the first, which is still held by its pointer
        // here even when its library is closed.
        QCOMPARE(citedAuthor(given), spelled);

        // Read again from the files: the same library at its next start, or
        // the first library and then the other one again.
        if (otherLibrary) {
            second->close();
            first.open();
        } else {
            first.reopen();
        }
        // After the branch above the first library is open in both cases, so it can be asked for
        // its document.
        const Document::Pointer givenStored = first->documentFromUuid(givenUuid);
        QVERIFY(givenStored);
        QCOMPARE(citedAuthor(givenStored), spelled);
        if (otherLibrary) {
            first.close();
            second->open();
        }
        // library is the second store in the rows with another library, which has just been opened
        // again, and otherwise the first.
        const Document::Pointer otherStored = library->documentFromUuid(otherUuid);
        QVERIFY(otherStored);
        QCOMPARE(citedAuthor(otherStored), plain);

        // An author added later: the name given in parts keeps them.
        if (otherLibrary) {
            // Brings the first library back for the edit below; without another library it is
            // still open.
            second->close();
            first.open();
        }
        Document::Pointer edited = first->documentFromUuid(givenUuid);
        QVERIFY(edited);
        // This replaces the whole list with plain texts. The first author reads the same as
        // before, which has to be enough to keep the parts given for it.
        edited->setFieldValue(DocumentEnums::AuthorsField,
                              QList<QStringList> {{"Jean", "La Fontaine"}, {"Ann", "Roe"}});
        // Read from the file once more, so that the check covers what was stored and not what was
        // still in memory.
        first.reopen();
        edited = first->documentFromUuid(givenUuid);
        QVERIFY(edited);
        QCOMPARE(edited->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField).size(), 2);
        QCOMPARE(citedAuthor(edited), spelled);
    }

    // The note, the status and the citation label come in where the
    // library has a field for them, and go out again the same.
    void noteStatusAndCitationLabel()
    {
        // A patent is used because the status has to land in the legal status field. The note
        // holds an ampersand, angle brackets and a line break, which would show any escaping that
        // is not undone.
        QVariantMap item {{"type", "patent"},
                          {"title", "Vent pump"},
                          {"note", "First line & <second>\nthird"},
                          {"status", "granted"},
                          {"citation-label", "Lopes2019a"}};
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::LegalStatusField),
                 QStringLiteral("granted"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Lopes2019a"));
        // Only the presence of the stored note is checked, not its form. Its exact text is
        // compared after the conversion back.
        QVERIFY(!document->fieldValue<QString>(DocumentEnums::NoteField).isEmpty());
        QVERIFY(!item.contains("note"));
        const QVariantMap back = DocumentToCiteprocJson::convert(document, "ITEM-1", false);
        QCOMPARE(back.value("note").toString(), QStringLiteral("First line & <second>\nthird"));
        QCOMPARE(back.value("status").toString(), QStringLiteral("granted"));
        QCOMPARE(back.value("citation-label").toString(), QStringLiteral("Lopes2019a"));
    }

    // An organisation author goes to the processor and comes back as the
    // one name it is, whichever side it starts from.
    void organisationAuthorRoundTrip()
    {
        const Document::Pointer document = Document::create(QString());
        document->setType(DocumentEnums::Report);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Air quality"));
        // A list with one entry is a name that is not divided, and a list with two is a person
        // with given and family name.
        const QList<QStringList> authors {{"World Health Organization"}, {"Ana", "Lopes"}};
        document->setFieldValue(DocumentEnums::AuthorsField, authors);
        // First direction: document to item and back to a document.
        QVariantMap item
                = DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), true);
        QCOMPARE(CiteprocJsonToDocument::getDocument(&item)->fieldValue<QList<QStringList>>(
                         DocumentEnums::AuthorsField),
                 authors);

        // Second direction: the item comes first, with the organisation as a literal, and must
        // give the same author list as the document above.
        QVariantMap manuscriptItem {
                {"type", "report"},
                {"title", "Air quality"},
                {"author",
                 QVariantList {QVariantMap {{"literal", "World Health Organization"}},
                               QVariantMap {{"family", "Lopes"}, {"given", "Ana"}}}}};
        const Document::Pointer read = CiteprocJsonToDocument::getDocument(&manuscriptItem);
        QCOMPARE(read->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField), authors);
        const QVariantList names
                = DocumentToCiteprocJson::convert(read, QStringLiteral("ITEM-1"), true)
                          .value("author")
                          .toList();
        QCOMPARE(names.size(), 2);
        // The whole map is compared, so the organisation may not carry an additional family name
        // or a parsing flag.
        QCOMPARE(names.first().toMap(),
                 (QVariantMap {{"literal", QStringLiteral("World Health Organization")}}));
    }

    // A film's or broadcast's directors are its authors when it names no
    // author; other types have no field for directors.
    void directorsOfFilms_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withAuthor");
        QTest::addColumn<QList<QStringList>>("authors");
        const QList<QStringList> director {{"James", "Cameron"}};
        const QList<QStringList> author {{"Ana", "Lopes"}};
        QTest::newRow("film") << "motion_picture" << false << director;
        QTest::newRow("broadcast") << "broadcast" << false << director;
        QTest::newRow("film with an author") << "motion_picture" << true << author;
        // For a book the expected list is empty, yet the director key is still taken out of the
        // item.
        QTest::newRow("book") << "book" << false << QList<QStringList>();
    }

    void directorsOfFilms()
    {
        QFETCH(QString, type);
        QFETCH(bool, withAuthor);
        QFETCH(QList<QStringList>, authors);
        QVariantMap item {{"type", type},
                          {"director",
                           QVariantList {QVariantMap {{"family", "Cameron"}, {"given", "James"}}}}};
        // With both keys present the author wins, and the director is not added as a second
        // author.
        if (withAuthor)
            item.insert("author",
                        QVariantList {QVariantMap {{"family", "Lopes"}, {"given", "Ana"}}});
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField), authors);
        QVERIFY(!item.contains("director"));
    }

    void mapsAndModel()
    {
        // Locals are destroyed in reverse order: the model goes first, then the group, then the
        // store that was given the group.
        FakeDataStore store;
        SimpleGroup group;
        store.addGroupForTests(&group);
        // The identifier has braces here but none in the JSON below, and the two still have to
        // match.
        const Document::Pointer known = Document::create(QStringLiteral("{abc}"));
        group.addDocument(known);
        DocumentsModel model(&store);
        QCOMPARE(model.rowCount(), 1);

        // Three entries, of which only those with an ITEM- key are converted; "other" is skipped
        // although it has a title.
        const QString json = QStringLiteral(
                "{\"ITEM-2\" : {\"title\" : \"Two\"},"
                " \"ITEM-10\" : {\"title\" : \"Ten\", \"corvanta\" : {\"uuid\" : \"abc\"}},"
                " \"other\" : {\"title\" : \"Skipped\"}}");
        const QList<Document::Pointer> documents = CiteprocJsonToDocument::convert(json, &model);
        // Keys are compared as text, and "1" sorts before "2" at the first position where they
        // differ. The entry with a known identifier gives the library's own document and not a new
        // one.
        QCOMPARE(documents.size(), 2);
        // Key order: ITEM-10 before ITEM-2.
        QCOMPARE(documents.at(0), known);
        QCOMPARE(documents.at(1)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Two"));

        // Without a model the item is converted like any other.
        const QList<Document::Pointer> unknown = CiteprocJsonToDocument::convert(json, nullptr);
        QCOMPARE(unknown.size(), 2);
        // The same identifier without a model to look it up in gives a new document, filled from
        // the item's own title.
        QVERIFY(unknown.at(0) != known);
        QCOMPARE(unknown.at(0)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Ten"));

        // Text that is not JSON and an object without entries both give an empty list.
        QVERIFY(CiteprocJsonToDocument::convert(QStringLiteral("not json"), &model).isEmpty());
        QVERIFY(CiteprocJsonToDocument::convert(QStringLiteral("{}"), &model).isEmpty());

        const QVariantMap items = JsonUtils::parseObject(json);
        // Kept for comparison, since the next call receives the map by pointer and could change
        // it. The copy stays as it is even if the original changes.
        const QVariantMap copy = items;
        CiteprocJsonToDocument::convertAndStrip(&items, nullptr);
        // The titles are still there, although getDocument() removes the title from an item passed
        // to it directly.
        QCOMPARE(items, copy);
    }

    void roundTripOverEveryType()
    {
        // Runs over the types the library itself lists, so a type added to that list is covered
        // without a change here.
        for (DocumentEnums::Type type : Document::typeIds()) {
            Document::Pointer original = Document::create();
            original->setType(type);
            original->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A title"));
            // One family name with a lower-case particle and one person with a dropping particle.
            // Both must return as the same plain lists although the particles travel as separate
            // parts.
            original->setFieldValue(
                    DocumentEnums::AuthorsField,
                    QList<QStringList> {{"Anna", "van der Berg"}, {"Jean de", "La Fontaine"}});
            original->setFieldValue(DocumentEnums::EditorsField, QList<QStringList> {{"Solo"}});
            original->setFieldValue(DocumentEnums::PagesField, QStringLiteral("12-34"));
            original->setFieldValue(DocumentEnums::PmidField,
                                    QVariant::fromValue<qulonglong>(987654321));
            original->setFieldValue(DocumentEnums::CityField, QStringLiteral("Boston"));
            original->setFieldValue(DocumentEnums::CountryField, QStringLiteral("MA, USA"));
            original->setFieldValue(DocumentEnums::YearField, 2019);
            original->setFieldValue(DocumentEnums::MonthField, 7);
            original->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("4"));

            // Goes through the JSON text and not just the map, so the number and text fields must
            // also survive being written and parsed.
            const QString json = DocumentToCiteprocJson::serialize(
                    DocumentToCiteprocJson::convert({original}, false));
            // Without a model each result is a new document, so the comparisons below cannot
            // succeed merely because both sides are the same object.
            const QList<Document::Pointer> back = CiteprocJsonToDocument::convert(json, nullptr);
            QCOMPARE(back.size(), 1);
            const Document::Pointer copy = back.first();
            const QString name = Document::typeName(type);
            // The type that comes back need not be the original one. It is the library type that
            // the CSL type maps to, so the expectation goes through both mappings.
            QVERIFY2(copy->type()
                             == CslEquivalents::cslToCorvantaType(
                                     CslEquivalents::corvantaToCslType(type)),
                     qPrintable(name));
            for (DocumentEnums::Field field :
                 {DocumentEnums::TitleField, DocumentEnums::PagesField, DocumentEnums::CityField,
                  DocumentEnums::CountryField, DocumentEnums::VolumeField}) {
                // The message names the type and the field, because a bare failure inside these
                // loops would not tell which round it came from.
                QVERIFY2(copy->fieldValue<QString>(field) == original->fieldValue<QString>(field),
                         qPrintable(name + QLatin1Char(' ') + DocumentEnums::nameFromField(field)));
            }
            for (DocumentEnums::Field field :
                 {DocumentEnums::AuthorsField, DocumentEnums::EditorsField}) {
                QVERIFY2(copy->fieldValue<QList<QStringList>>(field)
                                 == original->fieldValue<QList<QStringList>>(field),
                         qPrintable(name));
            }
            QCOMPARE(copy->fieldValue<qulonglong>(DocumentEnums::PmidField), 987654321ULL);
            QCOMPARE(copy->fieldValue<int>(DocumentEnums::YearField), 2019);
            QCOMPARE(copy->fieldValue<int>(DocumentEnums::MonthField), 7);
        }
    }
};

// The moc output has to follow the class in this file because Q_OBJECT is used in a .cpp file.
CORVANTA_TEST_CLASS(CiteprocJsonToDocumentTest)
#include "tst_CiteprocJsonToDocument.moc"
