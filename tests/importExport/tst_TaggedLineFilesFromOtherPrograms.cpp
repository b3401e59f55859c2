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
    void initTestCase() { QVERIFY(m_rows.isValid()); }

    void ris_data()
    {
        OtherProgramsFileRows::addColumns();
        QTest::newRow("unknown tags end the field before them")
                << QByteArray("TY  - JOUR\nTI  - A title\nDO  - 10.1000/xyz\n"
                              "LK  - http://example.org/link\nA4  - Funder, Big\n"
                              "AU  - Lee, Ann\nSE  - Section 3\nTT  - Translated\n"
                              "J9  - J ABBR\nAI  - x\nWE  - y\nJF  - Journal\nER  - \n")
                << 1
                << QStringList {"0 title=A title", "0 doi=10.1000/xyz", "0 authors=Ann/Lee",
                                "0 publication=Journal"}
                << "RIS tag LK is not recognised";
        QTest::newRow("record without ER does not take the next")
                << QByteArray("TY  - JOUR\nTI  - First\nAU  - Lee, Ann\n"
                              "TY  - BOOK\nTI  - Second\nER  - \n")
                << 2
                << QStringList {"0 title=First", "0 authors=Ann/Lee", "1 title=Second",
                                "1 type=Book"}
                << "before line 4 has no 'ER' tag";
        QTest::newRow("PY wins over an earlier access date")
                << QByteArray("TY  - JOUR\nY2  - 2020/05/01\nPY  - 2013\nER  - \n") << 1
                << QStringList {"0 date=2013-0-0"} << QString();
        QTest::newRow("month and day from DA of the same year")
                << QByteArray("TY  - JOUR\nPY  - 2013\nDA  - 2013/06/07\nER  - \n") << 1
                << QStringList {"0 date=2013-6-7"} << QString();
        QTest::newRow("date only in DA") << QByteArray("TY  - JOUR\nDA  - 2019/04/12\nER  - \n")
                                         << 1 << QStringList {"0 date=2019-4-12"} << QString();
        QTest::newRow("DOI given as a resolver link")
                << QByteArray("TY  - JOUR\nDO  - http://dx.doi.org/10.1371/journal.pone.0175947\n"
                              "ER  - \n")
                << 1 << QStringList {"0 doi=10.1371/journal.pone.0175947"} << QString();
        QTest::newRow("single article number in SP and EP")
                << QByteArray("TY  - JOUR\nSP  - e0175947\nEP  - e0175947\nER  - \n") << 1
                << QStringList {"0 pages=e0175947"} << QString();
        QTest::newRow("empty author line is no person")
                << QByteArray("TY  - JOUR\nAU  - \nAU  - Lee, Ann\nER  - \n") << 1
                << QStringList {"0 authors=Ann/Lee"} << QString();
    }

    void ris() { m_rows.checkRow<RisImportPlugin>(QStringLiteral("ris")); }

    void nbib_data()
    {
        OtherProgramsFileRows::addColumns();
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
    }

    void ovid() { m_rows.checkRow<OvidMedlarsImportPlugin>(QStringLiteral("txt")); }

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
        QTest::newRow("RIS") << QByteArray("TY  - JOUR\nTI  - x\nER  - \n") << false;
    }

    void ovidFoundByItsRecordLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, claimed);
        QCOMPARE(pluginClaims<OvidMedlarsImportPlugin>(bytes), claimed);
    }

    void risRoundTrip()
    {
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
                  "PY  - 1990\nSP  - 123\nEP  - 145\nER  - \n";
        const auto readings
                = m_rows.roundTrip<RisImportPlugin, RisExportPlugin>(ris, QStringLiteral("ris"));
        const QList<Document::Pointer> &first = readings.first;
        QCOMPARE(first.size(), 2);
        QCOMPARE(documentFieldText(first.at(0), "pages"), QStringLiteral("e0175947"));
        QCOMPARE(documentFieldText(first.at(0), "date"), QStringLiteral("2019-4-12"));
        QCOMPARE(documentFieldText(first.at(0), "doi"),
                 QStringLiteral("10.1371/journal.pone.0175947"));
        QCOMPARE(documentFieldText(first.at(1), "pages"), QStringLiteral("123-145"));
        OtherProgramsFileRows::compareRoundTrip(first, readings.second);
    }
};

CORVANTA_TEST_CLASS(TaggedLineFilesFromOtherProgramsTest)

#include "tst_TaggedLineFilesFromOtherPrograms.moc"
