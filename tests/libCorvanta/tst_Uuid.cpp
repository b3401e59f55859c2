#include "common/TestRegistry.h"

#include "libCorvanta/CaseInsensitiveString.h"
#include "libCorvanta/Uuid.h"

#include <QHash>
#include <QRegularExpression>
#include <QtTest>

class UuidTest : public QObject
{
    Q_OBJECT

private slots:
    void textForms()
    {
        const Corvanta::Uuid uuid = Corvanta::Uuid::createUuid();
        QVERIFY(!uuid.isNull());
        const QString braced = uuid.toString(Corvanta::Uuid::WithCurlyBrackets);
        const QString bare = uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets);
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                    .match(braced)
                    .hasMatch());
        QCOMPARE(bare.size(), 36);
        QCOMPARE(braced, QLatin1Char('{') + bare + QLatin1Char('}'));
        QCOMPARE(uuid.toString(static_cast<Corvanta::Uuid::StringFormat>(0)), braced);
        QCOMPARE(uuid.toString(static_cast<Corvanta::Uuid::StringFormat>(1)), bare);
        QVERIFY(Corvanta::Uuid::createUuid() != uuid);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bare"); // null when the text is no uuid
        const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        QTest::newRow("braced") << "{0f8fad5b-d9cb-469f-a165-70867728950e}" << uuid;
        QTest::newRow("bare") << "0f8fad5b-d9cb-469f-a165-70867728950e" << uuid;
        QTest::newRow("upper case") << "0F8FAD5B-D9CB-469F-A165-70867728950E" << uuid;
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("one brace") << "{0f8fad5b-d9cb-469f-a165-70867728950e" << QString();
        QTest::newRow("short") << "0f8fad5b-d9cb-469f-a165-70867728950" << QString();
        QTest::newRow("not hex") << "0f8fad5b-d9cb-469f-a165-70867728950g" << QString();
        QTest::newRow("no hyphens") << "0f8fad5bd9cb469fa16570867728950e" << QString();
        QTest::newRow("trailing text") << "0f8fad5b-d9cb-469f-a165-70867728950e x" << QString();
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, bare);
        const bool valid = !bare.isNull();
        bool ok = !valid;
        const Corvanta::Uuid uuid = Corvanta::Uuid::fromString(text, &ok);
        QCOMPARE(ok, valid);
        QCOMPARE(uuid.isNull(), !valid);
        if (valid) {
            QCOMPARE(uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets), bare);
            QCOMPARE(uuid.toString(Corvanta::Uuid::WithCurlyBrackets),
                     QLatin1Char('{') + bare + QLatin1Char('}'));
        }
    }

    void curlyBrackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        QTest::newRow("bare") << "abc" << "{abc}" << "abc";
        QTest::newRow("braced") << "{abc}" << "{abc}" << "abc";
        QTest::newRow("empty") << "" << "{}" << "";
        QTest::newRow("half") << "{abc" << "{{abc}" << "{abc";
    }

    void curlyBrackets()
    {
        QFETCH(QString, text);
        QFETCH(QString, added);
        QFETCH(QString, removed);
        QCOMPARE(Corvanta::Uuid::addCurlyBrackets(text), added);
        QCOMPARE(Corvanta::Uuid::removeCurlyBrackets(text), removed);
    }

    void caseInsensitiveString()
    {
        const Corvanta::CaseInsensitiveString a(QStringLiteral("Corvanta-Count"));
        const Corvanta::CaseInsensitiveString b("corvanta-COUNT");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(a.toString(), QStringLiteral("Corvanta-Count"));
        QVERIFY(Corvanta::CaseInsensitiveString("apple") < Corvanta::CaseInsensitiveString("Banana"));
        QVERIFY(!(Corvanta::CaseInsensitiveString("Banana") < Corvanta::CaseInsensitiveString("apple")));

        QHash<Corvanta::CaseInsensitiveString, QString> headers;
        headers.insert(QStringLiteral("Link"), QStringLiteral("<next>"));
        QCOMPARE(headers.value(QStringLiteral("LINK")), QStringLiteral("<next>"));
    }
};

CORVANTA_TEST_CLASS(UuidTest)
#include "tst_Uuid.moc"
