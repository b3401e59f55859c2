/*
 * Feeds PubMed records in tagged lines to the import plug-in and compares the resulting document
 * fields, as text, with expected values. Most cases go from bytes straight to documents through
 * importBytes; one writes a fixture to disk and imports it through a job. The mapping rows each
 * hold a few tagged lines and name the one field to look at, and they also require that no warning
 * is raised. Other cases cover record splitting, the warnings themselves and how the plug-in
 * recognises its format.
 */
#include "common/TestRegistry.h"
#include "importExport/RisReading.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/ImportUtilities.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/PubmedNbibImportPlugin.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class PubmedNbibImportPluginTest : public QObject
{
    Q_OBJECT

    static QList<Document::Pointer> importBytes(const QByteArray &bytes,
                                                QStringList *warnings = nullptr)
    {
        // Cases that don't look at warnings leave the pointer null.
        return importBytesWith<PubmedNbibImportPlugin>(bytes, warnings);
    }

private slots:
    void records_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("two records, one blank line")
                << QByteArray("PMID- 1\nTI  - One\n\nPMID- 2\nTI  - Two\n")
                << QStringList {"One", "Two"};
        QTest::newRow("extra blank lines change nothing")
                << QByteArray("\n\nPMID- 1\nTI  - One\n\n\n\nPMID- 2\nTI  - Two\n\n")
                << QStringList {"One", "Two"};
        // A blank line ends the record whatever follows. The lines after it have no PMID but still
        // form a document of their own, titled "Orphan".
        QTest::newRow("a blank line inside a record splits it")
                << QByteArray("PMID- 1\nTI  - One\n\nAB  - orphan\nTI  - Orphan\n")
                << QStringList {"One", "Orphan"};
        QTest::newRow("CRLF line ends")
                << QByteArray("PMID- 1\r\nTI  - One\r\n\r\nPMID- 2\r\nTI  - Two\r\n")
                << QStringList {"One", "Two"};
    }

    void records()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, titles);
        QStringList read;
        // Collecting the titles in reading order checks the number of records and their order in a
        // single comparison.
        for (const Document::Pointer &document : importBytes(bytes))
            read.append(documentFieldText(document, "title"));
        QCOMPARE(read, titles);
    }

    void mapping_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Continuation lines lose their six-space indent, and each line break becomes a single
        // space.
        QTest::newRow("indented abstract joins with single spaces")
                << QByteArray("AB  - First part\n      second part\n      third.\n") << "abstract"
                << "First part second part third.";
        // The first publication type that maps to a document type decides, while the source type
        // in the next row keeps all the values, joined by a comma and a space.
        QTest::newRow("Journal Article then Review: type")
                << QByteArray("PT  - Journal Article\nPT  - Review\n") << "type"
                << "JournalArticle";
        QTest::newRow("Journal Article then Review: source type")
                << QByteArray("PT  - Journal Article\nPT  - Review\n") << "sourceType"
                << "Journal Article, Review";
        // Review has no document type of its own and is passed over. "BOOK CHAPTER" is matched in
        // spite of its capitals, and the later Book no longer changes the result.
        QTest::newRow("Review then book chapter: the first mapped one")
                << QByteArray("PT  - Review\nPT  - BOOK CHAPTER\nPT  - Book\n") << "type"
                << "BookSection";
        // The expected name is taken from a newly created document, so this row follows the
        // default type if that changes.
        QTest::newRow("Review alone keeps the default type")
                << QByteArray("PT  - Review\n") << "type"
                << QString::fromLatin1(QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(
                           Document::create()->type()));
        QTest::newRow("DP year, month, day") << QByteArray("DP  - 2011 Mar 15\n") << "date"
                                             << "2011-3-15";
        // A part that is missing or is not a month, such as "Spring", becomes 0, so the year alone
        // gives "2011-0-0". Months and days have no leading zero.
        QTest::newRow("DP year and season") << QByteArray("DP  - 2011 Spring\n") << "date"
                                            << "2011-0-0";
        // DEP is written as eight digits, so "20100302" reads as 2010-3-2. It counts only when DP
        // yields no year; in the next row DP has just a year, and that is enough to win.
        QTest::newRow("DP without a year falls back to DEP")
                << QByteArray("DP  - Spring\nDEP - 20100302\n") << "date"
                << "2010-3-2";
        QTest::newRow("DEP not used when DP has a year")
                << QByteArray("DP  - 2011\nDEP - 20100302\n") << "date"
                << "2011-0-0";
        QTest::newRow("AID doi sets the DOI") << QByteArray("AID - 10.1000/x [doi]\n") << "doi"
                                              << "10.1000/x";
        QTest::newRow("AID pii does not") << QByteArray("AID - S0000-1 [pii]\n") << "doi"
                                          << "";
        // Only values marked as doi count, in either letter case: the pii between them is ignored
        // and "[DOI]" replaces the earlier "[doi]".
        QTest::newRow("the last AID doi wins")
                << QByteArray("AID - 10.1/a [doi]\nAID - S0 [pii]\nAID - 10.1/b [DOI]\n") << "doi"
                << "10.1/b";
        // Once full names are present the short AU forms are dropped, so no author appears twice.
        // The text form puts the given name first: "Lee, Ann" becomes "Ann/Lee", with "|" between
        // authors.
        QTest::newRow("FAU beats AU")
                << QByteArray("AU  - Lee A\nFAU - Lee, Ann\nAU  - Roe M\nFAU - Roe, Max\n")
                << "authors"
                << "Ann/Lee|Max/Roe";
        QTest::newRow("AU without FAU") << QByteArray("AU  - Lee, A\nAU  - Roe, M\n") << "authors"
                                        << "A/Lee|M/Roe";
        QTest::newRow("FED beats ED") << QByteArray("ED  - Lee A\nFED - Lee, Ann\n") << "editors"
                                      << "Ann/Lee";
        QTest::newRow("starred MeSH headings")
                << QByteArray("MH  - *Tables/analysis/*statistics\nMH  - Humans\n"
                              "MH  - Chairs/*analysis\n")
                << "keywords"
                << "Chairs|Humans|Tables|analysis|statistics";
        QTest::newRow("PMID") << QByteArray("PMID- 21412345\n") << "pmid"
                              << "21412345";
        QTest::newRow("IS whole") << QByteArray("IS  - 1234-5678 (Print)\n") << "issn"
                                  << "1234-5678 (Print)";
        QTest::newRow("ISBN") << QByteArray("ISBN- 978-3-16\n") << "isbn"
                              << "978-3-16";
        // The expected value comes from the shared page range function, so the row checks that the
        // importer applies it, whatever form it produces.
        QTest::newRow("PG normalised")
                << QByteArray("PG  - 9-1\n") << "pages" << ImportUtilities::convertPageRange("9-1");
        QTest::newRow("JT") << QByteArray("JT  - Journal of Examples\n") << "publication"
                            << "Journal of Examples";
        QTest::newRow("PL") << QByteArray("PL  - England\n") << "country"
                            << "England";
        // Only the issue is compared here; VI is covered by the check that no warning names it.
        QTest::newRow("VI and IP") << QByteArray("VI  - 12\nIP  - 3\n") << "issue"
                                   << "3";
        QTest::newRow("CN") << QByteArray("CN  - Group\n") << "institution"
                            << "Group";
        QTest::newRow("OWN") << QByteArray("OWN - NLM\n") << "owner"
                             << "NLM";
        QTest::newRow("OT beside MeSH headings as keywords")
                << QByteArray("MH  - Humans\nOT  - tidal flats\n") << "keywords"
                << "Humans|tidal flats";
        // Each value gets its own label and line in the note. The AU line adds nothing there, and
        // it raises no warning although FAU replaces it.
        QTest::newRow("AD, AUID and PMC in labelled note lines")
                << QByteArray("FAU - Lee, Ann\nAU  - Lee A\nAD  - Dept of Geology, Oslo\n"
                              "AUID- ORCID: 0000-0001-2345-6789\nPMC - PMC1234567\n")
                << "note"
                << "Author address: Dept of Geology, Oslo\nAuthor ID: ORCID: "
                   "0000-0001-2345-6789\nPMCID: PMC1234567";
        QTest::newRow("importer") << QByteArray("TI  - x\n") << "importer"
                                  << "14";
    }

    // What no field holds is named in one warning, with the records
    // that held it.
    void tagsNotImportedAreCounted()
    {
        // The counts are of records, not lines: GR stands on three lines but in two records, so it
        // is reported with 2 entries. SO is not imported as a field either, yet the warning leaves
        // it out.
        QStringList warnings;
        const QList<Document::Pointer> documents = importBytes(
                "PMID- 1\nTI  - One\nGR  - R01 123/NIH\nTA  - J Ex\nSO  - J Ex. 2001;1:2.\n\n"
                "PMID- 2\nTI  - Two\nGR  - R01 456/NIH\nGR  - R01 789/NIH\n",
                &warnings);
        QCOMPARE(documents.size(), 2);
        QCOMPARE(warnings, QStringList {"Tags not imported: GR (2 entries), TA (1 entry)"});
    }

    void mapping()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QStringList warnings;
        // The leading STAT line is part of every row's record, so the empty warning list below
        // also shows that this tag is passed over silently.
        const QList<Document::Pointer> documents
                = importBytes("STAT- MEDLINE\n" + lines, &warnings);
        QCOMPARE(documents.size(), 1);
        QString text = documentFieldPlainText(documents.at(0), field);
        // Keywords are compared without regard to their order, so the rows must list them sorted.
        // The sort puts capitals before small letters: "Tables" comes before "analysis".
        if (field == QLatin1String("keywords")) {
            QStringList sorted = text.split(QLatin1Char('|'));
            sorted.sort();
            text = sorted.join(QLatin1Char('|'));
        }
        QCOMPARE(text, expected);
        QCOMPARE(warnings, QStringList());
    }

    // A line without a tag ahead of the first tag costs only itself: it is reported with its text
    // and line number, and the record after it is still read.
    void strayLineAtRecordStartIsReported()
    {
        QStringList warnings;
        const QList<Document::Pointer> documents
                = importBytes("stray words\nPMID- 5\nTI  - Kept\n", &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), "title"), QStringLiteral("Kept"));
        QCOMPARE(warnings, QStringList {"RIS entry is not valid: stray words (line 1)"});
    }

    void importsAFileThroughAJob()
    {
        // Has to live until the import is done, since the source file lies in this directory and
        // is removed with it.
        QTemporaryDir dir;
        QFile fixture(":/ris/fixtures/ris/records.nbib");
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // The fixture is a compiled-in resource, so its bytes are first copied to a real file for
        // the job to open.
        const QString path = writeImportSource(QDir(dir.path()), "records.nbib", fixture.readAll());
        PubmedNbibImportPlugin plugin;
        const QList<Document::Pointer> documents = importFileThroughJob(&plugin, path);
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documentFieldText(documents.at(0), "doi"), QStringLiteral("10.1000/example.1"));
        QCOMPARE(documentFieldText(documents.at(0), "pmid"), QStringLiteral("21412345"));
        QCOMPARE(documentFieldText(documents.at(0), "date"), QStringLiteral("2011-3-15"));
        // A middle initial makes a third part between the given and the family name, as in
        // "Bo/R/Muller".
        QCOMPARE(documentFieldText(documents.at(0), "authors"),
                 QStringLiteral("Ann/Lee|Bo/R/Muller"));
        QCOMPARE(documentFieldText(documents.at(1), "date"), QStringLiteral("2011-0-0"));
        QCOMPARE(documentFieldText(documents.at(1), "pmid"), QStringLiteral("21498765"));
    }

    void canImportFrom_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("PMID first") << QByteArray("PMID- 1\nTI  - x\n") << true;
        // The tag has to lie within the first 100 bytes. After 90 spaces "PMID" takes up bytes 90
        // to 93 and is found; after 100 spaces it starts just past the limit, and the file is not
        // claimed.
        QTest::newRow("PMID within 100") << QByteArray(90, ' ') + "PMID- 1\n" << true;
        QTest::newRow("PMID after 100") << QByteArray(100, ' ') + "PMID- 1\n" << false;
        QTest::newRow("no PMID") << QByteArray("TI  - x\n") << false;
    }

    void canImportFrom()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, claimed);
        QCOMPARE(pluginClaims<PubmedNbibImportPlugin>(bytes), claimed);
    }
};

CORVANTA_TEST_CLASS(PubmedNbibImportPluginTest)

#include "tst_PubmedNbibImportPlugin.moc"
