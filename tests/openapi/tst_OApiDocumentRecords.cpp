/*
 * Checks how API records are read from JSON into typed objects, written back as maps, and reported
 * when reading fails. Most cases are table rows: a _data slot hands rows to CodecCases::addRows,
 * and the slot of the same name runs CodecCases::checkRow once for each. A row gives the record
 * type, the input, whether the read succeeds, the error text, and the expected output with unset
 * keys left out or, in a last optional text, written as null. The remaining slots call the record
 * classes directly, for the type enumerations, unset documents and the conversion of person names.
 */
#include "CodecCases.h"
#include "common/TestRegistry.h"

#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiCanonicalDocument.h"
#include "openapi/OApiDocumentSummary.h"
#include "openapi/OApiPlainDocument.h"
#include "openapi/OApiPlainDocumentList.h"
#include "openapi/OApiUserDocument.h"
#include "openapi/OApiUserDocuments.h"
#include "remote/OpenApiConversionUtils.h"

#include <QtTest>

namespace {

// The document types as the web API numbers and spells them; the library's
// types stand in the same order.
const QVector<QPair<int, QString>> &documentTypes()
{
    // The number in each pair is compared with the cast enumerator and the text with the JSON
    // value, so a new type has to be entered here with both. The static local is built on the
    // first call and shared afterwards, which makes returning a reference sound.
    static const QVector<QPair<int, QString>> types = {
            {0, "generic"},
            {1, "bill"},
            {2, "book"},
            {3, "book_section"},
            {4, "case"},
            {5, "computer_program"},
            {6, "conference_proceedings"},
            {7, "encyclopedia_article"},
            {8, "film"},
            {9, "hearing"},
            {10, "journal"},
            {11, "magazine_article"},
            {12, "newspaper_article"},
            {13, "patent"},
            {14, "report"},
            {15, "statute"},
            {16, "thesis"},
            {17, "television_broadcast"},
            {18, "web_page"},
            {19, "working_paper"},
    };
    return types;
}

// Every key of a written map holds null but the ones named.
int nullCount(const QVariantMap &map)
{
    int count = 0;
    // A key written as JSON null is an invalid QVariant in the map. An empty text is a valid one
    // and does not count.
    for (const QVariant &value : map)
        count += value.isValid() ? 0 : 1;
    return count;
}

} // namespace

// Catalogue documents, summaries, persons, plain and user documents and the
// metadata lookup, as data, with the two document type enumerations.
class OApiDocumentRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before plainDocuments() and then runs that slot once for each row
    // added here.
    void plainDocuments_data()
    {
        // Only title is required, and a null title still counts as present and reads as "". The
        // type must match exactly: "Journal", "", null and 3 all fail. Other scalars are
        // converted, so year "1999" gives 1999, month "May" gives 0, and a false abstract gives
        // "". A null list or object is an error, unlike a null scalar. With bad tags and a bad
        // type together the type is the one reported. In the list row, the entry at index 1 fails,
        // so the result holds just the entry before it.
        CodecCases::addRows({
                {"only title", "OApiPlainDocument", R"({"title":"T"})", true, "",
                 R"({"title":"T","type":"generic"})"},
                {"empty object", "OApiPlainDocument", "{}", false,
                 "OApiPlainDocument.Missing-required:title", R"({"type":"generic"})"},
                {"only type", "OApiPlainDocument", R"({"type":"book"})", false,
                 "OApiPlainDocument.Missing-required:title", R"({"type":"generic"})"},
                {"null title", "OApiPlainDocument", R"({"title":null})", true, "",
                 R"({"title":"","type":"generic"})"},
                {"journal", "OApiPlainDocument", R"({"title":"T","type":"journal"})", true, "",
                 R"({"title":"T","type":"journal"})"},
                {"Journal", "OApiPlainDocument", R"({"title":"T","type":"Journal"})", false,
                 "OApiPlainDocument.Type.", R"({"type":"generic"})"},
                {"empty type", "OApiPlainDocument", R"({"title":"T","type":""})", false,
                 "OApiPlainDocument.Type."},
                {"null type", "OApiPlainDocument", R"({"title":"T","type":null})", false,
                 "OApiPlainDocument.Type."},
                {"number type", "OApiPlainDocument", R"({"title":"T","type":3})", false,
                 "OApiPlainDocument.Type."},
                {"bad tags and bad type", "OApiPlainDocument",
                 R"({"title":"T","tags":null,"type":"Book"})", false, "OApiPlainDocument.Type."},
                {"numbers and flags", "OApiPlainDocument",
                 R"({"title":"T","year":"1999","month":"May","day":null,"hidden":"true",
                     "confirmed":null,"abstract":false,"websites":["u",7],"other":1})",
                 true, "",
                 R"({"title":"T","type":"generic","year":1999,"month":0,"day":0,"hidden":true,
                     "confirmed":false,"abstract":"","websites":["u","7"]})"},
                {"null websites", "OApiPlainDocument", R"({"title":"T","websites":null})", false,
                 "OApiPlainDocument.WebsitesList.Not-a-List"},
                {"websites with a null", "OApiPlainDocument",
                 R"({"title":"T","websites":["u",null]})", false,
                 "OApiPlainDocument.WebsitesList.1:Bad-List-entry"},
                {"null identifiers", "OApiPlainDocument", R"({"title":"T","identifiers":null})",
                 false, "OApiPlainDocument.OApiDocumentIdentifiers.Not-an-Object"},
                {"authors as object", "OApiPlainDocument", R"({"title":"T","authors":{}})", false,
                 "OApiPlainDocument.OApiPersonList.Not-a-List"},
                {"second of three lacks title", "OApiPlainDocumentList",
                 R"([{"title":"a"},{"year":1},{"title":"c"}])", false,
                 "OApiPlainDocumentList.1:OApiPlainDocument.Missing-required:title",
                 R"([{"title":"a","type":"generic"}])"},
        });
    }
    void plainDocuments() { CodecCases::checkRow(); }

    // Runs every pair of the table through both document classes. Their enumerations are separate
    // types, so a change to one would not show in the other.
    void documentTypesKeepTheirNumbersAndStrings()
    {
        for (const auto &type : documentTypes()) {
            // The text carries both title, which a plain document requires, and id, which a user
            // document requires, so the same bytes serve both readers.
            const QByteArray json = QStringLiteral(R"({"title":"T","id":"i","type":"%1"})")
                                            .arg(type.second)
                                            .toUtf8();
            bool ok = false;
            QString error;
            const OApiPlainDocument plain
                    = OApiPlainDocument::fromQVariant(JsonUtils::parse(json), &ok, error);
            // The type's text is the failure message, since the loop has no data rows to tell
            // which type broke.
            QVERIFY2(ok, qPrintable(type.second));
            QCOMPARE(int(plain.type()), type.first);
            // Written from the object just read, so for plain documents the text makes a full
            // round trip.
            QCOMPARE(OApiPlainDocument::toQVariant(plain, false).value("type").toString(),
                     type.second);

            const OApiUserDocument user
                    = OApiUserDocument::fromQVariant(JsonUtils::parse(json), &ok, error);
            QVERIFY2(ok, qPrintable(type.second));
            QCOMPARE(int(user.type()), type.first);
            // The user document is written from a number instead of from the one read above, which
            // checks the step from number to text by itself. No id is needed, as writing does not
            // check for required keys.
            OApiUserDocument written;
            written.setType(OApiUserDocument::Type(type.first));
            QCOMPARE(OApiUserDocument::toQVariant(written, false).value("type").toString(),
                     type.second);
        }
        // The loop compares only numbers and texts. These lines tie enumerator names to numbers,
        // so swapping Thesis and TelevisionBroadcast would be caught here and not above.
        QCOMPARE(int(OApiPlainDocument::Thesis), 16);
        QCOMPARE(int(OApiPlainDocument::TelevisionBroadcast), 17);
        QCOMPARE(int(OApiUserDocument::Journal), 10);
        // A document without a type set is generic, which is why "type" turns up in the output of
        // documents that never had one.
        QCOMPARE(OApiPlainDocument().type(), OApiPlainDocument::Generic);

        // A value outside the table is written as an empty text.
        OApiPlainDocument outside;
        // The table ends at 19, so 20 has no text to be written as.
        outside.setType(OApiPlainDocument::Type(20));
        const QVariant type = OApiPlainDocument::toQVariant(outside, false).value("type");
        // The key must be there with an empty text. Without this check a missing key would pass
        // too, because value() then returns an invalid QVariant whose toString() is also empty.
        QVERIFY(type.isValid());
        QVERIFY(type.toString().isEmpty());
    }

    // The second argument of toQVariant decides what happens to unset fields: false leaves them
    // out, true writes them as null.
    void unsetDocumentsWriteTheirTypeAndNulls()
    {
        const QVariantMap plain = OApiPlainDocument::toQVariant(OApiPlainDocument(), false);
        QCOMPARE(plain, (QVariantMap {{"type", "generic"}}));
        const QVariantMap plainWithNulls = OApiPlainDocument::toQVariant(OApiPlainDocument(), true);
        // The exact sizes make this fail when a field is added or removed, so they have to be
        // updated with the record. Of 48 keys 47 are null, the one left being type with its
        // default.
        QCOMPARE(plainWithNulls.size(), 48);
        QCOMPARE(nullCount(plainWithNulls), 47);
        QCOMPARE(plainWithNulls.value("type"), QVariant("generic"));

        const QVariantMap user = OApiUserDocument::toQVariant(OApiUserDocument(), false);
        QCOMPARE(user, (QVariantMap {{"type", "generic"}}));
        const QVariantMap userWithNulls = OApiUserDocument::toQVariant(OApiUserDocument(), true);
        // The same rule with the user document's larger set of fields: 52 keys, 51 of them null,
        // and type again the exception.
        QCOMPARE(userWithNulls.size(), 52);
        QCOMPARE(nullCount(userWithNulls), 51);

        // Set but empty is different from unset. The empty tag list and the empty identifiers are
        // written as [] and {}, while fields never set stay out even though nulls are off for all
        // of them. The expected text has its keys in alphabetical order because a QVariantMap is
        // sorted by key.
        OApiUserDocument withId;
        withId.setId(QStringLiteral("d1"));
        OApiUserDocument::TagsList tags;
        withId.setTags(tags);
        withId.setIdentifiers(OApiDocumentIdentifiers());
        QCOMPARE(JsonUtils::formatJson(OApiUserDocument::toQVariant(withId, false)),
                 QByteArray(R"({"id":"d1","identifiers":{},"tags":[],"type":"generic"})"));

        // A canonical document has no default type, so here all 18 keys are null, and leaving out
        // the nulls gives an empty map.
        const QVariantMap canonical
                = OApiCanonicalDocument::toQVariant(OApiCanonicalDocument(), true);
        QCOMPARE(canonical.size(), 18);
        QCOMPARE(nullCount(canonical), 18);
        QVERIFY(OApiCanonicalDocument::toQVariant(OApiCanonicalDocument(), false).isEmpty());
    }

    void userDocuments_data()
    {
        // Here id is the required key, and a value of the wrong kind still satisfies it: true
        // reads as "". Keys are case-sensitive, so "Title" is ignored as unknown, and " journal"
        // fails because the type is not trimmed. When two things are wrong, a missing id is
        // reported before a bad type, and so are bad websites. Error texts name the zero-based
        // position: the third entry without an id gives "2:". A null entry is refused by the list
        // itself as Bad-List-entry, whereas the number 1 reaches the record reader and gives
        // Not-an-Object.
        CodecCases::addRows({
                {"only id", "OApiUserDocument", R"({"id":"d"})", true, "",
                 R"({"id":"d","type":"generic"})"},
                {"empty object", "OApiUserDocument", "{}", false,
                 "OApiUserDocument.Missing-required:id", R"({"type":"generic"})"},
                {"array", "OApiUserDocument", "[]", false, "OApiUserDocument.Not-an-Object"},
                {"id as bool and text as bool", "OApiUserDocument",
                 R"({"id":true,"title":false,"year":"old","read":null,"starred":[]})", true, "",
                 R"({"id":"","title":"","year":0,"read":false,"starred":false,"type":"generic"})"},
                {"journal", "OApiUserDocument", R"({"id":"d","type":"journal"})", true, "",
                 R"({"id":"d","type":"journal"})"},
                {"type with a leading blank", "OApiUserDocument", R"({"id":"d","type":" journal"})",
                 false, "OApiUserDocument.Type."},
                {"type as number", "OApiUserDocument", R"({"id":"d","type":10})", false,
                 "OApiUserDocument.Type."},
                {"type as bool", "OApiUserDocument", R"({"id":"d","type":true})", false,
                 "OApiUserDocument.Type."},
                {"bad websites and unknown type", "OApiUserDocument",
                 R"({"id":"d","websites":{},"type":"Book"})", false,
                 "OApiUserDocument.WebsitesList.Not-a-List"},
                {"no id and unknown type", "OApiUserDocument", R"({"type":"Book"})", false,
                 "OApiUserDocument.Missing-required:id"},
                {"person with a null at index 1", "OApiUserDocument",
                 R"({"id":"d","authors":[{"last_name":"a"},null]})", false,
                 "OApiUserDocument.OApiPersonList.1:Bad-List-entry"},
                {"identifiers as array", "OApiUserDocument", R"({"id":"d","identifiers":[]})",
                 false, "OApiUserDocument.OApiDocumentIdentifiers.Not-an-Object"},
                {"empty lists and identifiers", "OApiUserDocument",
                 R"({"id":"d","websites":[],"authors":[],"identifiers":{},"Title":"x"})", true, "",
                 R"({"id":"d","websites":[],"authors":[],"identifiers":{},"type":"generic"})"},
                {"page entry 2 lacks id", "OApiUserDocuments",
                 R"([{"id":"a"},{"id":"b"},{"title":"c"}])", false,
                 "OApiUserDocuments.2:OApiUserDocument.Missing-required:id",
                 R"([{"id":"a","type":"generic"},{"id":"b","type":"generic"}])"},
                {"page entry 0 a number", "OApiUserDocuments", "[1]", false,
                 "OApiUserDocuments.0:OApiUserDocument.Not-an-Object", "[]"},
                {"page entry 1 null", "OApiUserDocuments", R"([{"id":"a"},null])", false,
                 "OApiUserDocuments.1:Bad-List-entry"},
                {"empty page", "OApiUserDocuments", "[]", true, "", "[]"},
        });
    }
    void userDocuments() { CodecCases::checkRow(); }

    void persons_data()
    {
        // Only the last name is required. The seventh text of the second row shows the optional
        // first name written as null once nulls are asked for. In the list row the first person is
        // kept although the second one fails.
        CodecCases::addRows({
                {"first name only", "OApiPerson", R"({"first_name":"Ada"})", false,
                 "OApiPerson.Missing-required:last_name", "{}"},
                {"last name only", "OApiPerson", R"({"last_name":"Lovelace"})", true, "",
                 R"({"last_name":"Lovelace"})", R"({"last_name":"Lovelace","first_name":null})"},
                {"second lacks last name", "OApiPersonList",
                 R"([{"last_name":"a"},{"first_name":"b"}])", false,
                 "OApiPersonList.1:OApiPerson.Missing-required:last_name",
                 R"([{"last_name":"a"}])"},
        });
    }
    void persons() { CodecCases::checkRow(); }

    // Locally a person is a list of name parts with the last name at the end, while the API has
    // one text for the first names and one for the last name.
    void personsConvertToNameParts()
    {
        // The last of the three parts becomes the last name and the ones before it are joined with
        // a blank.
        const OApiPerson three = OpenApiConversionUtils::personLocalToApi(
                {QStringLiteral("Ada"), QStringLiteral("King"), QStringLiteral("Lovelace")});
        QCOMPARE(three.firstName(), QStringLiteral("Ada King"));
        QCOMPARE(three.lastName(), QStringLiteral("Lovelace"));

        const OApiPerson one = OpenApiConversionUtils::personLocalToApi({QStringLiteral("Plato")});
        // With a single part the first name is set to an empty text, not left unset, so it is
        // written as "" and not dropped. Both checks are needed to tell the two apart.
        QVERIFY(one.firstNameHasValue());
        QVERIFY(one.firstName().isEmpty());
        QCOMPARE(one.lastName(), QStringLiteral("Plato"));

        OApiPerson twoBlanks;
        // The split is made at each blank and keeps empty parts, so two blanks in a row leave an
        // "" between "Ada" and "King".
        twoBlanks.setFirstName(QStringLiteral("Ada  King"));
        twoBlanks.setLastName(QStringLiteral("Lovelace"));
        QCOMPARE(OpenApiConversionUtils::personApiToLocal(twoBlanks),
                 (QStringList {"Ada", "", "King", "Lovelace"}));

        OApiPerson noLastName;
        noLastName.setFirstName(QStringLiteral("Ada"));
        // The last name's place is kept by an empty text. Without it "Ada" would stand at the end
        // of the list and be taken for the last name when converted back.
        QCOMPARE(OpenApiConversionUtils::personApiToLocal(noLastName), (QStringList {"Ada", ""}));

        // This person type calls its fields forename and surname, but the local order is the same:
        // given name first, family name last.
        OApi1Person author;
        author.setForename(QStringLiteral("Marie"));
        author.setSurname(QStringLiteral("Curie"));
        QCOMPARE(OpenApiConversionUtils::personApi1ToLocal(author),
                 (QStringList {"Marie", "Curie"}));
    }

    void catalogueDocuments_data()
    {
        // Required are stats, title and url, and the first one missing in that order is the one
        // reported. A failed read leaves nothing behind, hence the "{}" even where the title was
        // good. Converting depends on the place: true as a title gives "", but true as a keyword
        // gives "true", and "three" as a category gives 0. Errors from nested records carry the
        // whole path, as in AuthorsList.1 for the second author. In the id map a null value fails
        // at key b, while the entry for a, read before it, is kept.
        CodecCases::addRows({
                {"required keys only", "OApiCanonicalDocument",
                 R"({"stats":{"readers":4},"title":"T","url":"u"})", true, "",
                 R"({"stats":{"readers":4},"title":"T","url":"u"})",
                 R"({"stats":{"readers":4},"title":"T","url":"u","website":null,"volume":null,
                     "file_hash":null,"issue":null,"abstract":null,"identifiers":null,"year":null,
                     "pages":null,"published_in":null,"public_file_hash":null,"authors":null,
                     "keywords":null,"type":null,"id":null,"categories":null})"},
                {"no stats, title or url", "OApiCanonicalDocument", R"({"id":"c"})", false,
                 "OApiCanonicalDocument.Missing-required:stats", "{}"},
                {"no title and no url", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"year":2000})", false,
                 "OApiCanonicalDocument.Missing-required:title", "{}"},
                {"no url", "OApiCanonicalDocument", R"({"stats":{"readers":1},"title":"T"})", false,
                 "OApiCanonicalDocument.Missing-required:url", "{}"},
                {"stats without readers", "OApiCanonicalDocument",
                 R"({"stats":{},"title":"T","url":"u"})", false,
                 "OApiCanonicalDocument.OApiDocumentStats.Missing-required:readers", "{}"},
                {"null identifiers", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"title":"T","url":"u","identifiers":null})", false,
                 "OApiCanonicalDocument.OApiDocumentIdentifiers.Not-an-Object", "{}"},
                {"odd values", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"title":true,"url":"u","year":"1999",
                     "categories":[3,"three"],"keywords":[true,"k"],"authors":[]})",
                 true, "",
                 R"({"stats":{"readers":1},"title":"","url":"u","year":1999,"categories":[3,0],
                     "keywords":["true","k"],"authors":[]})"},
                {"year of letters", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"title":"T","url":"u","year":null})", true, "",
                 R"({"stats":{"readers":1},"title":"T","url":"u","year":0})"},
                {"second author lacks surname", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"title":"T","url":"u",
                     "authors":[{"surname":"a","forename":"b"},{"forename":"c"}]})",
                 false, "OApiCanonicalDocument.AuthorsList.1:OApi1Person.Missing-required:surname",
                 "{}"},
                {"null second keyword", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"title":"T","url":"u","keywords":["a",null]})", false,
                 "OApiCanonicalDocument.KeywordsList.1:Bad-List-entry", "{}"},
                {"null categories", "OApiCanonicalDocument",
                 R"({"stats":{"readers":1},"title":"T","url":"u","categories":null})", false,
                 "OApiCanonicalDocument.CategoriesList.Not-a-List", "{}"},
                // "a" sorts before "z", so the later, bad member fails the read first.
                {"bad member sorting first", "OApiCanonicalDocuments",
                 R"({"z":{"stats":{"readers":1},"title":"T","url":"u"},
                     "a":{"stats":{"readers":1},"title":"T"}})",
                 false, "OApiCanonicalDocuments.a:OApiCanonicalDocument.Missing-required:url",
                 "{}"},
                {"canonical ids with a null", "OApiCanonicalDocumentIds", R"({"b":null,"a":"x"})",
                 false, "OApiCanonicalDocumentIds.b:Bad-Map-entry", R"({"a":"x"})"},
                {"canonical ids", "OApiCanonicalDocumentIds", R"({"a":"x","b":true})", true, "",
                 R"({"a":"x","b":"true"})"},
        });
    }
    void catalogueDocuments() { CodecCases::checkRow(); }

    void summariesAndLookups_data()
    {
        // All summary keys but doi are required, and a missing title is reported before a missing
        // year. After a failed read every field is unset: the row lacking only corvanta_url writes
        // seven nulls although its input had good values for the others. A lookup result needs
        // score and then catalog_id. A score that is no number still counts as present, so "high"
        // passes as 0.
        CodecCases::addRows({
                {"everything but doi", "OApiDocumentSummary",
                 R"({"uuid":"u","title":"T","authors":[{"surname":"S","forename":"F"}],
                     "publication_outlet":"P","corvanta_url":"c","year":"2001"})",
                 true, "",
                 R"({"uuid":"u","title":"T","authors":[{"surname":"S","forename":"F"}],
                     "publication_outlet":"P","corvanta_url":"c","year":2001})"},
                {"no title and no year", "OApiDocumentSummary",
                 R"({"uuid":"u","authors":[],"publication_outlet":"P","corvanta_url":"c"})", false,
                 "OApiDocumentSummary.Missing-required:title", "{}"},
                {"only corvanta_url missing", "OApiDocumentSummary",
                 R"({"uuid":"u","title":"T","authors":[],"publication_outlet":"P","year":1})",
                 false, "OApiDocumentSummary.Missing-required:corvanta_url", "{}",
                 R"({"doi":null,"uuid":null,"title":null,"authors":null,
                     "publication_outlet":null,"corvanta_url":null,"year":null})"},
                {"third author lacks forename", "OApiDocumentSummary",
                 R"({"uuid":"u","title":"T","publication_outlet":"P","corvanta_url":"c","year":1,
                     "authors":[{"surname":"a","forename":"a"},{"surname":"b","forename":"b"},
                                {"surname":"c"}]})",
                 false, "OApiDocumentSummary.AuthorsList.2:OApi1Person.Missing-required:forename",
                 "{}"},
                {"boolean doi", "OApiDocumentSummary",
                 R"({"doi":true,"uuid":"u","title":"T","authors":[],"publication_outlet":"P",
                     "corvanta_url":"c","year":"x"})",
                 true, "",
                 R"({"doi":"","uuid":"u","title":"T","authors":[],"publication_outlet":"P",
                     "corvanta_url":"c","year":0})"},
                {"neither key", "OApiMetadataLookupResult", "{}", false,
                 "OApiMetadataLookupResult.Missing-required:score", "{}",
                 R"({"score":null,"catalog_id":null})"},
                {"score alone", "OApiMetadataLookupResult", R"({"score":3})", false,
                 "OApiMetadataLookupResult.Missing-required:catalog_id", "{}"},
                {"score of letters", "OApiMetadataLookupResult",
                 R"({"score":"high","catalog_id":"c"})", true, "",
                 R"({"score":0,"catalog_id":"c"})"},
                {"not a map", "OApiMetadataLookupResult", "3", false,
                 "OApiMetadataLookupResult.Not-an-Object", "{}"},
        });
    }
    void summariesAndLookups() { CodecCases::checkRow(); }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// where moc's output has no header to go with.
CORVANTA_TEST_CLASS(OApiDocumentRecordsTest)
#include "tst_OApiDocumentRecords.moc"
