/*
 * Feeds BibTeX text to the import plug-in and compares the documents it makes with short lines
 * such as "0 title=One", where the number is the document's place in the file, counted from 0. The
 * bibtex and biblatex rows share one set of columns: input bytes, number of documents, expected
 * lines and warning text, all handed to checkRow of m_rows. bibtexRoundTrip goes further: its text
 * is read, written by the export plug-in and read again, and the two readings have to agree.
 */
#include "common/TestRegistry.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/OtherProgramsFileRows.h"

#include <QtTest>

// BibTeX files as other programs write them read whole: encodings, years,
// LaTeX, and a warning with its line for what cannot be read.
class BibtexFilesFromOtherProgramsTest : public QObject
{
    Q_OBJECT

    OtherProgramsFileRows m_rows;

private slots:
    // Qt Test runs no test function after a failed initTestCase, so rows aren't checked with an
    // m_rows that can't be used.
    void initTestCase() { QVERIFY(m_rows.isValid()); }

    void bibtex_data()
    {
        // Columns have to exist before the first newRow. In the expected lines a date is
        // year-month-day with 0 for a part that isn't known, so a year alone reads 2001-0-0.
        OtherProgramsFileRows::addColumns();
        const QString cafe = QString::fromUtf8("@article{K, title = {Café}, year = 2001}\n");
        const QStringList cafeFields {QString::fromUtf8("0 title=Café"), "0 date=2001-0-0"};
        QTest::newRow("UTF-16LE with mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16LE", "\xFF\xFE") << 1 << cafeFields
                << QString();
        QTest::newRow("UTF-16BE with mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16BE", "\xFE\xFF") << 1 << cafeFields
                << QString();
        // With no mark the byte order has to come from the text itself. Plain ASCII in UTF-16 has
        // a zero in every other byte: the @ at the start is 40 00 in little-endian and 00 40 in
        // big-endian. The é shows that the decoding went right beyond ASCII.
        QTest::newRow("UTF-16LE without mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16LE", QByteArray()) << 1 << cafeFields
                << QString();
        QTest::newRow("UTF-16BE without mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16BE", QByteArray()) << 1 << cafeFields
                << QString();
        // Text between entries is a comment in BibTeX, so the @ of the mail address must not start
        // an entry and swallow the real one after it.
        QTest::newRow("@ in text between entries")
                << QByteArray("% maintained by me@example.org\n@article{A, title = {One}}\n"
                              "@article{B, title = {Two}}\n")
                << 2 << QStringList {"0 title=One", "1 title=Two"} << QString();
        QTest::newRow("missing comma between fields")
                << QByteArray("@article{A,\n  title = {One}\n  year = {2001},\n"
                              "  journal = {J}\n}\n@article{B, title = {Two}}\n")
                << 2
                << QStringList {"0 title=One", "0 date=2001-0-0", "0 publication=J", "1 title=Two"}
                << "Line 3: Entry A: a comma is missing before the field year.";
        // The word year has no equals sign, so the rest of entry A is given up, but the title read
        // before it stays and entry B is read as usual.
        QTest::newRow("unreadable rest of an entry is reported, the file goes on")
                << QByteArray("@article{A, title = {One} year}\n\n@article{B, title = {Two}}\n")
                << 2 << QStringList {"0 title=One", "1 title=Two"}
                << "Line 1: Entry A: expected a comma or a closing brace";
        QTest::newRow("key with an apostrophe")
                << QByteArray("@article{O'Brien2001, title = {T}, year = 2001}\n") << 1
                << QStringList {"0 citationKey=O'Brien2001", "0 title=T", "0 date=2001-0-0"}
                << QString();
        QTest::newRow("biblatex date") << QByteArray("@article{A, date = {2001-02-03}}\n") << 1
                                       << QStringList {"0 date=2001-2-3"} << QString();
        QTest::newRow("year holding a full date")
                << QByteArray("@article{A, year = {2013-02-21}}\n") << 1
                << QStringList {"0 date=2013-2-21"} << QString();
        QTest::newRow("year range") << QByteArray("@article{A, year = {1995--1996}}\n") << 1
                                    << QStringList {"0 date=1995-0-0"} << QString();
        QTest::newRow("numeric month") << QByteArray("@article{A, year = 2001, month = {02}}\n")
                                       << 1 << QStringList {"0 date=2001-2-0"} << QString();
        // The space before the joined part belongs to the @string value; trimming the parts before
        // joining them would give "theWorkshop".
        QTest::newRow("string concatenation keeps its spaces")
                << QByteArray("@string{pre = \"Proceedings of the \"}\n"
                              "@inproceedings{A, booktitle = pre # \"Workshop\"}\n")
                << 1 << QStringList {"0 publication=Proceedings of the Workshop"} << QString();
        // Accents become single letters, also over the dotless \i. \emph gives way to its text,
        // and the subscript in maths becomes the character ₂.
        QTest::newRow("LaTeX in a title")
                << QByteArray("@article{A, title = {Garc{\\'\\i}a and Erd{\\H{o}}s: \\emph{Very}"
                              " \\& {CO$_2$} at 50\\% in {\\TeX}}}\n")
                << 1
                << QStringList {QString::fromUtf8(
                           "0 title=García and Erdős: Very & CO₂ at 50% in TeX")}
                << QString();
        QTest::newRow("protective braces in a title")
                << QByteArray("@article{A, title = {{BERT} and the {P}rincipia}}\n") << 1
                << QStringList {"0 title=BERT and the Principia"} << QString();
        // People are separated by a bar and the parts of a name by a slash, given names first.
        // "and others" adds no author. In "Ay\c se" the space merely ends the command, so the
        // cedilla lands on the s and the space is gone.
        QTest::newRow("LaTeX in names, and others")
                << QByteArray("@article{A, author = {Garc{\\'\\i}a, Jos{\\'e} and "
                              "Erd{\\H{o}}s, Paul and \\c{C}elik, Ay\\c se and others}}\n")
                << 1
                << QStringList {QString::fromUtf8("0 authors=José/García|Paul/Erdős|Ayşe/Çelik")}
                << QString();

        QTest::newRow("commands with a readable argument lose the command")
                << QByteArray("@article{A, title = {\\mkbibquote{Intention} at \\url{https://x.org/a_b}"
                              " by \\href{https://x.org}{the link}}}\n")
                << 1 << QStringList {"0 title=Intention at https://x.org/a_b by the link"}
                << QString();
        // The outer braces are protective and go; the inner pair holds the argument of \foo and
        // stays with it.
        QTest::newRow("unknown command stays whole with its braces")
                << QByteArray("@article{A, title = {{\\foo{Bar}} baz}}\n") << 1
                << QStringList {"0 title=\\foo{Bar} baz"} << QString();
        // Braces between dollar signs group arguments, as in \sqrt{s}, and have to stay; those
        // round TeV are outside the maths and go.
        QTest::newRow("maths keeps its braces")
                << QByteArray("@article{A, title = {At $\\sqrt{s}=13$ {TeV}: $\\frac{o}{a}$}}\n") << 1
                << QStringList {"0 title=At $\\sqrt{s}=13$ TeV: $\\frac{o}{a}$"} << QString();
        // Unicode has no single character for C with an ogonek, so a combining mark follows the C.
        // The literal is split after \xA8 because the e of "etinkaya" is a hex digit and would be
        // taken into the escape.
        QTest::newRow("letters and accents of the usual tables")
                << QByteArray("@article{A, title = {{\\dh}i {\\TH}orn \\dh i {\\k{a}} {\\k{C}}etinkaya"
                              " \\v{s}\\r{u}\\={o}}}\n")
                << 1
                << QStringList {QString::fromUtf8("0 title=ði Þorn ði ą C\xCC\xA8" "etinkaya šůō")}
                << QString();
        QTest::newRow("escaped special characters")
                << QByteArray("@article{A, title = {The set \\{x : x > 0\\} and 50\\% of \\$5"
                              " \\& \\_ \\#1 \\textbackslash{}n}}\n")
                << 1 << QStringList {"0 title=The set {x : x > 0} and 50% of $5 & _ #1 \\n"}
                << QString();
        // \noopsort holds text for sorting that isn't printed, so 1973b is dropped and the 1973
        // after it is the year.
        QTest::newRow("sort key before the year")
                << QByteArray("@article{A, year = \"{\\noopsort{1973b}}1973\"}\n") << 1
                << QStringList {"0 date=1973-0-0"} << QString();
        QTest::newRow("thin space between initials")
                << QByteArray("@article{A, author = {Smith, P.\\,G. and Lee, A.\\, B.}}\n") << 1
                << QStringList {"0 authors=P./G./Smith|A./B./Lee"} << QString();
        // A new-style id is complete by itself, so the class cs.CL is dropped from both spellings.
        // The old-style 9901001 is unique just within its class and becomes hep-th/9901001.
        QTest::newRow("subject class before a new-style arXiv id")
                << QByteArray("@article{A, arxivId = {cs.CL/1810.04805}}\n"
                              "@article{B, eprint = {1810.04805}, archivePrefix = {arXiv},"
                              " primaryClass = {cs.CL}}\n"
                              "@article{C, eprint = {9901001}, archivePrefix = {arXiv},"
                              " primaryClass = {hep-th}}\n")
                << 3
                << QStringList {"0 arxivId=1810.04805", "1 arxivId=1810.04805",
                                "2 arxivId=hep-th/9901001"}
                << QString();
        QTest::newRow("DOI as a resolver link or with a prefix")
                << QByteArray("@article{A, doi = {https://doi.org/10.1162/NECO.2006.18.7.1527}}\n"
                              "@article{B, doi = {doi:10.1000/a\\_b}}\n")
                << 2
                << QStringList {"0 doi=10.1162/NECO.2006.18.7.1527", "1 doi=10.1000/a_b"}
                << QString();
    }

    // biblatex's own fields, entry types and dates, read into the fields
    // the library has.
    void biblatex_data()
    {
        OtherProgramsFileRows::addColumns();
        // Wraps the fields in an article entry with the key A, so a row shows nothing but the
        // fields it is about.
        const auto one
                = [](const QByteArray &fields) { return "@article{A,\n" + fields + "\n}\n"; };
        QTest::newRow("journaltitle")
                << one("journaltitle = {Journal of Things}") << 1
                << QStringList {"0 publication=Journal of Things"} << QString();
        QTest::newRow("journaltitle and journalsubtitle")
                << one("journaltitle = {Journal of Things},\njournalsubtitle = {Series {B}}") << 1
                << QStringList {"0 publication=Journal of Things: Series B"} << QString();
        QTest::newRow("shortjournal alone") << one("shortjournal = {J. Things}") << 1
                                            << QStringList {"0 publication=J. Things"} << QString();
        QTest::newRow("location") << one("location = {Berlin and New York}") << 1
                                  << QStringList {"0 city=Berlin and New York"} << QString();
        QTest::newRow("address before location") << one("address = {Oslo},\nlocation = {Berlin}")
                                                 << 1 << QStringList {"0 city=Oslo"} << QString();
        // The class is dropped here too, as the id is new-style, and the version suffix v1 stays.
        // Two rows on, the old-style 0307200v3 does take its class and becomes math/0307200v3.
        QTest::newRow("eprint with eprinttype and eprintclass")
                << one("eprinttype = {arxiv},\neprintclass = {cs.DS},\neprint = {1008.2849v1}") << 1
                << QStringList {"0 arxivId=1008.2849v1"} << QString();
        QTest::newRow("old-style eprint with eprinttype")
                << one("eprinttype = {arXiv},\neprint = {hep-th/9603067}") << 1
                << QStringList {"0 arxivId=hep-th/9603067"} << QString();
        QTest::newRow("eprint with eprintclass, old style")
                << one("eprinttype = {arxiv},\neprintclass = {math},\neprint = {0307200v3}") << 1
                << QStringList {"0 arxivId=math/0307200v3"} << QString();
        // eprinttype decides which field the eprint goes to: pubmed leads to pmid, and doi in the
        // next row to doi.
        QTest::newRow("PubMed eprint") << one("eprinttype = {pubmed},\neprint = {16764513}") << 1
                                       << QStringList {"0 pmid=16764513"} << QString();
        QTest::newRow("DOI eprint") << one("eprinttype = {doi},\neprint = {10.1000/xyz}") << 1
                                    << QStringList {"0 doi=10.1000/xyz"} << QString();
        QTest::newRow("online") << QByteArray(
                "@online{A, title = {Site}, url = {https://example.org/a},"
                " urldate = {2006-10-01}}\n")
                                << 1 << QStringList {"0 type=WebPage", "0 dateAccessed=2006-10-01"}
                                << QString();
        // The type keys phdthesis and mathesis turn into readable text; other text, such as
        // Diplomarbeit, is kept as it is.
        QTest::newRow("thesis by its type")
                << QByteArray("@thesis{A, type = {phdthesis}, institution = {MIT}}\n"
                              "@thesis{B, type = {mathesis}}\n"
                              "@thesis{C, type = {Diplomarbeit}}\n")
                << 3 << QStringList {"0 type=Thesis",
                                     "0 userType=PhD thesis",
                                     "0 institution=MIT",
                                     "1 type=Thesis",
                                     "1 userType=Master's thesis",
                                     "2 userType=Diplomarbeit"}
                << QString();
        QTest::newRow("report") << QByteArray("@report{A, type = {techreport}}\n") << 1
                                << QStringList {"0 type=Report", "0 userType=Technical report"}
                                << QString();
        QTest::newRow("collection and inreference")
                << QByteArray("@collection{A, title = {C}}\n@inreference{B, title = {R}}\n") << 2
                << QStringList {"0 type=Book", "1 type=BookSection"} << QString();
        // The date field holds one date, so the range gives its start, and the text as written
        // goes into the note, where the end isn't lost.
        QTest::newRow("date range keeps its start and its text")
                << one("date = {2020-03-15/2020-04-02}") << 1
                << QStringList {"0 date=2020-3-15", "0 note=Date: 2020-03-15/2020-04-02"}
                << QString();
        QTest::newRow("open start keeps the end")
                << one("date = {/2005-06}") << 1
                << QStringList {"0 date=2005-6-0", "0 note=Date: /2005-06"} << QString();
        QTest::newRow("open start written with two dots")
                << one("date = {../2005-06-07}") << 1 << QStringList {"0 date=2005-6-7"}
                << QString();
        QTest::newRow("approximate year")
                << one("date = {1850~}") << 1
                << QStringList {"0 date=1850-0-0", "0 note=Date: 1850~"} << QString();
        QTest::newRow("uncertain year")
                << one("date = {1923?}") << 1
                << QStringList {"0 date=1923-0-0", "0 note=Date: 1923?"} << QString();
        // 199X names no single year, so the date stays empty and the note alone carries it. In the
        // next row the year 2001 is certain and just the month is left out.
        QTest::newRow("unspecified decade")
                << one("date = {199X}") << 1 << QStringList {"0 date=0-0-0", "0 note=Date: 199X"}
                << QString();
        QTest::newRow("unspecified month")
                << one("date = {2001-XX}") << 1
                << QStringList {"0 date=2001-0-0", "0 note=Date: 2001-XX"} << QString();
        // 22 is no month, so the year stands alone and the season survives in the note.
        QTest::newRow("season") << one("date = {2004-22}") << 1
                                << QStringList {"0 date=2004-0-0", "0 note=Date: 2004-22"}
                                << QString();
        QTest::newRow("plain date adds no note")
                << one("date = {2004-02-03},\nnote = {Kept}") << 1
                << QStringList {"0 date=2004-2-3", "0 note=Kept"} << QString();
        // The date text is added after the entry's own note, on a new line, and doesn't replace
        // it.
        QTest::newRow("range beside a note")
                << one("date = {1984/1986},\nnote = {Kept}") << 1
                << QStringList {"0 date=1984-0-0", "0 note=Kept<br/>Date: 1984/1986"} << QString();
        // The month macro and the string are joined first; the tilde, LaTeX's unbreakable space,
        // then parts the month from the day 15.
        QTest::newRow("month joined to its day") << one("year = 2001,\nmonth = jan # \"~15\"") << 1
                                                 << QStringList {"0 date=2001-1-15"} << QString();
        QTest::newRow("month and day with a space") << one("year = 2001,\nmonth = {March 3}") << 1
                                                    << QStringList {"0 date=2001-3-3"} << QString();
        // Both books take fields from entry X through xdata. A value of the book's own wins, so B
        // keeps Own and takes just the city, and the name Y, which no entry has, is passed over.
        // Neither set nor xdata counts, so the books are documents 0 and 1.
        QTest::newRow("set and xdata make no document")
                << QByteArray("@set{S, entryset = {A,B}}\n"
                              "@xdata{X, publisher = {Pub}, location = {Oslo}}\n"
                              "@book{A, title = {One}, xdata = {X}}\n"
                              "@book{B, title = {Two}, xdata = {Y, X}, publisher = {Own}}\n")
                << 2 << QStringList {"0 title=One", "0 publisher=Pub", "0 city=Oslo",
                                     "1 title=Two", "1 publisher=Own", "1 city=Oslo"}
                << QString();
        QTest::newRow("link in \\url kept as written")
                << one("howpublished = {\\url{http://x.org/~user/a--b_c}},\n"
                       "note = {See \\url{http://x.org/~u/a---b} -- now}")
                << 1
                << QStringList {"0 medium=http://x.org/~user/a--b_c",
                                "0 note=See http://x.org/~u/a---b \u2013 now"}
                << QString();
        // The text of the link is what remains. Where that text is itself an address it is kept as
        // written; in "the~site" the tilde becomes a no-break space.
        QTest::newRow("link in \\href kept as written")
                << one("howpublished = {\\href{http://x.org/~a--b}{http://x.org/~a--b}},\n"
                       "title = {At \\href{http://x.org/~a}{the~site}}")
                << 1 << QStringList {"0 medium=http://x.org/~a--b", "0 title=At the\u00a0site"}
                << QString();
        QTest::newRow("link fields as written")
                << one("url = {\\url{http://x.org/caf\\'e--1~2}},\n"
                       "doi = {10.1000/a--b~c}")
                << 1 << QStringList {"0 urls=http://x.org/caf%5C'e--1~2", "0 doi=10.1000/a--b~c"}
                << QString();
    }

    // Qt Test pairs a slot with the data function of the same name plus _data, so two sets of rows
    // need two slots, though the check is the same.
    void biblatex() { m_rows.checkRow<BibtexImportPlugin>(QStringLiteral("bib")); }

    void bibtex() { m_rows.checkRow<BibtexImportPlugin>(QStringLiteral("bib")); }

    void bibtexRoundTrip_data()
    {
        QTest::addColumn<QVariant>("escapeSpecialChars");
        // Only with escaping on: off, the values go out as they are, and the
        // reader takes a literal brace for a protective one.
        QTest::newRow("escaping on") << QVariant(true);
    }

    void bibtexRoundTrip()
    {
        QFETCH(QVariant, escapeSpecialChars);
        // Gathers values that are hard to write back: names with particles, organizations, maths,
        // escaped characters, HTML and several kinds of dash. Literals are split after a byte
        // escape where a digit follows, or "\x93" and "1996" would be read as one long escape.
        const QByteArray bibtex
                = "@article{Garcia2019,\n"
                  "  author = {Garc{\\'\\i}a, Jos{\\'e} and van Beethoven, Ludwig and "
                  "al-Hasan, Ali and {World Health Organization} and {a and b}},\n"
                  "  title = {{CO$_2$} uptake -- a review: \xE2\x80\x9Cquoted\xE2\x80\x9D, "
                  "1995\xE2\x80\x93"
                  "1996},\n"
                  "  journal = {Journal of Things},\n  year = {2019},\n  month = apr,\n"
                  "  volume = {14},\n  number = {4},\n  pages = {e0175947},\n"
                  "  doi = {10.1371/journal.pone.0175947}\n}\n"
                  "@book{Erdos1990,\n  author = {Erd{\\H{o}}s, Paul and de la Cruz, Tom},\n"
                  "  editor = {Lee, Ann Marie},\n  title = {Problems---and {P}roofs},\n"
                  "  publisher = {Springer},\n  address = {Berlin},\n  year = {1990},\n"
                  "  pages = {123--145}\n}\n"
                  "@article{Hinton2006,\n  author = {Hinton, G.\\,E. and {\\dh}{\\'o}r, {\\TH}ora},\n"
                  "  title = {\\mkbibquote{Fast} nets: the set \\{x : x > 0\\} and 50\\% of \\$5"
                  " at $\\sqrt{s}=13$ \\& a\\_b \\#1 \\unknown{Cmd} it\xE2\x80\x99s 1 < 2 > 0 ~ ^},\n"
                  "  journal = {Neural Computation},\n  year = {2006},\n"
                  "  pages = {M-1--M-4},\n  doi = {https://doi.org/10.1162/NECO.2006.18.7.1527},\n"
                  "  arxivId = {cs.CL/1810.04805},\n  pmid = {16764513},\n"
                  "  issn = {0899-7667},\n"
                  "  annote = {<p>First <b>bold</b> &amp; <i>it</i></p><ul><li>one</li></ul>}\n}\n"
                  "@misc{Pages2001,\n  title = {Dashes},\n  year = {2001},\n"
                  "  pages = {12\xE2\x80\x93" "15},\n  note = {Plain 100% note}\n}\n";
        const auto readings = m_rows.roundTrip<BibtexImportPlugin, BibtexExportPlugin>(
                bibtex, QStringLiteral("bib"), escapeSpecialChars);
        const QList<Document::Pointer> &first = readings.first;
        // Checked first, since the comparisons below reach up to at(3).
        QCOMPARE(first.size(), 4);
        // Braces round a whole name keep it in one piece, so "a and b" is one author and not two.
        // The particles van and al- stay with the family name.
        QCOMPARE(documentFieldText(first.at(0), "authors"),
                 QString::fromUtf8("José/García|Ludwig/van Beethoven|Ali/al-Hasan|"
                                   "World Health Organization|a and b"));
        QCOMPARE(documentFieldText(first.at(0), "pages"), QStringLiteral("e0175947"));
        QCOMPARE(documentFieldText(first.at(1), "authors"),
                 QString::fromUtf8("Paul/Erdős|Tom/de la Cruz"));
        // The unknown command comes through whole, \mkbibquote gives way to its text, and the bare
        // tilde arrives as a no-break space.
        QCOMPARE(documentFieldText(first.at(2), "title"),
                 QString::fromUtf8("Fast nets: the set {x : x > 0} and 50% of $5 at $\\sqrt{s}=13$"
                                   " & a_b #1 \\unknown{Cmd} it’s 1 < 2 > 0 \u00a0 ^"));
        QCOMPARE(documentFieldText(first.at(2), "authors"),
                 QString::fromUtf8("G./E./Hinton|Þora/ðór"));
        QCOMPARE(documentFieldText(first.at(2), "doi"),
                 QStringLiteral("10.1162/NECO.2006.18.7.1527"));
        QCOMPARE(documentFieldText(first.at(2), "arxivId"), QStringLiteral("1810.04805"));
        // A note stays HTML, so bold, italics and the amp entity remain, while the paragraph and
        // list tags go: the list item becomes a line break and a bullet.
        QCOMPARE(documentFieldText(first.at(2), "note"),
                 QStringLiteral("First <b>bold</b> &amp; <i>it<br/></i>\u2022 one"));
        // Page numbers that contain hyphens themselves need an en dash between them to show where
        // the range divides. The plain range below, written with an en dash, is stored with a
        // simple hyphen, 12-15.
        QCOMPARE(documentFieldText(first.at(2), "pages"), QString::fromUtf8("M-1–M-4"));
        QCOMPARE(documentFieldText(first.at(3), "pages"), QStringLiteral("12-15"));
        // The checks above pin the first reading; this one compares it with the second, so a value
        // the exporter writes differently from how the importer reads it shows up here.
        OtherProgramsFileRows::compareRoundTrip(first, readings.second);
    }
};

CORVANTA_TEST_CLASS(BibtexFilesFromOtherProgramsTest)

#include "tst_BibtexFilesFromOtherPrograms.moc"
