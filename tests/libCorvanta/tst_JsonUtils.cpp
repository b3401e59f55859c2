/*
 * Checks JSON parsing, error texts, size bounds, formatting and lookup by path. Slots with a
 * "_data" partner run once for each row that partner adds. The bounds are tested from two sides:
 * fixed rows against the limits of jsonUtilsSmallBounds, and random texts whose parsed tree
 * JsonUtilsBuilt measures, to be compared with what boundExceeded counts on the raw text. Both
 * sides must count alike: containers are values too, member names count as text but not as values,
 * and text is measured in UTF-16 units.
 */
#include "common/TestRegistry.h"

#include "common/TestSeed.h"
#include "libCorvanta/JsonUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Limits low enough for short literals to reach and pass. Each named member holds its own limit
// and the words that follow "more than N" in the refusal. "items" is stricter than the general
// list limit (2 against 3) and "code" is looser than the general text limit (8 against 5), so the
// rows can show that a named limit takes the general one's place in both directions.
JsonUtils::Bounds jsonUtilsSmallBounds()
{
    JsonUtils::Bounds bounds;
    bounds.values = 8;
    bounds.depth = 3;
    bounds.listLength = 3;
    bounds.textLength = 5;
    bounds.members = {{QStringLiteral("items"), 2, QStringLiteral("items in one list")},
                      {QStringLiteral("code"), 8, QStringLiteral("characters in one code")}};
    return bounds;
}

// What QJsonDocument built: its values, deepest nesting, longest list and
// longest string (member names included), as the bounds count them.
struct JsonUtilsBuilt
{
    int values = 0;
    int depth = 0;
    int list = 0;
    int text = 0;

    // The level is the depth a container at this place would have, so the walk starts at 1 and a
    // scalar leaves the depth alone. For {"a":{"b":[1]}} the two objects and the list give depth
    // 3, and with the number 4 values.
    void count(const QJsonValue &value, int level)
    {
        ++values;
        // QString::size() counts UTF-16 units, so a character outside the first plane adds two,
        // just as the bounds count it.
        if (value.isString())
            text = qMax(text, value.toString().size());
        if (value.isArray()) {
            depth = qMax(depth, level);
            const QJsonArray array = value.toArray();
            list = qMax(list, array.size());
            for (const QJsonValue &element : array)
                count(element, level + 1);
        } else if (value.isObject()) {
            depth = qMax(depth, level);
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                text = qMax(text, it.key().size());
                count(it.value(), level + 1);
            }
        }
    }
};

// Random JSON text of the kinds a request body holds: nested objects and
// lists, escapes, accents and characters outside the first plane.
QByteArray jsonUtilsRandomText(QRandomGenerator *random, int level)
{
    // Past level 5 only the scalar kinds 0 to 2 can be drawn, which ends the recursion: containers
    // sit at levels 0 to 5, at most six inside each other.
    const int kind = level > 5 ? int(random->bounded(3)) : int(random->bounded(5));
    // The escaped and the raw é are 6 and 2 bytes long but one character each, and the four-byte
    // piece is two UTF-16 units, so a count of bytes would not agree with the parsed string.
    const char *const pieces[]
            = {"a", "\\u00e9", "\xc3\xa9", "\xf0\x9f\x98\x80", "\\n", "\\\"", " "};
    switch (kind) {
    case 0:
        return QByteArray::number(int(random->bounded(1000)) - 500);
    case 1:
        return random->bounded(2) ? "true" : "null";
    case 2: {
        QByteArray text = "\"";
        for (int i = int(random->bounded(12)); i > 0; --i)
            text += pieces[random->bounded(7)];
        return text + '"';
    }
    case 3: {
        QByteArray list = "[ ";
        // Counting down makes i equal to 1 on the last element, which is how the comma is left out
        // there. With no elements the text is "[ ]", a list whose blank must not be counted as an
        // element.
        for (int i = int(random->bounded(6)); i > 0; --i)
            list += jsonUtilsRandomText(random, level + 1) + (i > 1 ? " ," : "");
        return list + "]";
    }
    default: {
        QByteArray object = "{";
        for (int i = int(random->bounded(5)); i > 0; --i) {
            // The index at the end keeps the names of one object distinct, even when the escaped
            // and the raw é are both drawn. QJsonObject keeps one member for equal names, so a
            // duplicate would make the tree smaller than the text.
            object += "\"k" + QByteArray(pieces[random->bounded(4)]) + QByteArray::number(i)
                    + "\": " + jsonUtilsRandomText(random, level + 1) + (i > 1 ? "," : "");
        }
        return object + "}";
    }
    }
}

} // namespace

class JsonUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("expected");
        // Whole numbers come back as 64-bit integers.
        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":\"x\"}") << true
                                << QVariant(QVariantMap {{"a", qlonglong(1)},
                                                         {"b", QStringLiteral("x")}});
        QTest::newRow("array") << QByteArray("[1,2.5]") << true
                               << QVariant(QVariantList {qlonglong(1), 2.5});
        QTest::newRow("string scalar")
                << QByteArray("\"text\"") << true << QVariant(QStringLiteral("text"));
        QTest::newRow("number scalar") << QByteArray("42") << true << QVariant(qlonglong(42));
        QTest::newRow("true") << QByteArray("true") << true << QVariant(true);
        // One letter is written as an escape and the other as raw UTF-8 bytes; both must decode in
        // the same string.
        QTest::newRow("unicode") << QByteArray("\"Gr\\u00fc\xc3\x9f\"") << true << QVariant(QStringLiteral("Grüß"));
        QTest::newRow("truncated") << QByteArray("{\"a\":") << false << QVariant();
        QTest::newRow("empty") << QByteArray() << false << QVariant();
        QTest::newRow("two values") << QByteArray("1,2") << false << QVariant();
    }

    void parse()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QVariant, expected);
        // Starts as the opposite of the expected result, so a parse that never writes the flag
        // fails the comparison.
        bool parsed = !ok;
        const QVariant value = JsonUtils::parse(json, &parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(value, expected);
        // Comparing QVariants converts between number types, so an int 42 would equal the expected
        // 64-bit 42; the type needs its own check.
        QCOMPARE(value.userType(), expected.userType());
    }

    // What the parser says and where it stopped, in the text as given.
    void parseErrorText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // An empty text stands for valid JSON, and a bare scalar is valid too.
        QTest::newRow("valid object") << QByteArray("{\"a\":1}") << QString();
        QTest::newRow("valid scalar") << QByteArray("42") << QString();
        QTest::newRow("cut off") << QByteArray("{\"a\":") << "unterminated object at offset 5";
        // The closing brace is at index 14 and the offset told is 15, just behind the character
        // that was refused. The HTML row is alike: "<" at index 0 gives offset 1.
        QTest::newRow("missing value")
                << QByteArray("{\"a\": 1, \"b\": }") << "object is missing after a comma at offset 15";
        QTest::newRow("page of HTML")
                << QByteArray("<html><body>Bad gateway</body></html>") << "illegal value at offset 1";
        QTest::newRow("unterminated string")
                << QByteArray("[\"abc") << "unterminated string at offset 6";
    }

    void parseErrorText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(JsonUtils::parseErrorText(json), text);
    }

    void parseObjectRejectsNonObjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // The object must have a member: the test expects an empty map exactly when parsing fails,
        // which "{}" would contradict.
        QTest::newRow("object") << QByteArray("{\"k\":[1]}") << true;
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("scalar") << QByteArray("1") << false;
        QTest::newRow("garbage") << QByteArray("{k:1}") << false;
    }

    void parseObjectRejectsNonObjects()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        bool parsed = !ok;
        const QVariantMap map = JsonUtils::parseObject(json, &parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(map.isEmpty(), !ok);
        // A null flag pointer is allowed.
        QCOMPARE(JsonUtils::parseObject(json).isEmpty(), !ok);
    }

    // What a body may hold is counted on its text, before the parser builds
    // a tree many times its size.
    void boundExceeded_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("refusal");
        // The list of 3 and the text of 5 sit exactly on their limits, which are inclusive; the
        // values come to 6 of 8.
        QTest::newRow("within") << QByteArray("{\"a\":[1,2,3],\"b\":\"abcde\"}") << QString();
        QTest::newRow("spaces everywhere")
                << QByteArray(" {\n \"a\" :\t[ 1 , 2 ] , \"b\" : { } } ") << QString();
        // The outer object, two lists and six numbers make 9 values, though each list alone is
        // within its limit.
        QTest::newRow("values in all")
                << QByteArray("{\"a\":[1,2,3],\"b\":[4,5,6]}") << "more than 8 values";
        // Empty containers count as well: the outer object, two lists with two empty lists each,
        // and two empty objects make 9.
        QTest::newRow("values of empty containers")
                << QByteArray("{\"a\":[[],[]],\"b\":{},\"c\":[[],[]],\"d\":{}}")
                << "more than 8 values";
        QTest::newRow("one list too long")
                << QByteArray("{\"a\":[1,2,3,4]}") << "a list of more than 3 elements";
        QTest::newRow("nested at the bound") << QByteArray("{\"a\":{\"b\":[1]}}") << QString();
        QTest::newRow("nested past it")
                << QByteArray("{\"a\":{\"b\":[[]]}}") << "nested more than 3 deep";
        QTest::newRow("text too long")
                << QByteArray("[\"abcdef\"]") << "a text of more than 5 characters";
        QTest::newRow("member name too long")
                << QByteArray("{\"abcdef\":1}") << "a text of more than 5 characters";
        // Five characters written in 18 bytes: two six-byte escapes and three of two bytes.
        QTest::newRow("escapes are one character each")
                << QByteArray("[\"\\u00e9\\u00e9\\\"\\n\\\\\"]") << QString();
        QTest::newRow("accents are one character each")
                << QByteArray("[\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"]") << QString();
        QTest::newRow("six accents")
                << QByteArray("[\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"]")
                << "a text of more than 5 characters";
        // Each of these is a surrogate pair in UTF-16, so three of them count as 6 against the
        // limit of 5.
        QTest::newRow("characters past the first plane are two")
                << QByteArray("[\"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\"]")
                << "a text of more than 5 characters";
        QTest::newRow("a named list has its own bound")
                << QByteArray("{\"items\":[1,2,3]}") << "more than 2 items in one list";
        QTest::newRow("a named list spelt with escapes")
                << QByteArray("{\"it\\u0065ms\":[1,2,3]}") << "more than 2 items in one list";
        // The list would be the fourth container, so it is refused for its depth as it opens,
        // before its third item can break the limit for "items".
        QTest::newRow("a named list deep inside")
                << QByteArray("[{\"x\":{\"items\":[1,2,3]}}]") << "nested more than 3 deep";
        // The name covers just the list directly under it. That one has a single element, while
        // the inner list of 4 is held to the general limit of 3.
        QTest::newRow("the same name on a list in a list")
                << QByteArray("{\"items\":[[1,2,3,4]]}") << "a list of more than 3 elements";
        QTest::newRow("a named text has its own bound")
                << QByteArray("{\"code\":\"abcdefgh\"}") << QString();
        QTest::newRow("a named text past it")
                << QByteArray("{\"code\":\"abcdefghi\"}") << "more than 8 characters in one code";
        // The colon is missing, so the scan stops there without a refusal and never counts the
        // brackets behind it, which would go past depth 3. Reporting the fault is left to the
        // parser.
        QTest::newRow("malformed text is the parser's")
                << QByteArray("{\"a\" 1, [[[[[[[[[[[[") << QString();
        QTest::newRow("cut short") << QByteArray("{\"a\":[1,2") << QString();
        QTest::newRow("cut inside an escape") << QByteArray("[\"\\u00") << QString();
        // The fourth element breaks the list limit before the scan gets to the doubled comma, so
        // the refusal wins over the fault.
        QTest::newRow("a bound before the fault")
                << QByteArray("[1,2,3,4,5,,]") << "a list of more than 3 elements";
    }

    void boundExceeded()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, refusal);
        QCOMPARE(JsonUtils::boundExceeded(json, jsonUtilsSmallBounds()), refusal);
    }

    // Texts scanned with one tally are bounded together.
    void boundsOverSeveralTexts()
    {
        JsonUtils::Tally tally;
        const QByteArray list("{\"items\":[1,2]}");
        QCOMPARE(JsonUtils::boundExceeded(list, jsonUtilsSmallBounds(), &tally), QString());
        // The object, its list and two numbers make 4. The second scan brings the tally to 8,
        // still on the limit, and the lone "[]" after it is the ninth value.
        QCOMPARE(tally.values, 4);
        QCOMPARE(JsonUtils::boundExceeded(list, jsonUtilsSmallBounds(), &tally), QString());
        QCOMPARE(tally.values, 8);
        // The tally sums the items of both texts to 4 although the limit for "items" is 2 and both
        // scans passed: that limit is for one list, not for the sum.
        QCOMPARE(tally.elements.value(QStringLiteral("items")), 4);
        QCOMPARE(JsonUtils::boundExceeded("[]", jsonUtilsSmallBounds(), &tally),
                 QStringLiteral("more than 8 values"));
    }

    // The counts agree with the tree QJsonDocument builds from the same
    // text: each bound set to what the tree holds passes, one less refuses.
    void boundsCountWhatTheParserBuilds()
    {
        TestSeed seed;
        for (int round = 0; round < 300; ++round) {
            const QByteArray json = jsonUtilsRandomText(seed.random(), 0);
            bool ok = false;
            const QJsonValue parsed = JsonUtils::parseJson(json, &ok);
            QVERIFY2(ok, json.constData());
            JsonUtilsBuilt built;
            built.count(parsed, 1);
            JsonUtils::Bounds bounds;
            bounds.values = built.values;
            // A bare scalar has depth 0. The limit is kept at 1 for it, and the loop below leaves
            // that limit alone in this case.
            bounds.depth = qMax(1, built.depth);
            bounds.listLength = built.list;
            bounds.textLength = built.text;
            JsonUtils::Tally tally;
            QVERIFY2(JsonUtils::boundExceeded(json, bounds, &tally).isEmpty(),
                     (json + ' ' + seed.replayText()).constData());
            QCOMPARE(tally.values, built.values);
            // Lowers one limit at a time through its address and puts it back before the next, so
            // a refusal can come only from the limit that is one short. No tally is passed, so
            // each scan counts from zero.
            for (int *bound :
                 {&bounds.values, &bounds.depth, &bounds.listLength, &bounds.textLength}) {
                // A measure of 0, such as the text length of a document without strings, leaves
                // nothing to take away.
                if (*bound == 0 || (bound == &bounds.depth && built.depth == 0))
                    continue;
                --*bound;
                QVERIFY2(!JsonUtils::boundExceeded(json, bounds).isEmpty(),
                         (json + ' ' + seed.replayText()).constData());
                ++*bound;
            }
        }
    }

    void formatRoundTrip()
    {
        // QVariantMap is sorted by key, so the output begins with "list" whatever the order of
        // insertion here.
        const QVariantMap value{{"title", QStringLiteral("Über \"quotes\"\n")},
                                {"list", QVariantList{1, QStringLiteral("two"), QVariant()}},
                                {"nested", QVariantMap{{"flag", false}}}};
        const QByteArray compact = JsonUtils::formatJson(value);
        QCOMPARE(QString::fromUtf8(compact),
                 QStringLiteral("{\"list\":[1,\"two\",null],\"nested\":{\"flag\":false},"
                                "\"title\":\"Über \\\"quotes\\\"\\n\"}"));
        // The indented form ends with a line break and the compact one does not.
        const QByteArray indented = JsonUtils::formatJson(value, true);
        QCOMPARE(QString::fromUtf8(indented),
                 QStringLiteral("{\n"
                                "    \"list\": [\n"
                                "        1,\n"
                                "        \"two\",\n"
                                "        null\n"
                                "    ],\n"
                                "    \"nested\": {\n"
                                "        \"flag\": false\n"
                                "    },\n"
                                "    \"title\": \"Über \\\"quotes\\\"\\n\"\n"
                                "}\n"));
        for (const QByteArray &json : {compact, indented}) {
            bool ok = false;
            const QVariantMap back = JsonUtils::parseObject(json, &ok);
            QVERIFY(ok);
            QCOMPARE(back.value(QStringLiteral("title")),
                     QVariant(QStringLiteral("Über \"quotes\"\n")));
            // The types change on the way: the int comes back as a 64-bit integer, and the invalid
            // QVariant, written as null, comes back as a variant holding nullptr.
            QCOMPARE(back.value(QStringLiteral("list")),
                     QVariant(QVariantList {qlonglong(1), QStringLiteral("two"),
                                            QVariant::fromValue(nullptr)}));
            QCOMPARE(back.value(QStringLiteral("nested")), QVariant(QVariantMap {{"flag", false}}));
        }
        QCOMPARE(JsonUtils::formatJson(QStringLiteral("a\"b")), QByteArray("\"a\\\"b\""));
        QCOMPARE(JsonUtils::formatJson(3), QByteArray("3"));
    }

    void prettify()
    {
        QCOMPARE(JsonUtils::prettify("{\"a\":{\"b\":1}}"),
                 QByteArray("{\n    \"a\": {\n        \"b\": 1\n    }\n}\n"));
        QVERIFY(JsonUtils::prettify("not json").isEmpty());
        // The second argument cuts the result: the full text would be 26 bytes, and the 5 that
        // stay are no longer valid JSON.
        QCOMPARE(JsonUtils::prettify("{\"a\":\"0123456789\"}", 5).size(), 5);
    }

    void valueAtPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("top") << "top" << QVariant(QStringLiteral("t"));
        QTest::newRow("nested") << "corvanta.formattedCitation" << QVariant(QStringLiteral("(Smith 2001)"));
        QTest::newRow("missing leaf") << "corvanta.other" << QVariant();
        QTest::newRow("missing branch") << "none.formattedCitation" << QVariant();
        // "top" holds a string, so there is nothing to descend into, and the lookup gives an
        // invalid QVariant just as for a missing name.
        QTest::newRow("through a scalar") << "top.x" << QVariant();
    }

    void valueAtPath()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        const QVariantMap map = JsonUtils::parseObject(
            QByteArray("{\"top\":\"t\",\"corvanta\":{\"formattedCitation\":\"(Smith 2001)\"}}"));
        QCOMPARE(JsonUtils::getValueAtPath(map, path), expected);
    }

    void smallBuilders()
    {
        QCOMPARE(JsonUtils::fromKeyValue(QStringLiteral("k"), 5), (QVariantMap{{"k", 5}}));
        QVariantMap map;
        // An empty value leaves the key out altogether instead of storing an empty string under
        // it.
        JsonUtils::insertIfNotEmpty(map, QStringLiteral("empty"), QString());
        JsonUtils::insertIfNotEmpty(map, QStringLiteral("full"), QStringLiteral("x"));
        QCOMPARE(map, (QVariantMap{{"full", "x"}}));
    }
};

CORVANTA_TEST_CLASS(JsonUtilsTest)
#include "tst_JsonUtils.moc"
