/*
 * Tests the import of numbered Ovid records, from raw bytes to document fields. Most tests hand
 * bytes to a fresh plug-in through importBytes and compare fields as text, so an expected value is
 * a plain string such as "A/Lee|M/Roe". The tables cover where a record starts and ends, which tag
 * fills which field, and which tag wins when two could. Further tests cover a malformed record, a
 * fixture file imported through a real job, and the check by which the plug-in claims its input.
 * No state is shared between tests.
 */
#include "common/TestRegistry.h"
#include "importExport/RisReading.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/ImportJobFixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class OvidMedlarsImportPluginTest : public QObject
{
    Q_OBJECT

    static QList<Document::Pointer> importBytes(const QByteArray &bytes,
                                                QStringList *warnings = nullptr)
    {
        // The plug-in is made by the template for this call, so nothing carries over from one
        // import to the next.
        return importBytesWith<OvidMedlarsImportPlugin>(bytes, warnings);
    }

    static QStringList titles(const QList<Document::Pointer> &documents)
    {
        QStringList read;
        for (const Document::Pointer &document : documents)
            read.append(documentFieldText(document, "title"));
        return read;
    }

private slots:
    void records_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        // The lines before <1> belong to no record: they give neither a document nor a warning.
        QTest::newRow("three numbered records, header ignored") << QByteArray(
                "Ovid Technologies\nSearch for: x\n\n<1>\nTI  - One\n\n<2>\nTI  - Two\n\n"
                "<3>\nTI  - Three\n") << QStringList {"One", "Two", "Three"};
        // If the spaces kept <2> from being seen as a number line, the list would hold fewer than
        // three titles.
        QTest::newRow("number line with trailing spaces starts a record")
                << QByteArray("<1>\nTI  - One\n\n<2>  \nTI  - Two\n\n<3>\nTI  - Three\n")
                << QStringList {"One", "Two", "Three"};
        // No blank line stands before <2>, so the number line by itself has to end the first
        // record.
        QTest::newRow("record running into the next number line")
                << QByteArray("<1>\nTI  - One\nAU  - Lee A\n<2>\nTI  - Two\nAU  - Roe M\n")
                << QStringList {"One", "Two"};
        // The indented line joins the title with one space, "One" and "continued" giving "One
        // continued". Line ends are mixed on purpose of the row: \n and \r\n occur in the same
        // input.
        QTest::newRow("continuation, then the next number line")
                << QByteArray("<1>\nTI  - One\n  continued\r\n<2>\r\nTI  - Two\r\n")
                << QStringList {"One continued", "Two"};
        QTest::newRow("carriage returns alone end the lines")
                << QByteArray("<1>\rTI  - One\r  continued\r\r<2>\rTI  - Two\rAU  - Lee A\r")
                << QStringList {"One continued", "Two"};
        // Here a label such as Title stands on a line of its own and the indented line below it
        // holds the value, with no tag and dash.
        QTest::newRow("carriage returns alone in the labelled layout")
                << QByteArray("<1>\rTitle\r  One\rAuthors\r  Lee A\r\r<2>\rTitle\r  Two\r")
                << QStringList {"One", "Two"};
        // A blank line does not close a record. The unindented text after it stays in the title,
        // and the break is kept as two newlines.
        QTest::newRow("text after a blank line is the field's next paragraph")
                << QByteArray("<1>\nTI  - One\n\nmore text\n<2>\nTI  - Two\n")
                << QStringList {"One\n\nmore text", "Two"};
    }

    void records()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QStringList warnings;
        // The import runs while this comparison is evaluated, so the warnings are filled by the
        // time the next line checks that there are none.
        QCOMPARE(titles(importBytes(bytes, &warnings)), expected);
        QCOMPARE(warnings, QStringList());
    }

    // The first record keeps its own values; the second is not lost.
    void recordRunningIntoTheNextKeepsBothRecordsValues()
    {
        const QList<Document::Pointer> documents
                = importBytes("<1>\nTI  - One\nAU  - Lee A\n<2>\nTI  - Two\nAU  - Roe M\n");
        // QCOMPARE leaves the function when it fails, which keeps at(1) below from reaching past
        // the end of a shorter list.
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documentFieldText(documents.at(0), "authors"), QStringLiteral("A/Lee"));
        QCOMPARE(documentFieldText(documents.at(1), "authors"), QStringLiteral("M/Roe"));
    }

    void mapping_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("MEDLINE with numeric UI sets the PubMed id")
                << QByteArray("ST  - MEDLINE\nUI  - 21412345\n") << "pmid"
                << "21412345";
        // The ST value contains the word MEDLINE but is not equal to it, so a substring match
        // would wrongly give an id. "0" is the text of a PubMed id that is not set.
        QTest::newRow("other ST gives no PubMed id")
                << QByteArray("ST  - PubMed-not-MEDLINE\nUI  - 21412345\n") << "pmid"
                << "0";
        // The leading digits 2141 must not be taken as a number; one letter spoils the whole
        // value.
        QTest::newRow("non-numeric UI gives no PubMed id")
                << QByteArray("ST  - MEDLINE\nUI  - 2141x\n") << "pmid"
                << "0";
        // FA replaces the AU names instead of adding to them: one author is expected from the two
        // lines, although AU comes first.
        QTest::newRow("FA beats AU") << QByteArray("AU  - Lee A\nFA  - Lee, Ann\n") << "authors"
                                     << "Ann/Lee";
        QTest::newRow("AU without FA") << QByteArray("AU  - Lee, A\nAU  - Roe, M\n") << "authors"
                                       << "A/Lee|M/Roe";
        // The resolver's address is cut off and the escape %2F becomes a slash, so 10.1000/a%2Fb
        // is stored as 10.1000/a/b.
        QTest::newRow("DO with the resolver stores the bare DOI")
                << QByteArray("DO  - https://doi.org/10.1000/a%2Fb\n") << "doi"
                << "10.1000/a/b";
        QTest::newRow("DO resolver in another case")
                << QByteArray("DO  - HTTPS://DOI.ORG/10.1000/x\n") << "doi"
                << "10.1000/x";
        QTest::newRow("bare DO unchanged") << QByteArray("DO  - 10.1000/x\n") << "doi"
                                           << "10.1000/x";
        // The text form is year-month-day with 0 for a part not set. The day 15 is dropped, and YR
        // is ignored once DP can be read.
        QTest::newRow("DP gives year and month")
                << QByteArray("DP  - 2011 Mar 15\nYR  - 1999\n") << "date"
                << "2011-3-0";
        // DP has to begin with the year. "Spring 2011" does not, so even its year is left and YR
        // supplies 2010 with neither month nor day.
        QTest::newRow("DP out of form falls back to YR")
                << QByteArray("DP  - Spring 2011\nYR  - 2010\n") << "date"
                << "2010-0-0";
        QTest::newRow("PT Journal Article") << QByteArray("PT  - Journal Article\n") << "type"
                                            << "JournalArticle";
        QTest::newRow("PT Book through the source type") << QByteArray("PT  - Book\n") << "type"
                                                         << "Book";
        QTest::newRow("PT kept as source type") << QByteArray("PT  - Review\n") << "sourceType"
                                                << "Review";
        QTest::newRow("EL with two links gives two URLs")
                << QByteArray("EL  - https://example.org/one https://example.org/two\n") << "urls"
                << "https://example.org/one|https://example.org/two";
        // The tags stand in the input in the reverse of the expected order, which shows that the
        // order of the URLs follows the tags' rank and not their place in the record.
        QTest::newRow("EL, XL, then UR")
                << QByteArray("UR  - http://c.org/\nXL  - http://b.org/\nEL  - ftp://a.org/x\n")
                << "urls"
                << "ftp://a.org/x|http://b.org/|http://c.org/";
        QTest::newRow("EL resolver link sets the DOI")
                << QByteArray("EL  - https://doi.org/10.1000/from.link\n") << "doi"
                << "10.1000/from.link";
        // Either line could set the DOI, and the one from DO is kept. The row above shows the link
        // being used when DO is absent.
        QTest::newRow("DO beats a resolver link")
                << QByteArray("DO  - 10.1/do\nEL  - https://doi.org/10.1/link\n") << "doi"
                << "10.1/do";
        QTest::newRow("ES, else IL") << QByteArray("IL  - 1111-2222\n") << "issn"
                                     << "1111-2222";
        // IL comes first in the record and still loses to ES.
        QTest::newRow("ES first") << QByteArray("IL  - 1111-2222\nES  - 3333-4444\n") << "issn"
                                  << "3333-4444";
        QTest::newRow("NJ") << QByteArray("NJ  - Journal\n") << "publication"
                            << "Journal";
        QTest::newRow("LG") << QByteArray("LG  - English\n") << "language"
                            << "English";
        QTest::newRow("RIS importer") << QByteArray("TI  - x\n") << "importer"
                                      << "4";
    }

    void mapping()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The rows hold just tag lines; the number line put before them makes them one complete
        // record.
        const QList<Document::Pointer> documents = importBytes("<1>\n" + lines);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), field), expected);
    }

    void badFirstLineSkipsTheRecord()
    {
        QStringList warnings;
        const QList<Document::Pointer> documents
                = importBytes("<1>\nnot a tag\nTI  - skipped\n\n<2>\nTI  - Two\n", &warnings);
        QCOMPARE(titles(documents), QStringList {"Two"});
        QCOMPARE(warnings, QStringList {"RIS entry is not valid: not a tag (line 2)"});
    }

    void importsAFileThroughAJob()
    {
        QTemporaryDir dir;
        QFile fixture(":/ris/fixtures/ris/records.ovid");
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString path = writeImportSource(QDir(dir.path()), "records.txt", fixture.readAll());
        OvidMedlarsImportPlugin plugin;
        // The job reads the file from dir, which is deleted when dir goes out of scope, so dir has
        // to outlive this call.
        const QList<Document::Pointer> documents = importFileThroughJob(&plugin, path);
        QCOMPARE(titles(documents),
                 (QStringList {"A measured effect on tables.", "Second record.", "Third record."}));
        QCOMPARE(documentFieldText(documents.at(0), "doi"), QStringLiteral("10.1000/example.1"));
        QCOMPARE(documentFieldText(documents.at(0), "pmid"), QStringLiteral("21412345"));
        QCOMPARE(documentFieldText(documents.at(1), "pmid"), QStringLiteral("0"));
        // The third record's DOI comes from a link, the first one's is expected in its bare form:
        // both routes are covered by one file.
        QCOMPARE(documentFieldText(documents.at(2), "doi"), QStringLiteral("10.1000/from.link"));
    }

    void canImportFrom_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("number first") << QByteArray("<1>\nTI  - x\n") << true;
        QTest::newRow("white space first") << QByteArray(" <1>\n") << false;
        // The claim is stricter than the import. A header before <1> is skipped when records are
        // read, as the first row of records_data shows, but here the number has to be at the very
        // first byte.
        QTest::newRow("header first") << QByteArray("Ovid\n<1>\n") << false;
    }

    void canImportFrom()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, claimed);
        QCOMPARE(pluginClaims<OvidMedlarsImportPlugin>(bytes), claimed);
    }
};

CORVANTA_TEST_CLASS(OvidMedlarsImportPluginTest)

#include "tst_OvidMedlarsImportPlugin.moc"
