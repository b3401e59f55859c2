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
        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":\"x\"}") << true
                                << QVariant(QVariantMap{{"a", 1}, {"b", "x"}});
        QTest::newRow("array") << QByteArray("[1,2]") << true << QVariant(QVariantList{1, 2});
        QTest::newRow("string scalar") << QByteArray("\"text\"") << true << QVariant("text");
        QTest::newRow("number scalar") << QByteArray("42") << true << QVariant(42);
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
        QCOMPARE(value.isValid(), ok);
        if (ok) {
            // Numbers come back as doubles; compare through JSON text.
            QCOMPARE(JsonUtils::formatJson(value), JsonUtils::formatJson(expected));
        }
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
        for (bool indented : {false, true}) {
            const QByteArray json = JsonUtils::formatJson(value, indented);
            QCOMPARE(json.contains('\n'), indented);
            bool ok = false;
            QCOMPARE(JsonUtils::parseObject(json, &ok), JsonUtils::parseObject(JsonUtils::formatJson(value), &ok));
            QVERIFY(ok);
            QCOMPARE(JsonUtils::getValueAtPath(JsonUtils::parseObject(json), QStringLiteral("title")).toString(),
                     QStringLiteral("Über \"quotes\"\n"));
        }
        QCOMPARE(JsonUtils::formatJson(QStringLiteral("a\"b")), QByteArray("\"a\\\"b\""));
        QCOMPARE(JsonUtils::formatJson(3), QByteArray("3"));
    }

    void prettify()
    {
        const QByteArray pretty = JsonUtils::prettify("{\"a\":{\"b\":1}}");
        QVERIFY(pretty.contains("\n"));
        QCOMPARE(JsonUtils::parseObject(pretty), JsonUtils::parseObject(QByteArray("{\"a\":{\"b\":1}}")));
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
