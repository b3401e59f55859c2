// Precision and recall of the title and author classifiers on the held-out
// first pages of bench/extraction-sample (typeset from synthetic records by
// `make extraction-data`), read as the PDF import reads them: the text and
// format stream of the first two pages. Pages of the layout family never seen
// in training are counted apart.

#include "ExtractionSample.h"
#include "common/SourceTree.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "shared/settings/Locations.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace ExtractionQualityBench {

using namespace ExtractionSample;

void BM_TitleAndAuthorQuality(benchmark::State &state)
{
    const QString root = sourceTreePath(QStringLiteral("bench"));
    const QString resources = sourceTreePath(QStringLiteral("resources"));
    const QVector<Page> pages = samplePages(root + QLatin1String("/extraction-sample"));
    if (pages.isEmpty()) {
        state.SkipWithError("no extraction sample");
        return;
    }
    // The extractor reads its word lists from the resource folders.
    const QString wordLists = Locations::documentsLocation() + QLatin1String("/word-lists");
    QFile::remove(wordLists);
    QFile::link(QDir(resources).absoluteFilePath(QStringLiteral("word-lists")), wordLists);
    const QString models = resources + QLatin1String("/generated-svm-models/");
    const SvmMetadataExtractor extractor({models + QLatin1String("line-classifier.model"),
                                          models + QLatin1String("line-classifier.range")},
                                         {models + QLatin1String("context-classifier.model"),
                                          models + QLatin1String("context-classifier.range")});

    Counts seen;
    Counts unseen;
    for (auto _ : state) {
        seen = Counts();
        unseen = Counts();
        for (const Page &page : pages) {
            QFile pdf(page.path);
            if (!pdf.open(QIODevice::ReadOnly))
                continue;
            PdfTextExtractor pdfText;
            pdfText.setDevice(&pdf);
            QString text;
            QTextStream out(&text);
            FormatStream formats;
            pdfText.extractText(&out, 0, 2, {}, &formats);
            out.flush();
            const SvmMetadataExtractor::Result result = extractor.extract(text, &formats);
            score(page, result.title, result.authors, page.unseenLayout ? &unseen : &seen);
        }
    }
    report(state, QStringLiteral("seen_"), seen);
    report(state, QStringLiteral("unseen_"), unseen);
}
BENCHMARK(BM_TitleAndAuthorQuality)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace ExtractionQualityBench
