// A word-processor document's formatting run: 500 citation clusters citing
// 200 documents of a 10,000-document library, in APA with RTF output, from
// the formatter's start to its result (reference checks, formatting, the
// bibliography file), next to the engine formatting the same clusters
// directly.

#include "LibraryLoadFixture.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslStyles.h"
#include "data/DocumentsModel.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/LocalDataStore.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "wordProcessorIntegration/FormattingErrorHandler.h"
#include "wordProcessorIntegration/PluginServer.h"
#include "wordProcessorIntegration/WordProcessorFormatter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The sizes depend on each other: the selection loop steps by 50, and 10000 / 50 gives exactly the
// 200 cited documents. Changing one of them means changing the step too.
const int formatterBenchLibrarySize = 10000;
const int formatterBenchCitedDocuments = 200;
const int formatterBenchClusters = 500;

// Nothing goes wrong in this run; a box would stop the clock.
class FormatterBenchErrorHandler : public FormattingErrorHandler
{
public:
    void reportError(int, const QString &) override { }
    void reportMissingStyle(const QString &) override { }
    // Answers at once with false, so a run can't wait for a person.
    bool confirmManualEdit(const QString &, const QString &) override { return false; }
};

} // namespace

// Builds the clusters once, then times two routes over the same list: a new formatter per run, and
// a direct engine call. Only the formatter's seconds become the benchmark's own time; the engine's
// appear in the counters.
void BM_WordProcessorFormatterRun(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    // Static, so the library is built once per process even if the benchmark function is entered
    // again; the store and model are opened on each entry.
    static LibraryLoadFixture library(LibraryLoadFixture::Local, formatterBenchLibrarySize);
    std::unique_ptr<LocalDataStore> store(library.openStore());
    DocumentsModel model(store.get());
    const QString styleId = QStringLiteral("http://www.zotero.org/styles/apa");
    // SkipWithError only marks the run as failed and doesn't leave the function, hence the return
    // after it.
    if (!CslStyles::instance()->isAvailable(styleId)) {
        state.SkipWithError("APA is not installed");
        return;
    }

    QStringList uuids = store->documentsModifiedSince(QDateTime(), {});
    if (uuids.size() != formatterBenchLibrarySize) {
        state.SkipWithError("the library did not load");
        return;
    }
    // Sorted so that the order in which the store lists the documents has no say in which are
    // cited.
    uuids.sort();
    QList<Document::Pointer> cited;
    // Takes indexes 0, 50, 100 up to 9950. A document that doesn't load has no replacement, so the
    // count check below fails.
    for (int i = 0; i < uuids.size() && cited.size() < formatterBenchCitedDocuments; i += 50) {
        if (const Document::Pointer document = store->documentFromUuid(uuids.at(i)))
            cited.append(document);
    }
    if (cited.size() != formatterBenchCitedDocuments) {
        state.SkipWithError("the cited documents are not in the library");
        return;
    }
    // Most clusters cite one document, every fifth two.
    QList<CitationCluster::Pointer> clusters;
    for (int i = 0; i < formatterBenchClusters; ++i) {
        QList<Document::Pointer> documents {cited.at(i % cited.size())};
        // Cluster 5 cites documents 5 and 38 (5 * 7 + 3). The two indexes never coincide: they
        // would need 6i + 3 to be a multiple of 200, and it is odd.
        if (i % 5 == 0)
            documents.append(cited.at((i * 7 + 3) % cited.size()));
        clusters.append(CitationCluster::Pointer::create(documents, library.account));
    }
    // Set before either route runs, so both work under the same limit.
    Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                          600000);

    PluginServer server(&model, nullptr, library.account, store.get(), nullptr);
    const QSharedPointer<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
    const QSharedPointer<FormattingErrorHandler> handler(new FormatterBenchErrorHandler);
    int results = 0;
    // Construction and setup stay outside the clock, which stops when startFormatting returns. No
    // event loop runs here, so only work done within that call is counted.
    const auto runFormatter = [&] {
        WordProcessorFormatter formatter(finder, &server, &model, library.account,
                                         server.nextConnectionId(), nullptr, store.get(), nullptr);
        formatter.setErrorHandler(handler);
        formatter.setCitationStyle(styleId);
        formatter.setReturnJsonFieldCode(true);
        QObject::connect(&formatter, &WordProcessorFormatter::formattingComplete,
                         [&results](const QString &,
                                    const QVector<WordProcessorFormatter::FormattedCitation> &texts,
                                    const QString &) { results = texts.size(); });
        QElapsedTimer timer;
        timer.start();
        formatter.startFormatting(clusters);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Removed after the time is taken and while the formatter still exists to name the file.
        QFile::remove(formatter.bibliographyFile());
        return seconds;
    };
    int texts = 0;
    const auto runEngine = [&] {
        QElapsedTimer timer;
        timer.start();
        texts = CslStyles::instance()
                        ->formatCitationsAndBibliographyWithStyle(clusters, styleId, CslEngine::Rtf)
                        .size();
        return timer.nsecsElapsed() / 1e9;
    };
    // The engine's first load and first pass over these items are part of
    // neither figure.
    runEngine();

    double formatterSeconds = 0;
    double engineSeconds = 0;
    bool engineFirst = false;
    // With four iterations each order occurs twice: formatter, engine, formatter, engine go first.
    for (auto _ : state) {
        // Each goes first every other time: the processor keeps state from
        // one request to the next.
        if (engineFirst)
            engineSeconds += runEngine();
        const double seconds = runFormatter();
        formatterSeconds += seconds;
        state.SetIterationTime(seconds);
        if (!engineFirst)
            engineSeconds += runEngine();
        engineFirst = !engineFirst;
        // The engine returns one text more than there are clusters, 501 for 500. Leaving by break
        // rather than return lets the setting be removed below.
        if (texts != clusters.size() + 1) {
            state.SkipWithError("the engine did not format every cluster");
            break;
        }
    }
    Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
    // Stays 0 if formattingComplete never fired.
    if (results != clusters.size()) {
        state.SkipWithError("the formatter did not complete");
        return;
    }
    // Mean per iteration: 2 seconds in total over 4 iterations gives 500 ms.
    const double formatterMs = formatterSeconds / double(state.iterations()) * 1000;
    const double engineMs = engineSeconds / double(state.iterations()) * 1000;
    state.counters["formatter_ms"] = formatterMs;
    state.counters["engine_ms"] = engineMs;
    state.counters["formatter_to_engine_ratio"] = formatterMs / engineMs;
    state.counters["clusters"] = results;
}
// Manual time keeps the engine's passes out of the reported figure. Keep the iteration count even,
// or one route goes first more often.
BENCHMARK(BM_WordProcessorFormatterRun)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4)
        ->UseManualTime();
