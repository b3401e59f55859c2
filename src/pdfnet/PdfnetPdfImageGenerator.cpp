/*
 * Renders page images one at a time on a pool thread and reports each by signal. requestImage()
 * puts a request on a stack, dispatchRequest() starts the newest, and renderCompleted() removes
 * it, emits the outcome and starts the next. The stack and the rendering flag have no lock, so
 * those methods belong on the generator's own thread. The mutex guards the document pointer and is
 * held through a whole render, so setPdfDocument() returns after the render that uses the old
 * document.
 */
#include "PdfnetPdfImageGenerator.h"

#include <poppler/qt5/poppler-qt5.h>

#include <cmath>
#include <limits>
#include <memory>

#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetQtTools.h"
#include "shared/jobs/LockOrder.h"
#include "shared/jobs/WatchedPoolRun.h"

PdfnetPdfImageGenerator::PdfnetPdfImageGenerator(QObject *parent)
    : PdfImageGenerator(parent)
{
    connect(&m_watcher, &QFutureWatcher<RenderResult>::finished, this,
            &PdfnetPdfImageGenerator::renderCompleted);
}

PdfnetPdfImageGenerator::~PdfnetPdfImageGenerator()
{
    // Disconnected first, so the end of the last render cannot start another one. The wait is
    // needed because the pool's task uses this object.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
    WatchedPoolRun::received(&m_watcher);
    m_pending.clear();
}

int PdfnetPdfImageGenerator::requestImage(PdfRenderRequest request)
{
    // Without a document nothing is queued, no signal follows, and 0 is returned.
    if (!pdfDocument())
        return 0;
    // The request being rendered stays in m_pending until it completes, so repeating it also gives
    // the existing id instead of a second render.
    for (const PdfRenderRequest &pending : qAsConst(m_pending)) {
        if (pending == request)
            return pending.requestId;
    }
    request.requestId = nextRequestId();
    m_pending.push(request);
    if (!m_rendering)
        dispatchRequest();
    return request.requestId;
}

// Four bytes per pixel, sides rounded up: 612 x 792 at scale 1.5 gives 918 x 1188 pixels, or
// 4362336 bytes. The cap on rendered pixels is not applied here.
qint64 PdfnetPdfImageGenerator::estimateImageByteCount(const QSizeF &size, double scale) const
{
    // In doubles: a page a file declares may be far larger than any count
    // of pixels fits in an int, and an overflow would pass for a small image.
    const double bytes = std::ceil(size.width() * scale) * std::ceil(size.height() * scale) * 4.0;
    const double largest = double(std::numeric_limits<qint64>::max());
    // The negated test also catches NaN. The largest qint64 becomes 2^63 as a double, one more
    // than fits, so an equal value must be refused as well.
    if (!(bytes >= 0) || bytes >= largest)
        return std::numeric_limits<qint64>::max();
    return qint64(bytes);
}

void PdfnetPdfImageGenerator::setPdfDocument(PdfnetDocument *document)
{
    LockOrder::MutexLocker locker(&m_mutex);
    m_document = document;
}

PdfnetDocument *PdfnetPdfImageGenerator::pdfDocument() const
{
    LockOrder::MutexLocker locker(&m_mutex);
    return m_document;
}

void PdfnetPdfImageGenerator::dispatchRequest()
{
    // The newest request goes first: if B and C arrive while A renders, C is next. It is copied
    // for the task and stays on the stack; the stack must not be empty here.
    const PdfRenderRequest request = m_pending.top();
    m_rendering = true;
    // The destructor waits for the render's end.
    WatchedPoolRun::start(&m_watcher, [this, request] { return renderImage(request); });
}

void PdfnetPdfImageGenerator::renderCompleted()
{
    m_rendering = false;
    const RenderResult result = m_watcher.result();
    // Found by comparison, since newer requests may lie on top of it by now. Going backwards keeps
    // the indices still to be visited valid after a removal.
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        if (m_pending.at(i) == result.request)
            m_pending.remove(i);
    }
    if (result.image.isNull()) {
        emit imageRenderFailed(result.request);
    } else {
        PdfImageCache::CacheImage image;
        image.image = result.image;
        emit imageAvailable(result.request, image);
    }
    if (!m_pending.isEmpty())
        dispatchRequest();
}

PdfnetPdfImageGenerator::RenderResult
PdfnetPdfImageGenerator::renderImage(const PdfRenderRequest &request)
{
    RenderResult result;
    // Set before any return, so that renderCompleted() can find and remove the request even when
    // there is no image.
    result.request = request;
    // Held until the image is done, so the document cannot be taken away and freed during the
    // render.
    LockOrder::MutexLocker locker(&m_mutex);
    if (!m_document || !m_document->popplerDocument())
        return result;
    PdfnetDocument::Locker documentLocker(m_document);
    try {
        const int pageNumber = request.pageNumber;
        if (pageNumber < 1 || pageNumber > m_document->pageCount())
            PDFNET_THROW(QStringLiteral("No page %1").arg(pageNumber));
        // poppler counts pages from 0, the request from 1.
        std::unique_ptr<Poppler::Page> page(m_document->popplerDocument()->page(pageNumber - 1));
        if (!page)
            PDFNET_THROW(QStringLiteral("No page %1").arg(pageNumber));

        Poppler::Document *document = m_document->popplerDocument();
        document->setRenderHint(Poppler::Document::Antialiasing,
                                request.renderHints & PdfRenderRequest::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing,
                                request.renderHints & PdfRenderRequest::Antialiasing);
        document->setRenderHint(Poppler::Document::ThinLineSolid, false);
        document->setRenderBackend(Poppler::Document::SplashBackend);

        // The page as shown after the requested turn: the whole of it, and
        // the region asked for in its pixels.
        const QRectF cropBox = m_document->cropBox(pageNumber);
        // The requested turn plus the page's own, brought into 0 to 359: -90 on an upright page
        // gives 270, and 270 on a page turned by 180 gives 90.
        const int turn
                = ((request.rotation + m_document->pageRotation(pageNumber)) % 360 + 360) % 360;
        // Pixels per PDF point: scale 1.5 on a display with ratio 2 gives 3.
        double s = request.scale * (request.devicePixelRatio > 0 ? request.devicePixelRatio : 1.0);
        if (!(s > 0) || !std::isfinite(s))
            PDFNET_THROW(QStringLiteral("Scale %1 cannot be rendered").arg(s));
        const QRectF area = request.region.isNull() ? cropBox : request.region.normalized();
        // A page (or region) without area has nothing to show: no image of
        // a made-up pixel passes for it.
        const double exactWidth = area.width() * s;
        const double exactHeight = area.height() * s;
        if (!(exactWidth >= 1 && exactHeight >= 1) || !std::isfinite(exactWidth * exactHeight))
            PDFNET_THROW(QStringLiteral("An area of %1 x %2 points cannot be rendered at scale %3")
                                 .arg(area.width())
                                 .arg(area.height())
                                 .arg(s));
        // Shrinks both sides alike: 612 x 792 points at 20 pixels per point would be about 194
        // million pixels, far over the cap.
        s *= PdfnetDocument::renderScaleWithinCap(exactWidth, exactHeight);
        // Checked again because the cap can squeeze a long strip: 1 x 1000000000 points at scale 1
        // comes out about 0.18 pixels wide, which would round to 0.
        if (area.width() * s < 0.5 || area.height() * s < 0.5)
            PDFNET_THROW(QStringLiteral("An area of %1 x %2 points is too narrow to be rendered")
                                 .arg(area.width())
                                 .arg(area.height()));
        int width = qRound(area.width() * s);
        int height = qRound(area.height() * s);
        if (turn % 180)
            std::swap(width, height);
        const QSizeF shownSize = turn % 180 ? cropBox.size().transposed() : cropBox.size();
        QTransform toImage = PdfnetQtTools::pageDefaultTransform(cropBox, turn);
        // PDF heights grow upwards, image rows downwards. With a shown height of 792 and s = 2,
        // the top edge at 792 lands on row 0 and the bottom edge at 0 on row 1584.
        toImage *= QTransform(s, 0, 0, -s, 0, shownSize.height() * s);
        const QRectF pixels = toImage.mapRect(area);
        const double dpi = 72.0 * s;
        // Just the requested turn, unlike the one used for the geometry above: poppler adds the
        // page's own rotation itself.
        const auto popplerTurn = static_cast<Poppler::Page::Rotation>(request.rotation / 90 % 4);
        QImage image = page->renderToImage(dpi, dpi, qRound(pixels.x()), qRound(pixels.y()), width,
                                           height, popplerTurn);
        if (image.isNull())
            PDFNET_THROW(QStringLiteral("Page %1 could not be rendered").arg(pageNumber));
        result.image = image.convertToFormat(QImage::Format_ARGB32);
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(exception,
                                       "PdfnetPdfImageGenerator::RenderResult "
                                       "PdfnetPdfImageGenerator::renderImage(PdfRenderRequest)");
        // A null image is how renderCompleted() recognises a failure and emits
        // imageRenderFailed().
        result.image = QImage();
    }
    return result;
}

#include "moc_PdfnetPdfImageGenerator.cpp"
