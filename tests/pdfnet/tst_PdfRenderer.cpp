/*
 * Checks where PdfRenderer places pages and what it paints there. The first tests compare layout,
 * rotation and the mappings between page, canvas and viewport with numbers worked out by hand. The
 * later ones let renders arrive in the image cache through the event loop, paint the view into an
 * image and count or locate pixels. Page coordinates grow upwards from the bottom left, while
 * canvas and viewport coordinates grow downwards from the top left, and much of the arithmetic
 * turns on that difference.
 */
#include "common/TestRegistry.h"
#include "pdfViewer/FlowPageLayoutStrategy.h"
#include "pdfViewer/PdfImageGenerator.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfnet/DarkPixels.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "pdfnet/TestPdfWriter.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Letter pages, each with a black square of 50 points whose top-left corner
// lies 100 points from the page's left and top edges. The second page of
// the mixed file is a landscape page turned by its own /Rotate 90.
QString writePages(const QTemporaryDir &dir, int pages, bool withRotatedPage = false)
{
    // On Letter the square spans y = 642 to 692, and 792 - 692 = 100 points remain above it. On
    // the 792 × 612 page it spans 462 to 512, which leaves the same 100 above it before the page
    // is turned. The file name is fixed, so a second call on the same directory overwrites the
    // first file.
    TestPdfWriter writer;
    const QByteArray square("0 0 0 rg 100 642 50 50 re f");
    for (int page = 1; page <= pages; ++page) {
        if (withRotatedPage && page == 2)
            writer.addPage("/MediaBox [0 0 792 612] /Rotate 90", "0 0 0 rg 100 462 50 50 re f");
        else
            writer.addPage(QByteArray(), square);
    }
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    writer.save(path);
    return path;
}

// Counts exact matches of red, green and blue and ignores alpha. An area partly outside the image
// is clipped first, and one wholly outside counts as 0.
int countPixels(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                ++count;
        }
    }
    return count;
}

// Empty when the square of page 1 was painted where the page maps it in
// the viewport (within a pixel); else where it was painted.
QString pdfRendererMisplacedSquare(const PdfRenderer &renderer, const QImage &canvas)
{
    // The page's y axis points up, so the top-left corner is (100, 692) and the bottom-right one
    // (150, 642). QRect includes its bottom-right pixel, hence the step back by one.
    const QRect expected(renderer.mapPageToViewport(PdfPoint(1, QPointF(100, 692))),
                         renderer.mapPageToViewport(PdfPoint(1, QPointF(150, 642)))
                                 - QPoint(1, 1));
    const QRect dark = darkPixelBounds(canvas);
    if (qAbs(dark.left() - expected.left()) <= 1 && qAbs(dark.top() - expected.top()) <= 1
        && qAbs(dark.right() - expected.right()) <= 1
        && qAbs(dark.bottom() - expected.bottom()) <= 1)
        return QString();
    return QStringLiteral("%1,%2 %3x%4").arg(dark.x()).arg(dark.y()).arg(dark.width()).arg(dark.height());
}

QImage paint(PdfRenderer &renderer)
{
    QImage canvas(renderer.viewSize(), QImage::Format_ARGB32);
    // Red is used by neither the pages nor the margins, so any red pixel left afterwards was not
    // painted by drawCanvas.
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    renderer.drawCanvas(&painter, canvas.rect());
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return canvas;
}

} // namespace

class PdfRendererTest : public QObject
{
    Q_OBJECT

private slots:
    void flowLayout()
    {
        FlowPageLayoutStrategy flow;
        flow.setHorizontalSpacing(10);
        flow.setVerticalSpacing(10);
        QVector<QPointF> positions;
        // Impossible start values show that the layout really writes its results, including the
        // zeros of the empty case.
        double width = -1;
        double height = -1;
        flow.layoutPages({QSizeF(600, 800), QSizeF(400, 300)}, false, &positions, &width, &height);
        // The canvas begins with 2 points of space. The second page starts at 2 + 800 + 10 = 812
        // and is centred in the 600 wide canvas at (600 - 400) / 2 = 100. The spacing also follows
        // the last page, hence 810 + 310.
        QCOMPARE(positions, (QVector<QPointF> {QPointF(0, 2), QPointF(100, 812)}));
        QCOMPARE(width, 600.0);
        QCOMPARE(height, 2.0 + 810 + 310);

        // Two per row, turned: rows centred in the widest row.
        positions.clear();
        flow.setPagesPerRow(2);
        flow.layoutPages({QSizeF(100, 200), QSizeF(100, 200), QSizeF(50, 100)}, true, &positions,
                         &width, &height);
        // Turned, the pages measure 200 × 100, 200 × 100 and 100 × 50. The first row is 200 + 10 +
        // 200 = 410 wide; the second starts at 2 + 100 + 10 = 112, and its single page sits at
        // (410 - 100) / 2 = 155.
        QCOMPARE(positions, (QVector<QPointF> {QPointF(0, 2), QPointF(210, 2), QPointF(155, 112)}));
        QCOMPARE(width, 410.0);
        QCOMPARE(height, 2.0 + 110 + 60);

        positions.clear();
        flow.layoutPages({}, false, &positions, &width, &height);
        QVERIFY(positions.isEmpty());
        // Without pages even the 2 points at the top are dropped.
        QCOMPARE(width, 0.0);
        QCOMPARE(height, 0.0);
    }

    void canvasOfOneLetterPage()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 1), nullptr));
        PdfRenderer renderer(&backend);
        QCOMPARE(renderer.canvasWidth(), 612.0);
        // 2 above the page, 792 for the page and 10 of spacing below it.
        QCOMPARE(renderer.canvasHeight(), 804.0);
        QCOMPARE(renderer.pageRectInCanvas(1), QRectF(0, 2, 612, 792));
        // Nothing is in view before the view has a size.
        QVERIFY(renderer.visibleRegions().isEmpty());

        renderer.setRotation(90);
        QVERIFY(renderer.hasHalfRotation());
        // The turn swaps the sides of the page on the canvas, while pageSize keeps reporting the
        // unturned size. Page numbers start at 1: page 2 of this one-page file has the size (-1,
        // -1) and page 0 an empty rectangle.
        QCOMPARE(renderer.pageRectInCanvas(1), QRectF(0, 2, 792, 612));
        QCOMPARE(renderer.pageSize(1), QSizeF(612, 792));
        QCOMPARE(renderer.pageSize(2), QSizeF(-1, -1));
        QCOMPARE(renderer.pageRectInCanvas(0), QRectF());

        renderer.setRotation(0);
        // The offset is held between 0 and, for this view without a size, the canvas height of
        // 804.
        renderer.setVerticalOffset(-5);
        QCOMPARE(renderer.verticalOffset(), 0.0);
        renderer.setVerticalOffset(5000);
        QCOMPARE(renderer.verticalOffset(), 804.0);
    }

    void rotationIsRounded_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("stored");
        // Angles are brought into 0 to 359 and rounded to the nearest quarter turn, with halves
        // going up: 400 is 40 and gives 0, 135 gives 180, and 315 rounds to 360, which is stored
        // as 0.
        QTest::newRow("-90") << -90 << 270;
        QTest::newRow("400") << 400 << 0;
        QTest::newRow("315") << 315 << 0;
        QTest::newRow("135") << 135 << 180;
        QTest::newRow("44") << 44 << 0;
        QTest::newRow("270") << 270 << 270;
    }

    void rotationIsRounded()
    {
        PdfnetPdfBackend backend;
        PdfRenderer renderer(&backend);
        QFETCH(int, asked);
        renderer.setRotation(asked);
        QTEST(renderer.rotation(), "stored");
    }

    void marginCentresTheCanvas()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 2), nullptr));
        PdfRenderer renderer(&backend);
        renderer.setViewSize(QSize(1000, 600));
        renderer.setVerticalOffset(30);
        // The canvas is 612 wide in a view of 1000, so (1000 - 612) / 2 = 194 is left on each
        // side.
        QCOMPARE(renderer.calculateLeftMargin(), 194.0);
        QCOMPARE(renderer.mapViewportToCanvas(QPoint(194, 0)), QPointF(0, 30));
        QCOMPARE(renderer.mapCanvasToViewport(QPointF(0, 30)), QPoint(194, 0));
        // The page starts at canvas y = 2, and 2 - 30 = -28. The far corner is (194 + 612, -28 +
        // 792).
        QCOMPARE(renderer.pageRectInViewport(1), QRect(QPoint(194, -28), QPoint(806, 764)));

        // Only the first page and the spacing below it are in view.
        const auto regions = renderer.visibleRegions();
        QCOMPARE(regions.size(), 1);
        QCOMPARE(regions.first().first, 1);
        // The region is measured from the page's own top-left corner: the view starts at canvas y
        // = 30, which is 28 below the top of the page.
        QCOMPARE(regions.first().second, QRectF(0, 28, 612, 600));

        // At zoom 2 the canvas needs 1224 pixels, more than the view has, so no margin is left.
        // The offset counts in canvas units and is not zoomed: 100 / 2 + 30 = 80.
        renderer.setZoomLevel(2);
        QCOMPARE(renderer.calculateLeftMargin(), 0.0);
        QCOMPARE(renderer.mapViewportToCanvas(QPoint(100, 100)), QPointF(50, 80));
    }

    void pageCanvasRoundTrip_data()
    {
        QTest::addColumn<int>("rotation");
        for (int rotation : {0, 90, 180, 270})
            QTest::addRow("%d", rotation) << rotation;
    }

    void pageCanvasRoundTrip()
    {
        QFETCH(int, rotation);
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        // Page 2 carries its own /Rotate, so the view's rotation has to be combined with the
        // page's.
        QVERIFY(backend.openFile(writePages(dir, 3, true), nullptr));
        PdfRenderer renderer(&backend);
        renderer.setRotation(rotation);
        for (int page = 1; page <= 3; ++page) {
            // The points lie inside both the Letter page and the 792 × 612 page, so each must land
            // within its page's rectangle.
            for (const QPointF &point : {QPointF(10, 20), QPointF(300, 500), QPointF(600, 5)}) {
                const PdfPoint start(page, point);
                const QPointF onCanvas = renderer.mapPageToCanvas(start);
                QVERIFY(renderer.pageRectInCanvas(page).contains(onCanvas));
                const PdfPoint back = renderer.mapCanvasToPage(onCanvas);
                QCOMPARE(back.pageNumber(), start.pageNumber());
                QVERIFY2(QLineF(back.point(), point).length() < 1e-9,
                         qPrintable(QStringLiteral("page %1").arg(page)));
            }
        }
        // Page 4 does not exist. It maps to the origin, as a default point does, and a default
        // rectangle maps to an empty one.
        QCOMPARE(renderer.mapPageToCanvas(PdfPoint(4, QPointF(1, 1))), QPointF(0, 0));
        QCOMPARE(renderer.mapPageToViewport(PdfPoint()), QPoint(0, 0));
        QCOMPARE(renderer.mapPageToViewport(PdfRect()), QRect());
    }

    void pointBetweenPages()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 2), nullptr));
        PdfRenderer renderer(&backend);
        // Page 1 ends at 794, page 2 starts at 804: 796 is nearer page 1.
        const QPointF between(300, 796);
        const PdfPoint outside = renderer.mapCanvasToPage(between);
        QVERIFY(!outside.isValid());
        // The invalid result still carries the canvas point that was asked for.
        QCOMPARE(outside.point(), between);
        const PdfPoint nearest = renderer.pageNearestCanvasPoint(between);
        QCOMPARE(nearest.pageNumber(), quint16(1));
        QCOMPARE(nearest.point().x(), 300.0);
        // The point is pulled 0.1 inside the page, so it lies on the page rather than on its edge.
        QVERIFY(qAbs(nearest.point().y() - 0.1) < 1e-9);

        const PdfPoint below = renderer.pageNearestCanvasPoint(QPointF(-50, 803));
        QCOMPARE(below.pageNumber(), quint16(2));
        // 803 is 1 above page 2 and 9 below page 1. Both coordinates are off the page, so the
        // result is its top-left corner, 0.1 inside each edge: 792 - 0.1 = 791.9.
        QVERIFY(QLineF(below.point(), QPointF(0.1, 791.9)).length() < 1e-9);

        PdfnetPdfBackend closed;
        PdfRenderer empty(&closed);
        QVERIFY(!empty.pageNearestCanvasPoint(QPointF(1, 1)).isValid());
    }

    // The square of page 1 lands where the mapping says, with zoom, a
    // rendering scale factor and a scroll offset at once.
    void paintsCachedPagesWhereTheyMap()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 3), nullptr));
        PdfRenderer renderer(&backend);
        QSignalSpy painted(&renderer, &PdfRenderer::pageRendered);
        renderer.setRenderingScaleFactor(2);
        renderer.setZoomLevel(0.75);
        renderer.setViewSize(QSize(600, 400));
        renderer.setVerticalOffset(40);
        // Earlier scales were asked for on the way; wait for the current one.
        const auto current = [&renderer] {
            const QList<PdfRenderRequest> keys = renderer.imageCache()->cacheKeys();
            return std::any_of(keys.cbegin(), keys.cend(), [](const PdfRenderRequest &r) {
                return r.pageNumber == 1 && qFuzzyCompare(r.scale, 1.5);
            });
        };
        QTRY_VERIFY(current());

        const QImage canvas = paint(renderer);
        QVERIFY(std::any_of(painted.cbegin(), painted.cend(),
                            [](const QList<QVariant> &a) { return a.at(0).toInt() == 1; }));
        // The square's top is at canvas y = 2 + 100 = 102, so it shows at (102 - 40) × 0.75 =
        // 46.5, and 50 points become 37.5 pixels.
        const QString misplaced = pdfRendererMisplacedSquare(renderer, canvas);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        // The page is white, the margins grey, and nothing is left unpainted.
        QCOMPARE(countPixels(canvas, canvas.rect(), qRgb(255, 0, 0)), 0);
        // The canvas is 612 × 0.75 = 459 wide in a view of 600, which leaves a margin of about 70
        // pixels. This 10 × 10 patch lies wholly within it.
        QVERIFY(countPixels(canvas, QRect(0, 200, 10, 10), qRgb(150, 150, 150)) == 100);
    }

    // A scale whose page would pass the PDF layer's pixel cap comes back
    // with fewer pixels: it is still painted over the whole page.
    void cappedRenderIsStretchedOverThePage()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 1), nullptr));
        PdfRenderer renderer(&backend);
        renderer.setRenderingScaleFactor(20);
        renderer.setZoomLevel(0.75);
        renderer.setViewSize(QSize(600, 400));
        renderer.setVerticalOffset(40);
        // The cache may still be empty while this polls: value(0) then gives a default key that is
        // not in the cache, and the && keeps first() from being called on an empty list. The scale
        // is 20 × 0.75 = 15, which for a Letter page would mean 9180 × 11880 pixels, hence the
        // long timeout.
        QTRY_VERIFY_WITH_TIMEOUT(renderer.imageCache()->contains(renderer.imageCache()->cacheKeys().value(0))
                                         && qFuzzyCompare(renderer.imageCache()->cacheKeys().first().scale, 15.0),
                                 60000);
        const QImage image = renderer.imageCache()->fetch(renderer.imageCache()->cacheKeys().first()).image;
        QVERIFY(qint64(image.width()) * image.height() <= PdfnetDocument::MaxRenderPixels);

        const QImage canvas = paint(renderer);
        const QString misplaced = pdfRendererMisplacedSquare(renderer, canvas);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        QCOMPARE(countPixels(canvas, canvas.rect(), qRgb(255, 0, 0)), 0);
    }

    void devicePixelRatioEmptiesTheCacheOnlyWhenItChanges()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 1), nullptr));
        PdfRenderer renderer(&backend);
        renderer.setViewSize(QSize(300, 300));
        QTRY_COMPARE(renderer.imageCache()->cacheKeys().size(), 1);
        renderer.setDevicePixelRatio(1.0);
        QCOMPARE(renderer.imageCache()->cacheKeys().size(), 1);
        renderer.setDevicePixelRatio(2.0);
        // Read before the event loop runs again, so no new render can have filled the cache yet.
        // The next line waits for that render.
        QCOMPARE(renderer.imageCache()->cacheKeys().size(), 0);
        QTRY_COMPARE(renderer.imageCache()->cacheKeys().size(), 1);
        QCOMPARE(renderer.imageCache()->cacheKeys().first().devicePixelRatio, 2.0);
    }

    // A render that cannot be done (an image far too large) leaves the page
    // white with a message, until the zoom changes.
    void failedPageShowsAMessageUntilTheZoomChanges()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writePages(dir, 1), nullptr));
        PdfRenderer renderer(&backend);
        QSignalSpy ready(&renderer, &PdfRenderer::updateReady);
        // Less than a pixel of page: nothing the PDF layer can render.
        renderer.setRenderingScaleFactor(1e-6);
        renderer.setViewSize(QSize(700, 500));
        QTRY_VERIFY(renderer.failedPages().contains(1));
        const QRect page = renderer.pageRectInViewport(1) & QRect(0, 0, 700, 500);
        // The message is drawn in this grey, so its pixels tell whether it is shown.
        QVERIFY(countPixels(paint(renderer), page, qRgb(180, 180, 180)) > 0);

        renderer.setZoomLevel(0.5);
        QVERIFY(renderer.failedPages().isEmpty());
        const QRect smaller = renderer.pageRectInViewport(1) & QRect(0, 0, 700, 500);
        // Painted before the event loop can deliver the next failure: the page is plain white,
        // with neither an image nor a message.
        QImage canvas = paint(renderer);
        QCOMPARE(countPixels(canvas, smaller, qRgb(180, 180, 180)), 0);
        QVERIFY(countPixels(canvas, smaller, qRgb(255, 255, 255)) > 0);

        // Still too small: the next failure brings the message back; a
        // workable scale paints the page instead.
        QTRY_VERIFY(renderer.failedPages().contains(1));
        QVERIFY(countPixels(paint(renderer), smaller, qRgb(180, 180, 180)) > 0);
        // With factor 1 the scale is the zoom, 0.5, and the page becomes 306 × 396 pixels.
        renderer.setRenderingScaleFactor(1);
        QTRY_VERIFY(renderer.imageCache()->cacheKeys().size() == 1);
        canvas = paint(renderer);
        QCOMPARE(darkPixelBounds(canvas).isEmpty(), false);
        QCOMPARE(countPixels(canvas, smaller, qRgb(180, 180, 180)), 0);
    }
};

CORVANTA_TEST_CLASS(PdfRendererTest)
#include "tst_PdfRenderer.moc"
