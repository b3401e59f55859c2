/*
 * Feeds short RIS, PubMed and Ovid texts to their import plug-ins and compares the documents and
 * warnings that come out. Most tests are tables: a data function adds rows of input and expected
 * result, and a one-line test hands the current row to a shared helper together with the plug-in
 * to use. Further tests check whether the Ovid plug-in recognises a text as its own and which
 * unread tags are reported. The last one imports RIS, exports it and compares the two readings.
 */
#include "common/TestRegistry.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisReading.h"
#include "importExport/OtherProgramsFileRows.h"

#include <QtTest>

// RIS, PubMed and Ovid files as other programs write them read whole: every
// record, each field where it belongs.
class TaggedLineFilesFromOtherProgramsTest : public QObject
{
    Q_OBJECT

    OtherProgramsFileRows m_rows;

private slots:
    // Qt Test runs this once before the tests and skips them if it fails, so no row is checked
    // with helper data that is not valid.
    void initTestCase() { QVERIFY(m_rows.isValid()); }

    // A row holds the file's bytes, the number of documents, the expected fields and a piece of
    // warning text. A field is written as document index, name and text, so "1 title=Second" is
    // the title of the second document. Authors read given name, slash, family name, with a bar
    // between persons, and dates read year-month-day with 0 for an unknown part.
    void ris_data()
    {
        OtherProgramsFileRows::addColumns();
        // An unknown tag has to close the field before it, or the LK line would be appended to the
        // DOI. J9 also holds a journal name but is not read, so the publication comes from JF. The
        // warning lists the unread tags alphabetically and leaves out A4, SE and TT, which the
        // reader knows.
        QTest::newRow("unknown tags end the field before them")
                << QByteArray("TY  - JOUR\nTI  - A title\nDO  - 10.1000/xyz\n"
                              "LK  - http://example.org/link\nA4  - Funder, Big\n"
                              "AU  - Lee, Ann\nSE  - Section 3\nTT  - Translated\n"
                              "J9  - J ABBR\nAI  - x\nWE  - y\nJF  - Journal\nER  - \n")
                << 1
                << QStringList {"0 title=A title", "0 doi=10.1000/xyz", "0 authors=Ann/Lee",
                                "0 publication=Journal"}
                << "Tags not imported: AI (1 entry), J9 (1 entry), LK (1 entry), WE (1 entry)";
        QTest::newRow("record without ER does not take the next")
                << QByteArray("TY  - JOUR\nTI  - First\nAU  - Lee, Ann\n"
                              "TY  - BOOK\nTI  - Second\nER  - \n")
                << 2
                << QStringList {"0 title=First", "0 authors=Ann/Lee", "1 title=Second",
                                "1 type=Book"}
                << "before line 4 has no 'ER' tag";
        // Y2 comes first here but is an access date, so neither its year nor its month and day
        // reach the document. PY alone gives 2013-0-0.
        QTest::newRow("PY wins over an earlier access date")
                << QByteArray("TY  - JOUR\nY2  - 2020/05/01\nPY  - 2013\nER  - \n") << 1
                << QStringList {"0 date=2013-0-0"} << QString();
        // PY gives the year and DA adds month and day because its year is the same. The next row
        // has no PY, and there DA supplies the whole date.
        QTest::newRow("month and day from DA of the same year")
                << QByteArray("TY  - JOUR\nPY  - 2013\nDA  - 2013/06/07\nER  - \n") << 1
                << QStringList {"0 date=2013-6-7"} << QString();
        QTest::newRow("date only in DA") << QByteArray("TY  - JOUR\nDA  - 2019/04/12\nER  - \n")
                                         << 1 << QStringList {"0 date=2019-4-12"} << QString();
        QTest::newRow("DOI given as a resolver link")
                << QByteArray("TY  - JOUR\nDO  - http://dx.doi.org/10.1371/journal.pone.0175947\n"
                              "ER  - \n")
                << 1 << QStringList {"0 doi=10.1371/journal.pone.0175947"} << QString();
        // Equal start and end pages are written once, not as a range from e0175947 to e0175947.
        QTest::newRow("single article number in SP and EP")
                << QByteArray("TY  - JOUR\nSP  - e0175947\nEP  - e0175947\nER  - \n") << 1
                << QStringList {"0 pages=e0175947"} << QString();
        QTest::newRow("empty author line is no person")
                << QByteArray("TY  - JOUR\nAU  - \nAU  - Lee, Ann\nER  - \n") << 1
                << QStringList {"0 authors=Ann/Lee"} << QString();

        QTest::newRow("unknown tag line between ER and TY joins no record")
                << QByteArray("TY  - JOUR\nTI  - One\nER  - \nNL  - Journal of Things\n"
                              "TY  - JOUR\nTI  - Two\nER  - \n\nNL  - Journal of Things\n"
                              "TY  - BOOK\nTI  - Three\nER  - \n")
                << 3 << QStringList {"0 title=One", "1 title=Two", "2 title=Three", "2 type=Book"}
                << "Lines 4 to 4 belong to no RIS record";
        // JF is a tag the reader would otherwise use as the publication. Both documents must show
        // an empty one, which proves the line went neither back to the closed record nor forward
        // to the next.
        QTest::newRow("tag line with a field between ER and TY joins no record")
                << QByteArray("TY  - JOUR\nTI  - One\nER  - \nJF  - Journal of Things\n"
                              "TY  - JOUR\nTI  - Two\nER  - \n")
                << 2
                << QStringList {"0 title=One", "0 publication=", "1 title=Two", "1 publication="}
                << "Lines 4 to 4 belong to no RIS record";
        QTest::newRow("title, author and year between ER and TY join no record")
                << QByteArray("TY  - JOUR\nTI  - One\nER  - \n\nTI  - Stray\nAU  - Roe, Max\n"
                              "PY  - 1999\n\nTY  - JOUR\nTI  - Two\nAU  - Lee, Ann\nER  - \n")
                << 2
                << QStringList {"0 title=One", "1 title=Two", "1 authors=Ann/Lee", "1 date=0-0-0"}
                << "Lines 5 to 8 belong to no RIS record";
        // The same rule holds before the first record: three stray lines and the blank one after
        // them give "1 to 4", and the real record keeps its own title and year and has no author.
        QTest::newRow("tag lines before the first record join nothing")
                << QByteArray("TI  - Stray title\nAU  - Stray, Person\nPY  - 1999\n\n"
                              "TY  - JOUR\nTI  - Real\nPY  - 2010\nER  - \n")
                << 1 << QStringList {"0 title=Real", "0 date=2010-0-0", "0 authors="}
                << "Lines 1 to 4 belong to no RIS record";
        QTest::newRow("DOI as an ACM resolver link")
                << QByteArray("TY  - JOUR\nDO  - http://doi.acm.org/10.1145/1234.5678\nER  - \n")
                << 1 << QStringList {"0 doi=10.1145/1234.5678"} << QString();
        // Everything from the question mark on is cut, leaving 10.1000/abc. The UR line holds a
        // different DOI, which must not replace the one given in DO.
        QTest::newRow("DOI link's query and fragment are no part of it")
                << QByteArray("TY  - JOUR\nDO  - https://doi.org/10.1000/abc?via=x#sec1\n"
                              "UR  - https://dx.doi.org/10.1000/def#top\nER  - \n")
                << 1 << QStringList {"0 doi=10.1000/abc"} << QString();
        // The %00 in the link decodes to a null character. The DOI is then left empty with a
        // warning, while the rest of the record is still imported.
        QTest::newRow("DOI with a control character is refused")
                << QByteArray("TY  - JOUR\nTI  - One\nDO  - https://doi.org/10.1000/a%00b\n"
                              "ER  - \n")
                << 1 << QStringList {"0 title=One", "0 doi="} << "control character";
        QTest::newRow("tag lines after the last record are dropped with a warning")
                << QByteArray("TY  - JOUR\nTI  - One\nER  - \nNL  - Journal of Things\n") << 1
                << QStringList {"0 title=One"} << "Lines 4 to 5 belong to no RIS record";
        QTest::newRow("DOI with a doi: prefix")
                << QByteArray("TY  - JOUR\nDO  - doi:10.1000/xyz\nER  - \n") << 1
                << QStringList {"0 doi=10.1000/xyz"} << QString();
        // The upper case letters of the DOI are kept as they were written.
        QTest::newRow("DOI as an https resolver link")
                << QByteArray("TY  - JOUR\nDO  - https://doi.org/10.1162/NECO.2006.18.7.1527\n"
                              "ER  - \n")
                << 1 << QStringList {"0 doi=10.1162/NECO.2006.18.7.1527"} << QString();
    }

    // Runs once for each row of ris_data(). The template argument chooses the plug-in that reads
    // the bytes.
    void ris() { m_rows.checkRow<RisImportPlugin>(QStringLiteral("ris")); }

    void nbib_data()
    {
        OtherProgramsFileRows::addColumns();
        // The month may stand before or after the year. "Apr 2019" has no day and gives 2019-4-0,
        // while "2011 Mar 15" in the next row is complete.
        QTest::newRow("month before the year") << QByteArray("PMID- 1\nTI  - T\nDP  - Apr 2019\n")
                                               << 1 << QStringList {"0 date=2019-4-0"} << QString();
        QTest::newRow("year, month, day") << QByteArray("PMID- 1\nDP  - 2011 Mar 15\n") << 1
                                          << QStringList {"0 date=2011-3-15"} << QString();
        QTest::newRow("empty FAU is no person")
                << QByteArray("PMID- 1\nFAU - \nFAU - Lee, Ann\n") << 1
                << QStringList {"0 authors=Ann/Lee"} << QString();
    }

    void nbib() { m_rows.checkRow<PubmedNbibImportPlugin>(QStringLiteral("nbib")); }

    void ovid_data()
    {
        OtherProgramsFileRows::addColumns();
        QTest::newRow("records numbered with a dot and a space")
                << QByteArray("<1. >\nTI  - One\nAU  - Lee A\n\n<2. >\nTI  - Two\n\n") << 2
                << QStringList {"0 title=One", "1 title=Two"} << QString();
        QTest::newRow("header, then dotted numbers")
                << QByteArray("Database: Ovid MEDLINE(R)\nSearch Strategy:\n\n"
                              "<1. >\nVN  - Ovid Technologies\nTI  - One\n")
                << 1 << QStringList {"0 title=One"} << QString();
        QTest::newRow("unreadable record reported with its line, the rest read")
                << QByteArray("<1. >\nnot a tag\nTI  - skipped\n\n<2. >\nTI  - Two\n") << 1
                << QStringList {"0 title=Two"} << "RIS entry is not valid: not a tag (line 2)";
        // In this layout a heading stands on its own line with its values indented below. The two
        // title lines are joined by a space, and the affiliation marks and the FACSM degree are
        // removed from the names. The source names June, but just its year is used, so the date is
        // 2015-0-0.
        QTest::newRow("labelled layout")
                << QByteArray("Database: Ovid MEDLINE(R)\n\n<1>\nAccession Number\n  12345678\n"
                              "Authors\n  Zhang, Weijia 1,2,+\n  Peterson, John FACSM\n"
                              "Title\n  A labelled\n  record\nSource\n"
                              "  Journal of Things. 58(6):688-696, 2015 Jun.\n"
                              "Digital Object Identifier\n  https://dx.doi.org/10.1000/abc\n\n"
                              "<2>\nTitle\n  Second\nYear of Publication\n  2011\n")
                << 2
                << QStringList {"0 title=A labelled record", "0 authors=Weijia/Zhang|John/Peterson",
                                "0 doi=10.1000/abc", "0 date=2015-0-0", "1 title=Second",
                                "1 date=2011-0-0"}
                << QString();
        // The space before each line must not turn tags into continuation lines. The deeper
        // indented last line is a real continuation and is joined to the title.
        QTest::newRow("every line starts with a space")
                << QByteArray(" <1>\n TI  - One\n AU  - Lee A\n\n <2>\n TI  - Two\n"
                              "      continued\n")
                << 2 << QStringList {"0 title=One", "0 authors=A/Lee", "1 title=Two continued"}
                << QString();
        // The tags have one space before the hyphen instead of two. There is no YR field, so the
        // year comes from the source line, where it stands before the volume.
        QTest::newRow("single-space tags, DOI in DI, year only in the source")
                << QByteArray("<1>\nTI - One\nDI - doi:10.1000/xyz\n"
                              "SO - J Things. June 2015;58(6):688-696\n")
                << 1 << QStringList {"0 title=One", "0 doi=10.1000/xyz", "0 date=2015-0-0"}
                << QString();
        // A record ends at the next number line, not at a blank one. Otherwise the author and the
        // year would be lost or taken for records of their own.
        QTest::newRow("blank lines inside a record end nothing")
                << QByteArray("<1>\nTI  - One\n\nAU  - Lee A\n\n\nYR  - 2001\n\n<2>\nTI  - Two\n")
                << 2 << QStringList {"0 title=One", "0 authors=A/Lee", "0 date=2001-0-0",
                                     "1 title=Two"}
                << QString();
        // The semicolon separates two authors on one line, and the digit behind each name is
        // dropped. Documents are indexed by their order in the file, so the record numbered 1336
        // is document 0.
        QTest::newRow("labelled layout: several authors a line, DOI Number, numbers with blanks")
                << QByteArray("<1336>  \nAuthors\n  Holstiege, Jakob 1;  Mathes, Tim 2\n"
                              "Title\n  One\nDOI Number\n  10.1000/xyz\n"
                              "ISSN\n  1234-5678\n\n<1337>  \nTitle\n  Two\n")
                << 2
                << QStringList {"0 title=One", "0 authors=Jakob/Holstiege|Tim/Mathes",
                                "0 doi=10.1000/xyz", "0 issn=1234-5678", "1 title=Two"}
                << QString();
        // The electronic ISSN is used for the first record and the linking ISSN for the second;
        // each is the one its record has.
        QTest::newRow("labelled layout: journal, ISSN, volume, issue, pages, publisher")
                << QByteArray("<1>\nTitle\n  One\nNLM Journal Name\n  Journal of Things\n"
                              "ISSN Electronic\n  1234-5678\nVolume\n  58\nIssue\n  6\n"
                              "Pagination\n  688-696\nPublisher\n  Wiley\n\n"
                              "<2>\nTitle\n  Two\nISSN Linking\n  8765-4321\n")
                << 2
                << QStringList {"0 publication=Journal of Things",
                                "0 issn=1234-5678",
                                "0 volume=58",
                                "0 issue=6",
                                "0 pages=688-696",
                                "0 publisher=Wiley",
                                "1 issn=8765-4321"}
                << QString();
        QTest::newRow("tagged volume, issue and pages")
                << QByteArray("<1>\nTI  - One\nVO  - 132\nIP  - 17\nPG  - 1690-1699\n") << 1
                << QStringList {"0 volume=132", "0 issue=17", "0 pages=1690-1699"} << QString();
        QTest::newRow("tagged record numbers with trailing blanks")
                << QByteArray("<1. > \nTI  - One\n\n<2. > \nTI  - Two\n")
                << 2 << QStringList {"0 title=One", "1 title=Two"} << QString();
        // The page numbers 1690 and 1699 look like years and come before the real one. The date
        // has to be 2015 and not the first four digits found.
        QTest::newRow("year of the source after the pages")
                << QByteArray("<1>\nTI  - One\n"
                              "SO  - Circulation. 132(17):1690-1699, 2015 Oct 27.\n")
                << 1 << QStringList {"0 date=2015-0-0"} << QString();
        // An indented line after a blank one still belongs to the field before it, and the
        // paragraph break is kept in the abstract. The YR line starts a new field as usual.
        QTest::newRow("a field's later paragraph is kept")
                << QByteArray("<1>\nTI  - One\nAB  - First paragraph.\n\n"
                              "      Second paragraph.\nYR  - 2001\n")
                << 1
                << QStringList {"0 abstract=First paragraph.\n\nSecond paragraph.",
                                "0 date=2001-0-0"}
                << QString();
        QTest::newRow("role words are no part of a name")
                << QByteArray("<1>\nAU  - Lee, Ann [Inventor, Reprint Author]\n"
                              "AU  - Smith, John, MD, MPH\nTI  - One\n")
                << 1 << QStringList {"0 authors=Ann/Lee|John/Smith"} << QString();
        // The semicolon inside the brackets must not split the line into two people. The next row
        // has semicolons both inside and between brackets, and just the one between them separates
        // Lee from Ek.
        QTest::newRow("role bracket holding a semicolon")
                << QByteArray("<1>\nAU  - Hojrup, Peter [Author; E-mail: php@example.org]\n"
                              "TI  - One\n")
                << 1 << QStringList {"0 authors=Peter/Hojrup"} << QString();
        QTest::newRow("several people with role brackets on one line")
                << QByteArray("<1>\nAU  - Lee, Ann [Author; Editor]; Ek, Bo [Reviewer]\n"
                              "TI  - One\n")
                << 1 << QStringList {"0 authors=Ann/Lee|Bo/Ek"} << QString();
        // Without a comma, "Smith A" is read as family name and initial, giving A/Smith. "Peterson
        // FACSM" loses its degree and is left as a single name, so it is written without a slash.
        QTest::newRow("markers and degrees after names")
                << QByteArray("<1>\nAU  - Zhang, Weijia 1,2,+\nAU  - Peterson FACSM\n"
                              "AU  - Lee, Ann, PhD\nAU  - Smith A\nTI  - One\n")
                << 1 << QStringList {"0 authors=Weijia/Zhang|Peterson|Ann/Lee|A/Smith"}
                << QString();
    }

    void ovid() { m_rows.checkRow<OvidMedlarsImportPlugin>(QStringLiteral("txt")); }

    // Recognition rests on a number line followed by tags or headings, not on the word Ovid. The
    // header row has a year range in angle brackets and a numbered search line, which must not get
    // in the way of the real record below. A text with "Ovid" and a number line but no fields is
    // turned down, and so is plain RIS.
    void ovidFoundByItsRecordLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("dotted number first") << QByteArray("<1. >\nVN  - Ovid\n") << true;
        QTest::newRow("header first")
                << QByteArray("Database: Ovid MEDLINE(R) <1946 to 2019>\nSearch Strategy:\n"
                              "----\n1 exp cancer/ (100)\n\n<1>\nAN  - 12345\n")
                << true;
        QTest::newRow("number line without tag lines") << QByteArray("Ovid\n<1>\n") << false;
        QTest::newRow("labelled layout")
                << QByteArray("<1>\nAccession Number\n  12345678\nTitle\n  One\n") << true;
        QTest::newRow("every line starts with a space")
                << QByteArray(" Ovid export\n\n <1>\n AN  - 12345\n") << true;
        QTest::newRow("single-space tags after a header")
                << QByteArray("Ovid export\n\n<1>\nTI - One\n") << true;
        QTest::newRow("RIS") << QByteArray("TY  - JOUR\nTI  - x\nER  - \n") << false;
    }

    void ovidFoundByItsRecordLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, claimed);
        // Asks the plug-in whether it would take these bytes; no documents are compared here.
        QCOMPARE(pluginClaims<OvidMedlarsImportPlugin>(bytes), claimed);
    }

    // A tag no field reads is named once for the whole import, with the
    // number of records that held it; a record's record keeping is not.
    void leftOutTagsInOneWarning_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("documents");
        QTest::addColumn<QStringList>("warnings");
        // LK stands twice in the first record and once in the second, which makes 2 entries
        // because records are counted, not lines. NL comes before the ER of the second record, so
        // here it is an unread tag and not a stray line.
        QTest::newRow("RIS tags of another writer, one twice in a record")
                << "ris"
                << QByteArray("TY  - JOUR\nTI  - One\nLK  - a\nLK  - b\nER  - \n"
                              "TY  - JOUR\nTI  - Two\nLK  - c\nNL  - d\nER  - \n"
                              "TY  - JOUR\nTI  - Three\nER  - \n")
                << 3 << QStringList {"Tags not imported: LK (2 entries), NL (1 entry)"};
        // C1, U5 and M3 are known to the reader, so they give no warning.
        QTest::newRow("RIS tags the reader knows") << "ris"
                                                   << QByteArray("TY  - JOUR\nTI  - One\nC1  - x\n"
                                                                 "U5  - y\nM3  - z\nER  - \n")
                                                   << 1 << QStringList();
        // The same NL after the last ER is reported by its line numbers. The list holds one
        // warning, so the tag is not named a second time.
        QTest::newRow("RIS stray lines are named as such, not as tags")
                << "ris" << QByteArray("TY  - JOUR\nTI  - One\nER  - \nNL  - Journal of Things\n")
                << 1 << QStringList {"Lines 4 to 5 belong to no RIS record and were skipped."};
        // MH is in both records and counts 2, although the first has it twice. UI, JC, SB and EZ
        // are record keeping and stay out of the warning.
        QTest::newRow("Ovid headings, keywords and an unknown tag")
                << "ovid"
                << QByteArray("<1>\nUI  - 1\nTI  - One\nMH  - Humans\nMH  - Mice\nKW  - k\n"
                              "JC  - 123\nSB  - IM\nEZ  - 2019/01/01\n\n"
                              "<2>\nUI  - 2\nTI  - Two\nMH  - Rats\nQQ  - q\n\n")
                << 2
                << QStringList {"Tags not imported: KW (1 entry), MH (2 entries), QQ (1 entry)"};
        QTest::newRow("Ovid tags all read") << "ovid"
                                            << QByteArray("<1>\nUI  - 1\nTI  - One\nAU  - Lee A\n"
                                                          "SO  - J. 2019;1:2\n\n")
                                            << 1 << QStringList();
        // A tag of four letters fills the space before the hyphen, so ZZZZ has no padding as GR
        // has. It must still be recognised as a tag and reported.
        QTest::newRow("nbib grants and a tag of four letters")
                << "nbib"
                << QByteArray("PMID- 1\nTI  - One\nGR  - R01\nZZZZ- x\n\n"
                              "PMID- 2\nTI  - Two\nGR  - R02\n")
                << 2 << QStringList {"Tags not imported: GR (2 entries), ZZZZ (1 entry)"};
    }

    void leftOutTagsInOneWarning()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(int, documents);
        QFETCH(QStringList, warnings);
        QStringList given;
        // The format name chooses the plug-in, and a name other than "ris" or "ovid" goes to the
        // PubMed one. The call also fills the list of warnings, so it has to come before the
        // comparison below.
        const int read = format == QLatin1String("ris")
                ? importBytesWith<RisImportPlugin>(bytes, &given).size()
                : format == QLatin1String("ovid")
                ? importBytesWith<OvidMedlarsImportPlugin>(bytes, &given).size()
                : importBytesWith<PubmedNbibImportPlugin>(bytes, &given).size();
        QCOMPARE(read, documents);
        // The lists are compared whole, so an additional warning fails the row just as a missing
        // one does.
        QCOMPARE(given, warnings);
    }

    void risRoundTrip()
    {
        // The records gather what is easily damaged on the way out and back: name particles, an
        // organisation as author, quotes, dashes, a percent sign, braces and markup in a note. The
        // stray NL line between the second and third record has to join neither. The literal is
        // split before "1996" because a hexadecimal escape takes in the digits that follow it, so
        // the 1 would become part of the dash's last byte.
        const QByteArray ris
                = "TY  - JOUR\nAU  - van Beethoven, Ludwig\nAU  - al-Hasan, Ali\n"
                  "AU  - de la Cruz, Tom\nAU  - World Health Organization\n"
                  "TI  - Uptake \xE2\x80\x94 a review: \xE2\x80\x9Cquoted\xE2\x80\x9D, "
                  "1995\xE2\x80\x93"
                  "1996\n"
                  "T2  - Journal of Things\nPY  - 2019\nDA  - 2019/04/12\n"
                  "VL  - 14\nIS  - 4\nSP  - e0175947\nEP  - e0175947\n"
                  "DO  - 10.1371/journal.pone.0175947\nLK  - http://example.org\n"
                  "ER  - \n\n"
                  "TY  - BOOK\nAU  - Erd\xC5\x91s, Paul\nA2  - Lee, Ann Marie\n"
                  "TI  - Problems and Proofs\nPB  - Springer\nCY  - Berlin\n"
                  "PY  - 1990\nSP  - 123\nEP  - 145\nER  - \n"
                  "NL  - Neural Computation\n"
                  "TY  - JOUR\nAU  - Hinton, G. E.\nTI  - Fast nets: it\xE2\x80\x99s 50% & {x}\n"
                  "T2  - Neural Computation\nPY  - 2006\nSP  - M-1\nEP  - M-4\n"
                  "SN  - 0899-7667\nDO  - https://doi.org/10.1162/NECO.2006.18.7.1527\n"
                  "N1  - <p>First <b>bold</b> &amp; more</p>\nN1  - Plain 100% note\nER  - \n";
        // The result is a pair, with the documents of the first reading in one half and those read
        // back after the export in the other.
        const auto readings
                = m_rows.roundTrip<RisImportPlugin, RisExportPlugin>(ris, QStringLiteral("ris"));
        // The first reading is checked against fixed values before the two are compared. A field
        // misread the same way both times would make the readings equal and go unnoticed.
        const QList<Document::Pointer> &first = readings.first;
        QCOMPARE(first.size(), 3);
        QCOMPARE(documentFieldText(first.at(0), "pages"), QStringLiteral("e0175947"));
        // These page numbers contain hyphens themselves, so an en dash separates them; with a
        // hyphen the range would read "M-1-M-4". The plain numbers of the second record are joined
        // by a hyphen, as in 123-145.
        QCOMPARE(documentFieldText(first.at(2), "pages"), QString::fromUtf8("M-1\u2013M-4"));
        QCOMPARE(documentFieldText(first.at(2), "doi"),
                 QStringLiteral("10.1162/NECO.2006.18.7.1527"));
        // The two N1 lines become one note, separated by two line breaks. The paragraph tags
        // around the first are gone, while its bold text and the escaped ampersand are kept.
        QCOMPARE(documentFieldText(first.at(2), "note"),
                 QStringLiteral("First <b>bold</b> &amp; more<br/><br/>Plain 100% note"));
        // PY and DA agree on 2019, so month and day are taken from DA.
        QCOMPARE(documentFieldText(first.at(0), "date"), QStringLiteral("2019-4-12"));
        QCOMPARE(documentFieldText(first.at(0), "doi"),
                 QStringLiteral("10.1371/journal.pone.0175947"));
        QCOMPARE(documentFieldText(first.at(1), "pages"), QStringLiteral("123-145"));
        OtherProgramsFileRows::compareRoundTrip(first, readings.second);
    }
};

CORVANTA_TEST_CLASS(TaggedLineFilesFromOtherProgramsTest)

#include "tst_TaggedLineFilesFromOtherPrograms.moc"
