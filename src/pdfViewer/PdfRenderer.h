#pragma once

#include "localData/PdfPoint.h"
#include "localData/PdfRect.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfImageCache.h"
#include "pdfViewer/PdfRenderRequest.h"

#include <QObject>
#include <QPair>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

class PageLayoutStrategy;
class QPainter;

// Lays the pages of a backend's document out on one canvas for the viewer,
// keeps zoom, rotation and scroll state, asks the image generator for the
// pages in view, caches their images and paints them; maps points between
// viewport, canvas (points, y down) and pages (PDF units, y up).
class PdfRenderer : public QObject
{
    Q_OBJECT

public:
    explicit PdfRenderer(PdfBackend *backend, QObject *parent = nullptr);
    ~PdfRenderer() override;

    void reset();

    void setViewSize(const QSize &size);
    QSize viewSize() const { return m_viewSize; }
    void setVerticalOffset(double offset);
    double verticalOffset() const { return m_verticalOffset; }
    void setHorizontalOffset(double offset);
    double horizontalOffset() const { return m_horizontalOffset; }
    double canvasWidth() const { return m_canvasWidth; }
    double canvasHeight() const { return m_canvasHeight; }
    void setZoomLevel(double zoom);
    double zoomLevel() const { return m_zoomLevel; }
    // Rounded to a quarter turn in [0, 360).
    void setRotation(int rotation);
    int rotation() const { return m_rotation; }
    // 90 or 270: pages lie on their side.
    bool hasHalfRotation() const { return m_rotation == 90 || m_rotation == 270; }
    void setRenderingScaleFactor(double factor);
    double renderingScaleFactor() const { return m_renderingScaleFactor; }
    void setDevicePixelRatio(double ratio);
    double devicePixelRatio() const { return m_devicePixelRatio; }
    double pageRenderScaleFactor() const { return m_zoomLevel * m_renderingScaleFactor; }

    // Page number and the part of it in view, in canvas units relative to
    // the page's top-left corner.
    QVector<QPair<int, QRectF>> visibleRegions() const { return m_visibleRegions; }
    void updateVisibleRegions();
    QVector<QPair<int, QRectF>> calculateVisibleRegions() const;
    void prerender(int pageNumber);
    void layoutPages();

    QPointF mapViewportToCanvas(const QPoint &point) const;
    QPoint mapCanvasToViewport(const QPointF &point) const;
    // (0, 0) for a page that does not exist.
    QPointF mapPageToCanvas(const PdfPoint &point) const;
    // An invalid point carrying the canvas point when no page holds it.
    PdfPoint mapCanvasToPage(const QPointF &point) const;
    QPoint mapPageToViewport(const PdfPoint &point) const;
    QRect mapPageToViewport(const PdfRect &rect) const;
    PdfPoint mapViewportToPage(const QPoint &point) const;
    // The point itself on a page, else the nearest point 0.1 inside a page.
    PdfPoint pageNearestCanvasPoint(const QPointF &point) const;
    bool isPagePointVisible(const PdfPoint &point);
    QRectF pageRectInCanvas(int pageNumber) const;
    QRect pageRectInViewport(int pageNumber) const;
    QSizeF pageSize(int pageNumber) const;
    QRectF pageRect(int pageNumber) const;
    QRectF viewRectInDocument() const;
    double calculateLeftMargin() const;
    QSizeF convertViewportToCanvasUnits(const QSize &size) const;
    double convertViewportToCanvasUnits(int value) const;
    int convertCanvasToViewportUnits(double value) const;
    QSize convertCanvasToViewportUnits(const QSizeF &size) const;

    void drawCanvas(QPainter *painter, const QRect &exposed);
    void drawBackground(QPainter *painter, const QRect &rect);
    void drawPageShadow(QPainter *painter, int pageNumber);
    void drawPageMessage(QPainter *painter, const QString &text, const QRect &rect);
    void drawPageFrame(QPainter *painter, int pageNumber);

    // Owned by the renderer.
    PdfImageCache *imageCache() const { return m_imageCache; }
    QVector<int> failedPages() const { return m_failedPages; }

signals:
    // An image for the page arrived or its render failed: repaint it.
    void updateReady(int pageNumber);
    void pageRendered(int pageNumber);
    void contentMoved();

private slots:
    void imageGenerated(const PdfRenderRequest &request, const PdfImageCache::CacheImage &image);
    void imageRenderFailed(const PdfRenderRequest &request);

private:
    PdfRenderRequest renderRequest(int pageNumber) const;
    QSizeF shownPageSize(int pageIndex) const;
    double imagePixelRatio(int pageNumber, const QImage &image, double devicePixelRatio) const;

    double m_zoomLevel = 1.0;
    double m_verticalOffset = 0;
    double m_horizontalOffset = 0;
    QSize m_viewSize = QSize(-1, -1);
    QSizeF m_viewSizeInCanvasUnits = QSizeF(-1, -1);
    double m_canvasHeight = 0;
    double m_canvasWidth = 0;
    QVector<PdfBackend::PageInfo> m_pageInfos;
    QVector<QPointF> m_pagePositions;
    double m_pageSpacing = 10.0;
    int m_rotation = 0;
    PdfBackend *m_backend;
    PdfImageCache *m_imageCache;
    PageLayoutStrategy *m_layoutStrategy;
    bool m_scrolledUp = false;
    QVector<QPair<int, QRectF>> m_visibleRegions;
    QVector<int> m_failedPages;
    double m_renderingScaleFactor = 1.0;
    double m_devicePixelRatio = 1.0;
};
