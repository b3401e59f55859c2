// The whole PDF import pipeline (XMP, classifiers, rule-based extractor,
// identifiers) over the held-out sample pages: precision and recall of the
// title and the authors of the documents the PDF plug-in returns, with the
// shipped models, word lists and journal knowledge base.

#include "ExtractionSample.h"
#include "LibraryLoadFixture.h"
#include "common/SourceTree.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "data/search/SqliteSearchEngine.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportFolderJob.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/PdfImportFixture.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"
#include "textExtraction/TestPdf.h"
#include "importExport/ImportJob.h"
#include "importExport/MetadataExtractor.h"
#include "importExport/PdfImportPlugin.h"
#include "shared/settings/Locations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace PdfImportBench {

// The pipeline looks its resource files up in the resource folders; the
// documents folder is one of them.
void linkExtractionResources()
{
    const QDir resources(sourceTreePath(QStringLiteral("resources")));
    for (const char *name : {"word-lists", "generated-svm-models", "journals.sqlite", "journals.csv"}) {
        const QString link = Locations::documentsLocation() + QLatin1Char('/') + QLatin1String(name);
        // QFile::link does not replace an existing name, so a link from an earlier call goes
        // first. Both benchmarks here call this function in the same documents folder.
        QFile::remove(link);
        // The target is absolute because a relative one would be resolved from the folder the link
        // stands in.
        QFile::link(resources.absoluteFilePath(QLatin1String(name)), link);
    }
}

// Hands each sample page straight to the plug-in, without the import manager or a store, and
// scores the title and authors of the first document returned. Pages marked as an unseen layout
// are counted apart from the others.
void BM_PdfImportFieldQuality(benchmark::State &state)
{
    using namespace ExtractionSample;
    const QVector<Page> pages =
            samplePages(sourceTreePath(QStringLiteral("bench/extraction-sample")));
    if (pages.isEmpty()) {
        state.SkipWithError("no extraction sample");
        return;
    }
    Document::initClass();
    linkExtractionResources();
    MetadataExtractor::deleteKnowledgeBase();
    PdfImportPlugin plugin;

    Counts seen;
    Counts unseen;
    for (auto _ : state) {
        // Both counts restart with each pass, so the report describes the last pass and not a sum
        // over repeated ones.
        seen = Counts();
        unseen = Counts();
        for (const Page &page : pages) {
            QFile file(page.path);
            // A page that does not open is never scored, so it enters neither count.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ImportJob::Pointer job(new ImportJob);
            job->setUrl(QUrl::fromLocalFile(page.path));
            const QList<Document::Pointer> documents = plugin.importDocuments(job, &file);
            QString title;
            QStringList authors;
            // With no document returned, the title and authors stay empty and the page is still
            // scored.
            if (!documents.isEmpty()) {
                const Document::Pointer document = documents.first();
                // A default title is one the import filled in for want of a real one, so it is
                // scored as no title.
                if (!MetadataExtractor::isDefaultTitle(
                            document->fieldValue<QString>(Document::TitleField)))
                    title = document->fieldValue<QString>(Document::TitleField);
                // An author is stored as a list of name parts; {"Jane", "Doe"} is scored as "Jane
                // Doe".
                for (const QStringList &name :
                     document->fieldValue<QList<QStringList>>(Document::AuthorsField))
                    authors.append(name.join(QLatin1Char(' ')));
            }
            score(page, title, authors, page.unseenLayout ? &unseen : &seen);
        }
    }
    report(state, QStringLiteral("seen_"), seen);
    report(state, QStringLiteral("unseen_"), unseen);
    MetadataExtractor::deleteKnowledgeBase();
}
BENCHMARK(BM_PdfImportFieldQuality)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace PdfImportBench

// A folder of generated PDFs imported end to end as the folder import does:
// the folder scan, one import job per file on the shared task thread, the
// duplicate search and the library store. In the same run, over the same
// files and pages, pdftotext, and the phases timed one by one.
namespace PdfFolderImportBench {

// Three layouts, 1 to 40 pages; every third with a DOI, every fifth with an
// ISBN on the seventh page (or the first, for short ones), every fourth
// with an XMP packet.
bool writeFolderPdf(const QString &path, int index)
{
    // Index 0 gives 1 page, 39 gives 40 and 40 gives 1 again. BM_PdfFolderImport repeats this
    // formula to choose the page limit for pdftotext, so the two must change together.
    const int pages = index % 40 + 1;
    const QByteArray n = QByteArray::number(index);
    TestPdf pdf;
    for (int page = 1; page <= pages; ++page) {
        pdf.addPage();
        if (page == 1) {
            // The index ends the title in each layout, so no two files print the same title line.
            switch (index % 3) {
            case 0:
                pdf.addLine(72, 730, 18, {{TestPdf::Bold, "Tidal patterns of estuary " + n}});
                pdf.addLine(72, 700, "Margaret Holloway and Walter Kingsley");
                pdf.addLine(72, 685, "Journal of Coastal Botany, Vol. 12, No. 4, 2012, pp. 101-109");
                break;
            case 1:
                pdf.addLine(72, 760, "Proceedings of the Shore Conference 2019");
                pdf.addLine(150, 700, 16, {{TestPdf::Bold, "Sediment and salt study " + n}});
                pdf.addLine(150, 670, "Annabel Leeward");
                pdf.addLine(150, 655, "Northport University");
                break;
            default:
                pdf.addLine(200, 600, 24, {{TestPdf::Bold, "A handbook of dunes " + n}});
                pdf.addLine(200, 560, 14, {{TestPdf::Regular, "Jonathan Smithers"}});
                break;
            }
            // Follows the first layout, whose index is also a multiple of 3. Index 12 is a
            // multiple of 4 as well, so that file prints 10.4321/bench.12 while its XMP packet
            // says 10.4321/xmp.12.
            if (index % 3 == 0)
                pdf.addLine(72, 640, "doi: 10.4321/bench." + n);
        }
        // The baselines run from 600 down to 600 - 18 * 29 = 78, which leaves the foot of the page
        // free for the ISBN at 40.
        for (int line = 0; line < 30; ++line)
            pdf.addLine(72, 600 - 18 * line,
                        "The estuary sediments hold salt and sand in layers of line "
                                + QByteArray::number(line));
        // Index 10 has 11 pages and carries the ISBN on page 7; index 5 has only 6 and carries it
        // on the last. By pipelinePages, 7 pages are read from 31 pages on and 2 below that, so
        // the ISBN is within reach for index 30 (31 pages) but not for index 10.
        if (index % 5 == 0 && page == qMin(7, pages))
            pdf.addLine(72, 40, "ISBN 978-3-16-148410-0");
    }
    // The packet names the same title words and author whatever the layout: index 4 prints
    // "Sediment and salt study 4" but its packet says "Tidal patterns of estuary 4". The one arg
    // call fills both places marked %1.
    if (index % 4 == 0)
        pdf.setXmp(pdfImportXmpPacket(
                QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Tidal patterns "
                               "of estuary %1</rdf:li></rdf:Alt></dc:title><dc:creator><rdf:Seq>"
                               "<rdf:li>Margaret Holloway</rdf:li></rdf:Seq></dc:creator>"
                               "<prism:doi>10.4321/xmp.%1</prism:doi>")
                        .arg(index)));
    return pdf.write(path);
}

// The high-water mark of the whole process so far, including whatever ran earlier in it; it never
// falls. The pdftotext child processes are not part of it. Linux gives ru_maxrss in kilobytes, so
// 512000 becomes 500.
double peakResidentMegabytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The pages the pipeline reads of a PDF with that many pages.
int pipelinePages(int pages)
{
    // A PDF of 30 pages gives 2, one of 31 gives 7.
    return pages < 31 ? 2 : 7;
}

// Writes the PDFs untimed, times the complete import inside the benchmark loop, then runs
// pdftotext and the single phases once each after it. The phases run one file at a time on this
// thread, and their shares are taken against the time of one complete import.
void BM_PdfFolderImport(benchmark::State &state)
{
    const int fileCount = int(state.range(0));
    LibraryLoadFixture::ensureApplication();
    PdfImportBench::linkExtractionResources();
    MetadataExtractor::deleteKnowledgeBase();
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = folder.filePath(QStringLiteral("paper-%1.pdf").arg(i, 4, 10, QLatin1Char('0')));
        if (!writeFolderPdf(path, i)) {
            state.SkipWithError("a PDF was not written");
            return;
        }
        // The position in this list is the index the file was written with; the pdftotext loop
        // derives the page count from it.
        paths.append(path);
    }

    double importSeconds = 0;
    int imported = 0;
    int withDoi = 0;
    int books = 0;
    for (auto _ : state) {
        // Each pass gets its own library, so documents from an earlier pass are neither counted
        // nor met as duplicates. The setup down to the timer is not measured.
        LibraryLoadFixture library(LibraryLoadFixture::Local, 0);
        QScopedPointer<LocalDataStore> store(library.openStore());
        SqliteSearchEngine engine;
        engine.setDataStore(store.data());
        SearchEngineDuplicateFinder finder(&engine, store.data());
        DocumentCopyMovePolicy policy;
        ImportExportManager manager;

        QElapsedTimer timer;
        timer.start();
        QStringList found;
        QEventLoop loop;
        const auto folderJobs = manager.importFolder(folder.path(), false);
        for (const auto &job : folderJobs) {
            QObject::connect(job.data(), QOverload<QStringList>::of(&ScanFolderJob::foundFiles),
                             &loop, [&found](const QStringList &files) { found += files; });
            // Queued, so that a job finishing before exec() is entered still ends the loop: a
            // direct quit() at that point would be lost and the wait would not end. File lists
            // emitted earlier reach the loop first, so they are in found by then.
            QObject::connect(job.data(), &WorkerJob::finished, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
        }
        loop.exec();
        const QList<ImportJob::Pointer> jobs = manager.importFiles(found, false, false);
        ImportJobCollection collection(jobs, store->groupFromId(0), &policy, store.data());
        collection.setDuplicateFinder(&finder);
        QList<Document::Pointer> documents;
        QObject::connect(&collection, &ImportJobCollection::allJobsFinished, &loop,
                         [&](const QList<Document::Pointer> &done) {
                             documents = done;
                             loop.quit();
                         });
        loop.exec();
        importSeconds += timer.nsecsElapsed() / 1e9;
        // Asks the store and not the jobs, so a document that was returned but not stored shows up
        // in the check after the loop.
        imported = store->documentsModifiedSince(QDateTime(), {}).size();
        withDoi = 0;
        books = 0;
        for (const Document::Pointer &document : qAsConst(documents)) {
            withDoi += document->fieldValue<QString>(Document::DoiField).isEmpty() ? 0 : 1;
            books += document->type() == Document::Book ? 1 : 0;
        }
        // Detaches the engine while the store still exists; the store was declared earlier and so
        // is destroyed after the engine.
        engine.setDataStore(nullptr);
    }
    // Marks the run as failed but does not return, so the knowledge base is still deleted further
    // down.
    if (imported != fileCount)
        state.SkipWithError("not every PDF reached the library");

    // The same files and pages through pdftotext.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < fileCount; ++i) {
        QProcess process;
        // Each file starts its own process, so process start-up is part of the pdftotext time.
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-l"), QString::number(pipelinePages(i % 40 + 1)),
                       paths.at(i), QStringLiteral("-")});
        // -1 waits without a limit, where the default gives up after 30 seconds.
        process.waitForFinished(-1);
        process.readAllStandardOutput();
    }
    const double pdftotextSeconds = timer.nsecsElapsed() / 1e9;

    // The phases one by one over the same files.
    double hashSeconds = 0;
    double textSeconds = 0;
    double classifierSeconds = 0;
    double pluginSeconds = 0;
    {
        const QString models = Locations::findResource(QStringLiteral("generated-svm-models/line-classifier.model"));
        // The folder is taken from the one model that was looked up; the other three files are
        // expected beside it.
        const QString modelDir = QFileInfo(models).absolutePath() + QLatin1Char('/');
        const SvmMetadataExtractor classifier(
                {modelDir + QLatin1String("line-classifier.model"), modelDir + QLatin1String("line-classifier.range")},
                {modelDir + QLatin1String("context-classifier.model"),
                 modelDir + QLatin1String("context-classifier.range")});
        // The classifier and the plug-in are built once, outside the timed stretches, and serve
        // all files.
        PdfImportPlugin plugin;
        for (int i = 0; i < fileCount; ++i) {
            QFile file(paths.at(i));
            file.open(QIODevice::ReadOnly);
            timer.restart();
            QCryptographicHash hash(QCryptographicHash::Sha1);
            hash.addData(&file);
            benchmark::DoNotOptimize(hash.result());
            hashSeconds += timer.nsecsElapsed() / 1e9;

            // Hashing read the file to its end, so the extractor needs it rewound.
            file.seek(0);
            timer.restart();
            PdfTextExtractor extractor;
            extractor.setDevice(&file);
            QString text;
            QTextStream out(&text);
            FormatStream formats;
            extractor.extractText(&out, 0, pipelinePages(extractor.pageCount()),
                                  TextExtractor::IncludeRotatedText, &formats);
            // Pushes what the stream still buffers into the string, which the classifier reads
            // next.
            out.flush();
            textSeconds += timer.nsecsElapsed() / 1e9;

            timer.restart();
            benchmark::DoNotOptimize(classifier.extract(text, &formats));
            classifierSeconds += timer.nsecsElapsed() / 1e9;

            file.seek(0);
            ImportJob::Pointer job(new ImportJob);
            job->setUrl(QUrl::fromLocalFile(paths.at(i)));
            timer.restart();
            // Covers text extraction and classification again, as the plug-in does both itself;
            // the shares below allow for that.
            benchmark::DoNotOptimize(plugin.importDocuments(job, &file));
            pluginSeconds += timer.nsecsElapsed() / 1e9;
        }
    }
    MetadataExtractor::deleteKnowledgeBase();

    const double iterations = double(state.iterations());
    const double perImport = importSeconds / iterations;
    // What the plug-in spends beyond text and classifiers: with 10 s for the plug-in, 4 s for text
    // and 3 s for classifiers, 3 s remain. The parts were timed in separate runs, so noise could
    // push the difference below zero.
    const double ruleSeconds = qMax(0.0, pluginSeconds - textSeconds - classifierSeconds);
    // Text and classifiers are already inside the plug-in time and are not subtracted again. For
    // an import of 15 s with 1 s of hashing and the 10 s above, 4 s remain, and the five shares
    // (1, 4, 3, 3 and 4 of 15) add up to 1.
    const double restSeconds = qMax(0.0, perImport - hashSeconds - pluginSeconds);
    state.counters["pdfs_per_second"] = fileCount / perImport;
    state.counters["pdftotext_pdfs_per_second"] = fileCount / pdftotextSeconds;
    // Above 1 the import takes longer than pdftotext on the same files.
    state.counters["ratio_to_pdftotext"] = perImport / pdftotextSeconds;
    state.counters["peak_resident_mb"] = peakResidentMegabytes();
    state.counters["share_hash"] = hashSeconds / perImport;
    state.counters["share_text"] = textSeconds / perImport;
    state.counters["share_classifiers"] = classifierSeconds / perImport;
    state.counters["share_rules_identifiers"] = ruleSeconds / perImport;
    state.counters["share_duplicates_store"] = restSeconds / perImport;
    // This count and the two after it come from the last pass alone.
    state.counters["documents"] = imported;
    state.counters["with_doi"] = withDoi;
    state.counters["books"] = books;
}
BENCHMARK(BM_PdfFolderImport)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace PdfFolderImportBench
