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
const QByteArray plainFont = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

QByteArray textAt(int y, const QByteArray &text, const QByteArray &font = "/F1")
{
    return "BT " + font + " 10 Tf 72 " + QByteArray::number(y) + " Td (" + text + ") Tj ET\n";
}

QByteArray fontWithFile(HostilePdf *pdf, const QByteArray &subtype, const QByteArray &key, int file)
{
    const int descriptor = pdf->add("<< /Type /FontDescriptor /FontName /Hostile /Flags 32 "
                                    "/FontBBox [0 0 500 700] /ItalicAngle 0 /Ascent 700 "
                                    "/Descent 0 /CapHeight 700 /StemV 80 /"
                                    + key + ' ' + QByteArray::number(file) + " 0 R >>");
    return "<< /Type /Font /Subtype /" + subtype
            + " /BaseFont /Hostile /FirstChar 32 "
              "/LastChar 126 /Widths ["
            + QByteArray(95 * 4, ' ').replace("    ", "500 ") + "] /FontDescriptor "
            + QByteArray::number(descriptor) + " 0 R >>";
}

enum Shape { Plain, FontFileBomb, SharedTrueTypeFonts, SharedTypeOneFonts, ContentBomb };

bool writeShape(Shape shape, const QString &path)
{
    HostilePdf pdf;
    pdf.setCrossReferenceStream(true);
    switch (shape) {
    case Plain:
        pdf.addPage("<< /Font << " + plainFont + " >> >>",
                    {pdf.addStream("", textAt(700, "plain text"))});
        break;
    case FontFileBomb: {
        const int file = pdf.addDeflatedStream("/Length1 0", QByteArray(), 3 * gib);
        pdf.addPage(
                "<< /Font << " + plainFont + " /F2 "
                        + fontWithFile(&pdf, "TrueType", "FontFile2", file) + " >> >>",
                {pdf.addStream("", textAt(700, "in the font", "/F2") + textAt(680, "plain text"))});
        break;
    }
    case SharedTrueTypeFonts:
    case SharedTypeOneFonts: {
        const bool typeOne = shape == SharedTypeOneFonts;
        QByteArray fonts = plainFont;
        QByteArray content;
        for (int i = 0; i < 3; ++i) {
            const QByteArray header = typeOne ? QByteArray("%!PS-AdobeFont-1.0: Shared\n")
                                              : QByteArray("\0\1\0\0", 4);
            const int file = pdf.addDeflatedStream("/Length1 0", header, 5 * mib);
            const QByteArray name = "/S" + QByteArray::number(i);
            fonts += ' ' + name + ' '
                    + QByteArray::number(
                             pdf.add(fontWithFile(&pdf, typeOne ? "Type1" : "TrueType",
                                                  typeOne ? "FontFile" : "FontFile2", file)))
                    + " 0 R";
            content += textAt(700 - 20 * i, "shared", name);
        }
        const int shared = pdf.addStream("", content);
        for (int page = 0; page < 300; ++page)
            pdf.addPage(
                    "<< /Font << " + fonts + " >> >>",
                    {shared, pdf.addStream("", textAt(600, "page " + QByteArray::number(page)))});
        break;
    }
    case ContentBomb:
        pdf.addPage("<< /Font << " + plainFont + " >> >>",
                    {pdf.addStream("", textAt(700, "plain text")),
                     pdf.addDeflatedStream("", QByteArray(), 3 * gib, textAt(660, "after"))});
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
