// The page view over a 500-page text PDF made here: the time from
// setFileName to the first painted page, and a scroll to the end one
// viewport at a time waiting for every page in view, next to `pdftoppm`
// rendering the same pages at the same scale in the same run; then the
// resident memory and the image cache's bytes against its maximum.

#include "LibraryLoadFixture.h"
#include "TextPdfBenchFile.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/PdfImageCache.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

// Opens a PDF in a real page view, waits for the first painted page, then steps the scroll bar to
// the end and waits at each stop until the pages in view are settled. Rendering is driven by
// events, so both waits process events and check the renderer's state between rounds. Memory and
// cache sizes are read while the view is still alive and its cache filled. Only then does pdftoppm
// run, at the zoom the view had chosen.
const int pdfViewBenchPages = 500;
// The view asks nothing of its tab here.
class PdfViewBenchAnnotator : public Annotator
{
public:
    bool canAnnotateDocument() const override { return false; }
    Annotation::Pointer createHighlight(const QList<PdfRect> &) override { return {}; }
    Annotation::Pointer createNote(const PdfPoint &, const QString &) override { return {}; }
    void removeAnnotation(const Annotation::Pointer &) override {}
};

// An image counts only when its page, rotation and scale all match what the renderer uses now. One
// cached at another zoom does not make the page ready.
bool pdfViewBenchHasImage(PdfRenderer *renderer, int page)
{
    const QList<PdfRenderRequest> keys = renderer->imageCache()->cacheKeys();
    return std::any_of(keys.begin(), keys.end(), [&](const PdfRenderRequest &key) {
        // The scales are floating point numbers, so they are compared with a tolerance.
        return key.pageNumber == page && key.rotation == renderer->rotation()
                && qFuzzyCompare(key.scale, renderer->pageRenderScaleFactor());
    });
}

// Whether every page in view has its image (or failed), within the time.
bool pdfViewBenchWaitForVisiblePages(PdfRenderer *renderer, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        bool all = true;
        // Asked again in each round, so a change of layout during the wait is followed. With no
        // regions at all the wait ends at once as complete.
        for (const auto &region : renderer->visibleRegions()) {
            // A page that failed gets no image. Without this test it would use up the whole
            // timeout at its stop.
            if (!pdfViewBenchHasImage(renderer, region.first)
                && !renderer->failedPages().contains(region.first)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
        // The view's work is delivered through the event loop, so events have to run between two
        // checks. The limit of 5 ms brings control back to the check soon.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return false;
}

// Linux gives the figure in kB: "VmRSS: 123456 kB" loses its label, keeps the first word and
// becomes 123456 * 1024 = 126418944 bytes. Where the file or the line does not exist the result is
// -1.
qint64 pdfViewBenchResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

void BM_PdfViewOpenAndScroll(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("the page view needs a QApplication");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.pdf"));
    if (!writeTextPdfBenchFile(path, pdfViewBenchPages)) {
        state.SkipWithError("the PDF could not be written");
        return;
    }

    double openSeconds = 0;
    double scrollSeconds = 0;
    // Starts as failed, so that a state in which the tool never ran is not reported as a time of
    // zero.
    double pdftoppmSeconds = -1;
    double zoom = 0;
    int steps = 0;
    int timeouts = 0;
    qint64 residentBytes = 0;
    int cacheBytes = 0;
    int cacheMaximum = 0;
    for (auto _ : state) {
        // Declared before the widget that is given its address, and so destroyed after it.
        PdfViewBenchAnnotator annotator;
        PdfWidgetImpl widget(&annotator, nullptr);
        widget.setScrollMode(PdfWidget::InstantScroll);
        // A fixed size fixes the viewport height, and with it the length of a scroll step.
        widget.resize(900, 1100);
        widget.show();
        // Handles the events of showing the window before the clock starts, so they do not count
        // towards opening the file.
        QCoreApplication::processEvents();
        PdfRenderer *renderer = widget.renderer();

        bool painted = false;
        // Connected before the file is set, so that the first page cannot be painted unnoticed.
        const QMetaObject::Connection paintedConnection = QObject::connect(
                renderer, &PdfRenderer::pageRendered, &widget, [&] { painted = true; });
        QElapsedTimer open;
        open.start();
        widget.setFileName(path);
        // Without a painted page the wait ends after 60 seconds, and the run goes on with that
        // time as the opening time.
        while (!painted && open.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        openSeconds = open.nsecsElapsed() / 1e9;
        QObject::disconnect(paintedConnection);
        zoom = widget.zoom();

        QScrollBar *vertical = widget.verticalScrollBar();
        QElapsedTimer scroll;
        scroll.start();
        steps = 0;
        timeouts = 0;
        // The maximum is read afresh for each step, because the range of the scroll bar can change
        // while the document is in use.
        while (vertical->value() < vertical->maximum()) {
            const int before = vertical->value();
            // The scroll bar clamps the value to its maximum, so the last step may be shorter than
            // a viewport.
            vertical->setValue(before + widget.viewport()->height());
            // Stops the loop when the bar did not move, which would otherwise repeat the same step
            // for ever.
            if (vertical->value() == before)
                break;
            ++steps;
            // A stop that is not ready after 30 seconds is counted and the scroll continues.
            if (!pdfViewBenchWaitForVisiblePages(renderer, 30000))
                ++timeouts;
        }
        scrollSeconds = scroll.nsecsElapsed() / 1e9;
        residentBytes = pdfViewBenchResidentBytes();
        cacheBytes = renderer->imageCache()->currentDataSize();
        cacheMaximum = renderer->imageCache()->maxCachedDataSize();

        // The same pages at the same scale (72 dpi is a zoom of 1), in runs
        // of 50 pages whose images are removed between runs: all 500 would
        // take gigabytes of disk.
        pdftoppmSeconds = 0;
        // The runs start at pages 1, 51 and so on up to 451, the last covering 451 to 500. A
        // failed run sets the sum to -1, which also ends the loop.
        for (int first = 1; first <= pdfViewBenchPages && pdftoppmSeconds >= 0; first += 50) {
            QTemporaryDir images;
            QElapsedTimer tool;
            tool.start();
            QProcess process;
            // A zoom of 1.5, for example, asks for 108 dpi.
            process.start(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QString::number(72.0 * zoom), QStringLiteral("-f"),
                           QString::number(first), QStringLiteral("-l"),
                           QString::number(qMin(first + 49, pdfViewBenchPages)), path,
                           images.filePath(QStringLiteral("page"))});
            // The time is read before the directory goes out of scope, so deleting the images is
            // not part of it.
            if (process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0)
                pdftoppmSeconds += tool.nsecsElapsed() / 1e9;
            else
                pdftoppmSeconds = -1;
        }
        // Only the view's own work is reported as the iteration's time; the pdftoppm runs stay out
        // of it.
        state.SetIterationTime(openSeconds + scrollSeconds);
    }
    if (pdftoppmSeconds < 0) {
        state.SkipWithError("pdftoppm failed (poppler-utils)");
        return;
    }
    state.counters["pages"] = pdfViewBenchPages;
    state.counters["zoom"] = zoom;
    state.counters["open_to_first_paint_ms"] = openSeconds * 1000;
    state.counters["scroll_steps"] = steps;
    state.counters["scroll_timeouts"] = timeouts;
    state.counters["scroll_s"] = scrollSeconds;
    state.counters["pdftoppm_s"] = pdftoppmSeconds;
    state.counters["scroll_to_pdftoppm_ratio"] = scrollSeconds / pdftoppmSeconds;
    state.counters["resident_MiB"] = residentBytes / 1048576.0;
    state.counters["cache_bytes"] = cacheBytes;
    state.counters["cache_max_bytes"] = cacheMaximum;
}
BENCHMARK(BM_PdfViewOpenAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
