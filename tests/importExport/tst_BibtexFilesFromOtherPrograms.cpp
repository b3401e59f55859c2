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
    void initTestCase() { QVERIFY(m_rows.isValid()); }

    void bibtex_data()
    {
        OtherProgramsFileRows::addColumns();
        const QString cafe = QString::fromUtf8("@article{K, title = {Café}, year = 2001}\n");
        const QStringList cafeFields {QString::fromUtf8("0 title=Café"), "0 date=2001-0-0"};
        QTest::newRow("UTF-16LE with mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16LE", "\xFF\xFE") << 1 << cafeFields
                << QString();
        QTest::newRow("UTF-16BE with mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16BE", "\xFE\xFF") << 1 << cafeFields
                << QString();
        QTest::newRow("UTF-16LE without mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16LE", QByteArray()) << 1 << cafeFields
                << QString();
        QTest::newRow("UTF-16BE without mark")
                << OtherProgramsFileRows::utf16(cafe, "UTF-16BE", QByteArray()) << 1 << cafeFields
                << QString();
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
        QTest::newRow("string concatenation keeps its spaces")
                << QByteArray("@string{pre = \"Proceedings of the \"}\n"
                              "@inproceedings{A, booktitle = pre # \"Workshop\"}\n")
                << 1 << QStringList {"0 publication=Proceedings of the Workshop"} << QString();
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
        QTest::newRow("unknown command stays whole with its braces")
                << QByteArray("@article{A, title = {{\\foo{Bar}} baz}}\n") << 1
                << QStringList {"0 title=\\foo{Bar} baz"} << QString();
        QTest::newRow("maths keeps its braces")
                << QByteArray("@article{A, title = {At $\\sqrt{s}=13$ {TeV}: $\\frac{o}{a}$}}\n") << 1
                << QStringList {"0 title=At $\\sqrt{s}=13$ TeV: $\\frac{o}{a}$"} << QString();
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
        QTest::newRow("sort key before the year")
                << QByteArray("@article{A, year = \"{\\noopsort{1973b}}1973\"}\n") << 1
                << QStringList {"0 date=1973-0-0"} << QString();
        QTest::newRow("thin space between initials")
                << QByteArray("@article{A, author = {Smith, P.\\,G. and Lee, A.\\, B.}}\n") << 1
                << QStringList {"0 authors=P./G./Smith|A./B./Lee"} << QString();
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
        QCOMPARE(first.size(), 4);
        QCOMPARE(documentFieldText(first.at(0), "authors"),
                 QString::fromUtf8("José/García|Ludwig/van Beethoven|Ali/al-Hasan|"
                                   "World Health Organization|a and b"));
        QCOMPARE(documentFieldText(first.at(0), "pages"), QStringLiteral("e0175947"));
        QCOMPARE(documentFieldText(first.at(1), "authors"),
                 QString::fromUtf8("Paul/Erdős|Tom/de la Cruz"));
        QCOMPARE(documentFieldText(first.at(2), "title"),
                 QString::fromUtf8("Fast nets: the set {x : x > 0} and 50% of $5 at $\\sqrt{s}=13$"
                                   " & a_b #1 \\unknown{Cmd} it’s 1 < 2 > 0 \u00a0 ^"));
        QCOMPARE(documentFieldText(first.at(2), "authors"),
                 QString::fromUtf8("G./E./Hinton|Þora/ðór"));
        QCOMPARE(documentFieldText(first.at(2), "doi"),
                 QStringLiteral("10.1162/NECO.2006.18.7.1527"));
        QCOMPARE(documentFieldText(first.at(2), "arxivId"), QStringLiteral("1810.04805"));
        QCOMPARE(documentFieldText(first.at(2), "note"),
                 QStringLiteral("First <b>bold</b> &amp; <i>it<br/></i>\u2022 one"));
        QCOMPARE(documentFieldText(first.at(2), "pages"), QString::fromUtf8("M-1–M-4"));
        QCOMPARE(documentFieldText(first.at(3), "pages"), QStringLiteral("12-15"));
        OtherProgramsFileRows::compareRoundTrip(first, readings.second);
    }
};

CORVANTA_TEST_CLASS(BibtexFilesFromOtherProgramsTest)

#include "tst_BibtexFilesFromOtherPrograms.moc"
