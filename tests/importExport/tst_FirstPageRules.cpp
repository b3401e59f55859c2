#include "common/TestRegistry.h"
#include "importExport/FirstPageRules.h"
#include "importExport/PersonNameFilter.h"

#include "FirstPageLines.h"

#include <QtTest>


class FirstPageRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void titles_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("largestFont");
        QTest::addColumn<QString>("layout");

        QTest::newRow("title in large type over two lines")
                << QStringList({"18|Tidal patterns of", "18|estuary grasses", "11|Ann Lee"})
                << "Tidal patterns of estuary grasses" << "Tidal patterns of estuary grasses";
        QTest::newRow("journal banner in larger type")
                << QStringList({"24|Journal of Coastal Botany", "16|Tidal patterns of grasses",
                                "11|Ann Lee"})
                << "Journal of Coastal Botany" << "Tidal patterns of grasses";
        QTest::newRow("stamp and page number in larger type")
                << QStringList({"20|arXiv:1901.01234v1 [cs.LG] 5 Jan 2019", "30|17",
                                "16|Tidal patterns of grasses"})
                << "17" << "Tidal patterns of grasses";
        QTest::newRow("hyphen at a line break")
                << QStringList({"18|Heliotrope gar-", "18|dens of the coast"})
                << "Heliotrope gardens of the coast" << "Heliotrope gardens of the coast";
        QTest::newRow("note marks after the title")
                << QStringList({"18|Tidal patterns of grasses ^* ^**"})
                << "Tidal patterns of grasses * **" << "Tidal patterns of grasses";
        QTest::newRow("subscript within the title, marks after it")
                << QStringList({"18|A specimen a _b title ^*"})
                << "A specimen a b title *" << "A specimen ab title";
        QTest::newRow("subscript within a word, mark glued to the last word")
                << QStringList({"18|Traces of CO _2 in basalts _1"})
                << "Traces of CO 2 in basalts 1" << "Traces of CO2 in basalts";
        QTest::newRow("title stops at the abstract heading")
                << QStringList({"14|Tidal patterns of grasses", "14|Abstract"})
                << "Tidal patterns of grasses Abstract" << "Tidal patterns of grasses";
    }

    void titles()
    {
        QFETCH(QStringList, page);
        QFETCH(QString, largestFont);
        QFETCH(QString, layout);
        const FirstPageRules rules(firstPageLines(page + firstPageBody()));
        QCOMPARE(rules.largestFontTitle().text, largestFont);
        QCOMPARE(rules.layoutTitle().text, layout);
    }

    void titleScores_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<double>("score");

        QTest::newRow("the title lines") << "Tidal patterns of estuary grasses" << 1.8;
        QTest::newRow("spacing and case do not count") << "TIDAL PATTERNS OF ESTUARY-GRASSES"
                                                       << 1.8;
        QTest::newRow("half the title, half the score") << "Tidal patterns of estuary grasses "
                                                           "Tidal patterns of estuary grasses"
                                                        << 0.9;
        QTest::newRow("a body line") << "The sediments of the estuary hold salt and sand in layers"
                                     << 1.0;
        QTest::newRow("an author line") << "Ann Lee" << 1.1;
        QTest::newRow("not on the page") << "Heliotrope gardens" << 0.0;
        QTest::newRow("nothing") << "" << 0.0;
    }

    void titleScores()
    {
        QFETCH(QString, candidate);
        QFETCH(double, score);
        const FirstPageRules rules(
                firstPageLines(QStringList({"18|Tidal patterns of", "18|estuary grasses", "11|Ann Lee"})
                          + firstPageBody()));
        QCOMPARE(rules.bodySize(), 10);
        QVERIFY2(qAbs(rules.titleScore(candidate) - score) < 0.01,
                 qPrintable(QString::number(rules.titleScore(candidate))));
    }

    void authorNames_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("and, commas")
                << QStringList({"11|Ann Lee, Walter Kingsley and Margaret Holloway"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Margaret Holloway"});
        QTest::newRow("capitals")
                << QStringList({"11|ANN LEE, WALTER KINGSLEY, AND JEAN-PAUL O'NEILL"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jean-Paul O'Neill"});
        QTest::newRow("affiliation marks glued and superscript")
                << QStringList({"11|Ann Lee1,2*, Walter Kingsley\u2020 ^a ^b and Jo Vik ^3"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        QTest::newRow("side by side") << QStringList({"11|Ann Lee Walter B. Kingsley Jo van Vik"})
                                      << QStringList({"Ann Lee", "Walter B. Kingsley",
                                                      "Jo van Vik"});
        QTest::newRow("one name a line, e-mail and membership dropped")
                << QStringList({"11|Ann Lee", "11|Walter Kingsley, Member, IEEE ann@lee.org"})
                << QStringList({"Ann Lee", "Walter Kingsley"});
        QTest::newRow("initials and honorifics")
                << QStringList({"11|Dr. A. B. Lee and Prof. W. Kingsley"})
                << QStringList({"A. B. Lee", "W. Kingsley"});
        QTest::newRow("groups in parentheses and addresses between names")
                << QStringList({"11|Ann Lee (MUSO Collaboration)",
                                "9|Radarweg 29, 1043 NX Amsterdam, The Netherlands",
                                "11|Sir Walter Kingsley (Editor)"})
                << QStringList({"Ann Lee", "Walter Kingsley"});
        QTest::newRow("names and affiliation on one line")
                << QStringList({"11|ANN LEE ^* and JO VIK, Institute for Clarity, USA",
                                "11|WALTER KINGSLEY, The Kingsley Group, Iceland"})
                << QStringList({"Ann Lee", "Jo Vik", "Walter Kingsley"});
        QTest::newRow("block ends at the affiliation")
                << QStringList({"11|Ann Lee", "9|Department of Botany, Northport University",
                                "11|Walter Kingsley"})
                << QStringList("Ann Lee");
        QTest::newRow("side-by-side blocks wrapped into a second row")
                << QStringList({"11|Ann Lee Walter Kingsley",
                                "9|Department of Botany, Northport University "
                                "Department of Botany, Northport University",
                                "9|Northport, Iceland Northport, Iceland", "11|Jo Vik",
                                "9|Department of Botany, Northport University"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        QTest::newRow("block ends at the abstract")
                << QStringList({"11|Ann Lee", "10|Abstract", "11|Walter Kingsley"})
                << QStringList("Ann Lee");
    }

    void authorNames()
    {
        QFETCH(QStringList, page);
        QFETCH(QStringList, names);
        const FirstPageRules rules(
                firstPageLines(QStringList("18|Tidal patterns of estuary grasses") + page + firstPageBody()));
        QCOMPARE(rules.authorNames(), names);
    }

    void publicationYear_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("year");

        QTest::newRow("copyright beats a cited year in the text")
                << QStringList({"Tidal patterns", "As Holloway (1998) found, in 1999 the tides",
                                "\u00a9 2012 Coastal Press"})
                << 2012;
        QTest::newRow("received and accepted: the later")
                << QStringList({"Received 3 May 2011; accepted 2 January 2012"}) << 2012;
        QTest::newRow("journal line") << QStringList({"Journal of Botany, Vol. 12, No. 4, 2010"})
                                      << 2010;
        QTest::newRow("references are no cue")
                << QStringList({"[1] A. Lee et al., Received wisdom, vol. 3, 1987.",
                                "as Smith, 2001, found"})
                << 0;
        QTest::newRow("a date that looks like a citation")
                << QStringList({"Published online 12 March, 2019"}) << 2019;
        QTest::newRow("bracketed citation") << QStringList({"shown before [Lee 2003; Vik 2004]"})
                                            << 0;
        QTest::newRow("a year in the head without cue") << QStringList({"Coastal Botany 2009"})
                                                        << 2009;
        QTest::newRow("a future year is no publication year")
                << QStringList({"Copyright 2095", "Copyright 2013"}) << 2013;
        QTest::newRow("numbers that are no years")
                << QStringList({"Vol. 12, pp. 1998-2003/4, doi:10.1000/2012.5"}) << 0;
    }

    void publicationYear()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, year);
        QCOMPARE(FirstPageRules::publicationYear(lines, 2030), year);
    }

    void people_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("person");

        QTest::newRow("place made of ordinary words") << "Cape Town" << false;
        QTest::newRow("phrase") << "Big Bang" << false;
        QTest::newRow("phrase with a proper noun") << "Nobel Prize" << false;
        QTest::newRow("institution") << "Northport University" << false;
        QTest::newRow("country") << "New Zealand" << false;
        QTest::newRow("unknown words are names") << "Vorsa Mituqua" << true;
        QTest::newRow("ordinary words with a known given name") << "Grace Hill" << true;
        QTest::newRow("ordinary words with a known surname") << "Rose Young" << true;
        QTest::newRow("initials are no words") << "B. Field" << true;
        QTest::newRow("nothing") << "" << false;
    }

    void people()
    {
        QFETCH(QString, name);
        QFETCH(bool, person);
        const PersonNameFilter filter({"Grace"}, {"Young"},
                                      {"cape", "town", "big", "bang", "prize", "grace", "hill",
                                       "rose", "young", "field"},
                                      {"New Zealand"}, {"University"});
        QCOMPARE(filter.isPerson(name), person);
    }

    void commonWordsAreTheLowerCaseOnes()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("words.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("town\nNobel\nprize\n\nBig\n");
        file.close();
        QCOMPARE(PersonNameFilter::readCommonWords(file.fileName()),
                 QSet<QString>({"town", "prize"}));
    }
};

CORVANTA_TEST_CLASS(FirstPageRulesTest)
#include "tst_FirstPageRules.moc"
