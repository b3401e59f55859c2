#include "common/TestRegistry.h"

#include "libCorvanta/Version.h"

#include <QtTest>

class VersionTest : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("three parts") << "1.19.8" << true << "1.19.8";
        QTest::newRow("two parts") << "1.19" << true << "1.19.0";
        QTest::newRow("one part") << "2" << true << "2.0.0";
        QTest::newRow("surrounding blanks") << " 1.2.3 " << true << "1.2.3";
        QTest::newRow("four parts") << "1.2.3.4" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("empty part") << "1..3" << false << "";
        QTest::newRow("letters") << "1.2.3-beta" << false << "";
        QTest::newRow("sign") << "+1.2.3" << false << "";
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, normalised);
        const Version version(text);
        QCOMPARE(version.isValid(), valid);
        QCOMPARE(version.toString(), normalised);
    }

    void ordering_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("patch") << "1.2.3" << "1.2.4";
        QTest::newRow("numeric, not text") << "1.9.0" << "1.10.0";
        QTest::newRow("major wins") << "1.99.99" << "2.0.0";
        QTest::newRow("invalid first") << "garbage" << "0.0.0";
    }

    void ordering()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        QVERIFY(Version(lower) < Version(higher));
        QVERIFY(Version(higher) > Version(lower));
        QVERIFY(Version(lower) != Version(higher));
    }

    void equalityIgnoresMissingParts()
    {
        QCOMPARE(Version(QStringLiteral("1.19")), Version(1, 19, 0));
        QCOMPARE(Version(QStringLiteral("3.0.1")).majorVersion(), 3);
    }
};

CORVANTA_TEST_CLASS(VersionTest)
#include "tst_Version.moc"
