/*
 * Builds small PDFs, imports them through real jobs and checks the documents, warnings and
 * progress messages that come out. The write functions put a PDF into a temporary folder,
 * downloadedJob wraps its path in a job with a web address, run carries the job out, and
 * importDownloaded joins these steps with the checks common to a successful import. The
 * extractor's knowledge base is shared between imports, so it is dropped before each test; tests
 * that hide resource files depend on that and must remove their folders again.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "importExport/MetadataExtractor.h"
#include "importExport/PdfImportPlugin.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"

#include "endToEnd/ImportedArticle.h"

#include "DocumentFieldText.h"
#include "PdfImportFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// PDFs written here imported through the plug-in in real import jobs on a
// task thread.
class PdfImportPluginTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Differs from the local file URL that downloadedJob also sets, so a test can tell which of
    // the two ends up among a document's URLs.
    const QUrl m_address {QStringLiteral("https://papers.example.org/get?id=42")};

    // Failure is reported as an empty path, because QVERIFY contains a bare return and does not
    // fit a function that returns a value.
    QString write(const QString &name, const TestPdf &pdf)
    {
        const QString path = m_dir.filePath(name);
        return pdf.write(path) ? path : QString();
    }

    // An unreadable file gives the same empty result as an empty one.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A job for a file downloaded from m_address.
    ImportJob::Pointer downloadedJob(PdfImportPlugin *plugin, const QString &path) const
    {
        // The job gets the file unopened and two addresses: m_address is expected among the
        // document's URLs, while the local path set below is expected as the attached file's path.
        const ImportJob::Pointer job = ImportJob::create(plugin, new QFile(path), m_address);
        job->setUrl(QUrl::fromLocalFile(path));
        return job;
    }

    static void run(const ImportJob::Pointer &job)
    {
        // The watchdog is a named local so that it lives until the jobs have run. Callers read the
        // results right after run returns, so it must not return before the job has ended.
        Watchdog watchdog("PDF import");
        runImportJobsOnTaskThread({job});
    }

    // An article page with a DOI and an arXiv id, plus an XMP packet that
    // passes the grading and names a web address.
    QString writeArticle(const QString &name)
    {
        TestPdf pdf;
        addPdfImportArticlePage(&pdf);
        pdf.addLine(72, 560, "doi: 10.1234/jcb.2012.0047");
        pdf.addLine(72, 540, "Preprint arXiv:1207.1234v2");
        // The page prints the journal the XMP packet names.
        pdf.addLine(72, 60, "Published in Coastal Botany, 2012");
        // addLine writes on the page added last, so the second page may be added only after the
        // lines meant for the first.
        pdf.addPageOfLines(5, "second page");
        // The two extra properties show up in the results of an import: the address comes first
        // among the URLs, before the job's own, and the publication name becomes the journal.
        pdf.setXmp(pdfImportXmpPacket(
                pdfImportArticleXmp()
                + QStringLiteral("<prism:url>https://journal.example.org/a/47</prism:url>"
                                 "<prism:publicationName>Coastal Botany</prism:publicationName>")));
        return write(name, pdf);
    }

    // Pages of plain lines, an ISBN on the seventh.
    QString writeBook(const QString &name, int pages)
    {
        TestPdf pdf;
        for (int i = 1; i <= pages; ++i) {
            pdf.addPageOfLines(3, "Chapter text on page " + QByteArray::number(i));
            // The seventh page is the edge of the longer search: in the 31-page row a search that
            // stopped at page six would miss this number.
            if (i == 7)
                pdf.addLine(72, 400, "ISBN 978-3-16-148410-0");
        }
        return write(name, pdf);
    }

    // Imports the file as downloaded from m_address: one document with the
    // importer and the one attached file that every PDF import gives.
    void importDownloaded(const QString &path, Document::Pointer *document, QStringList *warnings)
    {
        // A failed QCOMPARE returns from this function and not from the test that called it.
        // Callers therefore have to check QTest::currentTestFailed() before they use the document,
        // which may still be null.
        PdfImportPlugin plugin;
        const ImportJob::Pointer job = downloadedJob(&plugin, path);
        // The log has to exist before the job runs, or it would miss the signals sent during the
        // run.
        ImportJobSignalLog log(job);
        run(job);
        *warnings = job->warnings();
        // The exact list rules out a second document and a second end signal, and it makes the
        // at(0) below valid.
        QCOMPARE(log.entries(), QStringList({"completed 1", "finished"}));
        *document = log.completedDocuments().at(0);
        QCOMPARE((*document)->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField),
                 DocumentEnums::PdfImporter);
        QCOMPARE((*document)->files().size(), 1);
        QCOMPARE((*document)->files().at(0).hash(), sha1OfImportSource(contents(path)));
        // The attached file keeps the path the PDF was imported from; together with the hash this
        // shows that the original file is attached.
        QCOMPARE((*document)->files().at(0).localFilePath(), path);
    }

    // One of three first pages as publishers' classes set them, without XMP.
    QString writePublisherPage(int layout)
    {
        // The layout number is the one in the table of publisherPagesWithoutXmp_data. Layout 2 has
        // no branch of its own and is the final else; 3 is not drawn here, as the test takes that
        // page from ImportedArticle. A new number without a branch would silently get layout 2.
        TestPdf pdf;
        pdf.addPage();
        if (layout == 0) {
            pdf.addLine(72, 760, 8, {{TestPdf::Regular, "Journal of Hydrology, Vol. 12, No. 4, "
                                                        "Article 101. Publication date: April 2012."}});
            // At size 20 the stamp is larger than the title's 16, so choosing the largest text on
            // the page would give the wrong title.
            pdf.addLine(20, 300, 20, {{TestPdf::Regular, "arXiv:1204.01234v1 [physics.geo-ph] 2 Apr 2012"}},
                        true);
            pdf.addLine(72, 700, 16, {{TestPdf::Bold, "Tidal patterns of estuary grasses"}});
            // Three things have to be undone to get Margaret/Holloway|Walter/Kingsley: the
            // capitals, the asterisk after the first name, and the university that follows on the
            // same line.
            pdf.addLine(72, 680, 9, {{TestPdf::Regular, "MARGARET HOLLOWAY* and WALTER KINGSLEY, "
                                                        "Northport University, United Kingdom"}});
            pdf.addLine(72, 60, 8, {{TestPdf::Regular, "https://doi.org/10.1016/j.jhydrol.2012.04.011"}});
        } else if (layout == 1) {
            pdf.addLine(72, 700, 20, {{TestPdf::Bold, "Sediment transport in coastal wetlands"}});
            // Just a wide gap parts the two names, with no comma or "and". Read as one name, the
            // line would give one author instead of Ann/Lee|Jo/Vik.
            pdf.addLine(72, 670, 11, {{TestPdf::Regular, "Ann Lee          Jo Vik"}});
            pdf.addLine(72, 655, 9, {{TestPdf::Regular, "University of Cape Town, Cape Town"}});
            // The foot packs a book number, a price, a year and a link into one line. The row
            // expects 2019 as the year and the DOI without the link's address.
            pdf.addLine(72, 60, 8, {{TestPdf::Regular, "978-1-7281-0000-0/19/$31.00 (c) 2019 IEEE "
                                                       "http://dx.doi.org/10.1109/ICC.2019.8761234"}});
        } else if (layout == 4) {
            // The stamp's date, 2019, is the year expected, ahead of 2017 and 2018 in the foot.
            pdf.addLine(20, 300, 20, {{TestPdf::Regular, "arXiv:1903.01234v2 [cs.CL] 3 Mar 2019"}},
                        true);
            pdf.addLine(72, 700, 18, {{TestPdf::Bold, "Reed beds of the tidal flats"}});
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Ann Lee and Jo Vik"}});
            pdf.addLine(72, 660, 9, {{TestPdf::Regular, "Northport University"}});
            pdf.addLine(72, 60, 8, {{TestPdf::Regular, "Received 3 May 2017; accepted 9 June 2018. "
                                                       "(c) 2018 the authors"}});
        } else if (layout == 5) {
            // Embedded metadata that lists one author of three and a title
            // short of a letter the page prints.
            pdf.addLine(72, 700, 18, {{TestPdf::Bold, "Schroedinger waves in the tidal flats of northern estuaries"}});
            // The page separates its three names by a comma and by "and"; the embedded metadata
            // below has just the first. The row expects all three, and the title as spelled on the
            // page.
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Ann Lee, Jo Vik and Walter Kingsley"}});
            pdf.addLine(72, 660, 9, {{TestPdf::Regular, "Northport University"}});
            pdf.setXmp(pdfImportXmpPacket(QStringLiteral(
                    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Schrodinger waves in the tidal "
                    "flats of northern estuaries</rdf:li></rdf:Alt></dc:title>"
                    "<dc:creator><rdf:Seq><rdf:li>Ann Lee</rdf:li></rdf:Seq></dc:creator>")));
        } else if (layout == 6) {
            // A journal's banner the journal list lacks, larger than the
            // title; a given name the dictionary also lists as a word.
            pdf.addLine(72, 760, 27, {{TestPdf::Regular, "MARINE FLORA"}});
            // This line gives a volume and an issue but no year. The row expects the year to stay
            // empty, so the 1998 and 2003 cited in the body must not be used for it.
            pdf.addLine(72, 740, 9, {{TestPdf::Regular, "Volume 12, Issue 3"}});
            pdf.addLine(72, 700, 16, {{TestPdf::Bold, "Tidal patterns of the estuary grasses"}});
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Mike Burrows and Jo Vik"}});
            pdf.addLine(72, 660, 9, {{TestPdf::Regular, "Northport University"}});
        } else if (layout == 7) {
            // A conference paper with its class's placeholder venue; the
            // foot names a journal the list holds.
            pdf.addLine(72, 760, 8,
                        {{TestPdf::Regular, "Conference'17, July 2017, Washington, DC, USA"}});
            pdf.addLine(72, 700, 18, {{TestPdf::Bold, "Reed beds of the tidal flats"}});
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Ann Lee and Jo Vik"}});
            pdf.addLine(72, 660, 9, {{TestPdf::Regular, "Northport University"}});
            // The row expects an empty journal although this name is a known one, because the
            // venue line at the head marks a conference paper. The year 2017 comes from that venue
            // line.
            pdf.addLine(72, 60, 8, {{TestPdf::Regular, "ACM Transactions on Graphics"}});
        } else if (layout == 8) {
            // A banner naming the journal, set larger than the title, that
            // the journal list lacks.
            pdf.addLine(72, 760, 24, {{TestPdf::Regular, "The Coastal Botany Journal"}});
            pdf.addLine(72, 700, 16, {{TestPdf::Bold, "Tidal patterns of the estuary grasses"}});
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Ann Lee and Jo Vik"}});
            pdf.addLine(72, 660, 9, {{TestPdf::Regular, "Northport University"}});
            pdf.addLine(72, 60, 8, {{TestPdf::Regular, "(c) 2021 Coastal Press"}});
        } else if (layout == 9) {
            // An open journal the list lacks in the head, the paper's DOI
            // broken over the foot's lines, a cited DOI and a conference's
            // year in the text.
            pdf.addLine(72, 760, 9, {{TestPdf::Regular, "Journal of Open Coastal Education"}});
            pdf.addLine(72, 700, 18, {{TestPdf::Bold, "Reed beds of the tidal flats"}});
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Ann Lee and Jo Vik"}});
            pdf.addLine(72, 660, 9, {{TestPdf::Regular, "Northport University"}});
            // These two lines bring in 2019, 2014 and a complete DOI as false leads. They sit at
            // 220 and 206, below the last body line at 254, so they do not overprint it.
            pdf.addLine(72, 220, 10, {{TestPdf::Regular, "We test the grasses on the benchmark of "
                                                         "the 2019 International Conference"}});
            pdf.addLine(72, 206, 10, {{TestPdf::Regular, "as the tides showed before (Lee et al., "
                                                         "2014, doi:10.1038/505612a) in the marsh"}});
            pdf.addLine(72, 74, 8, {{TestPdf::Regular, "(c) 2021 Coastal Press. DOI: 10.21105/jose"}});
            pdf.addLine(72, 64, 8, {{TestPdf::Regular, ".00123"}});
        } else {
            pdf.addLine(72, 700, 17, {{TestPdf::Bold, "Salt marsh dynamics after storms"}});
            // The digits after the names are affiliation marks and must not become part of them.
            // The line "1 Big Bang Institute, Cape Town" begins with the same mark and must not be
            // read as a third author.
            pdf.addLine(72, 675, 11, {{TestPdf::Regular, "Walter Kingsley 1"}});
            pdf.addLine(72, 660, 11, {{TestPdf::Regular, "Grace Holloway 2"}});
            pdf.addLine(72, 645, 9, {{TestPdf::Regular, "1 Big Bang Institute, Cape Town"}});
            // Journal and date share this line, and the row expects "Water Research" and 2015 from
            // it, without the words before or the date after the name.
            pdf.addLine(72, 60, 8, {{TestPdf::Regular, "Preprint submitted to Water Research    "
                                                       "May 4, 2015"}});
        }
        pdf.addLine(72, 610, 10, {{TestPdf::Bold, "Abstract"}});
        double y = 590;
        // Twenty-five lines, 14 apart, run from 590 down to 590 - 24 * 14 = 254, which leaves the
        // foot of the page free for the layouts' own lines.
        for (int line = 0; line < 25; ++line) {
            pdf.addLine(72, y, 10, {{TestPdf::Regular, line % 5 == 0
                                     ? "as Lee et al. (1998) and the Nobel Prize (2003) showed"
                                     : "the sediments of the marsh hold salt and sand in layers"}});
            y -= 14;
        }
        // Each call writes over the same file, so a path returned earlier then points to the newer
        // page.
        return write(QStringLiteral("publisher.pdf"), pdf);
    }

private slots:
    // QtTest calls init before each test function and before each data row. Without it, models
    // loaded by an earlier import could still be in use when a test hides their files.
    void init() { MetadataExtractor::deleteKnowledgeBase(); }
    // Leaves no knowledge base behind for test classes that run later in the same process.
    void cleanupTestCase() { MetadataExtractor::deleteKnowledgeBase(); }

    void pdfWithoutTextBecomesPlaceholder()
    {
        TestPdf pdf;
        // Pages with no lines stand in for scanned images: the PDF is valid and has pages, but no
        // text to extract.
        pdf.addPageOfLines(0);
        pdf.addPageOfLines(0);
        const QString path = write(QStringLiteral("scan.pdf"), pdf);
        Document::Pointer document;
        QStringList warnings;
        importDownloaded(path, &document, &warnings);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(documentFieldText(document, "type"), QStringLiteral("Generic"));
        // With no text to read, the file's name serves as the title, so the placeholder can still
        // be recognized.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("scan.pdf"));
        QCOMPARE(document->urls(), QList<QUrl>({m_address}));
        // The warning is compared character by character, including the double spaces after
        // "consists" and before "which".
        QCOMPARE(warnings,
                 QStringList(QStringLiteral(
                         "Corvanta was not able to extract the full text or document metadata "
                         "from the PDF. This may be because the PDF is empty or consists  of "
                         "scanned images (as opposed to text information)  which are not yet "
                         "supported.")));
    }

    void pdfWithTextBecomesArticle()
    {
        Document::Pointer document;
        QStringList warnings;
        importDownloaded(writeArticle(QStringLiteral("article.pdf")), &document, &warnings);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(documentFieldText(document, "type"), QStringLiteral("JournalArticle"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Heliotrope gardens of the northern coast"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::PublicationField),
                 QStringLiteral("Coastal Botany"));
        // The label "doi:" is dropped from the stored value, while the arXiv id below keeps both
        // its prefix and its version.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::DoiField),
                 QStringLiteral("10.1234/jcb.2012.0047"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::ArxivIdField),
                 QStringLiteral("arXiv:1207.1234v2"));
        // The job's address comes after the ones the PDF names.
        QCOMPARE(document->urls(),
                 QList<QUrl>({QUrl(QStringLiteral("https://journal.example.org/a/47")),
                              m_address}));
        QVERIFY(warnings.isEmpty());
    }

    // First pages as publishers' classes set them, without XMP: what the
    // import finds comes from the page's layout and text alone.
    void publisherPagesWithoutXmp_data()
    {
        // The number selects the page to draw. An empty string in the other columns means that the
        // field has to be empty, not that it goes unchecked.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("authors");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("doi");
        QTest::addColumn<QString>("pages");

        // One page shows no run of page numbers: its years and volumes are
        // no page range.
        QTest::newRow("names in capitals with marks and affiliation, stamp, doi.org link")
                << 0 << "Tidal patterns of estuary grasses" << "Margaret/Holloway|Walter/Kingsley"
                << "2012" << "Journal of Hydrology" << "10.1016/j.jhydrol.2012.04.011" << "";
        QTest::newRow("names side by side, dx.doi.org link, cited years")
                << 1 << "Sediment transport in coastal wetlands" << "Ann/Lee|Jo/Vik"
                << "2019" << "" << "10.1109/ICC.2019.8761234" << "";
        QTest::newRow("one name a line, submitted to a journal, places and phrases")
                << 2 << "Salt marsh dynamics after storms" << "Walter/Kingsley|Grace/Holloway"
                << "2015" << "Water Research" << "" << "";
        QTest::newRow("arXiv stamp along the margin before copyright and accepted years")
                << 4 << "Reed beds of the tidal flats" << "Ann/Lee|Jo/Vik" << "2019" << "" << ""
                << "";
        QTest::newRow("partial embedded metadata gives way to the page")
                << 5 << "Schroedinger waves in the tidal flats of northern estuaries" << "Ann/Lee|Jo/Vik|Walter/Kingsley"
                << "" << "" << "" << "";
        QTest::newRow("a banner larger than the title, a given name that is also a word")
                << 6 << "Tidal patterns of the estuary grasses"
                << "Mike/Burrows|Jo/Vik"
                << ""
                << "MARINE FLORA"
                << ""
                << "";
        QTest::newRow("a journal on a conference paper with its class's placeholder venue")
                << 7 << "Reed beds of the tidal flats"
                << "Ann/Lee|Jo/Vik"
                << "2017"
                << ""
                << ""
                << "";
        QTest::newRow("a journal's banner larger than the title, the list lacks it")
                << 8 << "Tidal patterns of the estuary grasses" << "Ann/Lee|Jo/Vik" << "2021"
                << "The Coastal Botany Journal" << "" << "";
        QTest::newRow("an open journal in the head, the DOI broken in the foot, cited DOI and year")
                << 9 << "Reed beds of the tidal flats" << "Ann/Lee|Jo/Vik" << "2021"
                << "Journal of Open Coastal Education" << "10.21105/jose.00123" << "";
        // The title is taken from ImportedArticle, which also writes this page, so the two cannot
        // drift apart.
        QTest::newRow("running head of a journal the knowledge base lacks")
                << 3 << ImportedArticle::title() << "Margaret/Holloway|Walter/Kingsley" << "2012"
                << "Journal of Coastal Botany" << "" << "";
    }

    void publisherPagesWithoutXmp()
    {
        QFETCH(int, layout);
        QFETCH(QString, title);
        QFETCH(QString, authors);
        QFETCH(QString, year);
        QFETCH(QString, journal);
        QFETCH(QString, doi);
        QFETCH(QString, pages);

        Document::Pointer document;
        QStringList warnings;
        if (layout == 3) {
            // ImportedArticle writes the file itself, so this branch bypasses writePublisherPage,
            // where 3 would give the wrong page.
            const QString path = m_dir.filePath(QStringLiteral("article.pdf"));
            QVERIFY(ImportedArticle::write(path));
            importDownloaded(path, &document, &warnings);
        } else {
            importDownloaded(writePublisherPage(layout), &document, &warnings);
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(documentFieldText(document, "title"), title);
        QCOMPARE(documentFieldText(document, "authors"), authors);
        QCOMPARE(documentFieldText(document, "year"), year);
        QCOMPARE(documentFieldText(document, "publication"), journal);
        QCOMPARE(documentFieldText(document, "doi"), doi);
        QCOMPARE(documentFieldText(document, "pages"), pages);
    }

    // A title of one word over a name in capitals: the page's layout and the
    // rule-based extractor take no single word for a title (they take the
    // name line), the line classifier reads the title from its type. Without
    // the classifier's models the title is the name line.
    // A one-word title: the line classifier reads it, and so does the
    // layout rule where the classifier's model is missing.
    void oneWordTitleWithAndWithoutTheClassifier()
    {
        TestPdf pdf;
        pdf.addPage();
        pdf.addLine(72, 700, 20, {{TestPdf::Bold, "Heliotropes"}});
        pdf.addLine(72, 675, 11, {{TestPdf::Regular, "ANN LEE"}});
        pdf.addLine(72, 650, 9, {{TestPdf::Regular, "Northport"}});
        double y = 625;
        for (int line = 0; line < 8; ++line, y -= 25)
            pdf.addLine(72, y, 10, {{TestPdf::Regular, "the sediments of the marsh hold salt and sand in layers"}});
        const QString path = write(QStringLiteral("heliotropes.pdf"), pdf);

        Document::Pointer document;
        QStringList warnings;
        importDownloaded(path, &document, &warnings);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(documentFieldText(document, "title"), QStringLiteral("Heliotropes"));

        // A file in the documents folder is looked up before the program's own, so whatever stands
        // at this path hides the line model.
        const QDir shadows(Locations::documentsLocation());
        const QString model
                = shadows.filePath(ShippedResources::path(ShippedResources::LineClassifierModel));
        // mkpath makes a folder under the model's file name, and a folder cannot be read as a
        // model file.
        QVERIFY(QDir().mkpath(model));
        // The first import has loaded the model. Unless it is dropped here, the second import
        // could go on using it and the folder would have no effect.
        MetadataExtractor::deleteKnowledgeBase();
        importDownloaded(path, &document, &warnings);
        // The folder goes before the check for failure, so a failed import cannot leave it behind
        // to hide the model from later tests. Note that this removes the model's parent folder
        // with everything in it.
        QDir(QFileInfo(model).absolutePath()).removeRecursively();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(documentFieldText(document, "title"), QStringLiteral("Heliotropes"));
    }

    void fullRunReportsEveryStep()
    {
        const QString path = writeArticle(QStringLiteral("steps.pdf"));
        PdfImportPlugin plugin;
        const ImportJob::Pointer job = downloadedJob(&plugin, path);
        // Has to be connected before the run to catch the first message.
        PdfImportProgressLog progress(job);
        run(job);

        // The message names the step that runs next; the last field step
        // keeps its own, and the identifier phase adds one more.
        QCOMPARE(progress.entries(),
                 QStringList({"Extracting title 1/16", "Extracting publication date 2/16",
                              "Extracting journal 3/16", "Extracting volume and issue 4/16",
                              "Extracting page numbers 5/16", "Extracting keywords 6/16",
                              "Extracting publisher 7/16", "Extracting URLs 8/16",
                              "Extracting type 9/16", "Extracting edition 10/16",
                              "Extracting genre 11/16", "Extracting ISSN 12/16",
                              "Extracting abstract 13/16", "Extracting abstract 14/16",
                              "Extracting DOI 15/16"}));
        QCOMPARE(plugin.steps(), 16);
    }

    void identifiersOnlyLeavesTheOtherFields()
    {
        const QString path = writeArticle(QStringLiteral("identifiers.pdf"));
        PdfImportPlugin plugin;
        plugin.setExtractionMode(MetadataExtractor::IdentifiersOnly);
        const ImportJob::Pointer job = downloadedJob(&plugin, path);
        PdfImportProgressLog progress(job);
        ImportJobSignalLog log(job);
        run(job);

        // The total stays at 16 in this mode too, although a single message is sent.
        QCOMPARE(progress.entries(), QStringList({"Extracting DOI 1/16"}));
        // value(0) gives a null pointer for an empty list, so a missing document fails in the next
        // line instead of crashing here.
        const Document::Pointer document = log.completedDocuments().value(0);
        QVERIFY(document);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::DoiField),
                 QStringLiteral("10.1234/jcb.2012.0047"));
        QCOMPARE(documentFieldText(document, "type"), QStringLiteral("JournalArticle"));
        // Compared with the title of a fresh document rather than a literal, so the check holds
        // whatever the default title is in the current language.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 Document::create()->fieldValue<QString>(DocumentEnums::TitleField));
        QVERIFY(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField).isEmpty());
        QVERIFY(document->fieldValue<QString>(DocumentEnums::PublicationField).isEmpty());
        // Only the job's address: the XMP one was never read.
        QCOMPARE(document->urls(), QList<QUrl>({m_address}));
    }

    void cancelInStepSevenGivesNoDocument()
    {
        const QString path = writeArticle(QStringLiteral("cancel.pdf"));
        PdfImportPlugin plugin;
        const ImportJob::Pointer job = downloadedJob(&plugin, path);
        // The second argument makes the log cancel the job at its seventh message, in the middle
        // of the run.
        PdfImportProgressLog progress(job, 7);
        ImportJobSignalLog log(job);
        run(job);

        // Exactly seven entries show that no further step was announced after the cancel.
        QCOMPARE(progress.entries().size(), 7);
        QCOMPARE(progress.entries().last(), QStringLiteral("Extracting publisher 7/16"));
        QVERIFY(log.completedDocuments().isEmpty());
        QVERIFY(job->documents().isEmpty());
        // A canceled import is silent: it gives neither the placeholder document nor the warning
        // of a PDF without text.
        QVERIFY(job->warnings().isEmpty());
    }

    void canceledJobGivesNoDocument()
    {
        const QString path = writeArticle(QStringLiteral("canceled.pdf"));
        PdfImportPlugin plugin;
        const ImportJob::Pointer job = downloadedJob(&plugin, path);
        // The job is canceled before it starts, and importDocuments is then called directly on
        // this thread. The device is opened here because no job run does it.
        job->cancel();
        QFile device(path);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QVERIFY(plugin.importDocuments(job, &device).isEmpty());
    }

    void longPdfWithIsbnBecomesBook_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("type");
        // The number is on page 7 in both rows. With 31 pages it is within the seven searched, is
        // stored without hyphens and makes the document a book; with 30 the search ends at page 2,
        // so the field stays empty and the type stays an article.
        QTest::newRow("31 pages: seven searched") << 31 << "9783161484100" << "Book";
        QTest::newRow("30 pages: two searched") << 30 << "" << "JournalArticle";
    }

    void longPdfWithIsbnBecomesBook()
    {
        QFETCH(int, pages);
        QFETCH(QString, isbn);
        QFETCH(QString, type);
        // The page count in the name gives each row its own file.
        const QString path = writeBook(QStringLiteral("book%1.pdf").arg(pages), pages);
        PdfImportPlugin plugin;
        const QList<Document::Pointer> documents = importFileThroughJob(&plugin, path);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.at(0)->fieldValue<QString>(DocumentEnums::IsbnField), isbn);
        QCOMPARE(documentFieldText(documents.at(0), "type"), type);
    }

    void isbnOnFirstPageOfThirtyKeepsType()
    {
        TestPdf pdf;
        pdf.addPageOfLines(3, "Front matter");
        pdf.addLine(72, 400, "ISBN 978-3-16-148410-0");
        // Twenty-nine pages follow the first, for 30 in total, the longest PDF that still gets the
        // short search.
        for (int i = 2; i <= 30; ++i)
            pdf.addPageOfLines(2, "Body");
        PdfImportPlugin plugin;
        const QList<Document::Pointer> documents
                = importFileThroughJob(&plugin, write(QStringLiteral("front.pdf"), pdf));
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.at(0)->fieldValue<QString>(DocumentEnums::IsbnField),
                 QStringLiteral("9783161484100"));
        // The number is on page 1 and is found, yet the type does not change. Becoming a book
        // takes more than 30 pages as well as an ISBN.
        QCOMPARE(documentFieldText(documents.at(0), "type"), QStringLiteral("JournalArticle"));
    }

    // Folders named as the line model and the journals database stand in the
    // documents folder, before the program's own files, so neither can be
    // read.
    void unreadableResourceFilesAreLoggedNotFatal()
    {
        const QDir shadows(Locations::documentsLocation());
        const QString model
                = shadows.filePath(ShippedResources::path(ShippedResources::LineClassifierModel));
        const QString journals
                = shadows.filePath(ShippedResources::path(ShippedResources::JournalsDatabase));
        QVERIFY(QDir().mkpath(model) && QDir().mkpath(journals));
        // Capturing starts before the import, since the messages are logged while the files are
        // being loaded.
        LogCapture log;
        PdfImportPlugin plugin;
        QStringList signalLog;
        // The files are read during this import because init has dropped the knowledge base; with
        // one already loaded, nothing would be logged.
        const QList<Document::Pointer> documents = importFileThroughJob(
                &plugin, writeArticle(QStringLiteral("resources.pdf")), &signalLog);
        // Both folders are removed before the first check, as a failing QCOMPARE returns at once
        // and would leave them in the way of later tests. For the model the parent folder is
        // removed, for the journals just the folder made here.
        QDir(QFileInfo(model).absolutePath()).removeRecursively();
        QDir(journals).removeRecursively();
        QCOMPARE(signalLog, QStringList({"completed 1", "finished"}));
        QCOMPARE(documents.size(), 1);
        QVERIFY2(log.text().contains(QLatin1String("Could not load independent line model file")),
                 qPrintable(log.text()));
        QVERIFY(log.text().contains(QLatin1String("Cannot open journals database.")));
    }

    void signatureInFirstKilobyteIsPdf_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("at the start") << QByteArray("%PDF-1.7\nrest") << true;
        // The four bytes of the signature have to fit within the first 1024: 1020 + 4 = 1024 just
        // does, while 1021 + 4 = 1025 in the next row leaves the last letter outside.
        QTest::newRow("after 1020 bytes") << QByteArray(1020, 'x') + "%PDF" << true;
        QTest::newRow("after 1021 bytes") << QByteArray(1021, 'x') + "%PDF" << false;
        QTest::newRow("three bytes") << QByteArray("%PD") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // The text contains "PDF" but no percent sign before it, so the letters alone are not
        // enough.
        QTest::newRow("no signature") << QByteArray("plain text, no PDF") << false;
    }

    void signatureInFirstKilobyteIsPdf()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, pdf);
        // The buffer reads straight from content, which therefore has to outlive it.
        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(PdfImportPlugin().canImportFrom(&buffer), pdf);
    }
};

CORVANTA_TEST_CLASS(PdfImportPluginTest)
#include "tst_PdfImportPlugin.moc"
