/*
 * Pins down the rules the web API codec shares between its types: how each kind of field is read
 * from loosely typed JSON, how an error text grows as it passes outwards, and which unset keys a
 * writer emits. CodecProbe, expanded from the record macros with one field of each kind, carries
 * the checks by kind, while folders, string lists and a map show the same rules on the API's own
 * types. Values are read as variants, and the checks by kind repeat each read from parsed JSON and
 * demand the same result. Option, the holder of a value or nothing, is tested by itself, with its
 * fatal case run in a child process.
 */
#include "CodecCases.h"
#include "common/SameVariant.h"
#include "common/TestRegistry.h"

#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiClassesList.h"
#include "openapi/OApiCodec.h"
#include "openapi/OApiDocumentStatsEntry.h"
#include "openapi/OApiFolder.h"
#include "openapi/OApiFoldersList.h"
#include "openapi/OApiPhoto.h"
#include "openapi/OApiTagsList.h"
#include "shared/utils/Option.h"

#include <QtTest>

namespace {

// Must run in a child process: reading an empty option is expected to end the process, which would
// take the whole test run with it.
int takeValueOfEmptyOption()
{
    const Option<QString> empty;
    return empty.value().size();
}

// Gives the tests the variant form that fromQVariant expects. A malformed text only causes a
// warning, so a typing error in a test's JSON shows up as an odd read result plus that warning.
QVariant json(const char *text)
{
    return CodecCases::parsed(text);
}

} // namespace

// The name given here is the one that takingTheValueOfAnEmptyOptionStops passes to runChild as a
// string. The compiler does not check that they match, so change both together.
CORVANTA_TEST_CHILD(emptyOptionValue, takeValueOfEmptyOption)

// A record with a field of every kind, expanded by the same macros as the
// web API records.
// clang-format off
#define CODEC_PROBE_STATE(VALUE) \
    VALUE(Draft,     "draft") \
    VALUE(Published, "published")
#define CODEC_PROBE_FIELDS(FIELD) \
    FIELD("text",   text,   Text,   String, QString,                Optional) \
    FIELD("count",  count,  Count,  Int,    int,                    Optional) \
    FIELD("size",   size,   Size,   UInt,   uint,                   Optional) \
    FIELD("stamp",  stamp,  Stamp,  UInt64, quint64,                Optional) \
    FIELD("ratio",  ratio,  Ratio,  Double, double,                 Optional) \
    FIELD("flag",   flag,   Flag,   Bool,   bool,                   Optional) \
    FIELD("photo",  photo,  Photo,  Record, OApiPhoto,              Optional) \
    FIELD("tags",   tags,   Tags,   List,   OApiTagsList,           Optional) \
    FIELD("counts", counts, Counts, Map,    OApiDocumentStatsEntry, Optional) \
    FIELD("state",  state,  State,  Enum,   State,                  Optional)
// clang-format on

class CodecProbe
{
public:
    // The enumeration has to be declared before the record, since the field list uses State as a
    // type. Each FIELD row gives the JSON key, the member name, the accessor suffix (Text leads to
    // setText), the kind, the C++ type and whether the key is required. All ten fields are
    // Optional, so a test can supply a single key without failing on the others.
    OAPI_ENUM(State, CODEC_PROBE_STATE)
    OAPI_RECORD(CodecProbe, CODEC_PROBE_FIELDS)
};

// The same two lists are expanded a second time for reading and writing, so a field added to a
// list reaches both the class and its codec.
OAPI_ENUM_CODEC(CodecProbe, State, CODEC_PROBE_STATE)
OAPI_RECORD_CODEC(CodecProbe, CODEC_PROBE_FIELDS)

class OApiCodecTest : public QObject
{
    Q_OBJECT

private slots:
    // Walks one option through empty, filled, copied, assigned and cleared, checking the flag at
    // each step and the value where there is one.
    void optionHoldsAValueOrNothing()
    {
        Option<QString> option;
        QVERIFY(!option.hasValue());
        option.init(QStringLiteral("a"));
        QVERIFY(option.hasValue());

        // A copy takes both the flag and the value, and from here on it is independent of its
        // source.
        const Option<QString> copy(option);
        QVERIFY(copy.hasValue());
        QCOMPARE(copy.value(), QStringLiteral("a"));

        // Assignment carries the flag both ways: an empty source empties the target.
        Option<QString> target(QStringLiteral("b"));
        // The target starts out filled with "b", so this shows that assigning an empty option
        // really removes a value.
        target = Option<QString>();
        QVERIFY(!target.hasValue());
        target = copy;
        QVERIFY(target.hasValue());
        QCOMPARE(target.value(), QStringLiteral("a"));

        // Clearing the source must leave the earlier copy filled; shared state between the two
        // would show here.
        option.clear();
        QVERIFY(!option.hasValue());
        QVERIFY(copy.hasValue());
    }

    // Two things are required of the child: a nonzero exit code and the message on standard error.
    // The exit code alone would also accept a crash for some unrelated reason.
    void takingTheValueOfAnEmptyOptionStops()
    {
        QByteArray standardError;
        const int exitCode
                = TestRegistry::runChild(QStringLiteral("emptyOptionValue"), &standardError);
        QVERIFY(exitCode != 0);
        // Looks for the message anywhere in the output, so other lines from the child do no harm,
        // and prints all of the output if it is absent.
        QVERIFY2(standardError.contains("Tried to access value of unset option"),
                 standardError.constData());
    }

    // Reads three folders into the same variable, passing the same ok and error each time. That
    // works because ok is set by each read and error stays empty until the last one, which fails.
    void folderReadsTheWorkedExample()
    {
        bool ok = true;
        QString error;
        OApiFolder folder = OApiFolder::fromQVariant(
                json(R"({"name": "Reading", "client_data": "{}", "id": "f1", "parent_id": null,
                         "unknown": 5})"),
                &ok, error);
        QVERIFY(ok);
        QVERIFY(error.isEmpty());
        QCOMPARE(folder.name(), QStringLiteral("Reading"));
        QCOMPARE(folder.clientData(), QStringLiteral("{}"));
        QCOMPARE(folder.id(), QStringLiteral("f1"));
        // A key that is present with null counts as having a value, and that value is a null
        // string. A key that is absent, such as created, has no value at all. Code that needs to
        // tell the two apart must ask parentIdHasValue and not look at the string.
        QVERIFY(folder.parentIdHasValue());
        QVERIFY(folder.parentId().isNull());
        QVERIFY(!folder.createdHasValue());
        QVERIFY(!folder.modifiedHasValue());
        QVERIFY(!folder.groupIdHasValue());

        // Conversions to text: true gives a null string, "" stays empty but not null, and the
        // number 7 becomes "7".
        folder = OApiFolder::fromQVariant(json(R"({"name": true, "client_data": "", "id": 7})"),
                                          &ok, error);
        QVERIFY(ok);
        QVERIFY(folder.name().isNull());
        QVERIFY(!folder.clientData().isNull());
        QVERIFY(folder.clientData().isEmpty());
        QCOMPARE(folder.id(), QStringLiteral("7"));

        // A failed read returns a folder with every field unset.
        folder = OApiFolder::fromQVariant(json(R"({"name": "only"})"), &ok, error);
        // Both client_data and id are missing, and client_data is the one reported. The folder's
        // own type name is not in the text, because putting it in front is left to whoever called
        // the reader.
        QVERIFY(!ok);
        QCOMPARE(error, QStringLiteral("Missing-required:client_data"));
        QVERIFY(folder.name().isNull());
        QVERIFY(OApiFolder::toQVariant(folder, false).isEmpty());
    }

    // The folder has three of its seven fields set, so the two forms of the writer must give three
    // keys and seven keys.
    void folderWritesSetKeysOrAllKeys()
    {
        OApiFolder folder;
        folder.setName(QStringLiteral("Reading"));
        folder.setClientData(QStringLiteral("{\"sync_files\":\"sync\"}"));
        folder.setId(QStringLiteral("f1"));

        const QVariantMap plain = OApiFolder::toQVariant(folder, false);
        // QVariantMap keeps its keys sorted, so the expected order is alphabetical and not the
        // order of the setters.
        QCOMPARE(plain.keys(), (QStringList {"client_data", "id", "name"}));
        QCOMPARE(plain.value("name"), QVariant(QStringLiteral("Reading")));

        const QVariantMap withNulls = OApiFolder::toQVariant(folder, true);
        QCOMPARE(withNulls.size(), 7);
        for (const char *key : {"created", "modified", "parent_id", "group_id"}) {
            QVERIFY2(withNulls.contains(key), key);
            // An unset key is present with an invalid variant, which is what becomes null in the
            // JSON text below.
            QVERIFY2(!withNulls.value(key).isValid(), key);
        }
        // client_data holds JSON as plain text, so it is written as a string with its quotes
        // escaped and not as a nested object.
        QCOMPARE(JsonUtils::formatJson(withNulls),
                 QByteArray("{\"client_data\":\"{\\\"sync_files\\\":\\\"sync\\\"}\","
                            "\"created\":null,\"group_id\":null,\"id\":\"f1\","
                            "\"modified\":null,\"name\":\"Reading\",\"parent_id\":null}"));
    }

    // Each level puts its own part in front of the text it got from below. For the fourth folder
    // the record leaves Missing-required:id, the list makes it 3:OApiFolder.Missing-required:id,
    // and the table's check expects OApiFoldersList. before that.
    void errorsNestByPrepending_data()
    {
        // Lists and maps stop at the first bad entry and keep what came before. The map with b, a,
        // c and d is read as a, b, c: it fails at c, writes a and b, and leaves d out although d
        // is valid. A null entry is refused by the list itself, so its text has no OApiFolder in
        // it, whereas the number 5 is refused by the folder's reader.
        CodecCases::addRows({
                {"fourth folder lacks id", "OApiFoldersList",
                 R"([{"name":"a","client_data":"","id":"1"},{"name":"b","client_data":"","id":"2"},
                     {"name":"c","client_data":"","id":"3"},{"name":"d","client_data":""}])",
                 false, "OApiFoldersList.3:OApiFolder.Missing-required:id",
                 R"([{"name":"a","client_data":"","id":"1"},{"name":"b","client_data":"","id":"2"},
                     {"name":"c","client_data":"","id":"3"}])"},
                {"second entry a number", "OApiFoldersList",
                 R"([{"name":"a","client_data":"","id":"1"}, 5])", false,
                 "OApiFoldersList.1:OApiFolder.Not-an-Object",
                 R"([{"name":"a","client_data":"","id":"1"}])"},
                {"null entry carries its index", "OApiFoldersList", "[null]", false,
                 "OApiFoldersList.0:Bad-List-entry", "[]"},
                {"map instead of list", "OApiFoldersList", "{}", false,
                 "OApiFoldersList.Not-a-List", "[]"},
                {"empty list", "OApiFoldersList", "[]", true, "", "[]"},
                {"null map value carries its key", "OApiDocumentStatsEntry",
                 R"({"b": 2, "a": 1, "c": null, "d": 4})", false,
                 "OApiDocumentStatsEntry.c:Bad-Map-entry", R"({"a":1,"b":2})"},
                // Read in key order, not text order: "alpha" fails first.
                {"first failure is the key that sorts first", "OApiDocumentStatsEntry",
                 R"({"zulu": null, "alpha": null})", false,
                 "OApiDocumentStatsEntry.alpha:Bad-Map-entry", "{}"},
                {"map given a list", "OApiDocumentStatsEntry", "[]", false,
                 "OApiDocumentStatsEntry.Not-a-Map", "{}"},
        });
    }
    void errorsNestByPrepending() { CodecCases::checkRow(); }

    // Callers must pass in an empty text if they want just the new message, and must judge success
    // by ok and not by whether the text is empty.
    void readersNeverClearTheCallersText()
    {
        bool ok = true;
        QString error = QStringLiteral("Outer.");
        OApiFoldersList::fromQVariant(json(R"([{"name": "a"}])"), &ok, error);
        QVERIFY(!ok);
        // The old content ends up at the far right with no separator, because the new parts are
        // all put in front of it.
        QCOMPARE(error, QStringLiteral("0:OApiFolder.Missing-required:client_dataOuter."));

        // ok is still false from the failed read, so the check below also shows that a successful
        // read sets it to true.
        error = QStringLiteral("kept");
        OApiFoldersList::fromQVariant(json("[]"), &ok, error);
        QVERIFY(ok);
        QCOMPARE(error, QStringLiteral("kept"));
    }

    // Each row gives the probe one small object, then names the key to look at in the written
    // result. An invalid QVariant as the expected value means that the key must be absent from the
    // output, which is how an unset field shows when nulls are not written.
    void fieldsReadByKind_data()
    {
        // QFETCH in fieldsReadByKind uses these names and types, and the values of each row are
        // streamed in this order, so a change here has to be made in all three places.
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");

        // A valid variant holding a null string. It stands for a field that is set but has no
        // text, as opposed to the empty text expected further down.
        const QVariant nullString = QVariant(QString());
        // Booleans give no text in a string field, although the same values as entries of a string
        // list become "true" and "false".
        QTest::newRow("string given true")
                << QByteArray(R"({"text": true})") << true << QString() << "text" << nullString;
        QTest::newRow("string given false")
                << QByteArray(R"({"text": false})") << true << QString() << "text" << nullString;
        QTest::newRow("string given a number")
                << QByteArray(R"({"text": 42})") << true << QString() << "text" << QVariant("42");
        QTest::newRow("string given an object")
                << QByteArray(R"({"text": {"a": 1}})") << true << QString() << "text" << nullString;
        QTest::newRow("string given an array")
                << QByteArray(R"({"text": [1]})") << true << QString() << "text" << nullString;
        QTest::newRow("string given null")
                << QByteArray(R"({"text": null})") << true << QString() << "text" << nullString;
        QTest::newRow("string given an empty text")
                << QByteArray(R"({"text": ""})") << true << QString() << "text" << QVariant("");
        QTest::newRow("string given a fraction")
                << QByteArray(R"({"text": 2.5})") << true << QString() << "text" << QVariant("2.5");
        // Fractions are rounded, not cut off: 2.6 becomes 3.
        QTest::newRow("int given a fraction")
                << QByteArray(R"({"count": 2.6})") << true << QString() << "count" << QVariant(3);
        // Numbers too large for int wrap round at 32 bits and do not fail: 5000000000 - 4294967296
        // = 705032704.
        QTest::newRow("int given a number beyond int")
                << QByteArray(R"({"count": 5000000000})") << true << QString() << "count"
                << QVariant(705032704);
        QTest::newRow("int given digits") << QByteArray(R"({"count": "123"})") << true << QString()
                                          << "count" << QVariant(123);
        // Text that is no number reads as 0 and the read still succeeds, so a caller cannot tell
        // it from a real 0.
        QTest::newRow("int given letters")
                << QByteArray(R"({"count": "abc"})") << true << QString() << "count" << QVariant(0);
        QTest::newRow("int given null")
                << QByteArray(R"({"count": null})") << true << QString() << "count" << QVariant(0);
        // 4000000000 lies above the largest int, 2147483647, but within uint, so it must come
        // through unwrapped.
        QTest::newRow("unsigned given a number")
                << QByteArray(R"({"size": 4000000000})") << true << QString() << "size"
                << QVariant(uint(4000000000u));
        QTest::newRow("unsigned 64 given digits")
                << QByteArray(R"({"stamp": "1700000000123"})") << true << QString() << "stamp"
                << QVariant(qulonglong(1700000000123ull));
        QTest::newRow("double given text") << QByteArray(R"({"ratio": "0.5"})") << true << QString()
                                           << "ratio" << QVariant(0.5);
        QTest::newRow("double given letters")
                << QByteArray(R"({"ratio": "x"})") << true << QString() << "ratio" << QVariant(0.0);
        // For text, "0", "false" in either case shown and "" give false. Other text gives true,
        // even "no".
        QTest::newRow("bool given \"0\"")
                << QByteArray(R"({"flag": "0"})") << true << QString() << "flag" << QVariant(false);
        QTest::newRow("bool given \"false\"") << QByteArray(R"({"flag": "false"})") << true
                                              << QString() << "flag" << QVariant(false);
        QTest::newRow("bool given \"FALSE\"") << QByteArray(R"({"flag": "FALSE"})") << true
                                              << QString() << "flag" << QVariant(false);
        QTest::newRow("bool given \"\"")
                << QByteArray(R"({"flag": ""})") << true << QString() << "flag" << QVariant(false);
        QTest::newRow("bool given \"no\"")
                << QByteArray(R"({"flag": "no"})") << true << QString() << "flag" << QVariant(true);
        QTest::newRow("bool given 1")
                << QByteArray(R"({"flag": 1})") << true << QString() << "flag" << QVariant(true);
        QTest::newRow("bool given 0")
                << QByteArray(R"({"flag": 0})") << true << QString() << "flag" << QVariant(false);
        QTest::newRow("bool given null") << QByteArray(R"({"flag": null})") << true << QString()
                                         << "flag" << QVariant(false);
        QTest::newRow("bool given an object")
                << QByteArray(R"({"flag": {}})") << true << QString() << "flag" << QVariant(false);
        // From here on null is an error: records, lists and maps insist on their own JSON form,
        // where the plain kinds above turn null into a default.
        QTest::newRow("record given null")
                << QByteArray(R"({"photo": null})") << false << "OApiPhoto.Not-an-Object"
                << "photo" << QVariant();
        QTest::newRow("record given an array")
                << QByteArray(R"({"photo": []})") << false << "OApiPhoto.Not-an-Object"
                << "photo" << QVariant();
        QTest::newRow("list given null")
                << QByteArray(R"({"tags": null})") << false << "OApiTagsList.Not-a-List"
                << "tags" << QVariant();
        QTest::newRow("list given an object")
                << QByteArray(R"({"tags": {}})") << false << "OApiTagsList.Not-a-List"
                << "tags" << QVariant();
        // By itself a list would keep the "a" before the bad entry, but inside a record the
        // failure unsets the whole field.
        QTest::newRow("list with a null entry") << QByteArray(R"({"tags": ["a", null]})") << false
                                                << "OApiTagsList.1:Bad-List-entry"
                                                << "tags" << QVariant();
        // An empty text is an ordinary entry; only null is refused.
        QTest::newRow("list with an empty text entry")
                << QByteArray(R"({"tags": ["", "a"]})") << true << QString() << "tags"
                << QVariant(QVariantList {QString(""), QString("a")});
        QTest::newRow("map with a null entry") << QByteArray(R"({"counts": {"a": 1, "b": null}})")
                                               << false << "OApiDocumentStatsEntry.b:Bad-Map-entry"
                                               << "counts" << QVariant();
        QTest::newRow("map given null")
                << QByteArray(R"({"counts": null})") << false << "OApiDocumentStatsEntry.Not-a-Map"
                << "counts" << QVariant();
        QTest::newRow("enumeration known") << QByteArray(R"({"state": "published"})") << true
                                           << QString() << "state" << QVariant("published");
        // An unknown name fails with State. and nothing after it. The "draft" expected here is not
        // a fallback for the bad value: the record was left unset, and an unset enumeration is
        // written as its first name.
        QTest::newRow("enumeration unknown")
                << QByteArray(R"({"state": "retracted"})") << false << "State."
                << "state" << QVariant("draft");
        // Names must match exactly, including case.
        QTest::newRow("enumeration in other case")
                << QByteArray(R"({"state": "Draft"})") << false << "State."
                << "state" << QVariant("draft");
        QTest::newRow("enumeration given null")
                << QByteArray(R"({"state": null})") << false << "State."
                << "state" << QVariant("draft");
        // A failure anywhere leaves every field of the record unset.
        QTest::newRow("later failure unsets earlier fields")
                << QByteArray(R"({"text": "kept?", "tags": 5})") << false
                << "OApiTagsList.Not-a-List"
                << "text" << QVariant();
    }

    // Reads the row's object as a variant and compares the result with the table, then reads it
    // again from parsed JSON and compares that with the first read.
    void fieldsReadByKind()
    {
        QFETCH(QByteArray, object);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, key);
        QFETCH(QVariant, written);

        // Starts at the opposite of the expected outcome, so a reader that never sets the flag
        // fails the comparison.
        bool readOk = !ok;
        QString readError;
        const CodecProbe probe
                = CodecProbe::fromQVariant(json(object.constData()), &readOk, readError);
        QCOMPARE(readOk, ok);
        QCOMPARE(readError, error);
        // value() gives an invalid variant for a key that is not there, which matches the rows
        // that expect QVariant().
        const QVariant actual = CodecProbe::toQVariant(probe, false).value(key);
        QCOMPARE(actual, written);
        // QString treats a null and an empty string as equal, so the comparison above would let
        // one pass for the other.
        if (written.userType() == QMetaType::QString)
            QCOMPARE(actual.toString().isNull(), written.toString().isNull());

        // Read straight from the parsed JSON, every kind comes out the same.
        bool jsonOk = !ok;
        QString jsonError;
        const CodecProbe fromJson
                = CodecProbe::fromJson(JsonUtils::parseJson(object), &jsonOk, jsonError);
        QCOMPARE(jsonOk, readOk);
        QCOMPARE(jsonError, readError);
        // Written with nulls, so that all ten fields are compared and not just the one the row
        // names.
        QVERIFY(sameVariant(CodecProbe::toQVariant(fromJson, true),
                            CodecProbe::toQVariant(probe, true)));
    }

    // Accessors may be called on unset fields and return a default: null text, zero, false, an
    // empty record or list, the first enumerator. Since Draft is also a real value, only
    // stateHasValue tells an unset state from a chosen one.
    void probeAccessorsGiveDefaultsWhenUnset()
    {
        const CodecProbe probe;
        QVERIFY(probe.text().isNull());
        QCOMPARE(probe.count(), 0);
        QCOMPARE(probe.stamp(), quint64(0));
        QCOMPARE(probe.ratio(), 0.0);
        QCOMPARE(probe.flag(), false);
        QVERIFY(!probe.photo().squareHasValue());
        QVERIFY(probe.tags().isEmpty());
        QCOMPARE(probe.state(), CodecProbe::Draft);
        QVERIFY(!probe.stateHasValue());

        CodecProbe set;
        set.setState(CodecProbe::Published);
        // Two to the power of 60 does not fit in 32 bits, so any narrowing on the way to the
        // variant would change it.
        set.setStamp(quint64(1) << 60);
        QCOMPARE(set.state(), CodecProbe::Published);
        const QVariantMap written = CodecProbe::toQVariant(set, false);
        // The stored type is checked as well as the number, since toULongLong would also convert
        // from other numeric types.
        QCOMPARE(written.value("stamp").userType(), int(QMetaType::ULongLong));
        QCOMPARE(written.value("stamp").toULongLong(), quint64(1) << 60);
        QCOMPARE(written.value("state"), QVariant("published"));
    }

    // Covers the cases where a writer's output does not follow from the writeNulls switch alone:
    // nested records, enumerations, lists and maps.
    void writersFollowTheirOwnRules()
    {
        CodecProbe probe;
        OApiPhoto photo;
        photo.setSquare(QStringLiteral("s.png"));
        probe.setPhoto(photo);
        OApiTagsList tags;
        // A null string goes in as the second tag and has to come out as an entry of its own, not
        // be dropped.
        tags << QStringLiteral("x") << QString();
        probe.setTags(tags);

        // Nested records never write nulls; every other unset field is null,
        // but an unset enumeration is written as enumerator 0's string.
        const QVariantMap withNulls = CodecProbe::toQVariant(probe, true);
        QCOMPARE(withNulls.size(), 10);
        QCOMPARE(withNulls.value("photo").toMap(), (QVariantMap {{"square", "s.png"}}));
        QCOMPARE(withNulls.value("state"), QVariant("draft"));
        QVERIFY(!withNulls.value("text").isValid());
        QVERIFY(!withNulls.value("counts").isValid());
        QCOMPARE(withNulls.value("tags").toList(), (QVariantList {"x", QString()}));

        // Even with nulls off and nothing set, the state key is written, so a record with an
        // enumeration never gives an empty map.
        const QVariantMap plain = CodecProbe::toQVariant(CodecProbe(), false);
        QCOMPARE(plain, (QVariantMap {{"state", "draft"}}));

        // List writers take no switch: each folder is written without nulls.
        OApiFolder folder;
        folder.setName(QStringLiteral("n"));
        const QVariantList folders = OApiFoldersList::toQVariant(OApiFoldersList {folder});
        QCOMPARE(folders, (QVariantList {QVariantMap {{"name", "n"}}}));

        // A statistics breakdown is written in key order, whatever the insertion order.
        OApiDocumentStatsEntry entry;
        // Inserted as Physics, Biology, Chemistry and expected back in alphabetical order.
        entry.insert(QStringLiteral("Physics"), 3);
        entry.insert(QStringLiteral("Biology"), 5);
        entry.insert(QStringLiteral("Chemistry"), 1);
        QCOMPARE(JsonUtils::formatJson(OApiDocumentStatsEntry::toQVariant(entry)),
                 QByteArray(R"({"Biology":5,"Chemistry":1,"Physics":3})"));
    }

    // Scalar entries all turn into text, so 7 becomes "7" and true becomes "true". Arrays and
    // objects become null strings but keep their place, which leaves the size at six and the later
    // indexes unshifted.
    void stringListsTakeTheTextOfEveryEntry()
    {
        bool ok = false;
        QString error;
        const OApiClassesList classes = OApiClassesList::fromQVariant(
                json(R"(["a", true, false, 7, [1], {"b": 1}])"), &ok, error);
        QVERIFY(ok);
        QCOMPARE(classes.size(), 6);
        QCOMPARE(classes.at(1), QStringLiteral("true"));
        QCOMPARE(classes.at(2), QStringLiteral("false"));
        QCOMPARE(classes.at(3), QStringLiteral("7"));
        QVERIFY(classes.at(4).isNull());
        QVERIFY(classes.at(5).isNull());
        // Adds an empty text to the earlier entries and checks that reading parsed JSON and
        // reading variants give the same list.
        const QByteArray mixed = R"(["a", true, false, 7, [1], {"b": 1}, ""])";
        const OApiClassesList fromJson
                = OApiClassesList::fromJson(JsonUtils::parseJson(mixed), &ok, error);
        QVERIFY(ok);
        QVERIFY(sameVariant(OApiClassesList::toQVariant(fromJson),
                            OApiClassesList::toQVariant(OApiClassesList::fromQVariant(
                                    json(mixed.constData()), &ok, error))));

        // A string-list variant is no JSON array.
        OApiClassesList::fromQVariant(QVariant(QStringList {"a"}), &ok, error);
        QVERIFY(!ok);
        // The text is exactly this because the three reads before it succeeded and left error
        // empty.
        QCOMPARE(error, QStringLiteral("Not-a-List"));
    }

    // A record can be stored in a QVariant and taken out again with its fields, under its plain
    // class name as the type name.
    void recordsTravelInVariants()
    {
        OApiFolder folder;
        folder.setId(QStringLiteral("f1"));
        const QVariant carried = QVariant::fromValue(folder);
        QCOMPARE(QMetaType::typeName(carried.userType()), "OApiFolder");
        QCOMPARE(carried.value<OApiFolder>().id(), QStringLiteral("f1"));
    }
};

// The generated code included next needs OApiCodecTest to be complete, so it stays at the end.
CORVANTA_TEST_CLASS(OApiCodecTest)
#include "tst_OApiCodec.moc"
