// The whole PDF import pipeline (XMP, classifiers, rule-based extractor,
// identifiers) over the held-out sample pages: precision and recall of the
// title and the authors of the documents the PDF plug-in returns, with the
// shipped models, word lists and journal knowledge base.

#include "ExtractionSample.h"
#include "importExport/ImportJob.h"
#include "importExport/MetadataExtractor.h"
#include "importExport/PdfImportPlugin.h"
#include "shared/settings/Locations.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace PdfImportBench {

// The pipeline looks its resource files up in the resource folders; the
// documents folder is one of them.
void linkExtractionResources()
{
    const QDir resources(QStringLiteral(CORVANTA_BENCH_SOURCE_DIR "/../resources"));
    for (const char *name : {"word-lists", "generated-svm-models", "journals.sqlite", "journals.csv"}) {
        const QString link = Locations::documentsLocation() + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(link);
        QFile::link(resources.absoluteFilePath(QLatin1String(name)), link);
    }
}

void BM_PdfImportFieldQuality(benchmark::State &state)
{
    using namespace ExtractionSample;
    const QVector<Page> pages =
            samplePages(QStringLiteral(CORVANTA_BENCH_SOURCE_DIR "/extraction-sample"));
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
        seen = Counts();
        unseen = Counts();
        for (const Page &page : pages) {
            QFile file(page.path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ImportJob::Pointer job(new ImportJob);
            job->setUrl(QUrl::fromLocalFile(page.path));
            const QList<Document::Pointer> documents = plugin.importDocuments(job, &file);
            QString title;
            QStringList authors;
            if (!documents.isEmpty()) {
                const Document::Pointer document = documents.first();
                if (!MetadataExtractor::isDefaultTitle(
                            document->fieldValue<QString>(Document::TitleField)))
                    title = document->fieldValue<QString>(Document::TitleField);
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
