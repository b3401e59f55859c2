/*
 * Checks how MetadataExtractor picks a value for each document field from competing sources:
 * embedded XMP values, the layout of the first page, rule-based answers and a classifier's result.
 * RuleTableMetadataExtractor replaces the rule-based extractors by a table and runs the field
 * steps in a fixed order, while grading and person filters are the real ones. A test hands in its
 * sources first, then runs the steps on a new document and compares one field as text. Identifiers
 * such as DOI, ISBN and arXiv id belong to a separate phase with rows of its own.
 */
#include "common/TestRegistry.h"
#include "importExport/MetadataExtractor.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "old-metadata-extraction/Metadata.h"

#include "importExport/PersonNameFilter.h"

#include "DocumentFieldText.h"
#include "FirstPageLines.h"
#include "NoTitleTranslator.h"

#include <QCoreApplication>
#include <QtTest>

// The field steps and the identifier phase over XMP values graded by the
// real grading and rule-based answers given by the table.
class RuleTableMetadataExtractor : public MetadataExtractor
{
public:
    // Entries "Field=first|second".
    explicit RuleTableMetadataExtractor(const QStringList &rules)
        : m_classifier(LibSvmModelInfo(), LibSvmModelInfo())
    {
        // Splits at the first equals sign, so a value may itself contain one. Bars separate
        // several answers of one extractor: "Author3=A|B" gives the two values A and B, and their
        // order is kept.
        for (const QString &rule : rules) {
            const int equals = rule.indexOf(QLatin1Char('='));
            m_rules.insert(rule.left(equals), rule.mid(equals + 1).split(QLatin1Char('|')).toVector());
        }
    }

    void runFieldSteps(Document::Pointer document)
    {
        // The steps get an empty text, so a value in the document can come only from the XMP
        // values, the first page, the rule table or the classifier's result.
        const QString text;
        extractAuthors(document, text);
        extractTitle(document, text);
        // The date comes before volume and issue, whose rows expect a known year to be cut from
        // the issue. The journal step runs before the publisher step, so the document has no
        // publisher yet when the two names are compared.
        extractPublicationDate(document, text);
        extractJournal(document, text);
        extractVolumeAndIssue(document, text);
        extractPageRange(document, text);
        extractKeywords(document, text);
        extractPublisher(document, text);
        extractUrl(document, text);
        extractType(document, text);
        extractEdition(document, text);
        extractGenre(document, text);
        extractIssn(document, text);
        extractAbstract(document, text);
    }

    // The rule names requested so far, in order of request. Tests use it to show that a step did
    // not turn to the rules at all, which the field's value alone could not prove.
    QStringList asked() const { return m_asked; }

protected:
    QVector<QString> ruleBasedValues(const QString &fieldName) override
    {
        // Recorded before the lookup, so a question without an answer counts as well. A name
        // missing from the table yields an empty vector, the same as a rule that found nothing.
        m_asked.append(fieldName);
        return m_rules.value(fieldName);
    }

    // The classifier's own author filter; it needs no model file.
    QStringList filterAuthors(const QStringList &candidates) const override
    {
        return m_classifier.filter(candidates);
    }

    // Uses the small word lists below instead of full ones, so that the result depends on nothing
    // outside this test.
    QStringList keepPeople(const QStringList &names) const override
    {
        return m_people.filter(names);
    }

private:
    SvmMetadataExtractor m_classifier;
    // The third list holds the words that expose phrases: "Cape Town", "Big Bang" and "Nobel
    // Prize" in the rows below are turned down as people through them. A new row with another
    // phrase needs its words here.
    const PersonNameFilter m_people {{"Ann"}, {"Lee"}, {"cape", "town", "big", "bang", "prize"},
                                     {"Iceland"}, {"University"}};
    QHash<QString, QVector<QString>> m_rules;
    QStringList m_asked;
};


class MetadataExtractorTest : public QObject
{
    Q_OBJECT

    // The page the XMP title and creator are graded against.
    const QString m_header = QStringLiteral(
            "Heliotrope gardens of the northern coast\nAnnabel Leeward\nNorthport University\n");

    // XMP values from "property=value" entries, graded as the pipeline does
    // (grade 2 and 3 add a title and creator found on the page, grade 3 a
    // description as well); grade 1 is the grade before any check.
    QPair<QHash<QString, QStringList>, XmpQuality> gradedXmp(int grade, const QStringList &entries)
    {
        QHash<QString, QStringList> values;
        // Both values occur word for word in m_header, which is what lifts the grade above 1.
        if (grade >= 2) {
            values[QStringLiteral("dc:title")] << QStringLiteral(
                    "Heliotrope gardens of the northern coast");
            values[QStringLiteral("dc:creator")] << QStringLiteral("Annabel Leeward");
        }
        if (grade >= 3)
            values[QStringLiteral("dc:description")] << QStringLiteral(
                    "Heliotrope gardens thrive along northern coasts. Their roots tolerate "
                    "salty sandy soils well. Summer storms rarely damage these sturdy plants. "
                    "Local growers harvest seeds every autumn season.");
        // Entries are appended, not substituted: a creator passed in at grade 2 would stand
        // second, after the one added above.
        for (const QString &entry : entries) {
            const int equals = entry.indexOf(QLatin1Char('='));
            values[entry.left(equals)] << entry.mid(equals + 1);
        }
        XmpQuality quality;
        // At grade 1 the check is not run at all, so the quality keeps its initial grade although
        // the values are filled in. Rows of grade 1 therefore show what happens to XMP values that
        // were not accepted.
        if (grade >= 2)
            quality.check(values, m_header);
        return {values, quality};
    }

    static Document::Pointer newDocument()
    {
        // The type is set beforehand so that rows can tell "left alone" from "written": without an
        // aggregation type it stays JournalArticle, while an unknown one turns it into Generic.
        Document::Pointer document = Document::create(QString());
        document->setType(Document::JournalArticle);
        return document;
    }

private slots:
    void gradesOfTheFixture()
    {
        // Confirms that the fixture really reaches the grades it is named for; the rows below mean
        // nothing if a change in the grading shifts them.
        for (int grade : {1, 2, 3})
            QCOMPARE(gradedXmp(grade, {}).second.grade(), grade);
    }

    void fieldRules_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QStringList>("xmp");
        QTest::addColumn<QStringList>("rules");
        // Empty leaves the document with the title it was created with; any other text is written
        // before the steps run.
        QTest::addColumn<QString>("presetTitle");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // The same full set goes in at each grade. At grade 1 the expected fields are empty or
        // come from the rules, which shows that the grade and not a missing value keeps XMP out.
        const QStringList everything {
                "prism:publicationName=Coastal Botany", "dc:publisher=Northport Press",
                "prism:url=https://journal.example.org/a/47", "prism:edition=Second",
                "prism:genre=Research", "prism:issn=1234-5678", "prism:volume=12",
                "prism:doi=10.1234/jcb.47"};
        for (int grade : {1, 2, 3}) {
            // Grades 2 and 3 let these fields through alike; the abstract row is the one that
            // tells the two apart, as the fixture has a description at grade 3 only.
            const bool xmp = grade > 1;
            // Returns a pointer because a lambda with a deduced return type would copy the
            // QTestData, which cannot be copied. The grade goes into the row name, so the names
            // stay distinct over the three rounds.
            const auto row = [grade](const char *name) {
                return &QTest::addRow("grade %d: %s", grade, name);
            };
            *row("journal") << grade << everything << QStringList() << "" << "publication"
                            << (xmp ? "Coastal Botany" : "");
            *row("publisher") << grade << everything << QStringList() << "" << "publisher"
                              << (xmp ? "Northport Press" : "");
            *row("urls") << grade << everything << QStringList() << "" << "urls"
                         << (xmp ? "https://journal.example.org/a/47" : "");
            *row("edition") << grade << everything << QStringList() << "" << "edition"
                            << (xmp ? "Second" : "");
            *row("genre") << grade << everything << QStringList() << "" << "genre"
                          << (xmp ? "Research" : "");
            *row("issn") << grade << everything << QStringList() << "" << "issn"
                         << (xmp ? "1234-5678" : "");
            *row("volume from XMP or rules") << grade << everything << QStringList("Volume=7")
                                             << "" << "volume" << (xmp ? "12" : "7");
            *row("title from XMP or rules") << grade << everything << QStringList("Title=Ruled")
                                            << "" << "title"
                                            << (xmp ? "Heliotrope gardens of the northern coast"
                                                    : "Ruled");
            *row("abstract") << grade << everything << QStringList() << "" << "abstract"
                             << (grade == 3 ? "Heliotrope gardens thrive along northern coasts. "
                                              "Their roots tolerate salty sandy soils well. Summer "
                                              "storms rarely damage these sturdy plants. Local "
                                              "growers harvest seeds every autumn season."
                                            : "");
            // The identifier phase reads the DOI whatever the grade.
            *row("no DOI in the field phase") << grade << everything << QStringList() << ""
                                              << "doi" << "";
        }

        QTest::newRow("a class's placeholder is no journal")
                << 2 << QStringList("prism:publicationName=Journal of LaTeX Class Files")
                << QStringList() << "" << "publication" << "";
        // Both properties hold the same name. It is taken as the publisher, and the journal stays
        // empty instead of repeating it.
        QTest::newRow("the publisher is no journal")
                << 2 << QStringList({"prism:publicationName=Northport Press", "dc:publisher=Northport Press"})
                << QStringList() << "" << "publication" << "";
        // An earlier title wins over both the XMP title of grade 2 and the rule's answer.
        QTest::newRow("a title already set stays")
                << 2 << QStringList() << QStringList("Title=Ruled") << "Set before"
                << "title" << "Set before";
        // The default title counts as no title, even though the field is not empty, so the XMP
        // title may replace it.
        QTest::newRow("untranslated default title is replaced")
                << 2 << QStringList() << QStringList() << "No Title" << "title"
                << "Heliotrope gardens of the northern coast";
        // The aggregation type is compared without regard to case. Three outcomes are covered:
        // book and journal have their own document types, and another value, here "conference",
        // becomes Generic.
        QTest::newRow("aggregation type Book") << 2 << QStringList("prism:aggregationType=BoOk")
                                               << QStringList() << "" << "type" << "Book";
        QTest::newRow("aggregation type journal")
                << 2 << QStringList("prism:aggregationType=JOURNAL") << QStringList() << ""
                << "type" << "JournalArticle";
        QTest::newRow("aggregation type conference")
                << 2 << QStringList("prism:aggregationType=conference") << QStringList() << ""
                << "type" << "Generic";
        QTest::newRow("no aggregation type") << 2 << QStringList() << QStringList() << ""
                                             << "type" << "JournalArticle";
        // Keywords are gathered from the sources instead of chosen between them. The first value
        // splits at semicolons into alpha, beta and gamma, with blanks trimmed and the empty piece
        // dropped; delta and epsilon join from the other property and the rules. The repeated
        // alpha and beta appear once, and the result is sorted.
        QTest::newRow("keywords split and joined")
                << 2
                << QStringList({"pdf:Keywords=alpha; beta ;;gamma", "pim:keyword=delta",
                                "prism:keyword=alpha"})
                << QStringList("Keywords=epsilon|beta") << "" << "keywords"
                << "alpha|beta|delta|epsilon|gamma";
        // The XMP keyword is present but not accepted at this grade, so the rule's answer is the
        // sole one.
        QTest::newRow("keywords from rules at grade 1")
                << 1 << QStringList("pdf:Keywords=alpha") << QStringList("Keywords=epsilon")
                << "" << "keywords" << "epsilon";
        // The date gives the year 2012, so that number is cut out of the rule's "4 2012" and the
        // remaining blanks are trimmed, which leaves 4. Without a known year, as in the next row,
        // 2012 might belong to the issue and is kept.
        QTest::newRow("issue loses the year") << 2 << QStringList("prism:publicationDate=2012-04-01")
                                              << QStringList("Issue=  4   2012 ") << "" << "issue"
                                              << "4";
        QTest::newRow("issue keeps the year when none is known")
                << 1 << QStringList() << QStringList("Issue=4 2012") << "" << "issue" << "4 2012";
        QTest::newRow("issue from XMP number") << 2 << QStringList("prism:number=3")
                                               << QStringList("Issue=9") << "" << "issue" << "3";
        // The year is read out of the full date 2011-05-02, and the rule's 1999 is not used.
        QTest::newRow("year from XMP date") << 2 << QStringList("prism:publicationDate=2011-05-02")
                                            << QStringList("PublYear=1999") << "" << "year"
                                            << "2011";
        // With several answers from one rule the first is taken, not the latest or the largest
        // year.
        QTest::newRow("year from rules") << 1 << QStringList() << QStringList("PublYear=1999|2003")
                                         << "" << "year" << "1999";
        QTest::newRow("non-numeric year writes nothing")
                << 1 << QStringList() << QStringList("PublYear=MCMXCIX") << "" << "year" << "";
        // Start 101 and end 9 are joined and read as an abbreviated range: 9 takes over the
        // leading digits and gives 109. This is the expansion ImportUtilities::convertPageRange
        // makes for 101-9.
        QTest::newRow("pages from start and end")
                << 2 << QStringList({"prism:startingPage=101", "prism:endingPage=9"})
                << QStringList("Pages=1-2") << "" << "pages" << "101-109";
        // A complete range outranks the separate starting page, so the 101 leaves no trace in the
        // result.
        QTest::newRow("page range first") << 2
                                          << QStringList({"prism:pageRange=5-7",
                                                          "prism:startingPage=101"})
                                          << QStringList() << "" << "pages" << "5-7";
        QTest::newRow("starting page alone") << 2 << QStringList("prism:startingPage=101")
                                             << QStringList() << "" << "pages" << "101";
        QTest::newRow("pages from rules") << 1 << QStringList() << QStringList("Pages=211-19")
                                          << "" << "pages" << "211-219";
        // Text that is no page range is written as it stands rather than dropped.
        QTest::newRow("pages that are no numbers") << 1 << QStringList()
                                                   << QStringList("Pages=iv-x") << "" << "pages"
                                                   << "iv-x";
        // Author3 is preferred to Author2 regardless of their order in the table; the next row
        // shows the fallback. In the expected text a slash separates the parts of a name, given
        // names first.
        QTest::newRow("Author3 before Author2")
                << 1 << QStringList()
                << QStringList({"Author2=Walter Kingsley", "Author3=Margaret Holloway"}) << ""
                << "authors" << "Margaret/Holloway";
        QTest::newRow("Author2 when Author3 is empty")
                << 1 << QStringList() << QStringList("Author2=Walter Kingsley") << ""
                << "authors" << "Walter/Kingsley";
        QTest::newRow("XMP creators first") << 2 << QStringList()
                                            << QStringList("Author3=Margaret Holloway") << ""
                                            << "authors" << "Annabel/Leeward";
        // The creator is in the XMP values here, but grade 1 keeps it out and the rules answer
        // instead.
        QTest::newRow("XMP creators kept out at grade 1")
                << 1 << QStringList("dc:creator=Annabel Leeward")
                << QStringList("Author3=Margaret Holloway") << "" << "authors"
                << "Margaret/Holloway";
    }

    void fieldRules()
    {
        QFETCH(int, grade);
        QFETCH(QStringList, xmp);
        QFETCH(QStringList, rules);
        QFETCH(QString, presetTitle);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        RuleTableMetadataExtractor extractor(rules);
        const auto graded = gradedXmp(grade, xmp);
        // Comes before the field is compared, so that a row whose extra entries change the grade
        // fails here and not with a puzzling field value.
        QCOMPARE(graded.second.grade(), grade);
        extractor.setXmp(graded.first, graded.second);
        const Document::Pointer document = newDocument();
        // Written straight to the field after the document is created and before the steps run, as
        // a title from an earlier stage would be.
        if (!presetTitle.isEmpty())
            document->setFieldValue(Document::TitleField, presetTitle);
        extractor.runFieldSteps(document);
        QCOMPARE(documentFieldText(document, field), expected);
    }

    // The PDF's own creators in either order, one value a person or one
    // value for all: each person is read whole.
    void xmpCreatorsInEitherOrder_data()
    {
        QTest::addColumn<QStringList>("creators");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Family, Given") << QStringList("Lam, Kit Ying") << "Kit/Ying/Lam";
        QTest::newRow("Given Family") << QStringList("Kit Ying Lam") << "Kit/Ying/Lam";
        QTest::newRow("Family, Given a value each")
                << QStringList({"Lam, Kit Ying", "Chan, Tai Man"}) << "Kit/Ying/Lam|Tai/Man/Chan";
        QTest::newRow("Family, Given in one value by semicolons")
                << QStringList("Lam, Kit Ying; Chan, Tai Man") << "Kit/Ying/Lam|Tai/Man/Chan";
        // A comma has two meanings in these rows. Here each piece between commas is already a
        // whole name, so the comma separates people; in "Family, Given" it separates the parts of
        // one person.
        QTest::newRow("Given Family in one value by commas")
                << QStringList("Kit Ying Lam, Tai Man Chan") << "Kit/Ying/Lam|Tai/Man/Chan";
        // Four pieces that are no whole names by themselves are read in pairs, the family name
        // first in each, which makes two people and not four.
        QTest::newRow("Family, Given pairs in one value by commas")
                << QStringList("Lam, Kit Ying, Chan, Tai Man") << "Kit/Ying/Lam|Tai/Man/Chan";
        // Initials lose their full stops and become separate parts. The hyphenated given name in
        // the next row stays one part.
        QTest::newRow("Family, Initials") << QStringList("Lam, K. Y.") << "K/Y/Lam";
        QTest::newRow("Family, Given with a hyphen")
                << QStringList("Lam, Kit-Ying") << "Kit-Ying/Lam";
    }

    void xmpCreatorsInEitherOrder()
    {
        QFETCH(QStringList, creators);
        QFETCH(QString, expected);

        const QString title = QStringLiteral("Heliotrope gardens of the northern coast");
        QHash<QString, QStringList> values;
        values[QStringLiteral("dc:title")] << title;
        values[QStringLiteral("dc:creator")] = creators;
        XmpQuality quality;
        // The page prints the names with the given names first and also has the form with
        // initials, so the creators of each row can be found on it and the grade reaches 2
        // whichever order the row uses.
        quality.check(values, title + QStringLiteral("\nKit Ying Lam, K. Y. Lam and Tai Man Chan\n"));
        QCOMPARE(quality.grade(), 2);
        // A rule answer with half a name. If the XMP creators were passed over, this would appear
        // in the result and fail the row.
        RuleTableMetadataExtractor extractor({"Author3=Kit Ying"});
        extractor.setXmp(values, quality);
        const Document::Pointer document = newDocument();
        extractor.runFieldSteps(document);
        QCOMPARE(documentFieldText(document, "authors"), expected);
    }

    // Which extractor's answer a field takes: XMP the grading lets through,
    // the first page's layout, the rule-based extractors, the classifier.
    void combination_data()
    {
        // A page line is written as type size, then optionally @x,y for its place, then a bar and
        // the text. An s after the size marks a sans-serif face, and ^ precedes a superscript
        // mark. The classifier's title and authors have columns of their own because they are
        // handed in separately from the rules.
        QTest::addColumn<int>("grade");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("classifierTitle");
        QTest::addColumn<QStringList>("classifierAuthors");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // Holds traps beside the right answers: a cited work with the year 1998, two phrases in
        // capitals that look like names, a date of receipt in 2011 beside the year 2012, and a
        // title broken over two lines of the same size.
        const QStringList page {"8|Journal of Coastal Botany, Vol. 12, No. 4, 2012",
                                "18|Tidal patterns of", "18|estuary grasses",
                                "11|MARGARET HOLLOWAY ^1 AND WALTER KINGSLEY ^2",
                                "9|^1Department of Botany, Northport University, Cape Town",
                                "10|Abstract",
                                "10|As Holloway (1998) showed, the Big Bang of tides is no Nobel Prize",
                                "8|\u00a9 2012 Coastal Press. Received 3 May 2011"};
        const QStringList body = firstPageBody();
        // The same page with a head that names no journal by a cue.
        QStringList plainHead = page;
        // Replaces the first line in the copy and leaves page itself alone, as other rows still
        // need its head.
        plainHead[0] = QStringLiteral("8|Coastal Botany 12 (2012) 101\u2013110");
        // Embedded metadata stands where the page prints its title and it
        // lists no fewer people than the page's author lines.
        const QStringList xmpPage {"8|Heliotrope gardens of the northern coast", "18|Tidal patterns of",
                                   "18|estuary grasses", "11|Annabel Leeward"};
        // The XMP title is printed in size 8 and the layout's title in 18, yet XMP wins: it has to
        // be printed on the page, not to be its largest line.
        QTest::newRow("XMP title the page prints over the layout and the classifier")
                << 2 << QStringList("Title=Ruled") << xmpPage + body << "Tidal patterns of"
                << QStringList() << "title" << "Heliotrope gardens of the northern coast";
        // The same XMP title as above, on a page that does not print it. The layout's answer joins
        // the two lines of size 18 with a blank.
        QTest::newRow("XMP title the page does not print gives way to the layout")
                << 2 << QStringList("Title=Ruled") << page + body << "Tidal patterns of"
                << QStringList() << "title" << "Tidal patterns of estuary grasses";
        // The classifier took the author line. Its words are found on the page in size 11, below
        // the 18 of the layout's title, and so it loses.
        QTest::newRow("layout title over a classifier title in smaller type")
                << 1 << QStringList() << page + body << "Margaret Holloway and Walter Kingsley"
                << QStringList() << "title" << "Tidal patterns of estuary grasses";
        QTest::newRow("layout title over a rule-based title in smaller type")
                << 1 << QStringList("Title=Abstract") << page + body << "" << QStringList()
                << "title" << "Tidal patterns of estuary grasses";
        // Both titles have the same words and differ in case alone. The spelling printed on the
        // page is kept, not the capitals.
        QTest::newRow("layout title on a tie with the classifier")
                << 1 << QStringList() << page + body << "TIDAL PATTERNS OF ESTUARY GRASSES"
                << QStringList() << "title" << "Tidal patterns of estuary grasses";
        QTest::newRow("classifier title in larger type than the layout rule's")
                << 1 << QStringList() << QStringList({"20|Heliotropes", "11|Ann Lee"}) + body
                << "Heliotropes" << QStringList() << "title" << "Heliotropes";
        // Rules and classifier agree on the first line, but the title goes on in size 16 below it.
        // Two extractors with the same short answer do not outvote the longer title that begins
        // with it.
        QTest::newRow("a title running on in smaller type over the classifier's first line")
                << 1 << QStringList("Title=Tidal patterns of the")
                << QStringList({"20|Tidal patterns of the", "16|estuary grasses over a decade",
                                "11|Ann Lee"})
                        + body
                << "Tidal patterns of the" << QStringList() << "title"
                << "Tidal patterns of the estuary grasses over a decade";
        // The heading has size 26 and the title 12, and two extractors name the heading. Neither
        // size nor agreement helps a line that begins with a section number.
        QTest::newRow("a numbered section heading is no title, whichever extractor takes it")
                << 1 << QStringList("Title=1 Multi-state models")
                << QStringList({"12|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "26|1 Multi-state models"})
                        + body
                << "1 Multi-state models" << QStringList() << "title"
                << "Tidal patterns of estuary grasses";
        // The classifier's words occur twice, in the running head of size 8 and as the start of
        // the title. The full title is taken, without the footnote mark at its end.
        QTest::newRow("a running head repeating part of the title in small type")
                << 1 << QStringList()
                << QStringList({"8|Tidal patterns", "18|Tidal patterns", "18|of estuary grasses in the northern sea ^a)"})
                        + body
                << "Tidal patterns" << QStringList() << "title"
                << "Tidal patterns of estuary grasses in the northern sea";
        // The largest line equals the journal the rules found, which rules it out as the title, so
        // the next size down is used.
        QTest::newRow("a journal's banner in larger type above the title")
                << 1 << QStringList("PublJournal3=Coastal Botany Reports")
                << QStringList({"24|Coastal Botany Reports", "16|Tidal patterns of grasses",
                                "11|Ann Lee"}) + body
                << "" << QStringList() << "title" << "Tidal patterns of grasses";
        // No journal rule is given here, so nothing names the banner as a journal. The page itself
        // has to show it, with the line of volume and issue directly beneath.
        QTest::newRow("a banner the journal list lacks, taken by the rules for the title")
                << 1 << QStringList("Title=MARINE FLORA")
                << QStringList({"27|MARINE FLORA", "9|Volume 12, Issue 3",
                                "16|Tidal patterns of the estuary grasses", "11|Ann Lee"})
                        + body
                << "MARINE FLORA" << QStringList() << "title"
                << "Tidal patterns of the estuary grasses";
        // With no page lines there is nothing to compare sizes against, and the classifier's title
        // stands unchecked.
        QTest::newRow("classifier title when the page has none")
                << 1 << QStringList() << QStringList() << "Heliotropes" << QStringList()
                << "title" << "Heliotropes";

        // One creator against one author on the page: the embedded list is complete and stands
        // before the classifier's.
        QTest::newRow("XMP creators as many as the page's")
                << 2 << QStringList() << xmpPage + body << "" << QStringList({"Ann Lee"})
                << "authors" << "Annabel/Leeward";
        // The fixture has one creator and the page prints two authors, so the embedded list is
        // taken to be incomplete and the page's names are used.
        QTest::newRow("fewer XMP creators than the page's give way to the page")
                << 2 << QStringList() << page + body << "" << QStringList({"Ann Lee"})
                << "authors" << "Margaret/Holloway|Walter/Kingsley";
        // The layout stops at the affiliation under the first name; the
        // rules read on.
        const QStringList shortBlock {"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                                      "9|Department of Botany, Smith Hall, Northport University",
                                      "11|Jo Vik"};
        // The layout finds the first name only. The rules' list holds that name and one more that
        // also stands on a line of its own, so it counts as a continuation.
        QTest::newRow("a longer list that agrees with the layout's")
                << 1 << QStringList("Author3=Ann Lee|Jo Vik") << shortBlock + body << ""
                << QStringList() << "authors" << "Ann/Lee|Jo/Vik";
        QTest::newRow("a longer list from the classifier that agrees")
                << 1 << QStringList() << shortBlock + body << "" << QStringList({"Ann Lee", "Jo Vik"})
                << "authors" << "Ann/Lee|Jo/Vik";
        // The additional name line begins with two bare initials. They are left out although the
        // page prints them, and the full name beside them is kept.
        QTest::newRow("a longer list from the classifier with initials for names")
                << 1 << QStringList()
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "9|Department of Botany, Smith Hall, Northport University",
                                "11|K C and Jo Vik"})
                        + body
                << "" << QStringList({"Ann Lee", "K C", "Jo Vik"}) << "authors"
                << "Ann/Lee|Jo/Vik";
        // Two given names and two family names at a word's spacing: a list
        // that reads the given names as a name of their own parts one
        // person in two.
        const QStringList fourParts {"18|Tidal patterns of estuary grasses",
                                     "11@150,60|Maria Clara Souza Lima",
                                     "9|Department of Botany, Northport University"};
        // The longer list covers the same words as the layout's single name, merely cut in two.
        // More entries do not mean more people here, so the name of four parts stays whole.
        QTest::newRow("a longer list that parts a name of four words in two")
                << 1 << QStringList("Author3=Maria Clara|Souza Lima") << fourParts + body << ""
                << QStringList() << "authors"
                << "Maria/Clara/Souza/Lima";
        QTest::newRow("a longer list from the classifier that parts a name in two")
                << 1 << QStringList() << fourParts + body << ""
                << QStringList({"Maria Clara", "Souza Lima"}) << "authors"
                << "Maria/Clara/Souza/Lima";
        // The longer list lacks the name the layout is sure of, so it does not count as a
        // continuation and is dropped as a whole.
        QTest::newRow("a longer list without the layout's names")
                << 1 << QStringList("Author3=Jo Vik|Walter Kingsley") << shortBlock + body << ""
                << QStringList() << "authors" << "Ann/Lee";
        // The second name's family name is printed on the page, but in a building's name on the
        // address line. A word found there does not prove a person.
        QTest::newRow("a longer list with a name from an address line")
                << 1 << QStringList("Author3=Ann Lee|Walter Smith") << shortBlock + body << ""
                << QStringList() << "authors" << "Ann/Lee";
        QTest::newRow("a longer list with a name from a street line")
                << 1 << QStringList("Author3=Ann Lee|Coastal Way")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "9|One Coastal Way Redmond"})
                        + body
                << "" << QStringList() << "authors"
                << "Ann/Lee";
        QTest::newRow("a longer list with a name from a body line")
                << 1 << QStringList("Author3=Ann Lee|Dipole Cdm")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "10|the coupled dipole method (Dipole CDM) is used for all of the "
                                "runs"})
                        + body
                << "" << QStringList() << "authors"
                << "Ann/Lee";
        // An e-mail line of the author blocks is no name line: the rules'
        // list of the blocks' names stands.
        QTest::newRow("a complete list over a layout's list with an e-mail for a name")
                << 1 << QStringList("Author3=Shipra Agrawal|Navin Goyal")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Shipra Agrawal",
                                "11|SHIPRA @ IEOR . COLUMBIA . EDU", "11|Navin Goyal",
                                "9|Northport University"})
                        + body
                << "" << QStringList() << "authors" << "Shipra/Agrawal|Navin/Goyal";
        // A longer list that takes a block's company for a person gives way
        // to the layout's.
        QTest::newRow("a longer list with a block's affiliation for a name")
                << 1
                << QStringList("Author3=Maria Ortega|Tomasz Lewicki|Kelpworks Analytics|Hannah Kessler")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Maria Ortega",
                                "11|Northport University", "11|maria@northport.edu",
                                "11|Tomasz Lewicki", "11|Kelpworks Analytics",
                                "11|tomasz@kelpworks.com", "11|Hannah Kessler", "11|ETH Zurich"})
                        + body
                << "" << QStringList() << "authors"
                << "Maria/Ortega|Tomasz/Lewicki|Hannah/Kessler";
        // Names each on a line of their own, the address lines between
        // them: one address piece in a longer list is left out of it.
        const QStringList interleaved
                = QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                               "9|Department of Botany, Smith Hall, Northport University",
                               "11|Jo Vik", "11|Max Holt"})
                + body + QStringList("9|51 Rue Jean Kuntzmann, 38330 Montbonnot");
        // One name in four comes from a street address at the foot, a quarter of the list. The
        // list is kept and just that name removed. The next row does the same with the rules' list
        // and the stray name at the end.
        QTest::newRow("a longer list with one address piece among names on lines of their own")
                << 1 << QStringList() << interleaved << ""
                << QStringList({"Ann Lee", "Jo Vik", "Jean Kuntzmann", "Max Holt"}) << "authors"
                << "Ann/Lee|Jo/Vik|Max/Holt";
        QTest::newRow("a longer list from the rules with one address piece")
                << 1 << QStringList("Author3=Ann Lee|Jo Vik|Max Holt|Jean Kuntzmann") << interleaved
                << "" << QStringList() << "authors"
                << "Ann/Lee|Jo/Vik|Max/Holt";
        // A thesis cover whose layout finds no name: the rules' list loses
        // the supervisor it took from the line that names them.
        QTest::newRow("a list of two, one from the supervisors' line")
                << 1 << QStringList("Author3=Susan Karlsson|Ingrid Castellano")
                << QStringList({"18|Kernels of the estuary grasses",
                                "12|A thesis submitted for the degree of", "12|by",
                                "14|Susan Karlsson", "12|Supervised by Prof. Ingrid Castellano"})
                        + body
                << "" << QStringList() << "authors"
                << "Susan/Karlsson";
        // Two of four names, the building and the street, stand on address lines. Half is more
        // than a third, so the list is not trimmed but rejected, and the layout's single name
        // remains. The row before it, with one in four, lies below the limit.
        QTest::newRow("a longer list of which more than a third is no name line's")
                << 1 << QStringList() << interleaved << ""
                << QStringList({"Ann Lee", "Jo Vik", "Smith Hall", "Jean Kuntzmann"}) << "authors"
                << "Ann/Lee";
        // A journal's reviewers in the margin and a name in the page's foot
        // make no list longer.
        QStringList placed {"18@150,40|Tidal patterns of estuary grasses",
                            "11@150,80|Ann Lee and Jo Vik"};
        // Six text lines at x 150 and y 130 to 190 form the column of the body. They make x 10
        // recognisable as the margin and y 700 as the foot of the page.
        for (int i = 0; i < 6; ++i)
            placed.append(
                    QStringLiteral(
                            "10@150,%1|the sediments of the estuary hold salt and sand in layers")
                            .arg(130 + 12 * i));
        // The margin name stands level with the body at y 140, the other one in the body's own
        // column but far below it, so the two are out of place in different ways.
        placed += QStringList({"8@10,140|Walter Kingsley", "8@150,700|Max Holt"});
        // The third name is printed on the page, but in the margin, so being found on the page is
        // not enough: its place counts too.
        QTest::newRow("a longer list with a reviewer from the margin")
                << 1 << QStringList() << placed << ""
                << QStringList({"Ann Lee", "Jo Vik", "Walter Kingsley"}) << "authors"
                << "Ann/Lee|Jo/Vik";
        // A side box beside the text, in the body's size, marks its names
        // with ORCID's "ID" as the byline in the body's column does: they
        // stay out of the layout's list.
        QStringList sideBox = placed;
        // Replaces the byline, which stays at index 1; the side box is then inserted at 2 and 3,
        // directly after it and before the body. In the order of lines the four names follow each
        // other, and only the position tells them apart. The mark "ID" must not end up in a name.
        sideBox[1] = QStringLiteral("11@150,80|Ann Lee ID and Jo Vik ID");
        sideBox.insert(2, QStringLiteral("10@10,140|Walter Kingsley ID"));
        sideBox.insert(3, QStringLiteral("10@10,154|Mary Quinn ID"));
        QTest::newRow("ORCID-marked names of a side box beside the text")
                << 1 << QStringList() << sideBox << "" << QStringList() << "authors"
                << "Ann/Lee|Jo/Vik";
        // The journal's reviewers under their label, where the names stand.
        QTest::newRow("a longer list from the rules with the reviewers under their label")
                << 1 << QStringList("Author3=Ann Lee|Jo Vik|Walter Kingsley|Max Holt")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee and Jo Vik",
                                "9|Reviewed by", "11|Walter Kingsley", "11|Max Holt",
                                "9|Northport University"})
                        + body
                << "" << QStringList() << "authors"
                << "Ann/Lee|Jo/Vik";
        // The wrong name comes first in this list, which shows that names are tested one by one
        // and not merely cut off after the known ones.
        QTest::newRow("a longer list with a name from the foot, first")
                << 1 << QStringList("Author3=Max Holt|Ann Lee|Jo Vik") << placed << ""
                << QStringList() << "authors"
                << "Ann/Lee|Jo/Vik";
        // The publisher's name is printed in the foot after the body. It is dropped from the front
        // of the list without costing the two real names their place.
        QTest::newRow("a publisher as the first of a longer list")
                << 1 << QStringList()
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee and Jo Vik"})
                        + body + QStringList("8|Vorsa Publishing, Northport")
                << "" << QStringList({"Vorsa Publishing", "Ann Lee", "Jo Vik"}) << "authors"
                << "Ann/Lee|Jo/Vik";
        // Repeating a person makes the list three entries long, but the result names each person
        // once and keeps the order of first mention.
        QTest::newRow("a longer list that names a person twice")
                << 1 << QStringList("Author3=Ann Lee|Jo Vik|Ann Lee") << shortBlock + body << ""
                << QStringList() << "authors" << "Ann/Lee|Jo/Vik";
        // Lists as long as each other: the one whose names have a person's
        // shape is taken, whichever extractor gives it ("Jo van" ends in a
        // particle).
        QTest::newRow("an equally long list whose names have a person's shape")
                << 1 << QStringList("Author3=Ann Lee|Jo van")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "9|Department of Botany, Smith Hall, Northport University",
                                "11|Jo van Vik"})
                        + body
                << "" << QStringList({"Ann Lee", "Jo van Vik"}) << "authors" << "Ann/Lee|Jo/Van/Vik";
        // The title in capitals is no name line, whatever shape it has.
        QTest::newRow("a title in capitals from the classifier is no author")
                << 1 << QStringList()
                << QStringList({"18|QUANTUM HALL MULTI-LAYERS", "11|Ann Lee",
                                "9|Department of Botany, Smith Hall, Northport University"})
                        + body
                << "" << QStringList({"Quantum Hall Multi-Layers", "Ann Lee"}) << "authors" << "Ann/Lee";
        // A right column's authors that the reading order puts after the
        // abstract stand on the page beside the left column's.
        QTest::newRow("a longer list from the classifier with the right column's authors")
                << 1 << QStringList()
                << QStringList({"18@60,40|Tidal patterns of estuary grasses", "11@60,80|Ann Lee",
                                "9@60,92|Northport University", "10@60,130|Abstract",
                                "10@60,142|As Holloway (1998) showed, the tides of the estuary move sand",
                                "11@320,80|Jo Vik", "9@320,92|Coastal Institute"})
                        + body
                << "" << QStringList({"Ann Lee", "Jo Vik"}) << "authors" << "Ann/Lee|Jo/Vik";
        // The rules give a place and the classifier a name that the page does not print. The two
        // printed in capitals win, converted to normal case, with their superscript marks removed
        // and the AND between them read as a separator.
        QTest::newRow("names under the title, in capitals with marks")
                << 1 << QStringList("Author3=Cape Town") << page + body << ""
                << QStringList({"Ann Lee"}) << "authors" << "Margaret/Holloway|Walter/Kingsley";
        // One rule value holds two phrases divided by a comma, and both are turned down as people.
        // An answer that is empty after filtering counts as none, so Author2 is asked next.
        QTest::newRow("places and phrases from the rules are no people")
                << 1 << QStringList({"Author3=Cape Town, Big Bang", "Author2=Margaret Holloway"})
                << QStringList() << "" << QStringList() << "authors" << "Margaret/Holloway";
        // Without a page and without rule answers the classifier's list is the last resort, and it
        // is filtered in the same way.
        QTest::newRow("classifier names last, without phrases")
                << 1 << QStringList() << QStringList() << ""
                << QStringList({"Nobel Prize", "Ann Lee"}) << "authors" << "Ann/Lee";
        QTest::newRow("a given name that is also a country's, before an initial")
                << 1 << QStringList("Author3=Chad G Ball, Mike Burrows") << QStringList() << ""
                << QStringList() << "authors"
                << "Chad/G/Ball|Mike/Burrows";
        // When the filters leave nothing from any source the field stays empty; an institution or
        // a phrase is not used to fill it.
        QTest::newRow("no people at all")
                << 1 << QStringList("Author3=Northport University") << QStringList() << ""
                << QStringList({"Big Bang"}) << "authors" << "";

        QTest::newRow("the paper's year, not a cited one")
                << 1 << QStringList("PublYear=1998") << page + body << "" << QStringList()
                << "year" << "2012";
        // The layout reads no year in the middle of the page without a cue;
        // the rules' year counts where that is how the page prints it.
        const QStringList surveyed
                = body + body + QStringList("10|The survey of 1998 counted the tides") + body;
        // Built like the list above but with the year in brackets behind a name, the form of a
        // citation. The two lists differ in this one line, so they isolate what makes a year
        // count.
        const QStringList cited = body + body
                + QStringList("10|as the survey of Holloway (1998) counted the tides") + body;
        // With no page read the rule's year cannot be checked and is accepted. With a page, as in
        // the rows that follow, it has to be printed there outside a citation.
        QTest::newRow("rule-based year when the page has none")
                << 1 << QStringList("PublYear=1998") << QStringList() << "" << QStringList()
                << "year"
                << "1998";
        QTest::newRow("rule-based year the page prints outside a citation")
                << 1 << QStringList("PublYear=1998") << surveyed << "" << QStringList() << "year"
                << "1998";
        // The year is joined to month and day by hyphens here; it still counts as printed.
        QTest::newRow("rule-based year the page prints in an ISO date")
                << 1 << QStringList("PublYear=2017")
                << body + body + QStringList("10|Accepted in Coastal Botany 2017-05-09, see the page")
                        + body
                << "" << QStringList() << "year" << "2017";
        QTest::newRow("rule-based year of a work the page cites is no year")
                << 1 << QStringList("PublYear=1998") << cited << "" << QStringList() << "year"
                << "";
        QTest::newRow("rule-based year the page does not print is no year")
                << 1 << QStringList("PublYear=1998") << body << "" << QStringList() << "year"
                << "";
        // PublJournal3 is asked before PublJournal, so the more specific name wins even though the
        // other is part of it.
        QTest::newRow("journal from the knowledge base, head and foot first")
                << 1 << QStringList({"PublJournal3=Coastal Botany", "PublJournal=Botany"})
                << QStringList() << "" << QStringList() << "publication" << "Coastal Botany";
        // The first candidate appears nowhere on the page and is passed over; the second is
        // printed in the head. A known journal has to be confirmed by the page when there is one.
        QTest::newRow("journal from the knowledge base that the page prints")
                << 1 << QStringList({"PublJournal3=Cannabis Research", "PublJournal=Coastal Botany"})
                << plainHead + body << "" << QStringList() << "publication" << "Coastal Botany";
        // The page prints both candidates, but only within its title. A title's words do not
        // confirm a journal, so the field stays empty.
        QTest::newRow("a journal named like a word of the title is no answer")
                << 1 << QStringList({"PublJournal3=Grasses", "PublJournal=Estuary Grasses"})
                << plainHead + body << "" << QStringList() << "publication" << "";
        // Volume, number and year are cut off behind the name. No rule is given, so the name comes
        // from the head line alone.
        QTest::newRow("journal in a running head with its volume")
                << 1 << QStringList() << page + body << "" << QStringList() << "publication"
                << "Journal of Coastal Botany";
        // Both known names are contained in the longer one in the head. The page's full name is
        // used, not the part the knowledge base happens to know.
        QTest::newRow("a known name that is a part of the journal in the head")
                << 1 << QStringList({"PublJournal3=Botany", "PublJournal=Coastal Botany"})
                << page + body << "" << QStringList() << "publication"
                << "Journal of Coastal Botany";
        // The words "Submitted to" announce the journal, which then outranks a known name that
        // matches just a word of the title.
        QTest::newRow("journal after a cue on the page")
                << 1 << QStringList("PublJournal=Grasses")
                << QStringList({"18|Tidal patterns of estuary grasses", "9|Submitted to ApJ"}) + body
                << "" << QStringList() << "publication" << "ApJ";
        // Volume, page range and bracketed year mark this line as a journal's head, so a short
        // name in capitals is accepted without a cue word or a known name.
        QTest::newRow("journal in a head with volume, pages and year")
                << 1 << QStringList()
                << QStringList({"8|MNRAS 000, 1\u20135 (2019)", "18|Tidal patterns of estuary grasses"}) + body
                << "" << QStringList() << "publication" << "MNRAS";
        // An open access page: the journal's own citation in the head, the
        // paper's subject over the kind of article, a subject the journal
        // list holds as a journal.
        QTest::newRow("a listed subject over the kind of article, the journal in the page's own citation")
                << 1 << QStringList("PublJournal3=Coastal Botany")
                << QStringList({"8|Lee et al. Tidal Botany Reports (2015) 16:413", "9|Coastal Botany",
                                "9|RESEARCH ARTICLE", "18|Tidal patterns of estuary grasses"}) + body
                << "" << QStringList() << "publication" << "Tidal Botany Reports";
        // The sentence has words that begin like those of the known name, as an abbreviated
        // journal name would. In running text that is no match, whereas "Coast. Bot." in a head is
        // accepted further below.
        QTest::newRow("a knowledge-base name whose words only begin the page's")
                << 1 << QStringList("PublJournal=Cannabis and Cannabinoid Research")
                << QStringList({"18|Tidal patterns of estuary grasses",
                                "10|One cannot count the cannabinoid research of tides"}) + body
                << "" << QStringList() << "publication" << "";
        // A word that names a kind of publication says nothing about which one it is, even if the
        // knowledge base lists it and the head prints it.
        QTest::newRow("proceedings alone is no journal")
                << 1 << QStringList("PublJournal3=Proceedings")
                << QStringList({"8|Proceedings 2011", "18|Tidal patterns of estuary grasses"}) + body
                << "" << QStringList() << "publication" << "";
        // The values of one rule are tried in turn until the page confirms one; the first is not
        // printed, and it does not end the search.
        QTest::newRow("every candidate of the knowledge base is tried")
                << 1 << QStringList("PublJournal3=Cannabis Research|Coastal Botany")
                << plainHead + body << "" << QStringList() << "publication"
                << "Coastal Botany";
        // The title contains the same words, which would normally speak against the name. Volume,
        // pages and year behind it in the head settle that it is the journal here, and the result
        // has the known spelling, not the capitals.
        QTest::newRow("a name in capitals in the head that the title holds")
                << 1 << QStringList("PublJournal3=Estuary Grasses")
                << QStringList({"8|ESTUARY GRASSES 62:101\u2013110 (2014)", "18|Tidal patterns of",
                                "18|estuary grasses", "11|Ann Lee"})
                        + body
                << "" << QStringList() << "publication"
                << "Estuary Grasses";
        // The name is printed on the page, but as part of an institute's name in the line under
        // the author, and so does not count as the journal.
        QTest::newRow("a name inside an affiliation")
                << 1 << QStringList("PublJournal3=Coastal Botany")
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee",
                                "9|Center for Coastal Botany, Northport University"})
                        + body
                << "" << QStringList() << "publication"
                << "";
        // The cue "submitted to" is followed by an ordinary noun in a sentence. The cue alone is
        // not enough, so the words after it do not become a journal.
        QTest::newRow("a cue's words in running text at the foot")
                << 1 << QStringList()
                << QStringList({"18|Tidal patterns of estuary grasses", "11|Ann Lee"}) + body
                        + QStringList("10|and the jobs submitted to a cluster wait in turn")
                << "" << QStringList() << "publication"
                << "";
        // The known journal is printed at the foot, which would normally confirm it. The
        // conference placeholders in the head and in the reference block show that the paper
        // belongs to another venue, so the field is left empty.
        QTest::newRow("a journal on a conference paper that prints its class's placeholders")
                << 1 << QStringList("PublJournal3=ACM Transactions on Graphics")
                << QStringList({"8|Conference'17, July 2017, Washington, DC, USA",
                                "18|Tidal patterns of estuary grasses", "11|Ann Lee"})
                        + body
                        + QStringList({"8|ACM Reference Format:",
                                       "8|Ann Lee. 2017. Tidal patterns of estuary grasses. In "
                                       "Proceedings of ACM Conference",
                                       "8|(Conference'17). ACM, New York, NY, USA, 4 pages.",
                                       "8|ACM Transactions on Graphics"})
                << "" << QStringList() << "publication"
                << "";
        // A magazine's column: its name in a sans-serif face over the
        // article's title, no byline, the author signing at the end. The
        // rules' title of the larger line and their list with the title
        // read as a name give way.
        const QStringList column = QStringList({"17s|Help Desk", "14|Kelpworks Revisited"}) + body
                + QStringList({"8|[1] A. Holloway and B. Kingsley. Earlier results. 1994.",
                               "10|Ann Lee", "10|Department of Botany, Northport University",
                               "10|alee@northport.edu", "10|August 14, 2010", "10|1"});
        // The column's name has size 17 and the title 14, and the rules name the larger line. The
        // sans-serif face and the position above the title set it apart as a heading of the
        // magazine.
        QTest::newRow("a column's title under the column's name")
                << 1 << QStringList("Title=Help Desk") << column << "" << QStringList() << "title"
                << "Kelpworks Revisited";
        // The author's name stands after the body, outside the place where a byline is looked for.
        // The rules' list contributes it, and its first entry is dropped because it is the title.
        QTest::newRow("the author signing a column at its end")
                << 1 << QStringList("Author3=Kelpworks Revisited|Ann Lee") << column << ""
                << QStringList() << "authors" << "Ann/Lee";
        // The single letter behind each name is read as the given part and moved to the front, so
        // "X M" gives M/X. The comma and the "and" separate three people.
        QTest::newRow("a byline of given names before initials")
                << 1 << QStringList() << QStringList({"18|Tidal patterns of estuary grasses",
                                                      "11|Seshagiri M, Ramesh K and Lakshmi P",
                                                      "9|Department of Botany, Northport University"}) + body
                << "" << QStringList() << "authors" << "M/Seshagiri|K/Ramesh|P/Lakshmi";
        // Authors at x 10 stand beside the body at x 150, level with its text. That is also how a
        // margin note looks, but here they follow directly under the title in the same column. The
        // rules' answer comes from the line above the title and is no person.
        QTest::newRow("an author column beside the body over the journal's head")
                << 1 << QStringList("Author3=Therapy Dovepress")
                << QStringList({"10@150,5|Therapy Dovepress", "18@10,20|Tidal patterns of estuary grasses",
                                "11@10,80|Margaret Holloway", "11@10,94|Walter Kingsley",
                                "8@10,108|Northport University",
                                "10@150,80|the sediments of the estuary hold salt and sand in layers",
                                "10@150,92|the sediments of the estuary hold salt and sand in layers",
                                "10@150,104|the sediments of the estuary hold salt and sand in layers",
                                "10@150,116|the sediments of the estuary hold salt and sand in layers",
                                "10@150,128|the sediments of the estuary hold salt and sand in layers",
                                "10@150,140|the sediments of the estuary hold salt and sand in layers"})
                << "" << QStringList() << "authors" << "Margaret/Holloway|Walter/Kingsley";
        // No page means no check, so even the less specific rule is accepted. With page lines, the
        // same kind of name needs to be printed outside the title.
        QTest::newRow("journal from any line the knowledge base knows")
                << 1 << QStringList("PublJournal=Botany") << QStringList() << ""
                << QStringList() << "publication" << "Botany";
    }

    void combination()
    {
        QFETCH(int, grade);
        QFETCH(QStringList, rules);
        QFETCH(QStringList, page);
        QFETCH(QString, classifierTitle);
        QFETCH(QStringList, classifierAuthors);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        RuleTableMetadataExtractor extractor(rules);
        // No further entries are passed, so at grade 2 the XMP values hold exactly the fixture's
        // title and one creator. The rows that count creators rely on that number.
        const auto graded = gradedXmp(grade, {});
        extractor.setXmp(graded.first, graded.second);
        // Rows without a page hand in an empty list, which the steps have to treat like a page
        // that was not read.
        extractor.setFirstPage(firstPageLines(page));
        // Page and classifier result have to be set before the steps run, since each step weighs
        // them against the rules as it goes.
        extractor.setClassifierResult(classifierTitle, classifierAuthors);
        const Document::Pointer document = newDocument();
        extractor.runFieldSteps(document);
        QCOMPARE(documentFieldText(document, field), expected);
    }

    // Publishers' files may carry the DOI as their embedded title; the page
    // prints it, and one of words ("journal", "pone") grades as a title.
    void embeddedDoiIsNoTitle()
    {
        // The title the test expects is in size 18, the DOI in 8. The DOI is printed on the page,
        // so the rule that an embedded title must appear there would let it pass; it has to be
        // refused for its form.
        const QStringList page {"8|10.1371/journal.pone.0123456",
                                "18|Tidal patterns of estuary grasses", "11|Annabel Leeward"};
        QHash<QString, QStringList> values;
        values[QStringLiteral("dc:title")] << QStringLiteral("10.1371/journal.pone.0123456");
        values[QStringLiteral("dc:creator")] << QStringLiteral("Annabel Leeward");
        XmpQuality quality;
        quality.check(values,
                      QStringLiteral("10.1371/journal.pone.0123456\nTidal patterns of estuary "
                                     "grasses\nAnnabel Leeward"));
        // Makes sure that the XMP values are accepted. Were they turned down by the grading, the
        // right title would appear anyway and the test would prove nothing.
        QVERIFY(quality.acceptable());
        RuleTableMetadataExtractor extractor({});
        extractor.setXmp(values, quality);
        extractor.setFirstPage(firstPageLines(page + firstPageBody()));
        const Document::Pointer document = newDocument();
        extractor.runFieldSteps(document);
        QCOMPARE(documentFieldText(document, QStringLiteral("title")),
                 QStringLiteral("Tidal patterns of estuary grasses"));
    }

    // Embedded metadata's journal stands where the page prints it: classes
    // leave their own journal in the file of a paper set for another venue.
    void xmpJournal_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("expected");

        const QStringList top {"18|Tidal patterns of estuary grasses", "11|Annabel Leeward"};
        QTest::newRow("printed in the head")
                << QStringList(top + QStringList("8|Coastal Botany 12 (2012) 101\u2013110"))
                << "Coastal Botany";
        // The line comes after the body and so stands at the foot; the words "Published in" and
        // the year are not part of the expected name.
        QTest::newRow("printed in the foot")
                << QStringList(firstPageBody() + QStringList("8|Published in Coastal Botany, 2012"))
                << "Coastal Botany";
        // The page shortens the name to "Coast. Bot.", which is enough to confirm the embedded
        // one. The field gets the full embedded form, not the abbreviation.
        QTest::newRow("abbreviated in the head")
                << QStringList(top + QStringList("8|Coast. Bot. 12, 101\u2013110 (2012)"))
                << "Coastal Botany";
        // A page was read and does not mention the journal, so the embedded name is dropped
        // although the grade would allow it.
        QTest::newRow("not printed") << top << "";
        // The head names a different journal. It not only refutes the embedded one but takes its
        // place, in the abbreviated form, as no full name is known.
        QTest::newRow("another journal's abbreviation in the head")
                << QStringList(top + QStringList("8|Tidal Res. 12, 101\u2013110 (2012)"))
                << "Tidal Res.";
        QTest::newRow("no page read") << QStringList() << "Coastal Botany";
    }

    void xmpJournal()
    {
        QFETCH(QStringList, page);
        QFETCH(QString, expected);
        RuleTableMetadataExtractor extractor({});
        const auto graded = gradedXmp(2, {"prism:publicationName=Coastal Botany"});
        extractor.setXmp(graded.first, graded.second);
        // The call is left out for the last row, so the extractor has no page at all. This is
        // different from a page that fails to print the journal: without a page the embedded name
        // stands.
        if (!page.isEmpty())
            extractor.setFirstPage(firstPageLines(page + firstPageBody()));
        const Document::Pointer document = newDocument();
        extractor.runFieldSteps(document);
        QCOMPARE(documentFieldText(document, "publication"), expected);
    }

    void classifierAuthorsAreKept()
    {
        RuleTableMetadataExtractor extractor({"Author3=Margaret Holloway"});
        const auto graded = gradedXmp(2, {});
        extractor.setXmp(graded.first, graded.second);
        const Document::Pointer document = newDocument();
        // Authors placed in the document before the steps are those an earlier stage found. Grade
        // 2 also offers an XMP creator and the table offers a rule, so two sources could overwrite
        // them. convertAuthors takes "Family, Given" and stores the given name first.
        document->setFieldValue(Document::AuthorsField,
                                MetadataExtractor::convertAuthors({"Lee, Ann"}));
        extractor.runFieldSteps(document);
        QCOMPARE(documentFieldText(document, "authors"), QStringLiteral("Ann/Lee"));
        // The value alone would not show whether the rules were consulted and then ignored; the
        // record of questions does.
        QVERIFY(!extractor.asked().contains(QStringLiteral("Author3")));
    }

    void yearRulesNotAskedAfterXmpDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("asked");
        QTest::newRow("XMP date with a year") << "2011-05-02" << false;
        // A date is present but yields no year, so the step has to go on to the rules as if there
        // were none.
        QTest::newRow("XMP date without a year") << "spring" << true;
    }

    void yearRulesNotAskedAfterXmpDate()
    {
        QFETCH(QString, date);
        QFETCH(bool, asked);
        RuleTableMetadataExtractor extractor({"PublYear=1999"});
        const auto graded = gradedXmp(2, {"prism:publicationDate=" + date});
        extractor.setXmp(graded.first, graded.second);
        const Document::Pointer document = newDocument();
        // Calls this one step directly, so the record of questions holds nothing from other
        // fields.
        extractor.extractPublicationDate(document, QString());
        QCOMPARE(extractor.asked().contains(QStringLiteral("PublYear")), asked);
        QCOMPARE(documentFieldText(document, "year"), asked ? "1999" : "2011");
    }

    void translatedDefaultTitleIsReplaced()
    {
        NoTitleTranslator translator;
        // The default title is translated when the document is created, so the translator has to
        // be installed around this call. It is taken out again before the comparison, which may
        // leave the function early.
        QCoreApplication::installTranslator(&translator);
        const Document::Pointer document = newDocument();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(document->fieldValue<QString>(Document::TitleField), QStringLiteral("Ohne Titel"));

        // The step runs under the same translation that produced the title, so it can recognise
        // the German text as the default and not as a real title.
        QCoreApplication::installTranslator(&translator);
        RuleTableMetadataExtractor extractor({"Title=Found by the rules"});
        extractor.extractTitle(document, QString());
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(document->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Found by the rules"));
    }

    void identifiers_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QStringList>("xmp");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // The sources are asked in a fixed order: prism:doi, UniqueIdentifier:doi, dc:identifier
        // and then the rules. This row and the next three remove the front one step by step.
        QTest::newRow("prism:doi") << 2
                                   << QStringList({"prism:doi=10.1234/abc.5",
                                                   "UniqueIdentifier:doi=10.9/other"})
                                   << QStringList("DOI=10.5/rules") << "" << "doi"
                                   << "10.1234/abc.5";
        // The value in prism:doi must be a bare DOI; with a prefix it is skipped, not cleaned up.
        // In dc:identifier, as the next row shows, a prefix is expected and removed.
        QTest::newRow("prefixed prism:doi gives way")
                << 2 << QStringList({"prism:doi=doi:10.1234/abc.5", "UniqueIdentifier:doi=10.9/other"})
                << QStringList("DOI=10.5/rules") << "" << "doi" << "10.9/other";
        QTest::newRow("then dc:identifier")
                << 2 << QStringList({"prism:doi=doi:10.1234/abc.5", "dc:identifier=DOI: 10.77/id.3"})
                << QStringList("DOI=10.5/rules") << "" << "doi" << "10.77/id.3";
        QTest::newRow("then the rules") << 2 << QStringList("prism:doi=doi:10.1234/abc.5")
                                        << QStringList("DOI=10.5/rules|10.6/second") << ""
                                        << "doi" << "10.5/rules";
        // The check is on the start of the value: 110.9/other contains "10.9" but does not begin
        // with "10.", and 0.5281 has lost its first digit. Both are refused and the rules answer.
        QTest::newRow("an XMP DOI not starting 10. gives way")
                << 2 << QStringList({"prism:doi=0.5281/zenodo.1234", "UniqueIdentifier:doi=110.9/other"})
                << QStringList("DOI=10.5/rules") << "" << "doi" << "10.5/rules";
        // The DOI is read from XMP at grade 1 too, unlike the fields of the other phase.
        QTest::newRow("XMP DOI at grade 1") << 1 << QStringList("prism:doi=10.1234/abc.5")
                                            << QStringList("DOI=10.5/rules") << "" << "doi"
                                            << "10.1234/abc.5";
        QTest::newRow("no DOI") << 1 << QStringList() << QStringList() << "" << "doi" << "";
        QTest::newRow("ISBN-13 with hyphens") << 1 << QStringList() << QStringList()
                                              << "ISBN 978-3-16-148410-0 printed" << "isbn"
                                              << "9783161484100";
        // An X as check digit stands for 10. The weighted sum with weights 10 down to 1 is 209,
        // which is 11 times 19, so the number is valid. The full stop behind it is not part of it.
        QTest::newRow("ISBN-10 with X") << 1 << QStringList() << QStringList()
                                        << "ISBN 0-8044-2957-X." << "isbn" << "080442957X";
        QTest::newRow("ISBN-10 with hyphens") << 1 << QStringList() << QStringList()
                                              << "see 0-306-40615-2 here" << "isbn"
                                              << "0306406152";
        // With weights 1 and 3 in turn the first number sums to 109, which is no multiple of 10,
        // so it is skipped and the search goes on. The second sums to 100 and is taken, without
        // its hyphens.
        QTest::newRow("bad check digit skipped")
                << 1 << QStringList() << QStringList()
                << "9783161484109 and then 978-0-306-40615-7" << "isbn" << "9780306406157";
        // Eleven digits in a row fit neither length of an ISBN, and no ten of them are cut out to
        // make one.
        QTest::newRow("no valid ISBN") << 1 << QStringList() << QStringList()
                                       << "phone 12345678901" << "isbn" << "";
        // The old form comes first in the text, but the new one is preferred wherever it stands.
        // The prefix and the version v2 are kept in the field.
        QTest::newRow("arXiv new form first")
                << 1 << QStringList() << QStringList()
                << "see arXiv:hep-th/9901001v1 and arXiv:1207.1234v2" << "arxivId"
                << "arXiv:1207.1234v2";
        QTest::newRow("arXiv old form") << 1 << QStringList() << QStringList()
                                        << "from arXiv:math.AG/0601001 today" << "arxivId"
                                        << "arXiv:math.AG/0601001";
        QTest::newRow("arXiv without version") << 1 << QStringList() << QStringList()
                                               << "arXiv:1501.00001" << "arxivId"
                                               << "arXiv:1501.00001";
    }

    void identifiers()
    {
        QFETCH(int, grade);
        QFETCH(QStringList, xmp);
        QFETCH(QStringList, rules);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        RuleTableMetadataExtractor extractor(rules);
        const auto graded = gradedXmp(grade, xmp);
        extractor.setXmp(graded.first, graded.second);
        const Document::Pointer document = newDocument();
        QStringList progress;
        // Collects each signal as "message step/total", so that both the number of reports and
        // their content can be compared in one go.
        connect(&extractor, &MetadataExtractor::progressChanged, this,
                [&progress](const QString &message, int step, int total) {
                    progress.append(QStringLiteral("%1 %2/%3").arg(message).arg(step).arg(total));
                });
        // ISBN and arXiv id are looked for in this text. The DOI rows pass an empty one, so their
        // answers come from XMP or the rules.
        extractor.extractIdentifiers(document, text);
        // The list has exactly one entry: the identifier phase reports itself as a single step,
        // the first of 16, whichever identifiers it finds.
        QCOMPARE(progress, QStringList("Extracting DOI 1/16"));
        QCOMPARE(documentFieldText(document, field), expected);
    }

    void isbnAlreadySetStays()
    {
        const Document::Pointer document = newDocument();
        // The number set here is valid and differs from the valid one in the text, so replacing it
        // would be noticed.
        document->setFieldValue(Document::IsbnField, QStringLiteral("0306406152"));
        RuleTableMetadataExtractor({}).extractIdentifiers(document, "978-3-16-148410-0");
        QCOMPARE(documentFieldText(document, "isbn"), QStringLiteral("0306406152"));
    }

    void convertToDocumentWritesEveryRow()
    {
        Metadata metadata;
        metadata.SetTitle(QStringLiteral("Tidal pools"));
        metadata.SetAuthors({QStringLiteral("Holloway, Margaret")});
        metadata.SetYear(2004);
        metadata.SetKeywords({QStringLiteral("tides"), QStringLiteral("algae")});
        // Volume and journal have no setter used here; they travel as custom entries under fixed
        // keys. The key "journal" ends up in the publication field.
        metadata.SetCustom(QStringLiteral("volume"), QStringLiteral("8"));
        metadata.SetCustom(QStringLiteral("journal"), QStringLiteral("Shore Life"));
        const Document::Pointer document = MetadataExtractor::convertToDocument(metadata);
        // The type was not set on the metadata, so it is the conversion itself that makes the
        // document a journal article.
        QCOMPARE(documentFieldText(document, "type"), QStringLiteral("JournalArticle"));
        QCOMPARE(documentFieldText(document, "title"), QStringLiteral("Tidal pools"));
        QCOMPARE(documentFieldText(document, "authors"), QStringLiteral("Margaret/Holloway"));
        QCOMPARE(documentFieldText(document, "year"), QStringLiteral("2004"));
        // The keywords were given as tides, algae and come back sorted, as in the keyword rows
        // above.
        QCOMPARE(documentFieldText(document, "keywords"), QStringLiteral("algae|tides"));
        QCOMPARE(documentFieldText(document, "volume"), QStringLiteral("8"));
        // No issue was given, so its field has to stay empty rather than receive a placeholder.
        QCOMPARE(documentFieldText(document, "issue"), QString());
        QCOMPARE(documentFieldText(document, "publication"), QStringLiteral("Shore Life"));
        // An empty author list is valid input and gives an empty list, not one nameless person.
        QVERIFY(MetadataExtractor::convertAuthors({}).isEmpty());
    }
};

CORVANTA_TEST_CLASS(MetadataExtractorTest)
#include "tst_MetadataExtractor.moc"
