// Generated files of 10,000 records in the tagged-line formats imported
// through their plug-ins, next to a plain read of the same file
// (QTextStream::readLine to the end): records per second of both.

#include "data/Document.h"
#include "importExport/ImportJob.h"
#include "importExport/RisImportPlugin.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace TaggedLineBench {

const int recordCount = 10000;

QByteArray risRecord(int index)
{
    const QByteArray number = QByteArray::number(index);
    return "TY  - JOUR\n"
           "T1  - A Study of Typical Record "
            + number
            + " in a Library\n"
              "AU  - Lee, Ann\n"
              "AU  - M\xc3\xbcller, Bo R.\n"
              "AU  - Garc\xc3\xad"
              "a D\xc3\xad"
              "az, Carla\n"
              "PY  - "
            + QByteArray::number(1990 + index % 30)
            + "/03/15/\n"
              "JF  - Journal of Examples\n"
              "VL  - "
            + QByteArray::number(index % 90 + 1) + "\nIS  - " + QByteArray::number(index % 12 + 1)
            + "\nSP  - " + QByteArray::number(index % 500) + "\nEP  - "
            + QByteArray::number(index % 500 + 12)
            + "\nSN  - 1234-5678\n"
              "DO  - 10.1000/example."
            + number
            + "\nKW  - measurement\nKW  - effect\n"
              "UR  - https://example.org/record/"
            + number + "\nN2  - Sentence " + number
            + " of an abstract about a measured effect on caf\xc3\xa9 tables,\n"
              "  which goes on over a second line.\n"
              "ER  - \n";
}

using RecordWriter = QByteArray (*)(int);

QString writeFile(const QString &name, RecordWriter record)
{
    static QTemporaryDir dir;
    const QString filePath = dir.filePath(name);
    QFile file(filePath);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < recordCount; ++i)
        file.write(record(i));
    return filePath;
}

const QString &risFile()
{
    static const QString path = writeFile(QStringLiteral("bench.ris"), risRecord);
    return path;
}

void counters(benchmark::State &state, const QString &path)
{
    state.counters["records_per_second"] = benchmark::Counter(
            double(state.iterations()) * recordCount, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = double(QFile(path).size());
}

// The reference: every line read with QTextStream::readLine, nothing more.
void readPlain(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return;
        }
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        int lines = 0;
        while (!stream.atEnd()) {
            benchmark::DoNotOptimize(stream.readLine());
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    counters(state, path);
}

void importWith(benchmark::State &state, ImportPlugin *plugin, const QString &path)
{
    Document::initClass();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return;
        }
        ImportJob::Pointer job(new ImportJob);
        job->setUrl(QUrl::fromLocalFile(path));
        const QList<Document::Pointer> documents = plugin->importDocuments(job, &file);
        if (documents.size() != recordCount) {
            state.SkipWithError("not every record was imported");
            return;
        }
        benchmark::DoNotOptimize(documents);
    }
    counters(state, path);
}

void BM_ReadRisFilePlain(benchmark::State &state)
{
    readPlain(state, risFile());
}
BENCHMARK(BM_ReadRisFilePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ImportRisFile(benchmark::State &state)
{
    RisImportPlugin plugin;
    importWith(state, &plugin, risFile());
}
BENCHMARK(BM_ImportRisFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace TaggedLineBench
