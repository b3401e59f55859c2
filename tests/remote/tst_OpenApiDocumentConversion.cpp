/*
 * Turns JSON fixtures into web API records, converts them with OpenApiConversionUtils and compares
 * the fields of the resulting Document; other tests start from a Document and compare the JSON
 * that would be sent. Most tests are table-driven: a slot ending in _data fills rows, and QtTest
 * runs the slot of the same name once per row. Fixtures enter through readRecord, and whole
 * documents are compared with fieldDifferences against the fields of a fresh Document::create plus
 * the values a test expects. Fields that differ between two documents by nature, such as a
 * generated uuid, are first removed from both sides. Document::initClass has to run before the
 * first document is made, and catalogueUrl changes the global settings and must put them back.
 */
#include "common/SameVariant.h"
#include "common/TestRegistry.h"

#include "data/FieldValues.h"
#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiDocumentSummaryList.h"
#include "openapi/OApiUserDocuments.h"
#include "remote/OpenApiConversionUtils.h"
#include "shared/settings/Settings.h"

#include <QtTest>

namespace {

// Reads a JSON fixture as a web API record; a fixture that does not read is
// a fault of the test and fails it.
template<class Record>
Record readRecord(const QByteArray &json)
{
    bool ok = false;
    QString error;
    const Record record = Record::fromQVariant(JsonUtils::parse(json), &ok, error);
    // QTest::qVerify is called directly because the QVERIFY macro contains a bare return, which
    // does not compile in a function with a result. A failure is therefore recorded against the
    // running test, but the function goes on and hands back whatever fromQVariant produced.
    QTest::qVerify(ok, "record reads", qPrintable(error + QLatin1Char(' ') + json), __FILE__,
                   __LINE__);
    return record;
}

// The fields Document::create gives every new record.
const QList<DocumentEnums::Field> &newDocumentFields()
{
    // Filled from one fresh document on the first call and kept for the rest of the run. That
    // first call comes from inside a test, so Document::initClass has already run by then.
    static const QList<DocumentEnums::Field> fields = Document::create()->fields().keys();
    return fields;
}

// The fields a conversion wrote beyond those of a new record.
QList<DocumentEnums::Field> addedFields(const Document::Pointer &document)
{
    QList<DocumentEnums::Field> fields = document->fields().keys();
    // Works on keys alone: a conversion that changes the value of a field a new record already
    // has, such as the title, is not reported here. Removing one occurrence is enough, because the
    // keys of a QHash are unique.
    for (DocumentEnums::Field field : newDocumentFields())
        fields.removeOne(field);
    // QHash gives its keys in no fixed order, so the list is sorted to be comparable with the
    // sorted expectation in identifiersFromApi.
    std::sort(fields.begin(), fields.end());
    return fields;
}

using FieldHash = QHash<DocumentEnums::Field, QVariant>;

// The fields that differ between two hashes, named, with both values; empty
// when they hold the same fields with equal values of the same types.
QString fieldDifferences(const FieldHash &actual, const FieldHash &expected)
{
    QStringList differences;
    // The union of both key sets is walked, so a field present on one side alone is visited too
    // and reported as absent on the other.
    QSet<DocumentEnums::Field> fields(actual.keyBegin(), actual.keyEnd());
    fields.unite(QSet<DocumentEnums::Field>(expected.keyBegin(), expected.keyEnd()));
    for (DocumentEnums::Field field : fields) {
        const bool inActual = actual.contains(field);
        const bool inExpected = expected.contains(field);
        // The stored types have to match before the values are compared. A year held as the text
        // "2001" where the int 2001 is expected counts as a difference, even if the two would
        // convert into each other.
        if (inActual && inExpected
            && actual.value(field).userType() == expected.value(field).userType()
            && Corvanta::valueEquals<QVariant>(actual.value(field), expected.value(field)))
            continue;
        // A field the conversion failed to write reads as its name, then "(absent) instead of" and
        // the expected value. The arg call with three texts fills the places in one pass, so a
        // percent sign inside a value is not mistaken for a place.
        differences.append(
                QStringLiteral("%1: %2 instead of %3")
                        .arg(DocumentEnums::nameFromField(field),
                             inActual ? Corvanta::documentVariantToString(actual.value(field))
                                      : QStringLiteral("(absent)"),
                             inExpected ? Corvanta::documentVariantToString(expected.value(field))
                                        : QStringLiteral("(absent)")));
    }
    return differences.join(QStringLiteral("; "));
}

// Compact JSON with keys in order, so two texts of one value compare equal.
QByteArray normalisedJson(const QByteArray &json)
{
    // Both sides of a comparison pass through here, so an expectation may list its keys in any
    // order. In changesToApi_data one row writes volume before title and still matches.
    return JsonUtils::formatJson(JsonUtils::parse(json));
}

// A record as it travels: written to JSON text and read back with the id
// the server gives it.
OApiUserDocument overTheWire(const OApiUserDocument &record)
{
    // Going through real JSON text, not just the variant map, shows up values that change when
    // written, such as large numbers or dates.
    QVariantMap json = OApiUserDocument::toQVariant(record, false);
    // A record made from a local document is written without an id, as the key list in
    // newDocumentToApi shows, and OApiUserDocument does not read without one.
    json.insert(QStringLiteral("id"), QStringLiteral("server-id"));
    return readRecord<OApiUserDocument>(JsonUtils::formatJson(json));
}

// A library record with every member the conversion reads.
const QByteArray fullUserDocument
        = R"({"id": "server-1", "profile_id": "p-1", "group_id": "g-1",)"
          R"("created": "2019-03-04T05:06:07.089Z", "last_modified": "2020-01-02T03:04:05.678Z",)"
          R"("type": "book_section", "title": "Full record", "abstract": "An abstract",)"
          R"("day": 7, "month": 8, "year": 2001, "chapter": "3", "city": "Oslo", "edition": "2nd",)"
          R"("institution": "Inst", "issue": "4", "pages": "10-20", "source": "Journal of X",)"
          R"("publisher": "Pub", "revision": "r2", "series": "Ser", "volume": "12",)"
          R"("citation_key": "key01", "language": "en", "source_type": "st", "short_title": "Full",)"
          R"("reprint_edition": "re", "genre": "gen", "country": "NO", "series_editor": "S. Editor",)"
          R"("code": "c", "medium": "m", "user_context": "uc", "department": "dep",)"
          R"("patent_owner": "po", "patent_application_number": "pan", "patent_legal_status": "pls",)"
          R"("accessed": "last Tuesday", "notes": "A note", "keywords": ["b", "a", "b"],)"
          R"("authors": [{"first_name": "Ada", "last_name": "Lovelace"}, {"last_name": "Plato"}],)"
          R"("editors": [{"first_name": "E", "last_name": "Ed"}],)"
          R"("translators": [{"first_name": "T", "last_name": "Tr"}],)"
          R"("websites": ["https://example.org/a", "http://[::1"],)"
          R"("identifiers": {"doi": "10.1/x", "pmid": "12345678", "qblt": "q"},)"
          R"("tags": ["z", "y"], "confirmed": true, "read": true, "hidden": true, "starred": true,)"
          R"("authored": true})";

// Fixtures with web addresses stay outside the test class: moc misreads
// "//" inside a raw string in a class body as the start of a comment.
const QByteArray websitesOneInvalid = R"({"websites":["http://[::1","https://a.org/p"]})";
// The address opens an IPv6 bracket and does not close it, so QUrl treats it as invalid. With
// nothing left in the list, the urls field is expected to be absent, not an empty list.
const QByteArray websitesAllInvalid = R"({"websites":["http://[::1"]})";
// Expected output for the "links in order" row: of three links the invalid middle one is dropped
// and the other two keep their order.
const QByteArray websitesSent = R"(["https://b.org/","https://a.org/x?y=1"])";
// A catalogue record with every member the conversion reads.
const QByteArray fullCatalogueRecord
        = R"({)"
          R"("id": "c-2", "stats": {"readers": 3}, "title": "Cat", "url": "https://x.org/c-2",)"
          R"("abstract": "Abs", "published_in": "J", "year": 1999, "pages": "1-2",)"
          R"("volume": "5", "issue": "6", "keywords": ["b", "B", "a", "b"],)"
          R"("authors": [{"forename": "Ada  K", "surname": "Lovelace"}],)"
          R"("type": "conference proceedings", "website": "https://site.org/c",)"
          R"("identifiers": {"doi": "10.2/c", "pmid": "12ab", "tarnex": "t"},)"
          R"("public_file_hash": "0123456789abcdef0123456789abcdef01234567",)"
          R"("file_hash": "ignored", "categories": [1]})";

// A page of library records with every field kind, missing, null and
// wrong-typed values, dates, repeated keys and nested lists, for the two
// readers of a page to agree on.
// Ordinary string literals: moc misreads escapes inside raw strings.
const QByteArray variedUserDocumentsPage
        = "["
          "{\"id\": \"v-1\", \"client_data\": \"{\\\"dorazer_id\\\": "
          "\\\"6f1c2a4e-0000-4000-8000-000000000001\\\"}\","
          "\"created\": \"2019-03-04T05:06:07.089Z\", \"last_modified\": \"2020-01-02T03:04:05Z\","
          "\"accessed\": \"2021-02-03\", \"type\": \"book_section\", \"title\": \"Ünïcode \\u00e9 "
          "\\\"quoted\\\"\","
          "\"abstract\": \"Line\\nbreak\", \"year\": 2001, \"month\": \"7\", \"day\": 3.0, "
          "\"volume\": 12,"
          "\"issue\": true, \"pages\": null, \"source\": {\"nested\": 1}, \"publisher\": [1, 2],"
          "\"city\": \"\", \"edition\": 2.5, \"notes\": \"<b>note</b>\", \"confirmed\": \"false\","
          "\"read\": 1, \"starred\": \"FALSE\", \"hidden\": \"yes\", \"authored\": 0,"
          "\"authors\": [{\"first_name\": \"Ada  K.\", \"last_name\": \"Lovelace\"}, "
          "{\"last_name\": \"Plato\"},"
          "{\"first_name\": null, \"last_name\": null}, {\"first_name\": 7, \"last_name\": \"\"}],"
          "\"editors\": [], \"translators\": [{\"first_name\": \"T\", \"last_name\": \"Tr\", "
          "\"extra\": 1}],"
          "\"identifiers\": {\"doi\": \"10.1/x\", \"pmid\": 12345678, \"isbn\": null, \"arxiv\": "
          "\"\", \"issn\": true},"
          "\"keywords\": [\"b\", 3, true, \"\", {\"x\": 1}, [1], \"b\"], \"tags\": [],"
          "\"websites\": [\"https://example.org/a\", \"http://[::1\", \"not a link\", \"\"],"
          "\"unknown\": {\"deep\": [1, {\"a\": null}]}},"
          "{\"id\": \"v-2\"},"
          "{\"id\": \"v-3\", \"client_data\": null, \"created\": null, \"title\": null, \"year\": "
          "null,"
          "\"month\": null, \"day\": null, \"type\": \"generic\", \"confirmed\": null, \"read\": "
          "null,"
          "\"starred\": null, \"hidden\": null, \"authored\": null, \"abstract\": null},"
          "{\"id\": \"v-4\", \"client_data\": \"not json\", \"created\": \"not a date\", \"year\": "
          "\"1999\","
          "\"month\": \"x\", \"day\": -1, \"title\": 42, \"abstract\": false, \"type\": \"thesis\","
          "\"keywords\": [], \"identifiers\": {}, \"websites\": []},"
          "{\"id\": \"v-5\", \"client_data\": \"{\\\"dorazer_id\\\": \\\"\\\"}\", \"title\": "
          "\"first\","
          "\"title\": \"second\", \"year\": 5000000000, \"month\": 2.6, \"day\": 1e20,"
          "\"created\": \"2019-13-45T99:00:00Z\", \"last_modified\": \"\"},"
          "{\"id\": \"v-6\", \"client_data\": \"{\\\"dorazer_id\\\": 17}\", \"created\": "
          "\"2019-03-04T05:06:07+02:00\","
          "\"title\": \"   \", \"type\": \"web_page\", \"authors\": [{\"first_name\": \"Bo\", "
          "\"last_name\": \"Berg\"}],"
          "\"tags\": [\"x\", \"x\", \"y\"], \"websites\": [\"https://b.org/?q=1#f\"], "
          "\"group_id\": \"g\"}"
          "]";

// The full record with client data naming its local uuid.
OApiUserDocument fullUserRecord()
{
    auto record = readRecord<OApiUserDocument>(fullUserDocument);
    // The fixture itself has no client data, and without an id there each conversion makes a new
    // uuid. Setting it here lets fullLibraryRecordFromApi name the exact uuid it expects and lets
    // the round trip compare it.
    record.setClientData(
            QStringLiteral(R"({"dorazer_id":"6f1c2a4e-0000-4000-8000-0000000000aa"})"));
    return record;
}

// Records read two ways are the same and convert to the same documents.
void compareRecords(const OApiUserDocuments &fromVariants, const OApiUserDocuments &fromJson)
{
    // Both lists must have the same length: the loop counts over the first and indexes the second
    // with at(). The caller compares the sizes before each call.
    for (int i = 0; i < fromVariants.size(); ++i) {
        const QVariantMap expected = OApiUserDocument::toQVariant(fromVariants.at(i), true);
        const QVariantMap actual = OApiUserDocument::toQVariant(fromJson.at(i), true);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // On a failure QVERIFY2 returns from this helper and not from the test that called it,
            // so a caller with more work to do has to ask QTest::currentTestFailed.
            QVERIFY2(sameVariant(actual.value(it.key()), it.value()),
                     qPrintable(QStringLiteral("record %1, %2").arg(i).arg(it.key())));
        }
        // The loop above walks the expected keys, so a key that exists in the actual record alone
        // would pass it. Comparing the key lists catches that; both come from a QVariantMap and
        // are in sorted order.
        QCOMPARE(actual.keys(), expected.keys());

        FieldHash documentFromVariants
                = OpenApiConversionUtils::userDocumentApiToLocal(fromVariants.at(i))->fields();
        FieldHash documentFromJson
                = OpenApiConversionUtils::userDocumentApiToLocal(fromJson.at(i))->fields();
        // Without a local id in the client data each document gets a new one.
        if (!fromVariants.at(i).clientData().contains(QLatin1String("6f1c2a4e"))) {
            // Of the records in variedUserDocumentsPage, v-1 alone carries the id looked for
            // above, so its uuid stays in the comparison. For the others, including v-6 with its
            // numeric id, the field is taken out of both hashes.
            documentFromVariants.remove(DocumentEnums::UuidField);
            documentFromJson.remove(DocumentEnums::UuidField);
        }
        const QString differences = fieldDifferences(documentFromJson, documentFromVariants);
        QVERIFY2(differences.isEmpty(),
                 qPrintable(QStringLiteral("record %1: %2").arg(i).arg(differences)));
    }
}

} // namespace

// QtTest takes the private slots as tests, except initTestCase and the slots ending in _data. The
// tests build their own documents and records, so apart from the settings used in catalogueUrl
// they do not depend on each other.
class OpenApiDocumentConversionTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the class is set up before any
    // Document::create, including the one that fills newDocumentFields.
    void initTestCase() { Document::initClass(); }

    void typesBothWays_data()
    {
        QTest::addColumn<int>("apiValue");
        QTest::addColumn<QString>("apiText");
        QTest::addColumn<DocumentEnums::Type>("local");
        // The position in this list is the expected number of the API enum value, so the order of
        // the entries is part of the test. An entry put in the middle shifts the expected number
        // of those after it.
        const QVector<QPair<QString, DocumentEnums::Type>> types = {
                {"generic", DocumentEnums::Generic},
                {"bill", DocumentEnums::Bill},
                {"book", DocumentEnums::Book},
                {"book_section", DocumentEnums::BookSection},
                {"case", DocumentEnums::Case},
                {"computer_program", DocumentEnums::ComputerProgram},
                {"conference_proceedings", DocumentEnums::ConferenceProceedings},
                {"encyclopedia_article", DocumentEnums::EncyclopediaArticle},
                {"film", DocumentEnums::Film},
                {"hearing", DocumentEnums::Hearing},
                {"journal", DocumentEnums::JournalArticle},
                {"magazine_article", DocumentEnums::MagazineArticle},
                {"newspaper_article", DocumentEnums::NewspaperArticle},
                {"patent", DocumentEnums::Patent},
                {"report", DocumentEnums::Report},
                {"statute", DocumentEnums::Statute},
                {"thesis", DocumentEnums::Thesis},
                {"television_broadcast", DocumentEnums::TelevisionBroadcast},
                {"web_page", DocumentEnums::WebPage},
                {"working_paper", DocumentEnums::WorkingPaper},
        };
        // For example book_section is the fourth entry, so the row expects the API value 3 and the
        // local type BookSection; journal is at position 10 and maps to JournalArticle.
        for (int value = 0; value < types.size(); ++value) {
            QTest::newRow(qPrintable(types.at(value).first))
                    << value << types.at(value).first << types.at(value).second;
        }
    }

    void typesBothWays()
    {
        QFETCH(int, apiValue);
        QFETCH(QString, apiText);
        QFETCH(DocumentEnums::Type, local);

        // The type as it arrives in JSON, in both record kinds.
        const auto user = readRecord<OApiUserDocument>(
                QStringLiteral(R"({"id":"d","type":"%1"})").arg(apiText).toUtf8());
        // The plain record has its own Type enum, so the conversion is called below with a value
        // of each kind and both have to give the same local type.
        const auto plain = readRecord<OApiPlainDocument>(
                QStringLiteral(R"({"title":"t","type":"%1"})").arg(apiText).toUtf8());
        QCOMPARE(int(user.type()), apiValue);
        QCOMPARE(OpenApiConversionUtils::documentTypeApiToLocal(user.type()), local);
        QCOMPARE(OpenApiConversionUtils::documentTypeApiToLocal(plain.type()), local);

        // The way back exists for library records alone here: the local type has to give the same
        // enum number and then the same text that came in, closing the circle.
        const OApiUserDocument::Type back = OpenApiConversionUtils::documentTypeLocalToApi(local);
        QCOMPARE(int(back), apiValue);
        QCOMPARE(OApiUserDocument::stringOfType(back), apiText);
    }

    void typeTablesAreOneToOne()
    {
        // The tables are checked as a whole because the row test above cannot see an extra entry
        // or two API types sharing one local type.
        const auto user = createTypeMap<OApiUserDocument>();
        const auto plain = createTypeMap<OApiPlainDocument>();
        QCOMPARE(user.size(), 20);
        QCOMPARE(plain.size(), 20);
        QCOMPARE(user.uniqueKeys().size(), 20);
        // Twenty entries with twenty different local types mean that no local type occurs twice,
        // so a lookup from local to API has one possible answer.
        QCOMPARE(QSet<DocumentEnums::Type>(user.cbegin(), user.cend()).size(), 20);
        // The two enums are separate C++ types, so the key goes through int. This holds as long as
        // both give the same number to the same type.
        for (auto it = user.cbegin(); it != user.cend(); ++it)
            QCOMPARE(plain.value(OApiPlainDocument::Type(int(it.key()))), it.value());
    }

    void typeWithoutApiValueIsSentAsGeneric()
    {
        // MaxTypeId is not among the twenty local types of typesBothWays_data, so it has no
        // counterpart in the API. The conversion must still come up with a type whose text can be
        // sent.
        const OApiUserDocument::Type type
                = OpenApiConversionUtils::documentTypeLocalToApi(DocumentEnums::MaxTypeId);
        QCOMPARE(type, OApiUserDocument::Generic);
        QCOMPARE(OApiUserDocument::stringOfType(type), QStringLiteral("generic"));
    }

    void personsBothWays_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A person is held locally as a list of name parts: the first name split at each space,
        // followed by the last name as the final part.
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("firstNameBack");
        QTest::addColumn<QString>("lastNameBack");

        QTest::newRow("two given names") << QByteArray(R"({"first_name":"Ada King",)"
                                                       R"("last_name":"Lovelace"})")
                                         << QStringList {"Ada", "King", "Lovelace"} << "Ada King"
                                         << "Lovelace";
        // Splitting "Ada  King" at each space leaves an empty part between the names. It has to
        // stay, because joining the parts with single spaces on the way back would otherwise give
        // "Ada King" with one space.
        QTest::newRow("two spaces") << QByteArray(R"({"first_name":"Ada  King",)"
                                                  R"("last_name":"Lovelace"})")
                                    << QStringList {"Ada", "", "King", "Lovelace"} << "Ada  King"
                                    << "Lovelace";
        // Without a first name the list holds the last name alone. On the way back the first name
        // becomes an empty text that is set, not an unset member, which personsBothWays checks
        // with firstNameHasValue.
        QTest::newRow("no first name")
                << QByteArray(R"({"last_name":"Plato"})") << QStringList {"Plato"} << ""
                << "Plato";
        // Splitting an empty text would yield one empty part and so the list "", "Plato". The row
        // requires the same single part as for a first name that is not there.
        QTest::newRow("empty first name") << QByteArray(R"({"first_name":"","last_name":"Plato"})")
                                          << QStringList {"Plato"} << ""
                                          << "Plato";
        QTest::newRow("leading space") << QByteArray(R"({"first_name":" Ada","last_name":"L"})")
                                       << QStringList {"", "Ada", "L"} << " Ada"
                                       << "L";
        // The empty last name stays as the final part. If it were dropped, the list would be just
        // "Ada", and the way back would take Ada for the last name.
        QTest::newRow("empty last name") << QByteArray(R"({"first_name":"Ada","last_name":""})")
                                         << QStringList {"Ada", ""} << "Ada"
                                         << "";
    }

    void personsBothWays()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, parts);
        QFETCH(QString, firstNameBack);
        QFETCH(QString, lastNameBack);

        const QStringList local
                = OpenApiConversionUtils::personApiToLocal(readRecord<OApiPerson>(json));
        QCOMPARE(local, parts);
        // The final part becomes the last name and the parts before it are joined with spaces, so
        // "Ada", "", "King", "Lovelace" returns as "Ada  King" and "Lovelace".
        const OApiPerson back = OpenApiConversionUtils::personLocalToApi(local);
        QVERIFY(back.firstNameHasValue());
        QCOMPARE(back.firstName(), firstNameBack);
        QCOMPARE(back.lastName(), lastNameBack);
    }

    void identifiersFromApi_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("expected"); // field number -> value

        // A QVariantMap has text keys, so the field number is stored as text here and turned back
        // into a field with toInt in the test.
        const auto f = [](DocumentEnums::Field field) { return QString::number(field); };
        // The PMID arrives as text but is kept locally as a quint64; the other four identifiers
        // stay text.
        QTest::newRow("all five") << QByteArray(
                R"({"arxiv":"1706.03762","doi":"10.1/x","isbn":"978-3",)"
                R"("issn":"1234-5678","pmid":"12345678"})")
                                  << QVariantMap {{f(DocumentEnums::ArxivIdField), "1706.03762"},
                                                  {f(DocumentEnums::DoiField), "10.1/x"},
                                                  {f(DocumentEnums::IsbnField), "978-3"},
                                                  {f(DocumentEnums::IssnField), "1234-5678"},
                                                  {f(DocumentEnums::PmidField), quint64(12345678)}};
        // A PMID that is not a number throughout is dropped whole: "1234abcd" must not turn into
        // 1234. The DOI beside it is still read.
        QTest::newRow("pmid with letters") << QByteArray(R"({"pmid":"1234abcd","doi":"10.1/y"})")
                                           << QVariantMap {{f(DocumentEnums::DoiField), "10.1/y"}};
        // The value is 2 to the power of 64 minus 1, the largest a quint64 can hold, so a
        // conversion through a narrower or signed type would not return it.
        QTest::newRow("pmid beyond 32 bits")
                << QByteArray(R"({"pmid":"18446744073709551615"})")
                << QVariantMap {{f(DocumentEnums::PmidField), quint64(18446744073709551615ull)}};
        QTest::newRow("qblt and tarnex dropped")
                << QByteArray(R"({"qblt":"q-1","tarnex":"t-1","isbn":"0-1"})")
                << QVariantMap {{f(DocumentEnums::IsbnField), "0-1"}};
        // An empty PMID must not become the number 0, and an empty DOI must not leave an empty
        // field behind.
        QTest::newRow("empty values store nothing")
                << QByteArray(R"({"doi":"","pmid":""})") << QVariantMap();
        QTest::newRow("none") << QByteArray("{}") << QVariantMap();
    }

    void identifiersFromApi()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, expected);

        const Document::Pointer document = Document::create();
        // This conversion writes into a document it is given, unlike the others tested here, which
        // return a new one. The document therefore starts fresh for each row.
        docIdentifiersApiToLocal(readRecord<OApiDocumentIdentifiers>(json), document);

        QList<DocumentEnums::Field> expectedFields;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const auto field = DocumentEnums::Field(it.key().toInt());
            expectedFields.append(field);
            QCOMPARE(document->fieldValue<QVariant>(field), it.value());
        }
        // The map hands out its keys in text order, in which "10" comes before "9". Sorting by
        // field value brings the list into the order addedFields uses.
        std::sort(expectedFields.begin(), expectedFields.end());
        // Comparing the exact list of added fields shows that a dropped identifier leaves no field
        // at all, which the value checks above could not tell.
        QCOMPARE(addedFields(document), expectedFields);
    }

    void uuidFromClientData_data()
    {
        // Null and empty text are different things here: the test sets client data unless the text
        // is null, so a null row leaves that member of the record unset.
        QTest::addColumn<QString>("clientData"); // null: no client data
        QTest::addColumn<QString>("uuid"); // empty: a new one each time

        const QString uuid = QStringLiteral("6f1c2a4e-0000-4000-8000-0000000000aa");
        // The id travels without braces and is kept locally with them, so the conversion has to
        // add the pair.
        QTest::newRow("without brackets") << QStringLiteral(R"({"dorazer_id":"%1"})").arg(uuid)
                                          << QStringLiteral("{%1}").arg(uuid);
        // An id that already has both braces is taken as it is; adding another pair would give the
        // document a different uuid.
        QTest::newRow("with brackets") << QStringLiteral(R"({"dorazer_id":"{%1}"})").arg(uuid)
                                       << QStringLiteral("{%1}").arg(uuid);
        QTest::newRow("no client data") << QString() << QString();
        QTest::newRow("not JSON") << "dorazer_id" << QString();
        QTest::newRow("other key") << R"({"x":"y"})" << QString();
        // The key's text does occur in this valid JSON, but as an element of a list. Looking for
        // the name in the text would not be enough to find an id.
        QTest::newRow("not an object") << R"(["dorazer_id"])" << QString();
        QTest::newRow("empty id") << R"({"dorazer_id":""})" << QString();
        // Texts near the form this program writes, which the quick reading
        // of that form must leave to the parser.
        QTest::newRow("blanks around")
                << QStringLiteral(" {\n \"dorazer_id\" :\t\"%1\" }\r\n").arg(uuid)
                << QStringLiteral("{%1}").arg(uuid);
        // Ordinary string literals: moc misreads escapes inside raw strings.
        QTest::newRow("escaped characters") << "{\"dorazer_id\":\"a\\u0062c\\/d\\\"e\"}"
                                            << "{abc/d\"e}";
        // The id is not checked to be a real uuid: text in any script is put in braces and used.
        QTest::newRow("non-ASCII id") << QStringLiteral(u"{\"dorazer_id\":\"\u00e9t\u00e9\"}")
                                      << QStringLiteral(u"{\u00e9t\u00e9}");
        // A number is turned into its text, so 17 gives "{17}".
        QTest::newRow("number id") << "{\"dorazer_id\":17}"
                                   << "{17}";
        // An opening brace without a closing one does not count as a bracketed id, so the pair is
        // added around it and two opening braces result.
        QTest::newRow("id in brackets unclosed") << "{\"dorazer_id\":\"{ab\"}"
                                                 << "{{ab}";
        QTest::newRow("other keys too")
                << QStringLiteral("{\"dorazer_id\":\"%1\",\"x\":1}").arg(uuid)
                << QStringLiteral("{%1}").arg(uuid);
        // With a repeated key the last value wins, as it does for the parser, so a quick reading
        // that stops at the first would give the wrong id.
        QTest::newRow("repeated key") << "{\"dorazer_id\":\"a\",\"dorazer_id\":\"b\"}"
                                      << "{b}";
        // One character after the object makes the whole text invalid JSON. The id in front of it
        // must not be used, and the document gets a new uuid.
        QTest::newRow("text after the object")
                << QStringLiteral("{\"dorazer_id\":\"%1\"}x").arg(uuid) << QString();
        QTest::newRow("unclosed object")
                << QStringLiteral("{\"dorazer_id\":\"%1\"").arg(uuid) << QString();
        // The parser takes a raw tab inside a text.
        QTest::newRow("control character")
                << QStringLiteral("{\"dorazer_id\":\"a\tb\"}") << QStringLiteral("{a\tb}");
        // The tab belongs to the id and is not trimmed, although it stands right before the
        // closing quote.
        QTest::newRow("blank ending the id")
                << QStringLiteral("{\"dorazer_id\":\"ab\t\"}") << QStringLiteral("{ab\t}");
    }

    void uuidFromClientData()
    {
        QFETCH(QString, clientData);
        QFETCH(QString, uuid);

        auto record = readRecord<OApiUserDocument>(R"({"id":"s","title":"T"})");
        if (!clientData.isNull())
            record.setClientData(clientData);
        // The same record is converted twice on purpose: an id from the client data must give the
        // same uuid both times, while a generated one must differ.
        const QString first
                = OpenApiConversionUtils::userDocumentApiToLocal(record)->fieldValue<QString>(
                        DocumentEnums::UuidField);
        const QString second
                = OpenApiConversionUtils::userDocumentApiToLocal(record)->fieldValue<QString>(
                        DocumentEnums::UuidField);
        if (!uuid.isEmpty()) {
            QCOMPARE(first, uuid);
            QCOMPARE(second, uuid);
        } else {
            // Validity is checked in this branch alone, because ids taken from client data, such
            // as "{17}", need not be valid uuids.
            QVERIFY(!QUuid(first).isNull());
            QVERIFY(first.startsWith(QLatin1Char('{')));
            QVERIFY(first != second);
        }
    }

    void fullLibraryRecordFromApi()
    {
        const Document::Pointer document
                = OpenApiConversionUtils::userDocumentApiToLocal(fullUserRecord());

        using F = DocumentEnums;
        // Starting from the fields of a new document means that defaults the record does not touch
        // are compared as well and must come through unchanged.
        FieldHash expected = Document::create()->fields();
        expected.remove(F::UuidField);
        // Some names differ between the sides: source becomes the publication, user_context the
        // user type, starred the favourite flag, and authored decides the privacy. The invalid
        // website and the qblt identifier have no row, so a field or link made from them would
        // show as a difference. The repeated keyword and the free text in accessed are kept as
        // they came.
        const QList<QPair<F::Field, QVariant>> values = {
                {F::UuidField, "{6f1c2a4e-0000-4000-8000-0000000000aa}"},
                {F::TypeField, QVariant::fromValue(F::BookSection)},
                {F::TitleField, "Full record"},
                {F::AbstractField, "An abstract"},
                {F::DayField, 7},
                {F::MonthField, 8},
                {F::YearField, 2001},
                {F::ChapterField, "3"},
                {F::CityField, "Oslo"},
                {F::EditionField, "2nd"},
                {F::InstitutionField, "Inst"},
                {F::IssueField, "4"},
                {F::PagesField, "10-20"},
                {F::PublicationField, "Journal of X"},
                {F::PublisherField, "Pub"},
                {F::RevisionNumberField, "r2"},
                {F::SeriesField, "Ser"},
                {F::VolumeField, "12"},
                {F::CitationKeyField, "key01"},
                {F::LanguageField, "en"},
                {F::SourceTypeField, "st"},
                {F::ShortTitleField, "Full"},
                {F::ReprintEditionField, "re"},
                {F::GenreField, "gen"},
                {F::CountryField, "NO"},
                {F::SeriesEditorField, "S. Editor"},
                {F::CodeField, "c"},
                {F::MediumField, "m"},
                {F::UserTypeField, "uc"},
                {F::DepartmentField, "dep"},
                {F::OwnerField, "po"},
                {F::ApplicationNumberField, "pan"},
                {F::LegalStatusField, "pls"},
                {F::DateAccessedField, "last Tuesday"},
                {F::NoteField, "A note"},
                {F::KeywordsField, QStringList {"b", "a", "b"}},
                {F::AuthorsField,
                 QVariant::fromValue(QList<QStringList> {{"Ada", "Lovelace"}, {"Plato"}})},
                {F::EditorsField, QVariant::fromValue(QList<QStringList> {{"E", "Ed"}})},
                {F::TranslatorsField, QVariant::fromValue(QList<QStringList> {{"T", "Tr"}})},
                {F::UrlsField, QVariant::fromValue(QList<QUrl> {QUrl("https://example.org/a")})},
                {F::DoiField, "10.1/x"},
                {F::PmidField, quint64(12345678)},
                {F::TagsField, QStringList {"z", "y"}},
                {F::ConfirmedField, true},
                {F::ReadField, true},
                {F::HideFromCorvantaWebIndexField, true},
                {F::FavouriteField, true},
                {F::PrivacyField, QVariant::fromValue(F::PublishedDocument)},
                {F::AddedField, QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7, 89), Qt::UTC)},
        };
        for (const auto &value : values)
            expected.insert(value.first, value.second);
        // Removed here and from the actual fields below. Taken out of one side alone, it would be
        // reported as absent on the other.
        expected.remove(F::CitationField);

        FieldHash actual = document->fields();
        actual.remove(F::CitationField);
        const QString differences = fieldDifferences(actual, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    }

    // The reader of parsed JSON and the reader of variants come to the same
    // records, field by field, and to the same library documents.
    void pageReadsAlikeFromJsonAndFromVariants()
    {
        bool parsed = false;
        const QVariant variants = JsonUtils::parse(variedUserDocumentsPage, &parsed);
        QVERIFY(parsed);
        // Parses the same bytes a second time, now to a QJsonValue, so that the two readers differ
        // in their input form and not in its content.
        const QJsonValue json = JsonUtils::parseJson(variedUserDocumentsPage, &parsed);
        QVERIFY(parsed);

        bool variantsOk = false;
        bool jsonOk = false;
        QString variantsError;
        QString jsonError;
        const OApiUserDocuments fromVariants
                = OApiUserDocuments::fromQVariant(variants, &variantsOk, variantsError);
        const OApiUserDocuments fromJson = OApiUserDocuments::fromJson(json, &jsonOk, jsonError);
        QVERIFY2(variantsOk, qPrintable(variantsError));
        QVERIFY2(jsonOk, qPrintable(jsonError));
        // The fixed count keeps the comparison from passing on two empty lists; the page holds the
        // records v-1 to v-6.
        QCOMPARE(fromVariants.size(), 6);
        QCOMPARE(fromJson.size(), fromVariants.size());
        compareRecords(fromVariants, fromJson);
        // A failed check inside compareRecords has returned from that helper only. Stopping here
        // keeps the second comparison from adding follow-on failures to the first.
        if (QTest::currentTestFailed())
            return;

        // Straight from the text, as the request base reads pages. The page's
        // odd forms (objects in text fields, a repeated key) leave it to the
        // parsed JSON reader; the records are the same either way.
        bool textParsed = false;
        bool textOk = false;
        QString textError;
        // Two flags come back: one for whether the text is valid JSON, the other for whether the
        // records in it could be read.
        const OApiUserDocuments fromText = OApiCodec::fromJsonText<OApiUserDocuments>(
                variedUserDocumentsPage, &textParsed, &textOk, textError);
        QVERIFY(textParsed);
        QVERIFY2(textOk, qPrintable(textError));
        QCOMPARE(fromText.size(), fromVariants.size());
        compareRecords(fromVariants, fromText);
    }

    // Pages that do not read fail alike, with the same text.
    void badPagesFailAlikeFromJsonAndFromVariants_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("not a list") << QByteArray(R"({"id": "a"})");
        // A good record stands in front, so the failure has to come from reading the list to its
        // end and not from its first element.
        QTest::newRow("null record") << QByteArray(R"([{"id": "a"}, null])");
        // The server id is required, which is why other tests add one to fixtures and to records
        // sent over the wire.
        QTest::newRow("no id") << QByteArray(R"([{"id": "a"}, {"title": "t"}])");
        // A library record with an unknown type text is refused, whereas a catalogue record falls
        // back to the generic type, as catalogueTypes_data shows.
        QTest::newRow("unknown type") << QByteArray(R"([{"id": "a", "type": "poem"}])");
        // A null list is an error, though null is accepted in plain members such as title and
        // year, which record v-3 of the varied page has.
        QTest::newRow("authors null") << QByteArray(R"([{"id": "a", "authors": null}])");
        // The last_name key has to be there. A person whose last_name is null does read, as in
        // record v-1 of the varied page.
        QTest::newRow("person without last name")
                << QByteArray(R"([{"id": "a", "editors": [{"first_name": "F"}]}])");
        QTest::newRow("null keyword") << QByteArray(R"([{"id": "a", "keywords": ["k", null]}])");
        QTest::newRow("identifiers a list")
                << QByteArray(R"([{"id": "a", "identifiers": ["10.1/x"]}])");
        // A single number is valid JSON, so the parsing flag has to be true for this row and the
        // failure must come from the reader that expects a list.
        QTest::newRow("a scalar page") << QByteArray("7");
        // Two bad fields: the text names the first of them in the record's
        // field order, not in the order of the JSON keys.
        QTest::newRow("unknown type and a null author")
                << QByteArray(R"([{"id": "a", "authors": [null], "type": "poem"}])");
        QTest::newRow("bad websites and identifiers")
                << QByteArray(R"([{"id": "a", "identifiers": [], "websites": [null]}])");
        QTest::newRow("a bad person after a good record")
                << QByteArray(R"([{"id": "a"}, {"id": "b", "authors": [null],)"
                              R"( "editors": [{"first_name": "F"}]}])");
    }

    void badPagesFailAlikeFromJsonAndFromVariants()
    {
        QFETCH(QByteArray, page);
        // The flags start at the opposite of what is expected, so a reader that forgets to set its
        // flag fails the test instead of passing by chance.
        bool variantsOk = true;
        bool jsonOk = true;
        QString variantsError;
        QString jsonError;
        OApiUserDocuments::fromQVariant(JsonUtils::parse(page), &variantsOk, variantsError);
        OApiUserDocuments::fromJson(JsonUtils::parseJson(page), &jsonOk, jsonError);
        QVERIFY(!variantsOk);
        QVERIFY(!variantsError.isEmpty());
        // The variant reader sets the standard, and the other two must agree with its flag and its
        // exact error text. No row states the text itself, so rewording a message means changing
        // it for the three readers alike.
        QCOMPARE(jsonOk, variantsOk);
        QCOMPARE(jsonError, variantsError);

        bool parsed = false;
        bool textOk = true;
        QString textError;
        OApiCodec::fromJsonText<OApiUserDocuments>(page, &parsed, &textOk, textError);
        QVERIFY(parsed);
        QCOMPARE(textOk, variantsOk);
        QCOMPARE(textError, variantsError);
    }

    void fieldsFromApi_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Chooses between a plain document and a library record, because the two are read by
        // different record classes and converted by different functions.
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("expected"); // invalid: absent

        using F = DocumentEnums;
        // Zero stands for an unknown date part and leaves the field absent; storing it would show
        // a document from the year 0.
        QTest::newRow("year 0") << QByteArray(R"({"year":0})") << false << int(F::YearField)
                                << QVariant();
        QTest::newRow("month 0") << QByteArray(R"({"month":0})") << false << int(F::MonthField)
                                 << QVariant();
        QTest::newRow("day 0") << QByteArray(R"({"day":0})") << false << int(F::DayField)
                               << QVariant();
        QTest::newRow("invalid website dropped")
                << websitesOneInvalid << false << int(F::UrlsField)
                << QVariant::fromValue(QList<QUrl> {QUrl("https://a.org/p")});
        QTest::newRow("every website invalid")
                << websitesAllInvalid << false << int(F::UrlsField) << QVariant();
        // Repeated and empty keywords are kept in the order sent. Catalogue records are treated
        // differently: catalogueRecord expects theirs sorted and without repeats.
        QTest::newRow("repeated keywords kept")
                << QByteArray(R"({"keywords":["k","k",""]})") << false << int(F::KeywordsField)
                << QVariant(QStringList {"k", "k", ""});
        // "No Title" is the title a new document has, as newDocumentToApi shows. An empty title
        // from the server must leave it in place.
        QTest::newRow("empty title") << QByteArray(R"({"title":""})") << false << int(F::TitleField)
                                     << QVariant("No Title");
        QTest::newRow("no title") << QByteArray("{}") << false << int(F::TitleField)
                                  << QVariant("No Title");
        QTest::newRow("plain empty title") << QByteArray(R"({"title":""})") << true
                                           << int(F::TitleField) << QVariant("No Title");
        QTest::newRow("plain title")
                << QByteArray(R"({"title":"P"})") << true << int(F::TitleField) << QVariant("P");
        // A false authored flag and one that is not sent, as in the next row, both end as
        // NormalDocument.
        QTest::newRow("authored false")
                << QByteArray(R"({"authored":false})") << false << int(F::PrivacyField)
                << QVariant::fromValue(F::NormalDocument);
        QTest::newRow("no authored") << QByteArray("{}") << false << int(F::PrivacyField)
                                     << QVariant::fromValue(F::NormalDocument);
        QTest::newRow("confirmed false") << QByteArray(R"({"confirmed":false})") << false
                                         << int(F::ConfirmedField) << QVariant(false);
        QTest::newRow("no identifiers")
                << QByteArray("{}") << false << int(F::DoiField) << QVariant();
        QTest::newRow("unreadable created") << QByteArray(R"({"created":"yesterday"})") << false
                                            << int(F::AddedField) << QVariant();
        QTest::newRow("no type") << QByteArray("{}") << false << int(F::TypeField)
                                 << QVariant::fromValue(F::Generic);
        QTest::newRow("plain journal")
                << QByteArray(R"({"title":"P","type":"journal"})") << true << int(F::TypeField)
                << QVariant::fromValue(F::JournalArticle);
        QTest::newRow("plain authors")
                << QByteArray(R"({"title":"P","authors":[{"first_name":"A  B","last_name":"C"}]})")
                << true << int(F::AuthorsField)
                << QVariant::fromValue(QList<QStringList> {{"A", "", "B", "C"}});
        QTest::newRow("plain tags") << QByteArray(R"({"title":"P","tags":["t2","t1"]})") << true
                                    << int(F::TagsField) << QVariant(QStringList {"t2", "t1"});
        // The flag is true in the JSON, yet the document keeps false: a plain document does not
        // pass this flag on.
        QTest::newRow("plain flags not read")
                << QByteArray(R"({"title":"P","hidden":true})") << true
                << int(F::HideFromCorvantaWebIndexField) << QVariant(false);
    }

    void fieldsFromApi()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, plain);
        QFETCH(int, field);
        QFETCH(QVariant, expected);

        // A library record needs its server id to read.
        QByteArray record = json;
        // The id goes in right after the opening brace, so a fixture has to start with it and an
        // empty one must be written exactly as {}. For example {"year":0} becomes
        // {"id":"s","year":0}, while {} becomes {"id":"s"} without a comma, which would make the
        // JSON invalid.
        if (!plain)
            record.insert(1, R"("id":"s")" + QByteArray(json == "{}" ? "" : ","));
        const Document::Pointer document = plain ? OpenApiConversionUtils::plainDocumentApiToLocal(
                                                   readRecord<OApiPlainDocument>(record))
                                                 : OpenApiConversionUtils::userDocumentApiToLocal(
                                                         readRecord<OApiUserDocument>(record));
        const auto f = DocumentEnums::Field(field);
        // Presence is checked in both directions: a row without an expected value demands that the
        // field is absent, not just empty.
        QCOMPARE(document->fieldHasValue(f), expected.isValid());
        if (expected.isValid()) {
            const QVariant actual = document->fieldValue<QVariant>(f);
            QVERIFY2(Corvanta::valueEquals<QVariant>(actual, expected),
                     qPrintable(Corvanta::documentVariantToString(actual)));
        }
    }

    void plainDocumentGetsNewUuid()
    {
        // The record does have an id, but it must not be used for the uuid; if it were, both
        // conversions would give the same one.
        const auto record = readRecord<OApiPlainDocument>(R"({"title":"P","id":"x"})");
        const Document::Pointer first = OpenApiConversionUtils::plainDocumentApiToLocal(record);
        const Document::Pointer second = OpenApiConversionUtils::plainDocumentApiToLocal(record);
        QVERIFY(!QUuid(first->fieldValue<QString>(DocumentEnums::UuidField)).isNull());
        QVERIFY(first->fieldValue<QString>(DocumentEnums::UuidField)
                != second->fieldValue<QString>(DocumentEnums::UuidField));
    }

    void documentVersion_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("version");

        // The version is the time in milliseconds since 1970 in UTC. The two fixture times come to
        // 1577934245678 for the modification and 1551675967089 for the creation.
        const qint64 modified
                = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 678), Qt::UTC).toMSecsSinceEpoch();
        const qint64 created
                = QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7, 89), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("milliseconds")
                << QByteArray(R"({"id":"s","last_modified":"2020-01-02T03:04:05.678Z",)"
                              R"("created":"2019-03-04T05:06:07.089Z"})")
                << modified;
        QTest::newRow("empty last modified uses created")
                << QByteArray(R"({"id":"s","last_modified":"",)"
                              R"("created":"2019-03-04T05:06:07.089Z"})")
                << created;
        QTest::newRow("no last modified uses created")
                << QByteArray(R"({"id":"s","created":"2019-03-04T05:06:07.089Z"})") << created;
        // The creation time is used when last_modified is empty or not sent. A text that is there
        // but cannot be read gives 0, even though a readable creation time stands beside it.
        QTest::newRow("unreadable last modified")
                << QByteArray(R"({"id":"s","last_modified":"soon",)"
                              R"("created":"2019-03-04T05:06:07.089Z"})")
                << qint64(0);
        QTest::newRow("neither") << QByteArray(R"({"id":"s"})") << qint64(0);
    }

    void documentVersion()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, version);
        QCOMPARE(OpenApiConversionUtils::documentVersionFromApi(readRecord<OApiUserDocument>(json)),
                 version);
    }

    void newDocumentToApi()
    {
        const Document::Pointer document = Document::create();
        const OApiUserDocument record
                = OpenApiConversionUtils::userDocumentLocalToApi(document, QStringLiteral("g-1"));
        const QVariantMap written = OApiUserDocument::toQVariant(record, false);

        QStringList keys = written.keys();
        keys.sort();
        // A new document sends exactly these eight keys. The creation time is not among them, nor
        // are fields that have no value yet.
        QCOMPARE(keys,
                 (QStringList {"authored", "client_data", "confirmed", "group_id", "hidden",
                               "identifiers", "title", "type"}));
        QCOMPARE(written.value("group_id").toString(), QStringLiteral("g-1"));
        QCOMPARE(written.value("type").toString(), QStringLiteral("generic"));
        QCOMPARE(written.value("title").toString(), QStringLiteral("No Title"));
        // False flags are written out as false and not left out, so the server is told the state
        // explicitly.
        QCOMPARE(written.value("confirmed"), QVariant(false));
        QCOMPARE(written.value("hidden"), QVariant(false));
        QCOMPARE(written.value("authored"), QVariant(false));
        // The identifiers object is sent even when it is empty, unlike lists such as authors,
        // which are left out of a new document's record.
        QCOMPARE(written.value("identifiers"), QVariant(QVariantMap()));

        bool ok = false;
        const QVariantMap clientData = JsonUtils::parseObject(record.clientData(), &ok);
        QVERIFY(ok);
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        QVERIFY(uuid.startsWith(QLatin1Char('{')));
        // The uuid is sent without its braces: mid(1, size - 2) cuts the 38 characters to the 36
        // between them. The way back puts them on again, as uuidFromClientData checks.
        QCOMPARE(clientData, (QVariantMap {{"dorazer_id", uuid.mid(1, uuid.size() - 2)}}));
    }

    void fullDocumentSurvivesTheRoundTrip()
    {
        // Every field the conversion sends, then the asymmetric ones.
        const Document::Pointer document
                = OpenApiConversionUtils::userDocumentApiToLocal(fullUserRecord());
        // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Sent
        // as a JSON number and read as a double it would come back as 9007199254740992, so the row
        // proves that the value travels as text.
        document->setFieldValue(DocumentEnums::PmidField, quint64(9007199254740993ull));
        document->setFieldValue(DocumentEnums::ArxivIdField, QStringLiteral("1706.03762"));
        document->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("978-3"));
        document->setFieldValue(DocumentEnums::IssnField, QStringLiteral("1234-5678"));
        // Replaces the fixture's "last Tuesday" with a date that can be read, so that it reaches
        // the server in year-month-day form.
        document->setFieldValue(DocumentEnums::DateAccessedField, QStringLiteral("6 May 2020"));
        const QDateTime modified(QDate(2021, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);
        document->setFieldValue(DocumentEnums::ModifiedField, modified);
        // Taken after the changes above and before the sending, so it is the state the returning
        // document is measured against.
        const FieldHash before = document->fields();

        const OApiUserDocument record = overTheWire(
                OpenApiConversionUtils::userDocumentLocalToApi(document, QStringLiteral("g-2")));
        QCOMPARE(record.groupId(), QStringLiteral("g-2"));
        QCOMPARE(record.accessed(), QStringLiteral("2020-05-06"));
        // The milliseconds are padded to three digits, so 7 is written as 007.
        QCOMPARE(record.lastModified(), QStringLiteral("2021-02-03T04:05:06.007Z"));
        // The document has a creation time from the fixture, but the conversion does not send it,
        // leaving that member to the server.
        QVERIFY(!record.createdHasValue());
        QVERIFY(!record.identifiers().qbltHasValue());
        QVERIFY(!record.identifiers().tarnexHasValue());

        FieldHash expected = before;
        expected.insert(DocumentEnums::DateAccessedField, QStringLiteral("2020-05-06"));
        // The creation time was not sent, so it cannot come back. The modification time was sent
        // as last_modified, but reading a library record does not store it in the document.
        expected.remove(DocumentEnums::AddedField);
        expected.remove(DocumentEnums::ModifiedField);
        expected.remove(DocumentEnums::CitationField);
        FieldHash back = OpenApiConversionUtils::userDocumentApiToLocal(record)->fields();
        back.remove(DocumentEnums::CitationField);
        const QString differences = fieldDifferences(back, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    }

    void fieldsToApi_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value"); // invalid: the field is removed
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected"); // JSON; empty: the key is absent

        using F = DocumentEnums;
        // A year before 1900 is replaced by the current one when sent: 1 January 1850, sent in
        // 2030, would go out as 2030-01-01. The expectation is built at run time for that reason.
        const QByteArray currentYear = QByteArray::number(QDate::currentDate().year());
        QTest::newRow("accessed before 1900")
                << int(F::DateAccessedField) << QVariant("1 January 1850") << "accessed"
                << QByteArray("\"" + currentYear + "-01-01\"");
        // Without a day there is no complete date, so an empty text is sent. The key is still
        // present, and the expected bytes are the two quote marks, which the test tells apart from
        // no bytes at all.
        QTest::newRow("accessed month and year")
                << int(F::DateAccessedField) << QVariant("May 2020") << "accessed"
                << QByteArray(R"("")");
        // With no valid link left the key is sent with an empty list. Reading behaves differently:
        // there, no valid link means no field.
        QTest::newRow("every link invalid")
                << int(F::UrlsField) << QVariant::fromValue(QList<QUrl> {QUrl("http://[::1")})
                << "websites" << QByteArray("[]");
        QTest::newRow("links in order")
                << int(F::UrlsField)
                << QVariant::fromValue(QList<QUrl> {QUrl("https://b.org/"), QUrl("http://[::1"),
                                                    QUrl("https://a.org/x?y=1")})
                << "websites" << websitesSent;
        QTest::newRow("pmid as text") << int(F::PmidField) << QVariant(quint64(12345678))
                                      << "identifiers" << QByteArray(R"({"pmid":"12345678"})");
        QTest::newRow("journal") << int(F::TypeField) << QVariant::fromValue(F::JournalArticle)
                                 << "type" << QByteArray(R"("journal")");
        QTest::newRow("type without API value")
                << int(F::TypeField) << QVariant::fromValue(F::MaxTypeId) << "type"
                << QByteArray(R"("generic")");
        QTest::newRow("published")
                << int(F::PrivacyField) << QVariant::fromValue(F::PublishedDocument) << "authored"
                << QByteArray("true");
        // A document with the field removed sends no authored key, while a new document, which has
        // a privacy value, sends false.
        QTest::newRow("no privacy")
                << int(F::PrivacyField) << QVariant() << "authored" << QByteArray();
        // An empty list of parts has no last name to send and is skipped. "Solo" becomes a last
        // name with an empty first name, and "A", "B", "C" become "A B" and "C".
        QTest::newRow("person without name parts left out")
                << int(F::AuthorsField)
                << QVariant::fromValue(QList<QStringList> {{}, {"Solo"}, {"A", "B", "C"}})
                << "authors"
                << QByteArray(R"([{"first_name":"","last_name":"Solo"},)"
                              R"({"first_name":"A B","last_name":"C"}])");
        QTest::newRow("keywords in order")
                << int(F::KeywordsField) << QVariant(QStringList {"z", "a"}) << "keywords"
                << QByteArray(R"(["z","a"])");
        // Titles are limited to 255 characters, so 45 of the 300 are cut off.
        QTest::newRow("long title cut")
                << int(F::TitleField) << QVariant(QString(300, 'x')) << "title"
                << QByteArray("\"" + QByteArray(255, 'x') + "\"");
        // With the field gone the key is left out; the text "No Title" is not put in its place.
        QTest::newRow("no title") << int(F::TitleField) << QVariant() << "title" << QByteArray();
    }

    void fieldsToApi()
    {
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);

        const Document::Pointer document = Document::create();
        if (!value.isValid()) {
            // Without observers the record takes the fields as given, also
            // without those every new record has.
            FieldHash fields = document->fields();
            fields.remove(DocumentEnums::Field(field));
            document->setFields(fields);
        } else if (field == DocumentEnums::TypeField) {
            document->setType(value.value<DocumentEnums::Type>());
        } else {
            document->setFieldValue(DocumentEnums::Field(field), value);
        }

        const QVariantMap written = OApiUserDocument::toQVariant(
                OpenApiConversionUtils::userDocumentLocalToApi(document, QString()), false);
        // Checked before the value, so that a key that should not be sent is found even though
        // there is nothing to compare it with.
        QCOMPARE(written.contains(key), !expected.isEmpty());
        if (!expected.isEmpty()) {
            // Formatting and parsing the written value again brings both sides to the same compact
            // form, which works for single texts and flags as well as for lists and objects.
            QCOMPARE(normalisedJson(JsonUtils::formatJson(written.value(key))),
                     normalisedJson(expected));
        }
        // Values are cut in the document itself before they are copied.
        if (field == DocumentEnums::TitleField && value.isValid())
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField).size(), 255);
    }

    // A change carries the keys of the changed fields only: null for an
    // emptied field or a value the server cannot take, every identifier
    // when one changed, nothing for fields the server does not keep.
    void changesToApi_data()
    {
        QTest::addColumn<QList<int>>("changed");
        QTest::addColumn<QByteArray>("expected");

        using F = DocumentEnums;
        QTest::newRow("set values") << QList<int> {F::VolumeField, F::TitleField}
                                    << QByteArray(R"({"volume":"7","title":"Title"})");
        // The document of this test has no pages, so naming the field as changed sends null, which
        // tells the server to clear it. Leaving the key out would not tell it anything.
        QTest::newRow("emptied field")
                << QList<int> {F::PagesField} << QByteArray(R"({"pages":null})");
        QTest::newRow("emptied list") << QList<int> {F::TagsField} << QByteArray(R"({"tags":null})");
        // "May 2020" has no day and cannot be sent as a date. A change sends null for it, where
        // the full record in fieldsToApi_data sends an empty text.
        QTest::newRow("incomplete access date")
                << QList<int> {F::DateAccessedField} << QByteArray(R"({"accessed":null})");
        // The DOI alone is marked as changed, but the ISBN goes along, since the identifiers are
        // sent as one object.
        QTest::newRow("one identifier sends all")
                << QList<int> {F::DoiField}
                << QByteArray(R"({"identifiers":{"doi":"10.1/x","isbn":"123"}})");
        // A change to such fields alone gives an empty object, not an error.
        QTest::newRow("fields the server does not keep")
                << QList<int> {F::ModifiedField, F::FilesField, F::UuidField, F::AddedField}
                << QByteArray("{}");
    }

    void changesToApi()
    {
        QFETCH(QList<int>, changed);
        QFETCH(QByteArray, expected);
        const Document::Pointer document = Document::create();
        // The rows share this document and differ only in which fields they call changed, so a
        // value that is set but not listed must not turn up in the body.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Title"));
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("7"));
        document->setFieldValue(DocumentEnums::DateAccessedField, QStringLiteral("May 2020"));
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1/x"));
        document->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("123"));
        QList<DocumentEnums::Field> fields;
        for (int field : changed)
            fields.append(DocumentEnums::Field(field));
        // A group id is passed in, but no row expects a group_id key: a change body does not carry
        // it.
        const QVariantMap body
                = OpenApiConversionUtils::userDocumentChangesLocalToApi(document, "g1", fields);
        QCOMPARE(normalisedJson(JsonUtils::formatJson(body)), normalisedJson(expected));
    }

    void catalogueUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("catalogUrl"); // empty: unset

        // A url that is already a full address is used unchanged, without the server from the
        // settings.
        QTest::newRow("full address") << "https://papers.example.org/p/123"
                                      << "https://papers.example.org/p/123";
        // Anything short of a full address is placed under /research/ on the configured server,
        // with a slash at the end. The next row shows that a slash inside the text is kept as a
        // path separator.
        QTest::newRow("bare name") << "some-paper-title"
                                   << "https://catalogue.example.test/research/some-paper-title/";
        QTest::newRow("path") << "a/b"
                              << "https://catalogue.example.test/research/a/b/";
        QTest::newRow("empty") << ""
                               << "";
    }

    void catalogueUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, catalogUrl);

        // The address is built from this setting, so the test sets a host of its own and does not
        // depend on the one in use.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("catalogue.example.test"),
                                     Settings::RunOnlyStorage);
        const auto record = readRecord<OApiCanonicalDocument>(
                QStringLiteral(R"({"id":"c-1","stats":{"readers":1},"title":"T","url":"%1"})")
                        .arg(url)
                        .toUtf8());
        const CanonicalDocument canonical
                = OpenApiConversionUtils::canonicalDocumentApiToLocal(record);
        // Removed before the first check, because a failing QCOMPARE returns at once and would
        // leave the test's host in the global settings for the tests after it.
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        QCOMPARE(canonical.catalogUrl().toString(), catalogUrl);
        QCOMPARE(canonical.id(), QStringLiteral("c-1"));
        QVERIFY(canonical.downloadUrl().isEmpty());
    }

    void catalogueRecord()
    {
        const auto record = readRecord<OApiCanonicalDocument>(fullCatalogueRecord);
        const CanonicalDocument canonical
                = OpenApiConversionUtils::canonicalDocumentApiToLocal(record);
        const Document::Pointer document = canonical.metadata();
        QVERIFY(document);

        using F = DocumentEnums;
        FieldHash expected = Document::create()->fields();
        // The keywords "b", "B", "a", "b" come out sorted and without the repeat, with capitals
        // before small letters and "B" distinct from "b". The link field is taken from website,
        // not from url. The PMID "12ab" and the tarnex identifier have no row and must leave no
        // field.
        const QList<QPair<F::Field, QVariant>> values = {
                {F::TitleField, "Cat"},
                {F::AbstractField, "Abs"},
                {F::PublicationField, "J"},
                {F::YearField, 1999},
                {F::PagesField, "1-2"},
                {F::VolumeField, "5"},
                {F::IssueField, "6"},
                {F::KeywordsField, QStringList {"B", "a", "b"}},
                {F::AuthorsField,
                 QVariant::fromValue(QList<QStringList> {{"Ada", "", "K", "Lovelace"}})},
                {F::TypeField, QVariant::fromValue(F::ConferenceProceedings)},
                {F::DoiField, "10.2/c"},
                {F::UrlsField, QVariant::fromValue(QList<QUrl> {QUrl("https://site.org/c")})},
        };
        for (const auto &value : values)
            expected.insert(value.first, value.second);

        FieldHash actual = document->fields();
        // The time added is the moment of conversion, so it cannot be compared with a fixed value.
        // It is taken out of the hash and checked to lie within a minute of now.
        const QDateTime added = actual.take(F::AddedField).toDateTime();
        QVERIFY(qAbs(added.secsTo(QDateTime::currentDateTime())) < 60);
        // The files are taken out and checked by member below, since a new document has no such
        // entry to compare them with.
        const QList<DocumentFile> files = actual.take(F::FilesField).value<QList<DocumentFile>>();
        for (FieldHash *hash : {&actual, &expected}) {
            hash->remove(F::UuidField);
            hash->remove(F::CitationField);
        }
        const QString differences = fieldDifferences(actual, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));

        QCOMPARE(files.size(), 1);
        // The hash comes from public_file_hash. The file_hash member of the fixture holds another
        // text, which would show up here if it were used.
        QCOMPARE(files.first().hash(), QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        // The entry describes a file by its hash and catalogue id; no local copy belongs to it
        // yet.
        QVERIFY(files.first().localFile().isEmpty());
        QCOMPARE(files.first().catalogDocumentId(), QStringLiteral("c-2"));
        QVERIFY(!files.first().isDownloadRestricted());

        // Each conversion makes a document of its own.
        const QString again = OpenApiConversionUtils::canonicalDocumentApiToLocal(record)
                                      .metadata()
                                      ->fieldValue<QString>(F::UuidField);
        QVERIFY(again != document->fieldValue<QString>(F::UuidField));
    }

    void sparseCatalogueRecord()
    {
        // Empty texts and a year of 0 count as not given, so the result has to equal a new
        // document except for the uuid and the time added.
        const auto record = readRecord<OApiCanonicalDocument>(
                R"({"id":"c-3","stats":{"readers":0},"title":"","url":"","year":0})");
        const CanonicalDocument canonical
                = OpenApiConversionUtils::canonicalDocumentApiToLocal(record);
        FieldHash actual = canonical.metadata()->fields();
        FieldHash expected = Document::create()->fields();
        for (FieldHash *hash : {&actual, &expected}) {
            hash->remove(DocumentEnums::UuidField);
            hash->remove(DocumentEnums::AddedField);
        }
        const QString differences = fieldDifferences(actual, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        // An empty url gives no address at all, not the server's /research/ path with nothing
        // behind it.
        QVERIFY(canonical.catalogUrl().isEmpty());
    }

    void catalogueTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocumentEnums::Type>("type");

        QTest::newRow("journal") << "journal" << DocumentEnums::JournalArticle;
        // The catalogue text is matched more loosely than a library type: both journal and
        // journal_article give the same local type, and words may be separated by an underscore
        // or, as two rows below, by a space.
        QTest::newRow("journal_article") << "journal_article" << DocumentEnums::JournalArticle;
        QTest::newRow("book_section") << "book_section" << DocumentEnums::BookSection;
        QTest::newRow("conference proceedings")
                << "conference proceedings" << DocumentEnums::ConferenceProceedings;
        QTest::newRow("generic") << "generic" << DocumentEnums::Generic;
        QTest::newRow("thesis") << "thesis" << DocumentEnums::Thesis;
        QTest::newRow("web_page") << "web_page" << DocumentEnums::WebPage;
        QTest::newRow("television_broadcast")
                << "television_broadcast" << DocumentEnums::TelevisionBroadcast;
        // The match is case-sensitive, so capitals are not recognised and the type falls back to
        // generic.
        QTest::newRow("capitals") << "THESIS" << DocumentEnums::Generic;
        // One separator stands between two words. Doubled, leading or trailing ones are not
        // trimmed or merged, so these texts do not match a type.
        QTest::newRow("two underscores") << "book__section" << DocumentEnums::Generic;
        QTest::newRow("leading separator") << "_book" << DocumentEnums::Generic;
        QTest::newRow("trailing separator") << "book " << DocumentEnums::Generic;
        QTest::newRow("empty") << "" << DocumentEnums::Generic;
        QTest::newRow("unknown") << "poem" << DocumentEnums::Generic;
    }

    void catalogueTypes()
    {
        QFETCH(QString, text);
        QFETCH(DocumentEnums::Type, type);
        QCOMPARE(OpenApiConversionUtils::canonicalDocumentTypeApiToLocal(text), type);
    }

    void catalogueSummaries()
    {
        // The fixture is a JSON list, which readRecord can take because the list class offers the
        // same fromQVariant as a single record.
        const auto list = readRecord<OApiDocumentSummaryList>(
                R"([)"
                R"({"uuid": "s-1", "title": "First", "publication_outlet": "J1", "year": 2010,)"
                R"("authors": [{"forename": "A", "surname": "One"}], "corvanta_url": "u",)"
                R"("doi": "10.3/one"},)"
                R"({"uuid": "s-2", "title": "", "publication_outlet": "", "year": 0, "authors": [],)"
                R"("corvanta_url": "u"}])");
        const QList<CanonicalDocument> documents
                = OpenApiConversionUtils::canonicalDocumentsSummaryApiToLocal(list);
        QCOMPARE(documents.size(), 2);

        using F = DocumentEnums;
        const CanonicalDocument first = documents.at(0);
        QCOMPARE(first.id(), QStringLiteral("s-1"));
        // The summary does have a corvanta_url, but the conversion does not make a catalogue
        // address from it.
        QVERIFY(first.catalogUrl().isEmpty());
        FieldHash actual = first.metadata()->fields();
        FieldHash expected = Document::create()->fields();
        expected.insert(F::TitleField, "First");
        expected.insert(F::PublicationField, "J1");
        expected.insert(F::YearField, 2010);
        expected.insert(F::AuthorsField, QVariant::fromValue(QList<QStringList> {{"A", "One"}}));
        expected.insert(F::DoiField, "10.3/one");
        // The time added stays in the comparison here, unlike in catalogueRecord, so a summary
        // conversion that wrote the current time would fail.
        for (FieldHash *hash : {&actual, &expected}) {
            hash->remove(F::UuidField);
            hash->remove(F::CitationField);
        }
        QString differences = fieldDifferences(actual, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));

        const CanonicalDocument second = documents.at(1);
        QCOMPARE(second.id(), QStringLiteral("s-2"));
        actual = second.metadata()->fields();
        expected = Document::create()->fields();
        // The second summary has nothing but empty values, so its citation is compared as well: it
        // must be the same as that of an untouched new document.
        for (FieldHash *hash : {&actual, &expected})
            hash->remove(F::UuidField);
        differences = fieldDifferences(actual, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        // Documents made in one call must have uuids of their own, or the results of one list
        // would pass for the same document.
        QVERIFY(first.metadata()->fieldValue<QString>(F::UuidField)
                != second.metadata()->fieldValue<QString>(F::UuidField));

        QVERIFY(OpenApiConversionUtils::canonicalDocumentsSummaryApiToLocal({}).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the code moc generates
// for it has to be included after the class, as done below.
CORVANTA_TEST_CLASS(OpenApiDocumentConversionTest)

#include "tst_OpenApiDocumentConversion.moc"
