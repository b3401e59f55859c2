/*
 * Checks how a citation key is made from a family name and a year, and how it is kept unique.
 * sanitiseKeyName() reduces a name to the characters a key may hold; generateCitationKey() picks
 * the person, adds the year and, if the key is taken, a letter suffix. The caller's set of used
 * keys is both read and extended by each call, so later keys depend on earlier ones.
 */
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
        // Not every letter outside ASCII is dropped or reduced: this one has no base letter to
        // fall back on and stays as it is.
        QTest::newRow("Latin-1 letter without decomposition kept")
                << QString::fromUtf8("Straß") << QString::fromUtf8("Straß");
        // Thirteen different characters stand between the fourteen letters a to n, and each
        // vanishes without a replacement. forbiddenCharacters() checks for the same count.
        QTest::newRow("forbidden characters")
                << QString::fromUtf8("a b\nc\td\re'f\"g#h(i)j{k}l,m=n") << "abcdefghijklmn";
        // The ligature is dropped whole, not spelled out as "fi", which leaves "xy".
        QTest::newRow("ligature, superscript, fraction") << QString::fromUtf8("ﬁx²½y") << "xy";
        QTest::newRow("non-breaking space") << QString::fromUtf8("Van\u00a0Dyke") << "VanDyke";
        // Built from a QChar because a plain C string would end at the nul and the name would
        // arrive empty.
        QTest::newRow("nul") << QString(QChar(0)) + "Nul"
                             << "Nul";
        // The Greek letters all go while the digits stay. The next row has no digits, so nothing
        // is left and the fallback "Unknown" takes over.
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

    void generateCitationKey_data()
    {
        // Each inner list is one person, with the family name last: {"Ann", "stone"} gives
        // "Stone", and a list of one entry is a family name alone.
        QTest::addColumn<QList<QStringList>>("authors");
        QTest::addColumn<QList<QStringList>>("editors");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("key");

        const QList<QStringList> stone {{"Ann", "stone"}, {"Bo", "Other"}};
        // Holds 27 keys, the bare one and those ending in a to z, so that the next free suffix
        // needs two letters.
        QStringList throughZ {"Stone2004"};
        for (char letter = 'a'; letter <= 'z'; ++letter)
            throughZ.append(QStringLiteral("Stone2004") + QLatin1Char(letter));

        QTest::newRow("first author and year")
                << stone << QList<QStringList>() << 2004 << QStringList() << "Stone2004";
        QTest::newRow("taken") << stone << QList<QStringList>() << 2004 << QStringList {"Stone2004"}
                               << "Stone2004a";
        QTest::newRow("a to z taken")
                << stone << QList<QStringList>() << 2004 << throughZ << "Stone2004ba";
        QTest::newRow("accents") << QList<QStringList> {{QString::fromUtf8("Éloi"),
                                                         QString::fromUtf8("Égaré-Réunï")}}
                                 << QList<QStringList>() << 1999 << QStringList()
                                 << "Egare-Reuni1999";
        // Year 0 counts as no year and adds no digits.
        QTest::newRow("no year") << stone << QList<QStringList>() << 0 << QStringList() << "Stone";
        QTest::newRow("editor when no author")
                << QList<QStringList>() << QList<QStringList> {{"Cy", "doe"}} << 2001
                << QStringList() << "Doe2001";
        QTest::newRow("small non-ASCII initial")
                << QList<QStringList> {{QString::fromUtf8("élan")}} << QList<QStringList>() << 0
                << QStringList() << "Elan";
        QTest::newRow("Greek name, no year")
                << QList<QStringList> {{QString::fromUtf8("Παπαδόπουλος")}} << QList<QStringList>()
                << 0 << QStringList() << "Unknown";
        QTest::newRow("Greek name and year")
                << QList<QStringList> {{QString::fromUtf8("Παπαδόπουλος")}} << QList<QStringList>()
                << 2010 << QStringList() << "2010";
        QTest::newRow("backslash and TeX's marks in the family name")
                << QList<QStringList> {{"Pat", "Brien\\"}} << QList<QStringList>() << 0
                << QStringList() << "Brien";
        QTest::newRow("marks no reader takes")
                << QList<QStringList> {{"Al", "O\\'Ne%il&~$^!?*@;|<>[]`"}} << QList<QStringList>()
                << 2001 << QStringList() << "ONeil2001";
        QTest::newRow("marks readers take")
                << QList<QStringList> {{"Al", "Smith-Jones_Jr.:+/"}} << QList<QStringList>() << 0
                << QStringList() << "Smith-Jones_Jr.:+/";
        // A name that is there but loses all its characters becomes "Unknown". The two rows after
        // this one have no name to start from and get an empty key, even with a year.
        QTest::newRow("nothing readable left")
                << QList<QStringList> {{"\\%"}} << QList<QStringList>() << 0 << QStringList()
                << "Unknown";
        QTest::newRow("nobody") << QList<QStringList>() << QList<QStringList>() << 2004
                                << QStringList() << "";
        QTest::newRow("empty family name") << QList<QStringList> {{"Ann", ""}}
                                           << QList<QStringList>() << 2004 << QStringList() << "";
    }

    void generateCitationKey()
    {
        QFETCH(QList<QStringList>, authors);
        QFETCH(QList<QStringList>, editors);
        QFETCH(int, year);
        QFETCH(QStringList, used);
        QFETCH(QString, key);

        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::AuthorsField, authors);
        document->setFieldValue(DocumentEnums::EditorsField, editors);
        document->setFieldValue(DocumentEnums::YearField, year);
        QSet<QString> usedKeys(used.cbegin(), used.cend());

        QCOMPARE(BibtexCitationKeys::generateCitationKey(&usedKeys, document), key);
        QSet<QString> expectedKeys(used.cbegin(), used.cend());
        // An empty key must not be recorded. Otherwise the set grows by exactly the returned key:
        // {"Stone2004"} becomes {"Stone2004", "Stone2004a"}.
        if (!key.isEmpty())
            expectedKeys.insert(key);
        QCOMPARE(usedKeys, expectedKeys);
    }

    void suffixesCountInLetters()
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{"Stone"}});
        QSet<QString> usedKeys;
        QStringList keys;
        // The suffix counts in base 26 with a as zero. The 678 keys are 1 bare name, 26 with one
        // letter, 650 from "ba" to "zz", and the first with three letters.
        for (int i = 0; i < 678; ++i)
            keys.append(BibtexCitationKeys::generateCitationKey(&usedKeys, document));

        // As a set drops duplicates, the full size proves that no key was given out twice.
        QCOMPARE(usedKeys.size(), 678);
        QCOMPARE(keys.at(0), QStringLiteral("Stone"));
        QCOMPARE(keys.at(1), QStringLiteral("Stonea"));
        QCOMPARE(keys.at(26), QStringLiteral("Stonez"));
        QCOMPARE(keys.at(27), QStringLiteral("Stoneba")); // no "aa"
        QCOMPARE(keys.at(28), QStringLiteral("Stonebb"));
        QCOMPARE(keys.at(676), QStringLiteral("Stonezz"));
        QCOMPARE(keys.at(677), QStringLiteral("Stonebaa"));
    }

    void forbiddenCharacters()
    {
        QCOMPARE(BibtexCitationKeys::CharsNotAllowedInKeyNames.size(), 13);
    }
};

CORVANTA_TEST_CLASS(BibtexCitationKeysTest)
#include "tst_BibtexCitationKeys.moc"
