// A generated BibTeX file of 10,000 entries imported through the BibTeX
// import plug-in, next to a plain read of the same file (the bytes read and
// split at each "@", no objects built): entries per second of both, and the
// process's peak resident memory after the import.

#include "data/Document.h"
#include "importExport/BibtexImportPlugin.h"
#include "ImportPluginBenchRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

const int bibtexBenchEntryCount = 10000;

// Typical fields, three authors with LaTeX accents, keywords and a macro.
QByteArray bibtexBenchEntry(int index)
{
    const QByteArray number = QByteArray::number(index);
    return "@article{Lee" + number
            + ",\n"
              "  author = {Lee, Ann and M{\\\"u}ller, Bo R. and Garc{\\'\\i}a D{\\'\\i}az, "
              "Carla},\n"
              "  title = {A Study of Typical Record "
            + number
            + " in a {Library}},\n"
              "  journal = jex,\n"
              "  year = {"
            + QByteArray::number(1990 + index % 30)
            + "},\n"
              "  month = mar,\n"
              "  volume = {"
            + QByteArray::number(index % 90 + 1)
            + "},\n"
              "  number = {"
            + QByteArray::number(index % 12 + 1)
            + "},\n"
              "  pages = {"
            + QByteArray::number(index % 500) + "--" + QByteArray::number(index % 500 + 12)
            + "},\n"
              "  doi = {10.1000/example."
            + number
            + "},\n"
              "  keywords = {measurement, effect, topic "
            + QByteArray::number(index % 40)
            + "},\n"
              "  abstract = {Sentence "
            + number
            + " of an abstract about a measured effect on "
              "caf{\\'e} tables, with $\\alpha$ and 5\\% of the samples.}\n"
              "}\n\n";
}

const QString &bibtexBenchFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString filePath = dir.filePath(QStringLiteral("bench.bib"));
        QFile file(filePath);
        file.open(QIODevice::WriteOnly);
        file.write("@string{jex = \"Journal of Examples\"}\n\n");
        for (int i = 0; i < bibtexBenchEntryCount; ++i)
            file.write(bibtexBenchEntry(i));
        return filePath;
    }();
    return path;
}

void bibtexBenchCounters(benchmark::State &state)
{
    state.counters["entries_per_second"] = benchmark::Counter(
            double(state.iterations()) * bibtexBenchEntryCount, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = double(QFile(bibtexBenchFile()).size());
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = double(usage.ru_maxrss) / 1024.0;
}

// The reference: the file read and split at each "@", nothing more.
void BM_ReadBibtexFilePlain(benchmark::State &state)
{
    const QString &path = bibtexBenchFile();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return;
        }
        const QList<QByteArray> pieces = file.readAll().split('@');
        if (pieces.size() != bibtexBenchEntryCount + 2) {
            state.SkipWithError("the file does not split");
            return;
        }
        benchmark::DoNotOptimize(pieces);
    }
    bibtexBenchCounters(state);
}
BENCHMARK(BM_ReadBibtexFilePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole import: parsing, macros, LaTeX decoding and one document each.
void BM_ImportBibtexFile(benchmark::State &state)
{
    BibtexImportPlugin plugin;
    if (runImportPluginBenchmark(state, plugin, bibtexBenchFile(), bibtexBenchEntryCount))
        bibtexBenchCounters(state);
}
BENCHMARK(BM_ImportBibtexFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
