// SHA-1 of a 100 MB file: SecureHash next to sha1sum on the same file.

#include "libCorvanta/ProcessUtils.h"
#include "libCorvanta/RandUtils.h"
#include "shared/utils/SecureHash.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The file is written to this size, and both benchmarks multiply it by their iterations for the
// bytes they report, so the file and the rate change together. It is 104,857,600 bytes, or 100
// chunks of 1 MiB.
const qint64 hashBenchmarkFileSize = 100 * 1024 * 1024;

// One file for both measurements, written once.
const QString &hashBenchmarkFile()
{
    // Declared before the path because the initializer below uses it. The file stays until the
    // statics are destroyed at program end.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString name = dir.filePath(QStringLiteral("random.bin"));
        QFile file(name);
        // An empty path is kept as well: the initializer runs once, so later calls do not try
        // again.
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < hashBenchmarkFileSize; written += chunk.size()) {
            RandUtils::getRandomBytes(chunk.data(), chunk.size());
            file.write(chunk);
        }
        return name;
    }();
    return path;
}

void BM_SecureHashSha1File(benchmark::State &state)
{
    const QString path = hashBenchmarkFile();
    const SecureHash sha1(QCryptographicHash::Sha1);
    for (auto _ : state)
        benchmark::DoNotOptimize(sha1.fileHash(path));
    state.SetBytesProcessed(state.iterations() * hashBenchmarkFileSize);
}
BENCHMARK(BM_SecureHashSha1File)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha1sumFile(benchmark::State &state)
{
    const QString path = hashBenchmarkFile();
    for (auto _ : state) {
        // The time of each iteration includes starting the process, which the in-process hash does
        // not have.
        const CommandOutput output = ProcessUtils::execute(QStringLiteral("sha1sum"), {path}, 60000);
        if (!output.ok()) {
            state.SkipWithError("sha1sum failed");
            // The loop must be left after SkipWithError.
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * hashBenchmarkFileSize);
}
BENCHMARK(BM_Sha1sumFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
