/*
 * Renders regions of a PDF to images and extracts their text, both answered later by signals under
 * a request id. Images go through the backend's shared generator, and the pending ids pick out the
 * answers that belong here. Text is extracted in pool jobs, each with its own watcher, which stays
 * listed until its result is delivered or the destructor has waited for it.
 */
#include "PdfFileRenderer.h"

#include <QFutureWatcher>

#include <memory>

#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfImageGenerator.h"
#include "shared/jobs/WatchedPoolRun.h"
#include "shared/log/ApplicationLog.h"

PdfFileRenderer::PdfFileRenderer(const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_backend(PdfBackend::createBackend())
    , m_ownsBackend(true)
{
    // A failed open is remembered: render() then returns 0, while renderText() still answers, with
    // an empty selection.
    if (!m_backend->openFile(fileName, nullptr)) {
        LOG << "Unable to open PDF file for rendering" << fileName;
        m_open = false;
    }
    init();
}

PdfFileRenderer::PdfFileRenderer(PdfBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_ownsBackend(false)
{
    init();
}

PdfFileRenderer::~PdfFileRenderer()
{
    // Running jobs hold the bare backend pointer, so they must all end before an owned backend is
    // deleted.
    for (QFutureWatcher<TextExtractionResult> *watcher : qAsConst(m_textExtractions)) {
        watcher->waitForFinished();
        WatchedPoolRun::received(watcher);
        delete watcher;
    }
    if (m_ownsBackend)
        delete m_backend;
}

void PdfFileRenderer::init()
{
    PdfImageGenerator *generator = m_backend->imageGenerator();
    connect(generator, &PdfImageGenerator::imageAvailable, this, &PdfFileRenderer::imageReady,
            Qt::UniqueConnection);
    connect(generator, &PdfImageGenerator::imageRenderFailed, this, &PdfFileRenderer::imageFailed,
            Qt::UniqueConnection);
}

int PdfFileRenderer::render(const QList<PdfRect> &region, int width)
{
    if (region.isEmpty()) {
        LOG << "Unable to render empty region list";
        return 0;
    }
    if (!m_open)
        return 0;
    const int pageNumber = region.first().pageNumber();
    QRectF area;
    for (const PdfRect &rect : region) {
        // One image covers one page: rectangles on pages other than the first one's are left out,
        // and the rest are merged into their bounding box.
        if (rect.pageNumber() == pageNumber)
            area |= rect.rect().normalized();
    }

    // Pixels per point: a width of 800 over an area 200 points wide gives 4. A width below 1 keeps
    // the scale at 1.
    double scale = 1.0;
    if (width >= 1) {
        if (pageNumber > m_backend->calculatePageSizes().size()) {
            LOG << "Unable to render region - page number is invalid";
            return 0;
        }
        // Written as a negation so that a NaN width is refused too, before the division.
        if (!(area.width() > 0))
            return 0;
        scale = width / area.width();
    }

    PdfRenderRequest request;
    request.pageNumber = pageNumber;
    request.scale = scale;
    request.rotation = 0;
    request.renderHints = PdfRenderRequest::Antialiasing | PdfRenderRequest::SmoothImages;
    request.region = area;
    request.devicePixelRatio = 1.0;
    const int id = m_backend->imageGenerator()->requestImage(request);
    if (id != 0)
        m_pendingImageIds.append(id);
    return id;
}

void PdfFileRenderer::imageReady(const PdfRenderRequest &request,
                                 const PdfImageCache::CacheImage &image)
{
    answer(request.requestId, image.image);
}

void PdfFileRenderer::imageFailed(const PdfRenderRequest &request)
{
    // Without an answer the caller would wait for ever.
    answer(request.requestId, QImage());
}

void PdfFileRenderer::answer(int requestId, const QImage &image)
{
    // The generator also answers the other consumers of its document.
    if (m_pendingImageIds.removeAll(requestId) == 0)
        return;
    emit renderReady(requestId, image);
}

int PdfFileRenderer::renderText(const QList<PdfRect> &region)
{
    // Text ids have a counter of their own, so a text request and an image request may carry the
    // same number.
    const int id = ++m_lastTextId;
    PdfBackend *backend = m_open ? m_backend : nullptr;
    auto *watcher = new QFutureWatcher<TextExtractionResult>;
    // The queued connection delivers the result from the event loop, after the caller has received
    // the id.
    connect(watcher, &QFutureWatcher<TextExtractionResult>::finished, this,
            qOverload<>(&PdfFileRenderer::textReady), Qt::QueuedConnection);
    // The job captures the region by value and not this object, so it touches no member from the
    // pool thread.
    WatchedPoolRun::start(watcher,
                          [backend, region, id] { return extractPdfText(backend, region, id); });
    m_textExtractions.append(watcher);
    return id;
}

PdfFileRenderer::TextExtractionResult
PdfFileRenderer::extractPdfText(PdfBackend *backend, const QList<PdfRect> &region, int requestId)
{
    TextExtractionResult result;
    result.requestId = requestId;
    if (!backend)
        return result;
    // Each job creates and owns its selector.
    const std::unique_ptr<PdfTextSelector> selector(backend->createTextSelector());
    QList<PdfTextSelector::Selection> parts;
    for (const PdfRect &rect : region) {
        const PdfTextSelector::Selection part = selector->extractText(
                rect.topLeftPoint(), rect.bottomRightPoint(), PdfTextSelector::RectangleSelection);
        if (part.selectionStart >= 0)
            parts.append(part);
    }
    // A single part keeps its own start and length. Several are joined by line breaks and counted
    // from 0: "ab" and "cde" become "ab\ncde" with length 6, with the regions of both.
    if (parts.size() == 1) {
        result.selection = parts.first();
    } else if (parts.size() > 1) {
        QStringList texts;
        for (const PdfTextSelector::Selection &part : qAsConst(parts)) {
            texts.append(part.selectedText());
            result.selection.regions += part.regions;
        }
        result.selection.text = texts.join(QLatin1Char('\n'));
        result.selection.selectionStart = 0;
        result.selection.selectionLength = result.selection.text.size();
    }
    return result;
}

void PdfFileRenderer::textReady()
{
    auto *watcher = static_cast<QFutureWatcher<TextExtractionResult> *>(sender());
    // Unlisted first, so that the destructor cannot delete the watcher a second time.
    m_textExtractions.removeOne(watcher);
    // Deletion waits for the event loop, so the result can still be read on the next line.
    watcher->deleteLater();
    const TextExtractionResult result = watcher->result();
    emit textReady(result.requestId, result.selection);
}

#include "moc_PdfFileRenderer.cpp"
