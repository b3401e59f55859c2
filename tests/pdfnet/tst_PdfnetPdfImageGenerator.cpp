/*
 * Sends render requests to the image generator and checks the pixels and signals that come back.
 * Most tests write a small PDF, open it in a backend, take the generator from that backend, place
 * spies on its two signals and then request an image. requestImage() only returns an id, or 0 when
 * there is no document; the result arrives later as imageAvailable or imageRenderFailed, so tests
 * have to let the event loop run before looking. Positions are checked by the bounds of the dark
 * pixels of a black square whose place on the page is known.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "pdfnet/DarkPixels.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "pdfnet/PdfnetPdfImageGenerator.h"
#include "pdfnet/TestPdfWriter.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <limits>

namespace {

// Letter pages at 72 dpi, each with a black square of 50 points whose top
// left corner is (100, 100) from the page's top left.
const QRectF kSquare(100, 100, 50, 50);

// At a resolution of 72 one painter unit is one point, and without margins the painter's origin is
// the page corner, so the square's coordinates are page coordinates measured from the top left.
QString writeSquaresPdf(const QTemporaryDir &dir, int pages)
{
    const QString path = dir.filePath(QStringLiteral("squares.pdf"));
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The painter starts on a first page by itself, so three pages take two calls of
        // newPage().
        if (page > 0)
            writer.newPage();
        painter.fillRect(kSquare, Qt::black);
    }
    // The document is finished when painting ends, which has to happen before anyone opens the
    // path.
    painter.end();
    return path;
}

// Each edge may be off by one pixel, as rounding and smoothing can move the outermost dark pixel.
// Two empty rectangles compare as equal too, so a caller comparing two measured bounds has to make
// sure something dark was found.
bool nearlyEqual(const QRect &a, const QRect &b)
{
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1
            && qAbs(a.right() - b.right()) <= 1 && qAbs(a.bottom() - b.bottom()) <= 1;
}

// One page with the dictionary entries and content given.
QString generatorOnePagePdf(const QTemporaryDir &dir, const QByteArray &entries,
                            const QByteArray &content = QByteArray())
{
    TestPdfWriter writer;
    writer.addPage(entries, content);
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    writer.save(path);
    return path;
}

// The default scale of 0.5 makes a Letter page 306 x 396 pixels. The pixel ratio is set to 1 so
// that expected sizes follow from the scale alone.
PdfRenderRequest pageRequest(int page, double scale = 0.5, int rotation = 0)
{
    PdfRenderRequest request;
    request.pageNumber = page;
    request.scale = scale;
    request.rotation = rotation;
    request.devicePixelRatio = 1;
    return request;
}

} // namespace

class PdfnetPdfImageGeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    void requestIdentity()
    {
        PdfRenderRequest a = pageRequest(2, 1.5);
        PdfRenderRequest b = a;
        // The id says which request it is, not what it asks for. Equality and hash must both leave
        // it out, or a repeated request would not be recognised as a duplicate.
        b.requestId = 7;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // Scales come out of floating point arithmetic, so a difference of 1e-14 must not make
        // another request of it, while 1.5 against 1.6 must.
        b.scale += 1e-14;
        QCOMPARE(a, b);
        b.scale = 1.6;
        QVERIFY(a != b);
        // b is set back to a before each change, so that a single field makes the difference in
        // each check.
        b = a;
        b.region = QRectF(0, 0, 10, 10);
        QVERIFY(a != b);
        b = a;
        b.renderHints = PdfRenderRequest::Antialiasing;
        QVERIFY(a != b);
    }

    void estimate_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<qint64>("bytes");
        // The largest 64-bit value stands for sizes that cannot be counted, including NaN and
        // infinity. It turns them into something too large for the cache instead of an arbitrary
        // number.
        const qint64 beyond = std::numeric_limits<qint64>::max();
        // Four bytes a pixel, and a part of a pixel counts as a whole one: 100.2 becomes 101, and
        // 101 * 50 * 4 = 20,200.
        QTest::newRow("part of a pixel") << QSizeF(100.2, 50) << 1.0 << qint64(20200);
        QTest::newRow("letter at 2") << QSizeF(612, 792) << 2.0 << qint64(1224) * 1584 * 4;
        // Past what an int holds: 32-bit arithmetic wraps these round.
        QTest::newRow("past 2 GiB") << QSizeF(40000, 40000) << 1.0 << qint64(6400000000);
        // 10^9 * 10^9 * 4 = 4 * 10^18 still fits in 64 bits, whose limit is about 9.2 * 10^18. The
        // next row, at 4 * 10^24, does not.
        QTest::newRow("page of 10^9 points") << QSizeF(1e9, 1e9) << 1.0 << qint64(4e18);
        QTest::newRow("beyond 64 bits") << QSizeF(1e12, 1e12) << 1.0 << beyond;
        QTest::newRow("not a number") << QSizeF(qQNaN(), 10) << 1.0 << beyond;
        QTest::newRow("infinite scale") << QSizeF(10, 10) << qInf() << beyond;
        QTest::newRow("no area") << QSizeF(0, 792) << 1.0 << qint64(0);
    }

    // The image cache refuses what it cannot hold by this estimate, so a
    // wrapped-round estimate would let a huge page through.
    void estimate()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QFETCH(qint64, bytes);
        PdfnetPdfImageGenerator generator;
        const qint64 estimate = generator.estimateImageByteCount(size, scale);
        QCOMPARE(estimate, bytes);
        PdfImageCache cache;
        // The 40000 x 40000 row needs 6,400,000,000 bytes; wrapped to 32 bits that would be
        // 2,105,032,704, a positive number that looks like a real size. The cache is empty here,
        // so only its limit decides.
        QCOMPARE(cache.hasRoomFor(estimate), bytes <= cache.maxCachedDataSize());
    }

    void noDocumentQueuesNothing()
    {
        PdfnetPdfImageGenerator generator;
        QSignalSpy available(&generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(&generator, &PdfImageGenerator::imageRenderFailed);
        QCOMPARE(generator.requestImage(pageRequest(1)), 0);
        // Nothing is expected, so there is no signal to wait for; the short wait gives a stray one
        // the chance to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(available.size() + failed.size(), 0);
    }

    void newestRequestFirstAndDuplicatesOnce()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writeSquaresPdf(dir, 3), nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(generator, &PdfImageGenerator::imageRenderFailed);

        const int a = generator->requestImage(pageRequest(1));
        // The first render has ended, its result not yet taken by the event
        // loop, when the next requests arrive: they wait for it all the same.
        QThreadPool::globalInstance()->waitForDone();
        const int b = generator->requestImage(pageRequest(2));
        const int c = generator->requestImage(pageRequest(3));
        // A repeated request gets the id of the one under way and does not move up: b was asked
        // for again after c, yet c is still rendered first. Request a counts as under way until
        // its result has been delivered.
        QCOMPARE(generator->requestImage(pageRequest(2)), b);
        QCOMPARE(generator->requestImage(pageRequest(1)), a);
        QCOMPARE(QSet<int>({a, b, c}).size(), 3);

        QTRY_COMPARE(available.size(), 3);
        // A duplicate rendered after all would show up as a fourth signal in this time.
        QTest::qWait(50);
        QCOMPARE(available.size(), 3);
        QCOMPARE(failed.size(), 0);
        QList<int> order;
        for (const QList<QVariant> &arguments : qAsConst(available)) {
            const auto request = arguments.at(0).value<PdfRenderRequest>();
            const auto image = arguments.at(1).value<PdfImageCache::CacheImage>();
            // The result is carried in the QImage alone; the pixmap stays null.
            QVERIFY(image.pixmap.isNull());
            QCOMPARE(image.image.size(), QSize(306, 396));
            order << request.requestId;
        }
        // a was started at once as nothing else was waiting. Of the two left, c is the newer and
        // goes before b.
        QCOMPARE(order, (QList<int> {a, c, b}));
    }

    // Pages are numbered from 1 and the file has three, so 0 and 4 lie just outside the range on
    // either side. At scale 0.001 a Letter page would be 0.612 x 0.792 pixels.
    void failuresAreReported_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("scale");
        QTest::newRow("page 0") << 0 << 1.0;
        QTest::newRow("beyond the last page") << 4 << 1.0;
        QTest::newRow("scale 0") << 1 << 0.0;
        // Less than a pixel across: no made-up 1 x 1 image stands for it.
        QTest::newRow("below one pixel") << 1 << 0.001;
    }

    void failuresAreReported()
    {
        QFETCH(int, page);
        QFETCH(double, scale);
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writeSquaresPdf(dir, 3), nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(generator, &PdfImageGenerator::imageRenderFailed);

        // The log is captured before the request, as the render may write its message at any time
        // from then on.
        LogCapture log;
        const int id = generator->requestImage(pageRequest(page, scale));
        // A bad page or scale does not turn the request away: it gets a proper id, and the error
        // is found when rendering. The failure signal carries the same id, which is how a caller
        // matches the two.
        QVERIFY(id > 0);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).value<PdfRenderRequest>().requestId, id);
        QCOMPARE(available.size(), 0);
        QVERIFY(log.text().contains(QStringLiteral("PdfnetPdfImageGenerator::renderImage")));
    }

    // Pages and regions without area, or too thin to keep a pixel once the
    // render is brought down to the pixel cap, fail instead of giving an
    // image of one pixel.
    void unrenderableAreasFail_data()
    {
        QTest::addColumn<QByteArray>("pageEntries");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<double>("scale");
        // QRectF() means no region, thus the whole page, while this rectangle has a place and a
        // height but no width. Both are isEmpty(), but only the first is isNull(), so the
        // emptiness of the region alone does not tell the two cases apart.
        QTest::newRow("region of no width")
                << QByteArray() << QRectF(100, 100, 0, 50) << 1.0;
        QTest::newRow("region of no height")
                << QByteArray() << QRectF(100, 100, 50, 0) << 1.0;
        // Brought down to the cap, it is less than a pixel high.
        QTest::newRow("too long to keep a pixel of height")
                << QByteArray("/MediaBox [0 0 100000000000 1]") << QRectF() << 1.0;
    }

    void unrenderableAreasFail()
    {
        QFETCH(QByteArray, pageEntries);
        QFETCH(QRectF, region);
        QFETCH(double, scale);
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(generatorOnePagePdf(dir, pageEntries), nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(generator, &PdfImageGenerator::imageRenderFailed);

        PdfRenderRequest request = pageRequest(1, scale);
        request.region = region;
        LogCapture log;
        QVERIFY(generator->requestImage(request) > 0);
        // Waiting for either signal makes a wrongly delivered image fail on the next check, with
        // its size in the message, instead of running into the timeout.
        QTRY_COMPARE(available.size() + failed.size(), 1);
        // value() gives a default where at() would need the entry to exist, so the message can be
        // put together while the list is empty.
        QVERIFY2(available.isEmpty(),
                 qPrintable(QStringLiteral("an image of %1 x %2 pixels")
                                    .arg(available.value(0).value(1)
                                                 .value<PdfImageCache::CacheImage>()
                                                 .image.width())
                                    .arg(available.value(0).value(1)
                                                 .value<PdfImageCache::CacheImage>()
                                                 .image.height())));
        QCOMPARE(failed.size(), 1);
    }

    // A request beyond the pixel cap (a banner of 200 x 11 inches at 300 dpi
    // asks for 60,000 x 3,300 pixels) is rendered at the resolution that
    // fits the cap, keeping the page's proportions and its content in place.
    void largeRequestsAreScaledToTheCap_data()
    {
        QTest::addColumn<QByteArray>("pageEntries");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("uncapped");
        // 300 / 72 is the scale for 300 dpi: 14400 points become 60,000 pixels and 792 become
        // 3,300. The Letter row asks for 61,200 x 79,200, about 4.8 * 10^9 pixels, which is more
        // than 32 bits can count.
        QTest::newRow("banner at 300 dpi")
                << QByteArray("/MediaBox [0 0 14400 792]") << 300 / 72.0 << QSizeF(60000, 3300);
        QTest::newRow("letter at scale 100")
                << QByteArray() << 100.0 << QSizeF(61200, 79200);
    }

    void largeRequestsAreScaledToTheCap()
    {
        QFETCH(QByteArray, pageEntries);
        QFETCH(double, scale);
        QFETCH(QSizeF, uncapped);
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        // A black square of 50 points, 100 points from the top left corner.
        QVERIFY(backend.openFile(generatorOnePagePdf(dir, pageEntries, "0 g 100 642 50 50 re f"),
                                 nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(generator, &PdfImageGenerator::imageRenderFailed);

        generator->requestImage(pageRequest(1, scale));
        // Images near the pixel cap take a while to render, hence the timeout of a minute. Either
        // signal ends the wait.
        QTRY_COMPARE_WITH_TIMEOUT(available.size() + failed.size(), 1, 60000);
        QCOMPARE(failed.size(), 0);
        const QImage image = available.first().at(1).value<PdfImageCache::CacheImage>().image;
        const qint64 pixels = qint64(image.width()) * image.height();
        QVERIFY2(pixels <= PdfnetDocument::MaxRenderPixels, qPrintable(QString::number(pixels)));
        // Not smaller than it has to be.
        QVERIFY2(pixels > PdfnetDocument::MaxRenderPixels * 0.98, qPrintable(QString::number(pixels)));
        QVERIFY(qAbs(double(image.width()) / image.height()
                     - uncapped.width() / uncapped.height())
                < 0.01);
        // The square at the resolution the image was made with.
        const double fitted = image.width() / (uncapped.width() / scale);
        QVERIFY(nearlyEqual(darkPixelBounds(image),
                            QRectF(100 * fitted, 100 * fitted, 50 * fitted, 50 * fitted)
                                    .toRect()));
    }

    // The square lands where the page turned clockwise puts it.
    void rotations_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("0") << 0;
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }

    void rotations()
    {
        QFETCH(int, rotation);
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writeSquaresPdf(dir, 1), nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        generator->requestImage(pageRequest(1, 1.0, rotation));
        QTRY_COMPARE(available.size(), 1);
        const QImage image = available.first().at(1).value<PdfImageCache::CacheImage>().image;

        // The new places are worked out by hand for the square at 100..150 both ways. Turned by 90
        // the distance from the top becomes the distance from the right, giving 642..692 across
        // and 100..150 down; 180 gives 462..512 and 642..692; 270 gives 100..150 and 462..512.
        const double w = 612, h = 792;
        const QRectF s = kSquare;
        QRectF expected;
        switch (rotation) {
        case 90:
            expected = QRectF(QPointF(h - s.bottom(), s.left()), QPointF(h - s.top(), s.right()));
            break;
        case 180:
            expected = QRectF(QPointF(w - s.right(), h - s.bottom()),
                              QPointF(w - s.left(), h - s.top()));
            break;
        case 270:
            expected = QRectF(QPointF(s.top(), w - s.right()), QPointF(s.bottom(), w - s.left()));
            break;
        default:
            expected = s;
        }
        // 90 and 270 leave a remainder of 90 and swap the sides; 0 and 180 leave none.
        QCOMPARE(image.size(), rotation % 180 ? QSize(792, 612) : QSize(612, 792));
        const QRect dark = darkPixelBounds(image);
        QVERIFY2(nearlyEqual(dark, expected.toRect().adjusted(0, 0, -1, -1)),
                 qPrintable(QStringLiteral("dark %1,%2 %3x%4")
                                    .arg(dark.x())
                                    .arg(dark.y())
                                    .arg(dark.width())
                                    .arg(dark.height())));
    }

    // A page turned by its own /Rotate 90 and asked at 270 comes out upright.
    void ownRotationAddsUp()
    {
        QTemporaryDir dir;
        TestPdfWriter writer;
        // The square spans 540..580 up on a page 600 high, so upright it is 600 - 580 = 20 from
        // the top and 20 from the left. 90 + 270 makes a full turn; if either rotation were
        // dropped, the image would be 600 x 400.
        writer.addPage("/MediaBox [0 0 400 600] /Rotate 90", "0 0 0 rg 20 540 40 40 re f");
        const QString path = dir.filePath(QStringLiteral("rotated.pdf"));
        writer.save(path);

        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        QSignalSpy available(backend.imageGenerator(), &PdfImageGenerator::imageAvailable);
        backend.imageGenerator()->requestImage(pageRequest(1, 1.0, 270));
        QTRY_COMPARE(available.size(), 1);
        const QImage image = available.first().at(1).value<PdfImageCache::CacheImage>().image;
        QCOMPARE(image.size(), QSize(400, 600));
        QVERIFY(nearlyEqual(darkPixelBounds(image), QRect(20, 20, 40, 40)));
    }

    void regionIsACropOfThePage()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writeSquaresPdf(dir, 1), nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);

        generator->requestImage(pageRequest(1, 2.0));
        // The whole page has to arrive before the region is requested, so that entry 0 is surely
        // the page and entry 1 the region.
        QTRY_COMPARE(available.size(), 1);
        PdfRenderRequest region = pageRequest(1, 2.0);
        // 80..230 across, 600..720 up: around the square at 100..150, 642..692.
        region.region = QRectF(80, 600, 150, 120);
        generator->requestImage(region);
        QTRY_COMPARE(available.size(), 2);

        const QImage whole = available.at(0).at(1).value<PdfImageCache::CacheImage>().image;
        const QImage part = available.at(1).at(1).value<PdfImageCache::CacheImage>().image;
        QCOMPARE(part.size(), QSize(300, 240));
        // Regions run upwards from the bottom of the page and images downwards, so the crop starts
        // at the region's upper edge: (792 - 720) * 2 = 144 pixels down and 80 * 2 = 160 across.
        // Its size is 150 x 120 points at scale 2.
        const QImage crop = whole.copy(QRect(160, (792 - 720) * 2, 300, 240));
        // Without a dark pixel in the crop, the comparison below could match two empty rectangles
        // and prove nothing.
        QVERIFY(!darkPixelBounds(crop).isEmpty());
        QVERIFY(nearlyEqual(darkPixelBounds(part), darkPixelBounds(crop)));
    }

    void closingDetachesTheDocument()
    {
        QTemporaryDir dir;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(writeSquaresPdf(dir, 2), nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(generator, &PdfImageGenerator::imageRenderFailed);
        generator->requestImage(pageRequest(1));
        generator->requestImage(pageRequest(2));
        backend.close();
        // The scale differs from that of the two requests under way, so this cannot be taken for a
        // repeat of one of them; 0 means there is no document any more.
        QCOMPARE(generator->requestImage(pageRequest(1, 0.25)), 0);
        // Requests accepted before the close are still answered, one signal each. Whether it is an
        // image or a failure depends on how far the render had got, so only the sum is checked.
        QTRY_COMPARE(available.size() + failed.size(), 2);
    }
};

CORVANTA_TEST_CLASS(PdfnetPdfImageGeneratorTest)
#include "tst_PdfnetPdfImageGenerator.moc"
