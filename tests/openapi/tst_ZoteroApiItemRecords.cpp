/*
 * Tests reading and writing of Zotero items, their data, the bodies that create items and the
 * answers to writes. Macros assemble the long JSON texts from shared pieces, so that an input and
 * its expected output differ in little more than the members the records drop. Table slots pass
 * their rows to CodecCases::checkRow(), with the columns title, record, input, success, error,
 * output and optional output with nulls. The other slots call fromQVariant(), the setters, the
 * getters and toQVariant() directly, to see what JSON text can't show: null against empty strings,
 * the type inside a variant and the has-value tests. The last pair runs stored fuzz seeds through
 * the fuzz target's check.
 */
#include "CodecCases.h"
#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"

#include "libCorvanta/JsonUtils.h"
#include "openapi/ZoteroApiCreateItems.h"
#include "openapi/ZoteroApiItemData.h"
#include "openapi/ZoteroApiItemList.h"
#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "openapi/ZoteroApiMultiCreateFileResponse.h"
#include "openapi/ZoteroApiMultiCreateItemResponse.h"

#include "ZoteroAnswerFuzzInput.h"

#include <QtTest>

// The members an item's data and its written form share, in both the order
// of the text.
#define ZOTERO_ITEM_TEST_DATA_HEAD                                                                 \
    R"({"key":"ABCD2345","version":1257,"itemType":"journalArticle","title":"Sketch",)"            \
    R"("creators":[{"creatorType":"author","firstName":"Ada","lastName":"Lovelace"},)"             \
    R"({"creatorType":"author","firstName":"Luigi","lastName":"Menabrea"},)"
// The piece before this one stops inside the creators array, after a comma, so whoever joins the
// pieces must add a last creator and "]," before this one. It ends with a macro that is defined
// further down, which works because macros are expanded where they are used, not where they are
// defined. Each piece has to end in a comma for the next one to follow.
#define ZOTERO_ITEM_TEST_DATA_MIDDLE                                                               \
    R"("abstractNote":"On the engine.","publicationTitle":"Scientific Memoirs",)"                  \
    R"("volume":"3","pages":"666-731","numPages":"66","date":"1843","series":"S",)"                \
    R"("seriesNumber":"2","edition":"1","numberOfVolumes":"1","place":"London",)"                  \
    R"("publisher":"Taylor","language":"en","DOI":"10.1000/ada","ISSN":"1234-5678",)"              \
    R"("ISBN":"978-3-16-148410-0","shortTitle":"Sketch","url":"https:\/\/example.org/ada",)"       \
    R"("accessDate":"2020-01-02T03:04:05Z","archive":"A","archiveLocation":"Box 1",)"              \
    R"("libraryCatalog":"C","callNumber":"QA76","rights":"public","extra":"PMID: 1",)"             \
    R"("parentItem":"PARE2345","deleted":1,"note":"<p>n</p>","linkMode":"imported_file",)"         \
    R"("path":"storage:a.pdf","filename":"a.pdf","contentType":"application/pdf",)"                \
    R"("charset":"utf-8","md5":"9e107d9d372bb6826bd81d3542a419d6","mtime":"1577934245000",)"      \
    R"("issue":"4","bookTitle":"bt","proceedingsTitle":"pt","encyclopediaTitle":"et",)"            \
    R"("dictionaryTitle":"dt","websiteTitle":"wt","blogTitle":"bl","forumTitle":"ft",)"            \
    R"("programTitle":"pr","caseName":"cn","nameOfAct":"na","subject":"su",)"                      \
    R"("dateDecided":"dd","dateEnacted":"de","issueDate":"id","reporterVolume":"rv",)"             \
    R"("codeVolume":"cv","firstPage":"fp","codePages":"cp","university":"un",)"                    \
    R"("institution":"in","company":"co","label":"la","distributor":"di","network":"ne",)"         \
    R"("studio":"st",)" ZOTERO_ITEM_TEST_DATA_OTHER_TYPES
// The other fields of single item types, and the base fields some stand for.
#define ZOTERO_ITEM_TEST_DATA_OTHER_TYPES                                                          \
    R"("section":"sc","seriesTitle":"stt","code":"cd","session":"ss","committee":"cm",)"           \
    R"("legalStatus":"ls","codeNumber":"cnu","artworkMedium":"am","country":"cy",)"                \
    R"("applicationNumber":"an","medium":"me","status":"sa","patentNumber":"pn",)"                 \
    R"("versionNumber":"vn","assignee":"as","issuingAuthority":"ia","legislativeBody":"lb",)"      \
    R"("thesisType":"tt","runningTime":"rt","billNumber":"bn","publicLawNumber":"pl",)"            \
    R"("reportNumber":"rnu",)"                                                                     \
    R"("sessionTitle":"sti","repository":"re","repositoryLocation":"rl",)"                         \
    R"("interviewMedium":"im","audioRecordingFormat":"arf","videoRecordingFormat":"vrf",)"         \
    R"("audioFileType":"aft","format":"fo","type":"ty","reportType":"rty","genre":"ge",)"         \
    R"("websiteType":"wty","letterType":"lty","manuscriptType":"mty","mapType":"mpt",)"            \
    R"("presentationType":"pty","postType":"poty",)"
// Closes the object opened in the head, so it has to come last and nothing may follow it within
// the data.
#define ZOTERO_ITEM_TEST_DATA_TAIL                                                                 \
    R"("collections":["9KH9TNSJ","QRST9876"],)"                                                    \
    R"("dateAdded":"2019-03-04T05:06:07Z","dateModified":"2020-01-02T03:04:05Z"})"
// An attachment's data as the Zotero web API version 3 returns it: every
// member the item data record knows, and one it does not ("relations").
#define ZOTERO_ITEM_TEST_FULL_DATA                                                                  \
    ZOTERO_ITEM_TEST_DATA_HEAD                                                                      \
            R"({"creatorType":"translator","name":"Royal Society"}],)" ZOTERO_ITEM_TEST_DATA_MIDDLE \
            R"("tags":[{"tag":"engines"},{"tag":"notes","type":1}],)"                               \
            R"("relations":{"owl:sameAs":"x"},)" ZOTERO_ITEM_TEST_DATA_TAIL
// The same as the record writes it back, nulls or not (the records inside
// lists are written without nulls): an automatic tag keeps its type, a tag
// the user gave is written without one.
#define ZOTERO_ITEM_TEST_WRITTEN_DATA                                                              \
    ZOTERO_ITEM_TEST_DATA_HEAD                                                                     \
            R"({"creatorType":"translator","name":"Royal Society"}],)"                             \
            ZOTERO_ITEM_TEST_DATA_MIDDLE                                                           \
            R"("tags":[{"tag":"engines"},{"tag":"notes","type":1}],)" ZOTERO_ITEM_TEST_DATA_TAIL
// These are raw strings, so the \/ reaches the JSON parser as it stands and is read there as a
// plain slash. Some addresses are split over two literals; the compiler joins adjacent literals,
// and a space or comma put at such a seam would become part of the address.
#define ZOTERO_ITEM_TEST_LINKS                                                                     \
    R"({"self":{"href":"https:\/\/api.zotero.org/users/475425/items/ABCD2345",)"                   \
    R"("type":"application/json"},"alternate":{"href":"https:\/\/www.zotero.org/ada/items/)"       \
    R"(ABCD2345","type":"text/html"},"enclosure":{"href":"https:\/\/api.zotero.org/users/)"        \
    R"(475425/items/ABCD2345/file/view","type":"application/pdf","title":"a.pdf",)"                \
    R"("length":289390}})"
// The library and meta members are here to be ignored: the item record keeps key, version, links
// and data, so they are absent from the written form below.
#define ZOTERO_ITEM_TEST_ITEM                                                                      \
    R"({"key":"ABCD2345","version":1257,)"                                                         \
    R"("library":{"type":"user","id":475425,"name":"ada"},"links":)" ZOTERO_ITEM_TEST_LINKS        \
    R"(,"meta":{"creatorSummary":"Lovelace and Menabrea","numChildren":0},)"                       \
    R"("data":)" ZOTERO_ITEM_TEST_FULL_DATA "}"
// Used as the expected output wherever the full item is the input: alone, in a page of items and
// as a stored item in a write answer. A member added to the item or data record has to be added
// here too if the input carries it.
#define ZOTERO_ITEM_TEST_WRITTEN_ITEM                                                              \
    R"({"key":"ABCD2345","version":1257,"links":)" ZOTERO_ITEM_TEST_LINKS                          \
    R"(,"data":)" ZOTERO_ITEM_TEST_WRITTEN_DATA "}"
// A small item for lists, with the given data.
#define ZOTERO_ITEM_TEST_SMALL(key, data) R"({"key":")" key R"(","version":5,"data":)" data "}"
// Both arguments of the macro above, and the key here, must be string literals, since the pieces
// are joined by literal concatenation. With "B" for both, the two macros give
// {"key":"B","version":5,"data":{"key":"B","version":5}}.
#define ZOTERO_ITEM_TEST_SMALL_DATA(key) R"({"key":")" key R"(","version":5})"

namespace {

// The has-value tests of the item data record, all but "version" and "key".
const QVector<QPair<const char *, bool (ZoteroApiItemData::*)() const>> &itemDataHasValueTests()
{
    // Each row pairs a JSON member name with a pointer to its has-value method. The name has to be
    // spelled as in the written map, DOI and not doi, because it is also used to look the member
    // up there and to name it when a check fails. The table is static, so it is built at the first
    // call and the reference handed out stays valid.
    static const QVector<QPair<const char *, bool (ZoteroApiItemData::*)() const>> tests = {
            {"DOI", &ZoteroApiItemData::doiHasValue},
            {"seriesNumber", &ZoteroApiItemData::seriesnumberHasValue},
            {"itemType", &ZoteroApiItemData::itemtypeHasValue},
            {"extra", &ZoteroApiItemData::extraHasValue},
            {"series", &ZoteroApiItemData::seriesHasValue},
            {"ISSN", &ZoteroApiItemData::issnHasValue},
            {"edition", &ZoteroApiItemData::editionHasValue},
            {"mtime", &ZoteroApiItemData::mtimeHasValue},
            {"ISBN", &ZoteroApiItemData::isbnHasValue},
            {"abstractNote", &ZoteroApiItemData::abstractnoteHasValue},
            {"numberOfVolumes", &ZoteroApiItemData::numberofvolumesHasValue},
            {"parentItem", &ZoteroApiItemData::parentitemHasValue},
            {"title", &ZoteroApiItemData::titleHasValue},
            {"archive", &ZoteroApiItemData::archiveHasValue},
            {"charset", &ZoteroApiItemData::charsetHasValue},
            {"deleted", &ZoteroApiItemData::deletedHasValue},
            {"filename", &ZoteroApiItemData::filenameHasValue},
            {"note", &ZoteroApiItemData::noteHasValue},
            {"archiveLocation", &ZoteroApiItemData::archivelocationHasValue},
            {"collections", &ZoteroApiItemData::collectionsHasValue},
            {"place", &ZoteroApiItemData::placeHasValue},
            {"dateModified", &ZoteroApiItemData::datemodifiedHasValue},
            {"dateAdded", &ZoteroApiItemData::dateaddedHasValue},
            {"contentType", &ZoteroApiItemData::contenttypeHasValue},
            {"tags", &ZoteroApiItemData::tagsHasValue},
            {"accessDate", &ZoteroApiItemData::accessdateHasValue},
            {"libraryCatalog", &ZoteroApiItemData::librarycatalogHasValue},
            {"volume", &ZoteroApiItemData::volumeHasValue},
            {"callNumber", &ZoteroApiItemData::callnumberHasValue},
            {"date", &ZoteroApiItemData::dateHasValue},
            {"path", &ZoteroApiItemData::pathHasValue},
            {"pages", &ZoteroApiItemData::pagesHasValue},
            {"md5", &ZoteroApiItemData::md5HasValue},
            {"numPages", &ZoteroApiItemData::numpagesHasValue},
            {"publisher", &ZoteroApiItemData::publisherHasValue},
            {"shortTitle", &ZoteroApiItemData::shorttitleHasValue},
            {"language", &ZoteroApiItemData::languageHasValue},
            {"rights", &ZoteroApiItemData::rightsHasValue},
            {"url", &ZoteroApiItemData::urlHasValue},
            {"linkMode", &ZoteroApiItemData::linkmodeHasValue},
            {"publicationTitle", &ZoteroApiItemData::publicationtitleHasValue},
            {"creators", &ZoteroApiItemData::creatorsHasValue},
    };
    return tests;
}

// Reads item data for tests that care about success but not about the reason. The caller has to
// look at ok, since a failed read still returns a record, just one with nothing set.
ZoteroApiItemData readItemData(const char *json, bool *ok)
{
    // fromQVariant() needs somewhere to put its error text; it is dropped when this function
    // returns, so a test that wants the text has to use a table row instead.
    QString error;
    return ZoteroApiItemData::fromQVariant(CodecCases::parsed(json), ok, error);
}

} // namespace

// Zotero items with their data, the bodies that create items and the
// answers to multi-object writes.
class ZoteroApiItemRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // The required keys are looked for before any list is read, version ahead of key: {} reports
    // version, and a text with version but no key reports key even though its creators value is
    // malformed as well. Optional members fall into two groups. Texts and numbers are converted
    // and don't fail, so version "12" gives 12, "v" gives 0, deleted true gives 1 and title null
    // gives "". Lists are strict: null, a string or one bad entry fails the whole record, which is
    // then written as {}. Member names must match in spelling and case; others are ignored.
    void itemData_data()
    {
        // clang-format off
        CodecCases::addRows({
                {"every member and one unknown", "ZoteroApiItemData", ZOTERO_ITEM_TEST_FULL_DATA,
                 true, "", ZOTERO_ITEM_TEST_WRITTEN_DATA, ZOTERO_ITEM_TEST_WRITTEN_DATA},
                {"a note", "ZoteroApiItemData",
                 R"({"key":"N","version":2,"itemType":"note","parentItem":"P",)"
                 R"("note":"<p>x</p>","tags":[],"relations":{},"dateAdded":"d",)"
                 R"("dateModified":"m"})",
                 true, "",
                 R"({"key":"N","version":2,"itemType":"note","parentItem":"P",)"
                 R"("note":"<p>x</p>","tags":[],"dateAdded":"d","dateModified":"m"})"},
                {"key and version only", "ZoteroApiItemData", R"({"key":"K","version":3})", true,
                 "", R"({"key":"K","version":3})"},
                {"empty object", "ZoteroApiItemData", "{}", false,
                 "ZoteroApiItemData.Missing-required:version", "{}"},
                {"no key, creators never looked at", "ZoteroApiItemData",
                 R"({"version":1,"title":"T","creators":"nobody"})", false,
                 "ZoteroApiItemData.Missing-required:key", "{}"},
                {"tags not an array", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"title":"T","tags":"t"})", false,
                 "ZoteroApiItemData.ZoteroApiTagList.Not-a-List", "{}"},
                {"version as digits", "ZoteroApiItemData", R"({"key":"K","version":"12"})", true,
                 "", R"({"key":"K","version":12})"},
                {"version no number", "ZoteroApiItemData", R"({"key":"K","version":"v"})", true,
                 "", R"({"key":"K","version":0})"},
                {"deleted true", "ZoteroApiItemData", R"({"key":"K","version":1,"deleted":true})",
                 true, "", R"({"key":"K","version":1,"deleted":1})"},
                {"deleted false", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"deleted":false})", true, "",
                 R"({"key":"K","version":1,"deleted":0})"},
                {"pages a number", "ZoteroApiItemData", R"({"key":"K","version":1,"pages":12})",
                 true, "", R"({"key":"K","version":1,"pages":"12"})"},
                {"title true", "ZoteroApiItemData", R"({"key":"K","version":1,"title":true})",
                 true, "", R"({"key":"K","version":1,"title":""})"},
                {"title null", "ZoteroApiItemData", R"({"key":"K","version":1,"title":null})",
                 true, "", R"({"key":"K","version":1,"title":""})"},
                {"no collections", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"collections":[]})", true, "",
                 R"({"key":"K","version":1,"collections":[]})"},
                {"collections null", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"collections":null})", false,
                 "ZoteroApiItemData.ZoteroApiCollectionNameList.Not-a-List", "{}"},
                {"second collection null", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"collections":["A",null]})", false,
                 "ZoteroApiItemData.ZoteroApiCollectionNameList.1:Bad-List-entry", "{}"},
                {"first tag without text", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"tags":[{"type":1}]})", false,
                 "ZoteroApiItemData.ZoteroApiTagList.0:ZoteroApiTag.Missing-required:tag", "{}"},
                {"first creator without type", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"creators":[{"lastName":"L"}]})", false,
                 "ZoteroApiItemData.ZoteroApiCreatorList.0:ZoteroApiCreator."
                 "Missing-required:creatorType",
                 "{}"},
                {"members of other spelling ignored", "ZoteroApiItemData",
                 R"({"key":"K","version":1,"doi":"x","Title":"y","md5Sum":"z","x":[null]})", true,
                 "", R"({"key":"K","version":1})"},
                {"data given a list", "ZoteroApiItemData", "[]", false,
                 "ZoteroApiItemData.Not-an-Object", "{}"},
        });
        // clang-format on
    }
    // Runs once for each row added above. Both the full data and its written form go through here,
    // so a member that is read but not written, or the reverse, shows up as a difference.
    void itemData() { CodecCases::checkRow(); }

    // Unset, every optional member has a false has-value test and is written
    // as null only on request.
    void itemDataWithKeyAndVersionOnly()
    {
        // Shared by both reads in this test; it is checked after each one, because the getters of
        // a failed read would give plain defaults.
        bool ok = false;
        const ZoteroApiItemData data = readItemData(R"({"key":"K","version":3})", &ok);
        QVERIFY(ok);
        QCOMPARE(data.key(), QStringLiteral("K"));
        QCOMPARE(data.version(), 3);
        // Pins the size of the table, so that a row lost by accident can't make the loops below
        // pass by checking less. The count of nulls further down relies on the same number.
        QCOMPARE(itemDataHasValueTests().size(), 42);
        // The parentheses around data.*test.second are required, since a call binds tighter than
        // the .* operator. The member's name is the failure message, as the loop would otherwise
        // not tell which one broke.
        for (const auto &test : itemDataHasValueTests())
            QVERIFY2(!(data.*test.second)(), test.first);

        // With nulls requested, the map has an entry for each member the record knows, set or not:
        // the 42 of the table, key and version, and 65 fields of single item types, which makes
        // 109. A new member in the record changes this number.
        const QVariantMap withNulls = ZoteroApiItemData::toQVariant(data, true);
        // Those and the fields of single item types, "issue" among them.
        QCOMPARE(withNulls.size(), 109);
        // Counts the members that are present but null. A missing key would also give an invalid
        // variant from value(), so the contains() check comes first to tell a member written as
        // null from one that was not written.
        int nulls = 0;
        for (const auto &test : itemDataHasValueTests()) {
            QVERIFY2(withNulls.contains(QLatin1String(test.first)), test.first);
            nulls += withNulls.value(QLatin1String(test.first)).isValid() ? 0 : 1;
        }
        // All 42 have to be null, since the input set nothing but key and version.
        QCOMPARE(nulls, 42);

        // The full record sets every one of them.
        const ZoteroApiItemData full = readItemData(ZOTERO_ITEM_TEST_FULL_DATA, &ok);
        QVERIFY(ok);
        // Fails with the member's name if the full text lacks a member of the table or the record
        // doesn't read it.
        for (const auto &test : itemDataHasValueTests())
            QVERIFY2((full.*test.second)(), test.first);
        // Has-value tests can't tell whether a value landed in the right member, so a few are
        // compared by content. They include names whose getters are spelled differently from the
        // JSON, such as DOI and abstractNote.
        QCOMPARE(full.doi(), QStringLiteral("10.1000/ada"));
        QCOMPARE(full.abstractnote(), QStringLiteral("On the engine."));
        QCOMPARE(full.numberofvolumes(), QStringLiteral("1"));
        QCOMPARE(full.md5(), QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
        QCOMPARE(full.deleted(), 1);
        // Two creators come from the head piece and the third, the translator with a single name,
        // from the macro that joins the pieces.
        QCOMPARE(full.creators().size(), 3);
        QCOMPARE(full.creators().at(2).creatortype(), QStringLiteral("translator"));
        QCOMPARE(full.tags().at(1).tag(), QStringLiteral("notes"));
        // The list is wrapped in parentheses because the preprocessor would take the comma inside
        // the braces as the start of another macro argument.
        QCOMPARE(full.collections(), (ZoteroApiCollectionNameList {"9KH9TNSJ", "QRST9876"}));
    }

    // Looks at values whose JSON form hides a difference: a flag that is 0 against one that is
    // unset, a null string against an empty one, and an empty list against none.
    void itemDataValuesByType()
    {
        bool ok = false;
        // A deleted flag of false has to count as given. If the has-value test looked at the
        // number, 0 would look unset and the member would vanish when written.
        ZoteroApiItemData data = readItemData(R"({"key":"K","version":1,"deleted":false})", &ok);
        QVERIFY(ok);
        QVERIFY(data.deletedHasValue());
        QCOMPARE(data.deleted(), 0);
        // The counterpart: with no deleted member in the text, the has-value test has to stay
        // false.
        QVERIFY(!readItemData(R"({"key":"K","version":1})", &ok).deletedHasValue());

        // A deleted flag set to 0 is written as the integer, nulls or not.
        ZoteroApiItemData cleared;
        // The setter alone must mark the member as set, even when the value equals what an unset
        // number could hold. Key and version are left unset here, which writing accepts.
        cleared.setDeleted(0);
        for (const bool writeNulls : {false, true}) {
            // Taking the single member out of the map keeps its variant type visible, which
            // comparing JSON texts would lose.
            const QVariant written
                    = ZoteroApiItemData::toQVariant(cleared, writeNulls).value("deleted");
            // The type is compared as well as the value, because toInt() also gives 0 for false,
            // for "0" and for an invalid variant.
            QCOMPARE(written.userType(), int(QMetaType::Int));
            QCOMPARE(written.toInt(), 0);
        }

        // Both texts have a title that isn't usable as text. Each must leave the title set but
        // null, which the table rows above can't tell from an empty string, as both are written as
        // "".
        for (const char *json : {R"({"key":"K","version":1,"title":true})",
                                 R"({"key":"K","version":1,"title":null})"}) {
            data = readItemData(json, &ok);
            QVERIFY(ok);
            QVERIFY(data.titleHasValue());
            QVERIFY(data.title().isNull());
        }

        // An empty array is a value of its own: the member is set, and it has to be written as an
        // empty array instead of being left out.
        data = readItemData(R"({"key":"K","version":1,"collections":[]})", &ok);
        QVERIFY(data.collectionsHasValue());
        QVERIFY(data.collections().isEmpty());
        // Written without nulls, so an unset list would have no entry in the map and value() would
        // return an invalid variant.
        const QVariant collections
                = ZoteroApiItemData::toQVariant(data, false).value("collections");
        // Checked before the content, since toList() on an invalid variant gives an empty list too
        // and the next line alone would pass for a missing member.
        QCOMPARE(collections.userType(), int(QMetaType::QVariantList));
        QVERIFY(collections.toList().isEmpty());

        // A failing list leaves no slot set, those read before it included.
        data = readItemData(R"({"key":"K","version":1,"title":"T","tags":{}})", &ok);
        QVERIFY(!ok);
        QVERIFY(!data.titleHasValue());
        // The required members are cleared along with the optional ones; a caller that ignores ok
        // finds a null key, not half a record.
        QVERIFY(data.key().isNull());
        // Empty rather than full of nulls, because the second argument asks for set members only.
        QVERIFY(ZoteroApiItemData::toQVariant(data, false).isEmpty());
    }

    // An item needs version and key, while data and links are optional. Leaving data out is fine,
    // but a null there is handed to the data record and fails as Not-an-Object. In a list the
    // items read before the bad one are kept: when the fourth has no key, the error starts with
    // position 3 and three items remain. An item to create has no fixed members: any map is kept
    // whole, including unknown keys and nulls inside it, a string, number, array or boolean
    // becomes an empty map, and a null entry fails the list.
    void items_data()
    {
        // clang-format off
        CodecCases::addRows({
                {"attachment with its links", "ZoteroApiItem", ZOTERO_ITEM_TEST_ITEM, true, "",
                 ZOTERO_ITEM_TEST_WRITTEN_ITEM},
                {"key and version only", "ZoteroApiItem", R"({"key":"K","version":1})", true, "",
                 R"({"key":"K","version":1})",
                 R"({"key":"K","version":1,"data":null,"links":null})"},
                {"empty item", "ZoteroApiItem", "{}", false,
                 "ZoteroApiItem.Missing-required:version", "{}"},
                {"no key, data never read", "ZoteroApiItem", R"({"version":1,"data":[]})", false,
                 "ZoteroApiItem.Missing-required:key", "{}",
                 R"({"key":null,"version":null,"data":null,"links":null})"},
                {"data null", "ZoteroApiItem", R"({"key":"K","version":1,"data":null})", false,
                 "ZoteroApiItem.ZoteroApiItemData.Not-an-Object", "{}"},
                {"data without key", "ZoteroApiItem",
                 R"({"key":"K","version":1,"data":{"version":1}})", false,
                 "ZoteroApiItem.ZoteroApiItemData.Missing-required:key", "{}"},
                {"self link a string", "ZoteroApiItem",
                 R"({"key":"K","version":1,"data":{"key":"K","version":1},"links":{"self":"s"}})",
                 false, "ZoteroApiItem.ZoteroApiLinks.ZoteroApiLink.Not-an-Object", "{}"},
                {"page of items", "ZoteroApiItemList",
                 "[" ZOTERO_ITEM_TEST_ITEM "," ZOTERO_ITEM_TEST_SMALL("B", ZOTERO_ITEM_TEST_SMALL_DATA("B")) "]",
                 true, "",
                 "[" ZOTERO_ITEM_TEST_WRITTEN_ITEM "," ZOTERO_ITEM_TEST_SMALL("B", ZOTERO_ITEM_TEST_SMALL_DATA("B")) "]"},
                {"fourth item without key", "ZoteroApiItemList",
                 "[" ZOTERO_ITEM_TEST_SMALL("A", ZOTERO_ITEM_TEST_SMALL_DATA("A")) ","
                 ZOTERO_ITEM_TEST_SMALL("B", ZOTERO_ITEM_TEST_SMALL_DATA("B")) ","
                 ZOTERO_ITEM_TEST_SMALL("C", ZOTERO_ITEM_TEST_SMALL_DATA("C")) R"(,{"version":5}])",
                 false, "ZoteroApiItemList.3:ZoteroApiItem.Missing-required:key",
                 "[" ZOTERO_ITEM_TEST_SMALL("A", ZOTERO_ITEM_TEST_SMALL_DATA("A")) ","
                 ZOTERO_ITEM_TEST_SMALL("B", ZOTERO_ITEM_TEST_SMALL_DATA("B")) ","
                 ZOTERO_ITEM_TEST_SMALL("C", ZOTERO_ITEM_TEST_SMALL_DATA("C")) "]"},
                {"first item's data null", "ZoteroApiItemList",
                 R"([{"key":"A","version":1,"data":null}])", false,
                 "ZoteroApiItemList.0:ZoteroApiItem.ZoteroApiItemData.Not-an-Object", "[]"},
                {"third creator of the second item without type", "ZoteroApiItemList",
                 "[" ZOTERO_ITEM_TEST_SMALL("A", ZOTERO_ITEM_TEST_SMALL_DATA("A")) ","
                 ZOTERO_ITEM_TEST_SMALL(
                         "B", R"({"key":"B","version":5,"creators":[{"creatorType":"author"},)"
                              R"({"creatorType":"editor"},{"lastName":"Babbage"}]})") "]",
                 false,
                 "ZoteroApiItemList.1:ZoteroApiItem.ZoteroApiItemData.ZoteroApiCreatorList."
                 "2:ZoteroApiCreator.Missing-required:creatorType",
                 "[" ZOTERO_ITEM_TEST_SMALL("A", ZOTERO_ITEM_TEST_SMALL_DATA("A")) "]"},
                {"empty page", "ZoteroApiItemList", "[]", true, "", "[]"},
                {"page an object", "ZoteroApiItemList", "{}", false,
                 "ZoteroApiItemList.Not-a-List", "[]"},
                {"no items to create", "ZoteroApiCreateItems", "[]", true, "", "[]"},
                {"first item to create null", "ZoteroApiCreateItems", R"([null,{"a":1}])", false,
                 "ZoteroApiCreateItems.0:Bad-List-entry", "[]"},
                {"a string to create", "ZoteroApiCreateItems", R"(["item"])", true, "", "[{}]"},
                {"maps taken as they are", "ZoteroApiCreateItems",
                 R"([{"itemType":"book","title":"T","creators":[{"creatorType":"author",)"
                 R"("name":"N"}],"unknown":null},7,[1],true])",
                 true, "",
                 R"([{"itemType":"book","title":"T","creators":[{"creatorType":"author",)"
                 R"("name":"N"}],"unknown":null},{},{},{}])"},
        });
        // clang-format on
    }
    // The longest error path checked here goes through five records: list position 1, the item,
    // its data, the creators list at position 2 and the creator without creatorType. The first
    // item of that page is still written.
    void items() { CodecCases::checkRow(); }

    // Covers reading an item without data and links, and writing items that were filled by setters
    // instead of being read.
    void itemsWriteWhatIsSet()
    {
        bool ok = false;
        QString error;
        // The meta member is unknown to the record, so it must neither fail the read nor set
        // anything.
        const ZoteroApiItem item = ZoteroApiItem::fromQVariant(
                CodecCases::parsed(R"({"key":"K","version":1,"meta":{}})"), &ok, error);
        QVERIFY(ok);
        QVERIFY(!item.dataHasValue());
        QVERIFY(!item.linksHasValue());
        // The getters of unset nested records can still be called; they return records in which
        // the members asked for here are unset, so callers have to ask dataHasValue() to learn
        // whether the item had data.
        QVERIFY(!item.data().titleHasValue());
        QVERIFY(!item.links().selfHasValue());

        // A record made by hand starts with nothing set, not even the required version.
        ZoteroApiItem keyOnly;
        keyOnly.setKey(QStringLiteral("K"));
        // Writing doesn't insist on required members: version is unset, so it is left out and not
        // written as 0. A reader would refuse this output for want of a version.
        QCOMPARE(ZoteroApiItem::toQVariant(keyOnly, false), (QVariantMap {{"key", "K"}}));
        // The four are key, version, data and links, three of them null here.
        QCOMPARE(ZoteroApiItem::toQVariant(keyOnly, true).size(), 4);

        // Nested data writes only its set members, whatever the item is told.
        ZoteroApiItemData data;
        data.setTitle(QStringLiteral("T"));
        // Replaces the unset data of the same item, so the key set before stays and only the data
        // entry changes.
        keyOnly.setData(data);
        // Passing true reaches the item's own members only. If it went on into the data, this map
        // would hold a null for every other member of the data record instead of the title alone.
        QCOMPARE(ZoteroApiItem::toQVariant(keyOnly, true).value("data").toMap(),
                 (QVariantMap {{"title", "T"}}));
    }

    // Items to create are plain maps, so what a caller puts in has to come out the same, nested
    // lists and maps included, without being narrowed to the members an item data record knows.
    void itemsToCreateTravelUnchanged()
    {
        const QVariantMap book {
                {"itemType", "book"},
                {"title", "T"},
                {"creators",
                 QVariantList {QVariantMap {{"creatorType", "author"}, {"lastName", "L"}}}},
                {"collections", QVariantList {"9KH9TNSJ"}}};
        // Holds a number next to the texts, to see that it is not turned into a string on the way.
        const QVariantMap note {{"itemType", "note"}, {"note", "<p>n</p>"}, {"deleted", 1}};
        // The last entry is an empty map, which must keep its place in the list and not be skipped
        // as if it were null.
        const ZoteroApiCreateItems items {book, note, QVariantMap()};
        const QVariantList written = ZoteroApiCreateItems::toQVariant(items);
        // The parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(written, (QVariantList {book, note, QVariantMap()}));

        // Through JSON and back, as the body travels.
        bool ok = false;
        QString error;
        // Formats the written list as JSON text and parses it again, so that the reader gets
        // variants made by the parser and not the ones built above.
        const ZoteroApiCreateItems reread = ZoteroApiCreateItems::fromQVariant(
                JsonUtils::parse(JsonUtils::formatJson(written)), &ok, error);
        QVERIFY(ok);
        // Compares with the original maps and not with the written list. Variants compare numbers
        // by value, so deleted matches even if the parser returns 1 as another number type than
        // int.
        QCOMPARE(reread, items);
    }

    // All four maps of an answer are required, though each may be empty. Absent ones are reported
    // first, one at a time, then malformed ones: with both successful and failed given as arrays,
    // successful is named. One bad entry in any map fails the whole answer, which is then written
    // as {}, whereas a map read by itself keeps the entries before the bad one. The converted
    // values follow the item data's rules: code "412" gives 412, "bad" gives 0 and message false
    // gives "", but in the maps of strings true becomes "true". A file answer has no required
    // member, so {} passes.
    void writeAnswers_data()
    {
        // clang-format off
        CodecCases::addRows({
                {"four empty maps", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"failed":{},"unchanged":{},"success":{}})", true, "",
                 R"({"successful":{},"failed":{},"unchanged":{},"success":{}})"},
                {"items stored, unchanged and refused", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{"0":)" ZOTERO_ITEM_TEST_ITEM R"(},"success":{"0":"ABCD2345"},)"
                 R"("unchanged":{"1":"BCDE3456"},"failed":{"2":{"key":"CDEF4567","code":412,)"
                 R"("message":"Item has been modified since specified version"}},"other":1})",
                 true, "",
                 R"({"successful":{"0":)" ZOTERO_ITEM_TEST_WRITTEN_ITEM R"(},)"
                 R"("success":{"0":"ABCD2345"},"unchanged":{"1":"BCDE3456"},)"
                 R"("failed":{"2":{"key":"CDEF4567","code":412,)"
                 R"("message":"Item has been modified since specified version"}}})"},
                {"collection stored", "ZoteroApiMultiCreateCollectionResponse",
                 R"({"successful":{"0":{"key":"9KH9TNSJ","version":7,"links":{},)"
                 R"("data":{"key":"9KH9TNSJ","version":7,"name":"Reading",)"
                 R"("parentCollection":false,"relations":{}},"meta":{}}},)"
                 R"("success":{"0":"9KH9TNSJ"},"unchanged":{},"failed":{}})",
                 true, "",
                 R"({"successful":{"0":{"key":"9KH9TNSJ","version":7,"links":{},)"
                 R"("data":{"key":"9KH9TNSJ","version":7,"name":"Reading",)"
                 R"("parentCollection":""}}},"success":{"0":"9KH9TNSJ"},"unchanged":{},)"
                 R"("failed":{}})"},
                {"an array", "ZoteroApiMultiCreateItemResponse", "[]", false,
                 "ZoteroApiMultiCreateItemResponse.Not-an-Object", "{}",
                 R"({"successful":null,"failed":null,"unchanged":null,"success":null})"},
                {"no unchanged", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"failed":{},"success":{}})", false,
                 "ZoteroApiMultiCreateItemResponse.Missing-required:unchanged", "{}"},
                {"no failed and no success", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"unchanged":{}})", false,
                 "ZoteroApiMultiCreateItemResponse.Missing-required:failed", "{}"},
                {"successful and failed malformed", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":[],"failed":[],"unchanged":{},"success":{}})", false,
                 "ZoteroApiMultiCreateItemResponse.ZoteroApiMultiCreateItemSuccessfulList."
                 "Not-a-Map",
                 "{}"},
                {"failed an array", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"failed":[],"unchanged":{},"success":{}})", false,
                 "ZoteroApiMultiCreateItemResponse.ZoteroApiMultiCreateFailedList.Not-a-Map",
                 "{}"},
                {"unchanged null", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"failed":{},"unchanged":null,"success":{}})", false,
                 "ZoteroApiMultiCreateItemResponse.ZoteroApiMultiCreateUnchangedList.Not-a-Map",
                 "{}"},
                {"success entry null", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"failed":{},"unchanged":{},"success":{"0":null}})", false,
                 "ZoteroApiMultiCreateItemResponse.ZoteroApiMultiCreateSuccessList."
                 "0:Bad-Map-entry",
                 "{}"},
                {"refusal without code", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{},"failed":{"2":{"message":"m"}},"unchanged":{},)"
                 R"("success":{}})",
                 false,
                 "ZoteroApiMultiCreateItemResponse.ZoteroApiMultiCreateFailedList."
                 "2:ZoteroApiMultiCreateFailed.Missing-required:code",
                 "{}"},
                {"stored item without version", "ZoteroApiMultiCreateItemResponse",
                 R"({"successful":{"0":{"key":"K"}},"failed":{},"unchanged":{},"success":{}})",
                 false,
                 "ZoteroApiMultiCreateItemResponse.ZoteroApiMultiCreateItemSuccessfulList."
                 "0:ZoteroApiItem.Missing-required:version",
                 "{}"},
                {"stored collection without data", "ZoteroApiMultiCreateCollectionResponse",
                 R"({"successful":{"0":{"key":"K","version":1}},"failed":{},"unchanged":{},)"
                 R"("success":{}})",
                 false,
                 "ZoteroApiMultiCreateCollectionResponse."
                 "ZoteroApiMultiCreateCollectionSuccessfulList.0:ZoteroApiCollection."
                 "Missing-required:data",
                 "{}"},
                // "10" comes before "2" in key order.
                {"bad entries under 2 and 10", "ZoteroApiMultiCreateFailedList",
                 R"({"2":null,"10":{"message":"m"},"1":{"message":"m","code":400}})", false,
                 "ZoteroApiMultiCreateFailedList.10:ZoteroApiMultiCreateFailed."
                 "Missing-required:code",
                 R"({"1":{"message":"m","code":400}})"},
                {"null entries under 2 and 10", "ZoteroApiMultiCreateSuccessList",
                 R"({"2":null,"10":null})", false, "ZoteroApiMultiCreateSuccessList.10:Bad-Map-entry",
                 "{}"},
                {"code as text", "ZoteroApiMultiCreateFailed",
                 R"({"message":"Precondition failed","code":"412","key":"K"})", true, "",
                 R"({"message":"Precondition failed","code":412,"key":"K"})"},
                {"message false", "ZoteroApiMultiCreateFailed", R"({"message":false,"code":400})",
                 true, "", R"({"message":"","code":400})",
                 R"({"message":"","code":400,"key":null})"},
                {"code no number", "ZoteroApiMultiCreateFailed",
                 R"({"message":"m","code":"bad","key":null})", true, "",
                 R"({"message":"m","code":0,"key":""})"},
                {"refusal without message", "ZoteroApiMultiCreateFailed", R"({"code":400})", false,
                 "ZoteroApiMultiCreateFailed.Missing-required:message", "{}"},
                {"string values by text", "ZoteroApiMultiCreateUnchangedList",
                 R"({"0":5,"1":true,"2":"K"})", true, "", R"({"0":"5","1":"true","2":"K"})"},
                {"unchanged given a list", "ZoteroApiMultiCreateUnchangedList", "[]", false,
                 "ZoteroApiMultiCreateUnchangedList.Not-a-Map", "{}"},
                {"upload authorised", "ZoteroApiMultiCreateFileResponse",
                 R"({"url":"https:\/\/uploads.example\/","contentType":"multipart/form-data; )"
                 R"(boundary=b","prefix":"--b\r\n","suffix":"\r\n--b--","uploadKey":"u1"})",
                 true, "",
                 R"({"uploadKey":"u1","contentType":"multipart/form-data; boundary=b",)"
                 R"("suffix":"\r\n--b--","url":"https:\/\/uploads.example\/","prefix":"--b\r\n"})"},
                {"file exists", "ZoteroApiMultiCreateFileResponse", R"({"exists":1})", true, "",
                 R"({"exists":1})",
                 R"({"uploadKey":null,"contentType":null,"suffix":null,"exists":1,"url":null,)"
                 R"("prefix":null})"},
                {"exists no number, url false", "ZoteroApiMultiCreateFileResponse",
                 R"({"exists":"yes","url":false})", true, "", R"({"exists":0,"url":""})"},
                {"exists true", "ZoteroApiMultiCreateFileResponse", R"({"exists":true})", true,
                 "", R"({"exists":1})"},
                {"empty authorisation", "ZoteroApiMultiCreateFileResponse", "{}", true, "", "{}"},
                {"authorisation an array", "ZoteroApiMultiCreateFileResponse", "[1]", false,
                 "ZoteroApiMultiCreateFileResponse.Not-an-Object", "{}"},
        });
        // clang-format on
    }
    // The collection row also checks what gets dropped: relations and meta are gone from the
    // output, links stays as an empty object, and a parentCollection of false is written as an
    // empty string.
    void writeAnswers() { CodecCases::checkRow(); }

    // Checks the values behind the answers through the getters, then the defaults of fresh
    // records, then how nulls are handled in nested collections.
    void writeAnswersValues()
    {
        bool ok = false;
        QString error;
        // One text holds three conversions: a message of false, a code given as digits and a
        // number where a key string is expected. None of them may fail the read.
        const ZoteroApiMultiCreateItemResponse answer
                = ZoteroApiMultiCreateItemResponse::fromQVariant(
                        CodecCases::parsed(
                                R"({"successful":{},"failed":{"0":{"message":false,"code":"412"}},)"
                                R"("unchanged":{},"success":{"1":5}})"),
                        &ok, error);
        // Shows the error path when the read fails, since every check after it depends on the
        // answer.
        QVERIFY2(ok, qPrintable(error));
        // Has to come before the lookup, because value() on a missing key returns a default record
        // and the cause would be harder to see.
        QCOMPARE(answer.failed().size(), 1);
        const ZoteroApiMultiCreateFailed refused = answer.failed().value("0");
        // false gives a null string, which the table can't show because it is written as "" like
        // an empty one.
        QVERIFY(refused.message().isNull());
        QCOMPARE(refused.code(), 412);
        // The refusal had no key, so the has-value test is false and the getter returns a null
        // string; the two together tell this from a key that was given as null.
        QVERIFY(!refused.keyHasValue());
        QVERIFY(refused.key().isNull());
        // The number 5 is taken by its text, as the map holds strings.
        QCOMPARE(answer.success().value("1"), QStringLiteral("5"));
        QVERIFY(answer.successful().isEmpty());

        // An answer nobody has read into must be usable: its maps are empty, not undefined.
        const ZoteroApiMultiCreateItemResponse fresh;
        QVERIFY(fresh.failed().isEmpty());
        QVERIFY(fresh.success().isEmpty());
        // Makes sure the number starts at a known value even when no reader or setter has touched
        // it.
        QCOMPARE(ZoteroApiMultiCreateFailed().code(), 0);
        // For a fresh answer the empty maps count as unset, so asking for nulls gives null and not
        // {}. That differs from an answer read from four empty objects, whose maps are set and are
        // written as {}.
        const QVariantMap withNulls = ZoteroApiMultiCreateItemResponse::toQVariant(fresh, true);
        // keys() of a QVariantMap is sorted, so the expected names are in alphabetical order and
        // not in the order of the JSON rows.
        QCOMPARE(withNulls.keys(), (QStringList {"failed", "success", "successful", "unchanged"}));
        for (const QVariant &value : withNulls)
            QVERIFY(!value.isValid());
        // Without nulls there is no entry at all. Such a body would be refused by the reader,
        // which needs all four.
        QVERIFY(ZoteroApiMultiCreateItemResponse::toQVariant(fresh, false).isEmpty());

        // A stored collection with unset members is written without them,
        // even inside an answer written with nulls.
        ZoteroApiCollection collection;
        // Only the key is set; version, data and links stay unset so that any null written for
        // them would show.
        collection.setKey(QStringLiteral("K"));
        ZoteroApiMultiCreateCollectionSuccessfulList stored;
        // The list is a map with string keys, so the position is given as "0" and not as a number.
        stored.insert(QStringLiteral("0"), collection);
        ZoteroApiMultiCreateCollectionResponse collections;
        // Marks one of the four maps as set and leaves the others unset, which gives both cases in
        // a single written answer.
        collections.setSuccessful(stored);
        const QVariantMap written
                = ZoteroApiMultiCreateCollectionResponse::toQVariant(collections, true);
        // The expected map has the key and nothing else; had the request for nulls been passed
        // down, the collection would carry further entries.
        QCOMPARE(written.value("successful").toMap(),
                 (QVariantMap {{"0", QVariantMap {{"key", "K"}}}}));
        // The outer level does follow the request: failed was never set, so its value is null and
        // not an empty map.
        QVERIFY(!written.value("failed").isValid());
    }

    // The answers fuzz target's seeds, replayed through its check.
    void fuzzSeedsReadAndReadAgain_data()
    {
        // Qt Test wants the columns declared before a row is added, so these two lines have to
        // stay ahead of the call that adds the seeds. Their names and types have to fit the rows
        // that call fills in.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("zotero_answers"), 10);
    }

    void fuzzSeedsReadAndReadAgain()
    {
        // Fetched by name and type, so both must match the column declared above. The target
        // column isn't needed here, as the check function is chosen in the code.
        QFETCH(QString, path);
        // The check function comes from the fuzz target's own header, so a seed is judged here by
        // the same rules as in fuzzing. The result is a description of the problem, and an empty
        // one means the seed passed.
        const QString failure = checkFuzzSeed(path, zoteroAnswerProblems);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

#undef ZOTERO_ITEM_TEST_DATA_HEAD
#undef ZOTERO_ITEM_TEST_DATA_MIDDLE
#undef ZOTERO_ITEM_TEST_DATA_OTHER_TYPES
#undef ZOTERO_ITEM_TEST_DATA_TAIL
#undef ZOTERO_ITEM_TEST_FULL_DATA
#undef ZOTERO_ITEM_TEST_WRITTEN_DATA
#undef ZOTERO_ITEM_TEST_LINKS
#undef ZOTERO_ITEM_TEST_ITEM
#undef ZOTERO_ITEM_TEST_WRITTEN_ITEM
#undef ZOTERO_ITEM_TEST_SMALL
#undef ZOTERO_ITEM_TEST_SMALL_DATA

// The include after this line brings in the moc output for the class above and has to follow its
// full definition. The macros for the JSON texts are undefined by now, so tests that need them
// belong above the #undef lines.
CORVANTA_TEST_CLASS(ZoteroApiItemRecordsTest)
#include "tst_ZoteroApiItemRecords.moc"
