/*
 * Runs documents through the conversion to citeproc JSON and compares the maps and texts that come
 * out, from single dates, pages and names up to the items of whole lists of citation clusters.
 * Most tests build a record with makeDocument(), set fields, call convert() and look up keys in
 * the result, with a _data() function supplying the rows where there are several cases.
 * Document::initClass() has to run before documents are made, in the test process and in the child
 * process alike. The child exists because the particle list is state of the process: it reads a
 * list written for it, and the parent parses what it prints. The cluster tests hold the cached
 * path against the plain one, and the last of them also measures the cache itself.
 */
#include "common/TestRegistry.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/NameSpellings.h"
#include "data/Document.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/text/DateTime.h"

#include <QFile>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

// Sets the type and leaves the rest as create() gives it, which includes a placeholder title. A
// test that needs a record without values has to replace the fields itself, as
// emptyDocumentGivesTypeAlone() does.
Document::Pointer makeDocument(DocumentEnums::Type type)
{
    Document::Pointer document = Document::create();
    document->setType(type);
    return document;
}

// A CSL date keeps its parts in a list of lists, the outer one allowing for a range:
// {"date-parts": [["2010", "5"]]} gives ("2010", "5"). A missing date or a literal one gives an
// empty list, since each step falls back to an empty value, so a comparison fails cleanly instead
// of reading out of range.
QVariantList dateParts(const QVariant &date)
{
    return date.toMap().value(QStringLiteral("date-parts")).toList().value(0).toList();
}

// Holds a line starting with "#" and an empty one, which must not turn up as particles, and puts
// "van" before "van der", so that the order of the file is not the order expected.
// particlesFromTheDataFolder() states the result, so the two change together.
QStringList particleFixture()
{
    return {QStringLiteral("# fixture"), QStringLiteral("van"), QString(), QStringLiteral("de"),
            QStringLiteral("van der")};
}

// In a process of its own, so that the particle list is read from the fixture
// in the data folder: prints the list and the authors of one document.
int convertWithParticleFixture()
{
    // QFile creates the file but no folders, so the data folder must exist already. If the file
    // can't be opened, the child ends with 2 and the parent's check for 0 fails.
    QFile fixture(QStringLiteral("%1/particles.txt").arg(Locations::dataLocation()));
    if (!fixture.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    // join() puts line ends between the entries only, so the last one gets its own here. The empty
    // QString becomes the empty line of the fixture.
    fixture.write(particleFixture().join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing writes out what is still buffered. The list must be complete on disk before
    // particles() or convert() is called below.
    fixture.close();

    // initTestCase() isn't called on this path, so the class is set up here, before the first
    // document.
    Document::initClass();
    Document::Pointer document = Document::create();
    // Five cases that the parent reads by index, so their order matters: a particle of two words
    // whose first word is a particle too, one at the end of the given name, a capitalised one, a
    // family name that is nothing but a capitalised particle, and a name of one part.
    document->setFieldValue(DocumentEnums::AuthorsField,
                            QList<QStringList> {{"Anna", "van der Berg"},
                                                {"Jean de", "La Fontaine"},
                                                {"Vazido", "Van Diridizaz"},
                                                {"Piet", "Van"},
                                                {"Solo"}});
    // List and item go into one object, because the parent parses all of stdout as a single JSON
    // object. Anything else printed there would break the parsing.
    QVariantMap out;
    out.insert(QStringLiteral("particles"), DocumentToCiteprocJson::particles());
    out.insert(QStringLiteral("item"), DocumentToCiteprocJson::convert(document, QString(), false));
    // The temporary byte array lives until the end of this statement, so the pointer from
    // constData() stays valid for the call.
    std::fputs(DocumentToCiteprocJson::serialize(out).toUtf8().constData(), stdout);
    // A fixture left behind would be found by the next process that reads its particles from the
    // same data folder.
    fixture.remove();
    return 0;
}

// The "original-date" a book with that original publication text gets.
QVariantMap originalDate(const QString &text)
{
    // The map has either "date-parts" or "literal", depending on whether the text reads as a date:
    // "1850" gives the parts ("1850"), "undated manuscript" a literal. Without the key it is
    // empty.
    Document::Pointer document = makeDocument(DocumentEnums::Book);
    document->setFieldValue(DocumentEnums::OriginalPublicationField, text);
    return DocumentToCiteprocJson::convert(document, QString(), false)
            .value("original-date")
            .toMap();
}

} // namespace

// The first argument is the name that particlesFromTheDataFolder() passes to runChild() as a
// string. The compiler can't check that they agree, so rename both together.
CORVANTA_TEST_CHILD(particleFixtureChild, convertWithParticleFixture)

class DocumentToCiteprocJsonTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function.
    void initTestCase() { Document::initClass(); }

    void emptyDocumentGivesTypeAlone()
    {
        // A new record has the title "No Title": start from no values at all.
        const Document::Pointer document = Document::create();
        document->setFields({{DocumentEnums::TypeField, QVariant::fromValue(DocumentEnums::Book)}});
        // Checks the set-up: the type must survive being stored as a variant, or the keys compared
        // next would say nothing about a book.
        QCOMPARE(document->type(), DocumentEnums::Book);
        // The access flag is on and the id empty, so this also shows that neither a link, an
        // access date nor an "id" is made up. The keys of a map come sorted, and comparing them as
        // one text rules out every other key.
        QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), true);
        QCOMPARE(item.keys().join(QLatin1Char(',')), QStringLiteral("type"));
        QCOMPARE(item.value("type").toString(), QStringLiteral("book"));

        // No year: no issue date, so a style prints its term for no date.
        item = DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-3"), true);
        QCOMPARE(item.keys().join(QLatin1Char(',')), QStringLiteral("id,type"));
        QCOMPARE(item.value("id").toString(), QStringLiteral("ITEM-3"));
    }

    // Zero stands for a month or day that isn't given. The date is cut at the first part that is
    // not valid, and the parts before it are kept.
    void issueDate_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QVariantList>("parts");
        // Parts run year, month, day and carry no leading zeros.
        QTest::newRow("full") << 2010 << 5 << 3 << QVariantList {"2010", "5", "3"};
        // There is no month 13, so the year stays alone.
        QTest::newRow("month 13") << 2010 << 13 << 0 << QVariantList {"2010"};
        // Month 2 is valid and stays; 30 is no day of February 2010, so just the day is dropped.
        QTest::newRow("30 February") << 2010 << 2 << 30 << QVariantList {"2010", "2"};
        QTest::newRow("year only") << 1999 << 0 << 0 << QVariantList {"1999"};
    }

    void issueDate()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QVariantList, parts);
        Document::Pointer document = makeDocument(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::YearField, year);
        document->setFieldValue(DocumentEnums::MonthField, month);
        document->setFieldValue(DocumentEnums::DayField, day);
        const QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), false);
        // Compares the parts as values; the check after it reads the serialized text, where the
        // quotes show. For 2010 it looks for [["2010", which a number, written [[2010, would not
        // match.
        QCOMPARE(dateParts(item.value("issued")), parts);
        // Strings, not numbers.
        QVERIFY(DocumentToCiteprocJson::serialize(item).contains(
                QStringLiteral("[[\"%1\"").arg(year)));
    }

    // The two keys are decided separately. A web page gets them whatever the flag says, an article
    // only with the flag on; beyond that, "URL" needs a link and "accessed" a stored date.
    void urlAndAccessed_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hasUrl");
        QTest::addColumn<QString>("accessed");
        QTest::addColumn<bool>("showAccess");
        QTest::addColumn<bool>("urlWritten");
        QTest::addColumn<bool>("accessedWritten");
        // The column has the type int, so the enum values are stored as int here and cast back in
        // urlAndAccessed().
        const int article = DocumentEnums::JournalArticle;
        const int web = DocumentEnums::WebPage;
        QTest::newRow("article, flag off")
                << article << true << "2020-03-04" << false << false << false;
        QTest::newRow("article, flag on")
                << article << true << "2020-03-04" << true << true << true;
        QTest::newRow("web page, flag off") << web << true << "2020-03-04" << false << true << true;
        QTest::newRow("web page, no date") << web << true << "" << false << true << false;
        // The date a page was read is printed without its link too.
        QTest::newRow("no URL, date stored")
                << web << false << "2020-03-04" << true << false << true;
        QTest::newRow("article, no URL, flag off")
                << article << false << "2020-03-04" << false << false << false;
    }

    void urlAndAccessed()
    {
        QFETCH(int, type);
        QFETCH(bool, hasUrl);
        QFETCH(QString, accessed);
        QFETCH(bool, showAccess);
        QFETCH(bool, urlWritten);
        QFETCH(bool, accessedWritten);
        Document::Pointer document = makeDocument(static_cast<DocumentEnums::Type>(type));
        // Two links are set, but a CSL item has room for one "URL": the first must be taken, with
        // its query kept whole.
        if (hasUrl) {
            document->setUrls({QUrl(QStringLiteral("https://example.org/a?b=c")),
                               QUrl(QStringLiteral("https://example.org/second"))});
        }
        document->setFieldValue(DocumentEnums::DateAccessedField, accessed);
        const QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), showAccess);
        QCOMPARE(item.contains("URL"), urlWritten);
        if (urlWritten)
            QCOMPARE(item.value("URL").toString(), QStringLiteral("https://example.org/a?b=c"));
        QCOMPARE(item.contains("accessed"), accessedWritten);
        // "2020-03-04" loses its leading zeros on the way and comes out as "2020", "3", "4".
        if (accessedWritten)
            QCOMPARE(dateParts(item.value("accessed")), (QVariantList {"2020", "3", "4"}));
    }

    // An institution takes the place of the publisher only where the publisher is empty and the
    // type is a thesis. The place is city and country joined by ", ", with an empty one left out
    // together with the comma: "" and "USA" give "USA".
    void publisherAndPlace_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("institution");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expectedPublisher");
        QTest::addColumn<QString>("expectedPlace");
        const int thesis = DocumentEnums::Thesis;
        const int book = DocumentEnums::Book;
        QTest::newRow("thesis takes institution") << thesis << ""
                                                  << "MIT"
                                                  << "Cambridge"
                                                  << "USA"
                                                  << "MIT"
                                                  << "Cambridge, USA";
        QTest::newRow("thesis keeps publisher") << thesis << "Press"
                                                << "MIT"
                                                << "Cambridge"
                                                << ""
                                                << "Press"
                                                << "Cambridge";
        QTest::newRow("book ignores institution") << book << ""
                                                  << "MIT"
                                                  << ""
                                                  << "USA"
                                                  << ""
                                                  << "USA";
        QTest::newRow("nothing") << book << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void publisherAndPlace()
    {
        QFETCH(int, type);
        QFETCH(QString, publisher);
        QFETCH(QString, institution);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QString, expectedPublisher);
        QFETCH(QString, expectedPlace);
        Document::Pointer document = makeDocument(static_cast<DocumentEnums::Type>(type));
        document->setFieldValue(DocumentEnums::PublisherField, publisher);
        document->setFieldValue(DocumentEnums::InstitutionField, institution);
        document->setFieldValue(DocumentEnums::CityField, city);
        document->setFieldValue(DocumentEnums::CountryField, country);
        const QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), false);
        // Presence and value are checked apart, because value() on a missing key gives an empty
        // string too. An item with an empty "publisher" would pass the second check and fails this
        // one.
        QCOMPARE(item.contains("publisher"), !expectedPublisher.isEmpty());
        QCOMPARE(item.value("publisher").toString(), expectedPublisher);
        QCOMPARE(item.contains("publisher-place"), !expectedPlace.isEmpty());
        QCOMPARE(item.value("publisher-place").toString(), expectedPlace);
    }

    void fieldsAndPages()
    {
        Document::Pointer document = makeDocument(DocumentEnums::WorkingPaper);
        // Longer than the limit, so that the title has to be cut: the checks below accept 2401 to
        // 2500 characters.
        document->setFieldValue(DocumentEnums::TitleField, QString(3000, QLatin1Char('t')));
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1/x"));
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("42"));
        // Stored as a number of 64 bits, and expected back as the text "12345".
        document->setFieldValue(DocumentEnums::PmidField, QVariant::fromValue<qulonglong>(12345));
        // The tags must go and the text between them stay: "bold note".
        document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("<b>bold</b> note"));
        // Tags have no counterpart in the item. The comparison of all keys below is what shows
        // that they are left out.
        document->setFieldValue(DocumentEnums::TagsField, QStringList {"tag"});
        QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), false);
        QCOMPARE(item.value("type").toString(), QStringLiteral("report"));
        QCOMPARE(item.value("number-of-pages").toString(), QStringLiteral("42"));
        // The pages go under one variable. For a working paper "42" is a count, so "page" must be
        // absent.
        QVERIFY(!item.contains("page"));
        QCOMPARE(item.value("DOI").toString(), QStringLiteral("10.1/x"));
        QCOMPARE(item.value("PMID").toString(), QStringLiteral("12345"));
        QCOMPARE(item.value("note").toString(), QStringLiteral("bold note"));
        QVERIFY(item.value("title").toString().size() <= 2500);
        QVERIFY(item.value("title").toString().size() > 2400);
        // The complete list of keys, in the order of the map: QString compares by character code,
        // so upper-case "DOI" and "PMID" come before the lower-case keys. A newly converted field
        // shows up here as a failure.
        QCOMPARE(item.keys(),
                 (QStringList {"DOI", "PMID", "note", "number-of-pages", "title", "type"}));

        // A second type, mapped to "article", whose range goes under "page".
        document = makeDocument(DocumentEnums::ComputerProgram);
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("1-10"));
        item = DocumentToCiteprocJson::convert(document, QString(), false);
        QCOMPARE(item.value("type").toString(), QStringLiteral("article"));
        QCOMPARE(item.value("page").toString(), QStringLiteral("1-10"));
    }

    void nameObjects()
    {
        // The last string of a person is the family name and those before it are joined with
        // spaces as the given name: {"Ada", "Maria", "Lovelace"} becomes "Ada Maria" and
        // "Lovelace". A single string is the family name, with an empty given name.
        const QVariantList names
                = DocumentToCiteprocJson::peopleToVariant({{"Ada", "Maria", "Lovelace"}, {"Solo"}})
                          .toList();
        QCOMPARE(names.size(), 2);
        const QVariantMap first = names.at(0).toMap();
        // The keys are there even when their values are empty. "comma-suffix" is not among them,
        // as it is written only for a suffix after a comma.
        QCOMPARE(first.keys(),
                 (QStringList {"dropping-particle", "family", "given", "non-dropping-particle",
                               "parse-names", "suffix"}));
        QCOMPARE(first.value("given").toString(), QStringLiteral("Ada Maria"));
        QCOMPARE(first.value("family").toString(), QStringLiteral("Lovelace"));
        QCOMPARE(names.at(1).toMap().value("given").toString(), QString());
        // No people gives an invalid variant and not an empty list, so a caller can tell that
        // there is nothing to write.
        QVERIFY(!DocumentToCiteprocJson::peopleToVariant({}).isValid());

        // Looks at the text itself: the flag has to be the JSON value false, not a string, and
        // empty parts are written as "". The patterns also hold the serializer to one space on
        // either side of the colon.
        const QString json = DocumentToCiteprocJson::serialize(
                {{"author", DocumentToCiteprocJson::peopleToVariant({{"Ada", "Lovelace"}})}});
        QVERIFY(json.contains(QLatin1String("\"parse-names\" : false")));
        QVERIFY(json.contains(QLatin1String("\"suffix\" : \"\"")));
        QVERIFY(json.contains(QLatin1String("\"non-dropping-particle\" : \"\"")));
    }

    // With the shipped particle list: the library's forms of suffixes,
    // particles written against the name and organisations become the
    // processor's name parts.
    void namePartsForTheProcessor_data()
    {
        // The expected maps are compared whole, so a key too many fails a row as much as a wrong
        // value does.
        QTest::addColumn<QStringList>("person");
        QTest::addColumn<QVariantMap>("parts");
        // Gives the map of a plain name, with each part present and the unused ones empty. The
        // rows then change it with insert(), which replaces the value of a key that exists.
        const auto name = [](const QString &family, const QString &given) {
            return QVariantMap {
                    {"family", family},        {"given", given}, {"non-dropping-particle", ""},
                    {"dropping-particle", ""}, {"suffix", ""},   {"parse-names", false}};
        };
        QVariantMap parts = name("Doe", "John");
        parts.insert("suffix", "III");
        QTest::newRow("suffix") << QStringList {"John", "Doe III"} << parts;
        // The comma itself is dropped: "King, Jr." gives "King" and "Jr.", and "comma-suffix"
        // records that it was there. The key is absent from rows without a comma, not false.
        parts = name("King", "Martin");
        parts.insert("suffix", "Jr.");
        parts.insert("comma-suffix", true);
        QTest::newRow("suffix after a comma") << QStringList {"Martin", "King, Jr."} << parts;
        // Taking the suffix off would leave no family name, so "III" stays as the name.
        QTest::newRow("a suffix alone is a name")
                << QStringList {"Anon", "III"} << name("III", "Anon");
        // The apostrophe stays with the particle, so that particle and family name put together
        // again give the stored name.
        parts = name("Jones", "Anna");
        parts.insert("non-dropping-particle", QString::fromUtf8("d\u2019"));
        QTest::newRow("particle against the name")
                << QStringList {"Anna", QString::fromUtf8("d\u2019Jones")} << parts;
        // As with the apostrophe, the hyphen belongs to the particle: "al-" and "Rashid".
        parts = name("Rashid", "Mohammed");
        parts.insert("non-dropping-particle", "al-");
        QTest::newRow("hyphenated particle") << QStringList {"Mohammed", "al-Rashid"} << parts;
        // Written with a capital, it is a family name of its own.
        QTest::newRow("capital apostrophe name")
                << QStringList {"Rita", "D'Angelo"} << name("D'Angelo", "Rita");
        // The name is taken apart from both ends: "Jr." comes off the end, "van der" off the
        // front, and "Berg" is left. No comma stood before the suffix, so there is no
        // "comma-suffix".
        parts = name("Berg", "Jan");
        parts.insert("non-dropping-particle", "van der");
        parts.insert("suffix", "Jr.");
        QTest::newRow("particle and suffix") << QStringList {"Jan", "van der Berg Jr."} << parts;
        // Particles are lower case: capitalised, they belong to the name.
        QTest::newRow("capitalised particle")
                << QStringList {"Thomas", "De Quincey"} << name("De Quincey", "Thomas");
        // The function is called on the spot to give the map as one expression in the row. Only
        // the suffix is split off; "Van" stays in the family name.
        QTest::newRow("capitalised particle and suffix")
                << QStringList {"Vincent", "Van Gogh III"} << [&name] {
                       QVariantMap withSuffix = name("Van Gogh", "Vincent");
                       withSuffix.insert("suffix", "III");
                       return withSuffix;
                   }();
        // Neither "De" at the end of the given name nor "La" at the start of the family name is
        // taken out.
        QTest::newRow("capitalised dropping particle")
                << QStringList {"Jean De", "La Fontaine"} << name("La Fontaine", "Jean De");
        // The lower-case counterpart of the row above. The place decides the kind: "de" at the end
        // of the given name is the dropping particle, "la" at the start of the family name the
        // non-dropping one.
        parts = name("Fontaine", "Jean");
        parts.insert("dropping-particle", "de");
        parts.insert("non-dropping-particle", "la");
        QTest::newRow("lower-case particles") << QStringList {"Jean de", "la Fontaine"} << parts;
        // A name of one part with several words goes as "literal", the only key of its map, so the
        // processor won't split or reorder it.
        QTest::newRow("organisation") << QStringList {"World Health Organization"}
                                      << QVariantMap {{"literal", "World Health Organization"}};
        // One word alone is a family name with an empty given name, not a literal.
        QTest::newRow("one name alone") << QStringList {"Plato"} << name("Plato", "");
        // A name of one part goes whole, whatever it starts with.
        QTest::newRow("one part with an apostrophe particle")
                << QStringList {"d'Artagnan"} << name("d'Artagnan", "");
        QTest::newRow("one part with a hyphenated particle")
                << QStringList {"al-Ghazali"} << name("al-Ghazali", "");
        // The space makes the difference from the two rows before: with more than one word the
        // name goes as a literal, and "van" is not split off.
        QTest::newRow("one part starting with a particle")
                << QStringList {"van Gogh"} << QVariantMap {{"literal", "van Gogh"}};
        QTest::newRow("one part with a suffix")
                << QStringList {"Doe III"} << QVariantMap {{"literal", "Doe III"}};
        // Quotes in a stored name are the name's own.
        QTest::newRow("family name in quotes")
                << QStringList {"Pierre", "\"van Happel\""} << name("\"van Happel\"", "Pierre");
        // Particle and suffix are still found around quotes. "III" and "de" go to their own parts,
        // and La "Fontaine" keeps its quotes and its capital "La".
        parts = name("La \"Fontaine\"", "Jean");
        parts.insert("dropping-particle", "de");
        parts.insert("suffix", "III");
        QTest::newRow("quotes around a core")
                << QStringList {"Jean de", "La \"Fontaine\" III"} << parts;
        // Only the last part is the family name, so a nickname in the middle joins the given name,
        // quotes included.
        QTest::newRow("nickname in quotes")
                << QStringList {"John", "\"Jack\"", "Smith"} << name("Smith", "John \"Jack\"");
        QTest::newRow("quote inside a family name")
                << QStringList {"Ann", "O\"Brien"} << name("O\"Brien", "Ann");
    }

    void namePartsForTheProcessor()
    {
        QFETCH(QStringList, person);
        QFETCH(QVariantMap, parts);
        // The row holds one person, wrapped here in the list of people that the function takes.
        const QVariantList names = DocumentToCiteprocJson::peopleToVariant({person}).toList();
        QCOMPARE(names.size(), 1);
        QCOMPARE(names.first().toMap(), parts);
    }

    // Pages under "page" or "number-of-pages": a count under the type's
    // own, a range or list under "page" for every type.
    void pagesVariable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("variable");
        QTest::newRow("book count") << int(DocumentEnums::Book) << "300"
                                    << "number-of-pages";
        QTest::newRow("book range") << int(DocumentEnums::Book) << "23-45"
                                    << "page";
        // An en dash makes a range just as a hyphen does. The escape takes exactly four digits, so
        // the 9 after it is the end of the range, 5 to 9.
        QTest::newRow("thesis en dash") << int(DocumentEnums::Thesis) << "5\u20139"
                                        << "page";
        // A comma makes a list, which goes under "page" even for a type whose counts go under
        // "number-of-pages".
        QTest::newRow("report list") << int(DocumentEnums::Report) << "3, 7"
                                     << "page";
        // The same "300" as in the first row, but a chapter's own variable is "page".
        QTest::newRow("chapter count") << int(DocumentEnums::BookSection) << "300"
                                       << "page";
        // A count needn't be written in digits: Roman numerals are one as well.
        QTest::newRow("roman count") << int(DocumentEnums::WorkingPaper) << "xii"
                                     << "number-of-pages";
    }

    void pagesVariable()
    {
        QFETCH(int, type);
        QFETCH(QString, pages);
        QFETCH(QString, variable);
        Document::Pointer document = makeDocument(static_cast<DocumentEnums::Type>(type));
        document->setFieldValue(DocumentEnums::PagesField, pages);
        const QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), false);
        QCOMPARE(item.value(variable).toString(), pages);
        // The two bool values add up as integers, so 1 means that exactly one of the keys is
        // present.
        QCOMPARE(item.contains("page") + item.contains("number-of-pages"), 1);
    }

    // The placeholder of a record without a title is no title; the original
    // publication is a date where it reads as one, else printed as written;
    // producers are carried.
    // A date text goes as its date parts only where every word of it is a
    // date word: a month found inside another word ("maybe", "Mayday",
    // "Decade", "Summer") is none, so the text goes as a literal date,
    // printed as written.
    void dateTextsThatAreNoDate_data()
    {
        // The last row contains a complete date, 12 Mar 2019. The word in front of it is enough to
        // make the whole text a literal.
        QTest::addColumn<QString>("text");
        for (const char *text :
             {"maybe 5 2000", "5 Mayday 2003", "Decade 5, 1990", "Summer 12 Mar 2019"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void dateTextsThatAreNoDate()
    {
        QFETCH(QString, text);
        // Compares the whole map, so "date-parts" must be absent and the text unchanged.
        QCOMPARE(originalDate(text), (QVariantMap {{"literal", text}}));
    }

    // The forms that are dates keep going as date parts.
    void dateTextsThatAreDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("parts");
        QTest::newRow("numeric") << "2003-08-05" << QVariantList {"2003", "8", "5"};
        QTest::newRow("year") << "1850" << QVariantList {"1850"};
        QTest::newRow("day month year") << "5 August 2003" << QVariantList {"2003", "8", "5"};
        // A shortened month with a full stop, an ordinal ending and a comma are all accepted, and
        // the parts still come out in the order year, month, day.
        QTest::newRow("month day, year") << "Aug. 5th, 2003" << QVariantList {"2003", "8", "5"};
        // Could be read either way, and is read day first: 5 August, not 8 May.
        QTest::newRow("day first") << "05/08/2003" << QVariantList {"2003", "8", "5"};
    }

    void dateTextsThatAreDates()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, parts);
        QCOMPARE(dateParts(originalDate(text)), parts);
    }

    void untitledOriginalAndProducers()
    {
        Document::Pointer document = makeDocument(DocumentEnums::Book);
        // Confirms that the new record does hold the placeholder. Without this, the check for a
        // missing "title" below could pass for another reason.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 DocumentToCiteprocJson::untitledPlaceholder());
        document->setFieldValue(DocumentEnums::OriginalPublicationField, QStringLiteral("1859"));
        document->setFieldValue(DocumentEnums::ProducersField,
                                QList<QStringList> {{"Ana", "Lopes"}});
        QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), false);
        QVERIFY(!item.contains("title"));
        QCOMPARE(dateParts(item.value("original-date")), QVariantList {"1859"});
        QCOMPARE(item.value("producer").toList().value(0).toMap().value("family").toString(),
                 QStringLiteral("Lopes"));

        // Replaces the date set above in the same record. The item must now hold the literal
        // alone, with no "date-parts" left from "1859".
        document->setFieldValue(DocumentEnums::OriginalPublicationField,
                                QStringLiteral("undated manuscript"));
        item = DocumentToCiteprocJson::convert(document, QString(), false);
        QCOMPARE(item.value("original-date").toMap(),
                 (QVariantMap {{"literal", QStringLiteral("undated manuscript")}}));
    }

    void particlesFromTheDataFolder()
    {
        QByteArray output;
        QByteArray errors;
        // Returns the exit code of the child, which is 2 if it could not write its fixture. Its
        // stdout arrives in output and is parsed below.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("particleFixtureChild"), &errors, &output),
                 0);
        bool ok = false;
        const QVariantMap result = JsonUtils::parseObject(output, &ok);
        // If the parsing fails, the message is the child's raw output, which shows what got in the
        // way.
        QVERIFY2(ok, output.constData());
        // Longest first, with 7, 3 and 2 characters, and without the "#" line and the empty one of
        // the fixture.
        QCOMPARE(result.value("particles").toStringList(), (QStringList {"van der", "van", "de"}));

        const QVariantList names = result.value("item").toMap().value("author").toList();
        // Comes before the lookups, since at() must not be called with an index outside the list.
        QCOMPARE(names.size(), 5);
        // A missing key reads as an empty string here, the same as a part that is present and
        // empty.
        const auto name = [&names](int i, const char *key) {
            return names.at(i).toMap().value(QLatin1String(key)).toString();
        };
        // "van" would match the start of "van der Berg" as well. Because the longer particle comes
        // first in the list, the family name is "Berg" and not "der Berg".
        QCOMPARE(name(0, "non-dropping-particle"), QStringLiteral("van der"));
        QCOMPARE(name(0, "family"), QStringLiteral("Berg"));
        QCOMPARE(name(0, "given"), QStringLiteral("Anna"));
        QCOMPARE(name(1, "given"), QStringLiteral("Jean"));
        QCOMPARE(name(1, "dropping-particle"), QStringLiteral("de"));
        QCOMPARE(name(1, "family"), QStringLiteral("La Fontaine"));
        // Written with a capital, it is part of the family name.
        QCOMPARE(name(2, "non-dropping-particle"), QString());
        QCOMPARE(name(2, "family"), QStringLiteral("Van Diridizaz"));
        // A name that is the particle alone has none.
        QCOMPARE(name(3, "family"), QStringLiteral("Van"));
        QCOMPARE(name(3, "non-dropping-particle"), QString());
        QCOMPARE(name(4, "family"), QStringLiteral("Solo"));
        QCOMPARE(name(4, "given"), QString());
    }

    void shippedParticleList()
    {
        // Runs in the test process, which doesn't see the child's fixture. Only a few entries are
        // checked, so the list can grow without a change here.
        const QStringList particles = DocumentToCiteprocJson::particles();
        for (const char *particle : {"van", "van der", "de", "von"})
            QVERIFY2(particles.contains(QLatin1String(particle)), particle);
        // An empty particle would match the start of every name.
        QVERIFY(!particles.contains(QString()));
        // Matching relies on this order: a longer particle has to be tried before a shorter one
        // that it starts with.
        QVERIFY(std::is_sorted(particles.begin(), particles.end(),
                               DocumentToCiteprocJson::lessIfLongerThan));
    }

    void lessIfLongerThan()
    {
        QVERIFY(DocumentToCiteprocJson::lessIfLongerThan("van der", "van"));
        QVERIFY(!DocumentToCiteprocJson::lessIfLongerThan("van", "van der"));
        // Both have three characters, so length does not settle it, and the order is not the
        // alphabetical one either, as "d" comes before "v".
        QVERIFY(DocumentToCiteprocJson::lessIfLongerThan("van", "de_"));
        // Equal strings must not come before each other. The standard algorithms require this of a
        // comparison used for sorting.
        QVERIFY(!DocumentToCiteprocJson::lessIfLongerThan("van", "van"));
    }

    void listAndSerialize()
    {
        QCOMPARE(DocumentToCiteprocJson::serialize({}), QStringLiteral("{}"));

        // The list below names this document twice and gets two items: ids follow the position,
        // counted from 1, and repeats are not merged. The cluster overload differs, as
        // clusterItemsFollowEveryChange() shows.
        const Document::Pointer document = makeDocument(DocumentEnums::Book);
        // The quote and the backslash need escaping in JSON; parsing the text back below shows
        // that nothing is lost.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Quote \" and \\ <a>&"));
        const QVariantMap items = DocumentToCiteprocJson::convert({document, document}, false);
        QCOMPARE(items.keys(), (QStringList {"ITEM-1", "ITEM-2"}));
        QCOMPARE(items.value("ITEM-2").toMap().value("id").toString(), QStringLiteral("ITEM-2"));

        const QString json = DocumentToCiteprocJson::serialize(items);
        QVERIFY(json.startsWith(QLatin1String("{\"ITEM-1\" : {")));
        QVERIFY(json.contains(QLatin1String("\"type\" : \"book\"")));
        bool ok = false;
        QCOMPARE(JsonUtils::parseObject(json, &ok), items);
        QVERIFY(ok);
    }

    // The text is the one the JSON utility writes for the same map, value by
    // value: escapes, control characters, text beyond ASCII, numbers,
    // booleans, nested lists and maps.
    void serializeWritesWhatTheJsonUtilityWrites()
    {
        // One entry for each kind of value the serializer has to handle. The two QChars after the
        // Chinese character are a surrogate pair, one character outside the 16-bit range, which
        // must not be torn apart.
        const QVariantMap map {
                {"quotes", QStringLiteral("Quote \" and \\ and / <a>&")},
                {"controls", QStringLiteral("tab\tline\nreturn\r\b\f") + QChar(0x01) + QChar(0x1f)},
                {"beyond",
                 QStringLiteral("d\u2019Artagnan \u00e9 \u4e2d") + QChar(0xd83d) + QChar(0xde00)},
                {"number", 12},
                {"fraction", 0.25},
                {"flag", false},
                {"list", QVariantList {QStringLiteral("a"), 1, true, QVariantMap {{"k", "v"}}}},
                {"strings", QStringList {"x", "y\"z"}},
                {"nested", QVariantMap {{"date-parts", QVariantList {QVariantList {"2001", "5"}}}}},
                {"empty", QString()}};
        const QString json = DocumentToCiteprocJson::serialize(map);
        // Every scalar as the utility writes it alone; lists joined with
        // commas, members as "key" : value (the engine's record of a run
        // finds item keys so).
        std::function<QString(const QVariant &)> expected = [&](const QVariant &value) {
            // Maps and lists are taken apart here, and whatever is left goes to the utility as a
            // single value. The exact type is tested because a plain string can be converted to a
            // list as well. The function is a std::function so that it can call itself by name.
            if (value.userType() == QMetaType::QVariantMap) {
                QStringList members;
                // toMap() returns by value, so the copy is needed: both iterators below must come
                // from the same map.
                const QVariantMap map = value.toMap();
                for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                    members << expected(it.key()) + " : " + expected(it.value());
                return "{" + members.join(',') + "}";
            }
            if (value.userType() == QMetaType::QVariantList
                || value.userType() == QMetaType::QStringList) {
                QStringList elements;
                for (const QVariant &element : value.toList())
                    elements << expected(element);
                return "[" + elements.join(',') + "]";
            }
            return QString::fromUtf8(JsonUtils::formatJson(value, false));
        };
        QCOMPARE(json, expected(map));
        bool ok = false;
        // The text above was compared piece by piece. This holds it against the utility's output
        // for the whole map, parsed on both sides so that spacing doesn't count.
        QCOMPARE(JsonUtils::parseObject(json, &ok),
                 JsonUtils::parseObject(JsonUtils::formatJson(map, false)));
        QVERIFY(ok);
    }

    // The items of citation clusters are the items of their documents as a
    // map of them gives them, and follow every change of a document, of
    // the access flag and of a name's recorded parts, also when the same
    // documents are cited again.
    void clusterItemsFollowEveryChange()
    {
        const Document::Pointer first = makeDocument(DocumentEnums::Book);
        first->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Fables"));
        first->setFieldValue(DocumentEnums::AuthorsField,
                             QList<QStringList> {{"Jean", "La Fontaine"}});
        // Gives the access flag a link to act on.
        first->setUrls({QUrl("https://example.org/fables")});
        const Document::Pointer second = makeDocument(DocumentEnums::JournalArticle);
        second->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Odes"));
        QList<QSharedPointer<CitationCluster>> clusters;
        // Cites the first document twice. It must still get one item, as it is listed once in the
        // documents compared with below.
        for (const Document::Pointer &document : {first, second, first})
            clusters << QSharedPointer<CitationCluster>::create(QList<Document::Pointer> {document},
                                                                Account());
        // Ten documents, so that ITEM-10 sorts before ITEM-2 as in a map.
        QList<Document::Pointer> many {first, second};
        // Both lists grow in step, because an item's number follows the first citation of its
        // document: ITEM-1 and ITEM-2 for the two above, then ITEM-3 to ITEM-10. The repeated
        // citation uses up no number.
        for (int i = 0; i < 8; ++i) {
            many << makeDocument(DocumentEnums::Book);
            many.last()->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T%1").arg(i));
            clusters << QSharedPointer<CitationCluster>::create(
                    QList<Document::Pointer> {many.last()}, Account());
        }

        // The plain conversion of the same documents serves as the reference for the text made
        // from the clusters, so each call covers every item and not just the one changed before
        // it.
        const auto check = [&](bool showAccess) {
            QHash<Document::Pointer, int> index;
            const QString json = DocumentToCiteprocJson::convert(clusters, &index, showAccess);
            QCOMPARE(json,
                     DocumentToCiteprocJson::serialize(
                             DocumentToCiteprocJson::convert(many, showAccess)));
        };
        for (int pass = 0; pass < 2; ++pass) {
            check(false);
            // A failed QCOMPARE inside the lambda returns from the lambda alone. Asking here ends
            // the test as well, rather than repeating the failure.
            if (QTest::currentTestFailed())
                return;
        }
        // From here on each change is followed by a check, so an item kept from before the change
        // would show as a difference.
        check(true);
        first->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Tales"));
        check(true);
        check(false);
        second->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{"Ann", "Roe"}});
        check(false);
        // Takes the authors away again. Going back to no value is a change too, and must not leave
        // the old names in the item.
        second->setFieldValue(DocumentEnums::AuthorsField, QVariant());
        check(false);
        // Splits "La" from the family name, which the particle rules wouldn't do with a capital.
        // If it turns up as a particle, it can only come from these recorded parts.
        QVariantMap parts {
                {"family", "Fontaine"},    {"given", "Jean"}, {"non-dropping-particle", "La"},
                {"dropping-particle", ""}, {"suffix", ""},    {"parse-names", false}};
        NameSpellings spellings;
        // The parts belong to the first author, index 0, and are given along with the names as
        // they are stored in the field.
        spellings.set(DocumentEnums::AuthorsField, 0, "Jean", "La Fontaine", parts);
        first->setNameSpellings(spellings);
        check(false);
        QHash<Document::Pointer, int> index;
        // check() compares two conversions, and would pass if both ignored the recorded parts.
        // This makes sure that they take effect.
        QVERIFY(DocumentToCiteprocJson::convert(clusters, &index, false)
                        .contains("\"non-dropping-particle\" : \"La\""));
        first->setNameSpellings(NameSpellings());
        check(false);
    }

    // The cache of cluster items holds the items of documents that exist:
    // large documents made anew and let go round after round leave it as
    // it was. Its items stay within its bytes, and what it gives is what a
    // fresh conversion gives.
    void clusterItemCacheHoldsWhatExists()
    {
        // Other tests in this process may have left items in the cache, so everything below is
        // measured against this starting point and not against zero.
        const DocumentToCiteprocJson::CacheUse before = DocumentToCiteprocJson::cachedItems();
        QList<QStringList> authors;
        // Thousands of names make each item large enough for leftovers to be plain in the byte
        // count.
        for (int i = 0; i < 5000; ++i)
            authors << QStringList {QStringLiteral("Given%1").arg(i), QStringLiteral("Family")};
        for (int round = 0; round < 5; ++round) {
            // Clusters and documents are declared inside the loop, so the last references to them
            // go at the end of each round and their items must go too.
            QList<QSharedPointer<CitationCluster>> clusters;
            for (int i = 0; i < 2; ++i) {
                const Document::Pointer document = makeDocument(DocumentEnums::Book);
                document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T%1").arg(i));
                document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
                clusters << QSharedPointer<CitationCluster>::create(
                        QList<Document::Pointer> {document}, Account());
            }
            QHash<Document::Pointer, int> index;
            QVERIFY(!DocumentToCiteprocJson::convert(clusters, &index, false).isEmpty());
            // Exactly two more in each round. Items left over from the round before would make it
            // four in the second.
            QCOMPARE(DocumentToCiteprocJson::cachedItems().items, before.items + 2);
            // A lower bound that shows the bytes are really counted: 2 documents with 5000 authors
            // at 20 bytes each make 200000.
            QVERIFY(DocumentToCiteprocJson::cachedItems().bytes > before.bytes + 2 * 5000 * 20);
        }
        // Once the last round's documents are gone, both figures must be back where they began, to
        // the byte.
        QCOMPARE(DocumentToCiteprocJson::cachedItems().items, before.items);
        QCOMPARE(DocumentToCiteprocJson::cachedItems().bytes, before.bytes);

        QList<QSharedPointer<CitationCluster>> clusters;
        QList<Document::Pointer> documents;
        for (int i = 0; i < 6; ++i) {
            documents << makeDocument(DocumentEnums::Book);
            documents.last()->setFieldValue(DocumentEnums::TitleField,
                                            QStringLiteral("Title %1").arg(i));
            clusters << QSharedPointer<CitationCluster>::create(
                    QList<Document::Pointer> {documents.last()}, Account());
        }
        // The reference text, made by the plain conversion of the documents. The comparisons below
        // use it with the cache filled and with its limit lowered.
        const QString fresh = DocumentToCiteprocJson::serialize(
                DocumentToCiteprocJson::convert(documents, false));
        // The same index is passed to the later calls without being cleared, and the text must
        // come out the same each time.
        QHash<Document::Pointer, int> index;
        QCOMPARE(DocumentToCiteprocJson::convert(clusters, &index, false), fresh);
        // The bytes that the six items take up, without what was there before.
        const qint64 all = DocumentToCiteprocJson::cachedItems().bytes - before.bytes;
        // Leaves room for about half of the new items. The check that follows comes before any
        // other conversion, so lowering the limit must itself drop items.
        DocumentToCiteprocJson::setCachedItemByteLimit(before.bytes + all / 2);
        QVERIFY(DocumentToCiteprocJson::cachedItems().bytes <= before.bytes + all / 2);
        // Not all six items fit now, so some have to be converted again. The text must be complete
        // all the same and the bytes must stay within the limit, in the second pass too.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(DocumentToCiteprocJson::convert(clusters, &index, false), fresh);
            QVERIFY(DocumentToCiteprocJson::cachedItems().bytes <= before.bytes + all / 2);
        }
        // The limit outlasts this test, so the default is set again for whatever runs later in the
        // process.
        DocumentToCiteprocJson::setCachedItemByteLimit(
                DocumentToCiteprocJson::defaultCachedItemByteLimit);
    }
};

// Registers the class with the test runner. The .moc file has to be included below because a class
// with Q_OBJECT is declared in a source file here: its generated code needs to see the full
// declaration.
CORVANTA_TEST_CLASS(DocumentToCiteprocJsonTest)
#include "tst_DocumentToCiteprocJson.moc"
