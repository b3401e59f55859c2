// Rendering and text of a 50-page text PDF made here: every page at 150 dpi
// through the image generator next to `pdftoppm -r 150`, and all the text
// through the text selector next to `pdftotext`, on the same file in the
// same run.

#include "LibraryLoadFixture.h"
#include "TextPdfBenchFile.h"
#include "pdfViewer/PdfImageGenerator.h"
#include "pdfViewer/PdfTextSelector.h"
#include "pdfnet/PdfnetPdfBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

// Writes a PDF, opens it once in the backend, then runs four stages one after another: the image
// generator, pdftoppm, the text selector and pdftotext. The generator answers through signals, so
// its stage spins an event loop, while the other three block until they are done. Each stage has
// its own timer, and the results sit in locals that become counters only once both tools have
// succeeded.
const int pdfBenchPages = 50;
// Used for both sides of the comparison, as a scale for the generator and as -r for pdftoppm, so
// that both draw the same number of pixels.
const double pdfBenchDpi = 150;

// Seconds a command takes, or -1 when it fails.
double pdfBenchRunTool(const QString &program, const QStringList &arguments)
{
    // Started before the process, so the cost of launching the program counts as part of its time.
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    // The wait also returns false when the program could not be started, so a tool that is not
    // installed ends in -1 too. The limit is ten minutes.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// Requests all the pages at once, then waits until there are as many answers as pages. The result
// is the time from the first request to the last answer.
double pdfBenchRenderAll(PdfnetPdfBackend *backend, int *failures)
{
    PdfImageGenerator *generator = backend->imageGenerator();
    QEventLoop loop;
    int answers = 0;
    *failures = 0;
    const auto answered = [&] {
        // Both signals end up here. A failed page must count as an answer, or the total would
        // never reach 50 and the loop would not end.
        if (++answers == pdfBenchPages)
            loop.quit();
    };
    const QMetaObject::Connection available
            = QObject::connect(generator, &PdfImageGenerator::imageAvailable, &loop, answered);
    const QMetaObject::Connection failed
            = QObject::connect(generator, &PdfImageGenerator::imageRenderFailed, &loop, [&] {
                  ++*failures;
                  answered();
              });
    QElapsedTimer timer;
    timer.start();
    for (int page = 1; page <= pdfBenchPages; ++page) {
        PdfRenderRequest request;
        request.pageNumber = page;
        // PDF lengths are in points, 72 to the inch, so 150 / 72 = 2.083 pixels per point makes
        // one inch 150 pixels.
        request.scale = pdfBenchDpi / 72.0;
        request.devicePixelRatio = 1;
        generator->requestImage(request);
    }
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The generator belongs to the backend and outlives this call, while the lambdas refer to
    // locals of it.
    QObject::disconnect(available);
    QObject::disconnect(failed);
    return seconds;
}

void BM_PdfRenderAndText(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("the PDF is drawn with QPdfWriter, which needs a QGuiApplication");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    if (!writeTextPdfBenchFile(path, pdfBenchPages)) {
        state.SkipWithError("the PDF could not be written");
        return;
    }
    PdfnetPdfBackend backend;
    if (!backend.openFile(path, nullptr)) {
        state.SkipWithError("the PDF could not be opened");
        return;
    }

    double generatorSeconds = 0;
    double pdftoppmSeconds = 0;
    double selectorSeconds = 0;
    double pdftotextSeconds = 0;
    int failures = 0;
    int characters = 0;
    for (auto _ : state) {
        QElapsedTimer round;
        round.start();
        generatorSeconds = pdfBenchRenderAll(&backend, &failures);
        pdftoppmSeconds = pdfBenchRunTool(QStringLiteral("pdftoppm"),
                                          {QStringLiteral("-r"), QString::number(pdfBenchDpi), path,
                                           dir.filePath(QStringLiteral("page"))});

        QElapsedTimer text;
        text.start();
        const std::unique_ptr<PdfTextSelector> selector(backend.createTextSelector());
        const QSizeF lastPage = backend.calculatePageSizes().last().size;
        // PDF coordinates grow upwards from the bottom left corner. A y of 10000 is therefore
        // above everything on page 1, and (width, 0) is the bottom right corner of the last page,
        // so the selection spans the whole text.
        const PdfTextSelector::Selection selection
                = selector->extractText(PdfPoint(1, QPointF(0, 10000)),
                                        PdfPoint(pdfBenchPages, QPointF(lastPage.width(), 0)),
                                        PdfTextSelector::FlowSelection);
        selectorSeconds = text.nsecsElapsed() / 1e9;
        characters = selection.text.size();
        pdftotextSeconds = pdfBenchRunTool(QStringLiteral("pdftotext"),
                                           {path, dir.filePath(QStringLiteral("text.txt"))});
        state.SetIterationTime(round.nsecsElapsed() / 1e9);
    }
    // Checked before the ratios are formed, since a time of -1 would turn them into meaningless
    // negative numbers.
    if (pdftoppmSeconds < 0 || pdftotextSeconds < 0) {
        state.SkipWithError("pdftoppm or pdftotext failed (poppler-utils)");
        return;
    }
    state.counters["pages"] = pdfBenchPages;
    state.counters["render_failures"] = failures;
    state.counters["generator_s"] = generatorSeconds;
    state.counters["pdftoppm_s"] = pdftoppmSeconds;
    state.counters["render_ratio"] = generatorSeconds / pdftoppmSeconds;
    state.counters["generator_pages_per_s"] = pdfBenchPages / generatorSeconds;
    state.counters["selector_s"] = selectorSeconds;
    state.counters["pdftotext_s"] = pdftotextSeconds;
    state.counters["text_ratio"] = selectorSeconds / pdftotextSeconds;
    state.counters["text_chars"] = characters;
}
BENCHMARK(BM_PdfRenderAndText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
