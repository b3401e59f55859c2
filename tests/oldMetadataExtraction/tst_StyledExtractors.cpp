#include <QtTest>

#include "common/TestRegistry.h"
#include "oldMetadataExtraction/StyledTestLines.h"
#include "old-metadata-extraction/JournalInfo.h"
#include "old-metadata-extraction/StyledAuthorExtractor.h"
#include "old-metadata-extraction/StyledAuthorExtractor3.h"
#include "old-metadata-extraction/StyledTitleExtractor.h"

class StyledExtractorsTest : public QObject
{
    Q_OBJECT

private slots:
    void titles_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("stopWords");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("no lines") << QStringList() << QStringList() << 4 << QStringList();
        QTest::newRow("lines without words")
                << QStringList {"", ""} << QStringList() << 4 << QStringList();
        QTest::newRow("bold title on two lines above authors")
                << QStringList {"A@18+b Study@18+b of@18+b Rivers@18+b", "in@18+b Spring@18+b",
                                "John@12 Smith@12 and@12 Jane@12 Doe@12",
                                "Department@10 of@10 Water@10"}
                << QStringList() << 4
                << QStringList {"A Study of Rivers in Spring", "John Smith and Jane Doe",
                                "Department of Water"};
        QTest::newRow("only the four largest sizes")
                << QStringList {"Huge@20 words@20", "Large@18 words@18", "Medium@16 words@16",
                                "Normal@14 words@14", "Small@12 words@12"}
                << QStringList() << 4
                << QStringList {"Huge words", "Large words", "Medium words", "Normal words"};
        QTest::newRow("plain text of a size with bold runs is left out")
                << QStringList {"Bold@14+b Title@14+b Here@14+b", "plain@14 remark@14 words@14"}
                << QStringList() << 4 << QStringList {"Bold Title Here"};
        QTest::newRow("italic run between joined plain runs")
                << QStringList {"Plain@14 title@14 words@14",
                                "with@14 italic@14+i species@14+i and@14 more@14"}
                << QStringList() << 4
                << QStringList {"Plain title words with italic species and more"};
        QTest::newRow("italic run at the end stays apart")
                << QStringList {"Plain@14 title@14 words@14",
                                "ending@14 in@14 italic@14+i species@14+i"}
                << QStringList() << 4
                << QStringList {"Plain title words ending in", "italic species"};
        QTest::newRow("a run on a line after a gap starts a new block")
                << QStringList {"First@14+b title@14+b", "between@10 words@10",
                                "Second@14+b title@14+b"}
                << QStringList() << 4
                << QStringList {"First title", "Second title", "between words"};
        QTest::newRow("five layout lines with a limit of 4")
                << QStringList {"Alpha@18+b", "Beta@18+b", "Gamma@18+b", "Delta@18+b",
                                "Epsilon@18+b"}
                << QStringList() << 4 << QStringList();
        QTest::newRow("four layout lines with a limit of 4")
                << QStringList {"Alpha@18+b", "Beta@18+b", "Gamma@18+b", "Delta@18+b"}
                << QStringList() << 4 << QStringList {"Alpha Beta Gamma Delta"};
        QTest::newRow("5 characters")
                << QStringList {"ab@18 cd@18"} << QStringList() << 4 << QStringList();
        QTest::newRow("6 characters")
                << QStringList {"ab@18 cde@18"} << QStringList() << 4 << QStringList {"ab cde"};
        QTest::newRow("e-mail address") << QStringList {"Contact@18 john.smith@example.org@18"}
                                        << QStringList() << 4 << QStringList();
        QTest::newRow("five numbers") << QStringList {"Table@18 1@18 2@18 3@18 4@18 5@18"}
                                      << QStringList() << 4 << QStringList();
        QTest::newRow("four numbers") << QStringList {"Table@18 1@18 2@18 3@18 4@18"}
                                      << QStringList() << 4 << QStringList {"Table 1 2 3 4"};
        QTest::newRow("single long word")
                << QStringList {"Photosynthesis@18"} << QStringList() << 4 << QStringList();
        QTest::newRow("stop word") << QStringList {"Abstract@18 of@18 the@18 paper@18"}
                                   << QStringList {"abstract"} << 4 << QStringList();
        QTest::newRow("stop word pattern characters stand for themselves")
                << QStringList {"Rivers@18 and@18 lakes@18"} << QStringList {"a.d"} << 4
                << QStringList {"Rivers and lakes"};
        QTest::newRow("empty stop-word list")
                << QStringList {"Abstract@18 of@18 the@18 paper@18"} << QStringList() << 4
                << QStringList {"Abstract of the paper"};
    }

    void titles()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, stopWords);
        QFETCH(int, maxLines);
        QFETCH(QStringList, titles);

        StyledTitleExtractor extractor(stopWords.toVector(), maxLines);
        QCOMPARE(extractor.Extract(StyledTestLines::lines(lines)).toList(), titles);
        if (lines.size() == 1)
            QCOMPARE(extractor.Extract(StyledTestLines::line(lines.first())).toList(), titles);
    }

    void authors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("skipWords");
        QTest::addColumn<QStringList>("authors");

        QTest::newRow("one font size everywhere")
                << QStringList {"Rivers@10 in@10 Spring", "John@10 Smith@10"} << QStringList()
                << QStringList();
        QTest::newRow("no words") << QStringList {""} << QStringList() << QStringList();
        QTest::newRow("larger name replaces, later smaller ignored")
                << QStringList {"Title@18 Words@18", "John@10 Smith@10", "Mary@12 Jones@12",
                                "Peter@10 Brown@10"}
                << QStringList() << QStringList {"Mary Jones"};
        QTest::newRow("same style adds, bold of the same size ignored")
                << QStringList {"Title@18 Words@18", "John@10 Smith@10", "Mary@10+b Jones@10+b",
                                "Peter@10 Brown@10"}
                << QStringList() << QStringList {"John Smith", "Peter Brown"};
        QTest::newRow("leading skip word drops the name")
                << QStringList {"Title@18", "University@10 Oxford,@10 Jones@10 University@10"}
                << QStringList {"university"} << QStringList {"Jones University"};
        QTest::newRow("empty skip-word list drops nothing")
                << QStringList {"Title@18", "University@10 Oxford,@10 Jones@10 University@10"}
                << QStringList() << QStringList {"University Oxford", "Jones University"};
        QTest::newRow("first pattern hides the third")
                << QStringList {"Title@18", "John@10 Smith,@10 Oxford@10"} << QStringList()
                << QStringList {"John Smith"};
        QTest::newRow("third pattern when the others find nothing")
                << QStringList {"Title@18", "Oxford@10"} << QStringList() << QStringList {"Oxford"};
    }

    void authors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, skipWords);
        QFETCH(QStringList, authors);

        const QVector<QString> patterns {QStringLiteral("([A-Z][a-z]+ [A-Z][a-z]+)"),
                                         QStringLiteral("([A-Z]\\. [A-Z][a-z]+)"),
                                         QStringLiteral("([A-Z][a-z]+)")};
        StyledAuthorExtractor extractor(patterns, skipWords.toVector());
        QCOMPARE(extractor.Extract(StyledTestLines::lines(lines)).toList(), authors);
    }

    void authors3_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("authors");

        QTest::newRow("title, authors and abstract")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "John@12 Smith,@12 Jane@12 Doe@12",
                                "Peter@10 Brown@10"}
                << QStringList {"John Smith", "Jane Doe"};
        QTest::newRow("a later larger line restarts the list")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "Peter@10 Brown@10",
                                "John@12 Smith@12"}
                << QStringList {"John Smith"};
        QTest::newRow("capitalisation changes in one style")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "JOHN@12 SMITH@12",
                                "Jane@12 Doe@12"}
                << QStringList {"Jane Doe"};
        QTest::newRow("one capitalisation in one style")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "JOHN@12 SMITH@12",
                                "MARY@12 JONES@12"}
                << QStringList {"JOHN SMITH", "MARY JONES"};
        QTest::newRow("and splits") << QStringList {"A@18 Study@18 of@18 Rivers@18",
                                                    "John@12 Smith@12 and@12 Jane@12 Doe@12"}
                                    << QStringList {"John Smith", "Jane Doe"};
        QTest::newRow("ampersand splits") << QStringList {"A@18 Study@18 of@18 Rivers@18",
                                                          "John@12 Smith@12 &@12 Jane@12 Doe@12"}
                                          << QStringList {"John Smith", "Jane Doe"};
        QTest::newRow("footnote star goes")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "John@12 Smith*@12"}
                << QStringList {"John Smith"};
        QTest::newRow("initials, hyphen, apostrophe and particle")
                << QStringList {"A@18 Study@18 of@18 Rivers@18",
                                "J.@12 R.@12 R.@12 Smith,@12 Anne-Marie@12 O'Neil;@12 Vazido@12 "
                                "van@12 Diridizaz@12"}
                << QStringList {"J. R. R. Smith", "Anne-Marie O'Neil", "Vazido van Diridizaz"};
        QTest::newRow("single word")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "Smith@12"} << QStringList();
        QTest::newRow("skip word")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "John@12 University@12"}
                << QStringList();
        QTest::newRow("journal name")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "Cell@12 Research@12"}
                << QStringList();
        QTest::newRow("journal name in capitals")
                << QStringList {"A@18 Study@18 of@18 Rivers@18", "CELL@12 RESEARCH@12"}
                << QStringList();
        QTest::newRow("drop capital takes the title with it")
                << QStringList {"T@24", "Great@18 Expectations@18", "John@12 Smith@12"}
                << QStringList {"John Smith"};
        QTest::newRow("largest block without a drop capital")
                << QStringList {"Great@18 Expectations@18", "John@12 Smith@12"}
                << QStringList {"John Smith"};
        QTest::newRow("all sizes 0")
                << QStringList {"John@0 Smith@0", "Jane@0 Doe@0"} << QStringList();
        QTest::newRow("no lines") << QStringList() << QStringList();
    }

    void authors3()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, authors);

        JournalInfo cell;
        cell.SetName(QStringLiteral("Cell Research"));
        StyledAuthorExtractor3 extractor({cell}, {QStringLiteral("ignored")},
                                         {QStringLiteral("University")}, {});
        QCOMPARE(extractor.Extract(StyledTestLines::lines(lines)).toList(), authors);
    }

    void authors3OneLine()
    {
        StyledAuthorExtractor3 extractor({}, {}, {}, {});
        // The line's largest size is its title: nothing is left for names.
        QVERIFY(extractor.Extract(StyledTestLines::line("John@12 Smith@12")).isEmpty());
        QCOMPARE(extractor.Extract(StyledTestLines::line("Rivers@14 John@12 Smith@12")).toList(),
                 QStringList {"John Smith"});
    }

    void authors3RemovalWords()
    {
        StyledAuthorExtractor3 extractor({}, {}, {}, {QStringLiteral("Received")});
        // With removal words, lines naming "of" or "the" go as well.
        QCOMPARE(extractor
                         .Extract(StyledTestLines::lines({"A@18 Study@18",
                                                          "Received@12 Smith,@12 Jane@12 Doe,@12",
                                                          "Paul@12 The@12 Great@12"}))
                         .toList(),
                 QStringList {"Jane Doe"});
    }
};

CORVANTA_TEST_CLASS(StyledExtractorsTest)

#include "tst_StyledExtractors.moc"
