// The PDF text extractor on hostile files side by side with pdftotext: a
// 3 MB file whose one font file inflates to 3 GiB, 300 pages sharing three
// font files of 5 MiB (TrueType, and Type 1, which the library reads for
// every page), a page whose content inflates to 3 GiB, and a plain page for
// the baseline. Each read runs in a child process of its own, so its peak
// resident memory is its own: seconds and megabytes of both, and the ratio.

#include "HostilePdf.h"
#include "textExtraction/PdfTextExtractor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace HostilePdfBench {

const quint64 mib = quint64(1) << 20;
const quint64 gib = quint64(1) << 30;
enum Shape { Plain, FontFileBomb, SharedTrueTypeFonts, SharedTypeOneFonts, ContentBomb };

bool writeShape(Shape shape, const QString &path)
{
    HostilePdf pdf;
    pdf.setCrossReferenceStream(true);
    switch (shape) {
    case Plain:
        pdf.addPage("<< /Font << " + HostilePdf::plainFont() + " >> >>",
                    {pdf.addStream("", HostilePdf::textAt(700, "plain text"))});
        break;
    case FontFileBomb:
        pdf.addFontFilePage("TrueType", "FontFile2",
                            pdf.addDeflatedStream("/Length1 0", QByteArray(), 3 * gib));
        break;
    case SharedTrueTypeFonts:
        pdf.addSharedFontPages(300, "TrueType", "FontFile2", QByteArray("\0\1\0\0", 4), 5 * mib);
        break;
    case SharedTypeOneFonts:
        pdf.addSharedFontPages(300, "Type1", "FontFile", "%!PS-AdobeFont-1.0: Shared\n", 5 * mib);
        break;
    case ContentBomb:
        pdf.addPage("<< /Font << " + HostilePdf::plainFont() + " >> >>",
                    {pdf.addStream("", HostilePdf::textAt(700, "plain text")),
                     pdf.addDeflatedStream("", QByteArray(), 3 * gib,
                                           HostilePdf::textAt(660, "after"))});
        break;
    }
    return pdf.write(path);
}

struct ChildRun
{
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

// Runs the routine in a child process: its wall time and peak memory.
template<typename Routine>
ChildRun inChild(Routine routine)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0)
        _exit(routine());
    int status = 0;
    struct rusage usage
    {
    };
    wait4(child, &status, 0, &usage);
    return {double(clock.nsecsElapsed()) / 1e9, double(usage.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void BM_HostilePdfExtraction(benchmark::State &state)
{
    const auto shape = Shape(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.pdf"));
    if (!writeShape(shape, path)) {
        state.SkipWithError("cannot write the PDF");
        return;
    }
    const QByteArray file = QFile::encodeName(path);
    ChildRun ours;
    ChildRun reference;
    for (auto _ : state) {
        ours = inChild([&path] {
            QFile pdf(path);
            if (!pdf.open(QIODevice::ReadOnly))
                return 1;
            PdfTextExtractor extractor;
            extractor.setDevice(&pdf);
            QString text;
            QTextStream out(&text);
            return extractor.extractText(&out, 0, -1, {}, nullptr) ? 0 : 2;
        });
        reference = inChild([&file] {
            execlp("pdftotext", "pdftotext", "-q", file.constData(), "/dev/null", nullptr);
            return 127;
        });
    }
    state.counters["seconds"] = ours.seconds;
    state.counters["peak_mb"] = ours.peakMegabytes;
    state.counters["ok"] = ours.ok ? 1 : 0;
    state.counters["pdftotext_seconds"] = reference.seconds;
    state.counters["pdftotext_peak_mb"] = reference.peakMegabytes;
    state.counters["ratio_to_pdftotext"]
            = reference.seconds > 0 ? ours.seconds / reference.seconds : 0;
}

BENCHMARK(BM_HostilePdfExtraction)
        ->ArgName("shape")
        ->DenseRange(Plain, ContentBomb)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

} // namespace HostilePdfBench
