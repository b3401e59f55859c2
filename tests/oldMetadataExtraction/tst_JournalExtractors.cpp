/*
 * Tests two ways of finding a journal name: PublicationJournalExtractor2 looks names up in running
 * text, and PublicationJournalExtractor3 works on blocks of styled lines and on the lines that
 * recur at page edges. Both depend on lookup tables shared by the whole process, so a test first
 * installs its own journal list through useJournals and then makes an extractor over that same
 * list. Small helpers turn compact strings into journals and blocks, which keeps the data rows
 * readable. The steps of the block extractor are tested one at a time before complete Extract
 * calls. Building the tables from two threads is tested in a child process, where they do not
 * exist yet.
 */
#include <QtTest>

#include <atomic>
#include <thread>

#include "common/TestRegistry.h"
#include "oldMetadataExtraction/StyledTestLines.h"
#include "old-metadata-extraction/PublicationJournalExtractor2.h"
#include "old-metadata-extraction/PublicationJournalExtractor3.h"

using JournalBlocks = QVector<QVector<OldClient::Line>>;

// Journals written "Name|abbreviation;abbreviation|discipline|sub-discipline|
// impact factor|reference format"; missing fields stay empty.
static QVector<JournalInfo> journalExtractorsList(const QStringList &specs)
{
    // "Cell|||Cells|8.5|cell-format" gives the name Cell, no abbreviations, an empty discipline,
    // sub-discipline Cells, impact factor 8.5 and the format cell-format.
    QVector<JournalInfo> journals;
    for (const QString &spec : specs) {
        const QStringList fields = spec.split(QLatin1Char('|'));
        JournalInfo journal;
        // QStringList::value returns an empty string past the end, which is what lets a spec be as
        // short as "Cell".
        journal.SetName(fields.value(0));
        // Splitting an empty string gives one empty part, so without this test a journal without
        // abbreviations would get an empty one.
        if (!fields.value(1).isEmpty())
            journal.SetAbbreviations(fields.value(1).split(QLatin1Char(';')).toVector());
        journal.SetDiscipline(fields.value(2));
        journal.SetSubDiscipline(fields.value(3));
        journal.SetImpactFactor(fields.value(4).toDouble());
        journal.SetRefFormat(fields.value(5));
        journals.append(journal);
    }
    return journals;
}

// Blocks written as "line|line", every word in one style.
static JournalBlocks journalExtractorsBlocks(const QStringList &specs)
{
    // Each spec becomes one block, so "a|b" is one block of two lines and not two blocks.
    JournalBlocks blocks;
    for (const QString &spec : specs)
        blocks.append(StyledTestLines::lines(spec.split(QLatin1Char('|'))));
    return blocks;
}

// Makes both kinds of extractor on two threads at once, in a process where
// neither table exists yet, and checks that each finds the journal. The block
// extractors read their lines after the threads ended: patterns on two
// threads at once meet in Qt's pattern cache, whose lock ThreadSanitizer
// cannot see.
static int journalExtractorsConcurrentConstruction()
{
    // Set up before the threads start, so they only read it. Being static, it also outlives the
    // tables, which hold positions in it.
    static const QVector<JournalInfo> journals = journalExtractorsList(
            {"Journal of Biology|J. Biol.", "Cell Reports", "Human Gene Therapy|Hum. Gene Ther."});
    const QString text = QStringLiteral("Hum. Gene Ther. 12");
    const QVector<QString> expected {QStringLiteral("Human Gene Therapy")};
    // Start gate: each thread adds one and spins until the count is 2, so that the constructors
    // run as close together as possible.
    std::atomic<int> ready {0};
    // Each thread writes only the element of its own index, and the joins below come before the
    // main thread reads them, so no lock is needed.
    bool found[2] = {false, false};
    QScopedPointer<PublicationJournalExtractor3> blockExtractors[2];
    const auto work = [&](int index) {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        // Constructing this one needs the first table and the next line needs the second, so both
        // threads compete for both tables.
        PublicationJournalExtractor2 lookup(journals, true);
        // Stored outside the thread so that it can be used after the join.
        blockExtractors[index].reset(new PublicationJournalExtractor3({}, {}, journals, {}));
        found[index] = lookup.Extract(text) == expected;
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    // Both joins must come before the loop below, which reads what the threads wrote.
    first.join();
    second.join();
    const QVector<OldClient::Line> lines = StyledTestLines::lines({"Journal@10 of@10 Biology@10"});
    for (int i = 0; i < 2; ++i) {
        // Keeps a failure from the thread: if the lookup there was wrong, the block extractor's
        // result cannot turn it into a success.
        found[i] = found[i]
                && blockExtractors[i]->Extract(lines)
                        == QVector<QString> {QStringLiteral("Journal of Biology")};
    }
    // Used as the result of the child process: 0 only if both threads got correct answers from
    // both extractors.
    return found[0] && found[1] ? 0 : 1;
}

// Registered under a name so that tablesBuiltOnceAcrossThreads can run it in a process of its own.
// In the test process, useJournals may already have built the tables.
CORVANTA_TEST_CHILD(journalTablesBuiltConcurrently,
                    [] { return journalExtractorsConcurrentConstruction(); })

// Records the joined text its working operation is given.
class JournalLookupRecorder : public PublicationJournalExtractor2
{
public:
    using PublicationJournalExtractor2::Extract;
    using PublicationJournalExtractor2::PublicationJournalExtractor2;

    // The overload that takes lines joins them and calls this virtual one, which is how the joined
    // text gets here. The using declaration above is needed because this override would otherwise
    // hide that overload.
    QVector<QString> Extract(const QString &text) override
    {
        texts.append(text);
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this function without end.
        return PublicationJournalExtractor2::Extract(text);
    }

    QStringList texts;
};

// Tests that make an extractor call useJournals first, even with an empty list, so that no table
// from an earlier test is left over.
class JournalExtractorsTest : public QObject
{
    Q_OBJECT

    // The tables are shared by the process and hold positions in the list
    // they were built from: each test rebuilds them over a list it keeps.
    QVector<JournalInfo> m_journals;

    // The list is replaced first and both tables are rebuilt from it afterwards. Changing
    // m_journals without InitHash would leave positions that point to other journals or past the
    // end.
    void useJournals(const QStringList &specs)
    {
        m_journals = journalExtractorsList(specs);
        PublicationJournalExtractor2::InitHash(m_journals);
        PublicationJournalExtractor3::InitHash(m_journals);
    }

    // The caller owns the returned object, and the tests put it in a QScopedPointer. The volume
    // words come first and the page words second. The running lines are fixed at construction, so
    // a test that needs others makes a new extractor.
    PublicationJournalExtractor3 *blockExtractor(const QStringList &runningLines = {})
    {
        return new PublicationJournalExtractor3({QStringLiteral("vol"), QStringLiteral("volume")},
                                                {QStringLiteral("pp."), QStringLiteral("pages")},
                                                m_journals, StyledTestLines::lines(runningLines));
    }

private slots:
    void hashKeys()
    {
        QCOMPARE(PublicationJournalExtractor2::GetHash(QStringLiteral("abc")), quint64(165828338));
        QCOMPARE(PublicationJournalExtractor2::GetHash(QString()), quint64(0));
        // Both classes compute the same key for the same text.
        QCOMPARE(PublicationJournalExtractor3::GetHash(QStringLiteral("abc")), quint64(165828338));
        // Long texts stay below 10^12.
        QVERIFY(PublicationJournalExtractor2::GetHash(QString(200, QChar(0xFFFF)))
                < quint64(1000000000000));
    }

    void lookupNames_data()
    {
        QTest::addColumn<QStringList>("journals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");

        const QStringList jbc {"Journal of Biological Chemistry|J. Biol. Chem."};
        QTest::newRow("empty text") << jbc << "" << QStringList();
        // Text made of digits and punctuation contains no word at which a name could start.
        QTest::newRow("no letters") << jbc << "12 (3) 45-67." << QStringList();
        QTest::newRow("abbreviation with its final full stop")
                << jbc << "J. Biol. Chem. 12" << QStringList {"Journal of Biological Chemistry"};
        // The missing full stop and the lower case in the list must not prevent a match with "J.
        // Biol. Chem." in the text.
        QTest::newRow("abbreviation stored without its final full stop")
                << QStringList {"Journal of Biological Chemistry|j. biol. chem"}
                << "J. Biol. Chem. 12" << QStringList {"Journal of Biological Chemistry"};
        // The reverse case: capitals in the list, lower case in the text. The result is the
        // journal's full name, not the abbreviation that was found.
        QTest::newRow("abbreviation stored with capitals, text in lower case")
                << jbc << "see j. biol. chem. 12"
                << QStringList {"Journal of Biological Chemistry"};
        QTest::newRow("name in capitals")
                << QStringList {"Journal of Biology"} << "JOURNAL OF BIOLOGY 4"
                << QStringList {"Journal of Biology"};
        // A name is also found when the text ends right after it, with no blank or punctuation to
        // close the word.
        QTest::newRow("name at the end of the text")
                << QStringList {"Journal of Biology"} << "In: Journal of Biology"
                << QStringList {"Journal of Biology"};
        QTest::newRow("a digit at position 0 starts no word")
                << QStringList {"Cell"} << "7Cell 12" << QStringList();
        // A match has to end where a word ends, so the first four letters of "Cellular" do not
        // count.
        QTest::newRow("inside a word is no match")
                << QStringList {"Cell"} << "Cellular 12" << QStringList();
        // Both names fit at this place, but the one lying inside the longer match is not reported.
        QTest::newRow("Cell inside cell biology")
                << QStringList {"Cell", "Cell Biology"} << "Advances in cell biology 3"
                << QStringList {"Cell Biology"};
        // The abbreviation could mean either journal, so it finds neither.
        QTest::newRow("shared abbreviation drops both")
                << QStringList {"Journal of Botany|J. Bot.", "Japanese Botany|J. Bot."}
                << "J. Bot. 5" << QStringList();
        // Results are sorted by length, not by position: "Nature Medicine" with 15 characters
        // comes before "Cell" with 4, although it stands later in the text.
        QTest::newRow("longer name first")
                << QStringList {"Cell", "Nature Medicine"} << "Cell and Nature Medicine"
                << QStringList {"Nature Medicine", "Cell"};
        // The order found is the order in the text: Gene comes first there, although Cell is first
        // in the list.
        QTest::newRow("equal lengths keep the order found")
                << QStringList {"Cell", "Gene"} << "Gene and Cell" << QStringList {"Gene", "Cell"};
    }

    void lookupNames()
    {
        QFETCH(QStringList, journals);
        QFETCH(QString, text);
        QFETCH(QStringList, names);

        useJournals(journals);
        // With true the result holds just the names; lookupDetails shows what false gives.
        PublicationJournalExtractor2 extractor(m_journals, true);
        QCOMPARE(extractor.Extract(text).toList(), names);
    }

    void lookupResultMembers()
    {
        useJournals(
                {"Cell|||Cells|8.5|cell-format", "Nature Medicine||Medicine|Oncology|30.25|nm"});
        PublicationJournalExtractor2 extractor(m_journals, true);
        QVERIFY(extractor.refFormat.isEmpty());
        QCOMPARE(extractor.impactFactor, 0.0);

        // The members describe the first name in the result, the longest, so they belong to Nature
        // Medicine although Cell stands first in the text.
        QCOMPARE(extractor.Extract(QStringLiteral("Cell and Nature Medicine")).toList(),
                 (QStringList {"Nature Medicine", "Cell"}));
        QCOMPARE(extractor.refFormat, QStringLiteral("nm"));
        QCOMPARE(extractor.discipline, QStringLiteral("Medicine"));
        QCOMPARE(extractor.subDiscipline, QStringLiteral("Oncology"));
        QCOMPARE(extractor.impactFactor, 30.25);

        // A call that finds nothing keeps what the last one found.
        QVERIFY(extractor.Extract(QStringLiteral("no journal here")).isEmpty());
        QCOMPARE(extractor.refFormat, QStringLiteral("nm"));
        QCOMPARE(extractor.impactFactor, 30.25);

        // The next call that finds something replaces the values of the earlier one.
        QCOMPARE(extractor.Extract(QStringLiteral("Cell 12")).toList(), QStringList {"Cell"});
        QCOMPARE(extractor.refFormat, QStringLiteral("cell-format"));
        QCOMPARE(extractor.subDiscipline, QStringLiteral("Cells"));
    }

    void lookupDetails()
    {
        useJournals({"Journal of Biology|J. Biol.|Biology|Zoology|2.5"});
        PublicationJournalExtractor2 extractor(m_journals, false);
        // With false, each match adds five strings: the matched text, name, impact factor,
        // discipline and sub-discipline. The name and its abbreviation are separate matches, so
        // one journal appears twice and the list has ten entries. Text matched by name comes back
        // in lower case, while the abbreviation keeps its capitals.
        QCOMPARE(extractor.Extract(QStringLiteral("Journal of Biology (J. Biol.) 12")).toList(),
                 (QStringList {"journal of biology", "Journal of Biology", "2.5", "Biology",
                               "Zoology", "J. Biol.", "Journal of Biology", "2.5", "Biology",
                               "Zoology"}));
        // In this mode the details go only into the list; the member stays empty although the
        // journal has a discipline.
        QVERIFY(extractor.discipline.isEmpty());
    }

    void lookupJoinsLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("space after a word")
                << QStringList {"Journal of", "Biology"} << "Journal of Biology"
                << QStringList {"Journal of Biology"};
        // The hyphen is kept and nothing is put after it, so the word reads "Bio-logy" and does
        // not match the name.
        QTest::newRow("no space after a hyphen")
                << QStringList {"Bio-", "logy"} << "Bio-logy" << QStringList();
        // The line already ends in a blank; a second one would change the joined text.
        QTest::newRow("no space after a blank")
                << QStringList {"Journal of ", "Biology"} << "Journal of Biology"
                << QStringList {"Journal of Biology"};
        QTest::newRow("no lines") << QStringList() << "" << QStringList();
    }

    void lookupJoinsLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QFETCH(QStringList, names);

        useJournals({"Journal of Biology"});
        JournalLookupRecorder extractor(m_journals, true);
        // Calling through the base class shows that the overload for lines reaches the overridden
        // one by virtual dispatch.
        Extractor &asExtractor = extractor;
        QCOMPARE(asExtractor.Extract(lines.toVector()).toList(), names);
        // A list with one entry means exactly one lookup, even without lines, where the text is
        // empty.
        QCOMPARE(extractor.texts, QStringList {text});
    }

    void publicationInfoKeepsNeighbours_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QStringList>("kept");

        // Puts the middle text at index 3 among seven neighbours, b0 to b2 before it and b4 to b7
        // after. Two each side therefore keeps indexes 1 to 5, and three each side keeps 0 to 6,
        // so b7 is dropped in both cases.
        const auto seven = [](const QString &middle) {
            return QStringList {"b0", "b1", "b2", middle, "b4", "b5", "b6", "b7"};
        };
        QTest::newRow("page range, two each side")
                << seven("pp. 100-110") << QStringList {"b1", "b2", "pp. 100-110", "b4", "b5"};
        QTest::newRow("page word without a full stop")
                << seven("pages 100-110") << QStringList {"b1", "b2", "pages 100-110", "b4", "b5"};
        // The word list has "vol" in lower case, so the match ignores case. A volume word keeps
        // one block more on each side than a page range does.
        QTest::newRow("volume word, three each side")
                << seven("Vol. 12") << QStringList {"b0", "b1", "b2", "Vol. 12", "b4", "b5", "b6"};
        QTest::newRow("doi, three each side")
                << seven("doi: 10.1000/xyz")
                << QStringList {"b0", "b1", "b2", "doi: 10.1000/xyz", "b4", "b5", "b6"};
        QTest::newRow("en dash") << seven(QString::fromUtf8("pp. 100\u2013110"))
                                 << QStringList {"b1", "b2", QString::fromUtf8("pp. 100\u2013110"),
                                                 "b4", "b5"};
        QTest::newRow("full-width hyphen")
                << seven(QString::fromUtf8("pp. 100\uFF0D110"))
                << QStringList {"b1", "b2", QString::fromUtf8("pp. 100\uFF0D110"), "b4", "b5"};
        // The page word alone is not enough. Without a range this block has no publication
        // information, and so all the blocks stay.
        QTest::newRow("em dash is no range") << seven(QString::fromUtf8("pp. 100\u2014110"))
                                             << seven(QString::fromUtf8("pp. 100\u2014110"));
        // When no block has publication information, the list comes back whole instead of empty.
        QTest::newRow("nothing keeps all") << seven("b3") << seven("b3");
        // The window is cut off at the start of the list: indexes 0 to 2 stay and b3 goes.
        QTest::newRow("at the first block")
                << QStringList {"pp. 1-5", "b1", "b2", "b3"} << QStringList {"pp. 1-5", "b1", "b2"};
        // Each place keeps its own neighbours and the result joins them: 0 to 2 and 5 to 7 stay,
        // while b3 and b4 are near neither.
        QTest::newRow("two places")
                << QStringList {"pp. 1-5", "b1", "b2", "b3", "b4", "b5", "b6", "pp. 7-9"}
                << QStringList {"pp. 1-5", "b1", "b2", "b5", "b6", "pp. 7-9"};
    }

    void publicationInfoKeepsNeighbours()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, kept);

        useJournals({});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor());
        QCOMPARE(StyledTestLines::blockTexts(
                         extractor->RemoveBlocksWithNoPubInfo(journalExtractorsBlocks(blocks))),
                 kept);
    }

    void emptyWordListsFindNoPublicationInfo()
    {
        useJournals({});
        // Without volume and page words, the text "pp. 1-5 Vol. 2" must not count, although it
        // would with the words that blockExtractor passes.
        PublicationJournalExtractor3 extractor({}, {}, m_journals, {});
        const JournalBlocks blocks = journalExtractorsBlocks({"b0", "b1", "b2", "pp. 1-5 Vol. 2"});
        QCOMPARE(StyledTestLines::blockTexts(extractor.RemoveBlocksWithNoPubInfo(blocks)),
                 StyledTestLines::blockTexts(blocks));
        // The list above would also come back whole if every block matched, so the block itself is
        // asked here.
        QVERIFY(!extractor.IsBlockHasStopInfo(blocks.last()));
    }

    void bigBlocks()
    {
        useJournals({});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor());
        const QString eight = QStringLiteral("l1|l2|l3|l4|l5|l6|l7|l8");
        const QString seven = QStringLiteral("l1|l2|l3|l4|l5|l6|l7");
        const QString eightWithRange = QStringLiteral("l1|l2|l3|l4|l5|l6|l7|pp. 3-9");
        // The limit of 7 is inclusive: the block of seven lines stays and the one of eight goes.
        // The other block of eight stays because its last line holds a page range.
        QCOMPARE(StyledTestLines::blockTexts(extractor->RemoveBigBlockLines(
                         journalExtractorsBlocks({eight, seven, eightWithRange}), 7)),
                 (QStringList {seven, eightWithRange}));
    }

    void lineCleaning_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("result");

        // The slash after the digit splits the line and is dropped. Words in the new lines get a
        // capital, even "of".
        QTest::newRow("split after a number") << "split"
                                              << "12/Journal of biology"
                                              << "12|Journal Of Biology";
        // The C++ literal holds a single backslash. Once a separator after a digit has triggered
        // the split, the slash after a letter splits too.
        QTest::newRow("split at a backslash and a slash") << "split"
                                                          << "12\\cell reports/x"
                                                          << "12|Cell Reports|X";
        QTest::newRow("no digit before the slash") << "split"
                                                   << "Biology/Medicine"
                                                   << "Biology/Medicine";
        // The digit follows the slash here, so the line stays as it is, and its words keep their
        // lower case.
        QTest::newRow("slash at the start") << "split"
                                            << "/12 biology"
                                            << "/12 biology";
        // A full stop or slash between a digit and a letter is replaced by a blank.
        QTest::newRow("junk after digits") << "junk"
                                           << "3.Biology of 4/Cells"
                                           << "3 Biology of 4 Cells";
        // A comma is not removed; it only gets a blank in front, which separates it from the
        // number.
        QTest::newRow("digits and a comma") << "junk"
                                            << "3,Biology"
                                            << "3 ,Biology";
        // Left alone are a full stop between two digits, one between a letter and a digit, and a
        // digit directly followed by a letter.
        QTest::newRow("no junk") << "junk"
                                 << "12.5 A.3b Biology"
                                 << "12.5 A.3b Biology";
        QTest::newRow("journal name absorbs lines") << "merge"
                                                    << "Journal of|Cell Biology|Research"
                                                    << "Journal of Cell Biology Research";
        // The line "of the" takes in nothing, but the next line starts with a capital and still
        // takes in the one after it.
        QTest::newRow("lower-case line absorbs nothing") << "merge"
                                                         << "of the|Cell Biology|Letters"
                                                         << "of the|Cell Biology Letters";
        // 3 words and 10 make 13, which is below the limit of 15 passed by the test. Two more
        // would reach 15, so "k l" stays a line of its own.
        QTest::newRow("merging stops at the limit") << "merge"
                                                    << "Journal of Cell|a b c d e f g h i j|k l"
                                                    << "Journal of Cell a b c d e f g h i j|k l";
    }

    void lineCleaning()
    {
        QFETCH(QString, operation);
        QFETCH(QString, block);
        QFETCH(QString, result);

        useJournals({});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor());
        const JournalBlocks blocks = journalExtractorsBlocks({block});
        JournalBlocks cleaned;
        if (operation == QLatin1String("split"))
            cleaned = extractor->SmartSplit(blocks);
        else if (operation == QLatin1String("junk"))
            cleaned = extractor->RemoveJunkInInvalidLine(blocks);
        else
            cleaned = extractor->MergeLines(blocks, 15);
        // One expected string for the whole list also checks that the block is still a single
        // block after its lines were split or merged.
        QCOMPARE(StyledTestLines::blockTexts(cleaned), QStringList {result});
    }

    void candidateByOccurrence_data()
    {
        QTest::addColumn<QStringList>("candidates"); // "+" first: seen in the running lines
        QTest::addColumn<QString>("choice");

        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("none in the running lines: the last")
                << QStringList {"Cell", "Gene Therapy"} << "Gene Therapy";
        // Being seen in the running lines counts for more than coming last or being longer.
        QTest::newRow("the one in the running lines")
                << QStringList {"+Cell Reports", "Human Gene Therapy"} << "Cell Reports";
        // Among several seen candidates length decides, not the order in the list.
        QTest::newRow("the longest")
                << QStringList {"+Gene", "+Nature Medicine", "+Cell"} << "Nature Medicine";
        // Both texts have six characters, so the alphabet decides and the order given does not
        // matter.
        QTest::newRow("equal lengths: first in sorted order")
                << QStringList {"+Gene X", "+Cell Y"} << "Cell Y";
        // "Cell Reports" is part of "Annals of Cell Reports" and drops out in favour of the longer
        // text.
        QTest::newRow("one inside another is never chosen")
                << QStringList {"+Cell Reports", "+Annals of Cell Reports", "+Short J"}
                << "Annals of Cell Reports";
        // Equal texts must not rule each other out as one inside another. Gene is chosen over the
        // longer text, which was not seen.
        QTest::newRow("repeated texts") << QStringList {"+Gene", "+Gene", "Cell Reports"} << "Gene";
    }

    void candidateByOccurrence()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, choice);

        useJournals({});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor());
        QVector<PublicationJournalExtractor3::Candidate> pairs;
        for (const QString &candidate : candidates) {
            // The plus sign is only a mark in the test data; it becomes the flag of the pair and
            // is cut from the text.
            const bool seen = candidate.startsWith(QLatin1Char('+'));
            pairs.append(qMakePair(seen ? candidate.mid(1) : candidate, seen));
        }
        QCOMPARE(extractor->GetCandidateByOccurence(pairs), choice);
    }

    // A running line is read from the PDF: its text is matched as text.
    void runningLinesMatchText_data()
    {
        QTest::addColumn<QString>("runningLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("included");

        QTest::newRow("plain") << "Cell Reports 12 (2010)"
                               << "Cell Reports" << true;
        QTest::newRow("any case") << "CELL REPORTS 12"
                                  << "Cell Reports" << true;
        // The text has to end at a word boundary, and the x that follows it in the running line
        // prevents that.
        QTest::newRow("whole words only") << "Cell Reportsx 12"
                                          << "Cell Reports" << false;
        // Read as a pattern, the brackets would be a set of characters matching one letter, and
        // the line would not be found.
        QTest::newRow("brackets") << "Annals [Basel] Reports 12"
                                  << "Annals [Basel] Reports" << true;
        // As a pattern this would be invalid, since the parenthesis is never closed.
        QTest::newRow("unbalanced parenthesis") << "Annals (Basel 12"
                                                << "Annals (Basel" << true;
        // As a pattern the full stop would match the blank, and the result would wrongly be true.
        QTest::newRow("a full stop is no wildcard") << "Cell Reports"
                                                    << "Cell.Reports" << false;
        // As a pattern "l+" would match all three letters l in "Celll".
        QTest::newRow("a plus is no repetition") << "Celll 12"
                                                 << "Cel+" << false;
    }

    void runningLinesMatchText()
    {
        QFETCH(QString, runningLine);
        QFETCH(QString, text);
        QFETCH(bool, included);

        useJournals({});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor({runningLine}));
        QCOMPARE(extractor->IsIncluded2HeaderFooter(text), included);
    }

    void journalBlocks_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("runningLines");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("record"); // the journal name GetLastResult reports

        QTest::newRow("nothing known")
                << QStringList {"Some@12 title@12", "Words@10"} << QStringList() << ""
                << "";
        QTest::newRow("no lines") << QStringList() << QStringList() << ""
                                  << "";
        QTest::newRow("a known name")
                << QStringList {"Rivers@14 in@14 Spring@14", "Human@10 Gene@10 Therapy@10"}
                << QStringList() << "Human Gene Therapy"
                << "Human Gene Therapy";
        // Extract returns the abbreviation as found, without its full stops, while GetLastResult
        // gives the full name of the known journal.
        QTest::newRow("an abbreviation with publication information")
                << QStringList {"Rivers@14 in@14 Spring@14",
                                "Hum.@10 Gene@10 Ther.@10 12,@10 pp.@10 3-9@10"}
                << QStringList() << "Hum Gene Ther"
                << "Human Gene Therapy";
        // Same lines as in the next row. The running line alone makes the earlier candidate win
        // over the last one.
        QTest::newRow("running-line candidate preferred")
                << QStringList {"Cell@12 Reports@12", "Human@10 Gene@10 Therapy@10"}
                << QStringList {"Cell Reports"} << "Cell Reports"
                << "Cell Reports";
        QTest::newRow("last candidate without running lines")
                << QStringList {"Cell@12 Reports@12", "Human@10 Gene@10 Therapy@10"}
                << QStringList() << "Human Gene Therapy"
                << "Human Gene Therapy";
        // Human Gene Therapy is in the running lines, yet the name beside a page range is chosen:
        // publication information ranks above the running lines.
        QTest::newRow("block with publication information wins")
                << QStringList {"Human@12 Gene@12 Therapy@12", "Cell@10 Reports,@10 pp.@10 1-5@10"}
                << QStringList {"Human Gene Therapy"} << "Cell Reports"
                << "Cell Reports";
        // Both "Cell Reports" and "Cell Reports Medicine" are known and start at the same word;
        // the longer one must win.
        QTest::newRow("the longer variant replaces the shorter")
                << QStringList {"Rivers@14", "In:@10 Cell@10 Reports@10 Medicine,@10 vol.@10 3@10"}
                << QStringList() << "Cell Reports Medicine"
                << "Cell Reports Medicine";
        // The split writes "Of" with a capital, and Extract returns it that way. The record keeps
        // the spelling of the journal list.
        QTest::newRow("split after a number")
                << QStringList {"Rivers@14", "12/Journal@10 of@10 biology@10"} << QStringList()
                << "Journal Of Biology"
                << "Journal of Biology";
        // The lookup itself ignores case, but a line that begins in lower case is not taken as a
        // journal name.
        QTest::newRow("lower-case line never accepted")
                << QStringList {"Rivers@14", "cell@10 reports@10"} << QStringList() << ""
                << "";
        // The second block has eight lines and no volume or page information, so it is dropped
        // along with the name in it.
        QTest::newRow("big block without publication information")
                << QStringList {"Rivers@14", "Cell@10 Reports@10",
                                "a.@10",     "b@10",
                                "c@10",      "d@10",
                                "e@10",      "f@10",
                                "g@10"}
                << QStringList() << ""
                << "";
        // Also eight lines, but the page range in the last one saves the block.
        QTest::newRow("big block with publication information")
                << QStringList {"Rivers@14",    "Cell@10 Reports@10",
                                "a@10",         "b@10",
                                "c@10",         "d@10",
                                "e@10",         "f@10",
                                "pp.@10 1-5@10"}
                << QStringList() << "Cell Reports"
                << "Cell Reports";
        // The page lines offer no candidate, so the name comes from the running line, without the
        // separator and number after it.
        QTest::newRow("only in the running lines")
                << QStringList {"Rivers@14"} << QStringList {"Cell Reports | 12"} << "Cell Reports"
                << "Cell Reports";
    }

    void journalBlocks()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, runningLines);
        QFETCH(QString, journal);
        QFETCH(QString, record);

        // Holds a name that begins with another name, and an abbreviation with and without full
        // stops, because rows of the table depend on both.
        useJournals({"Cell Reports", "Cell Reports Medicine", "Journal of Biology",
                     "Human Gene Therapy|Hum. Gene Ther.;Hum Gene Ther"});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor(runningLines));
        // The result has exactly one entry, an empty string when no journal was found, and not an
        // empty list.
        QCOMPARE(extractor->Extract(StyledTestLines::lines(lines)).toList(), QStringList {journal});
        // Starts as true so that the rows without a journal pass only if the call sets it to
        // false.
        bool found = true;
        const JournalInfo &last = extractor->GetLastResult(found);
        QCOMPARE(found, !record.isEmpty());
        QCOMPARE(last.GetName(), record);
    }

    void lastResultOfAnEarlierCallStays()
    {
        useJournals({"Cell Reports"});
        QScopedPointer<PublicationJournalExtractor3> extractor(blockExtractor());
        QCOMPARE(extractor->Extract(StyledTestLines::lines({"Cell@10 Reports@10"})).toList(),
                 QStringList {"Cell Reports"});
        // Finds nothing, but must not clear the record kept from the call before.
        QCOMPARE(extractor->Extract(StyledTestLines::lines({"Nothing@10 here@10"})).toList(),
                 QStringList {QString()});
        // Only the flag tells whether the record belongs to the latest call: the name is still
        // Cell Reports, while found turns false.
        bool found = true;
        QCOMPARE(extractor->GetLastResult(found).GetName(), QStringLiteral("Cell Reports"));
        QVERIFY(!found);
    }

    void tablesBuiltOnceAcrossThreads()
    {
        QByteArray errors;
        // The name must match the one registered with CORVANTA_TEST_CHILD above. The expected 0 is
        // what the child returns when both threads found their journals.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("journalTablesBuiltConcurrently"), &errors),
                 0);
    }
};

CORVANTA_TEST_CLASS(JournalExtractorsTest)

#include "tst_JournalExtractors.moc"
