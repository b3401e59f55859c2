/*
 * Checks how the records of the Zotero web API turn parsed JSON variants into typed objects and
 * back: which members a read sets, what error text a failed read leaves and what is written with
 * and without nulls. Most tests are tables: a slot ending in _data fills the rows and its partner
 * of the same name checks one row at a time through CodecCases. The remaining tests call
 * fromQVariant, toQVariant, the accessors and the setters directly, for details that a comparison
 * of JSON cannot show. Static assertions fix at compile time which members are optional, and the
 * macros at the top put together the JSON that many rows share. The last table crosses each
 * record, list and map with eight kinds of value and derives the expected error of each pair from
 * three maps.
 */
#include "CodecCases.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "openapi/ZoteroApiCollection.h"
#include "openapi/ZoteroApiCollectionList.h"
#include "openapi/ZoteroApiCollectionNameList.h"
#include "openapi/ZoteroApiCreateCollection.h"
#include "openapi/ZoteroApiCreateCollections.h"
#include "openapi/ZoteroApiCreateItems.h"
#include "openapi/ZoteroApiCreator.h"
#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiDeleted.h"
#include "openapi/ZoteroApiItemList.h"
#include "openapi/ZoteroApiItemType.h"
#include "openapi/ZoteroApiItemTypeField.h"
#include "openapi/ZoteroApiItemTypeFieldList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "openapi/ZoteroApiLinks.h"
#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "openapi/ZoteroApiMultiCreateItemResponse.h"
#include "openapi/ZoteroApiTag.h"
#include "openapi/ZoteroApiTagList.h"

#include <QtTest>

#include <type_traits>

// Pieces of the Zotero web API's answers, as its version 3 writes them.
#define ZOTERO_TEST_SELF                                                                           \
    R"({"href":"https:\/\/api.zotero.org/users/475425/collections/9KH9TNSJ",)"                     \
    R"("type":"application/json"})"
// The raw literals pass the backslashes on to the JSON parser, which reads \/ as a plain slash. An
// address written with the escapes therefore equals the same address written without them.
#define ZOTERO_TEST_ALTERNATE                                                                      \
    R"({"href":"https:\/\/www.zotero.org/ada/collections/9KH9TNSJ","type":"text/html"})"
// Adjacent string literals are joined at compile time, which is how the JSON macros nest. Whatever
// is passed to the macros below must therefore be a literal as well; a variable would not compile.
#define ZOTERO_TEST_LINKS                                                                          \
    R"({"self":)" ZOTERO_TEST_SELF R"(,"alternate":)" ZOTERO_TEST_ALTERNATE "}"
// The key and the name are put between quotes here, but the parent is inserted as bare JSON, so
// the caller chooses its type: "false" gives the boolean, "\"QRST9876\"" gives a text. The
// relations object is a key the record does not know, so each use also checks that such a key is
// dropped.
#define ZOTERO_TEST_DATA(key, name, parent)                                                        \
    R"({"key":")" key R"(","version":1256,"name":")" name R"(","parentCollection":)" parent        \
    R"(,"relations":{}})"
// The data argument is a whole JSON object, normally made with ZOTERO_TEST_DATA, and the
// collection key has to be given to both macros. The library and meta objects are there to be
// ignored: they are absent from the written form below.
#define ZOTERO_TEST_COLLECTION(key, data)                                                          \
    R"({"key":")" key R"(","version":1256,)"                                                       \
    R"("library":{"type":"user","id":475425,"name":"ada"},)"                                       \
    R"("links":)" ZOTERO_TEST_LINKS R"(,"meta":{"numCollections":1,"numItems":12},)"               \
    R"("data":)" data "}"
// What a collection of ZOTERO_TEST_COLLECTION writes back.
#define ZOTERO_TEST_WRITTEN_COLLECTION(key, data)                                                  \
    R"({"key":")" key R"(","version":1256,"links":)" ZOTERO_TEST_LINKS R"(,"data":)" data "}"
// Differs from ZOTERO_TEST_DATA by the missing relations object. A parent passed there as "false"
// has to be passed here as "\"\"", because the boolean is read as a text without content and
// written back as a text.
#define ZOTERO_TEST_WRITTEN_DATA(key, name, parent)                                                \
    R"({"key":")" key R"(","version":1256,"name":")" name R"(","parentCollection":)" parent "}"

namespace {

// Detects a has-value test by name, so the tables below can say which
// records have one.
#define ZOTERO_TEST_HAS_VALUE_TEST(name)                                                           \
    template<typename T, typename = void>                                                          \
    struct Has_##name : std::false_type                                                            \
    {                                                                                              \
    };                                                                                             \
    template<typename T>                                                                           \
    struct Has_##name<T, std::void_t<decltype(&T::name)>> : std::true_type                         \
    {                                                                                              \
    };

// Taking the address &T::name is valid only when T has an accessible member of that name that is
// not overloaded; otherwise the general template is chosen and gives false. A name that T lacks is
// no compile error, so when an accessor is renamed, its line here has to follow, or the negated
// assertions would go on holding without testing anything.
ZOTERO_TEST_HAS_VALUE_TEST(versionHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(keyHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(dataHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(linksHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(nameHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(parentcollectionHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(itemsHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(collectionsHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(creatortypeHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(lastnameHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(firstnameHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(tagHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(itemtypeHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(fieldHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(localizedHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(hrefHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(typeHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(lengthHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(titleHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(selfHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(alternateHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(upHasValue)
ZOTERO_TEST_HAS_VALUE_TEST(enclosureHasValue)

#undef ZOTERO_TEST_HAS_VALUE_TEST

// Required members have no has-value test, optional ones have.
static_assert(!Has_versionHasValue<ZoteroApiCollection>::value
                      && !Has_dataHasValue<ZoteroApiCollection>::value
                      && !Has_linksHasValue<ZoteroApiCollection>::value
                      && !Has_keyHasValue<ZoteroApiCollection>::value,
              "a collection's members are all required");
// The parent is required even though a collection at the top has none: the answer then carries
// false instead of leaving the key out. A missing key is a fault, reported as
// Missing-required:parentCollection.
static_assert(!Has_versionHasValue<ZoteroApiCollectionData>::value
                      && !Has_parentcollectionHasValue<ZoteroApiCollectionData>::value
                      && !Has_nameHasValue<ZoteroApiCollectionData>::value
                      && !Has_keyHasValue<ZoteroApiCollectionData>::value,
              "a collection's data members are all required");
// Here the same parent key is optional, unlike in the data of an existing collection:
// {"name":"Reading"} reads without a fault and leaves the parent unset.
static_assert(Has_parentcollectionHasValue<ZoteroApiCreateCollection>::value
                      && !Has_nameHasValue<ZoteroApiCreateCollection>::value,
              "a collection to create needs its name only");
// An empty list still has to be present in the answer. {"items":[],"collections":[]} is read,
// while {"items":[]} alone fails with Missing-required:collections.
static_assert(!Has_itemsHasValue<ZoteroApiDeleted>::value
                      && !Has_collectionsHasValue<ZoteroApiDeleted>::value,
              "both lists of deleted objects are required");
// Neither part of a personal name can be required, because an institution comes with a single name
// key and has neither a first nor a last name.
static_assert(Has_lastnameHasValue<ZoteroApiCreator>::value
                      && !Has_creatortypeHasValue<ZoteroApiCreator>::value
                      && Has_firstnameHasValue<ZoteroApiCreator>::value,
              "a creator needs its type only");
static_assert(!Has_tagHasValue<ZoteroApiTag>::value, "a tag needs its text");
// The label may be left out, so code that shows item types or fields has to ask localizedHasValue
// or be ready for a null text.
static_assert(!Has_itemtypeHasValue<ZoteroApiItemType>::value
                      && Has_localizedHasValue<ZoteroApiItemType>::value
                      && !Has_fieldHasValue<ZoteroApiItemTypeField>::value
                      && Has_localizedHasValue<ZoteroApiItemTypeField>::value,
              "an item type or field needs its name only");
// With no required member, an empty object is a valid link, enclosure or set of links. That is why
// these three classes have an empty error text in the objects map of everyKindOfValue_data.
static_assert(Has_hrefHasValue<ZoteroApiLink>::value && Has_typeHasValue<ZoteroApiLink>::value
                      && Has_lengthHasValue<ZoteroApiLinkEnclosure>::value
                      && Has_hrefHasValue<ZoteroApiLinkEnclosure>::value
                      && Has_typeHasValue<ZoteroApiLinkEnclosure>::value
                      && Has_titleHasValue<ZoteroApiLinkEnclosure>::value
                      && Has_selfHasValue<ZoteroApiLinks>::value
                      && Has_alternateHasValue<ZoteroApiLinks>::value
                      && Has_upHasValue<ZoteroApiLinks>::value
                      && Has_enclosureHasValue<ZoteroApiLinks>::value,
              "links have no required member");

// Tells a text variant holding a null QString from the two things it is easily confused with: an
// invalid variant, as QVariantMap::value returns for a missing key, and an empty text that is not
// null.
bool isNullString(const QVariant &value)
{
    // The type has to be tested too, because toString() of an invalid variant is also a null
    // QString and would pass the second test alone.
    return value.userType() == QMetaType::QString && value.toString().isNull();
}

} // namespace

// The records of the Zotero web API: what the collection, deleted-object,
// link, creator, tag and item type records read, write and report, and what
// every record makes of every kind of value.
class ZoteroApiRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each record reads a real answer, keeps the members it knows and writes
    // exactly those back.
    void realAnswersReadAndWriteBack_data()
    {
        // clang-format off
        CodecCases::addRows({
                {"link with a title", "ZoteroApiLink",
                 R"({"href":"https:\/\/api.zotero.org/users/475425/items/ABCD2345",)"
                 R"("type":"application/json","title":"Self"})",
                 true, "",
                 R"({"href":"https:\/\/api.zotero.org/users/475425/items/ABCD2345",)"
                 R"("type":"application/json"})"},
                {"enclosure of a PDF", "ZoteroApiLinkEnclosure",
                 R"({"href":"https:\/\/api.zotero.org/users/475425/items/ABCD2345/file/view",)"
                 R"("type":"application/pdf","title":"Lovelace 1843.pdf","length":289390,)"
                 R"("attachmentType":"application/pdf"})",
                 true, "",
                 R"({"href":"https:\/\/api.zotero.org/users/475425/items/ABCD2345/file/view",)"
                 R"("type":"application/pdf","title":"Lovelace 1843.pdf","length":289390})"},
                {"links of an attachment's parent", "ZoteroApiLinks",
                 R"({"self":)" ZOTERO_TEST_SELF R"(,"alternate":)" ZOTERO_TEST_ALTERNATE
                 R"(,"up":{"href":"https:\/\/api.zotero.org/users/475425/items/PARE2345",)"
                 R"("type":"application/json"},"attachment":{"href":"https:\/\/api.zotero.org/)"
                 R"(users/475425/items/CHIL2345","type":"application/json",)"
                 R"("attachmentType":"application/pdf","attachmentSize":289390}})",
                 true, "",
                 R"({"self":)" ZOTERO_TEST_SELF R"(,"alternate":)" ZOTERO_TEST_ALTERNATE
                 R"(,"up":{"href":"https:\/\/api.zotero.org/users/475425/items/PARE2345",)"
                 R"("type":"application/json"}})",
                 R"({"self":)" ZOTERO_TEST_SELF R"(,"alternate":)" ZOTERO_TEST_ALTERNATE
                 R"(,"up":{"href":"https:\/\/api.zotero.org/users/475425/items/PARE2345",)"
                 R"("type":"application/json"},"enclosure":null})"},
                {"person", "ZoteroApiCreator",
                 R"({"creatorType":"author","firstName":"Ada","lastName":"Lovelace",)"
                 R"("fieldMode":0})",
                 true, "", R"({"creatorType":"author","firstName":"Ada","lastName":"Lovelace"})"},
                // An organisation: one name instead of the two parts.
                {"institution", "ZoteroApiCreator",
                 R"({"creatorType":"author","name":"World Health Organization"})", true, "",
                 R"({"creatorType":"author","name":"World Health Organization"})",
                 R"({"creatorType":"author","lastName":null,"firstName":null,)"
                 R"("name":"World Health Organization"})"},
                {"creators", "ZoteroApiCreatorList",
                 R"([{"creatorType":"author","firstName":"Ada","lastName":"Lovelace"},)"
                 R"({"creatorType":"editor","lastName":"Babbage","firstName":"Charles"},)"
                 R"({"creatorType":"contributor","name":"Royal Society"}])",
                 true, "",
                 R"([{"creatorType":"author","firstName":"Ada","lastName":"Lovelace"},)"
                 R"({"creatorType":"editor","lastName":"Babbage","firstName":"Charles"},)"
                 R"({"creatorType":"contributor","name":"Royal Society"}])"},
                {"automatic tag", "ZoteroApiTag", R"({"tag":"engines","type":1})", true, "",
                 R"({"tag":"engines","type":1})", R"({"tag":"engines","type":1})"},
                {"tag the user gave", "ZoteroApiTag", R"({"tag":"engines","type":0})", true, "",
                 R"({"tag":"engines","type":0})"},
                {"tags", "ZoteroApiTagList", R"([{"tag":"engines","type":1},{"tag":"notes"}])",
                 true, "", R"([{"tag":"engines","type":1},{"tag":"notes"}])"},
                {"collection data at the top", "ZoteroApiCollectionData",
                 ZOTERO_TEST_DATA("9KH9TNSJ", "Reading", "false"), true, "",
                 ZOTERO_TEST_WRITTEN_DATA("9KH9TNSJ", "Reading", "\"\"")},
                {"collection", "ZoteroApiCollection",
                 ZOTERO_TEST_COLLECTION("9KH9TNSJ",
                                        ZOTERO_TEST_DATA("9KH9TNSJ", "Reading", "\"QRST9876\"")),
                 true, "",
                 ZOTERO_TEST_WRITTEN_COLLECTION(
                         "9KH9TNSJ", ZOTERO_TEST_WRITTEN_DATA("9KH9TNSJ", "Reading",
                                                              "\"QRST9876\""))},
                {"collection page", "ZoteroApiCollectionList",
                 "[" ZOTERO_TEST_COLLECTION("9KH9TNSJ",
                                            ZOTERO_TEST_DATA("9KH9TNSJ", "Reading", "false")) ","
                 ZOTERO_TEST_COLLECTION("QRST9876",
                                        ZOTERO_TEST_DATA("QRST9876", "Old", "\"9KH9TNSJ\"")) "]",
                 true, "",
                 "[" ZOTERO_TEST_WRITTEN_COLLECTION(
                         "9KH9TNSJ",
                         ZOTERO_TEST_WRITTEN_DATA("9KH9TNSJ", "Reading", "\"\"")) ","
                 ZOTERO_TEST_WRITTEN_COLLECTION(
                         "QRST9876",
                         ZOTERO_TEST_WRITTEN_DATA("QRST9876", "Old", "\"9KH9TNSJ\"")) "]"},
                {"collection keys of an item", "ZoteroApiCollectionNameList",
                 R"(["9KH9TNSJ","QRST9876"])", true, "", R"(["9KH9TNSJ","QRST9876"])"},
                {"collection to create", "ZoteroApiCreateCollection",
                 R"({"name":"Reading","parentCollection":"9KH9TNSJ","relations":{}})", true, "",
                 R"({"name":"Reading","parentCollection":"9KH9TNSJ"})"},
                {"collections to create", "ZoteroApiCreateCollections",
                 R"([{"name":"Reading"},{"name":"Old","parentCollection":"9KH9TNSJ"}])", true, "",
                 R"([{"name":"Reading"},{"name":"Old","parentCollection":"9KH9TNSJ"}])"},
                {"deleted objects", "ZoteroApiDeleted",
                 R"({"collections":["QRST9876"],"searches":[],"items":["ABCD2345","BCDE3456"],)"
                 R"("tags":["old"],"settings":[]})",
                 true, "", R"({"collections":["QRST9876"],"items":["ABCD2345","BCDE3456"]})"},
                {"item type", "ZoteroApiItemType",
                 R"({"itemType":"journalArticle","localized":"Journal Article","icon":"j.png"})",
                 true, "", R"({"itemType":"journalArticle","localized":"Journal Article"})"},
                {"item types", "ZoteroApiItemTypeList",
                 R"([{"itemType":"book","localized":"Book"},{"itemType":"thesis"}])", true, "",
                 R"([{"itemType":"book","localized":"Book"},{"itemType":"thesis"}])"},
                {"item type field", "ZoteroApiItemTypeField",
                 R"({"field":"publicationTitle","localized":"Publication","baseField":"x"})", true,
                 "", R"({"field":"publicationTitle","localized":"Publication"})"},
                {"item type fields", "ZoteroApiItemTypeFieldList",
                 R"([{"field":"title","localized":"Title"},{"field":"date"}])", true, "",
                 R"([{"field":"title","localized":"Title"},{"field":"date"}])"},
        });
        // clang-format on
    }
    // Qt Test pairs this slot with the one above by the _data suffix and runs it once per row, so
    // the two names must change together. A row gives its label, the class, the JSON to read, the
    // expected flag and error, then the JSON expected back, without nulls and, where given, with
    // nulls. The rows list the same creator keys in different orders, so the comparison must not
    // depend on key order.
    void realAnswersReadAndWriteBack() { CodecCases::checkRow(); }

    // Unset members are written as nulls on request: that shows which slots
    // a read set, for every record.
    void readingSetsExactlyTheMembersGiven_data()
    {
        // A key that is absent differs from a key holding an empty map. For {"self":{}} the self
        // slot is set to a link with nothing in it and is written as {}, even when nulls are asked
        // for, while alternate, up and enclosure come out as null. For {} all four are null.
        CodecCases::addRows({
                {"link with an address", "ZoteroApiLink", R"({"href":"h","rel":"x"})", true, "",
                 R"({"href":"h"})", R"({"href":"h","type":null})"},
                {"enclosure with a length", "ZoteroApiLinkEnclosure", R"({"length":3})", true, "",
                 R"({"length":3})", R"({"length":3,"href":null,"type":null,"title":null})"},
                {"empty links", "ZoteroApiLinks", "{}", true, "", "{}",
                 R"({"self":null,"alternate":null,"up":null,"enclosure":null})"},
                {"self link an empty map", "ZoteroApiLinks", R"({"self":{}})", true, "",
                 R"({"self":{}})", R"({"self":{},"alternate":null,"up":null,"enclosure":null})"},
                {"creator type only", "ZoteroApiCreator", R"({"creatorType":"editor"})", true, "",
                 R"({"creatorType":"editor"})",
                 R"({"lastName":null,"creatorType":"editor","firstName":null,"name":null})"},
                {"tag", "ZoteroApiTag", R"({"tag":"t","colour":"red"})", true, "", R"({"tag":"t"})",
                 R"({"tag":"t","type":null})"},
                {"collection to create without parent", "ZoteroApiCreateCollection",
                 R"({"name":"Reading"})", true, "", R"({"name":"Reading"})",
                 R"({"name":"Reading","parentCollection":null})"},
                {"empty deleted lists", "ZoteroApiDeleted", R"({"items":[],"collections":[]})",
                 true, "", R"({"items":[],"collections":[]})"},
                {"item type without label", "ZoteroApiItemType", R"({"itemType":"book"})", true, "",
                 R"({"itemType":"book"})", R"({"itemType":"book","localized":null})"},
                {"field without label", "ZoteroApiItemTypeField", R"({"field":"title"})", true, "",
                 R"({"field":"title"})", R"({"field":"title","localized":null})"},
                {"collection with empty links", "ZoteroApiCollection",
                 R"({"version":1,"data":{"version":1,"parentCollection":false,"name":"n",)"
                 R"("key":"K"},"links":{},"key":"K"})",
                 true, "",
                 R"({"version":1,"data":{"version":1,"parentCollection":"","name":"n",)"
                 R"("key":"K"},"links":{},"key":"K"})"},
        });
    }
    void readingSetsExactlyTheMembersGiven() { CodecCases::checkRow(); }

    // Required keys are looked for in field order before anything is read;
    // simple values of the wrong type are converted, never refused.
    void readingStopsAtTheFirstFault_data()
    {
        // The order of the checks decides which fault is reported. A collection looks for version,
        // data, links and key in that order. For {"version":1,"data":{}} both links and key are
        // missing, and only links is named; the empty data object, which is faulty as well, goes
        // unmentioned because no value is read until all required keys are known to be there.
        CodecCases::addRows({
                {"collection without links", "ZoteroApiCollection",
                 R"({"version":1,"data":{"version":1,"parentCollection":false,"name":"n",)"
                 R"("key":"K"},"key":"K"})",
                 false, "ZoteroApiCollection.Missing-required:links", "{}",
                 R"({"version":null,"data":null,"links":null,"key":null})"},
                {"collection without links or key", "ZoteroApiCollection",
                 R"({"version":1,"data":{}})", false, "ZoteroApiCollection.Missing-required:links",
                 "{}"},
                {"collection without version and key", "ZoteroApiCollection",
                 R"({"data":{},"links":{}})", false, "ZoteroApiCollection.Missing-required:version",
                 "{}"},
                {"version that is no number", "ZoteroApiCollectionData",
                 R"({"version":"abc","parentCollection":"P","name":"n","key":"K"})", true, "",
                 R"({"version":0,"parentCollection":"P","name":"n","key":"K"})"},
                {"version as digits", "ZoteroApiCollectionData",
                 R"({"version":"7","parentCollection":"P","name":"n","key":"K"})", true, "",
                 R"({"version":7,"parentCollection":"P","name":"n","key":"K"})"},
                {"name as a number", "ZoteroApiCollectionData",
                 R"({"version":1,"parentCollection":"P","name":5,"key":"K"})", true, "",
                 R"({"version":1,"parentCollection":"P","name":"5","key":"K"})"},
                {"name null", "ZoteroApiCollectionData",
                 R"({"version":1,"parentCollection":"P","name":null,"key":"K"})", true, "",
                 R"({"version":1,"parentCollection":"P","name":"","key":"K"})"},
                {"parent collection true", "ZoteroApiCollectionData",
                 R"({"version":1,"parentCollection":true,"name":"n","key":"K"})", true, "",
                 R"({"version":1,"parentCollection":"","name":"n","key":"K"})"},
                {"data without parent collection", "ZoteroApiCollectionData",
                 R"({"version":1,"name":"n","key":"K"})", false,
                 "ZoteroApiCollectionData.Missing-required:parentCollection", "{}"},
                {"collection data without parent collection", "ZoteroApiCollection",
                 R"({"version":1,"data":{"version":1,"name":"n","key":"K"},"links":{},)"
                 R"("key":"K"})",
                 false,
                 "ZoteroApiCollection.ZoteroApiCollectionData.Missing-required:parentCollection",
                 "{}"},
                {"data null", "ZoteroApiCollection",
                 R"({"version":1,"data":null,"links":{},"key":"K"})", false,
                 "ZoteroApiCollection.ZoteroApiCollectionData.Not-an-Object", "{}"},
                // The data fails first: the links are never read.
                {"data a list and links a string", "ZoteroApiCollection",
                 R"({"version":1,"data":[],"links":"l","key":"K"})", false,
                 "ZoteroApiCollection.ZoteroApiCollectionData.Not-an-Object", "{}"},
                {"links a string", "ZoteroApiCollection",
                 R"({"version":1,"data":{"version":1,"parentCollection":false,"name":"n",)"
                 R"("key":"K"},"links":"l","key":"K"})",
                 false, "ZoteroApiCollection.ZoteroApiLinks.Not-an-Object", "{}"},
                {"creation without name", "ZoteroApiCreateCollection",
                 R"({"parentCollection":"P"})", false,
                 "ZoteroApiCreateCollection.Missing-required:name", "{}",
                 R"({"parentCollection":null,"name":null})"},
                {"numbers and booleans as keys", "ZoteroApiDeleted",
                 R"({"items":[12,true,"K"],"collections":[false]})", true, "",
                 R"({"items":["12","true","K"],"collections":["false"]})"},
        });
    }
    // Conversions depend on where a value stands. A text member turns the number 5 into "5" but a
    // boolean or null into a text without content, whereas an entry in a list of keys turns true
    // into "true". A whole number turns "7" into 7 and "abc" into 0. Nested records are stricter:
    // anything but an object, null included, fails the whole read with Not-an-Object.
    void readingStopsAtTheFirstFault() { CodecCases::checkRow(); }

    // Each level puts its own text in front of what the inner levels left.
    void errorsGrowFromTheInsideOut_data()
    {
        // clang-format off
        CodecCases::addRows({
                {"fourth collection's data lacks its name", "ZoteroApiCollectionList",
                 "[" ZOTERO_TEST_COLLECTION("A", ZOTERO_TEST_DATA("A", "a", "false")) ","
                 ZOTERO_TEST_COLLECTION("B", ZOTERO_TEST_DATA("B", "b", "false")) ","
                 ZOTERO_TEST_COLLECTION("C", ZOTERO_TEST_DATA("C", "c", "false")) ","
                 ZOTERO_TEST_COLLECTION(
                         "D", R"({"key":"D","version":1,"parentCollection":false})") "]",
                 false,
                 "ZoteroApiCollectionList.3:ZoteroApiCollection.ZoteroApiCollectionData."
                 "Missing-required:name",
                 // The collections read before the bad one stay in the list.
                 "[" ZOTERO_TEST_WRITTEN_COLLECTION("A", ZOTERO_TEST_WRITTEN_DATA("A", "a", "\"\""))
                 "," ZOTERO_TEST_WRITTEN_COLLECTION("B", ZOTERO_TEST_WRITTEN_DATA("B", "b", "\"\""))
                 "," ZOTERO_TEST_WRITTEN_COLLECTION("C", ZOTERO_TEST_WRITTEN_DATA("C", "c", "\"\""))
                 "]"},
                {"third collection null", "ZoteroApiCollectionList",
                 "[" ZOTERO_TEST_COLLECTION("A", ZOTERO_TEST_DATA("A", "a", "false")) ","
                 ZOTERO_TEST_COLLECTION("B", ZOTERO_TEST_DATA("B", "b", "false")) ",null,"
                 ZOTERO_TEST_COLLECTION("C", ZOTERO_TEST_DATA("C", "c", "false")) "]",
                 false, "ZoteroApiCollectionList.2:Bad-List-entry",
                 "[" ZOTERO_TEST_WRITTEN_COLLECTION("A", ZOTERO_TEST_WRITTEN_DATA("A", "a", "\"\""))
                 "," ZOTERO_TEST_WRITTEN_COLLECTION("B", ZOTERO_TEST_WRITTEN_DATA("B", "b", "\"\""))
                 "]"},
                {"second collection lacks links", "ZoteroApiCollectionList",
                 "[" ZOTERO_TEST_COLLECTION("A", ZOTERO_TEST_DATA("A", "a", "false"))
                 R"(,{"key":"B","version":1,"data":{}}])",
                 false, "ZoteroApiCollectionList.1:ZoteroApiCollection.Missing-required:links"},
                {"first collection's data lacks its parent", "ZoteroApiCollectionList",
                 R"([{"key":"A","version":1,"links":{},"data":{"key":"A","version":1,)"
                 R"("name":"a"}}])",
                 false,
                 "ZoteroApiCollectionList.0:ZoteroApiCollection.ZoteroApiCollectionData."
                 "Missing-required:parentCollection",
                 "[]"},
                {"collection page an object", "ZoteroApiCollectionList", "{}", false,
                 "ZoteroApiCollectionList.Not-a-List", "[]"},
                {"empty collection page", "ZoteroApiCollectionList", "[]", true, "", "[]"},
                {"self link a string", "ZoteroApiCollectionList",
                 R"([{"key":"A","version":1,"data":{"key":"A","version":1,"name":"a",)"
                 R"("parentCollection":false},"links":{"self":"https:\/\/api.zotero.org"}}])",
                 false,
                 "ZoteroApiCollectionList.0:ZoteroApiCollection.ZoteroApiLinks.ZoteroApiLink."
                 "Not-an-Object"},
                {"deleted without collections", "ZoteroApiDeleted", R"({"items":[]})", false,
                 "ZoteroApiDeleted.Missing-required:collections", "{}",
                 R"({"items":null,"collections":null})"},
                {"deleted without either list", "ZoteroApiDeleted", R"({"searches":[]})", false,
                 "ZoteroApiDeleted.Missing-required:items", "{}"},
                {"first deleted item null", "ZoteroApiDeleted",
                 R"({"items":[null,"K"],"collections":[]})", false,
                 "ZoteroApiDeleted.ItemsList.0:Bad-List-entry", "{}"},
                {"deleted collections a string", "ZoteroApiDeleted",
                 R"({"items":["K"],"collections":"C"})", false,
                 "ZoteroApiDeleted.CollectionsList.Not-a-List", "{}"},
                {"second collection key null", "ZoteroApiCollectionNameList",
                 R"(["A",null,"C"])", false, "ZoteroApiCollectionNameList.1:Bad-List-entry",
                 R"(["A"])"},
                {"third creator without type", "ZoteroApiCreatorList",
                 R"([{"creatorType":"author"},{"creatorType":"editor"},)"
                 R"({"firstName":"Ada","lastName":"Lovelace"}])",
                 false, "ZoteroApiCreatorList.2:ZoteroApiCreator.Missing-required:creatorType",
                 R"([{"creatorType":"author"},{"creatorType":"editor"}])"},
                {"first tag a string", "ZoteroApiTagList", R"(["engines"])", false,
                 "ZoteroApiTagList.0:ZoteroApiTag.Not-an-Object", "[]"},
                {"second tag null", "ZoteroApiTagList", R"([{"tag":"a"},null])", false,
                 "ZoteroApiTagList.1:Bad-List-entry", R"([{"tag":"a"}])"},
                {"third item type without name", "ZoteroApiItemTypeList",
                 R"([{"itemType":"book"},{"itemType":"thesis"},{"localized":"Letter"}])", false,
                 "ZoteroApiItemTypeList.2:ZoteroApiItemType.Missing-required:itemType",
                 R"([{"itemType":"book"},{"itemType":"thesis"}])"},
                {"second item type null", "ZoteroApiItemTypeList",
                 R"([{"itemType":"book"},null])", false, "ZoteroApiItemTypeList.1:Bad-List-entry",
                 R"([{"itemType":"book"}])"},
                {"field without name", "ZoteroApiItemTypeFieldList",
                 R"([{"localized":"Title"}])", false,
                 "ZoteroApiItemTypeFieldList.0:ZoteroApiItemTypeField.Missing-required:field",
                 "[]"},
                {"collections to create, second without name", "ZoteroApiCreateCollections",
                 R"([{"name":"a"},{"parentCollection":"P"}])", false,
                 "ZoteroApiCreateCollections.1:ZoteroApiCreateCollection.Missing-required:name",
                 R"([{"name":"a"}])"},
        });
        // clang-format on
    }
    // List positions count from zero, so the fault in the fourth collection is reported as 3:,
    // followed by the class of the element and its own text. A null entry is refused by the list
    // itself as Bad-List-entry, without an element class; an entry of another wrong type gets as
    // far as the element and gives, for example, 0:ZoteroApiTag.Not-an-Object. A failed list keeps
    // the elements before the bad one, but a failed record keeps nothing: one bad entry in items
    // empties the whole ZoteroApiDeleted.
    void errorsGrowFromTheInsideOut() { CodecCases::checkRow(); }

    // What the caller's error text held before stays at its end.
    void errorTextsGoInFront()
    {
        // Starts as true so that the failing read has to clear it. The successful read further
        // down starts from false for the same reason.
        bool ok = true;
        // The class name is handed in as the earlier text, to show that it ends up behind the new
        // one and that nothing is put between the two.
        QString error = QStringLiteral("ZoteroApiCollectionList.");
        // The only element lacks both data and links. Data comes first in field order, so it is
        // the one named, with position 0 and the element's class in front.
        ZoteroApiCollectionList::fromQVariant(CodecCases::parsed(R"([{"key":"K","version":1}])"),
                                              &ok, error);
        QVERIFY(!ok);
        QCOMPARE(error,
                 QStringLiteral(
                         "0:ZoteroApiCollection.Missing-required:dataZoteroApiCollectionList."));

        error = QStringLiteral("before");
        // Items is a text where a list is needed, so the nested list refuses it; the valid
        // collections list does not matter any more.
        ZoteroApiDeleted::fromQVariant(CodecCases::parsed(R"({"items":"K","collections":[]})"), &ok,
                                       error);
        QVERIFY(!ok);
        // The text names the nested ItemsList but not ZoteroApiDeleted: fromQVariant leaves its
        // own class name to its caller. In the table rows the same kind of fault starts with
        // ZoteroApiDeleted.
        QCOMPARE(error, QStringLiteral("ItemsList.Not-a-Listbefore"));

        // A success leaves the text alone and says so.
        error = QStringLiteral("before");
        ok = false;
        // Success is reported through the flag only. A caller must not take a text that is not
        // empty for a failure, since it may have been there before the call.
        ZoteroApiTag::fromQVariant(CodecCases::parsed(R"({"tag":"t"})"), &ok, error);
        QVERIFY(ok);
        QCOMPARE(error, QStringLiteral("before"));
    }

    // Covers faults and conversions of the smaller records. In ZoteroApiLinks an absent key is
    // fine, but a key that is present is read whatever it holds, so "up":null fails where leaving
    // out up would succeed. A length takes "2048" as 2048 and true as 1, while a text or an object
    // that gives no number becomes 0; a boolean given for a text becomes a text without content.
    void linksCreatorsTagsAndItemTypes_data()
    {
        // clang-format off
        CodecCases::addRows({
                {"self a string", "ZoteroApiLinks", R"({"self":"https:\/\/api.zotero.org"})", false,
                 "ZoteroApiLinks.ZoteroApiLink.Not-an-Object", "{}",
                 R"({"self":null,"alternate":null,"up":null,"enclosure":null})"},
                // The text names the class, never the key; the good keys before
                // it are dropped.
                {"up null after good links", "ZoteroApiLinks",
                 R"({"self":)" ZOTERO_TEST_SELF R"(,"alternate":)" ZOTERO_TEST_ALTERNATE
                 R"(,"up":null})",
                 false, "ZoteroApiLinks.ZoteroApiLink.Not-an-Object", "{}",
                 R"({"self":null,"alternate":null,"up":null,"enclosure":null})"},
                {"enclosure an array", "ZoteroApiLinks",
                 R"({"self":)" ZOTERO_TEST_SELF R"(,"enclosure":[]})", false,
                 "ZoteroApiLinks.ZoteroApiLinkEnclosure.Not-an-Object", "{}"},
                {"length as digits", "ZoteroApiLinkEnclosure", R"({"length":"2048"})", true, "",
                 R"({"length":2048})"},
                {"length no number", "ZoteroApiLinkEnclosure", R"({"length":"big"})", true, "",
                 R"({"length":0})"},
                {"length true", "ZoteroApiLinkEnclosure", R"({"length":true})", true, "",
                 R"({"length":1})"},
                {"length an object", "ZoteroApiLinkEnclosure", R"({"length":{"a":1}})", true, "",
                 R"({"length":0})"},
                {"link of numbers", "ZoteroApiLink", R"({"href":12,"type":false})", true, "",
                 R"({"href":"12","type":""})"},
                {"link given a list", "ZoteroApiLink", "[]", false, "ZoteroApiLink.Not-an-Object",
                 "{}"},
                {"creator without type", "ZoteroApiCreator",
                 R"({"firstName":"Ada","lastName":"Lovelace"})", false,
                 "ZoteroApiCreator.Missing-required:creatorType", "{}",
                 R"({"lastName":null,"creatorType":null,"firstName":null,"name":null})"},
                {"creator type true", "ZoteroApiCreator",
                 R"({"creatorType":true,"lastName":"L"})", true, "",
                 R"({"creatorType":"","lastName":"L"})"},
                {"tag without text", "ZoteroApiTag", R"({"type":1})", false,
                 "ZoteroApiTag.Missing-required:tag", "{}", R"({"tag":null,"type":null})"},
                {"item type without name", "ZoteroApiItemType", R"({"localized":"Book"})", false,
                 "ZoteroApiItemType.Missing-required:itemType", "{}",
                 R"({"itemType":null,"localized":null})"},
                {"item type false", "ZoteroApiItemType", R"({"itemType":false})", true, "",
                 R"({"itemType":""})"},
                {"field without name", "ZoteroApiItemTypeField", R"({"localized":"Title"})", false,
                 "ZoteroApiItemTypeField.Missing-required:field", "{}",
                 R"({"field":null,"localized":null})"},
                {"creators given a map", "ZoteroApiCreatorList", R"({"creatorType":"author"})",
                 false, "ZoteroApiCreatorList.Not-a-List", "[]"},
                {"tags given a map", "ZoteroApiTagList", R"({"tag":"t"})", false,
                 "ZoteroApiTagList.Not-a-List", "[]"},
                {"item types given a map", "ZoteroApiItemTypeList", "{}", false,
                 "ZoteroApiItemTypeList.Not-a-List", "[]"},
                {"fields given a map", "ZoteroApiItemTypeFieldList", "{}", false,
                 "ZoteroApiItemTypeFieldList.Not-a-List", "[]"},
                {"no creators", "ZoteroApiCreatorList", "[]", true, "", "[]"},
                {"no tags", "ZoteroApiTagList", "[]", true, "", "[]"},
                {"no item types", "ZoteroApiItemTypeList", "[]", true, "", "[]"},
                {"no fields", "ZoteroApiItemTypeFieldList", "[]", true, "", "[]"},
        });
        // clang-format on
    }
    // Where a failing row also gives the form with nulls, each slot is null there. This proves
    // that the values read before the fault were dropped, not merely left out of the shorter form.
    void linksCreatorsTagsAndItemTypes() { CodecCases::checkRow(); }

    // The accessors are named after the JSON keys in lower case and give the
    // values read; unset members give their defaults.
    void accessorsGiveTheValuesRead()
    {
        // The flag is shared by all reads in this test and starts as false, so the first read has
        // to set it.
        bool ok = false;
        QString error;
        const ZoteroApiCollection collection = ZoteroApiCollection::fromQVariant(
                CodecCases::parsed(ZOTERO_TEST_COLLECTION(
                        "9KH9TNSJ", ZOTERO_TEST_DATA("9KH9TNSJ", "Reading", "\"QRST9876\""))),
                &ok, error);
        // Shows the error text of the read when it fails, which says which key was at fault. The
        // value checks below would only show empty results.
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(collection.key(), QStringLiteral("9KH9TNSJ"));
        QCOMPARE(collection.version(), 1256);
        // Expects the parent of the data object given to the macro. The data object is reached
        // through the collection, and the accessor spells the JSON key parentCollection in lower
        // case.
        QCOMPARE(collection.data().parentcollection(), QStringLiteral("QRST9876"));
        QCOMPARE(collection.data().name(), QStringLiteral("Reading"));
        QVERIFY(collection.links().selfHasValue());
        QCOMPARE(collection.links().self().type(), QStringLiteral("application/json"));
        QVERIFY(!collection.links().upHasValue());
        // The links given have no up key, yet up() can still be called: it gives a default link
        // whose own members are unset. Callers may therefore chain accessors without testing each
        // level first, as long as they can live with null texts at the end.
        QVERIFY(!collection.links().up().hrefHasValue());
        QVERIFY(collection.links().up().href().isNull());
        QVERIFY(!collection.links().enclosure().lengthHasValue());
        // An unset length gives 0, and so does one that was read as 0. Only lengthHasValue tells
        // the two apart.
        QCOMPARE(collection.links().enclosure().length(), 0);

        const ZoteroApiCreator creator = ZoteroApiCreator::fromQVariant(
                CodecCases::parsed(R"({"creatorType":"editor","lastName":"Babbage"})"), &ok, error);
        QVERIFY(ok);
        QCOMPARE(creator.creatortype(), QStringLiteral("editor"));
        QCOMPARE(creator.lastname(), QStringLiteral("Babbage"));
        QVERIFY(creator.lastnameHasValue());
        // The null text alone would not prove that the first name is unset, because a boolean is
        // read into a slot that is set and yet holds a null text.
        QVERIFY(!creator.firstnameHasValue());
        QVERIFY(creator.firstname().isNull());

        const ZoteroApiItemTypeList types = ZoteroApiItemTypeList::fromQVariant(
                CodecCases::parsed(
                        R"([{"itemType":"book","localized":"Book"},{"itemType":"thesis"}])"),
                &ok, error);
        QVERIFY(ok);
        QCOMPARE(types.size(), 2);
        QCOMPARE(types.at(0).itemtype(), QStringLiteral("book"));
        QCOMPARE(types.at(0).localized(), QStringLiteral("Book"));
        // The flags belong to each element: the first item type has a label and the second has
        // none, although both were read from one list.
        QVERIFY(!types.at(1).localizedHasValue());
        QVERIFY(types.at(1).localized().isNull());

        const ZoteroApiDeleted deleted = ZoteroApiDeleted::fromQVariant(
                CodecCases::parsed(R"({"items":[],"collections":["C"]})"), &ok, error);
        QVERIFY(ok);
        QVERIFY(deleted.items().isEmpty());
        QCOMPARE(deleted.collections(), ZoteroApiDeleted::CollectionsList {"C"});
        // A default record gives an empty list for a required member that was never set. There is
        // no has-value test for such a member, so through the accessors an unset list looks just
        // like an empty one; toQVariant shows the difference, since it leaves an unset key out.
        QVERIFY(ZoteroApiDeleted().items().isEmpty());

        // A required member starts unset like every other slot; a setter with
        // a default value still sets its slot.
        QVERIFY(ZoteroApiItemType().itemtype().isNull());
        QVERIFY(ZoteroApiItemTypeField().field().isNull());
        ZoteroApiLinkEnclosure enclosure;
        // Zero is also the default, so this shows that the setter marks the slot itself and does
        // not compare the new value with the old one.
        enclosure.setLength(0);
        QVERIFY(enclosure.lengthHasValue());
        ZoteroApiCreateCollection created;
        QVERIFY(!created.parentcollectionHasValue());
        // Setting a null text is not a way to unset the parent. The slot counts as set from here
        // on, and the key is written.
        created.setParentcollection(QString());
        QVERIFY(created.parentcollectionHasValue());
        // The name is required when reading, yet here it is unset and simply left out. Writing
        // does not check for required members, so whoever builds a record has to set them.
        QCOMPARE(ZoteroApiCreateCollection::toQVariant(created, false).keys(),
                 QStringList {"parentCollection"});
    }

    // A boolean parent collection reads as a null text and is written as one,
    // never as the boolean.
    void booleanParentIsWrittenAsANullString()
    {
        // This is tested apart from the tables because QString treats a null and an empty text as
        // equal, so expecting "" there cannot tell which of the two was written.
        bool ok = false;
        QString error;
        const ZoteroApiCollectionData data = ZoteroApiCollectionData::fromQVariant(
                CodecCases::parsed(ZOTERO_TEST_DATA("K", "n", "false")), &ok, error);
        QVERIFY(ok);
        QVERIFY(data.parentcollection().isNull());
        // A missing key would give an invalid variant here, which isNullString refuses by its
        // type. The check below thus also proves that the key was written at all.
        const QVariant written = ZoteroApiCollectionData::toQVariant(data, false)
                                         .value(QStringLiteral("parentCollection"));
        QVERIFY(isNullString(written));

        // The conversion is not special to the parent collection: a required text given as true,
        // and the item type given as false further down, read without a fault and hold a null text
        // too.
        const ZoteroApiCreator creator = ZoteroApiCreator::fromQVariant(
                CodecCases::parsed(R"({"creatorType":true})"), &ok, error);
        QVERIFY(ok);
        QVERIFY(isNullString(
                ZoteroApiCreator::toQVariant(creator, false).value(QStringLiteral("creatorType"))));

        const ZoteroApiItemType type = ZoteroApiItemType::fromQVariant(
                CodecCases::parsed(R"({"itemType":false})"), &ok, error);
        QVERIFY(ok);
        QVERIFY(type.itemtype().isNull());
    }

    // writeNulls reaches the record's own members only; nested records and
    // list elements write what is set.
    void writingNullsStopsAtTheTopRecord()
    {
        // A default record has no slot set, so with nulls requested each of its four keys is
        // written with an invalid variant, which stands for null.
        const QVariantMap empty = ZoteroApiCollection::toQVariant(ZoteroApiCollection(), true);
        // QVariantMap keeps its keys sorted, so the expected names are in alphabetical order and
        // not in the field order that decides about missing keys.
        QCOMPARE(empty.keys(), (QStringList {"data", "key", "links", "version"}));
        for (const QVariant &value : empty)
            QVERIFY(!value.isValid());
        // Without nulls an unset record writes an empty map and reports nothing about its required
        // members.
        QVERIFY(ZoteroApiCollection::toQVariant(ZoteroApiCollection(), false).isEmpty());
        // The four are self, alternate, up and enclosure.
        QCOMPARE(ZoteroApiLinks::toQVariant(ZoteroApiLinks(), true).size(), 4);
        QVERIFY(ZoteroApiLinks::toQVariant(ZoteroApiLinks(), false).isEmpty());

        // Only the name is set, leaving version, parentCollection and key of the nested data open.
        // If the request for nulls were passed on to nested records, those three would turn up in
        // the written data below.
        ZoteroApiCollectionData data;
        data.setName(QStringLiteral("Reading"));
        ZoteroApiLink self;
        self.setHref(QStringLiteral("https://api.zotero.org/users/1/collections/K"));
        ZoteroApiLinks links;
        links.setSelf(self);
        ZoteroApiCollection collection;
        collection.setData(data);
        collection.setLinks(links);
        const QVariantMap written = ZoteroApiCollection::toQVariant(collection, true);
        // The size has to be checked as well as the value of key below, because value() gives an
        // invalid variant both for a key written as null and for a key that is absent. Four
        // entries mean that version and key are there as nulls beside data and links.
        QCOMPARE(written.size(), 4);
        QCOMPARE(written.value("data").toMap(), (QVariantMap {{"name", "Reading"}}));
        // The self link holds its address only. Its unset type is missing, as are alternate, up
        // and enclosure of the links around it.
        QCOMPARE(written.value("links").toMap(),
                 (QVariantMap {{"self", QVariantMap {{"href", self.href()}}}}));
        QVERIFY(!written.value("key").isValid());

        ZoteroApiCreateCollection named;
        named.setName(QStringLiteral("Reading"));
        QCOMPARE(ZoteroApiCreateCollection::toQVariant(named, false),
                 (QVariantMap {{"name", "Reading"}}));
        const QVariantMap withNulls = ZoteroApiCreateCollection::toQVariant(named, true);
        // Both keys have to be present for the next check to mean anything, since a missing
        // parentCollection would give an invalid variant too.
        QCOMPARE(withNulls.keys(), (QStringList {"name", "parentCollection"}));
        QVERIFY(!withNulls.value("parentCollection").isValid());
        // Copies the record before the parent is set. The list written below shows that the copies
        // are independent, because the first entry still has no parent.
        ZoteroApiCreateCollection child = named;
        child.setParentcollection(QStringLiteral("9KH9TNSJ"));
        // The lists are written without a choice about nulls: the first entry has just its name,
        // the second its name and its parent.
        QCOMPARE(ZoteroApiCreateCollections::toQVariant(ZoteroApiCreateCollections {named, child}),
                 (QVariantList {
                         QVariantMap {{"name", "Reading"}},
                         QVariantMap {{"name", "Reading"}, {"parentCollection", "9KH9TNSJ"}}}));

        ZoteroApiCreator creator;
        creator.setCreatortype(QStringLiteral("author"));
        QCOMPARE(ZoteroApiCreatorList::toQVariant(ZoteroApiCreatorList {creator}),
                 (QVariantList {QVariantMap {{"creatorType", "author"}}}));

        ZoteroApiDeleted deleted;
        // Only items is set. The collections list is required when reading, but being unset it is
        // left out here, just as an optional member would be.
        deleted.setItems(ZoteroApiDeleted::ItemsList {"A", "B"});
        QCOMPARE(ZoteroApiDeleted::toQVariant(deleted, false),
                 (QVariantMap {{"items", QVariantList {"A", "B"}}}));
    }

    // One row for each of ten classes, giving its metatype id and the name it has to be registered
    // under. A class added here has to be known to Qt's metatype system, or qMetaTypeId does not
    // compile.
    void signalRecordsAreMetaTypes_data()
    {
        // Holds the id returned by qMetaTypeId, whose first call for a declared type also
        // registers it. Filling the table therefore comes before the lookup by name in the test,
        // which finds registered types only.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("collections")
                << qMetaTypeId<ZoteroApiCollectionList>() << QByteArray("ZoteroApiCollectionList");
        QTest::newRow("collections to create") << qMetaTypeId<ZoteroApiCreateCollections>()
                                               << QByteArray("ZoteroApiCreateCollections");
        QTest::newRow("deleted") << qMetaTypeId<ZoteroApiDeleted>()
                                 << QByteArray("ZoteroApiDeleted");
        QTest::newRow("creators") << qMetaTypeId<ZoteroApiCreatorList>()
                                  << QByteArray("ZoteroApiCreatorList");
        QTest::newRow("item types")
                << qMetaTypeId<ZoteroApiItemTypeList>() << QByteArray("ZoteroApiItemTypeList");
        QTest::newRow("item type fields") << qMetaTypeId<ZoteroApiItemTypeFieldList>()
                                          << QByteArray("ZoteroApiItemTypeFieldList");
        QTest::newRow("items") << qMetaTypeId<ZoteroApiItemList>()
                               << QByteArray("ZoteroApiItemList");
        QTest::newRow("items to create")
                << qMetaTypeId<ZoteroApiCreateItems>() << QByteArray("ZoteroApiCreateItems");
        QTest::newRow("collection answer") << qMetaTypeId<ZoteroApiMultiCreateCollectionResponse>()
                                           << QByteArray("ZoteroApiMultiCreateCollectionResponse");
        QTest::newRow("item answer") << qMetaTypeId<ZoteroApiMultiCreateItemResponse>()
                                     << QByteArray("ZoteroApiMultiCreateItemResponse");
    }

    // Queued signals find the records by their class names.
    void signalRecordsAreMetaTypes()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, name);
        // Both directions are needed. The id has to lead to the class name itself, and the name
        // has to lead back to the same id; a type registered under a second name could pass the
        // lookup below and still give another name here. The name is wrapped in a QByteArray so
        // that the characters are compared.
        QCOMPARE(QByteArray(QMetaType::typeName(type)), name);
        QCOMPARE(QMetaType::type(name.constData()), type);
    }

    // Every record, given every kind of JSON value, ends with a flag and a
    // text; a failed read sets no slot and nothing is logged.
    void everyKindOfValue_data()
    {
        // The class goes by its name, so one test can serve records, lists and maps alike. The
        // value is kept as a QVariant and not as JSON text, which lets an invalid variant be a row
        // of its own.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");

        // What each record makes of an empty object, and each list's element
        // (none for a list of texts).
        const QMap<QString, QString> objects = {
                {"ZoteroApiCollection", "Missing-required:version"},
                {"ZoteroApiCollectionData", "Missing-required:version"},
                {"ZoteroApiCreateCollection", "Missing-required:name"},
                {"ZoteroApiCreator", "Missing-required:creatorType"},
                {"ZoteroApiDeleted", "Missing-required:items"},
                {"ZoteroApiItemType", "Missing-required:itemType"},
                {"ZoteroApiItemTypeField", "Missing-required:field"},
                {"ZoteroApiLink", ""},
                {"ZoteroApiLinkEnclosure", ""},
                {"ZoteroApiLinks", ""},
                {"ZoteroApiTag", "Missing-required:tag"},
                {"ZoteroApiItem", "Missing-required:version"},
                {"ZoteroApiItemData", "Missing-required:version"},
                {"ZoteroApiMultiCreateCollectionResponse", "Missing-required:successful"},
                {"ZoteroApiMultiCreateFailed", "Missing-required:message"},
                {"ZoteroApiMultiCreateItemResponse", "Missing-required:successful"},
        };
        // Gives the class of the elements, or an empty text where a list holding an empty map is
        // expected to be read without a fault. Each class named here needs an entry in objects:
        // looking up one that is absent gives an empty text, and the rows would then expect
        // success.
        const QMap<QString, QString> lists = {
                {"ZoteroApiCollectionList", "ZoteroApiCollection"},
                {"ZoteroApiCollectionNameList", ""},
                {"ZoteroApiCreateCollections", "ZoteroApiCreateCollection"},
                {"ZoteroApiCreatorList", "ZoteroApiCreator"},
                {"ZoteroApiItemTypeFieldList", "ZoteroApiItemTypeField"},
                {"ZoteroApiItemTypeList", "ZoteroApiItemType"},
                {"ZoteroApiTagList", "ZoteroApiTag"},
                {"ZoteroApiDeleted::ItemsList", ""},
                {"ZoteroApiDeleted::CollectionsList", ""},
                {"ZoteroApiItemList", "ZoteroApiItem"},
                {"ZoteroApiCreateItems", ""},
        };
        // The maps of the write answers, likewise.
        const QMap<QString, QString> maps = {
                {"ZoteroApiMultiCreateCollectionSuccessfulList", "ZoteroApiCollection"},
                {"ZoteroApiMultiCreateItemSuccessfulList", "ZoteroApiItem"},
                {"ZoteroApiMultiCreateFailedList", "ZoteroApiMultiCreateFailed"},
                {"ZoteroApiMultiCreateSuccessList", ""},
                {"ZoteroApiMultiCreateUnchangedList", ""},
        };
        // Eight kinds of value for 16 records, 11 lists and 5 maps make 256 rows. The key in the
        // map of a map is "0", so a fault inside it is reported with the same 0: as a fault in the
        // first entry of a list.
        const QList<QPair<const char *, QVariant>> values = {
                {"map", QVariantMap()},
                {"list", QVariantList()},
                {"list of a map", QVariantList {QVariantMap()}},
                {"map of a map", QVariantMap {{"0", QVariantMap()}}},
                {"string", QStringLiteral("text")},
                {"number", 12.5},
                {"bool", true},
                {"invalid", QVariant()},
        };
        // An empty error stands for success and gives an empty text. Any other error gets the
        // class name in front: Missing-required:name for ZoteroApiCreateCollection is expected as
        // ZoteroApiCreateCollection.Missing-required:name. A class is in just one of the three
        // maps, so the labels made of class and kind do not repeat.
        const auto addRow = [](const QString &type, const char *kind, const QVariant &value,
                               const QString &error) {
            QTest::newRow(qPrintable(type + QLatin1Char('/') + QLatin1String(kind)))
                    << type << value << error.isEmpty()
                    << (error.isEmpty() ? QString() : type + QLatin1Char('.') + error);
        };
        for (const auto &value : values) {
            // The expectations follow from the exact type of the variant. An invalid variant is
            // neither a map nor a list, so it is refused by each class, records without required
            // members included.
            const bool isMap = value.second.userType() == QMetaType::QVariantMap;
            const bool isList = value.second.userType() == QMetaType::QVariantList;
            // The map holding a map needs no case of its own: to a record, "0" is an unknown key,
            // so the same required member is missing as from an empty map.
            for (auto it = objects.cbegin(); it != objects.cend(); ++it)
                addRow(it.key(), value.first, value.second,
                       isMap ? it.value() : QStringLiteral("Not-an-Object"));
            for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
                // Stays empty, and so expects success, for an empty list and for a list class
                // without an element class.
                QString error;
                // For the list of a map, the element's own fault is put behind position 0.
                // ZoteroApiTagList gets 0:ZoteroApiTag.Missing-required:tag, and addRow puts the
                // list's name and a dot in front of that.
                if (!isList)
                    error = QStringLiteral("Not-a-List");
                else if (!value.second.toList().isEmpty() && !it.value().isEmpty()
                         && !objects.value(it.value()).isEmpty())
                    error = QStringLiteral("0:%1.%2").arg(it.value(), objects.value(it.value()));
                addRow(it.key(), value.first, value.second, error);
            }
            // Works like the lists, with the map key in place of the position. The map of a map
            // makes ZoteroApiMultiCreateFailedList expect
            // 0:ZoteroApiMultiCreateFailed.Missing-required:message behind its own name, while an
            // empty map is read without a fault.
            for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
                QString error;
                if (!isMap)
                    error = QStringLiteral("Not-a-Map");
                else if (!value.second.toMap().isEmpty() && !it.value().isEmpty()
                         && !objects.value(it.value()).isEmpty())
                    error = QStringLiteral("0:%1.%2").arg(it.value(), objects.value(it.value()));
                addRow(it.key(), value.first, value.second, error);
            }
        }
    }

    void everyKindOfValue()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        QFETCH(QString, error);

        // Has to exist before the read, so that a message logged during it is seen. Faults are to
        // be reported through the flag and the text alone.
        LogCapture log;
        const CodecOutcome outcome = CodecCases::run(type, value);
        QVERIFY(log.text().isEmpty());
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.error, error);
        // Only records are written with and without nulls.
        const bool isRecord = outcome.writtenWithNulls.isValid();
        if (outcome.ok) {
            // Records are left out of the size check because they drop keys they do not know. The
            // map holding "0" has one entry, but a ZoteroApiLink read from it writes none.
            if (!isRecord) {
                // One of the two comparisons is trivial in each row: a list gives an empty map on
                // both sides, and a map gives an empty list. Checking both spares a case for each
                // kind. A list of a map read by ZoteroApiCreateItems has to give one entry for
                // one.
                QCOMPARE(outcome.written.toList().size(), value.toList().size());
                QCOMPARE(outcome.written.toMap().size(), value.toMap().size());
            }
            return;
        }
        // Lists keep the elements read before a bad one, but in this table the fault is in the
        // value itself or in its first entry, so nothing may be left in a list or map either.
        QVERIFY(outcome.written.toList().isEmpty());
        QVERIFY(outcome.written.toMap().isEmpty());
        if (isRecord) {
            const QVariantMap withNulls = outcome.writtenWithNulls.toMap();
            // Without this check an empty map would pass the loop below without a single slot
            // having been looked at.
            QVERIFY(!withNulls.isEmpty());
            for (auto it = withNulls.cbegin(); it != withNulls.cend(); ++it)
                QVERIFY2(!it.value().isValid(), qPrintable(it.key()));
        }
    }
};

#undef ZOTERO_TEST_SELF
#undef ZOTERO_TEST_ALTERNATE
#undef ZOTERO_TEST_LINKS
#undef ZOTERO_TEST_DATA
#undef ZOTERO_TEST_COLLECTION
#undef ZOTERO_TEST_WRITTEN_COLLECTION
#undef ZOTERO_TEST_WRITTEN_DATA

// A class with Q_OBJECT that is defined in a source file needs its moc output included after the
// definition, as the next line does. Without it the meta-object that Qt Test uses to find the
// slots would be missing when linking.
CORVANTA_TEST_CLASS(ZoteroApiRecordsTest)
#include "tst_ZoteroApiRecords.moc"
