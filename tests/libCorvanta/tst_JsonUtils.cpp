#include "common/TestRegistry.h"

#include "libCorvanta/JsonUtils.h"

#include <QtTest>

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
        bool parsed = !ok;
        const QVariant value = JsonUtils::parse(json, &parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(value, expected);
        QCOMPARE(value.userType(), expected.userType());
    }

    // What the parser says and where it stopped, in the text as given.
    void parseErrorText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("valid object") << QByteArray("{\"a\":1}") << QString();
        QTest::newRow("valid scalar") << QByteArray("42") << QString();
        QTest::newRow("cut off") << QByteArray("{\"a\":") << "unterminated object at offset 5";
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

    void formatRoundTrip()
    {
        const QVariantMap value{{"title", QStringLiteral("Über \"quotes\"\n")},
                                {"list", QVariantList{1, QStringLiteral("two"), QVariant()}},
                                {"nested", QVariantMap{{"flag", false}}}};
        const QByteArray compact = JsonUtils::formatJson(value);
        QCOMPARE(QString::fromUtf8(compact),
                 QStringLiteral("{\"list\":[1,\"two\",null],\"nested\":{\"flag\":false},"
                                "\"title\":\"Über \\\"quotes\\\"\\n\"}"));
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
        JsonUtils::insertIfNotEmpty(map, QStringLiteral("empty"), QString());
        JsonUtils::insertIfNotEmpty(map, QStringLiteral("full"), QStringLiteral("x"));
        QCOMPARE(map, (QVariantMap{{"full", "x"}}));
    }
};

CORVANTA_TEST_CLASS(JsonUtilsTest)
#include "tst_JsonUtils.moc"
