/*
 * Checks OldMetadataExtractor on documents put together line by line in a PagesFormatReader, with
 * the expected texts and records written out by hand. initTestCase fills one knowledge base and
 * the journal extractors' hash tables, which the later tests share. After that a test builds its
 * own reader, hands it to an extractor with SetDataSource, and compares what Extract or a line
 * getter returns. Many cases are rows of a _data method, run through the test method of the same
 * name. Where it matters which pages are read, a RecordingPagesReader takes the plain reader's
 * place and notes the pages asked for.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"
#include "old-metadata-extraction/OldMetadataExtractor.h"
#include "old-metadata-extraction/PublicationJournalExtractor2.h"
#include "old-metadata-extraction/PublicationJournalExtractor3.h"

#include "HmmTestModel.h"
#include "KnowledgeBaseFile.h"
#include "PagesFormatReader.h"

using OldClient::OldMetadataExtractor;

// Pages whose lines the extractor asks for: the pages it lays out.
struct RecordingPagesReader : PagesFormatReader
{
    // Mutable because GetLines is const in the base and must still record. A set counts a page
    // once however often it is asked for, and it keeps no order, so a caller that needs one has to
    // sort.
    mutable QSet<int> pages;
    QVector<OldClient::Line> GetLines(unsigned int page, int count, int start) const override
    {
        // The page is noted before the base answers, so a request for a page that yields no lines
        // is recorded too.
        pages.insert(int(page));
        return PagesFormatReader::GetLines(page, count, start);
    }
    // Page numbers start at 1, so 0 can stand for "nothing read". The check for an empty set is
    // needed because max_element would return the end iterator there, which must not be
    // dereferenced.
    int lastPage() const { return pages.isEmpty() ? 0 : *std::max_element(pages.cbegin(), pages.cend()); }
};

// The rule-based extractor's driver over documents built here: its field
// table, its line selections and the extraction methods around them.
class OldMetadataExtractorTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by the tests and passed to the extractors by pointer. It is declared after m_dir, so
    // it is destroyed first, before the temporary directory that holds its files is removed.
    JournalKnowledgeBase m_kb;

    // "<prefix> 1" to "<prefix> n".
    static QStringList numbered(int n, const QString &prefix = QStringLiteral("line"))
    {
        // A count of 0 gives an empty list. The two arg calls run one after the other, so a prefix
        // that itself contained a place marker such as "%1" would have it filled by the second
        // call; callers pass prefixes that are already complete.
        QStringList texts;
        for (int i = 1; i <= n; ++i)
            texts.append(QStringLiteral("%1 %2").arg(prefix).arg(i));
        return texts;
    }

    static QStringList texts(const QVector<OldClient::Line> &lines)
    {
        // Turns laid-out lines into plain strings, so that results can be compared with a
        // QStringList and a failure prints readable text.
        return PagesFormatReader::texts(lines);
    }

    // The pages, in order, whose lines the page number extraction asks for
    // on pages of body text with the given last lines; the range it finds
    // goes to range.
    QList<int> pagesReadForPageNumbers(const QStringList &footers, QStringList *range)
    {
        // The reader is declared before the extractor that gets its address, so it outlives it.
        // Each footer makes one page of 15 lines, 14 of "body text" and the footer itself; the
        // body has no digits, so the footers hold the only numbers in the document.
        RecordingPagesReader reader;
        for (const QString &footer : footers)
            reader.addPage(QVector<QString>(14, QStringLiteral("body text")).toList() + QStringList {footer});
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        *range = texts(extractor.Extract(QStringLiteral("Pages")));
        // The set gives its pages in no fixed order; sorting lets callers compare the whole list
        // or take its last entry as the highest page read.
        QList<int> read = reader.pages.values();
        std::sort(read.begin(), read.end());
        return read;
    }

    // The same helper for vectors of plain strings, such as Extract returns, so the tests can
    // write texts(...) around either kind of result.
    static QStringList texts(const QVector<QString> &lines) { return QStringList(lines.toList()); }

    // The line numbers of "OldClient::Line k year Y" texts whose years came back.
    static QList<int> linesOfYears(const QVector<QString> &years)
    {
        QList<int> lines;
        for (const QString &year : years)
            lines.append(year.toInt() - 1900);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static QList<int> range(int first, int last)
    {
        // Both ends are included: range(36, 50) holds 15 numbers. A first above last gives an
        // empty list.
        QList<int> numbers;
        for (int i = first; i <= last; ++i)
            numbers.append(i);
        return numbers;
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the other tests and skips them if a check here fails. The
        // word lists hold just the cue words that the documents below use, such as "Vol.", "pp."
        // and "References", so a new document with another cue needs its word added here.
        const QString path = m_dir.filePath(QStringLiteral("journals.sqlite"));
        QVERIFY(writeKnowledgeBaseFile(path,
                                       {{"abstract_names", {"Abstract"}},
                                        {"author_skip_words", {"University"}},
                                        {"issue_names", {"No."}},
                                        {"keyword_names", {"Keywords"}},
                                        {"pages_names", {"pp."}},
                                        {"references_names", {"References"}},
                                        {"volume_names", {"Vol."}}},
                                       {{"Nature", "Biology", "Genetics"}}));
        // "Journal of Things" is listed in this table and not in the file written above, while
        // "Nature" is in both. Both journals carry Biology and Genetics.
        QFile journals(m_dir.filePath(QStringLiteral("journals.csv")));
        QVERIFY(journals.open(QIODevice::WriteOnly));
        journals.write("1,Journal of Things,Biology,Genetics,2.5,J. Things\n"
                       "2,Nature,Biology,Genetics,40.1,Nature\n");
        // Closing writes the buffered rows to disk. It has to come before init, which gets the
        // file by name and would otherwise find it empty or incomplete.
        journals.close();
        QVERIFY(m_kb.init(path, journals.fileName()));
        // The journal extractors' process-wide tables index this list.
        QVERIFY(m_kb.LoadJournalsInfo());
        // Must follow LoadJournalsInfo, since the hash tables are built from the list that call
        // fills. The tables belong to the two extractor classes and not to an extractor object, so
        // one call serves the whole run.
        PublicationJournalExtractor2::InitHash(*m_kb.GetJournalsInfo());
        PublicationJournalExtractor3::InitHash(*m_kb.GetJournalsInfo());
    }

    // A first page: a bold title above the authors and their affiliation,
    // the abstract, the journal's details and keywords; 29 pages follow, so
    // the written page range fits the document.
    static void firstPageDocument(PagesFormatReader &reader)
    {
        // Although it stands among the private slots, this takes a parameter, so Qt Test does not
        // run it as a test; fieldTable calls it to fill its reader.
        QVector<OldClient::Line> page;
        page.append(PagesFormatReader::line(
                QStringLiteral("Journal of Things Vol. 12 No. 3 pp. 45-67"), 9));
        // The title is split over two bold lines of size 18, larger than the other text on the
        // page. The Title row expects them joined by a blank: "A Study of Many Things and Their
        // Growth".
        page.append(PagesFormatReader::line(QStringLiteral("A Study of Many Things"), 18, true));
        page.append(PagesFormatReader::line(QStringLiteral("and Their Growth"), 18, true));
        page.append(PagesFormatReader::line(QStringLiteral("John Smith and Karen Jones"), 12));
        page.append(PagesFormatReader::line(QStringLiteral("University of Things, Oslo"), 10));
        page.append(PagesFormatReader::line(QStringLiteral("Published in 2001"), 10));
        page.append(PagesFormatReader::line(QStringLiteral("Keywords: gene expression"), 10));
        page.append(PagesFormatReader::line(QStringLiteral("Abstract"), 10, true));
        page.append(
                PagesFormatReader::line(QStringLiteral("We study things and how they grow."), 10));
        page.append(PagesFormatReader::line(QStringLiteral("doi:10.1000/xyz123"), 9));
        reader.pages.append(page);
        // The range 45-67 covers 67 - 45 + 1 = 23 pages, which the 30 pages of the document can
        // hold. With the first page alone it could not fit.
        for (int p = 2; p <= 30; ++p)
            reader.addPage({QStringLiteral("Text of page %1").arg(p)});
    }

    void fieldTable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        // fieldTable sorts what it finds before comparing, so a row with several values has to
        // list them in sorted order.
        QTest::newRow("Author2") << "Author2" << QStringList {"John Smith", "Karen Jones"};
        QTest::newRow("Author3") << "Author3" << QStringList {"John Smith", "Karen Jones"};
        QTest::newRow("Title") << "Title"
                               << QStringList {"A Study of Many Things and Their Growth"};
        QTest::newRow("PublYear") << "PublYear" << QStringList {"2001"};
        QTest::newRow("PublJournal") << "PublJournal" << QStringList {"Journal of Things"};
        QTest::newRow("PublJournal3") << "PublJournal3" << QStringList {"Journal of Things"};
        QTest::newRow("Volume") << "Volume" << QStringList {"12"};
        QTest::newRow("Issue") << "Issue" << QStringList {"3"};
        QTest::newRow("Pages") << "Pages" << QStringList {"45-67"};
        QTest::newRow("DOI") << "DOI" << QStringList {"10.1000/xyz123"};
        QTest::newRow("Keywords") << "Keywords" << QStringList {"gene expression"};
        // Field names are matched exactly: "publyear" differs from "PublYear" in case alone and
        // gives nothing. "References" gives nothing either, because references are read through
        // ExtractReferencesWithHMM and GetReferencesLines and not through Extract.
        QTest::newRow("lower case") << "publyear" << QStringList();
        QTest::newRow("other name") << "Year" << QStringList();
        QTest::newRow("references") << "References" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }

    void fieldTable()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        PagesFormatReader reader;
        firstPageDocument(reader);
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        // Confirms that the extractor sees the whole document before a field is judged, because
        // the Pages row depends on the page count.
        QCOMPARE(extractor.GetNumberOfPages(), 30);
        QStringList found = texts(extractor.Extract(field));
        // The title extractor ranks its candidates: the first is the title.
        if (field == QLatin1String("Title"))
            found = found.mid(0, 1);
        // The order of authors is not part of this check; the expected lists are written sorted to
        // match.
        found.sort();
        QCOMPARE(found, values);
    }

    void titleNeverFollowsTheAbstract_data()
    {
        QTest::addColumn<bool>("abstractFirst");
        QTest::addColumn<QStringList>("titles");
        // Both rows use the same three lines and differ only in the order of the first two, so a
        // different result can come only from where the title stands and not from its font or
        // wording.
        QTest::newRow("title above the abstract")
                << false << QStringList {"A Study of Many Things"};
        QTest::newRow("title below the abstract") << true << QStringList();
    }

    void titleNeverFollowsTheAbstract()
    {
        QFETCH(bool, abstractFirst);
        QFETCH(QStringList, titles);
        QVector<OldClient::Line> page {
                PagesFormatReader::line(QStringLiteral("A Study of Many Things"), 18, true),
                PagesFormatReader::line(QStringLiteral("Abstract"), 10, true),
                PagesFormatReader::line(QStringLiteral("We study things."), 10)};
        if (abstractFirst)
            std::swap(page[0], page[1]);
        PagesFormatReader reader;
        reader.pages.append(page);
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.Extract(QStringLiteral("Title"))), titles);
    }

    void withoutDataSourceEverythingIsEmpty()
    {
        // The HMM model is set up here too, which leaves the absent data source as the reason for
        // the empty reference list further down.
        const HmmModelResource model(hmmJournalArticleModelText());
        OldMetadataExtractor extractor(&m_kb);
        // SetDataSource is not called in this test. Each getter has to cope with that state and
        // answer with 0 or an empty list, so a caller may ask before a document is set.
        QCOMPARE(extractor.GetNumberOfPages(), 0);
        for (const char *field : {"Author2", "Author3", "Title", "PublYear", "PublJournal",
                                  "Volume", "Issue", "Pages", "DOI", "Keywords"})
            QVERIFY2(extractor.Extract(QString::fromLatin1(field)).isEmpty(), field);
        // The block extractor always answers one text, empty when it found none.
        QCOMPARE(extractor.Extract(QStringLiteral("PublJournal3")), QVector<QString> {QString()});
        QVERIFY(extractor.ExtractReferencesWithHMM().isEmpty());
        QVERIFY(extractor.GetLines(1, -1, true).isEmpty());
        QVERIFY(extractor.GetLinesForAuthorAndTitle().isEmpty());
        QVERIFY(extractor.GetReferencesLines().isEmpty());
        QVERIFY(extractor.GetPageDatas().isEmpty());
        QVERIFY(extractor.GetQueryListForVN().isEmpty());
    }

    void wordListsAndKnowledgeBaseLifetime()
    {
        {
            // The inner block ends the extractor's life while m_kb goes on. The extractor borrows
            // the knowledge base and must not delete it; if it did, the calls after the block
            // would work on a destroyed object, and so would the tests that follow.
            OldMetadataExtractor extractor(&m_kb);
            QCOMPARE(extractor.GetListOfBadPreffixesForYear(),
                     (QVector<QString> {"Downloaded", "Recieved"}));
            QVERIFY(extractor.GetNonKeywordsList().isEmpty());
            QVERIFY(extractor.GetStopWordListForTitle().isEmpty());
            QCOMPARE(extractor.GetPatternsForAuthorName().size(), 4);
        }
        // The driver is gone; the knowledge base still answers.
        QCOMPARE(m_kb.GetReferencesNames(), QVector<QString> {"References"});
        // The request names the field wanted and the condition is left as constructed, so nothing
        // narrows the search. One "Biology" is expected, the discipline given to both journals in
        // initTestCase, and status 0 goes with a successful answer.
        OldClient::IKnowledgeBase::Request request;
        request.m_field = QStringLiteral("Discipline");
        OldClient::IKnowledgeBase::Condition condition;
        const auto response = m_kb.GetKnowledge(request, condition);
        QCOMPARE(response.m_status, 0);
        QCOMPARE(response.m_results, QVector<QString> {"Biology"});
    }

    void selectsPageLines_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QStringList>("lines");
        // Asking for more lines than the page has depends on the direction: the last 7 of 5 give
        // nothing, while the first 7 of 5 give all 5. Code that wants the tail of a short page has
        // to allow for the empty answer.
        QTest::newRow("last 7 of 5") << 5 << 1 << 7 << false << QStringList();
        QTest::newRow("first 7 of 5") << 5 << 1 << 7 << true << numbered(5);
        QTest::newRow("last 3 of 5") << 5 << 1 << 3 << false << QStringList(numbered(5).mid(2));
        QTest::newRow("first 2 of 5") << 5 << 1 << 2 << true << numbered(2);
        // A count of -1 selects the whole page. Other negative counts have no such meaning: the
        // row with -2 expects nothing.
        QTest::newRow("all") << 5 << 1 << -1 << false << numbered(5);
        // Pages are numbered from 1, so 0 lies before the document and 2 lies after a document of
        // one page. Both give an empty list and not a failure, even when the whole page is asked
        // for.
        QTest::newRow("page 0") << 5 << 0 << -1 << true << QStringList();
        QTest::newRow("page past the end") << 5 << 2 << -1 << true << QStringList();
        QTest::newRow("count -2") << 5 << 1 << -2 << true << QStringList();
    }

    void selectsPageLines()
    {
        QFETCH(int, lineCount);
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(bool, fromStart);
        QFETCH(QStringList, lines);
        PagesFormatReader reader;
        reader.addPage(numbered(lineCount));
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        // GetLines and GetLinesAsText are held to the same rows, so a change to the selection rule
        // in one has to be made in the other.
        QCOMPARE(texts(extractor.GetLines(page, count, fromStart)), lines);
        QCOMPARE(texts(extractor.GetLinesAsText(page, count, fromStart)), lines);
    }

    void lineTextSpacing()
    {
        // Joining these words with plain blanks would give " Deep learning   now  ", with three
        // blanks before "now". The expected text shows that blanks around a word are dropped and
        // that the empty word adds no separator of its own. A line without words gives an empty
        // text.
        OldClient::Line line;
        for (const char *text : {" Deep", "learning ", "", "now  "})
            line.words.append({QString::fromLatin1(text), {}});
        QCOMPARE(line.GetText(), QStringLiteral("Deep learning now"));
        QVERIFY(OldClient::Line().GetText().isEmpty());
    }

    void queryAndJournalLines_data()
    {
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QStringList>("journal");
        const QStringList twelve = numbered(12);
        const QStringList thirteen = numbered(13);
        QTest::newRow("12 lines") << QList<int> {12} << twelve
                                  << QStringList(twelve.mid(0, 3) + twelve.mid(9));
        QTest::newRow("13 lines") << QList<int> {13}
                                  << QStringList(thirteen.mid(0, 5) + thirteen.mid(6))
                                  << QStringList(thirteen.mid(0, 3) + thirteen.mid(10));
        // Fewer than 3 + 3 lines on page 1 come back once and in order, with no line repeated
        // where head and tail would overlap.
        QTest::newRow("5 lines on one page") << QList<int> {5} << numbered(5) << numbered(5);
        QTest::newRow("2 lines") << QList<int> {2} << numbered(2) << numbered(2);
        // Page 2's head and tail overlap on a short page.
        QTest::newRow("page 2 of 4 lines")
                << QList<int> {3, 4} << numbered(3)
                << (numbered(3) + numbered(4, "page 2 line") + numbered(4, "page 2 line"));
    }

    void queryAndJournalLines()
    {
        QFETCH(QList<int>, pageSizes);
        QFETCH(QStringList, query);
        QFETCH(QStringList, journal);
        PagesFormatReader reader;
        for (int i = 0; i < pageSizes.size(); ++i)
            reader.addPage(numbered(pageSizes.at(i),
                                    i == 0 ? QStringLiteral("line")
                                           : QStringLiteral("page %1 line").arg(i + 1)));
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.GetQueryListForVN()), query);
        QCOMPARE(texts(extractor.GetLinesAsTextForJournal()), journal);
    }

    void authorAndTitleLines_data()
    {
        QTest::addColumn<QStringList>("page1");
        QTest::addColumn<QStringList>("page2");
        QTest::addColumn<QStringList>("lines");
        // The heading that ends the block is left out of the result. In the next row it is
        // recognised although the abstract's text follows on the same line.
        QTest::newRow("cut before the abstract")
                << QStringList {"A title", "J. Smith", "University of Things", "Abstract", "Text"}
                << QStringList() << QStringList {"A title", "J. Smith", "University of Things"};
        QTest::newRow("abstract with text after it")
                << QStringList {"A title", "Abstract. We study things", "Text"} << QStringList()
                << QStringList {"A title"};
        QTest::newRow("cut after the last affiliation")
                << QStringList {"A title",
                                "J. Smith",
                                "University of Things",
                                "K. Jones",
                                "University of Stuff",
                                "Introduction",
                                "Text"}
                << QStringList()
                << QStringList {"A title", "J. Smith", "University of Things", "K. Jones",
                                "University of Stuff"};
        // An empty first page, such as a cover without text, does not end the search: the lines
        // are taken from page 2.
        QTest::newRow("page 1 without text") << QStringList() << QStringList {"A title", "J. Smith"}
                                             << QStringList {"A title", "J. Smith"};
    }

    void authorAndTitleLines()
    {
        QFETCH(QStringList, page1);
        QFETCH(QStringList, page2);
        QFETCH(QStringList, lines);
        PagesFormatReader reader;
        reader.addPage(page1);
        // The second page is added even when it is empty, so the documents in these rows have two
        // pages, and the first rows also show that an empty page 2 adds nothing.
        reader.addPage(page2);
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.GetLinesForAuthorAndTitle()), lines);
    }

    void referenceLines_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("headingPages");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("lines");
        const QStringList page9 = numbered(3, QStringLiteral("p9"));
        const QStringList page10
                = numbered(2, QStringLiteral("body 10")) + numbered(3, QStringLiteral("p10"));
        // The references start on the line after the heading and run to the end of the document: 3
        // lines left on page 9 and 5 on page 10, 8 in all. The body lines of page 10 belong to
        // them, since no later heading ends the section.
        QTest::newRow("heading on page 9 of 10")
                << 10 << QList<int> {9} << "References" << (page9 + page10);
        QTest::newRow("heading of four words")
                << 10 << QList<int> {9} << "List of cited References" << (page9 + page10);
        // A line is taken as the heading only up to four words. This one has five, so it counts as
        // a sentence that mentions references, and nothing is returned.
        QTest::newRow("heading of five words")
                << 10 << QList<int> {9} << "References to the work cited" << QStringList();
        // A heading with no line after it gives an empty list, not the heading itself.
        QTest::newRow("heading at the end")
                << 10 << QList<int> {11} << "References" << QStringList();
        // The section starts after the heading on page 9, not after the one on page 4, where a
        // contents list might name it. The capitals show that case does not matter.
        QTest::newRow("headings on pages 4 and 9")
                << 10 << QList<int> {4, 9} << "REFERENCES" << (page9 + page10);
        QTest::newRow("no heading") << 3 << QList<int>() << "References" << QStringList();
    }

    // Page p holds "body <p> 1" and "body <p> 2", its heading, if any, and
    // "p<p> 1" to "p<p> 3"; heading page 11 stands for the last line of
    // page 10.
    void referenceLines()
    {
        QFETCH(int, pages);
        QFETCH(QList<int>, headingPages);
        QFETCH(QString, heading);
        QFETCH(QStringList, lines);
        PagesFormatReader reader;
        for (int p = 1; p <= pages; ++p) {
            QStringList page = numbered(2, QStringLiteral("body %1").arg(p));
            // The heading goes between the body lines and the "p" lines, so the expected text
            // starts in the middle of a page and shows an error of one line at once.
            if (headingPages.contains(p))
                page.append(heading);
            page += numbered(3, QStringLiteral("p%1").arg(p));
            if (p == pages && headingPages.contains(pages + 1))
                page.append(heading);
            reader.addPage(page);
        }
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.GetReferencesLines()), lines);
    }

    void runningLines()
    {
        PagesFormatReader reader;
        // These three lines are the same on all pages and still do not appear in the results,
        // because their word starts in lower case and is not counted.
        const QStringList body = numbered(3, QStringLiteral("text"));
        reader.addPage(body + QStringList {"Journal of Things 12", "Page 1"});
        reader.addPage(body + QStringList {"Journal of Things 12", "Page 2"});
        reader.addPage(body + QStringList {"printed in the journal", "Page 3"});
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        // "journal" is counted once (lower case is not), "things" once,
        // "page" twice: only "page" reaches 3 - 1.
        QCOMPARE(texts(extractor.GetPageDatas()), (QStringList {"Page 2", "Page 3"}));

        reader.pages[2][3] = PagesFormatReader::line(QStringLiteral("Journal of Things 12"));
        QCOMPARE(
                texts(extractor.GetPageDatas()),
                (QStringList {"Journal of Things 12", "Page 2", "Journal of Things 12", "Page 3"}));

        // A word of the document is matched as written, never as a pattern.
        reader.pages[1][3] = PagesFormatReader::line(QStringLiteral("J[1]x 12"));
        // Read as a regular expression, "J[1]x" would match "J1x" and not the text itself, so both
        // lines would be lost.
        reader.pages[2][3] = PagesFormatReader::line(QStringLiteral("J[1]x 12"));
        // The "Page" lines give way to two different words, so the lines with brackets are the
        // only ones that can qualify.
        reader.pages[1][4] = PagesFormatReader::line(QStringLiteral("two"));
        reader.pages[2][4] = PagesFormatReader::line(QStringLiteral("three"));
        QCOMPARE(texts(extractor.GetPageDatas()), (QStringList {"J[1]x 12", "J[1]x 12"}));

        // With one page left there is no page 2 or 3 to compare, and the result is empty; the
        // extractor must not reach past the end of the document.
        reader.pages.resize(1);
        QVERIFY(extractor.GetPageDatas().isEmpty());
    }

    // The running lines come from pages 2 and 3, the journal's own pages:
    // a long paper's later pages are never laid out for them.
    void runningLinesReadNoPageAfterTheThird()
    {
        RecordingPagesReader reader;
        const QStringList body = numbered(3, QStringLiteral("text"));
        for (int p = 1; p <= 12; ++p)
            reader.addPage(body + QStringList {"Journal of Things 12", "Page " + QString::number(p)});
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.GetPageDatas()),
                 (QStringList {"Journal of Things 12", "Page 2", "Journal of Things 12", "Page 3"}));
        // Checked after GetPageDatas has run, since the set is empty until then. The other nine
        // pages repeat the same running line, so reading them would not change the result above;
        // this check alone would notice the extra work.
        QCOMPARE(reader.lastPage(), 3);
    }

    void yearTextWindows_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("headingLine");
        QTest::addColumn<int>("blankLine");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("blank line inside the block")
                << 50 << 8 << 19 << (range(1, 7) + range(36, 50));
        QTest::newRow("blank line beyond the block")
                << 50 << 8 << 40 << (range(1, 7) + range(38, 39) + range(41, 50));
        // The heading lies beyond the first 20 lines, so the head is not shortened. The last 15
        // lines would be 26 to 40, but the tail starts after the block's blank line, at 33.
        QTest::newRow("heading on line 30") << 40 << 30 << 32 << (range(1, 20) + range(33, 40));
        QTest::newRow("45 lines without heading") << 45 << 0 << 0 << (range(1, 20) + range(31, 45));
        QTest::newRow("25 lines without heading") << 25 << 0 << 0 << range(1, 20);
        QTest::newRow("70 lines without heading") << 70 << 0 << 0 << (range(1, 20) + range(56, 70));
    }

    // OldClient::Line k reads "OldClient::Line k year 19xx" with 1900 + k, so the years found name
    // the lines searched.
    void yearTextWindows()
    {
        QFETCH(int, lineCount);
        QFETCH(int, headingLine);
        QFETCH(int, blankLine);
        QFETCH(QList<int>, lines);
        QStringList page;
        // Counting starts at 1, so a heading or blank line given as 0 matches no line and means
        // there is none. Up to 70 lines the years stay between 1901 and 1970, and no two lines
        // share a year.
        for (int k = 1; k <= lineCount; ++k) {
            if (k == headingLine)
                page.append(QStringLiteral("Abstract"));
            else if (k == blankLine)
                page.append(QString());
            else
                page.append(QStringLiteral("OldClient::Line %1 year %2").arg(k).arg(1900 + k));
        }
        PagesFormatReader reader;
        reader.addPage(page);
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(linesOfYears(extractor.Extract(QStringLiteral("PublYear"))), lines);
    }

    void keywordLines_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("keywordLine");
        QTest::addColumn<bool>("found");
        QTest::newRow("line 14 of 40") << 40 << 14 << true;
        QTest::newRow("line 15 of 40") << 40 << 15 << false;
        // Three lines make three pages of one line. The keywords stand on page 3 and are found, so
        // the limit counts texts across pages and does not stop at a page break.
        QTest::newRow("line 3 of 3") << 3 << 3 << true;
    }

    // 40 texts over three pages keep the first 10 + 4.
    void keywordLines()
    {
        QFETCH(int, lineCount);
        QFETCH(int, keywordLine);
        QFETCH(bool, found);
        QStringList all = numbered(lineCount);
        all[keywordLine - 1] = QStringLiteral("Keywords: gene expression");
        PagesFormatReader reader;
        // Rounded up, so three pages are enough for all lines; rounding down would put the last
        // line of 40 on a fourth page.
        const int perPage = (lineCount + 2) / 3;
        for (int first = 0; first < lineCount; first += perPage)
            reader.addPage(all.mid(first, perPage));
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.Extract(QStringLiteral("Keywords"))),
                 found ? QStringList {"gene expression"} : QStringList());
    }

    // No written page range: the numbers printed on the ten pages give it.
    // Each page's lines are joined with a blank before each, so the number
    // on the last line stays apart from the digit ending the line above.
    void pageNumbersFromEveryPage()
    {
        PagesFormatReader reader;
        // The numbers in the text lines and the 7 of "Vol 7" are the same on all ten pages, while
        // the last line goes up by one from page to page. Only that sequence, 101 on page 1 to 110
        // on page 10, can be the numbering.
        for (int p = 1; p <= 10; ++p)
            reader.addPage(numbered(10, QStringLiteral("text"))
                           + QStringList {"Vol 7", QString::number(100 + p)});
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.Extract(QStringLiteral("Pages"))), QStringList {"101-110"});
    }

    // The numbering is read page by page only as far as a run of numbers
    // reaches: the pages after the page where every run breaks off are
    // never laid out, and the range is the one the whole read gives.
    void pageNumbersReadAsFarAsARunReaches_data()
    {
        QTest::addColumn<QStringList>("footers");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("lastPageRead");

        QTest::newRow("numbered to the end")
                << QStringList {"101", "102", "103", "104", "105", "106"}
                << QStringList {"101-106"} << 6;
        // A run has to begin on page 1. From 101 it can go on page by page or by every second
        // page, and both ways need 103 on page 3. With "none" there, reading stops, although 104
        // to 106 would fit again.
        QTest::newRow("run breaks on page 3")
                << QStringList {"101", "102", "none", "104", "105", "106"} << QStringList {}
                << 3;
        QTest::newRow("no number on page 1")
                << QStringList {"none", "102", "103", "104", "105", "106"} << QStringList {}
                << 1;
        // Numbers printed on odd pages alone are accepted. The last one read is 105 on page 5, and
        // the range is carried on to the sixth page as 106. Page 6 needs no reading, since the
        // next number of this run would stand on page 7.
        QTest::newRow("every second page")
                << QStringList {"101", "none", "103", "none", "105", "none"}
                << QStringList {"101-106"} << 5;
        // Two runs start on page 1, one at 7 and one at 101. The second breaks off on page 4,
        // where 104 is missing, while the first goes on to 12 on page 6 and gives the range.
        QTest::newRow("two runs, the longer wins")
                << QStringList {"7 101", "8 102", "9 103", "10", "11", "12"}
                << QStringList {"7-12"} << 6;
    }

    void pageNumbersReadAsFarAsARunReaches()
    {
        QFETCH(QStringList, footers);
        QFETCH(QStringList, range);
        QFETCH(int, lastPageRead);

        QStringList found;
        const QList<int> read = pagesReadForPageNumbers(footers, &found);
        QCOMPARE(found, range);
        // The list is sorted, so its last entry is the highest page read. This test does not look
        // at the pages skipped on the way; longPaperNumbersReadAtItsHeadAndTail compares the full
        // list.
        QCOMPARE(read.isEmpty() ? 0 : read.last(), lastPageRead);
    }

    // A long paper's numbers are read on its first three pages, the page
    // halfway and its last two: the other pages are never laid out.
    void longPaperNumbersReadAtItsHeadAndTail_data()
    {
        QTest::addColumn<QStringList>("footers");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<QList<int>>("pagesRead");

        QStringList everyPage;
        QStringList everySecondPage;
        for (int p = 1; p <= 12; ++p) {
            everyPage.append(QString::number(100 + p));
            everySecondPage.append(p % 2 ? QString::number(100 + p) : QStringLiteral("none"));
        }
        // With 12 pages the page halfway is 7. The six numbers read there, 101 to 103, 107, 111
        // and 112, agree with one run from page 1, which is enough for 101-112.
        QTest::newRow("numbered to the end") << everyPage << QStringList {"101-112"}
                                             << QList<int> {1, 2, 3, 7, 11, 12};
        // Odd pages carry the numbers, so page 12 is not asked for: page 11 with 111 ends the
        // check, and the range is carried on to 112.
        QTest::newRow("every second page") << everySecondPage << QStringList {"101-112"}
                                           << QList<int> {1, 2, 3, 7, 11};
        QStringList brokenEarly = everyPage;
        brokenEarly[2] = QStringLiteral("none");
        QTest::newRow("run breaks on page 3") << brokenEarly << QStringList {} << QList<int> {1, 2, 3};
        // Pages 11 and 12 now read 7 and 8. The run from page 1 needs 111 on page 11, so the check
        // fails there, and page 12 is not read.
        QStringList otherTail = everyPage;
        otherTail[10] = QStringLiteral("7");
        otherTail[11] = QStringLiteral("8");
        QTest::newRow("the tail out of the run") << otherTail << QStringList {}
                                                 << QList<int> {1, 2, 3, 7, 11};
        // Index 6 is page 7, the one page read between head and tail. A break there rejects the
        // range before the tail is laid out.
        QStringList brokenHalfway = everyPage;
        brokenHalfway[6] = QStringLiteral("none");
        QTest::newRow("the page halfway out of the run") << brokenHalfway << QStringList {}
                                                         << QList<int> {1, 2, 3, 7};
    }

    void longPaperNumbersReadAtItsHeadAndTail()
    {
        QFETCH(QStringList, footers);
        QFETCH(QStringList, range);
        QFETCH(QList<int>, pagesRead);

        QStringList found;
        const QList<int> read = pagesReadForPageNumbers(footers, &found);
        QCOMPARE(found, range);
        QCOMPARE(read, pagesRead);
    }

    // A first page of 30 lines: the given head lines, 24 body lines with
    // the given ones in the middle, the given foot lines.
    void ownDois_data()
    {
        QTest::addColumn<QStringList>("head");
        QTest::addColumn<QStringList>("body");
        QTest::addColumn<QStringList>("foot");
        QTest::addColumn<QStringList>("dois");

        const QStringList none;
        // Neither length nor a cue word decides, because both DOIs follow "doi:". The one in the
        // head line with the journal's volume and pages is the paper's own; the one in parentheses
        // after an author and a year is a citation.
        QTest::newRow("the head's DOI before a shorter one cited in the text")
                << QStringList {"Coastal Botany 12 (2011) 1-10, doi:10.1234/cb.2011.0047"}
                << QStringList {"as Lee et al. (2014, doi:10.1038/505612a) found"} << none
                << QStringList {"10.1234/cb.2011.0047"};
        // The notice ends its line with the cue, and the DOI stands alone on the next, so the cue
        // has to carry over the line break. Strings separated by a comma are separate lines of the
        // page; adjacent strings without one, as in later rows, form a single line.
        QTest::newRow("a notice in a footnote, a shorter DOI in a reference before it")
                << none
                << QStringList {"[3] A. Lee, Tides, Nature 505 (2014) 612, doi:10.1038/505612a",
                                "Manuscript received 3 May 2019. Digital Object Identifier",
                                "10.1109/TSP.2019.2901234"}
                << none << QStringList {"10.1109/TSP.2019.2901234"};
        QTest::newRow("a doi.org link opening a line, links in references above it")
                << none
                << QStringList {"Lee, A. (2014). Tides. Nature, 505(7485), 612.",
                                "https://doi.org/10.1038/505612a"}
                << QStringList {"https://doi.org/10.21105/jose.00045"}
                << QStringList {"10.21105/jose.00045"};
        // The comma after the DOI belongs to the sentence and is not part of the expected value.
        QTest::newRow("the DOI word in capitals in a sentence of the text")
                << none
                << QStringList {"A version was published online in the Journal of Tides,",
                                "on Oct. 2015, with DOI 10.18637/jss.v067.i01, see the site"}
                << none << QStringList {"10.18637/jss.v067.i01"};
        QTest::newRow("a doi.org link under the journal's banner in the head")
                << QStringList {"Annals of Tides 160 (2008), 17-46",
                                "https://doi.org/10.4007/tides.2008.160.1.12"}
                << none << none << QStringList {"10.4007/tides.2008.160.1.12"};
        QTest::newRow("a journal's head line with year, volume, pages and DOI")
                << QStringList {"Coastal Science (2014) 126, 305\u2013313 (Printed in Northland) "
                                "doi: 10.1042/CS20130403"}
                << none << none << QStringList {"10.1042/CS20130403"};
        QTest::newRow("a journal's head line with the year after the name and a comma")
                << QStringList {"Tidal Reports, (2019), 12(3): 41-58, DOI 10.4667/tr.2019.0412"}
                << none << none << QStringList {"10.4667/tr.2019.0412"};
        QTest::newRow("a printed DOI missing its leading 1 is none")
                << QStringList {"DOI: 0.5281/zenodo.1234"} << none << none << QStringList {};
        // A DOI from the running text must not replace the unreadable one in the head. The row
        // after this one shows what may: the foot of the page.
        QTest::newRow("a misprinted own DOI, one in a sentence of the text with its stops")
                << QStringList {"DOI: 0.5281/zenodo.1234"}
                << QStringList {"the tables were kept with DOI 10.5281/zenodo.9876.."} << none
                << QStringList {};
        QTest::newRow("a misprinted own DOI in the head, the same one whole in the foot")
                << QStringList {"DOI: 0.5281/zenodo.1234"} << none
                << QStringList {"https://doi.org/10.5281/zenodo.1234"}
                << QStringList {"10.5281/zenodo.1234"};
        QTest::newRow("a DOI's trailing stops in the text are no part of it")
                << QStringList {"DOI 10.5281/zenodo.1234.."} << none << none
                << QStringList {"10.5281/zenodo.1234"};
        QTest::newRow("a bare DOI in a few words of a sentence in the head")
                << QStringList {"data are kept at 10.5281/zenodo.1234."} << none << none
                << QStringList {};
        QTest::newRow("a bare DOI in a line of running text in the head")
                << QStringList {"Published tables of the tides of the coast hold "
                                "10.5281/zenodo.1234 in sets"}
                << none << none << QStringList {};
        QTest::newRow("a DOI opening a line under a reference past the references heading")
                << none
                << QStringList {"References", "Tide tables of the northern coast",
                                "doi:10.5281/zenodo.1234"}
                << none << QStringList {};
        // Alone on its line below the journal's name, a DOI needs no cue, unlike the two in
        // sentences above. Its closing parenthesis stays because it has a partner: "(3)" is part
        // of the DOI.
        QTest::newRow("a bare DOI on a line of its own under the journal's head")
                << QStringList {"Coastal Botany 12 (2011) 1-10", "10.1234/cb.2011.0047(3)"} << none << none
                << QStringList {"10.1234/cb.2011.0047(3)"};
        // Here the closing parenthesis has no opening one within the DOI and is dropped. The DOI
        // in the foot notice has no cue and still comes before the one with "doi:" in the text,
        // which is a mention of data.
        QTest::newRow("a bare DOI in the first page's foot notice, one cued in the text")
                << none << QStringList {"the data (doi:10.5281/zenodo.1234) hold the tides"}
                << QStringList {"Published by Coastal Press, 2019. 10.4667/tuka.2019.7974)"}
                << QStringList {"10.4667/tuka.2019.7974"};
        QTest::newRow("a bare DOI in the journal's head line with volume, issue and pages")
                << QStringList {"Coastal Botany Letters 47(3):694\u2013702 10.6599/cbl.2016.41501"}
                << none << none << QStringList {"10.6599/cbl.2016.41501"};
        QTest::newRow("a DOI in the journal's head line with volume, issue and pages")
                << QStringList {"Journal of Estuary Dynamics 55(8):512\u2013520 DOI "
                                "10.1423/jed.2016.95160"}
                << none << none << QStringList {"10.1423/jed.2016.95160"};
        // This row and the next use the same DOI alone on a line in the same part of the page.
        // Under the dates of receipt and publication it is the paper's own; under a line of
        // running text it is not.
        QTest::newRow("a bare DOI alone under the dates of a side box")
                << none
                << QStringList {"Received 14 May", "2012", "Published 14 May", "2013",
                                "10.9220/rx.2013.96809"}
                << none << QStringList {"10.9220/rx.2013.96809"};
        QTest::newRow("a bare DOI alone under a line of the text is none")
                << none
                << QStringList {"the tides of the coast hold salt and sand",
                                "10.9220/rx.2013.96809"}
                << none << QStringList {};
        // The second line starts with a stop and continues the DOI: "10.21105/jose" and ".00123"
        // are joined to "10.21105/jose.00123".
        QTest::newRow("a DOI broken before a stop at the line end")
                << QStringList {"DOI: 10.21105/jose", ".00123"} << none << none
                << QStringList {"10.21105/jose.00123"};
        // The next line opens with an ordinary word, so it is not joined to the DOI although the
        // line above ends in a stop.
        QTest::newRow("a DOI broken after a stop, the next line a word")
                << QStringList {"doi:10.1000/abc.", "The tides of the coast"} << none << none
                << QStringList {"10.1000/abc."};
        QTest::newRow("only cited DOIs, in a reference and in the text")
                << none
                << QStringList {"[1] A. Lee, Nature 505 (2014) 612, doi:10.1038/505612a",
                                "as shown before (Lee et al., 2014, https://doi.org/10.1038/50561)"}
                << none << QStringList {};
        QTest::newRow("a DOI of the text without a notice is no paper's own")
                << none << QStringList {"the data (doi:10.5281/zenodo.1234) hold the tides"}
                << none << QStringList {};
        QTest::newRow("a DOI under the references heading")
                << none << QStringList {"References", "Tide tables doi:10.5281/zenodo.1234"}
                << none << QStringList {};
        // The references heading does not close the page for good: a DOI in the foot, after the
        // body lines that follow the list, is still read. The next row differs in that the list
        // itself runs into the foot.
        QTest::newRow("the foot's DOI read after the references")
                << none << QStringList {"References", "Tide tables doi:10.5281/zenodo.1234"}
                << QStringList {"https://doi.org/10.4667/tuka.2003.7974"}
                << QStringList {"10.4667/tuka.2003.7974"};
        QTest::newRow("a short page's last reference in its foot")
                << none << none
                << QStringList {"References", "[1] A. Holloway and B. Kingsley. Earlier results.",
                                "2011.", "https://doi.org/10.21105/joss.01686"}
                << QStringList {};
        // The reference's link is broken after "10.1038/" and goes on as "nature14539". That line
        // has to be counted as part of the reference; the link on the line after it is then the
        // paper's own.
        QTest::newRow("the foot's DOI under the last reference and its link")
                << none << none
                << QStringList {"References",
                                "[1] A. Holloway and B. Kingsley. Earlier results. 1977. "
                                "https://doi.org/10.1038/",
                                "nature14539", "https://doi.org/10.1369/nosa.2021.60406"}
                << QStringList {"10.1369/nosa.2021.60406"};
        QTest::newRow("a DOI cited in parentheses in the foot")
                << none << none << QStringList {"the first estimates", "(doi:10.1007/978-3-030-58452-", "8) hold"}
                << QStringList {};
        QTest::newRow("a numbered reference in the foot")
                << none << none
                << QStringList {"1. A. Holloway and B. Kingsley. Earlier results. 1994. "
                                "https://doi.org/10.18637/",
                                "jss.v067.i01"}
                << QStringList {};
        // The link is broken over two lines and opens neither of them. The word "see" marks it as
        // a citation; the row below puts "see" on a line of its own, so that the link does open a
        // line and is still rejected.
        QTest::newRow("a link the text cites after \"see\" in the foot")
                << none << none
                << QStringList {"Since the study of Holloway et al. (1996),",
                                "see https://doi.org/10.1080/10691898.",
                                "2019.1629180, the question has stayed open."}
                << QStringList {};
        QTest::newRow("a link opening a line under \"see\" in the text")
                << none
                << QStringList {"Since the study of Holloway et al. (1996),", "see",
                                "https://doi.org/10.1080/10691898.",
                                "2019.1629180, the question has stayed open."}
                << none << QStringList {};
        // The middle line holds the end of one reference and the whole of the next, with blanks
        // lost in the names and added inside "https : //". Both links are citations, so nothing is
        // expected.
        QTest::newRow("two references the text layer ran into one line in the foot")
                << none << none
                << QStringList {"References",
                                "[2] A. Holloway and B. Kingsley. Earlier results. 1985. "
                                "https://doi.org/10.1007/978-3-",
                                "030-58452-81 3A.HollowayandB.Kingsley.Earlierresults.1986."
                                "https : //doi.org/10.1080/10691898.20"}
                << QStringList {};
        // A short citation of the paper itself, with the DOI below it. The next row looks much
        // alike but has a list of authors with initials and the page range 413-420, as a reference
        // has, and its DOI is rejected.
        QTest::newRow("the paper's own DOI under its running citation down the page")
                << none
                << QStringList {"Lee et al. Coastal Genomics (2015) 16:413",
                                "DOI 10.1186/s12864-015-1234-5"}
                << none << QStringList {"10.1186/s12864-015-1234-5"};
        QTest::newRow("a cited work's DOI under its reference down the page")
                << none
                << QStringList {"Lee A, Vik J. Coastal Genomics (2014) 16:413-420",
                                "doi:10.1038/505612a"}
                << none << QStringList {};
        QTest::newRow("a link opening a line under a citation in the foot")
                << none << none
                << QStringList {"Since the study of Holloway et al. (2001), see",
                                "https://doi.org/10.1007/978-3-030-58452-8 13, the"}
                << QStringList {};
    }

    void ownDois()
    {
        QFETCH(QStringList, head);
        QFETCH(QStringList, body);
        QFETCH(QStringList, foot);
        QFETCH(QStringList, dois);
        const QStringList filler = numbered(12, QStringLiteral("the tides of the coast in line"));
        QStringList page = head;
        while (page.size() < 3)
            page.append(QStringLiteral("Tidal patterns of estuary grasses"));
        // The filler on both sides keeps the body lines out of reach of the rules for head and
        // foot. It holds no DOI and no cue word, so what is found comes from the row's own lines.
        page += filler + body + filler;
        page.append(QStringLiteral("1"));
        page += foot;
        PagesFormatReader reader;
        reader.addPage(page);
        // A second page without a DOI makes the document longer than its first page, so the
        // expected DOIs can come from page 1 alone.
        reader.addPage(numbered(30, QStringLiteral("the tides of the second page in line")));
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        QCOMPARE(texts(extractor.Extract(QStringLiteral("DOI"))), dois);
    }

    void referencesGetDisciplines()
    {
        // The model has to stay alive until the references have been recognised. The check below
        // stops the test with the model's own error text if it could not be set up.
        const HmmModelResource model(hmmJournalArticleModelText());
        QVERIFY2(model.isRegistered(), qPrintable(model.error()));
        PagesFormatReader reader;
        reader.addPage({"A title", "Text of the paper."});
        // The heading is the second line of page 2, so the three numbered lines below it are the
        // references, one record for each.
        reader.addPage({"More text.", "References",
                        "1. Smith J, Jones K. A study of things. Nature 2001;12:34-56.",
                        "2. Brown A (2003) Another study of many things.",
                        "3. Green B, White C. A third study. Cell 2004;7:1-9."});
        OldMetadataExtractor extractor(&m_kb);
        extractor.SetDataSource(&reader);
        const QVector<Metadata> records = extractor.ExtractReferencesWithHMM();
        QCOMPARE(records.size(), 3);

        QCOMPARE(records.at(0).GetCustom(QStringLiteral("journal")).toString(),
                 QStringLiteral("Nature"));
        // Discipline and subdiscipline come from the knowledge base, looked up by the recognised
        // journal "Nature", and are joined by a slash. The reference itself says nothing of
        // biology.
        QCOMPARE(records.at(0).GetDiscipline(), QStringLiteral("Biology/Genetics"));
        // A filled field has to be marked in the mask as well, since a reader of the record may go
        // by the mask alone.
        QVERIFY(records.at(0).GetSetFields() & Metadata::DisciplineField);

        // No journal: no discipline.
        for (int i : {1, 2}) {
            // The second reference names no journal. The third names Cell, which initTestCase puts
            // in neither of its tables, so a journal without an entry has to leave the discipline
            // empty and its bit clear.
            QVERIFY(records.at(i).GetDiscipline().isEmpty());
            QVERIFY(!(records.at(i).GetSetFields() & Metadata::DisciplineField));
        }
        QVERIFY(records.at(1).GetCustom(QStringLiteral("journal")).toString().isEmpty());
        // The recogniser gives no keywords, so the mask never marks them.
        for (const Metadata &record : records)
            QVERIFY(!(record.GetSetFields() & Metadata::KeywordsField));
    }
};

// There is no main here; the class is handed to this macro. The .moc file has to be included below
// because a class with Q_OBJECT is defined in a .cpp file, and its generated code needs that
// definition.
CORVANTA_TEST_CLASS(OldMetadataExtractorTest)

#include "tst_OldMetadataExtractor.moc"
