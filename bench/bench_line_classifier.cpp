// The line classifiers' cost on real layouts and the PDF import's time
// against pdftotext -l 2, paper by paper, over an evaluation set's folder
// (CORVANTA_EVALUATION_SET, default build/extraction-eval; the real papers
// of build/real-papers work the same way).
//
// BM_LineClassifierCost: the least of five runs of the classifiers on each
// paper's first two pages (text and format runs read once), their mean over
// the papers, and the lines on which the dense RBF prediction and libsvm's
// own differ (0 when the two agree). With CORVANTA_EVALUATION_VERBOSE set it
// prints each paper's classifier title and authors.
// BM_PdfImportAgainstPdftotext: per paper the least of three imports and of
// three pdftotext runs, taken in turn; the median of their ratios.

#include "EvaluationSetFolder.h"
#include "newMetadataExtraction/ClassifierAgreement.h"
#include "importExport/ImportJob.h"
#include "importExport/MetadataExtractor.h"
#include "importExport/PdfImportPlugin.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "shared/settings/ShippedResources.h"
#include "textExtraction/FormatStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <iostream>

#include <benchmark/benchmark.h>

namespace PdfImportBench {
// Both benchmarks call this after the check for papers and before their timed loop, so a skipped
// run never reaches it.
void linkExtractionResources();
}

namespace LineClassifierBench {

// Takes the first tab-separated field of each row as a file name. A row that starts with '#', does
// not end in lower-case ".pdf" or names a file not in the folder is passed over silently, so a
// header row does no harm. Row order is kept, and a name listed twice is measured twice.
QStringList setPapers(const QString &folder)
{
    QStringList papers;
    QFile truth(folder + QLatin1String("/truth.tsv"));
    // A folder without a readable truth.tsv gives the same empty list as one without papers, and
    // the callers skip on it.
    if (!truth.open(QIODevice::ReadOnly | QIODevice::Text))
        return papers;
    while (!truth.atEnd()) {
        const QString line = QString::fromUtf8(truth.readLine());
        // readLine() keeps the line break; in a row with no tab it would end the name and defeat
        // the ".pdf" test but for trimmed().
        const QString name = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        if (!line.startsWith(QLatin1Char('#')) && name.endsWith(QLatin1String(".pdf"))
            && QFile::exists(folder + QLatin1Char('/') + name))
            papers << folder + QLatin1Char('/') + name;
    }
    return papers;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 1, 2, 4, 9 gives 3. No values give 0.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

LibSvmModelInfo shippedModel(ShippedResources::Resource model, ShippedResources::Resource range)
{
    return {ShippedResources::find(model), ShippedResources::find(range)};
}

void BM_LineClassifierCost(benchmark::State &state)
{
    const QString folder = evaluationSetFolder();
    const QStringList papers = setPapers(folder);
    if (papers.isEmpty()) {
        skipWithoutEvaluationSet(state, folder);
        return;
    }
    PdfImportBench::linkExtractionResources();
    const LibSvmModelInfo line = shippedModel(ShippedResources::LineClassifierModel,
                                              ShippedResources::LineClassifierRange);
    const LibSvmModelInfo context = shippedModel(ShippedResources::ContextClassifierModel,
                                                 ShippedResources::ContextClassifierRange);
    // Built once, outside the timed runs, so the cost per paper holds classification and not the
    // set-up of the extractor.
    const SvmMetadataExtractor extractor(line, context);
    const bool verbose = qEnvironmentVariableIsSet("CORVANTA_EVALUATION_VERBOSE");
    double leastSum = 0;
    int differing = 0;
    for (auto _ : state) {
        // Started afresh in each iteration, so the counters describe the last pass over the
        // papers, not a sum of passes.
        leastSum = 0;
        differing = 0;
        for (const QString &paper : papers) {
            // One stream per paper: pagesText() fills it with the runs that belong to this text,
            // and both the timed runs and the comparison read it.
            FormatStream formats;
            const QString text = ClassifierAgreement::pagesText(paper, &formats);
            // A start value above any real run (1e9 ms is over eleven days), so the first run
            // replaces it.
            double least = 1e9;
            SvmMetadataExtractor::Result found;
            // Interruptions and cold caches only add time, so the least run is nearest the
            // classifiers' own cost.
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer timer;
                timer.start();
                found = extractor.extract(text, &formats);
                least = std::min(least, timer.nsecsElapsed() / 1e6);
            }
            leastSum += least;
            // Kept after the timed runs, so libsvm's own predictions do not count in the cost.
            differing += ClassifierAgreement::linesUnlikeLibSvm(extractor, line, context, text, formats);
            // Goes to standard error, apart from the report on standard output. simplified() folds
            // line breaks in the title, which keeps its row whole.
            if (verbose)
                std::cerr << qPrintable(QStringLiteral("%1\t%2\t%3\n")
                                                .arg(QFileInfo(paper).fileName(),
                                                     found.authors.join(QLatin1Char(';')),
                                                     found.title.simplified()));
        }
    }
    state.counters["papers"] = papers.size();
    // The early return on an empty list keeps this from dividing by zero.
    state.counters["classifier_ms_per_paper"] = leastSum / papers.size();
    state.counters["lines_unlike_libsvm"] = differing;
}
BENCHMARK(BM_LineClassifierCost)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PdfImportAgainstPdftotext(benchmark::State &state)
{
    const QString folder = evaluationSetFolder();
    const QStringList papers = setPapers(folder);
    if (papers.isEmpty()) {
        skipWithoutEvaluationSet(state, folder);
        return;
    }
    Document::initClass();
    PdfImportBench::linkExtractionResources();
    // Dropped here and again after the loop, so that no knowledge base from earlier work in the
    // process is used and none is left behind.
    MetadataExtractor::deleteKnowledgeBase();
    PdfImportPlugin plugin;
    QVector<double> ratios;
    QVector<double> imports;
    QVector<double> pdftotexts;
    for (auto _ : state) {
        ratios.clear();
        imports.clear();
        pdftotexts.clear();
        for (const QString &paper : papers) {
            double import = 1e9;
            double pdftotext = 1e9;
            // Taking turns lets a slow spell of the machine fall on both sides. Set-up done only
            // by a first import drops out of the least of three.
            for (int run = 0; run < 3; ++run) {
                QFile file(paper);
                // If the first open fails, both times stay at 1e9 and the check below leaves the
                // paper out.
                if (!file.open(QIODevice::ReadOnly))
                    break;
                ImportJob::Pointer job(new ImportJob);
                job->setUrl(QUrl::fromLocalFile(paper));
                QElapsedTimer timer;
                timer.start();
                plugin.importDocuments(job, &file);
                import = std::min(import, timer.nsecsElapsed() / 1e6);

                QProcess process;
                // Restarted before start(), so pdftotext's time includes launching the process,
                // its exit and collecting its output.
                timer.restart();
                process.start(QStringLiteral("pdftotext"),
                              {QStringLiteral("-l"), QStringLiteral("2"), paper, QStringLiteral("-")});
                process.waitForFinished(-1);
                process.readAllStandardOutput();
                pdftotext = std::min(pdftotext, timer.nsecsElapsed() / 1e6);
            }
            // The three lists grow together, so the same index means the same paper in each.
            if (import < 1e9 && pdftotext > 0) {
                imports << import;
                pdftotexts << pdftotext;
                ratios << import / pdftotext;
            }
        }
    }
    MetadataExtractor::deleteKnowledgeBase();
    // Counts the papers that gave a ratio, which can be fewer than the folder lists.
    state.counters["papers"] = ratios.size();
    state.counters["import_ms_median"] = median(imports);
    state.counters["pdftotext_ms_median"] = median(pdftotexts);
    // Not the ratio of the two medians above: imports of 10, 20, 90 ms against 10, 5, 30 ms give
    // ratios 1, 4, 3 and a median of 3, while the medians give 20 / 10 = 2.
    state.counters["ratio_to_pdftotext_median"] = median(ratios);
}
BENCHMARK(BM_PdfImportAgainstPdftotext)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace LineClassifierBench
