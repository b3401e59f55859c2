/*
 * Lays out made-up first pages and checks what the rules read from them: title, authors, year and
 * journal. A page is a list of short strings with type size and text, some with a place on the
 * page, and firstPageLines() turns them into the lines that a FirstPageRules object is built from.
 * Many tests put a fixed title above the row's lines and firstPageBody() around them, so that a
 * row shows just the lines that matter. Rows often come in pairs that differ in one detail, with
 * opposite answers. The last tests try the name filter with a tiny dictionary.
 */
#include "common/TestRegistry.h"
#include "importExport/FirstPageRules.h"
#include "importExport/PersonNameFilter.h"

#include "FirstPageLines.h"

#include <QRegularExpression>
#include <QtTest>


// Has no members, so no test leaves anything behind for the next. A table and its reader belong
// together by name and not by place: authorNames() and publicationYear(), for example, stand well
// below their tables.
class FirstPageRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // A page line reads "size|text". An "s" after the size stands for a sans-serif face and "@x,y"
    // for a place on the page, while ^ and _ come before raised and lowered text. When you add a
    // row, give both readings, even where they are equal.
    void titles_data()
    {
        QTest::addColumn<QStringList>("page");
        // The simple reading, which takes the largest type as it stands. It is kept next to the
        // layout reading to show what the layout rules have to put right, so wrong titles such as
        // "17" are expected in this column.
        QTest::addColumn<QString>("largestFont");
        QTest::addColumn<QString>("layout");

        // The base case: both lines at size 18 are joined by a space, and the names at 11 stay
        // out.
        QTest::newRow("title in large type over two lines")
                << QStringList({"18|Tidal patterns of", "18|estuary grasses", "11|Ann Lee"})
                << "Tidal patterns of estuary grasses" << "Tidal patterns of estuary grasses";
        // The largest line, at 24, names a journal, so the layout reading must go on to the next
        // size, 16.
        QTest::newRow("journal banner in larger type")
                << QStringList({"24|Journal of Coastal Botany", "16|Tidal patterns of grasses",
                                "11|Ann Lee"})
                << "Journal of Coastal Botany" << "Tidal patterns of grasses";
        // Two larger lines are passed over here: a number alone at 30 and an arXiv stamp at 20.
        // The simple reading falls for the first.
        QTest::newRow("stamp and page number in larger type")
                << QStringList({"20|arXiv:1901.01234v1 [cs.LG] 5 Jan 2019", "30|17",
                                "16|Tidal patterns of grasses"})
                << "17" << "Tidal patterns of grasses";
        // A hyphen at the line's end goes and the halves are joined without a space: "gar-" and
        // "dens" give "gardens". Both readings do this.
        QTest::newRow("hyphen at a line break")
                << QStringList({"18|Heliotrope gar-", "18|dens of the coast"})
                << "Heliotrope gardens of the coast" << "Heliotrope gardens of the coast";
        QTest::newRow("note marks after the title")
                << QStringList({"18|Tidal patterns of grasses ^* ^**"})
                << "Tidal patterns of grasses * **" << "Tidal patterns of grasses";
        // The lowered "b" belongs to the word before it and is joined on, giving "ab", while the
        // raised star after the last word is dropped.
        QTest::newRow("subscript within the title, marks after it")
                << QStringList({"18|A specimen a _b title ^*"})
                << "A specimen a b title *" << "A specimen ab title";
        // Two lowered digits with different fates: the 2 inside the title stays, as "CO2", and the
        // 1 glued to the last word is taken for a note mark and goes.
        QTest::newRow("subscript within a word, mark glued to the last word")
                << QStringList({"18|Traces of CO _2 in basalts _1"})
                << "Traces of CO 2 in basalts 1" << "Traces of CO2 in basalts";
        // Place alone does not save a mark: a star in the middle of the title is still no word,
        // unlike a letter or a digit there.
        QTest::newRow("a note mark glued between the title's words")
                << QStringList({"18|Tidal patterns _* of grasses"})
                << "Tidal patterns * of grasses" << "Tidal patterns of grasses";
        // In the reading order the pieces of the formula come after the first author, yet they
        // belong between the title's two lines. The root sign is joined to the "s" without a
        // space.
        QTest::newRow("a title line with a formula read after the names beside it")
                << QStringList({"18|Search for heavy resonances at", "18|dijet events",
                                "11|Ann Lee", "18|\u221a", "18|s = 13 TeV in", "11|Jo Vik"})
                << "Search for heavy resonances at dijet events"
                << "Search for heavy resonances at \u221as = 13 TeV in dijet events";
        // The simple reading ends after four lines and loses "storms and floods". The layout
        // reading has to take all five.
        QTest::newRow("a title of five lines in reading order")
                << QStringList({"18|Tidal patterns of", "18|estuary grasses in",
                                "18|the northern sea", "18|over a century of",
                                "18|storms and floods", "11|Ann Lee"})
                << "Tidal patterns of estuary grasses in the northern sea over a century of"
                << "Tidal patterns of estuary grasses in the northern sea over a century of "
                   "storms and floods";
        // The counterpart of the formula row: the same root sign after the names, but with no
        // words at its side, so nothing is fetched back into the title.
        QTest::newRow("a symbol alone after the title is no title word")
                << QStringList({"18|Tidal patterns of", "18|estuary grasses", "11|Ann Lee",
                                "18|\u221a", "11|Jo Vik"})
                << "Tidal patterns of estuary grasses"
                << "Tidal patterns of estuary grasses";
        // A row of dashes has the title's size but holds no letter. The simple reading takes it
        // along, the layout reading must not.
        QTest::newRow("a rule in the title's size is no title word")
                << QStringList({"18|Tidal patterns of", "18|estuary grasses", "18|\u2014\u2014\u2014\u2014\u2014\u2014"})
                << "Tidal patterns of estuary grasses \u2014\u2014\u2014\u2014\u2014\u2014"
                << "Tidal patterns of estuary grasses";
        // The simple reading ends where the size changes, here at a lone star of size 9. The
        // layout reading steps over it and takes the second line of the title too.
        QTest::newRow("a note mark on its own line does not end the title")
                << QStringList({"18|Tidal patterns of estuary", "9|*",
                                "18|grasses in the northern sea", "11|Ann Lee"})
                << "Tidal patterns of estuary"
                << "Tidal patterns of estuary grasses in the northern sea";
        // A journal's banner at the top of the page, set larger than the
        // title, names no journal the list knows; a short title set large
        // stays the title.
        QTest::newRow("a title opening with Draft")
                << QStringList({"18|Draft genome sequence of a", "18|salt marsh grass", "11|Ann Lee"})
                << "Draft genome sequence of a salt marsh grass"
                << "Draft genome sequence of a salt marsh grass";
        // Paired with the title that opens with "Draft" above: there the word runs on into the
        // title and stays, here "Draft version 3" is complete in itself and goes, although it has
        // the title's size.
        QTest::newRow("a draft stamp over the title")
                << QStringList({"18|Draft version 3", "18|Tidal patterns of the estuary grasses",
                                "11|Ann Lee"})
                << "Draft version 3 Tidal patterns of the estuary grasses"
                << "Tidal patterns of the estuary grasses";
        QTest::newRow("the article's kind over the title in its size")
                << QStringList({"16|Short Communication", "16|Tidal patterns of the estuary grasses",
                                "11|Ann Lee"})
                << "Short Communication Tidal patterns of the estuary grasses"
                << "Tidal patterns of the estuary grasses";
        // Nothing in the banner's own words gives it away. The proof is the small line at the
        // page's head, which repeats it with year, volume and pages.
        QTest::newRow("a banner under the journal's small head lines, repeated in its head")
                << QStringList({"8|ISSN 1234-5678", "8|Open Access Full Text Article",
                                "8|Original Research", "24|Coastal Botany Reports", "16|Tidal patterns of the estuary grasses",
                                "11|Ann Lee", "8|Coastal Botany Reports 2015:3 12-19"})
                << "Coastal Botany Reports"
                << "Tidal patterns of the estuary grasses";
        // No line repeats this banner. It stands in capitals between the journal's small lines,
        // with a volume line right under it.
        QTest::newRow("a banner in capitals under the journal's small head lines")
                << QStringList({"8|ISSN 1234-5678", "8|Open Access Full Text Article",
                                "8|Original Research", "24|COASTAL BOTANY REPORTS",
                                "9|Volume 3, 2015", "16|Tidal patterns of the estuary grasses",
                                "11|Ann Lee"})
                << "COASTAL BOTANY REPORTS"
                << "Tidal patterns of the estuary grasses";
        // As in the row before, but with no small lines above the banner, so the volume line under
        // it and the title after that have to be enough.
        QTest::newRow("a banner in capitals above the journal's details and the title")
                << QStringList({"27|MARINE FLORA", "9|Volume 12, Issue 3",
                                "16|Tidal patterns of the estuary grasses", "11|Ann Lee"})
                << "MARINE FLORA"
                << "Tidal patterns of the estuary grasses";
        // Just one of the two words is in capitals and the detail under it holds no volume, yet
        // the banner must still be told from the title.
        QTest::newRow("a banner in a mix of cases")
                << QStringList({"27|marine FLORA", "9|Open access",
                                "16|Tidal patterns of the estuary grasses", "11|Ann Lee"})
                << "marine FLORA"
                << "Tidal patterns of the estuary grasses";
        // The number at the end, a volume, marks the banner here, with no line of journal details
        // in between.
        QTest::newRow("a banner with its volume right above the title")
                << QStringList({"27|Marine Flora 12", "16|Tidal patterns of the estuary grasses",
                                "11|Ann Lee"})
                << "Marine Flora 12"
                << "Tidal patterns of the estuary grasses";
        // The web address repeats the banner in lower case and without spaces, so the comparison
        // may depend on neither.
        QTest::newRow("a banner the head repeats")
                << QStringList({"27|Marine Flora Today", "16|Tidal patterns of the estuary grasses",
                                "11|Ann Lee", "8|www.marinefloratoday.org"})
                << "Marine Flora Today"
                << "Tidal patterns of the estuary grasses";
        // Capitals alone make no banner: there are no journal details here, and the line under it
        // goes on in lower case, so both lines form the title.
        QTest::newRow("a short title in capitals over its subtitle")
                << QStringList({"24|TIDAL GRASSES", "14|a study of the estuary over ten years",
                                "11|Ann Lee"})
                << "TIDAL GRASSES"
                << "TIDAL GRASSES a study of the estuary over ten years";
        // What comes next in large type is a line of names and no title, so the capitals have to
        // be the title, even with a small line in between.
        QTest::newRow("a short title over the names in large type")
                << QStringList({"24|TIDAL GRASSES", "9|Research article", "14|Ann Lee and Jo Vik",
                                "11|Northport University"})
                << "TIDAL GRASSES"
                << "TIDAL GRASSES";
        // The next large line stands after the abstract and is a heading of the text. It can
        // therefore not push the short title out as a banner would be pushed out.
        QTest::newRow("a short title in capitals over a heading after the abstract")
                << QStringList({"24|TIDAL GRASSES", "11|Ann Lee", "10|Abstract",
                                "14|Background of the study"})
                << "TIDAL GRASSES"
                << "TIDAL GRASSES";
        QTest::newRow("a journal's banner in larger type that reads as a name")
                << QStringList({"24|The Coastal Botany Journal", "16|Tidal patterns of the estuary grasses",
                                "11|Ann Lee"})
                << "The Coastal Botany Journal"
                << "Tidal patterns of the estuary grasses";
        // The page's size steps: a line set smaller than the title's first
        // and larger than the byline under it continues the title.
        QTest::newRow("a title running on a size smaller, the byline smaller still")
                << QStringList({"20|Tidal patterns of the", "17|estuary grasses over a decade",
                                "11|Ann Lee", "9|Northport University"})
                << "Tidal patterns of the"
                << "Tidal patterns of the estuary grasses over a decade";
        // "A Survey" is short and capitalised like a name. The colon at the end of the line above
        // says that the title goes on.
        QTest::newRow("a subtitle in capitals after the title's colon")
                << QStringList({"20|Tidal grasses of the coast:", "14|A Survey", "11|Ann Lee"})
                << "Tidal grasses of the coast:"
                << "Tidal grasses of the coast: A Survey";
        QTest::newRow("a subtitle over two lines")
                << QStringList({"20|Tidal grasses of the coast:", "14|a study of the estuary",
                                "14|over ten years of storms", "11|Ann Lee"})
                << "Tidal grasses of the coast:"
                << "Tidal grasses of the coast: a study of the estuary over ten years of storms";
        // A list of capitalised terms with commas and "and" looks like a byline. The colon comes
        // before it and the real names follow at size 12, so it is a subtitle, and its second
        // line, "Transforms", goes with it.
        QTest::newRow("a subtitle of capitalised terms over two lines after the colon")
                << QStringList({"20|Tidal grasses of the coast:",
                                "14|Dirichlet Priors, Gaussian Processes and Laplace",
                                "14|Transforms", "12|Ann Lee and Jo Vik", "9|Northport University"})
                << "Tidal grasses of the coast:"
                << "Tidal grasses of the coast: Dirichlet Priors, Gaussian Processes and Laplace "
                   "Transforms";
        // The control for the row above: the colon and the sizes are the same, but the words are
        // people and no other names follow, only their university.
        QTest::newRow("names a size smaller after the colon are no subtitle")
                << QStringList({"20|Tidal grasses of the coast:", "14|Ann Lee, Jo Vik and Max Holt",
                                "9|Northport University"})
                << "Tidal grasses of the coast:"
                << "Tidal grasses of the coast:";
        // Names at 14, between the title's 20 and the affiliation's 10, fit the size rule for a
        // subtitle. Their words have to keep them out, and the particle "van" in lower case must
        // not make them look like a sentence.
        QTest::newRow("names a size smaller are no subtitle")
                << QStringList({"20|Tidal patterns of estuary grasses", "14|Ann Lee and Jo van Vik",
                                "10|Northport University"})
                << "Tidal patterns of estuary grasses"
                << "Tidal patterns of estuary grasses";
        QTest::newRow("names with a particle in lower case and marks are no subtitle")
                << QStringList({"20|Tidal patterns of estuary grasses",
                                "14|Ann el Lee ^1 , Jo Vik ^2", "9|^1 Northport University"})
                << "Tidal patterns of estuary grasses"
                << "Tidal patterns of estuary grasses";
        // The colon does not help a line that is no larger than the byline: both are 12, so there
        // is no size step that ties it to the title.
        QTest::newRow("a line as large as the byline is no subtitle")
                << QStringList({"20|Tidal grasses of the coast:", "12|a survey of ten years",
                                "12|Ann Lee", "9|Northport University"})
                << "Tidal grasses of the coast:"
                << "Tidal grasses of the coast:";
        QTest::newRow("an affiliation a size smaller is no subtitle")
                << QStringList({"20|Tidal patterns of estuary grasses", "14|Department of Botany",
                                "11|Ann Lee"})
                << "Tidal patterns of estuary grasses"
                << "Tidal patterns of estuary grasses";
        // The date line starts in lower case like a subtitle that runs on, and it is still
        // refused.
        QTest::newRow("a date a size smaller is no subtitle")
                << QStringList({"20|Tidal patterns of estuary grasses", "14|draft of 3 March 2019",
                                "11|Ann Lee"})
                << "Tidal patterns of estuary grasses"
                << "Tidal patterns of estuary grasses";
        // A section's number and heading set as large as the title start
        // the body.
        QTest::newRow("the first section's number and heading right after the title")
                << QStringList({"14|Tidal patterns of estuary grasses", "14|1", "14|Background"})
                << "Tidal patterns of estuary grasses 1 Background"
                << "Tidal patterns of estuary grasses";
        // Here the number and the heading share one line and come after the names. The title must
        // not pick them up again for having its size.
        QTest::newRow("a numbered section after the names in the title's size")
                << QStringList({"14|Tidal patterns of estuary grasses", "12|Ann Lee",
                                "14|1 Background"})
                << "Tidal patterns of estuary grasses"
                << "Tidal patterns of estuary grasses";
        // At 26 the heading is far larger than the title at 12. Its section number, "2.1", is what
        // rules it out.
        QTest::newRow("a numbered section heading set larger than the title")
                << QStringList({"12|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "26|2.1 Multi-state models"})
                << "2.1 Multi-state models"
                << "Tidal patterns of estuary grasses";
        // A number at the start does not make a heading by itself: "100 years" goes on in lower
        // case, where "1 Background" goes on with a capital.
        QTest::newRow("a title opening with a number in lower case")
                << QStringList({"18|100 years of estuary grasses", "11|Ann Lee"})
                << "100 years of estuary grasses"
                << "100 years of estuary grasses";
        // A title of one word.
        QTest::newRow("a title of one word over the names")
                << QStringList({"24|Kelp", "12|Ann Lee", "9|Northport University"}) << "Kelp"
                << "Kelp";
        // Compared with "Kelp" above, the next line decides: names under a single word leave it
        // the title, while a whole title under it makes it a banner.
        QTest::newRow("a one-word banner over a title") << QStringList(
                {"24|Heliotropes", "16|Tidal patterns of the estuary grasses", "11|Ann Lee"})
                                                        << "Heliotropes"
                                                        << "Tidal patterns of the estuary grasses";
        // The names come right under the single word, so the long line at 17 after them is a deck
        // and does not take the title's place.
        QTest::newRow("a title of one word over the names and a deck set large")
                << QStringList({"24|Kelp", "20|Ann Lee and Jo Vik",
                                "17|How the grasses of the estuary hold the coast together"})
                << "Kelp"
                << "Kelp";
        // The same sizes in the other order: the long line comes before the names, so it is the
        // title and the single word is a banner.
        QTest::newRow("a one-word banner over a title and the names")
                << QStringList({"24|Heliotropes", "17|Tidal patterns of the estuary grasses",
                                "12|Ann Lee and Jo Vik"})
                << "Heliotropes"
                << "Tidal patterns of the estuary grasses";
        // "Editorial" names a kind of article. The title after it is short and capitalised, so the
        // label itself has to be known.
        QTest::newRow("a label of the article's kind is no title")
                << QStringList({"24|Editorial", "16|Tidal Grasses Worldwide", "11|Ann Lee"})
                << "Editorial"
                << "Tidal Grasses Worldwide";
        // A thesis's title page sets the author's name apart in the
        // title's size.
        QTest::newRow("the author's name in the title's size a blank line under it")
                << QStringList({"17@100,100|Tidal patterns of the", "17@100,120|estuary grasses",
                                "17@100,180|Ann Lee",
                                "12@100,240|A thesis submitted to the Department of Botany"})
                << "Tidal patterns of the estuary grasses Ann Lee"
                << "Tidal patterns of the estuary grasses";
        // The running head repeats the title's first line, set larger than
        // its subtitle.
        QTest::newRow("a title's first line the running head repeats, over its subtitle")
                << QStringList({"8|Kelp Forests",
                                "20|Kelp Forests:", "16|a survey of the northern coast",
                                "11|Ann Lee", "9|Northport University"})
                << "Kelp Forests:"
                << "Kelp Forests: a survey of the northern coast";
        // A column's name in a sans-serif face over the article's title and
        // the running text.
        QTest::newRow("a column's name in a sans-serif face over the title")
                << QStringList({"17s|Help Desk", "14|Kelpworks Revisited"})
                << "Help Desk"
                << "Kelpworks Revisited";
        // The sans-serif face alone does not make a column's name. In the row above a capitalised
        // title follows it, here a line in lower case does, and the two lines are read as one
        // title.
        QTest::newRow("a title in a sans-serif face over a deck in sentence case")
                << QStringList({"20s|Kelp Forests", "14|a survey of the northern coast"})
                << "Kelp Forests"
                << "Kelp Forests a survey of the northern coast";
        QTest::newRow("title stops at the abstract heading")
                << QStringList({"14|Tidal patterns of grasses", "14|Abstract"})
                << "Tidal patterns of grasses Abstract" << "Tidal patterns of grasses";
    }

    void titles()
    {
        QFETCH(QStringList, page);
        QFETCH(QString, largestFont);
        QFETCH(QString, layout);
        // The body text goes after the row's lines and gives the page its ordinary type size, the
        // measure for what counts as large.
        const FirstPageRules rules(firstPageLines(page + firstPageBody()));
        QCOMPARE(rules.largestFontTitle().text, largestFont);
        QCOMPARE(rules.layoutTitle().text, layout);
    }

    // The expected scores are the size of the matching line divided by the body size of 10: 18
    // gives 1.8 for the title, 11 gives 1.1 for the byline and 10 gives 1.0 for running text.
    void titleScores_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<double>("score");

        QTest::newRow("the title lines") << "Tidal patterns of estuary grasses" << 1.8;
        // The candidate is in capitals and has a hyphen where the page has a space, and still
        // scores in full.
        QTest::newRow("spacing and case do not count") << "TIDAL PATTERNS OF ESTUARY-GRASSES"
                                                       << 1.8;
        // The title twice over: just half of the candidate is covered by the page's title lines,
        // so 1.8 becomes 0.9.
        QTest::newRow("half the title, half the score") << "Tidal patterns of estuary grasses "
                                                           "Tidal patterns of estuary grasses"
                                                        << 0.9;
        QTest::newRow("a body line") << "The sediments of the estuary hold salt and sand in layers"
                                     << 1.0;
        QTest::newRow("an author line") << "Ann Lee" << 1.1;
        // Words that the page does not print score 0, and so does an empty candidate in the next
        // row, without a division going wrong.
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
        // All expected scores rest on this size, so it is checked before them.
        QCOMPARE(rules.bodySize(), 10);
        // Scores are fractions in floating point, so a small difference is allowed and the real
        // value is printed on failure.
        QVERIFY2(qAbs(rules.titleScore(candidate) - score) < 0.01,
                 qPrintable(QString::number(rules.titleScore(candidate))));
    }

    // A row holds just the lines between the title and the body. Names are expected with given
    // names first, without marks and titles, and names in capitals are turned into ordinary case.
    void authorNames_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("and, commas")
                << QStringList({"11|Ann Lee, Walter Kingsley and Margaret Holloway"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Margaret Holloway"});
        // A single letter after the name stays where it is: "Seshagiri M" is not turned round into
        // "M Seshagiri".
        QTest::newRow("given names before an initial")
                << QStringList({"11|Seshagiri M, Ramesh K and Lakshmi P"})
                << QStringList({"Seshagiri M", "Ramesh K", "Lakshmi P"});
        // The character comes from Unicode's private use area, where icon fonts keep their
        // pictures. It is no letter of the name and must go.
        QTest::newRow("an icon's glyph before each name")
                << QStringList({"11|\uE900 Ann Lee, \uE900 Walter Kingsley and \uE900 Jo Vik"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        QTest::newRow("the ORCID mark after each name")
                << QStringList({"11|Ann Lee ID, Walter Kingsley ID and Jo Vik ID"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        // Nothing but the mark stands between the two names, so it has to serve as the separator
        // as well as being dropped.
        QTest::newRow("the ORCID mark in lower case after names side by side")
                << QStringList({"11|Ann Lee iD Walter Kingsley iD"})
                << QStringList({"Ann Lee", "Walter Kingsley"});
        // Marks sit on both sides here without a space: the icon in front and a digit behind.
        QTest::newRow("an icon's glyph glued to each name")
                << QStringList({"11|\uE900Ann Lee1, \uE900Walter Kingsley2 and \uE900Jo Vik1"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        // A capital is needed after the hyphen and the apostrophe too, as in "Jean-Paul O'Neill",
        // not just at the start of each word.
        QTest::newRow("capitals")
                << QStringList({"11|ANN LEE, WALTER KINGSLEY, AND JEAN-PAUL O'NEILL"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jean-Paul O'Neill"});
        // The comma inside "1,2*" belongs to the marks and must not be read as the end of a name.
        // Marks with spaces between them, as after the second name, go as well.
        QTest::newRow("affiliation marks glued and superscript")
                << QStringList({"11|Ann Lee1,2*, Walter Kingsley\u2020 ^a ^b and Jo Vik ^3"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        // There is no separator at all, so the words are grouped by what they are: the initial
        // "B." stays inside its name, and "van" ties itself to the surname after it.
        QTest::newRow("side by side") << QStringList({"11|Ann Lee Walter B. Kingsley Jo van Vik"})
                                      << QStringList({"Ann Lee", "Walter B. Kingsley",
                                                      "Jo van Vik"});
        QTest::newRow("one name a line, e-mail and membership dropped")
                << QStringList({"11|Ann Lee", "11|Walter Kingsley, Member, IEEE ann@lee.org"})
                << QStringList({"Ann Lee", "Walter Kingsley"});
        QTest::newRow("initials and honorifics")
                << QStringList({"11|Dr. A. B. Lee and Prof. W. Kingsley"})
                << QStringList({"A. B. Lee", "W. Kingsley"});
        // An address line between the names is passed over and the list goes on after it. The text
        // in parentheses and the "Sir" are dropped from the names.
        QTest::newRow("groups in parentheses and addresses between names")
                << QStringList({"11|Ann Lee (MUSO Collaboration)",
                                "9|Radarweg 29, 1043 NX Amsterdam, The Netherlands",
                                "11|Sir Walter Kingsley (Editor)"})
                << QStringList({"Ann Lee", "Walter Kingsley"});
        // Each line changes from names to an institution after a comma. That ends the names on
        // this line, but the next line is read from its start again.
        QTest::newRow("names and affiliation on one line")
                << QStringList({"11|ANN LEE ^* and JO VIK, Institute for Clarity, USA",
                                "11|WALTER KINGSLEY, The Kingsley Group, Iceland"})
                << QStringList({"Ann Lee", "Jo Vik", "Walter Kingsley"});
        // One name, then its department: the list ends there, so a name printed further down is
        // not taken. Compare the next row, where the same kind of line does not end it.
        QTest::newRow("block ends at the affiliation")
                << QStringList({"11|Ann Lee", "9|Department of Botany, Northport University",
                                "11|Walter Kingsley"})
                << QStringList("Ann Lee");
        // Two names on the first line show blocks side by side, with each affiliation printed
        // twice in a row. The search therefore goes on below them and finds the name of the second
        // row.
        QTest::newRow("side-by-side blocks wrapped into a second row")
                << QStringList({"11|Ann Lee Walter Kingsley",
                                "9|Department of Botany, Northport University "
                                "Department of Botany, Northport University",
                                "9|Northport, Iceland Northport, Iceland", "11|Jo Vik",
                                "9|Department of Botany, Northport University"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        // Four words between separators are one person. Without the "and" the same words might be
        // cut into two names, as in the side-by-side row above.
        QTest::newRow("a compound surname between separators")
                << QStringList({"11|Erik Tjong Kim Sang and Fien De Meulder"})
                << QStringList({"Erik Tjong Kim Sang", "Fien De Meulder"});
        // The next line's first letter decides what becomes of the hyphen: "Kings-" and "ley" give
        // "Kingsley", while "Jean-" and "Paul" keep it as "Jean-Paul".
        QTest::newRow("a name broken at a hyphen at the line's end")
                << QStringList({"11|Ann Lee, Walter Kings-", "11|ley and Jean-", "11|Paul Vik"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jean-Paul Vik"});
        // The label in front says that the person is no author, although the line has the byline's
        // size and follows it directly.
        QTest::newRow("an editor line is no author line")
                << QStringList({"11|Ann Lee", "11|Academic Editor: Walter Kingsley"})
                << QStringList({"Ann Lee"});
        QTest::newRow("a byline with its date")
                << QStringList({"11|By Ann Lee and Jo Vik on 3 March 2019"})
                << QStringList({"Ann Lee", "Jo Vik"});
        QTest::newRow("block ends at the abstract")
                << QStringList({"11|Ann Lee", "10|Abstract", "11|Walter Kingsley"})
                << QStringList("Ann Lee");
        // A line of 600 dots holds no name and no letter. It must be passed over, however long it
        // is, and not end the search before the names.
        QTest::newRow("a leader line of dots between the title and the names")
                << QStringList({"11|" + QString(600, QLatin1Char('.')), "11|Ann Lee and Jo Vik"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // Two lines at 14 stand between the title and the byline. They hold no names, and the
        // search has to last until it reaches the "By".
        QTest::newRow("a byline after two subtitle lines") << QStringList(
                {"14|how the grasses of the estuary hold the sand",
                 "14|and what the tides do to them", "11|By Ann Lee and Jo Vik on 3 March 2019"})
                                                           << QStringList({"Ann Lee", "Jo Vik"});
        // The word for a department has to be known in other languages too, or the capitalised
        // words after it would pass for a name.
        QTest::newRow("a department in another language ends the block") << QStringList(
                {"11|Ann Lee", "9|Departamento de F\u00edsica At\u00f3mica", "11|Jo Vik"})
                                                                         << QStringList("Ann Lee");
        // The company's line, a single made-up word, says nothing about what it is. The blocks
        // side by side above it and the e-mail below place it as the affiliation of the last name.
        QTest::newRow("side-by-side blocks, the second row's affiliation a company") << QStringList(
                {"11|Ann Lee Walter Kingsley", "9|Northport University Coastal Institute",
                 "9|ann@lee.org walter@kingsley.org", "11|Jo Vik", "9|Kelpworks",
                 "9|jo@kelpworks.com"}) << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        // The details of four blocks come mixed, line by line, sixteen in all, before the name of
        // the next row. None of them may be read as a name or end the search.
        QTest::newRow("four blocks side by side, a line for each one's every detail")
                << QStringList({"11|Ann Lee Walter Kingsley Jo Vik Mary Holt",
                                "9|Department of Botany", "9|Institute for Tides",
                                "9|Department of Botany", "9|Department of Physics",
                                "9|Northport University", "9|Coastal Institute",
                                "9|Northport University", "9|Northport University",
                                "9|Northport, ME", "9|Bath, UK", "9|Northport, ME",
                                "9|Northport, ME", "9|ann@np.edu", "9|walter@ci.ac.uk",
                                "9|jo@np.edu", "9|mary@np.edu", "11|Sam Reed",
                                "9|Department of Botany", "9|sam@np.edu"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik", "Mary Holt", "Sam Reed"});
        // The last name has no neighbour and no e-mail, just a company's name under it, and
        // "Seagrass Analytics" must not come out as a person.
        QTest::newRow("side-by-side blocks, the last name alone in its row")
                << QStringList({"11|Chad G Ball Mike Burrows",
                                "9|Department of Surgery, Northport University Kelpworks",
                                "11|Jo Vik", "9|Seagrass Analytics"})
                << QStringList({"Chad G Ball", "Mike Burrows", "Jo Vik"});
        // The size matches the names exactly, but the line holds a street and numbers, so the size
        // alone must not make it a name.
        QTest::newRow("a line of the names' size after the block is no name")
                << QStringList({"11|Ann Lee", "9|Department of Botany, Northport University",
                                "11|1 Tidewater Road 12345", "9|Northport"})
                << QStringList({"Ann Lee"});
        // A street is passed over like the address above, so the next name is still found. Its
        // words are capitalised and hold no digit to give it away.
        QTest::newRow("a street between the names")
                << QStringList({"11|Ann Lee", "9|One Coastal Way", "11|Jo Vik"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // One block per author, one after another at one size: the name,
        // its e-mail (letter-spaced in small capitals or not) and its
        // affiliation, in either order.
        QTest::newRow("blocks of name, spaced e-mail in capitals and affiliation")
                << QStringList({"11|Shipra Agrawal", "11|SHIPRA @ IEOR . COLUMBIA . EDU",
                                "11|Columbia University, New York", "11|Navin Goyal",
                                "11|NAVINGO @ MICROSOFT . COM", "11|Microsoft Research India",
                                "11|Ann Lee", "11|ann @ lee . org", "11|ETH Zurich"})
                << QStringList({"Shipra Agrawal", "Navin Goyal", "Ann Lee"});
        // The same kind of block with affiliation and e-mail changed round. All lines have size
        // 11, so the order cannot be taken for granted and the size tells nothing.
        QTest::newRow("blocks of name and affiliation, then the e-mail")
                << QStringList({"11|Shipra Agrawal", "11|Columbia University, New York",
                                "11|SHIPRA @ IEOR . COLUMBIA . EDU", "11|Navin Goyal",
                                "11|Microsoft Research India", "11|navingo@microsoft.com",
                                "11|Ann Lee", "11|Northport University"})
                << QStringList({"Shipra Agrawal", "Navin Goyal", "Ann Lee"});
        // The e-mail shares the name's line and is spaced out in capitals. It has to be cut off
        // before the words in front are read as a name.
        QTest::newRow("blocks with the e-mail on the name's line")
                << QStringList({"11|Shipra Agrawal SHIPRA @ IEOR . COLUMBIA . EDU",
                                "11|Columbia University, New York",
                                "11|Navin Goyal NAVINGO @ MICROSOFT . COM",
                                "11|Microsoft Research India"})
                << QStringList({"Shipra Agrawal", "Navin Goyal"});
        // "Kelpworks Analytics" could be a person's name. The e-mail under it has the same word as
        // its domain, which speaks for a company.
        QTest::newRow("blocks read one column after another, a company above its e-mail")
                << QStringList({"11|Maria Ortega", "11|Northport University",
                                "11|maria@northport.edu", "11|Tomasz Lewicki",
                                "11|Kelpworks Analytics", "11|tomasz@kelpworks.com",
                                "11|Hannah Kessler", "11|ETH Zurich"})
                << QStringList({"Maria Ortega", "Tomasz Lewicki", "Hannah Kessler"});
        // The next person stands at the end of the previous one's affiliation, after "and", once
        // even with the e-mail behind. The line is neither all names nor all affiliation and has
        // to be split.
        QTest::newRow("a block's affiliation running on into the next block's name")
                << QStringList({"11|Giovanni Walker", "9|GWALKER @ UT . EDU",
                                "11|University of Tokyo, Vancouver, Canada and Eric Svensson "
                                "ESVENSSON @ USD . EDU",
                                "11|UC San Diego, La Jolla, CA and Emma White", "9|EWHITE @ UT . EDU",
                                "11|University of Tokyo, Vancouver, Canada"})
                << QStringList({"Giovanni Walker", "Eric Svensson", "Emma White"});
        // The e-mail is cut after its @, so the first half is no complete address and the second,
        // "LANL . EDU", is a line of its own. Neither may be taken for a name or end the list.
        QTest::newRow("an e-mail broken after its @ under the name after and")
                << QStringList({"11|Zelpi Zelmimer", "9|ZZELMIMER @ LANL . EDU",
                                "11|Los Alamos National Laboratory, Boston, MA and Aaron Nakamura",
                                "9|ANAKAMURA @", "9|LANL . EDU",
                                "11|Los Alamos National Laboratory, Boston, MA and Donald Hill",
                                "9|DHILL @ LANL . EDU", "11|Los Alamos National Laboratory, Boston, MA"})
                << QStringList({"Zelpi Zelmimer", "Aaron Nakamura", "Donald Hill"});
        // Each name has a line of its own, three and then two, and the details of all of them
        // follow in one run. The second group of names comes after nine lines of details.
        QTest::newRow("three blocks side by side in rows")
                << QStringList({"11|Carlos Lei", "11|Donna den P\u00e9rez", "11|Pedro Rivera",
                                "9|clei@snu.edu", "9|Seoul National University", "9|London, UK",
                                "9|dperez@mc.edu", "9|MIT CSAIL", "9|Boston, MA", "9|privera@snu.edu",
                                "9|Seoul National University", "9|London, UK", "11|Renlo Trantuel",
                                "11|Ivan das Perez", "9|rtrantuel@ir.edu", "9|IBM Research",
                                "9|iperez@snu.edu", "9|Seoul National University"})
                << QStringList({"Carlos Lei", "Donna den P\u00e9rez", "Pedro Rivera",
                                "Renlo Trantuel", "Ivan das Perez"});
        // The "and" here belongs to the institute's name. Split at it, the line would give two
        // pieces that look like entries of a list.
        QTest::newRow("an institute's name with and is no name")
                << QStringList({"11|Ann Lee", "11|Institute of Science and Technology Austria",
                                "9|ann@lee.org"})
                << QStringList({"Ann Lee"});
        // The label covers the line break: "2017" alone on the next line still belongs to the
        // date. The bullet on the first line parts the name from its affiliation.
        QTest::newRow("labelled lines under the names are no names")
                << QStringList({"11|Ann Lee \u2022 Northport University", "8|Published: January 2,",
                                "8|2017", "8|License: CC-BY"})
                << QStringList({"Ann Lee"});
        // "JO . VIK @ KELP . ORG" holds words that look like a name once spaced out. The @ has to
        // rule out the line as a whole.
        QTest::newRow("an e-mail line, spaced or not, is no name")
                << QStringList({"11|Ann Lee", "11|SHIPRA @ IEOR . COLUMBIA . EDU",
                                "11|JO . VIK @ KELP . ORG", "11|Walter.Kingsley@kelp.org"})
                << QStringList({"Ann Lee"});
        // The affiliation has the names' size, so no change of size marks the end. The capitalised
        // heading after it must not be read as the next author.
        QTest::newRow("a block's affiliation at the names' size ends the list before the text")
                << QStringList({"11|Ann Lee", "11|Northport University",
                                "11|Results of the Coastal Survey", "11|tides and sand"})
                << QStringList({"Ann Lee"});
        // With name and affiliation on the same line, the affiliation does not end the list. Each
        // line is read up to its bullet.
        QTest::newRow("name and affiliation lines with a bullet")
                << QStringList({"11|Ann Lee \u2022 Northport University",
                                "11|Jo Vik \u2022 ETH Zurich",
                                "11|Walter Kingsley \u2022 Kelpworks Inc."})
                << QStringList({"Ann Lee", "Jo Vik", "Walter Kingsley"});
        // "Walter" alone at the line's end is no full name and "Kingsley" opens the next line, so
        // the two are joined.
        QTest::newRow("a name broken over two lines")
                << QStringList({"11|Ann Lee, Walter", "11|Kingsley and Jo Vik"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        // A particle cannot end a name, so "Natalia das" must be carried over to "Popov" on the
        // next line. "ibn" is likewise a particle inside a name.
        QTest::newRow("a name broken after its particle, and ibn")
                << QStringList({"11|Ann Lee ^2 , Natalia das", "11|Popov ^3 , Henry ibn Hansen ^1"})
                << QStringList({"Ann Lee", "Natalia das Popov", "Henry ibn Hansen"});
        QTest::newRow("a name broken after its initial")
                << QStringList({"11|Ann Lee, Walter B.", "11|Kingsley, Jo Vik"})
                << QStringList({"Ann Lee", "Walter B. Kingsley", "Jo Vik"});
        // The commas part family from given names and also one person from the next, so the list
        // is read in pairs: "Lee, Ann" becomes "Ann Lee", and "van Holt, Mary" keeps its particle
        // with the surname.
        QTest::newRow("a byline of family names before given names")
                << QStringList({"11|Lee, Ann, Vik, Jo B. and van Holt, Mary"})
                << QStringList({"Ann Lee", "Jo B. Vik", "Mary van Holt"});
        // The line breaks in the middle of a pair, after "Kingsley,", so the pairs have to be
        // formed over the line's end.
        QTest::newRow("a byline of family names broken after a comma")
                << QStringList({"11|Lee, Ann, Kingsley,", "11|Walter and Vik, Jo"})
                << QStringList({"Ann Lee", "Walter Kingsley", "Jo Vik"});
        QTest::newRow("by before the names, the place after them")
                << QStringList({"11|by Ann Lee and Jo Vik, Northport University"})
                << QStringList({"Ann Lee", "Jo Vik"});
        QTest::newRow("by on a line of its own, the names in capitals")
                << QStringList({"11|by", "11|ANN LEE AND JO VIK", "11|MIT CSAIL, BOSTON, MA"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // The first line continues the fixed title and ends in a colon. The capitalised terms
        // under it, set at 14, look like a list of people and are a subtitle.
        QTest::newRow("a subtitle the title's colon announces")
                << QStringList({"18|in the northern sea:", "14|Markov Chains, Kalman Filters and",
                                "14|Monte Carlo", "11|Ann Lee and Jo Vik"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // Two capitals without full stops are the person's initials here. They must not be taken
        // for an institution's acronym, as "MIT" or "TU" are in other rows.
        QTest::newRow("initials run together before the surname")
                << QStringList({"11|Jos Migchielsen, CV Radhakrishnan and CV Rajagopal"})
                << QStringList({"Jos Migchielsen", "CV Radhakrishnan", "CV Rajagopal"});
        // The places end in a single word, "Korea", right before a line that starts with a name.
        // Joining them as in the broken names above would spoil the last author.
        QTest::newRow("a line of places is no name broken over two lines")
                << QStringList({"11|Jeffrey Zhou", "11|NVIDIA, Seoul, Korea", "11|Mary Hall"})
                << QStringList({"Jeffrey Zhou", "Mary Hall"});
        // In two places no comma parts the name from the grade, and the grade has a comma of its
        // own before "IEEE". What remains must be three names and no "Member".
        QTest::newRow("membership grades with and without their comma")
                << QStringList({"11|Ann Lee Member, IEEE, Jo Vik, Senior Member, IEEE,",
                                "11|and Max Holt Member, IEEE"})
                << QStringList({"Ann Lee", "Jo Vik", "Max Holt"});
        QTest::newRow("a membership grade in capitals without its comma")
                << QStringList({"11|ANN LEE, FELLOW, IEEE, AND JO VIK MEMBER, IEEE"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // The text layer splits small capitals after their capital.
        QTest::newRow("the abstract's heading in small capitals ends the names")
                << QStringList({"11|Ann Lee and Jo Vik", "11|A BSTRACT", "11|Max Holt"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // "I. I NTRODUCTION" has the shape of an initial and a surname. It has to be known as a
        // heading, and it also ends the list, so the name after it is not taken.
        QTest::newRow("a numbered section heading in small capitals")
                << QStringList({"11|Ann Lee and Jo Vik", "11|I. I NTRODUCTION", "11|Max Holt"})
                << QStringList({"Ann Lee", "Jo Vik"});
        QTest::newRow("the index terms' heading in small capitals is no name")
                << QStringList({"11|Ann Lee", "11|I NDEX T ERMS"}) << QStringList({"Ann Lee"});
        // Two given names and two family names, each name on a line of
        // its own; names side by side stand further apart.
        QTest::newRow("a name of four words at a word's spacing")
                << QStringList({"11@150,60|Maria Clara Souza Lima",
                                "11@150,75|Jo\u00e3o Pedro Alves Ferreira Costa"})
                << QStringList({"Maria Clara Souza Lima", "Jo\u00e3o Pedro Alves Ferreira Costa"});
        // The tilde stands for a wide gap on a line with a known place. The gap parts the two
        // names, whereas the four words in the row above stand at ordinary distance and are one
        // name.
        QTest::newRow("names side by side apart on a placed line")
                << QStringList({"11@150,60|Ann Lee ~ Jo Vik"})
                << QStringList({"Ann Lee", "Jo Vik"});
        // The first line alone reads like two people joined by "and". The next line, "Center for
        // Brain Sciences", shows that both lines name one institution.
        QTest::newRow("an institution's name broken before the word that says so")
                << QStringList({"11|Ann Lee", "11|The Edmond and Lily Safra", "11|Center for Brain Sciences"})
                << QStringList({"Ann Lee"});
    }

    // A two-column page whose columns open with author blocks: the reading
    // order puts the right column's blocks after the left one's abstract.
    void authorsBesideTheAbstract_data()
    {
        // The same page is tried with and without positions, to show that the place on the page,
        // not the order of the lines, brings in the right column's authors.
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("placed on the page") << true << QStringList({"Ann Lee", "Jo Vik", "Mary Holt"});
        // Without positions the rules see just the reading order, and there the abstract comes
        // after the first author. The list has to end at that point.
        QTest::newRow("positions unknown") << false << QStringList({"Ann Lee"});
    }

    void authorsBesideTheAbstract()
    {
        QFETCH(bool, placed);
        QFETCH(QStringList, names);
        // The left column starts at x = 60, the right one at x = 320. Both right-hand names, at y
        // = 80 and 104, stand above the abstract's heading at y = 130. The last name stands at y =
        // 160, below that height.
        QStringList page {"18@60,40|Tidal patterns of estuary grasses", "11@60,80|Ann Lee",
                          "9@60,92|Northport University", "10@60,130|Abstract",
                          "10@60,142|The sediments of the estuary hold salt and sand in layers",
                          "10@60,154|The sediments of the estuary hold salt and sand in layers",
                          "11@320,80|Jo Vik", "9@320,92|Coastal Institute", "11@320,104|Mary Holt",
                          "10@320,130|1 Introduction",
                          "10@320,142|The sediments of the estuary hold salt and sand in layers",
                          // Under the abstract's heading: no author.
                          "11@320,160|Walter Kingsley"};
        page += firstPageBody();
        // Cuts the "@x,y" out of every line and leaves size, text and order as they are, so the
        // two rows differ in nothing else.
        if (!placed)
            page.replaceInStrings(QRegularExpression(QStringLiteral("@[0-9,]+")), QString());
        const FirstPageRules rules(firstPageLines(page));
        QCOMPARE(rules.authorNames(), names);
        // Being on a name line follows the same rule as the author list: the right column's name
        // counts only when its place is known.
        QCOMPARE(rules.onNameLine(QStringLiteral("Jo Vik")), placed);
        QVERIFY(!rules.onNameLine(QStringLiteral("Walter Kingsley")));
    }

    // A page placed as printed: the title, a byline and six lines of text
    // in a column from x = 150, a note in the left margin and a line in
    // the foot under the text.
    void footAndMarginAreNoNameLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("onNameLine");

        // The text starts at x = 150 and this line at x = 10, at the height of the text's first
        // lines, so it stands beside the text.
        QTest::newRow("a reviewer in the margin") << "8@10,140|Walter Kingsley"
                                                  << "Walter Kingsley" << false;
        QTest::newRow("an editor in the margin right of the text") << "8@700,140|Walter Kingsley"
                                                                   << "Walter Kingsley" << false;
        // The six lines of text end at y = 190. A line at y = 700 in the same column is the foot
        // of the page.
        QTest::newRow("a publisher's imprint in the foot")
                << "8@150,700|Holloway Publishing, Northport"
                << "Holloway Publishing" << false;
        // The same place from the left as the text, and y = 92 lies between the byline at 80 and
        // the text at 130. Nothing sets this line apart, so it counts.
        QTest::newRow("a name in the column under the byline") << "11@150,92|Walter Kingsley"
                                                               << "Walter Kingsley" << true;
        // The name in the margin is still on the page, but the question is about the byline. A
        // margin must not make the byline itself lose its standing.
        QTest::newRow("the byline itself") << "8@10,140|Walter Kingsley"
                                           << "Jo Vik" << true;
    }

    void footAndMarginAreNoNameLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(bool, onNameLine);
        QStringList page {"18@150,40|Tidal patterns of estuary grasses",
                          "11@150,80|Ann Lee and Jo Vik"};
        // The lines stand at y = 130, 142 and so on to 190, enough to form a column of running
        // text that margin and foot can be measured against.
        for (int i = 0; i < 6; ++i)
            page.append(
                    QStringLiteral(
                            "10@150,%1|the sediments of the estuary hold salt and sand in layers")
                            .arg(130 + 12 * i));
        // Put between the byline and the text in the list, whatever its place on the page. The
        // order of the lines would make it look like a second line of names.
        page.insert(2, line);
        const FirstPageRules rules(firstPageLines(page));
        QCOMPARE(rules.onNameLine(name), onNameLine);
        // Without positions nothing is known to stand apart.
        page.replaceInStrings(QRegularExpression(QStringLiteral("@[0-9,]+")), QString());
        // Holds for every row, also for those where the name was refused above: with the positions
        // cut out, the margin and the foot cannot be told from the byline.
        QVERIFY(FirstPageRules(firstPageLines(page)).onNameLine(name));
    }

    // A byline marks each name with the ORCID "ID", and so do the editors
    // in the margin: the mark is no surname they share with the byline.
    void orcidMarksInTheMargin()
    {
        // The text added below starts at x = 150, so the third line, at x = 10, is in the margin.
        // It carries the same "ID" as the byline.
        QStringList page {"18@150,40|Tidal patterns of estuary grasses",
                          "11@150,80|Ann Lee ID and Jo Vik ID", "8@10,140|Walter Kingsley ID"};
        for (int i = 0; i < 6; ++i)
            page.append(
                    QStringLiteral(
                            "10@150,%1|the sediments of the estuary hold salt and sand in layers")
                            .arg(130 + 12 * i));
        const FirstPageRules rules(firstPageLines(page));
        // Compares the first two names and their order, with the mark removed from both.
        QCOMPARE(rules.authorNames().mid(0, 2), QStringList({"Ann Lee", "Jo Vik"}));
        QVERIFY(rules.onNameLine(QStringLiteral("Jo Vik ID")));
        // Asked with the mark included. If "ID" were taken for the surname, this name would share
        // it with the byline and be accepted.
        QVERIFY(!rules.onNameLine(QStringLiteral("Walter Kingsley ID")));
    }

    // A byline over the body's column and, beside the body's text, a margin
    // that names editors, reviewers or the ORCID-marked people of a side
    // box, in the body's size or smaller, wherever the reading order puts
    // it: none of them is an author. Author blocks above the text stay
    // authors however far right they stand, as where the running text
    // fills one column of two.
    void marginBesideTheByline_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("names");
        // Whether the name in the margin, the same in every row, may count as standing on a name
        // line.
        QTest::addColumn<bool>("marginNamed");

        const QString text
                = QStringLiteral("the sediments of the estuary hold salt and sand in layers");
        // Builds a page with the title, a byline at y = 80, the row's margin lines and then the
        // text column from x = 150. In the reading order the margin comes straight after the
        // byline, where further authors would stand. The lambda refers to the text above and is
        // used just within this function.
        const auto column = [&text](const QStringList &margin) {
            QStringList page {"18@150,40|Tidal patterns of estuary grasses",
                              "11@150,80|Ann Lee and Jo Vik"};
            return page + margin + firstPagePlacedLines(text, 10, 150, 130, 12, 8);
        };
        const QStringList byline {"Ann Lee", "Jo Vik"};
        QTest::newRow("reviewers under their label, small")
                << column({"8@10,130|Reviewed by", "8@10,140|Walter Kingsley", "8@10,150|Max Holt"})
                << byline << false;
        // At the body's size the small print is no clue. The place left of the column has to be
        // enough.
        QTest::newRow("ORCID-marked names of a side box in the body's size")
                << column({"10@10,130|Walter Kingsley ID", "10@10,144|Max Holt ID"}) << byline
                << false;
        QTest::newRow("a list of names in the body's size")
                << column({"10@10,130|Walter Kingsley", "10@10,144|Max Holt"}) << byline << false;
        // The same list on the other side, at x = 700, so the margin must be known on both sides
        // of the text.
        QTest::newRow("a list of names right of the text")
                << column({"10@700,130|Walter Kingsley", "10@700,144|Max Holt"}) << byline << false;
        // These lines stand in the text's own column and the name has the byline's size, 11.
        // Neither place nor size sets it apart, just the label above it.
        QTest::newRow("reviewers under their label in the body's column")
                << column({"10@150,92|Reviewed by", "11@150,104|Walter Kingsley"}) << byline
                << false;
        // The abstract set smaller than the body, and a side box beside it.
        QStringList besideAbstract {"18@150,40|Tidal patterns of estuary grasses",
                                    "11@150,80|Ann Lee and Jo Vik", "10@10,150|Walter Kingsley ID",
                                    "10@10,164|Max Holt ID",
                                    "9@150,100|Department of Botany, Northport University"};
        // The abstract is at size 9 and starts at y = 150, level with the side box. The body text
        // does not start until y = 200, so the margin has to be measured against the abstract as
        // well.
        besideAbstract += firstPagePlacedLines(
                QStringLiteral("Abstract: tides of the estuary hold salt and sand in layers"), 9,
                150, 150, 10, 3);
        besideAbstract += firstPagePlacedLines(text, 10, 150, 200, 12, 8);
        QTest::newRow("ORCID-marked names of a side box beside the abstract")
                << besideAbstract << byline << false;
        // The names stand at x = 207, 90, 346 and 465, all at y = 95 above the text. They are
        // expected in the order of the list, not from left to right. The small name at x = 560, y
        // = 200 stands beside the text, which starts at y = 196, and is no author.
        QStringList blocks {
                "18@190,55|Privacy inference regret",
                "11@207,95|Jo Vik",
                "11@90,95|Ann Lee",
                "11@346,95|Max Holt",
                "11@465,95|Mary Quinn",
                "8@560,200|Walter Kingsley",
                "9@57,108|Northport University, Coastal Institute, Kelp Research Center"};
        blocks += firstPagePlacedLines(text, 10, 49, 196, 12, 8);
        QTest::newRow("blocks above one column of text, the last right of the title")
                << blocks << QStringList({"Jo Vik", "Ann Lee", "Max Holt", "Mary Quinn"}) << false;
    }

    void marginBesideTheByline()
    {
        QFETCH(QStringList, page);
        QFETCH(QStringList, names);
        QFETCH(bool, marginNamed);
        const FirstPageRules rules(firstPageLines(page));
        QCOMPARE(rules.authorNames(), names);
        // Takes the last expected name, in the blocks row the one furthest to the right. Every row
        // must therefore list at least one name.
        QVERIFY(rules.onNameLine(names.constLast()));
        QCOMPARE(rules.onNameLine(QStringLiteral("Walter Kingsley")), marginNamed);
    }

    // A layout that sets the authors in a column left of the abstract,
    // under a title across the page: the column's names are the authors,
    // its small print is not.
    void authorColumnBesideTheBody()
    {
        // Turns the margin case round: there is no byline above the text, so the names left of it,
        // at x = 10, are the authors. They start at y = 80, level with the first line of text.
        QStringList page {"18@10,20|Tidal patterns of estuary grasses",
                          "11@10,80|Ann Lee", "11@10,94|Walter Kingsley",
                          "8@10,108|Northport University", "8@10,120|Academic editor: Jo Vik"};
        for (int i = 0; i < 6; ++i)
            page.append(
                    QStringLiteral(
                            "10@150,%1|the sediments of the estuary hold salt and sand in layers")
                            .arg(80 + 12 * i));
        const FirstPageRules rules(firstPageLines(page));
        QCOMPARE(rules.authorNames(), QStringList({"Ann Lee", "Walter Kingsley"}));
        QVERIFY(rules.onNameLine(QStringLiteral("Walter Kingsley")));
        // Same column as the authors, but small print with a label in front, so the place does not
        // help this name.
        QVERIFY(!rules.onNameLine(QStringLiteral("Jo Vik")));
    }

    // Institutions and places set at the names' size under them are no
    // people: the list ends there or passes over them.
    void affiliationsAtNamesSize_data()
    {
        // Each row is one line at size 11, the size of the byline right above it. The words alone
        // have to show that it names no person.
        QTest::addColumn<QString>("affiliation");

        // The first four rows pair an acronym with a place or another word, the shape of initials
        // with a surname.
        QTest::newRow("UC San Diego") << "UC San Diego";
        QTest::newRow("ETH Zurich") << "ETH Zurich";
        QTest::newRow("TU Berlin") << "TU Berlin";
        QTest::newRow("Fraunhofer IESE") << "Fraunhofer IESE";
        QTest::newRow("New York") << "New York, NY";
        QTest::newRow("a research lab") << "Microsoft Research";
        // No word such as "University" or "Institute" helps here. The name itself has to be known.
        QTest::newRow("an institute known without a word for it") << "Carnegie Mellon";
        QTest::newRow("a school of technology") << "Georgia Tech";
        // A team or a project under an initial reads like a name ("R Core").
        QTest::newRow("a development team") << "R Development Core Team";
        QTest::newRow("a project") << "Debian Project";
        // The "and" would split this line into "Debian" and something that starts with an initial,
        // "R Projects".
        QTest::newRow("projects") << "Debian and R Projects; Chicago, IL, USA";
        QTest::newRow("an acronym and its place") << "CU Boulder";
        // With the whole line in capitals, the acronym does not stand out from the place names as
        // it does in the rows above.
        QTest::newRow("an acronym opening a line in capitals") << "MIT CSAIL, BOSTON, MA";
        QTest::newRow("a university in Portuguese") << "Universidade de S\u00e3o Paulo";
        // Real names of people, after words that say they are not the authors. The label has to
        // cover both names on the line.
        QTest::newRow("a thesis's supervisors")
                << "Supervised by Prof. Walter Okafor and Prof. Oskar Brandt";
        QTest::newRow("a street without its number's digits") << "Rua Marechal Deodoro 230, Curitiba";
        // The school opens the line without any telling word, and the acronym comes last, after
        // the city.
        QTest::newRow("a school and its institute's acronym after its city")
                << "ENSIMAG, Grenoble INP";
        QTest::newRow("a university abbreviated") << "Vienna Univ. of Technology";
        QTest::newRow("a university abbreviated after its city") << "Vienna Univ.";
        // The line opens with a complete person's name, initial included. Just the last word shows
        // that it is a foundation.
        QTest::newRow("a foundation named after a person") << "Alfred P. Sloan Foundation";
        // The word for a foundation has to be known in Italian, Portuguese, Spanish and German. In
        // the first three it opens the line, in German it ends it.
        QTest::newRow("a foundation in Italian") << "Fondazione Bruno Kessler";
        QTest::newRow("a foundation in Portuguese") << "Funda\u00e7\u00e3o Getulio Vargas";
        QTest::newRow("a foundation in Spanish") << "Fundaci\u00f3n Juan March";
        QTest::newRow("a foundation in German") << "Robert Bosch Stiftung";
        QTest::newRow("a company's design group") << "Kelpworks Design Group";
        QTest::newRow("a company's design studio") << "Kelpworks Design Studio, Oslo";
    }

    void affiliationsAtNamesSize()
    {
        QFETCH(QString, affiliation);
        const FirstPageRules rules(firstPageLines(
                QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee and Jo Vik",
                             "11|" + affiliation})
                + firstPageBody()));
        // Exactly the two authors: the line must not add a name, and it must not take one away
        // either.
        QCOMPARE(rules.authorNames(), QStringList({"Ann Lee", "Jo Vik"}));
    }

    // A magazine's column: the column's name in a sans-serif face over the
    // article's title, the running text straight under the title and the
    // author signing at the end.
    void signedColumns_data()
    {
        // The page is put together from the head, the body text, two reference lines and the
        // signature. The authors are therefore named at the end, not under the title.
        QTest::addColumn<QStringList>("head");
        QTest::addColumn<QStringList>("signature");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");

        // Name, affiliation, e-mail and date, as a signature at the text's end. The e-mail's
        // "alee" is made of the initial and surname of "Ann Lee", which ties it to the name.
        const QStringList signature {"10|Ann Lee", "10|Department of Botany, Northport University",
                                     "10|alee@northport.edu", "10|August 14, 2010"};
        QTest::newRow("the column's name set larger than the title")
                << QStringList({"17s|Help Desk", "14|Kelpworks Revisited"}) << signature
                << "Kelpworks Revisited" << QStringList({"Ann Lee"});
        // The column's name is smaller than the title here, at 12 against 17. It must be left out
        // in the same way, so the size order is not what decides.
        QTest::newRow("the column's name set smaller than the title")
                << QStringList({"12s|Help Desk", "17|Kelpworks Revisited"}) << signature
                << "Kelpworks Revisited" << QStringList({"Ann Lee"});
        // In the title's face the signature tells the column's name: the
        // line under it names no one who signs.
        QTest::newRow("the column's name in the title's face")
                << QStringList({"17|Help Desk", "14|Kelpworks Revisited"}) << signature
                << "Kelpworks Revisited" << QStringList({"Ann Lee"});
        // The affiliation breaks at a hyphen and the page number follows the e-mail. The signature
        // has to be found in spite of both.
        QTest::newRow("the signer's affiliation broken at a hyphen")
                << QStringList({"17s|Field Notes", "14|Saltmarsh Unbound"})
                << QStringList({"10|Jo Vik", "10|Institute for Coastal Studies, Northport Lab-",
                                "10|oratory", "10|jvik@northport.edu", "10|1"})
                << "Saltmarsh Unbound" << QStringList({"Jo Vik"});
        // A name over an address that is not its own may be a note's or
        // the editor's: no one is taken, and the title is no name either.
        QTest::newRow("an e-mail at the end that is no signer's")
                << QStringList({"17s|Help Desk", "14|Kelpworks Revisited"})
                << QStringList({"10|Ann Lee", "10|Department of Botany, Northport University",
                                "10|letters@coastal-review.org"})
                << "Kelpworks Revisited" << QStringList();
    }

    void signedColumns()
    {
        QFETCH(QStringList, head);
        QFETCH(QStringList, signature);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        // These lines stand between the text and the signature and hold names of their own. They
        // must not hide the signature nor be taken for it.
        const QStringList references {"8|[1] A. Holloway and B. Kingsley. Earlier results. 1994.",
                                      "8|https://doi.org/10.1126/science.1165893"};
        const FirstPageRules rules(firstPageLines(head + firstPageBody() + references + signature));
        QCOMPARE(rules.layoutTitle().text, title);
        // The list is empty in the row whose e-mail does not fit the name above it.
        QCOMPARE(rules.authorNames(), names);
        // The title is then no line of names, the signature's name is.
        if (!names.isEmpty()) {
            // Guarded by the test for an empty list, because first() may not be called on one.
            QVERIFY(rules.onNameLine(names.first()));
            // Two capitalised words such as "Kelpworks Revisited" could pass for a person. Once
            // read as the title, they must not count as a name line.
            QVERIFY(!rules.onNameLine(title));
        }
    }

    void authorNames()
    {
        QFETCH(QStringList, page);
        QFETCH(QStringList, names);
        const FirstPageRules rules(
                firstPageLines(QStringList("18|Tidal patterns of estuary grasses") + page + firstPageBody()));
        QCOMPARE(rules.authorNames(), names);
    }

    // The rules get plain lines without sizes or places, so the words, and where a line stands in
    // the list, have to decide. A year of 0 means that none was found.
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
        // "Received" and "vol." are cues in other rows. In a numbered reference they must not
        // count, nor does "Smith, 2001" in the sentence.
        QTest::newRow("references are no cue")
                << QStringList({"[1] A. Lee et al., Received wisdom, vol. 3, 1987.",
                                "as Smith, 2001, found"})
                << 0;
        // A word, a comma and a year look like "Smith, 2001". The cue "Published online" in front
        // makes the difference.
        QTest::newRow("a date that looks like a citation")
                << QStringList({"Published online 12 March, 2019"}) << 2019;
        QTest::newRow("bracketed citation") << QStringList({"shown before [Lee 2003; Vik 2004]"})
                                            << 0;
        // No cue word at all: a year at the end of a line in the page's head is enough.
        QTest::newRow("a year in the head without cue") << QStringList({"Coastal Botany 2009"})
                                                        << 2009;
        QTest::newRow("a future year is no publication year")
                << QStringList({"Copyright 2095", "Copyright 2013"}) << 2013;
        QTest::newRow("the arXiv stamp before the copyright")
                << QStringList({"arXiv:1901.01234v2 [cs.CL] 3 Mar 2019", "Tidal patterns",
                                "\u00a9 2018 Coastal Press"})
                << 2019;
        // Where the paper will appear counts more than when it was received and accepted, although
        // those lines hold a later year.
        QTest::newRow("to appear before received and accepted")
                << QStringList({"Tidal patterns", "To appear in Coastal Botany 2015",
                                "Received 3 May 2016; accepted 2 June 2016"})
                << 2015;
        QTest::newRow("a proceedings line before the copyright")
                << QStringList({"Tidal patterns", "In Proceedings of the Coastal Workshop 2014",
                                "Copyright 2016 by the authors"})
                << 2014;
        // The head line's year, 2011, lies between the two dates below it, so neither the earliest
        // nor the latest year on the page would give the right answer.
        QTest::newRow("the journal's header line before the accepted year")
                << QStringList({"Coastal Botany 12 (2011) 101\u2013110", "Tidal patterns",
                                "Received 3 May 2010; accepted 2 June 2012"})
                << 2011;
        // The cue and its year are on two lines. The venue line ends in a comma, and the next one
        // has to be read with it.
        QTest::newRow("a venue line broken before its year")
                << QStringList({"Tidal patterns", "Proceedings of the 30th Coastal Conference,",
                                "Toronto, Canada, 2004", "Copyright 2006 by the authors"})
                << 2004;
        QTest::newRow("a journal's header with the year in parentheses")
                << QStringList({"Coastal Psychogeriatrics (2014), 26:1, 147\u2013154",
                                "Tidal patterns", "\u00a9 2013 Coastal Press"})
                << 2014;
        // Two conferences with years are named, but in sentences: one printed an earlier version,
        // the other is thanked. Neither cue may beat the published date. The first sentence runs
        // over a line's end between "61st" and "Annual Symposium".
        QTest::newRow("the venue of an earlier version in a sentence")
                << QStringList({"Tidal patterns", "Published Apr 26, 2024",
                                "A preliminary version of this paper was presented at the 61st",
                                "Annual Symposium on Coastal Botany (CB 2020). We thank the",
                                "Workshop on Tides 2019 for its help."})
                << 2024;
        QTest::newRow("an extended abstract's venue on one line") << QStringList(
                {"Tidal patterns", "An extended abstract appeared in the Coastal Workshop 2019.",
                 "Received 3 May 2021"}) << 2021;
        // Page numbers and a DOI with parts that look like years. With nothing else on the page,
        // the answer is 0.
        QTest::newRow("numbers that are no years")
                << QStringList({"Vol. 12, pp. 1998-2003/4, doi:10.1000/2012.5"}) << 0;
        // "et al." usually belongs to a citation of another work. In a running head with volume
        // and page it names the paper's own authors.
        QTest::newRow("a running head naming the authors et al.")
                << QStringList({"Lee et al. Coastal Botany 2010, 4:1", "Tidal patterns"}) << 2010;
        QTest::newRow("a copyright line naming the authors et al.")
                << QStringList({"Tidal patterns", "as Holloway (1998) found in the tides",
                                "\u00a9 2010 Lee et al; licensee Coastal Press"})
                << 2010;
        // No comma stands between name and year here, so the parentheses and the semicolon have to
        // show the citation.
        QTest::newRow("a citation in a list without a comma")
                << QStringList({"Tidal patterns", "as grasses spread (Ibrahim 2002; Holloway 2004)"})
                << 0;
        // "The online version of this article" speaks of the paper itself and must not be treated
        // like "a preliminary version" above.
        QTest::newRow("the paper's own online version in its copyright line")
                << QStringList({"Tidal patterns",
                                "\u00a9 The Author 2008. The online version of this article is open access."})
                << 2008;
        QTest::newRow("the journal's head under a copyright line naming the online version")
                << QStringList({"\u00a9 The Author 2008. The online version of this article has been",
                                "Coastal Botany (2009), 36:5, 1234\u20131240", "Tidal patterns"})
                << 2009;
        QTest::newRow("a conference the abstract names before the copyright")
                << QStringList({"Tidal patterns", "Abstract",
                                "We test the grasses on the benchmark of the 2019 International Conference",
                                "on Coastal Botany and find that the tides shape them",
                                "\u00a9 2021 Coastal Press"})
                << 2021;
        QTest::newRow("a workshop the abstract names before the published date")
                << QStringList({"Tidal patterns", "Ann Lee",
                                "the results of the shared task of the Coastal Workshop 2018 show that",
                                "Published 3 May 2020"})
                << 2020;
        QTest::newRow("a conference's own line in the foot before the copyright")
                << QStringList({"Tidal patterns", "Ann Lee",
                                "29th Conference on Coastal Botany (CB 2016), Northport, UK.",
                                "Copyright 2017 by the authors"})
                << 2016;
        // "published in" is followed here by the years of other works, four of them over two
        // lines. The same cue in the paper's own line, "Published 12 March 2020", is the right
        // one.
        QTest::newRow("the replicated work's year in the abstract, the published date")
                << QStringList({"Tidal patterns revisited", "Abstract",
                                "We replicate the study of the tides published in 1991 and its",
                                "follow-ups published in 1996, 2004 and 2006 on the grasses",
                                "Published 12 March 2020"})
                << 2020;
        QTest::newRow("the replicated work's year in the abstract, the copyright line")
                << QStringList({"Tidal patterns revisited",
                                "This replication of a study that appeared in 2004 finds the tides",
                                "\u00a9 2019 The Authors"})
                << 2019;
        // The replicated study's line comes last, so a rule that took the last cue on the page
        // would give 2004.
        QTest::newRow("the replicated work's year in the abstract, received and accepted")
                << QStringList({"Tidal patterns revisited", "Received 3 May 2019; accepted 2 June 2020",
                                "We repeat the tide counts of a study published in 2004 and find"})
                << 2020;
        QTest::newRow("the replicated work's year in the abstract, the running head")
                << QStringList({"Coastal Botany 2021, 4:1", "Tidal patterns revisited",
                                "We repeat the tide counts of the study published in 1996 and find"})
                << 2021;
        // The year is followed by a semicolon with no space and then by volume and page. It must
        // still be read as a whole year.
        QTest::newRow("a journal's head with volume after the semicolon")
                << QStringList({"Coastal Botany 2012;14:101", "Tidal patterns"}) << 2012;
        // "1990's" means ten years and not one, so even the cue "published in" in front of it
        // gives no year.
        QTest::newRow("a decade where the text says when works were published") << QStringList(
                {"Tidal patterns", "the tables published in the 1990's hold the tides"})
                                                                                << 0;
        // Head lines may give a year without a cue, so the decade has to be refused there too,
        // with no apostrophe or with a curly one.
        QTest::newRow("a decade in the head, spelt without an apostrophe or with a curly one")
                << QStringList({"Coastal Botany of the 1990s", "Tides of the 1980\u2019s"}) << 0;
        QTest::newRow("the copyright's year over a decade in the text")
                << QStringList({"Tidal patterns", "© 2012 Coastal Press",
                                "the tables published in the 1990's hold the tides"})
                << 2012;

        // The received line is the tenth of seventeen, away from head and foot, so its cue alone
        // has to carry it. In the date the year comes last, after day and month joined by hyphens.
        QTest::newRow("a received date written day first")
                << QStringList({"Tidal patterns", "Ann Lee", "Northport University",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "This article was received on 13-06-2011",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line"})
                << 2011;
        // The paper's own citation has volume and page after the year in parentheses. The cited
        // works in the next line have neither.
        QTest::newRow("the paper's own running citation with the year in parentheses")
                << QStringList({"Lee et al. Coastal Genomics (2015) 16:413",
                                "as found before (Vik 2001; Lee 2010; Holloway 2004)"})
                << 2015;
        // The same kind of line down among the text, where neither the head nor a cue word helps.
        // Its shape, with the year before volume and page, has to be enough.
        QTest::newRow("the paper's own running citation down the page")
                << QStringList({"Tidal patterns", "Ann Lee", "Northport University",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "Lee and Vik Coastal Genomics (2015) 16:413",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line", "the tides of the coast in line",
                                "the tides of the coast in line"})
                << 2015;
    }

    // The year the rules read is taken only where the page prints it outside
    // the citations of other works.
    void printsOwnYear_data()
    {
        // Every row is asked about the same year, 2010, which each of these lines holds in some
        // form. The answer is whether it is printed as the paper's own.
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<bool>("printed");
        QTest::newRow("running head naming the authors et al.")
                << QStringList({"8|Lee et al. Coastal Botany 2010, 4:1"}) << true;
        QTest::newRow("copyright line naming the authors et al.")
                << QStringList({"8|\u00a9 2010 Lee et al.; licensee Coastal Press Ltd."}) << true;
        QTest::newRow("a cited work et al.")
                << QStringList({"10|as Lee et al. found in 2010, the tides"}) << false;
        // Differs from the running head in the first row by its page range: "4:1-12" marks a
        // reference, "4:1" the paper itself.
        QTest::newRow("a reference with its pages")
                << QStringList({"8|Lee et al. Coastal Botany 2010, 4:1-12"}) << false;
        QTest::newRow("a citation in a list without a comma")
                << QStringList({"10|as found before (Vik 2001; Lee 2010; Holloway 2004)"}) << false;
        // The digits 2010 are on the page, but as a decade, so the year does not count as printed.
        QTest::newRow("a decade") << QStringList({"8|Coastal Botany of the 2010's"}) << false;
        QTest::newRow("a date written day first")
                << QStringList({"8|This article was received on 13-06-2010"}) << true;
        QTest::newRow("running citation with the year in parentheses")
                << QStringList({"8|Lee et al. Coastal Botany (2010) 4:1"}) << true;
    }

    void printsOwnYear()
    {
        QFETCH(QStringList, page);
        QFETCH(bool, printed);
        const FirstPageRules rules(firstPageLines(
                QStringList("18|Tidal patterns of estuary grasses") + page + firstPageBody()));
        // A fixed year, so any new row has to be written around 2010.
        QCOMPARE(rules.printsOwnYear(2010), printed);
    }

    void publicationYear()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, year);
        // The present year is passed in as 2030, which keeps the results the same whenever the
        // test runs. Years after it are refused.
        QCOMPARE(FirstPageRules::publicationYear(lines, 2030), year);
    }

    void journals_data()
    {
        // Asks whether a journal known from elsewhere is printed on the page as the paper's own.
        // It is not enough that its words occur.
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QStringList>("abbreviations");
        QTest::addColumn<bool>("printed");

        // "cannot" and "cannabinoid research" start like the words of the journal's name, or hold
        // some of them, but the whole name is not there.
        const QStringList cannot {"18|Tidal patterns of estuary grasses",
                                  "10|One cannot count the cannabinoid research of tides"};
        QTest::newRow("beginnings of words are no name")
                << cannot << "Cannabis and Cannabinoid Research" << QStringList() << false;
        QTest::newRow("the whole name as words")
                << QStringList({"8|Journal of Coastal Botany, 12 (2011) 101-110"})
                << "Journal of Coastal Botany" << QStringList() << true;
        // The word after the listed name is capitalised and comes before the volume, so the page
        // names a longer journal that merely starts the same way.
        QTest::newRow("a listed name that begins a longer one before its volume")
                << QStringList({"8|Analytical Chemistry Insights 2015:10 1-9"})
                << "Analytical Chemistry" << QStringList() << false;
        // The same longer name with the volume on the next line. The line's end after "Insights"
        // must not hide that the name goes on.
        QTest::newRow("a listed name that begins a longer one before the line's break and volume")
                << QStringList({"8|Analytical Chemistry Insights", "8|2015:10 1-9"})
                << "Analytical Chemistry" << QStringList() << false;
        // The control for the two rows above: the year follows the listed name directly.
        QTest::newRow("a listed name before its volume")
                << QStringList({"8|Analytical Chemistry 2015, 87, 1-9"})
                << "Analytical Chemistry" << QStringList() << true;
        // The name is put together over a line's end, "Bot-" and "any", and the "&" on the page
        // has to match the "and" in the name.
        QTest::newRow("the name over a hyphenated line break, & for and")
                << QStringList({"10|as published in the Journal of Coastal Bot-",
                                "10|any & Tides in 2010"})
                << "Journal of Coastal Botany and Tides" << QStringList() << true;
        // The page does not print the full name at all. The abbreviation comes from the caller,
        // who has to hand in the ones that are known.
        QTest::newRow("a known abbreviation")
                << QStringList({"8|J. Coast. Bot. 12 (2011) 101-110"})
                << "Journal of Coastal Botany" << QStringList({"J. Coast. Bot."}) << true;
        // "Journal of" is missing and another word follows, so a part of the name is shared and
        // nothing more.
        QTest::newRow("part of the name only")
                << QStringList({"8|Coastal Botany Letters 12 (2011)"})
                << "Journal of Coastal Botany" << QStringList() << false;
        QTest::newRow("the name's words in running text")
                << QStringList({"10|the demand for medical care rose in 2011"}) << "Medical Care"
                << QStringList() << false;
        // Seven short lines push the sentence down the page, so the year after the word cannot be
        // taken for a journal's head line.
        QTest::newRow("a one-word name in the text before a year")
                << QStringList({"10|l", "10|l", "10|l", "10|l", "10|l", "10|l", "10|l",
                                "10|as the R Development Core Team 2006 wrote"}) << "Development"
                << QStringList() << false;
        QTest::newRow("a one-word name away from a volume or year")
                << QStringList({"10|The botany of the coast"}) << "Botany" << QStringList()
                << false;
        // A single word counts as a journal when the volume comes right after it. The rows before
        // show the same kind of word refused without that.
        QTest::newRow("a one-word name beside a volume")
                << QStringList({"8|Botany, vol. 12"}) << "Botany" << QStringList() << true;
        // The word is refused as a name in itself. The year beside it would be enough for another
        // one-word name in the head.
        QTest::newRow("proceedings is no journal")
                << QStringList({"8|Proceedings 2011"}) << "Proceedings" << QStringList() << false;
        QTest::newRow("world wide web is no journal")
                << QStringList({"10|pages of the World Wide Web in 2011"}) << "World Wide Web"
                << QStringList() << false;
        // Upper and lower case are mixed, yet the name opens its line and volume and number
        // follow. Inside a sentence, as in the next row, the case does matter.
        QTest::newRow("a name in another case on a line of its own")
                << QStringList({"8|coastal BOTANY REPORTS volume 5 number 3"})
                << "Coastal Botany Reports" << QStringList() << true;
        QTest::newRow("a name in another case inside a sentence")
                << QStringList({"10|we read coastal botany reports of the tides"})
                << "Coastal Botany Reports" << QStringList() << false;
        // The title contains the same two words. This line counts because it stands apart from the
        // title and has volume, pages and year.
        QTest::newRow("a name in capitals in the head that is also a word of the title")
                << QStringList({"8|ESTUARY GRASSES 62:101\u2013110 (2014)"}) << "Estuary Grasses"
                << QStringList() << true;
        // No extra lines here, so the title is the sole place where the words occur, and that is
        // no proof of a journal.
        QTest::newRow("a name only in the title")
                << QStringList() << "Estuary Grasses" << QStringList() << false;
        QTest::newRow("a name inside an affiliation's longer name")
                << QStringList({"9|Center for Coastal Botany, Northport University"})
                << "Coastal Botany" << QStringList() << false;
        QTest::newRow("a one-word name inside a line before a year")
                << QStringList({"10|In R (R Development Core Team 2008), models"}) << "Development"
                << QStringList() << false;
        // The title's words come back in quotation marks in the text, followed by a citation with
        // a year. The year must not make them a journal's line.
        QTest::newRow("the text quoting the title's words")
                << QStringList({"10|\u201cTidal Patterns of Estuary Grasses\u201d (Lee 2008) is a book"})
                << "Estuary Grasses" << QStringList() << false;
        // A conference paper whose class prints its placeholders: the
        // journal it names is the class's, not the paper's.
        QTest::newRow("a journal on a page with a class's conference placeholder")
                << QStringList({"8|Conference'17, July 2017, Washington, DC, USA",
                                "8|ACM Transactions on Graphics"})
                << "ACM Transactions on Graphics" << QStringList() << false;
        // "VV", "N" and "XXX" stand where values should be, so the line was left as the document
        // class prints it. The next row is the same line with its values and is accepted.
        QTest::newRow("a journal in a line of a class's placeholder values")
                << QStringList({"8|ACM Transactions on Graphics, Vol. VV, No. N, Article XXX, "
                                "Publication date: Month YYYY."})
                << "ACM Transactions on Graphics" << QStringList() << false;
        QTest::newRow("a journal in its running head with its values")
                << QStringList({"8|ACM Transactions on Graphics, Vol. 36, No. 4, Article 91. "
                                "Publication date: July 2017."})
                << "ACM Transactions on Graphics" << QStringList() << true;
        // A subject code comes before the brackets. The words inside name a subject, not a
        // journal.
        QTest::newRow("a subject category in brackets")
                << QStringList({"9|H.3.3 [Coastal Botany]: Tidal Retrieval"}) << "Coastal Botany"
                << QStringList() << false;
        QTest::newRow("a category line under its heading")
                << QStringList({"9|Categories and Subject Descriptors",
                                "9|H.3.3 [Tidal Search]: Coastal Botany Applications"})
                << "Coastal Botany" << QStringList() << false;
        // The brackets open on one line and close on the next, so the subject after them can be
        // told only when both lines are read together.
        QTest::newRow("a category's brackets over a line break")
                << QStringList({"9|Categories and Subject Descriptors: H.3.3 [Tidal Search and",
                                "9|Retrieval]: Coastal Botany; H.4 [Tides]"})
                << "Coastal Botany" << QStringList() << false;
        // Without a heading the code in front, "F.2.2", and the brackets after it have to show
        // what kind of line this is.
        QTest::newRow("a category line without its heading")
                << QStringList({"9|F.2.2 [Sand]: Coastal Botany\u2014grasses"}) << "Coastal Botany"
                << QStringList() << false;
        QTest::newRow("a keywords line")
                << QStringList({"9|Keywords: Coastal Botany, tides, estuary grasses"})
                << "Coastal Botany" << QStringList() << false;
        // "Deep" before the name and "models" after it: the capitalised word in front makes it a
        // part of a longer term.
        QTest::newRow("a name inside a longer capitalised name in the text")
                << QStringList({"10|We train Deep Coastal Botany models on the tides"})
                << "Coastal Botany" << QStringList() << false;
        QTest::newRow("a name after a capitalised word opening a sentence")
                << QStringList({"10|the sand. Recurrent Coastal Botany holds salt"})
                << "Coastal Botany" << QStringList() << false;
        // The same two words as in the refused rows, now at the start of a head line with volume,
        // year and pages.
        QTest::newRow("a two-word name in its head with a volume")
                << QStringList({"8|Coastal Botany 12 (2011) 101\u2013110"}) << "Coastal Botany"
                << QStringList() << true;
        QTest::newRow("a two-word name after a cue in the head")
                << QStringList({"8|Preprint submitted to Coastal Botany"}) << "Coastal Botany"
                << QStringList() << true;
        // Subject and kind of article stand as two labels, one over the other. The next row has
        // them the other way round, with the same answer.
        QTest::newRow("a subject over the kind of article")
                << QStringList({"9|Coastal Botany", "9|Research Article"}) << "Coastal Botany"
                << QStringList() << false;
        QTest::newRow("a subject under the kind of article")
                << QStringList({"9|ORIGINAL RESEARCH", "9|Coastal Botany"}) << "Coastal Botany"
                << QStringList() << false;
        // The page prints the words twice, once as a label and once with volume and pages. One
        // good place is enough, and the label must not spoil it.
        QTest::newRow("a subject over the kind of article, the journal in the head with its volume")
                << QStringList({"8|Coastal Botany 12 (2011) 101\u2013110", "9|Coastal Botany", "9|Research Article"})
                << "Coastal Botany" << QStringList() << true;
        // "In" is capitalised and stands before the name, but it leads up to the name and is no
        // part of a longer one, unlike "Deep" above.
        QTest::newRow("a two-word name after In in the head")
                << QStringList({"8|In Coastal Botany, 12 (2011)"}) << "Coastal Botany"
                << QStringList() << true;
    }

    void journals()
    {
        QFETCH(QStringList, page);
        QFETCH(QString, journal);
        QFETCH(QStringList, abbreviations);
        QFETCH(bool, printed);
        const FirstPageRules rules(
                firstPageLines(QStringList("18|Tidal patterns of estuary grasses") + page + firstPageBody()));
        // The title is handed in so that its own words can be told from a journal's name. Several
        // rows use a journal whose name is part of this title.
        QCOMPARE(rules.printsJournal(journal, QStringLiteral("Tidal patterns of estuary grasses"),
                                     abbreviations),
                 printed);
    }

    void cuedJournals_data()
    {
        // No journal is given here: the rules have to find the name on the page by themselves, and
        // an empty string says that they found none. Unlike the table before, a row's lines come
        // after the body text.
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("journal");

        QTest::newRow("a cue opening the foot")
                << QStringList({"8|Submitted to Coastal Botany Reports"})
                << "Coastal Botany Reports";
        // "Journal of" cannot be the whole name, so it goes on into the next line, and the comma
        // before the year ends it.
        QTest::newRow("a cue's name running over the line's end")
                << QStringList({"8|Published in Journal of", "8|Coastal Botany Reports, 2015"})
                << "Journal of Coastal Botany Reports";
        // No comma ends the name here. "Vol" has to be seen as the start of the details and not as
        // a last word.
        QTest::newRow("a cue's name before its volume without a comma")
                << QStringList({"8|Published in Coastal Botany Reports Vol 3, 2015"})
                << "Coastal Botany Reports";
        QTest::newRow("a cue after the preprint it names")
                << QStringList({"8|Preprint submitted to Coastal Botany Reports"})
                << "Coastal Botany Reports";
        QTest::newRow("a cue's words in running text")
                << QStringList({"10|the jobs submitted to a cluster of machines wait"}) << "";
        // The word after the cue is capitalised like a journal's name, but the sentence goes on in
        // lower case on both sides of it.
        QTest::newRow("a cue's words before a capital in running text")
                << QStringList({"10|the jobs submitted to Northport Grid wait in turn"}) << "";
        // The cue comes after a citation of the paper itself. The "the" before the name and the
        // full stop after it are left out of the result.
        QTest::newRow("a cue after a cited version")
                << QStringList({"9|as Lee and Vik (2008a), published in the Journal of Coastal Botany."})
                << "Journal of Coastal Botany";
        QTest::newRow("a cue after the article to be published")
                << QStringList({"9|This is a preprint of an article to be published in Coastal Botany "
                                "Reports. Copyright"})
                << "Coastal Botany Reports";
        QTest::newRow("published online in")
                << QStringList({"9|Published online in the Journal of Coastal Botany, 2010"})
                << "Journal of Coastal Botany";
        QTest::newRow("a banner \"Journal of\" alone on its line")
                << QStringList({"8|Journal of Open Coastal Education"}) << "Journal of Open Coastal Education";
        // The name has to end before the volume and issue, "2(16)", which follow after a comma.
        QTest::newRow("a banner \"Journal of\" before its volume")
                << QStringList({"8|Journal of Open Coastal Education, 2(16), 45"})
                << "Journal of Open Coastal Education";
        // The volume, 86, follows the name without a comma, and two years follow the pages.
        // Nothing of this may stick to the name.
        QTest::newRow("a head with volume and pages, then the year")
                << QStringList({"8|Proceedings of Coastal Botany Research 86:368\u2013388, 2003 CB 2003"})
                << "Proceedings of Coastal Botany Research";
        // The publisher's brand is one more capitalised word on the line, with no sign in between,
        // and still has to be cut off.
        QTest::newRow("a banner with the publisher's brand beside it")
                << QStringList({"8|Journal of Open Coastal Education Dovepress"}) << "Journal of Open Coastal Education";
        QTest::newRow("a banner ending in Journal")
                << QStringList({"8|The Coastal Botany Journal"}) << "The Coastal Botany Journal";
        // Starts like a banner but goes on in lower case like a sentence, so it names no journal.
        QTest::newRow("a line opening with \"Journal of\" and running on in lower case")
                << QStringList({"8|Journal of the tides we keep in mind"}) << "";
        QStringList referenceInTheFoot;
        // Twelve lines of text keep the line added after them well away from the start of the row,
        // at the foot of the page.
        for (int i = 0; i < 12; ++i)
            referenceInTheFoot.append(QStringLiteral("10|the tides of the coast hold salt and sand"));
        // Journal, volume, issue and pages, all that a head line has. The pages with a full stop
        // at the end show the tail of a reference.
        referenceInTheFoot.append(QStringLiteral("9|Journal of Coastal Botany, 12(3), 45-67."));
        QTest::newRow("a reference in the foot opening with its journal")
                << referenceInTheFoot << "";
        QTest::newRow("a head with the year in parentheses, volume, issue and pages")
                << QStringList({"8|Coastal Psychogeriatrics (2014), 26:1, 147\u2013154"})
                << "Coastal Psychogeriatrics";
        // The journal's head lines as journals print them, whether the
        // journal list holds the journal or not.
        QTest::newRow("a head with the year, volume, pages and DOI") << QStringList(
                {"8|Clinical Botany (2014) 126, 305\u2013313 (Printed in Great Britain) "
                 "doi: 10.1042/CB20130403"}) << "Clinical Botany";
        // Volume, number and pages all come with their own labels. The name is what stands before
        // the first of them.
        QTest::newRow("a head with volume, number, pages and the year")
                << QStringList({"8|Coastal Botany Letters, Vol. 3, No. 2, pp. 1\u201320, 2020"})
                << "Coastal Botany Letters";
        // Bare numbers in the shape "12(3):45" end the name here, with no label and no comma. The
        // DOI after them plays no part in it.
        QTest::newRow("a head with volume, issue and pages") << QStringList(
                {"8|Coastal Botany Letters 12(3):45\u201367 doi: 10.1234/cbl.2012.1"})
                                                             << "Coastal Botany Letters";
        QTest::newRow("a head with volume, issue and pages, a connector in the name")
                << QStringList({"8|Annals of Field Replication 7 (2): 101-120"})
                << "Annals of Field Replication";
        // The single letter "X" belongs to the name, while "6.1" after it is volume and issue. The
        // author and year at the end of the line are left out.
        QTest::newRow("a head with volume and issue, the article's number and its author")
                << QStringList({"8|ReScience X 6.1 (#3) \u2013 Lee 2020"}) << "ReScience X";
        // Author and title stand in front of the journal, so this is a reference to another work,
        // although volume and pages look like a head line's.
        QTest::newRow("a reference opening the head with its title's words") << QStringList(
                {"8|Lee A. Tidal patterns of grasses. Coastal Botany 12(3):45\u201367"})
                                                                             << "";
        // A copy, so the row added above keeps its own last line when this one is replaced.
        QStringList issueReferenceInTheFoot = referenceInTheFoot;
        issueReferenceInTheFoot.last()
                = QStringLiteral("9|Lee A. Vik J. Coastal Botany 12(3):45-67.");
        QTest::newRow("a reference in the foot with volume, issue and pages")
                << issueReferenceInTheFoot << "";
        // A journal's own head, foot or citation lines in the shapes open
        // access journals print, a journal the list does not hold.
        QTest::newRow("the paper's own citation with its authors")
                << QStringList({"8|Lee et al. Coastal Botany Reports (2015) 16:413"}) << "Coastal Botany Reports";
        // The authors' names stand before the journal with nothing in between. "Lee and Vik" has
        // to be cut off, so that the name starts at "Coastal".
        QTest::newRow("the paper's own citation with two authors")
                << QStringList({"8|Lee and Vik Coastal Botany Reports (2015) 16(2):413"})
                << "Coastal Botany Reports";
        QTest::newRow("the year before the volume and pages")
                << QStringList({"8|Coastal Botany Reports 2019; 12: 45\u201367"}) << "Coastal Botany Reports";
        // "Rep." has the only full stop in the name, so it is taken as the end of the name and
        // dropped. In the next row every word is shortened with a full stop, and all of them stay.
        QTest::newRow("an abbreviation, the year before volume, issue and article")
                << QStringList({"8|Coast Bot Rep. 2020;8(3):e123"}) << "Coast Bot Rep";
        QTest::newRow("a dotted abbreviation, the year before volume and pages")
                << QStringList({"8|Coast. Bot. Rep. 2020;8:12-19"}) << "Coast. Bot. Rep.";
        // The first comma belongs to the name and does not end it. The year with volume,
        // "2019:12", does.
        QTest::newRow("the year and volume after a colon, a comma in the name")
                << QStringList({"8|Clinical, Coastal and Estuarine Botany 2019:12 45\u201367"})
                << "Clinical, Coastal and Estuarine Botany";
        // An invitation and a web address come first on the same line. The name starts after the
        // address, not at the start of the line or right after the bar.
        QTest::newRow("the publisher's address before the name in the foot")
                << QStringList({"8|submit your manuscript | www.example.com Coastal Botany Reports 2019:12 1\u201310"})
                << "Coastal Botany Reports";
        // Between the name and its volume stand an address and a date. The bar ends the name, and
        // the volume further on confirms it.
        QTest::newRow("bars between the name, the volume and the article")
                << QStringList({"8|Coastal Botany Reports | www.example.org 1 May 2020 | Volume 7 | Article 34"})
                << "Coastal Botany Reports";
        QTest::newRow("the volume and number without a comma")
                << QStringList({"8|Coastal Botany Reports Vol. 3 No. 2 (2019)"}) << "Coastal Botany Reports";
        // The number is cut off after "No." and goes on in the next line. The name has to be found
        // although its details are not complete on one line.
        QTest::newRow("the volume's number cut at the line's end")
                << QStringList({"8|Coastal Botany Reports Vol. 3 No.", "8|2 (2019)"}) << "Coastal Botany Reports";
        // "Vol" looks like the last word of the name at the line's end. The number that opens the
        // next line shows that it belongs to the volume.
        QTest::newRow("a name ending in Vol, the volume and number on the next line")
                << QStringList({"8|Coastal Botany Reports Vol", "8|12, No. 3 (2019)"}) << "Coastal Botany Reports";
        QTest::newRow("a name ending in Vol., the volume and year on the next line")
                << QStringList({"8|Coastal Botany Reports Vol.", "8|12 (2019) 45-67"}) << "Coastal Botany Reports";
        // The first line is nothing but the name, with no sign that it is a journal. The year and
        // volume on the next line give the proof.
        QTest::newRow("a name cut at the line's end before its year and volume")
                << QStringList({"8|Coastal Botany Reports", "8|2019; 12: 45-67"}) << "Coastal Botany Reports";
        QTest::newRow("the volume and article on the next line")
                << QStringList({"9|Coastal Botany Reports", "8|Volume 2019, Article ID 1234567, 10 pages"})
                << "Coastal Botany Reports";
        // Every word is capitalised and the year comes before the volume, as in a journal's own
        // line. The authors with their initials and the full stops between the parts show a
        // reference.
        QTest::newRow("a reference in Title Case with the year before its volume")
                << QStringList({"9|Lee A, Vik B. Tidal Patterns. Coastal Botany. 2019;12:45-67."}) << "";
        QTest::newRow("a cited work's authors and year before its volume")
                << QStringList({"9|Lee AB, Vik C. Coastal Botany 2019;12:45-67."}) << "";
        // The line has volume and number in the right shape, but what stands before them is a kind
        // of article and has to be known as such.
        QTest::newRow("the kind of article over the title is no journal")
                << QStringList({"8|Research Article, Vol. 3, No. 2"}) << "";
        // The box repeats the page's own title, here broken after "Tidal". What stands between
        // that title and the volume, "7:34", is the journal, and it is put together over another
        // line's end.
        QTest::newRow("the citation box: name between the title and the volume")
                << QStringList({"8|Citation: Lee A and Vik B (2020) Tidal", "8|Patterns of Estuary Grasses. Coast. Bot.",
                                "8|Rep. 7:34. doi: 10.1234/cbr.2020.00034"})
                << "Coast. Bot. Rep.";
        // Authors with initials and a title come first, as in a reference. The label "Citation:"
        // and the page's own title tell that the line is about this paper.
        QTest::newRow("the citation box: the year after the name")
                << QStringList({"8|Citation: Lee, A.; Vik, B. Tidal Patterns of Estuary Grasses.",
                                "8|Coastal Botany 2020, 10, 345. https://doi.org/10.1234/cb10020345"})
                << "Coastal Botany";
        // The title has another case than in the row above, and the name is cut after "Coastal".
        // Both must not matter.
        QTest::newRow("the citation box: a title in lower case, the name over the line break")
                << QStringList({"8|Citation: Lee A, Vik B (2020) Tidal patterns of estuary grasses. Coastal",
                                "8|Botany Reports 15(3): e0229512. https://doi.org/10.1234/cbr.0229512"})
                << "Coastal Botany Reports";
        // Same label, same journal and numbers as the row above. Just the title differs from the
        // one at the top of the page, so the box cites another work and its journal is not taken.
        QTest::newRow("a citation box citing a work the page does not print as its title")
                << QStringList({"8|Citation: Lee A, Vik B (2020) Salt of the shore dunes. Coastal",
                                "8|Botany Reports 15(3): e0229512. https://doi.org/10.1234/cbr.0229512"})
                << "";
    }

    void cuedJournals()
    {
        QFETCH(QStringList, page);
        QFETCH(QString, journal);
        // The row's lines go after the body here, so that what the rows call a foot really is at
        // the end of the page.
        const FirstPageRules rules(firstPageLines(
                QStringList("18|Tidal patterns of estuary grasses") + firstPageBody() + page));
        QCOMPARE(rules.cuedJournal(), journal);
    }

    void journalNames_data()
    {
        // Judges a name by itself, without a page, so no volume or year nearby can help.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("journal");

        QTest::newRow("a journal") << "Journal of Coastal Botany" << true;
        QTest::newRow("an abbreviation") << "J. Coast. Bot." << true;
        // The two names refused here are refused in the page test above as well, even beside a
        // year.
        QTest::newRow("proceedings alone") << "Proceedings" << false;
        QTest::newRow("world wide web") << "World Wide Web" << false;
        // Publishers stand alone in places where a journal's name would, so they have to be known
        // by name, with or without the form of the company behind.
        QTest::newRow("a publisher") << "Elsevier" << false;
        QTest::newRow("a publisher with its form") << "Springer-Verlag" << false;
        // From here on come texts that document classes and templates print until an author
        // replaces them. Some are complete names by their shape.
        QTest::newRow("a class's placeholder") << "Journal of LaTeX Class Files" << false;
        QTest::newRow("a template's placeholder") << "Journal Name" << false;
        QTest::newRow("a placeholder of x's") << "Journal XXX" << false;
        QTest::newRow("a document class's conference placeholder")
                << "Proceedings of ACM Conference (Conference'17)" << false;
        QTest::newRow("a conference placeholder with its year")
                << "Woodstock '18: Coastal Symposium" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void journalNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, journal);
        QCOMPARE(FirstPageRules::isJournalName(name), journal);
    }

    void people_data()
    {
        // The answers depend on the small dictionary and the name lists that people() hands to the
        // filter. A word missing from both is unknown to them, and unknown words speak for a
        // person.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("person");

        QTest::newRow("place made of ordinary words") << "Cape Town" << false;
        QTest::newRow("phrase") << "Big Bang" << false;
        // "Nobel" is in the dictionary with a capital and "prize" in lower case. One ordinary word
        // beside a proper noun makes a phrase.
        QTest::newRow("phrase with a proper noun") << "Nobel Prize" << false;
        QTest::newRow("institution") << "Northport University" << false;
        QTest::newRow("country") << "New Zealand" << false;
        // "Korea" is in the list of countries, and "South" is in the dictionary in both cases. The
        // compass point must not turn the country into a person.
        QTest::newRow("a country with its compass point") << "South Korea" << false;
        QTest::newRow("a city named after a saint") << "Santa Clara" << false;
        // Neither word is in the dictionary or the lists, which is the usual case for a real
        // surname.
        QTest::newRow("unknown words are names") << "Vorsa Mituqua" << true;
        // "Mike" is listed with a capital and in lower case. The capitalised entry lets it pass as
        // a given name although "burrows" is an ordinary word.
        QTest::newRow("a given name the dictionary also lists as a word") << "Mike Burrows" << true;
        // "Chad" is in the list of countries and in the dictionary in both cases, but the initial
        // and the word after it make a person's name.
        QTest::newRow("a given name that is also a country's") << "Chad G Ball" << true;
        // "Atlas" is listed both ways like "Mike", but here it comes second, after "the", and
        // cannot turn the phrase into a name.
        QTest::newRow("a word listed both ways after an ordinary word") << "The Atlas" << false;
        QTest::newRow("a word listed both ways before a short word") << "Shanghai No." << false;
        // Both words are listed in lower case alone, so nothing speaks for a person.
        QTest::newRow("ordinary words the dictionary lists only in lower case")
                << "Burrows Ball" << false;
        // "grace" and "hill" are ordinary words, and the list of given names with "Grace" in it
        // has to outweigh that. The next row does the same for the surname "Young".
        QTest::newRow("ordinary words with a known given name") << "Grace Hill" << true;
        QTest::newRow("ordinary words with a known surname") << "Rose Young" << true;
        QTest::newRow("initials are no words") << "B. Field" << true;
        // Neither "TU" nor "Berlin" is in the test's dictionary or lists, so the filter has to
        // refuse the pair by its own knowledge of acronyms and places.
        QTest::newRow("an institution's acronym and its city") << "TU Berlin" << false;
        QTest::newRow("a university's acronym and its city") << "UC San Diego" << false;
        QTest::newRow("an institute in capitals") << "Fraunhofer IESE" << false;
        QTest::newRow("a city opening with New") << "New York" << false;
        QTest::newRow("an institute known without a word for it") << "Carnegie Mellon" << false;
        QTest::newRow("two cities") << "Paris Berlin" << false;
        // A city in second place can be a surname. Compare the two cities above, where the first
        // word is a place as well.
        QTest::newRow("a surname that is a city") << "Ann Paris" << true;
        QTest::newRow("an unknown given name before a city's name") << "Vorsa Berlin" << true;
        // The order decides: two capitals after a name are a short surname, two capitals before a
        // place are an institution.
        QTest::newRow("a short surname in capitals") << "Wei TU" << true;
        QTest::newRow("an acronym before its place") << "CU Boulder" << false;
        QTest::newRow("an acronym before an ordinary word") << "NC State" << false;
        // "CV" has the shape of "CU" and "NC" in the rows above. The word after it is unknown to
        // the dictionary, so the capitals are initials.
        QTest::newRow("initials run together") << "CV Rajagopal" << true;
        QTest::newRow("a country and an ordinary word") << "Korea Software" << false;
        // The dictionary holds "metric" alone, so the plural has to be traced back to it before
        // the word counts as ordinary.
        QTest::newRow("a city and an ordinary word in the plural") << "Oslo Metrics" << false;
        // The dictionary has "Wood" with a capital too, so it can be a surname. "Software" after a
        // country's name, above, is listed in lower case alone.
        QTest::newRow("a country's name before a surname the dictionary lists")
                << "Chad Wood" << true;
        QTest::newRow("a heading in small capitals split after its capital")
                << "A Bstract" << false;
        // The number and the split capital look like two initials before a surname. "Ntroduction"
        // is in no dictionary, so the heading itself has to be recognised.
        QTest::newRow("a numbered heading in small capitals") << "I. I Ntroduction" << false;
        QTest::newRow("a university abbreviated after its city") << "Vienna Univ" << false;
        QTest::newRow("a foundation in Italian") << "Fondazione Bruno" << false;
        QTest::newRow("a company's design group") << "Kelpworks Design" << false;
        QTest::newRow("a publisher") << "Vorsa Publishing" << false;
        QTest::newRow("a university in Portuguese") << "Universidade De Sao Paulo" << false;
        QTest::newRow("a street") << "Rua Marechal Deodoro" << false;
        QTest::newRow("a journal's reviewers") << "Mituqua Reviewers" << false;
        // A capital inside a word marks a brand here. The rows further down must still let
        // surnames pass that have one after a prefix, such as "Mac", "Vander" and "De".
        QTest::newRow("a publisher's name with a capital inside a word") << "BioMed Central" << false;
        QTest::newRow("a journal named after its discipline")
                << "Intercultural Ethnopharmacology" << false;
        QTest::newRow("an institute in Dutch") << "Centrum Wiskunde" << false;
        QTest::newRow("a surname with a capital after its prefix") << "Ann MacLeod" << true;
        QTest::newRow("a surname with a capital after a long prefix") << "Jo VanderWal" << true;
        QTest::newRow("a surname with a capital after a short prefix") << "Kim DeLong" << true;
        QTest::newRow("nothing") << "" << false;
    }

    void people()
    {
        QFETCH(QString, name);
        QFETCH(bool, person);
        // The dictionary as the import reads it: proper nouns capitalised.
        QTemporaryDir folder;
        // Every row writes its own file into a temporary folder, which is removed when the
        // function ends. The folder is declared first, so it goes after the file object.
        QFile file(folder.filePath(QStringLiteral("words.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The case of an entry matters: a word in lower case is ordinary, one with a capital is a
        // proper noun, and several are listed both ways on purpose. Adding or dropping a word here
        // can change the answers of many rows.
        file.write("cape\ntown\nbig\nbang\nprize\ngrace\nhill\nrose\nyoung\nfield\n"
                   "Mike\nmike\nburrows\nChad\nchad\nball\nSanta\nsanta\nClara\nSouth\n"
                   "south\nKorea\nNobel\nthe\nAtlas\natlas\nShanghai\nshanghai\nno\n"
                   "software\nmetric\nstate\nboulder\nBoulder\nwood\nWood\n");
        // The dictionary is read by its file name in the next step, so the bytes must be out of
        // the buffer and on disk by then.
        file.close();
        // One known given name, one known surname, the ordinary words, three countries and one
        // word for institutions. The lists are kept this short so that the other rows have to be
        // decided by the filter's rules.
        const PersonNameFilter filter({"Grace"}, {"Young"},
                                      PersonNameFilter::readCommonWords(file.fileName()),
                                      {"New Zealand", "Chad", "Korea"}, {"University"});
        QCOMPARE(filter.isPerson(name), person);
    }

    // Of the five lines written, the two with a capital and the empty one are left out, and "town"
    // and "prize" remain.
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
