#include "common/TestRegistry.h"

#include "data/BibtexCitationKeys.h"

#include <QtTest>

class BibtexCitationKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void sanitiseKeyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");

        QTest::newRow("plain") << "Stone2004"
                               << "Stone2004";
        QTest::newRow("accents reduced, hyphen kept")
                << QString::fromUtf8("Égaré-Réunï1999") << "Egare-Reuni1999";
        QTest::newRow("Latin-1 letter without decomposition kept")
                << QString::fromUtf8("Straß") << QString::fromUtf8("Straß");
        QTest::newRow("forbidden characters")
                << QString::fromUtf8("a b\nc\td\re'f\"g#h(i)j{k}l,m=n") << "abcdefghijklmn";
        QTest::newRow("ligature, superscript, fraction") << QString::fromUtf8("ﬁx²½y") << "xy";
        QTest::newRow("non-breaking space") << QString::fromUtf8("Van\u00a0Dyke") << "VanDyke";
        QTest::newRow("nul") << QString(QChar(0)) + "Nul"
                             << "Nul";
        QTest::newRow("Greek with year keeps the year")
                << QString::fromUtf8("Παπαδόπουλος2010") << "2010";
        QTest::newRow("Greek only") << QString::fromUtf8("Παπαδόπουλος") << "Unknown";
        QTest::newRow("empty") << ""
                               << "Unknown";
    }

    void sanitiseKeyName()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(BibtexCitationKeys::sanitiseKeyName(name), key);
    }

    void forbiddenCharacters()
    {
        QCOMPARE(BibtexCitationKeys::CharsNotAllowedInKeyNames.size(), 13);
    }
};

CORVANTA_TEST_CLASS(BibtexCitationKeysTest)
#include "tst_BibtexCitationKeys.moc"
