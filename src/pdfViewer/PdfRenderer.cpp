/*
 * Lays out a document's pages on a canvas, keeps track of the part in view and paints it from
 * cached images. Three spaces meet here: page points with y upwards, canvas units at zoom 1 with y
 * downwards, and viewport pixels. Setters that change the view end in updateVisibleRegions(),
 * which recomputes the regions, pins and requests their images and may prerender a neighbour.
 * Answers come back through signals into the cache, and drawCanvas() paints what is there without
 * requesting anything. Page numbers count from 1, list indexes from 0.
 */
#include "PdfRenderer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "libCorvanta/DrawUtils.h"
#include "pdfViewer/FlowPageLayoutStrategy.h"
#include "pdfViewer/PdfImageGenerator.h"
#include "shared/system/Platform.h"
#include "ui/widgets/SavedPainterState.h"

namespace {

// Active and inactive window backgrounds of the Mac styling.
const QPair<QColor, QColor> &backgroundColors()
{
    static const QPair<QColor, QColor> colors(QColor(171, 171, 171), QColor(221, 221, 221));
    return colors;
}

} // namespace

PdfRenderer::PdfRenderer(PdfBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_imageCache(new PdfImageCache)
{
    auto *flow = new FlowPageLayoutStrategy;
    flow->setVerticalSpacing(m_pageSpacing);
    flow->setHorizontalSpacing(m_pageSpacing);
    flow->setPagesPerRow(1);
    m_layoutStrategy = flow;

    PdfImageGenerator *generator = m_backend->imageGenerator();
    // Connected before reset(), whose visible regions can already lead to requests.
    connect(generator, &PdfImageGenerator::imageAvailable, this, &PdfRenderer::imageGenerated);
    connect(generator, &PdfImageGenerator::imageRenderFailed, this,
            &PdfRenderer::imageRenderFailed);
    reset();

    // Three screenfuls of 32-bit pixels.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        // A 1920 by 1080 screen gives 24,883,200 bytes; with no primary screen the cache keeps its
        // own default.
        m_imageCache->setMaxCachedDataSize(geometry.width() * geometry.height() * 4 * 3);
    }
}

PdfRenderer::~PdfRenderer()
{
    delete m_imageCache;
    delete m_layoutStrategy;
}

// Starts over from the backend's page sizes but keeps zoom, rotation and view size. With a closed
// backend it stops at the empty state, without emitting contentMoved().
void PdfRenderer::reset()
{
    m_pageInfos.clear();
    m_pagePositions.clear();
    m_visibleRegions.clear();
    m_canvasWidth = 0;
    m_canvasHeight = 0;
    m_scrolledUp = false;
    m_verticalOffset = 0;
    m_horizontalOffset = 0;
    if (!m_backend->isOpen())
        return;
    m_pageInfos = m_backend->calculatePageSizes();
    layoutPages();
    updateVisibleRegions();
}

void PdfRenderer::setViewSize(const QSize &size)
{
    m_viewSize = size;
    // Depends on both size and zoom, so both setters refresh it: 800 by 600 pixels at zoom 2 are
    // 400 by 300 units.
    m_viewSizeInCanvasUnits = QSizeF(size) / m_zoomLevel;
    updateVisibleRegions();
}

void PdfRenderer::setVerticalOffset(double offset)
{
    const double clamped = std::max(0.0, std::min(offset, m_canvasHeight));
    // Compared before the old offset is overwritten; the direction decides which neighbour
    // updateVisibleRegions() prerenders. An unchanged offset counts as not scrolled up.
    m_scrolledUp = clamped < m_verticalOffset;
    m_verticalOffset = clamped;
    updateVisibleRegions();
}

void PdfRenderer::setHorizontalOffset(double offset)
{
    m_horizontalOffset = std::max(0.0, std::min(offset, m_canvasWidth));
    updateVisibleRegions();
}

// The zoom divides here and in the mappings, so it must be above 0. Forgetting the failed pages
// removes their error message until a render at the new scale fails too.
void PdfRenderer::setZoomLevel(double zoom)
{
    m_zoomLevel = zoom;
    m_viewSizeInCanvasUnits = QSizeF(m_viewSize) / zoom;
    m_failedPages.clear();
    updateVisibleRegions();
}

// Takes -360 to 719, as only one turn is added or taken off, and rounds to the nearest quarter:
// -90 becomes 270, 50 becomes 90, and 350 rounds up to 360, which is stored as 0.
void PdfRenderer::setRotation(int rotation)
{
    if (rotation < 0)
        rotation += 360;
    else if (rotation >= 360)
        rotation -= 360;
    const int remainder = rotation % 90;
    rotation -= remainder;
    if (remainder >= 45)
        rotation += 90;
    m_rotation = rotation == 360 ? 0 : rotation;
    layoutPages();
    updateVisibleRegions();
}

void PdfRenderer::setRenderingScaleFactor(double factor)
{
    m_renderingScaleFactor = factor;
    m_imageCache->clear();
    updateVisibleRegions();
}

void PdfRenderer::setDevicePixelRatio(double ratio)
{
    // A repeated report of the same ratio must not throw the cached images away.
    if (qFuzzyCompare(ratio, m_devicePixelRatio))
        return;
    m_devicePixelRatio = ratio;
    m_imageCache->clear();
    updateVisibleRegions();
}

void PdfRenderer::layoutPages()
{
    QVector<QSizeF> sizes;
    sizes.reserve(m_pageInfos.size());
    for (const PdfBackend::PageInfo &info : qAsConst(m_pageInfos))
        sizes.append(info.size);
    m_failedPages.clear();
    QVector<QPointF> positions;
    double width = 0;
    double height = 0;
    m_layoutStrategy->layoutPages(sizes, hasHalfRotation(), &positions, &width, &height);
    m_pagePositions = positions;
    m_canvasWidth = width;
    m_canvasHeight = height;
}

QSizeF PdfRenderer::shownPageSize(int pageIndex) const
{
    const QSizeF size = m_pageInfos.at(pageIndex).size;
    return hasHalfRotation() ? size.transposed() : size;
}

// Image pixels per viewport pixel. A render the PDF layer brought down to its
// pixel cap has fewer pixels than asked for: it is stretched over the page.
double PdfRenderer::imagePixelRatio(int pageNumber, const QImage &image,
                                    double devicePixelRatio) const
{
    const double asked = m_renderingScaleFactor * devicePixelRatio;
    // An answer can name a page that is gone after a reset, so the number is checked before the
    // lookup.
    if (pageNumber < 1 || pageNumber > m_pageInfos.size())
        return asked;
    // With a ratio of 2 asked for, a page shown 600 pixels wide should give 1200: an image of 900
    // gets ratio 1.5, while 1199 lies within the 2 pixels of rounding and keeps 2.
    const double shownWidth = shownPageSize(pageNumber - 1).width() * m_zoomLevel;
    // More than rounding short of what was asked for.
    if (shownWidth > 0 && image.width() < shownWidth * asked - 2)
        return image.width() / shownWidth;
    return asked;
}

// Painting, pinning and prerendering all build their requests here. They must agree in every
// compared field, or a cached image would not be found.
PdfRenderRequest PdfRenderer::renderRequest(int pageNumber) const
{
    PdfRenderRequest request;
    request.pageNumber = pageNumber;
    request.scale = pageRenderScaleFactor();
    request.rotation = m_rotation;
    request.devicePixelRatio = m_devicePixelRatio;
    request.renderHints = PdfRenderRequest::Antialiasing | PdfRenderRequest::SmoothImages;
    return request;
}

// Each region is a page number with the visible part of that page, in canvas units from its shown
// top-left corner. A page at y 100 and 842 high, under a view from 300 to 900, gives y 200 and
// height 600.
QVector<QPair<int, QRectF>> PdfRenderer::calculateVisibleRegions() const
{
    QVector<QPair<int, QRectF>> regions;
    if (m_pagePositions.isEmpty())
        return regions;
    const double left = mapViewportToCanvas(QPoint(0, 0)).x();
    const double top = m_verticalOffset;
    const double right = mapViewportToCanvas(QPoint(m_viewSize.width(), m_viewSize.height())).x();
    const double bottom = m_verticalOffset + m_viewSize.height() / m_zoomLevel;
    for (int i = 0; i < m_pagePositions.size() && i < m_pageInfos.size(); ++i) {
        const QPointF position = m_pagePositions.at(i);
        const QSizeF size = shownPageSize(i);
        // The spacing below a page counts as part of it.
        if (position.y() > bottom || top > position.y() + size.height() + m_pageSpacing)
            continue;
        const double x = std::max(0.0, left - position.x());
        const double y = std::max(0.0, top - position.y());
        const double width = std::min(size.width(), right - position.x()) - x;
        const double height = std::min(size.height(), bottom - position.y()) - y;
        regions.append(qMakePair(i + 1, QRectF(x, y, width, height)));
    }
    return regions;
}

void PdfRenderer::updateVisibleRegions()
{
    m_visibleRegions = calculateVisibleRegions();

    QVector<PdfRenderRequest> requests;
    // Pins are renewed before anything is requested or evicted, so the images in view survive
    // both.
    m_imageCache->unpinAll();
    for (const auto &region : qAsConst(m_visibleRegions)) {
        const PdfRenderRequest request = renderRequest(region.first);
        m_imageCache->pin(request);
        requests.append(request);
    }

    const int pageCount = m_pageInfos.size();
    int first = pageCount;
    int last = 0;
    PdfImageGenerator *generator = m_backend->imageGenerator();
    for (const PdfRenderRequest &request : qAsConst(requests)) {
        if (!m_imageCache->contains(request))
            generator->requestImage(request);
        first = std::min(first, request.pageNumber);
        last = std::max(last, request.pageNumber);
    }

    // Images far above the view or at a zoom far from the current one go at
    // once, instead of waiting for the budget to push them out.
    const QList<PdfRenderRequest> cached = m_imageCache->cacheKeys();
    for (const PdfRenderRequest &request : cached) {
        if (m_imageCache->isPinned(request))
            continue;
        // Only pages above the view add distance. With page 10 first in view, page 7 at a scale
        // equal to the zoom scores 3 and goes; page 9 at scale 3 and zoom 1 scores 1 + 2 and goes
        // too, while 2.9 is cut to 2 and stays.
        const int distance = std::max(0, first - request.pageNumber);
        const int score = int(distance + std::abs(request.scale - m_zoomLevel));
        if (score >= 3)
            m_imageCache->evict(request);
    }

    if (m_scrolledUp) {
        if (first >= 2)
            prerender(first - 1);
    } else if (last < pageCount) {
        prerender(last + 1);
    }

    emit contentMoved();
}

void PdfRenderer::prerender(int pageNumber)
{
    if (pageNumber < 1 || pageNumber > m_pageInfos.size())
        return;
    PdfImageGenerator *generator = m_backend->imageGenerator();
    const qint64 estimate
            = generator->estimateImageByteCount(m_pageInfos.at(pageNumber - 1).size, m_zoomLevel);
    // Without room beside the pinned images, storing this page would leave the cache over its
    // budget. An estimate beyond counting, the largest qint64, is refused the same way.
    if (!m_imageCache->hasRoomFor(estimate))
        return;
    const PdfRenderRequest request = renderRequest(pageNumber);
    if (m_imageCache->contains(request))
        return;
    generator->requestImage(request);
}

void PdfRenderer::imageGenerated(const PdfRenderRequest &request,
                                 const PdfImageCache::CacheImage &image)
{
    // Works on a copy, as the answer is const; QImage detaches before its ratio changes, so the
    // sender's image keeps its own.
    PdfImageCache::CacheImage stored = image;
    // Image pixels per viewport pixel, so painting can take its source
    // rectangle in viewport pixels.
    if (!stored.image.isNull() && request.devicePixelRatio > 0)
        stored.image.setDevicePixelRatio(
                imagePixelRatio(request.pageNumber, stored.image, request.devicePixelRatio));
    // Stored before the signal, so a repaint it triggers finds the image. If the zoom or rotation
    // has changed since the request, the image lies under an unpinned key and can be evicted.
    m_imageCache->insert(request, stored);
    emit updateReady(request.pageNumber);
}

void PdfRenderer::imageRenderFailed(const PdfRenderRequest &request)
{
    // Remembers the page, not the request, until the zoom or layout changes. An image that arrives
    // later still wins, since drawCanvas() looks in the cache first.
    m_failedPages.append(request.pageNumber);
    emit updateReady(request.pageNumber);
}

double PdfRenderer::calculateLeftMargin() const
{
    // Centres a canvas narrower than the view: 1000 units of view and 600 of canvas leave 200. A
    // wider canvas gets 0.
    return std::max(0.0, (m_viewSizeInCanvasUnits.width() - m_canvasWidth) * 0.5);
}

// Undone by mapCanvasToViewport() apart from its rounding. At zoom 2, margin 200 and offset 0,
// viewport x 500 is canvas x 50.
QPointF PdfRenderer::mapViewportToCanvas(const QPoint &point) const
{
    return QPointF(point.x() / m_zoomLevel - calculateLeftMargin() + m_horizontalOffset,
                   point.y() / m_zoomLevel + m_verticalOffset);
}

QPoint PdfRenderer::mapCanvasToViewport(const QPointF &point) const
{
    return QPoint(qRound((calculateLeftMargin() + point.x() - m_horizontalOffset) * m_zoomLevel),
                  qRound((point.y() - m_verticalOffset) * m_zoomLevel));
}

QPointF PdfRenderer::mapPageToCanvas(const PdfPoint &point) const
{
    const int pageNumber = point.pageNumber();
    if (pageNumber == 0 || pageNumber > m_pageInfos.size() || pageNumber > m_pagePositions.size())
        return QPointF(0, 0);
    const PdfBackend::PageInfo &info = m_pageInfos.at(pageNumber - 1);
    // The result is taken as measured from the page's bottom-left corner with y upwards; the
    // switch then turns it clockwise and flips y. On a 600 by 800 page, (100, 700) lands at (100,
    // 100) unrotated and at (700, 100) for 90.
    const QPointF q = info.transform.map(point.point());
    const double w = info.size.width();
    const double h = info.size.height();
    QPointF turned;
    switch (m_rotation) {
    case 90:
        turned = QPointF(q.y(), q.x());
        break;
    case 180:
        turned = QPointF(w - q.x(), q.y());
        break;
    case 270:
        turned = QPointF(h - q.y(), w - q.x());
        break;
    default:
        turned = QPointF(q.x(), h - q.y());
        break;
    }
    return turned + m_pagePositions.at(pageNumber - 1);
}

// Reverses mapPageToCanvas(), with w and h already the shown, possibly swapped sides. Edges belong
// to the page, and the first match wins. Outside every page the result is page 0 with the canvas
// point unchanged.
PdfPoint PdfRenderer::mapCanvasToPage(const QPointF &point) const
{
    for (int i = 0; i < m_pagePositions.size() && i < m_pageInfos.size(); ++i) {
        const QPointF position = m_pagePositions.at(i);
        const QSizeF size = shownPageSize(i);
        if (point.x() < position.x() || point.y() < position.y()
            || point.x() > position.x() + size.width() || point.y() > position.y() + size.height())
            continue;
        const QPointF d = point - position;
        const double w = size.width();
        const double h = size.height();
        QPointF shown;
        switch (m_rotation) {
        case 90:
            shown = QPointF(d.y(), d.x());
            break;
        case 180:
            shown = QPointF(w - d.x(), d.y());
            break;
        case 270:
            shown = QPointF(h - d.y(), w - d.x());
            break;
        default:
            shown = QPointF(d.x(), h - d.y());
            break;
        }
        return PdfPoint(quint16(i + 1), m_pageInfos.at(i).transform.inverted().map(shown));
    }
    return PdfPoint(0, point);
}

QPoint PdfRenderer::mapPageToViewport(const PdfPoint &point) const
{
    if (!point.isValid())
        return QPoint(0, 0);
    return mapCanvasToViewport(mapPageToCanvas(point));
}

QRect PdfRenderer::mapPageToViewport(const PdfRect &rect) const
{
    if (!rect.isValid())
        return QRect();
    const QRectF r = rect.rect();
    const QPoint a = mapPageToViewport(PdfPoint(rect.pageNumber(), r.topLeft()));
    const QPoint b = mapPageToViewport(
            PdfPoint(rect.pageNumber(), r.topLeft() + QPointF(r.width(), r.height())));
    // Page space has y upwards, so on an unrotated page the first corner of a rectangle with
    // positive height lands below the second; normalized() puts them in order.
    return QRect(a, b).normalized();
}

PdfPoint PdfRenderer::mapViewportToPage(const QPoint &point) const
{
    return mapCanvasToPage(mapViewportToCanvas(point));
}

PdfPoint PdfRenderer::pageNearestCanvasPoint(const QPointF &point) const
{
    const PdfPoint onPage = mapCanvasToPage(point);
    if (onPage.isValid())
        return onPage;
    double bestDistance = std::numeric_limits<double>::max();
    QPointF best;
    bool found = false;
    for (int page = 1; page <= m_pagePositions.size() && page <= m_pageInfos.size(); ++page) {
        const QRectF rect = pageRectInCanvas(page);
        // The 0.1 inset keeps the point off the page's edge, so the final mapCanvasToPage() finds
        // a page despite rounding. A point level with a page and 50 to its left is measured as
        // 50.1 away.
        const double x = std::max(rect.left() + 0.1, std::min(point.x(), rect.right() - 0.1));
        const double y = std::max(rect.top() + 0.1, std::min(point.y(), rect.bottom() - 0.1));
        const QPointF clamped(x, y);
        const double distance = std::hypot(point.x() - x, point.y() - y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = clamped;
            found = true;
        }
    }
    return found ? mapCanvasToPage(best) : PdfPoint();
}

bool PdfRenderer::isPagePointVisible(const PdfPoint &point)
{
    const QRectF view(mapViewportToCanvas(QPoint(0, 0)),
                      mapViewportToCanvas(QPoint(m_viewSize.width(), m_viewSize.height())));
    return view.contains(mapPageToCanvas(point));
}

QRectF PdfRenderer::pageRectInCanvas(int pageNumber) const
{
    if (pageNumber < 1 || pageNumber > m_pagePositions.size() || pageNumber > m_pageInfos.size())
        return QRectF();
    return QRectF(m_pagePositions.at(pageNumber - 1), shownPageSize(pageNumber - 1)).normalized();
}

QRect PdfRenderer::pageRectInViewport(int pageNumber) const
{
    const QRectF rect = pageRectInCanvas(pageNumber);
    const double margin = calculateLeftMargin();
    const auto mapX
            = [&](double x) { return qRound((x - m_horizontalOffset + margin) * m_zoomLevel); };
    const auto mapY = [&](double y) { return qRound((y - m_verticalOffset) * m_zoomLevel); };
    // Each edge is rounded as in mapCanvasToViewport(), so the shadow agrees with the page origin
    // that drawCanvas() uses.
    return QRect(QPoint(mapX(rect.left()), mapY(rect.top())),
                 QPoint(mapX(rect.right()), mapY(rect.bottom())));
}

QSizeF PdfRenderer::pageSize(int pageNumber) const
{
    if (pageNumber <= 0 || pageNumber > m_pageInfos.size())
        return QSizeF(-1, -1);
    return m_pageInfos.at(pageNumber - 1).size;
}

QRectF PdfRenderer::pageRect(int pageNumber) const
{
    const QSizeF size = pageSize(pageNumber);
    return QRectF(0, int(size.height()), size.width(), -size.height());
}

QRectF PdfRenderer::viewRectInDocument() const
{
    // Unlike mapViewportToCanvas(), leaves out the centring margin, so with a centred canvas the
    // rectangle starts at the offset, not left of 0.
    return QRectF(QPointF(m_horizontalOffset, m_verticalOffset), m_viewSizeInCanvasUnits);
}

QSizeF PdfRenderer::convertViewportToCanvasUnits(const QSize &size) const
{
    return QSizeF(size) / m_zoomLevel;
}

double PdfRenderer::convertViewportToCanvasUnits(int value) const
{
    return value / m_zoomLevel;
}

int PdfRenderer::convertCanvasToViewportUnits(double value) const
{
    return qRound(value * m_zoomLevel);
}

QSize PdfRenderer::convertCanvasToViewportUnits(const QSizeF &size) const
{
    return QSize(convertCanvasToViewportUnits(size.width()),
                 convertCanvasToViewportUnits(size.height()));
}

void PdfRenderer::drawCanvas(QPainter *painter, const QRect &exposed)
{
    SavedPainterState saved(painter);
    painter->setClipRect(exposed, Qt::ReplaceClip);
    drawBackground(painter, exposed);

    for (const auto &region : qAsConst(m_visibleRegions)) {
        const int pageNumber = region.first;
        const QRectF &r = region.second;
        const QPoint origin = mapCanvasToViewport(m_pagePositions.at(pageNumber - 1));
        const PdfRenderRequest request = renderRequest(pageNumber);
        const bool cached = m_imageCache->contains(request);
        drawPageShadow(painter, pageNumber);
        const QRect target(origin.x() + qRound(r.x() * m_zoomLevel),
                           origin.y() + qRound(r.y() * m_zoomLevel),
                           qRound(r.width() * m_zoomLevel), qRound(r.height() * m_zoomLevel));
        const QRect clipped = target & exposed;
        if (cached) {
            QImage image = m_imageCache->fetch(request).image;
            // A no-op unless the image arrived under an older scale factor.
            image.setDevicePixelRatio(imagePixelRatio(pageNumber, image, m_devicePixelRatio));
            // The source is the clipped area measured from the page's corner: with the origin at y
            // -50 and the clipped area at y 0, it starts 50 viewport pixels into the page.
            DrawUtils::drawImage(painter, clipped.topLeft(), image,
                                 QRect(clipped.topLeft() - origin, clipped.size()));
            emit pageRendered(pageNumber);
        } else {
            painter->fillRect(clipped, QColor(255, 255, 255));
            // The message gets the whole target, not the clipped part, so that a partial repaint
            // places it at the same spot.
            if (m_failedPages.contains(pageNumber))
                drawPageMessage(painter, tr("There was a problem displaying this page."), target);
        }
    }
}

void PdfRenderer::drawBackground(QPainter *painter, const QRect &rect)
{
    QColor color(150, 150, 150);
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        // Null when painting on something other than a widget, such as a QImage; the inactive
        // colour is used then.
        const auto *widget = dynamic_cast<QWidget *>(painter->device());
        color = widget && widget->isActiveWindow() ? backgroundColors().first
                                                   : backgroundColors().second;
    }
    painter->fillRect(rect, QBrush(color, Qt::SolidPattern));
}

void PdfRenderer::drawPageShadow(QPainter *painter, int pageNumber)
{
    const QRect page = pageRectInViewport(pageNumber);
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    page.getCoords(&x1, &y1, &x2, &y2);
    SavedPainterState saved(painter);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(50, 50, 50), 5.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int k = 0; k < 5; ++k) {
        // Each outline is a pixel larger on every side and 0.05 fainter, from 0.2 down to 0, which
        // makes a soft edge. The page is painted over the inner part afterwards.
        painter->setOpacity(0.2 - 0.05 * k);
        painter->drawRoundedRect(
                QRectF(x1 + 2 - k, y1 + 4 - k, x2 - x1 - 3 + 2 * k, y2 - y1 - 3 + 2 * k), 2.0, 2.0,
                Qt::AbsoluteSize);
    }
}

void PdfRenderer::drawPageMessage(QPainter *painter, const QString &text, const QRect &rect)
{
    QFont font = painter->font();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double lineHeight = metrics.height();
    if (textWidth <= 0 || lineHeight <= 0)
        return;
    // Fits the text to the tighter side and takes off 0.3 to leave a border: text of 200 by 16 in
    // 600 by 800 gives min(3, 50) - 0.3 = 2.7, so a 10 point font becomes 27.
    const double scale = std::min(rect.width() / textWidth, rect.height() / lineHeight) - 0.3;
    // A sliver of a page has no room for the message.
    if (scale <= 0)
        return;
    // A font set in pixels reports no positive point size and is scaled in pixels instead, where
    // setPixelSize() needs at least 1.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
    SavedPainterState saved(painter);
    painter->setFont(font);
    painter->setPen(QColor(180, 180, 180));
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void PdfRenderer::drawPageFrame(QPainter *painter, int pageNumber)
{
    Q_UNUSED(painter)
    Q_UNUSED(pageNumber)
}

#include "moc_PdfRenderer.cpp"
